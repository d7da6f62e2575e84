// Setting the DOS date and time: what DOS refuses leaves the clock alone;
// a setting moves the local time (DosGetDate, DosGetTime, the times of
// files written afterwards) while ticks and timers keep their pace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

// The fourth field is left 0. Text does not print it, so comparisons ignore it.
DOSDATE Date(UINT year, BYTE month, BYTE day) { return DOSDATE{year, month, day, 0}; }
DOSTIME Time(BYTE hour, BYTE minute, BYTE second, BYTE hundredths = 0) {
  return DOSTIME{hour, minute, second, hundredths};
}

std::string Text(const DOSDATE& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}
// Hundredths are left out, so times compare to the second.
std::string Text(const DOSTIME& t) {
  return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}
std::string Today() {
  DOSDATE d;
  DosGetDate(&d);
  return Text(d);
}
std::string Now() {
  DOSTIME t;
  DosGetTime(&t);
  return Text(t);
}

TEST(FilesDateTime, RefusesWhatDosRefuses) {
  Session s;
  // The comparisons below rely on the session's clock standing still between these calls.
  const std::string today = Today();
  const std::string now = Now();
  struct DateCase {
    DOSDATE date;
    int answer;
  };
  // Covers both ends of the range and days the month lacks. 1999 is no leap year, and 28 February
  // 2100 is a real day but lies past the last year taken, 2099.
  const DateCase dates[] = {
      {Date(1979, 12, 31), 0xFF}, {Date(2100, 1, 1), 0xFF},  {Date(1994, 0, 1), 0xFF},
      {Date(1994, 13, 1), 0xFF},  {Date(1994, 6, 0), 0xFF},  {Date(1994, 2, 30), 0xFF},
      {Date(1999, 2, 29), 0xFF},  {Date(1994, 4, 31), 0xFF}, {Date(2100, 2, 28), 0xFF},
  };
  for (const DateCase& k : dates) {
    SCOPED_TRACE(Text(k.date));
    EXPECT_EQ(DosSetDate(&k.date), k.answer);
    EXPECT_EQ(Today(), today);
  }
  // One value past the range in each field, hundredths included.
  const DOSTIME times[] = {Time(24, 0, 0), Time(12, 60, 0), Time(12, 0, 60), Time(12, 0, 0, 100)};
  for (const DOSTIME& t : times) {
    SCOPED_TRACE(Text(t));
    EXPECT_EQ(DosSetTime(&t), 0xFF);
    EXPECT_EQ(Now(), now);
  }
  EXPECT_EQ(DosSetDate(nullptr), 0xFF);
  EXPECT_EQ(DosSetTime(nullptr), 0xFF);

  // The edges DOS takes.
  const DOSDATE taken[] = {Date(1980, 1, 1), Date(2099, 12, 31), Date(2000, 2, 29)};
  // 2000 divides by 400, so it is a leap year and has a 29 February.
  for (const DOSDATE& d : taken) {
    EXPECT_EQ(DosSetDate(&d), 0);
    EXPECT_EQ(Today(), Text(d));
    EXPECT_EQ(Now(), now) << "the time of day stays";
  }
}

TEST(FilesDateTime, MovesLocalTimeButNotTicksOrTimers) {
  Session s;
  std::vector<DWORD> fired;
  DWORD ticksBefore = 0, ticksAfter = 0;
  HTASK t = s.StartTask("T", "C:\\T.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    // Set before the clock is moved, so a timer tied to local time would fire at the wrong moment.
    UINT id = SetTimer(0, 0, 1000, nullptr);
    ticksBefore = GetTickCount();
    DOSDATE d = Date(1999, 12, 31);
    // Starting at 23:59:58.50, two timer periods of 1000 ms lead to 0:00:00.50 the next day.
    DOSTIME tm = Time(23, 59, 58, 50);
    EXPECT_EQ(DosSetDate(&d), 0);
    EXPECT_EQ(DosSetTime(&tm), 0);
    ticksAfter = GetTickCount();
    MSG m;
    // Ticks are noted as each timer message arrives, and the loop ends at the second.
    while (fired.size() < 2 && GetMessage(&m, 0, 0, 0))
      if (m.message == WM_TIMER && m.wParam == id) fired.push_back(GetTickCount());
    return 0;
  });
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 5000));
  // The local time jumped by years, but the tick count did not move.
  EXPECT_EQ(ticksAfter, ticksBefore);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0] - ticksBefore, 1000u);
  EXPECT_EQ(fired[1] - ticksBefore, 2000u);
  // Two seconds later the new year has come.
  EXPECT_EQ(Today(), "2000-1-1");
  EXPECT_EQ(Now(), "0:0:0");

  // A file written now carries the moved date and time.
  HFILE f = _lcreat("C:\\STAMPED.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  _lwrite(f, "x", 1);
  _lclose(f);
  DOSFINDDATA find;
  ASSERT_EQ(DosFindFirst("C:\\STAMPED.TXT", 0, &find), 0);
  // Packed as years since 1980, month and day: 20 << 9 is 10240, plus 1 << 5 is 32, plus 1 gives
  // 10273.
  EXPECT_EQ(WORD(find.wr_date), WORD((2000 - 1980) << 9 | 1 << 5 | 1));
  // The hour is in the top five bits; midnight is 0.
  EXPECT_EQ(WORD(find.wr_time) >> 11, 0);
  DosFindClose(&find);
}

}  // namespace
