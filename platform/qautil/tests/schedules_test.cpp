// QAUTIL's schedules: comparing date and time records and the next
// occurrence of a start, with the month-end rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qautil.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// Takes a full year and stores it as an offset from 1900 in one byte, so 1994 becomes 94 and the
// usable years run from 1900 to 2155. The record itself is laid out month, day, year.
DATE_REC Date(int year, int month, int day) {
  return DATE_REC{BYTE(month), BYTE(day), BYTE(year - 1900)};
}
TIME_REC Time(int hour, int minute, int second = 0) {
  return TIME_REC{BYTE(hour), BYTE(minute), BYTE(second)};
}
// Undoes the 1900 offset and puts date and time in one string, so that a single comparison covers
// both records and a failure shows them readably.
std::string Text(const DATE_REC& d, const TIME_REC& t) {
  char out[32];
  snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", 1900 + d.year, d.month, d.day, t.hour,
           t.minute, t.second);
  return out;
}

// The date decides before the time, and year and month before the day: 1 February 00:00 comes
// after 31 January 23:00 although its day and hour are smaller. The result must be exactly -1, 0
// or 1, not merely a sign.
TEST(QAutilSchedules, CompareOrdersToTheSecond) {
  struct Case {
    DATE_REC da;
    TIME_REC ta;
    DATE_REC db;
    TIME_REC tb;
    int expected;
  };
  const Case cases[] = {
      {Date(1994, 6, 15), Time(9, 0), Date(1994, 6, 15), Time(9, 0), 0},
      {Date(1994, 6, 15), Time(9, 0, 1), Date(1994, 6, 15), Time(9, 0, 2), -1},
      {Date(1994, 12, 31), Time(23, 59), Date(1995, 1, 1), Time(0, 0), -1},
      {Date(1995, 1, 1), Time(0, 0), Date(1994, 12, 31), Time(23, 59), 1},
      {Date(1994, 2, 1), Time(0, 0), Date(1994, 1, 31), Time(23, 0), 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QAutilCompareDateTime(&c.da, &c.ta, &c.db, &c.tb), c.expected)
        << Text(c.da, c.ta) << " vs " << Text(c.db, c.tb);
}

// Now is 1994-06-15 09:30:00 throughout.
TEST(QAutilSchedules, NextOccurrenceIsTheFirstAfterNow) {
  const DATE_REC nowDate = Date(1994, 6, 15);
  const TIME_REC nowTime = Time(9, 30);
  struct Case {
    BYTE frequency;
    DATE_REC date;
    TIME_REC time;
    const char* expected;
    // The return value expected: 1 when the start was moved, 0 when it stays. It is not a number
    // of steps, since the daily start of 1980 also gives 1.
    int moved;
  };
  // A start equal to now stays, but a computed occurrence equal to now is skipped: hourly from
  // 08:30 passes 09:30 and lands on 10:30. Month steps count from the original day, so a clamp
  // does not stick: code 9 from 31 August 1993 passes 28 February and still lands on 31 August
  // 1994. Yearly from 29 February 1992, 28 February 1994 is past, which leaves 28 February 1995.
  const Case cases[] = {
      // future and present starts stay, as do once and always
      {3, Date(1994, 6, 16), Time(8, 0), "1994-06-16 08:00:00", 0},
      {3, Date(1994, 6, 15), Time(9, 30), "1994-06-15 09:30:00", 0},
      {0, Date(1990, 1, 1), Time(8, 0), "1990-01-01 08:00:00", 0},
      {1, Date(1990, 1, 1), Time(8, 0), "1990-01-01 08:00:00", 0},
      {11, Date(1990, 1, 1), Time(8, 0), "1990-01-01 08:00:00", 0},
      // fixed periods
      {2, Date(1994, 6, 15), Time(9, 30, 0), "1994-06-15 09:30:00", 0},
      {2, Date(1994, 6, 15), Time(7, 45), "1994-06-15 09:45:00", 1},
      {2, Date(1994, 6, 15), Time(8, 30), "1994-06-15 10:30:00", 1},  // exactly now is not after it
      {3, Date(1994, 6, 14), Time(8, 0), "1994-06-16 08:00:00", 1},
      {3, Date(1994, 6, 14), Time(10, 0), "1994-06-15 10:00:00", 1},
      {3, Date(1980, 1, 1), Time(10, 0), "1994-06-15 10:00:00", 1},  // many years back, one step
      {4, Date(1994, 6, 1), Time(9, 0), "1994-06-22 09:00:00", 1},
      {5, Date(1994, 6, 1), Time(10, 0), "1994-06-15 10:00:00", 1},
      {5, Date(1994, 6, 1), Time(9, 0), "1994-06-29 09:00:00", 1},
      // months, counted from the start and clamped to the month's end
      {6, Date(1994, 5, 15), Time(10, 0), "1994-06-15 10:00:00", 1},
      {6, Date(1994, 5, 15), Time(9, 0), "1994-07-15 09:00:00", 1},
      {6, Date(1994, 1, 31), Time(9, 0), "1994-06-30 09:00:00", 1},
      {6, Date(1993, 12, 31), Time(9, 0), "1994-06-30 09:00:00", 1},
      {7, Date(1994, 1, 31), Time(9, 0), "1994-07-31 09:00:00", 1},
      {8, Date(1993, 11, 30), Time(9, 0), "1994-08-30 09:00:00", 1},
      {9, Date(1993, 8, 31), Time(9, 0), "1994-08-31 09:00:00", 1},
      {10, Date(1992, 2, 29), Time(9, 0), "1995-02-28 09:00:00", 1},
      {10, Date(1993, 6, 15), Time(9, 31), "1994-06-15 09:31:00", 1},
  };
  for (const Case& c : cases) {
    // The call rewrites the records it is given, so it works on copies and the case keeps its
    // start for the failure text.
    DATE_REC d = c.date;
    TIME_REC t = c.time;
    EXPECT_EQ(QAutilNextOccurrence(c.frequency, &d, &t, &nowDate, &nowTime), c.moved)
        << int(c.frequency) << " " << Text(c.date, c.time);
    // Checked for unmoved starts too: a result of 0 must leave both records as they were.
    EXPECT_EQ(Text(d, t), c.expected) << int(c.frequency) << " " << Text(c.date, c.time);
  }
}

TEST(QAutilSchedules, NowComesFromTheSessionClockWhenNotGiven) {
  // The table above passes its own now and needs no session; with null for both now records the
  // time comes from this session's clock.
  Session s;  // 1994-06-15 09:00:00
  DATE_REC d = Date(1994, 6, 14);
  TIME_REC t = Time(8, 0);
  EXPECT_EQ(QAutilNextOccurrence(3, &d, &t, nullptr, nullptr), 1);
  EXPECT_EQ(Text(d, t), "1994-06-16 08:00:00");  // 08:00 today has passed
}

}  // namespace
