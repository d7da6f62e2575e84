// Date and time: the calendar against the C++ library's, the serial
// built-ins' carries and errors, parsing under each [intl] setting (also
// one changed while a run goes on and announced by the broadcast), the
// notification window, and Now on the virtual clock.
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "run_fixture.h"

using namespace rtest;
namespace chr = std::chrono;

namespace {

// ---- a built-in called on the run context of a live script ---------------------

// Arguments and results live in a scratch area low in the data stack, far
// below the script's frame; the call gets its own parameter block at SP.
constexpr uint16_t kBlock = 128;
constexpr uint16_t kSlots = 256;

struct Arg {
  enum Kind { Int, Real, Text } kind;
  int16_t i = 0;
  double d = 0;
  std::string text;
};
Arg I(int v) { return {Arg::Int, int16_t(v), 0, {}}; }
Arg D(double v) { return {Arg::Real, 0, v, {}}; }
Arg T(const std::string& s) { return {Arg::Text, 0, 0, s}; }

struct Outcome {
  int error = 0;  // the raised error value, 0 for none
  double real = 0;
  int16_t integer = 0;
};

Outcome Call(RunContext* c, uint16_t number, const std::vector<Arg>& args) {
  auto at = [](size_t slot) { return uint16_t(kSlots + 8 * slot); };
  std::memset(c->stack + kSlots, 0, 8 * (args.size() + 1));
  std::vector<WORD> strings;
  for (size_t k = 0; k < args.size(); ++k) {
    uint8_t* p = c->stack + at(k + 1);
    if (args[k].kind == Arg::Int) std::memcpy(p, &args[k].i, 2);
    if (args[k].kind == Arg::Real) std::memcpy(p, &args[k].d, 8);
    if (args[k].kind == Arg::Text) {
      WORD h = CreateStringValue(c, args[k].text.c_str());
      strings.push_back(h);
      std::memcpy(p, &h, 2);
    }
  }
  auto put = [&](uint16_t off, uint16_t v) { std::memcpy(c->stack + off, &v, 2); };
  put(kBlock, uint16_t(args.size()));
  for (size_t k = 0; k <= args.size(); ++k) put(uint16_t(kBlock + 2 + 2 * k), at(k));
  uint16_t sp = CtxWord(c, kCtxSP);
  SetCtxWord(c, kCtxSP, kBlock);
  Outcome out;
  try {
    RuntimeBuiltinRoutine(number)(c);
  } catch (const win16::RuntimeUnwind& u) {
    out.error = u.error;
  }
  SetCtxWord(c, kCtxSP, sp);
  std::memcpy(&out.real, c->stack + at(0), 8);
  std::memcpy(&out.integer, c->stack + at(0), 2);
  for (WORD h : strings) FreeStringValue(c, h);
  return out;
}

// Runs `body` inside built-in 290 of a one-line script.
void WithRun(RuntimeSession& rs, const std::function<void(RunContext*)>& body) {
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpHostData = const_cast<std::function<void(RunContext*)>*>(&body);
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void* data) {
      (*static_cast<std::function<void(RunContext*)>*>(data))(c);
    };
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_TRUE(Reports().empty());
  });
}

enum : uint16_t {
  kNow = 265,
  kDateSerial = 266,
  kTimeSerial = 267,
  kHourOf = 268,
  kMinuteOf = 269,
  kSecondOf = 270,
  kDayOf = 271,
  kMonthOf = 272,
  kYearOf = 273,
  kWeekdayOf = 274,
  kDateValue = 275,
  kTimeValue = 276,
};

// ---- the reference calendar ------------------------------------------------------

const chr::sys_days kSerialZero = chr::sys_days(chr::year(1899) / 12 / 30);

double SerialOf(int y, unsigned m, unsigned d) {
  return double((chr::sys_days(chr::year(y) / m / d) - kSerialZero).count());
}
double SecondsOf(int h, int m, int s) { return double(h * 3600 + m * 60 + s) / 86400.0; }

void ExpectDate(const DATEPARTS& p, double day) {
  chr::year_month_day ref(kSerialZero + chr::days(int64_t(day)));
  EXPECT_EQ(int(p.year), int(ref.year()));
  EXPECT_EQ(unsigned(p.month), unsigned(ref.month()));
  EXPECT_EQ(unsigned(p.day), unsigned(ref.day()));
  EXPECT_EQ(unsigned(p.dayOfWeek), chr::weekday(ref).c_encoding() + 1);
}

// Every day of the first 2,400 years (six 400-year cycles with their
// century and leap-day boundaries) and random days up to the year 32,767,
// both ways.
TEST(RuntimeDateTime, CalendarMatchesTheLibrarysBothWays) {
  auto check = [](int64_t day) {
    DATEPARTS p;
    ASSERT_EQ(SerialToDateParts(double(day), &p), 0) << day;
    ExpectDate(p, double(day));
    EXPECT_EQ(p.hour + p.minute + p.second, 0);
    p.dayOfWeek = 0;
    EXPECT_EQ(DateToSerial(&p), double(day));
  };
  const int64_t first = int64_t(SerialOf(1, 1, 1));
  const int64_t year2400 = int64_t(SerialOf(2400, 12, 31));
  for (int64_t day = first; day <= year2400; ++day) {
    check(day);
    if (testing::Test::HasFailure()) return;
  }
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int64_t> any(first, int64_t(SerialOf(32767, 12, 31)));
  for (int i = 0; i < 5000 && !testing::Test::HasFailure(); ++i) check(any(random));
}

TEST(RuntimeDateTime, SerialToPartsEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The calendar repeats every 400 years; the library stops at 32767.
  const double lastDay = SerialOf(32735, 12, 31) + 82 * 146097.0;
  struct Case {
    const char* name;
    double serial;
    int error;
    double day;  // of the expected date
    int h, m, s;
  };
  const Case cases[] = {
      {"serial 0 is 30 Dec 1899, a Saturday", 0, 0, 0, 0, 0, 0},
      {"-1 is a Friday", -1, 0, -1, 0, 0, 0},
      {"36526.5 is noon of 1 Jan 2000", 36526.5, 0, SerialOf(2000, 1, 1), 12, 0, 0},
      {"a negative serial's time counts from its earlier day", -0.25, 0, -1, 18, 0, 0},
      {"a time that rounds to a whole day carries", 0.9999999, 0, 1, 0, 0, 0},
      {"1:05:07 PM", 1 + SecondsOf(13, 5, 7), 0, 1, 13, 5, 7},
      {"1 January of year 1", SerialOf(1, 1, 1), 0, SerialOf(1, 1, 1), 0, 0, 0},
      {"before year 1", SerialOf(1, 1, 1) - 0.5, 201, 0, 0, 0, 0},
      {"after 65535", lastDay + 1, 201, 0, 0, 0, 0},
      {"the last day's midnight rounding past 65535", lastDay + 0.9999999, 201, 0, 0, 0, 0},
      {"huge", 1e300, 201, 0, 0, 0, 0},
      {"-huge", -1e300, 201, 0, 0, 0, 0},
      {"+infinity", inf, 201, 0, 0, 0, 0},
      {"-infinity", -inf, 201, 0, 0, 0, 0},
      {"NaN", nan, 354, 0, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DATEPARTS p;
    ASSERT_EQ(SerialToDateParts(k.serial, &p), k.error);
    if (k.error != 0) continue;
    ExpectDate(p, k.day);
    EXPECT_EQ(p.hour, k.h);
    EXPECT_EQ(p.minute, k.m);
    EXPECT_EQ(p.second, k.s);
  }
  // Past the library's calendar: 400 years are whole weeks.
  DATEPARTS last, same;
  ASSERT_EQ(SerialToDateParts(lastDay + SecondsOf(23, 59, 59), &last), 0);
  ASSERT_EQ(SerialToDateParts(SerialOf(32735, 12, 31), &same), 0);
  EXPECT_EQ(last.year, 65535);
  EXPECT_EQ(last.month, 12);
  EXPECT_EQ(last.day, 31);
  EXPECT_EQ(last.dayOfWeek, same.dayOfWeek);
  EXPECT_EQ(last.hour * 3600 + last.minute * 60 + last.second, 86399);
}

// File dates reach DateToSerial with months 0-15: they carry into the
// years instead of reading past the month table.
TEST(RuntimeDateTime, DateToSerialTakesAnyMonth) {
  struct Case {
    int month;
    double expected;
  };
  const Case cases[] = {{0, SerialOf(1992, 12, 1)},  {1, SerialOf(1993, 1, 1)},
                        {12, SerialOf(1993, 12, 1)}, {13, SerialOf(1994, 1, 1)},
                        {15, SerialOf(1994, 3, 1)},  {255, SerialOf(2014, 3, 1)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.month);
    DATEPARTS p{};
    p.year = 1993;
    p.month = uint8_t(k.month);
    p.day = 1;
    EXPECT_EQ(DateToSerial(&p), k.expected);
  }
  DATEPARTS p{};
  p.year = 1994;
  p.month = 6;
  p.day = 15;
  p.hour = 9;
  p.minute = 30;
  p.second = 15;
  EXPECT_DOUBLE_EQ(DateToSerial(&p), SerialOf(1994, 6, 15) + SecondsOf(9, 30, 15));
}

// ---- the serial built-ins --------------------------------------------------------

TEST(RuntimeDateTime, DateSerialCarriesMonthsAndDays) {
  struct Case {
    int y, m, d;
    double expected;
  };
  const Case cases[] = {
      {2000, 2, 29, SerialOf(2000, 2, 29)},
      {2000, 1, 0, SerialOf(1999, 12, 31)},
      {99, 13, 1, SerialOf(2000, 1, 1)},
      {2001, 2, 29, SerialOf(2001, 3, 1)},
      {2000, 24, 15, SerialOf(2001, 12, 15)},
      {2000, 0, 1, SerialOf(1999, 12, 1)},
      {2000, -12, 1, SerialOf(1998, 12, 1)},
      {2000, -11, 1, SerialOf(1999, 1, 1)},
      {0, 1, 1, SerialOf(1900, 1, 1)},
      {100, 1, 1, SerialOf(100, 1, 1)},
      {1994, 3, -400, SerialOf(1994, 3, 1) - 401},
      {1994, 1, 32767, SerialOf(1994, 1, 1) + 32766},
      {1994, 1, -32768, SerialOf(1994, 1, 1) - 32769},
      {1994, 32767, 32767, SerialOf(1994 + 2730, 7, 1) + 32766},
  };
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.y) + "-" + std::to_string(k.m) + "-" + std::to_string(k.d));
      Outcome r = Call(c, kDateSerial, {I(k.y), I(k.m), I(k.d)});
      EXPECT_EQ(r.error, 0);
      EXPECT_EQ(r.real, k.expected);
    }
  });
}

TEST(RuntimeDateTime, TimeSerialCarriesWithinOneDay) {
  struct Case {
    int h, m, s;
    double expected;
  };
  const Case cases[] = {
      {0, 0, -1, SecondsOf(23, 59, 59)},
      {0, 0, -60, SecondsOf(23, 59, 0)},
      {0, 0, -61, SecondsOf(23, 58, 59)},
      {25, 0, 0, SecondsOf(1, 0, 0)},
      {-24, 0, 0, 0},
      {0, -1, 0, SecondsOf(23, 59, 0)},
      {0, 0, 3600, SecondsOf(1, 0, 0)},
      {13, 5, 7, SecondsOf(13, 5, 7)},
      {23, 59, 60, 0},
      {-32768, -32768, -32768, SecondsOf(12, 45, 52)},
  };
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.h) + ":" + std::to_string(k.m) + ":" + std::to_string(k.s));
      Outcome r = Call(c, kTimeSerial, {I(k.h), I(k.m), I(k.s)});
      EXPECT_EQ(r.error, 0);
      EXPECT_DOUBLE_EQ(r.real, k.expected);
      EXPECT_GE(r.real, 0);
      EXPECT_LT(r.real, 1);
    }
  });
}

TEST(RuntimeDateTime, PartBuiltinsAndTheirErrors) {
  const double noon2000 = 36526.5;
  struct Case {
    uint16_t number;
    double serial;
    int error;
    int expected;
  };
  const Case cases[] = {
      {kYearOf, noon2000, 0, 2000},
      {kMonthOf, noon2000, 0, 1},
      {kDayOf, noon2000, 0, 1},
      {kHourOf, noon2000, 0, 12},
      {kMinuteOf, 1 + SecondsOf(13, 5, 7), 0, 5},
      {kSecondOf, 1 + SecondsOf(13, 5, 7), 0, 7},
      {kWeekdayOf, 0, 0, 7},
      {kWeekdayOf, -1, 0, 6},
      {kWeekdayOf, 1, 0, 1},
      {kYearOf, 0, 0, 1899},
      {kMonthOf, 0, 0, 12},
      {kDayOf, 0, 0, 30},
      {kYearOf, std::numeric_limits<double>::quiet_NaN(), 354, 0},
      {kHourOf, std::numeric_limits<double>::infinity(), 201, 0},
      {kDayOf, -1e300, 201, 0},
      {kWeekdayOf, 1e18, 201, 0},
  };
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(k.number) + " of " + std::to_string(k.serial));
      Outcome r = Call(c, k.number, {D(k.serial)});
      EXPECT_EQ(r.error, k.error);
      if (k.error == 0) {
        EXPECT_EQ(r.integer, k.expected);
      }
    }
  });
}

// Now reads the DOS date and time: on the virtual clock its start.
TEST(RuntimeDateTime, NowIsTheVirtualClocksStart) {
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    Outcome r = Call(c, kNow, {});
    EXPECT_EQ(r.error, 0);
    EXPECT_DOUBLE_EQ(r.real, SerialOf(1994, 6, 15) + SecondsOf(9, 0, 0));
  });
}

// ---- parsing ---------------------------------------------------------------------

struct ParseCase {
  const char* text;
  int error;
  double date;  // DateValue's result
  double time;  // TimeValue's result
};

void ExpectParses(RunContext* c, const ParseCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ParseCase& k = cases[i];
    SCOPED_TRACE(std::string("\"") + k.text + "\"");
    Outcome d = Call(c, kDateValue, {T(k.text)});
    Outcome t = Call(c, kTimeValue, {T(k.text)});
    EXPECT_EQ(d.error, k.error);
    EXPECT_EQ(t.error, k.error);
    if (k.error != 0) continue;
    EXPECT_EQ(d.real, k.date);
    EXPECT_DOUBLE_EQ(t.real, k.time);
  }
}

// The defaults: iDate 0, "/" and ":", AM and PM. The virtual clock's date
// (June 1994) fills a missing month or year.
TEST(RuntimeDateTime, ParsesUnderTheDefaultSettings) {
  const double jan2 = SerialOf(1993, 1, 2);
  const ParseCase cases[] = {
      {"1/2/93", 0, jan2, 0},
      {"  1-2-93  ", 0, jan2, 0},
      {"1,2,1993", 0, jan2, 0},
      {"Jan 5, 1993", 0, SerialOf(1993, 1, 5), 0},
      {"january 5 93", 0, SerialOf(1993, 1, 5), 0},
      {"5 Sep 93", 0, SerialOf(1993, 9, 5), 0},
      {"December 25", 0, SerialOf(1994, 12, 25), 0},
      {"6/20", 0, SerialOf(1994, 6, 20), 0},
      {"Feb 1993", 0, SerialOf(1993, 2, 1), 0},
      {"1993 Feb", 0, SerialOf(1993, 2, 1), 0},
      {"2/29/92", 0, SerialOf(1992, 2, 29), 0},
      {"2/29/2000", 0, SerialOf(2000, 2, 29), 0},
      {"3/0/93", 0, SerialOf(1993, 2, 28), 0},
      {"1/2/93 1:05:07 PM", 0, jan2, SecondsOf(13, 5, 7)},
      {"12:30 1/2/93", 0, jan2, SecondsOf(12, 30, 0)},
      {"12:30 AM", 0, 0, SecondsOf(0, 30, 0)},
      {"12:00 PM", 0, 0, SecondsOf(12, 0, 0)},
      {"5 pm", 0, 0, SecondsOf(17, 0, 0)},
      {"23:59:59", 0, 0, SecondsOf(23, 59, 59)},
      {"9.30", 0, 0, SecondsOf(9, 30, 0)},
      {"1993", 307, 0, 0},
      {"March", 307, 0, 0},
      {"2/30/93", 310, 0, 0},
      {"2/29/1900", 310, 0, 0},
      {"13/1/93", 310, 0, 0},
      {"1/2/70000", 310, 0, 0},
      {"1 Foo 93", 307, 0, 0},
      {"25:00", 307, 0, 0},
      {"10:60", 307, 0, 0},
      {"13:00 PM", 307, 0, 0},
      {"0:30 AM", 307, 0, 0},
      {"1:2:3:4", 307, 0, 0},
      {"1/2/3/4", 307, 0, 0},
      {"1/2/93 AM", 307, 0, 0},
      {"1.2.93", 307, 0, 0},
      {"/1/93", 307, 0, 0},
      {"1234567890", 307, 0, 0},
      {"Januaryyyyyyyyyyyyyyy", 307, 0, 0},
      {"1/2/93 #", 307, 0, 0},
      {"", 307, 0, 0},
  };
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) { ExpectParses(c, cases, std::size(cases)); });
}

void SetIntl(const char* key, const char* value) {
  ASSERT_TRUE(WriteProfileString("intl", key, value));
}
void AnnounceIntl() {
  SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
}

// The three orders; each is written and announced while the run goes on.
TEST(RuntimeDateTime, ParsesInEachDateOrder) {
  struct Case {
    const char* iDate;
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"0", "1/2/93", SerialOf(1993, 1, 2)},   {"0", "Jan 5 93", SerialOf(1993, 1, 5)},
      {"1", "1/2/93", SerialOf(1993, 2, 1)},   {"1", "5 Jan 93", SerialOf(1993, 1, 5)},
      {"1", "13/1/93", SerialOf(1993, 1, 13)}, {"1", "1994/6", SerialOf(1994, 6, 1)},
      {"2", "93/1/2", SerialOf(1993, 1, 2)},   {"2", "1993-12-31", SerialOf(1993, 12, 31)},
      {"2", "1/2/3", SerialOf(1901, 2, 3)},    {"2", "3/4", SerialOf(1994, 3, 4)},
      {"7", "1/2/93", SerialOf(1993, 1, 2)},  // an unknown order is the default
  };
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string("iDate ") + k.iDate + " \"" + k.text + "\"");
      SetIntl("iDate", k.iDate);
      AnnounceIntl();
      Outcome r = Call(c, kDateValue, {T(k.text)});
      EXPECT_EQ(r.error, 0);
      EXPECT_EQ(r.real, k.expected);
    }
  });
}

// The settings are read at the first parse and again only after the
// notification window has heard of a change to [intl].
TEST(RuntimeDateTime, ASettingChangedDuringARunTakesEffectWhenAnnounced) {
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    const double jan2 = SerialOf(1993, 1, 2), feb1 = SerialOf(1993, 2, 1);
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, jan2);
    SetIntl("iDate", "1");
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, jan2) << "not announced yet";
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windows"));
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, jan2) << "another section";
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("INTL"));
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, feb1);
    SetIntl("iDate", "2");
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, 0);  // every section
    EXPECT_EQ(Call(c, kDateValue, {T("93/1/2")}).real, jan2);
  });
}

// As a settings program does it: another task writes the order and
// broadcasts while the script's task is busy; the script's task hears the
// broadcast when it next looks at its messages.
TEST(RuntimeDateTime, AnotherTasksAnnouncementReachesARunningScript) {
  RuntimeSession rs;
  static int phase = 0;  // 1: the script has parsed once; 2: announced
  HTASK settings =
      rs.s.StartTask("SETTINGS", "C:\\QORVIN\\SETTINGS.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
        MSG m;
        while (phase == 0) PeekMessage(&m, 0, 0, 0, PM_REMOVE);
        SetIntl("iDate", "1");
        AnnounceIntl();
        phase = 2;
        return 0;
      });
  WithRun(rs, [&](RunContext* c) {
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, SerialOf(1993, 1, 2));
    phase = 1;
    MSG m;
    for (int i = 0; i < 100000 && phase != 2; ++i) PeekMessage(&m, 0, 0, 0, PM_REMOVE);
    ASSERT_EQ(phase, 2);
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, SerialOf(1993, 2, 1));
  });
  EXPECT_FALSE(rs.s.TaskRunning(settings));
}

// The window dies with the task that made it; a change made while there
// was none to hear it is read when the next parse makes a new one.
TEST(RuntimeDateTime, ANewWindowReadsTheSettingsAgain) {
  RuntimeSession rs;
  HWND first = 0;
  WithRun(rs, [&](RunContext* c) {
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, SerialOf(1993, 1, 2));
    first = FindWindow("TRZ_Notification", nullptr);
  });
  WithRun(rs, [&](RunContext* c) {
    EXPECT_FALSE(IsWindow(first));
    SetIntl("iDate", "1");
    EXPECT_EQ(Call(c, kDateValue, {T("1/2/93")}).real, SerialOf(1993, 2, 1));
    EXPECT_NE(FindWindow("TRZ_Notification", nullptr), HWND(0));
  });
}

// The separators and the day halves come from the settings too; the fixed
// separators stay.
TEST(RuntimeDateTime, ParsesWithTheSettingsSeparatorsAndHalves) {
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    SetIntl("sDate", ".");
    SetIntl("sTime", "h");
    SetIntl("s1159", "vm");
    SetIntl("s2359", "nm");
    const ParseCase cases[] = {
        {"1.2.93", 0, SerialOf(1993, 1, 2), 0},  {"1/2/93", 0, SerialOf(1993, 1, 2), 0},
        {"9h30", 0, 0, SecondsOf(9, 30, 0)},     {"9:30 nm", 0, 0, SecondsOf(21, 30, 0)},
        {"12:30 VM", 0, 0, SecondsOf(0, 30, 0)}, {"9:30 PM", 307, 0, 0},
    };
    ExpectParses(c, cases, std::size(cases));
  });
}

// The first parse makes a hidden top-level window of the runtime's class
// under the library's instance, and only one.
TEST(RuntimeDateTime, FirstParseCreatesTheHiddenNotificationWindow) {
  RuntimeSession rs;
  WithRun(rs, [&](RunContext* c) {
    EXPECT_EQ(FindWindow("TRZ_Notification", nullptr), HWND(0));
    Call(c, kYearOf, {D(0)});
    EXPECT_EQ(FindWindow("TRZ_Notification", nullptr), HWND(0)) << "only a parse makes it";
    Call(c, kDateValue, {T("1/2/93")});
    HWND w = FindWindow("TRZ_Notification", nullptr);
    ASSERT_NE(w, HWND(0));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(GetParent(w), HWND(0));
    EXPECT_EQ(HINSTANCE(GetWindowWord(w, GWW_HINSTANCE)), Library().instance);
    Call(c, kTimeValue, {T("1:00")});
    EXPECT_EQ(FindWindow("TRZ_Notification", nullptr), w);
  });
}

// Through the dispatch of a compiled program: a trapped parse error and
// the date of serial 0.
TEST(RuntimeDateTime, ScriptTrapsAParseErrorAndReadsSerialZero) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(R"(
.const bad, "2/30/93"
  prologue 24
  onerr h
  movi r0, bad
  stf -4, r0
  lea r1, -4
  lea r2, -12
  builtinf 275, r2, r1
  movi result, 1
  epilogue
h: mov r3, errval
  movd r4, 0
  mov r8, fp
  stdx r8, -20, r4
  lea r1, -20
  lea r2, -22
  builtinf 271, r2, r1
  ldf r5, -22
  mul r3, r5
  mov result, r3
  end
)");
    EXPECT_EQ(run.Execute(), 310 * 30);
    EXPECT_TRUE(Reports().empty());
  });
}

}  // namespace
