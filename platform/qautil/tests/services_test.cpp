// QAUTIL's services: the date and time on the session clock and their
// text, environment expansion, the network form of drive paths, and the
// start count and resource check.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "qautil.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::BootOptions;
using win16::testing::Session;

TEST(QAutilDateTime, NowComesFromTheSessionClock) {
  Session s;  // the virtual clock starts at 1994-06-15 09:00:00
  // Milliseconds: 29 hours and 7 minutes are 1747 minutes, or 104820000, plus 42000 for the
  // seconds. From 09:00:00 that leads past midnight to 14:07:42 on the 16th.
  s.Advance(((24 + 5) * 60 + 7) * 60000 + 42000);
  DATE_REC d{};
  TIME_REC t{};
  QAutilGetDateTime(&d, &t);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 16);
  EXPECT_EQ(d.year, 94);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 7);
  EXPECT_EQ(t.second, 42);
  // Sixteen characters and the NUL. The text leaves the seconds out, so 14:07:42 shows as 14:07.
  char out[17];
  EXPECT_EQ(QAutilFormatDateTime(&d, &t, out), out);
  EXPECT_STREQ(out, "06/16/1994 14:07");
  QAutilGetDateTime(nullptr, &t);  // either record may be left out
  QAutilGetDateTime(&d, nullptr);
}

TEST(QAutilDateTime, FormatRefusesFieldsOutOfRange) {
  // Records are written month, day, year and hour, minute, second. The first two rows sit on
  // accepted limits; the refused ones mostly put a single field just outside its range, and a
  // refusal gives an empty text. The seconds are checked although the text never shows them.
  struct Case {
    DATE_REC date;
    TIME_REC time;
    const char* text;
  } cases[] = {
      {{12, 31, 199}, {23, 59, 59}, "12/31/2099 23:59"},
      {{1, 1, 0}, {0, 0, 0}, "01/01/1900 00:00"},
      {{0, 1, 94}, {9, 0, 0}, ""},
      {{13, 1, 94}, {9, 0, 0}, ""},
      {{6, 0, 94}, {9, 0, 0}, ""},
      {{6, 32, 94}, {9, 0, 0}, ""},
      {{6, 15, 94}, {24, 0, 0}, ""},
      {{6, 15, 94}, {9, 60, 0}, ""},
      {{6, 15, 94}, {9, 0, 60}, ""},
      {{255, 255, 255}, {255, 255, 255}, ""},
  };
  for (const Case& c : cases) {
    char out[32];
    // The call is given no buffer size, so the filler shows how far it wrote: index 17 is the
    // first byte beyond the 16 characters and NUL. It also proves that a refusal writes its own
    // terminator.
    memset(out, 'Z', sizeof out);
    QAutilFormatDateTime(&c.date, &c.time, out);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(out[17], 'Z') << "wrote past 17 bytes";
  }
  // Starts non-empty, so that the empty result for a missing time must have been written by the
  // call.
  char out[17] = "x";
  DATE_REC d{6, 15, 94};
  EXPECT_STREQ(QAutilFormatDateTime(&d, nullptr, out), "");
}

TEST(QAutilEnvironment, VariablesExpandInPlace) {
  Session s;
  win16::SetSessionEnvironment("QDATA", "D:\\DATA");
  // Names match without regard to case, an unknown variable vanishes with its percent signs, a
  // doubled sign becomes one, and a sign with no partner stays as text.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"%PATH%", "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM;C:\\QORVIN"},
      {"%qdata%\\X;%TEMP%", "D:\\DATA\\X;C:\\WINDOWS\\TEMP"},
      {"a%NOSUCH%b", "ab"},
      {"100%%", "100%"},
      {"50% done", "50% done"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The expansion grows inside this buffer, so the size passed is that of the whole array, not
    // the length of the text. The result is the new length without the NUL.
    char text[256];
    strcpy(text, c.in);
    EXPECT_EQ(QAutilExpandEnvironment(text, sizeof text), int16_t(strlen(c.out))) << c.in;
    EXPECT_STREQ(text, c.out);
  }
}

TEST(QAutilEnvironment, AResultThatDoesNotFitLeavesTheText) {
  Session s;
  // 300 characters cannot fit the 256-byte buffer; the call must then answer -1 and leave the
  // variable's name unexpanded.
  win16::SetSessionEnvironment("LONG", std::string(300, 'L'));
  char text[256] = "%LONG%";
  EXPECT_EQ(QAutilExpandEnvironment(text, sizeof text), -1);
  EXPECT_STREQ(text, "%LONG%");
  // Exactly filling the buffer with its NUL fits; one more does not.
  win16::SetSessionEnvironment("LONG", std::string(9, 'L'));
  // Nine characters and the NUL fill the ten bytes exactly. The trailing x in the next case makes
  // it eleven, although the unexpanded text fits.
  char small[10] = "%LONG%";
  EXPECT_EQ(QAutilExpandEnvironment(small, sizeof small), 9);
  char tight[10] = "%LONG%x";
  EXPECT_EQ(QAutilExpandEnvironment(tight, sizeof tight), -1);
  EXPECT_STREQ(tight, "%LONG%x");
  // A text not terminated inside its buffer is not read past it.
  char raw[4] = {'%', 'A', '%', 'B'};
  // Only the result is checked: the array holds no NUL, so a string comparison would itself read
  // past its end.
  EXPECT_EQ(QAutilExpandEnvironment(raw, sizeof raw), -1);
}

// Gives the session a drive D: kept in a fresh temporary directory and shared as \\SERVER\DATA.
// The directory member must stay declared before the session, because members are initialised in
// declaration order and the session's options need its path.
class QAutilShares : public ::testing::Test {
 protected:
  // Static because it runs while the fixture's members are still being initialised; it uses
  // nothing but its argument.
  static BootOptions Options(const std::string& data) {
    BootOptions o;
    o.extraDrives = {{'D', data}};
    o.shares = {{"\\\\SERVER\\DATA", 'D'}};
    return o;
  }
  std::string data_ = [] {
    // A writable array, since mkdtemp replaces the six X characters in place. The returned pointer
    // refers to this array, so the name is copied into a string before the lambda ends.
    char tmpl[] = "/tmp/qautil_share_XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  Session s{Options(data_)};
  ~QAutilShares() override { std::filesystem::remove_all(data_); }
};

TEST_F(QAutilShares, DrivePathsTakeTheirNetworkName) {
  // The share name replaces the drive letter and colon, and the rest of the path follows, in upper
  // case even when given in lower case. A bare root keeps its trailing backslash.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:\\REPORTS\\JUNE.TXT", "\\\\SERVER\\DATA\\REPORTS\\JUNE.TXT"},
      {"d:\\reports", "\\\\SERVER\\DATA\\REPORTS"},
      {"D:\\", "\\\\SERVER\\DATA\\"},
      // No share maps C:, and a path without a drive stays as it is.
      {"C:\\WINDOWS", "C:\\WINDOWS"},
      {"%TEMP%\\X", "%TEMP%\\X"},
      {"\\\\SERVER\\DATA\\X", "\\\\SERVER\\DATA\\X"},
  };
  for (const Case& c : cases) {
    char out[261];
    EXPECT_EQ(QAutilPathToUnc(c.in, out, sizeof out), int16_t(strlen(c.out))) << c.in;
    EXPECT_STREQ(out, c.out);
  }
  // Source and target may be the same buffer, even though the text grows from 4 to 15 characters.
  char inPlace[261] = "D:\\A";
  EXPECT_EQ(QAutilPathToUnc(inPlace, inPlace, sizeof inPlace), 15);
  EXPECT_STREQ(inPlace, "\\\\SERVER\\DATA\\A");
  // The result needs 16 bytes with its NUL. Unlike the environment expansion, which answers -1, a
  // result that does not fit gives 0 here; the target is left alone as well.
  char small[8] = "keep";
  EXPECT_EQ(QAutilPathToUnc("D:\\A", small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
}

TEST(QAutilLibrary, StartsAreCountedAndAShortageIsInjected) {
  Session s;
  EXPECT_TRUE(QAutilInit(0));
  EXPECT_TRUE(QAutilInit(0));
  // An injected failure hits the next call of that name. The failed start is not counted, so the
  // count stays at 2. The exact count also requires that it was 0 when this test began.
  win16::InjectFailure("QAutilInit");
  EXPECT_FALSE(QAutilInit(0));
  EXPECT_EQ(QAutilInitCount(), 2);
  QAutilDone();
  QAutilDone();
  QAutilDone();  // one too many changes nothing
  EXPECT_EQ(QAutilInitCount(), 0);

  // Zero means enough resources. The same call is made before, during and after the injection to
  // show that the failure is used up by one call.
  EXPECT_EQ(QAutilCheckResources(0, 8, 0, 1000, 7), 0);
  win16::InjectFailure("QAutilCheckResources");
  EXPECT_NE(QAutilCheckResources(0, 8, 0, 1000, 7), 0);
  EXPECT_EQ(QAutilCheckResources(0, 8, 0, 1000, 7), 0);
}

TEST(QAutilDateTime, DatesAndTimesReadBackAsTheyAreShown) {
  // Slash, dash and dot all separate, and blanks around the text are ignored. A year has two or
  // four digits, so 194 is refused; 2156 is refused because its offset of 256 does not fit the
  // record's byte.
  struct DateCase {
    const char* text;
    bool ok;
    DATE_REC date;
    const char* shown;
  } dates[] = {
      {"06/15/94", true, {6, 15, 94}, "06/15/1994"},
      {" 1-2-2026 ", true, {1, 2, 126}, "01/02/2026"},
      {"2.29.1996", true, {2, 29, 96}, "02/29/1996"},
      {"2/29/1995", false, {}, ""},  // not a leap year
      {"13/01/94", false, {}, ""},
      {"06/15/194", false, {}, ""},
      {"06/15/2156", false, {}, ""},
      {"06/15", false, {}, ""},
      {"06/15/94x", false, {}, ""},
  };
  for (const DateCase& c : dates) {
    // A recognisable date that no row parses to, so a refused text that still touched the record
    // would show.
    DATE_REC d = {9, 9, 9};
    EXPECT_EQ(QAutilParseDate(c.text, &d) != 0, c.ok) << c.text;
    DATE_REC want = c.ok ? c.date : DATE_REC{9, 9, 9};  // a refused text changes nothing
    EXPECT_TRUE(d.month == want.month && d.day == want.day && d.year == want.year) << c.text;
    if (c.ok) {
      char out[11];
      EXPECT_STREQ(QAutilFormatDate(&d, out), c.shown);
    }
  }
  // Twelve is the special hour: 12:30 am becomes 0:30 and 12:00 PM stays 12:00, while 1:15pm gains
  // twelve hours. Minutes are required, seconds are optional and default to 0, and an hour of 13
  // cannot carry pm.
  struct TimeCase {
    const char* text;
    bool ok;
    TIME_REC time;
  } times[] = {
      {"8:05", true, {8, 5, 0}},
      {"08:05:09", true, {8, 5, 9}},
      {"12:30 am", true, {0, 30, 0}},
      {"1:15pm", true, {13, 15, 0}},
      {"12:00 PM", true, {12, 0, 0}},
      {"24:00", false, {}},
      {"13:00 pm", false, {}},
      {"8", false, {}},
      {"8:60", false, {}},
  };
  for (const TimeCase& c : times) {
    TIME_REC t = {7, 7, 7};
    EXPECT_EQ(QAutilParseTime(c.text, &t) != 0, c.ok) << c.text;
    TIME_REC want = c.ok ? c.time : TIME_REC{7, 7, 7};
    EXPECT_TRUE(t.hour == want.hour && t.minute == want.minute && t.second == want.second)
        << c.text;
  }
  char out[12] = "junk";
  TIME_REC t = {13, 5, 9};
  // The last argument chooses whether the seconds are shown.
  EXPECT_STREQ(QAutilFormatTime(&t, out, 0), "13:05");
  EXPECT_STREQ(QAutilFormatTime(&t, out, 1), "13:05:09");
  // April has 30 days, so the day is checked against its month and not just against 31. The buffer
  // still holds the time text, which the refusal must replace with an empty one.
  DATE_REC bad = {4, 31, 94};
  EXPECT_STREQ(QAutilFormatDate(&bad, out), "");
}

}  // namespace
