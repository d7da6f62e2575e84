// DOS dates and times against 8-byte file times, both ways.
#include <gtest/gtest.h>

#include <cstdint>

#include "windows.h"

namespace {

// The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
uint64_t Ticks(const FILETIME& ft) {
  return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME Time(uint64_t ticks) { return FILETIME{DWORD(ticks), DWORD(ticks >> 32)}; }

// A tick is 100 nanoseconds.
constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t k1980 = 119'600'064'000'000'000;  // 1980-01-01 00:00:00

// Year from 1980 in the top 7 bits, then 4 for the month and 5 for the day: 1994-06-15 is 14 * 512
// + 6 * 32 + 15 = 7375. Nothing is checked, so the tests can also build impossible dates.
WORD Date(int y, int m, int d) { return WORD(((y - 1980) << 9) | (m << 5) | d); }
// Seconds are stored halved, 58 as 29, so odd seconds cannot be expressed.
WORD Clock(int h, int m, int s) { return WORD((h << 11) | (m << 5) | (s / 2)); }

TEST(FileTimes, DosDateAndTimeBothWays) {
  struct Case {
    WORD date, time;
    uint64_t ticks;
  } cases[] = {
      {Date(1980, 1, 1), 0, k1980},
      {Date(1980, 1, 1), Clock(0, 0, 2), k1980 + 2 * kSecond},
      {Date(1980, 3, 1), 0, k1980 + 60ull * 86400 * kSecond},  // 1980 is a leap year
      {Date(1994, 6, 15), Clock(9, 0, 0), 124'161'444'000'000'000},
      {Date(2000, 2, 29), Clock(23, 59, 58), 125'963'423'980'000'000},
      {Date(2107, 12, 31), Clock(23, 59, 58), 0},  // the last DOS time: checked by round trip
  };
  for (const Case& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(win16::DosDateTimeToFileTime(c.date, c.time, &ft)) << c.date;
    // Zero marks a case with no expected tick count.
    if (c.ticks) {
      EXPECT_EQ(Ticks(ft), c.ticks) << c.date;
    }
    WORD date = 0, time = 0;
    EXPECT_TRUE(win16::FileTimeToDosDateTime(&ft, &date, &time)) << c.date;
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(time, c.time);
  }
  // An odd second and the ticks below it go down to the even second.
  FILETIME odd = Time(k1980 + 3 * kSecond + 9'999'999);
  WORD date = 0, time = 0;
  EXPECT_TRUE(win16::FileTimeToDosDateTime(&odd, &date, &time));
  EXPECT_EQ(time, Clock(0, 0, 2));
}

TEST(FileTimes, WhatDosCannotHoldIsRefused) {
  FILETIME ft{};
  WORD date = 1, time = 1;
  // One tick before the first DOS date, the zero time and the largest 64-bit value.
  const FILETIME outside[] = {Time(k1980 - 1), Time(0), Time(~0ull)};
  for (const FILETIME& t : outside) {
    // Set to nonzero again, so that the check below proves both outputs are cleared on refusal.
    date = time = 1;
    EXPECT_FALSE(win16::FileTimeToDosDateTime(&t, &date, &time));
    EXPECT_EQ(date | time, 0);
  }
  EXPECT_FALSE(win16::FileTimeToDosDateTime(nullptr, &date, &time));
  // The fields fit their bits but name no real day; 1994 is not a leap year.
  const WORD badDates[] = {Date(1994, 0, 1), Date(1994, 13, 1), Date(1994, 2, 29),
                           Date(1994, 4, 31), Date(1994, 6, 0)};
  for (WORD d : badDates) {
    // A nonzero start shows that a refused date clears the output.
    ft = Time(5);
    EXPECT_FALSE(win16::DosDateTimeToFileTime(d, 0, &ft)) << d;
    EXPECT_EQ(Ticks(ft), 0u);
  }
  EXPECT_FALSE(win16::DosDateTimeToFileTime(Date(1994, 6, 15), Clock(24, 0, 0), &ft));
  EXPECT_FALSE(win16::DosDateTimeToFileTime(Date(1994, 6, 15), WORD((9 << 11) | (60 << 5)), &ft));
  // The raw field 30 stands for 60 seconds; the largest valid one is 29.
  EXPECT_FALSE(win16::DosDateTimeToFileTime(Date(1994, 6, 15), WORD(30), &ft)) << "second 60";
}

}  // namespace
