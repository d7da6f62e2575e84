// Date and time on the session clock and their display texts.
#include <gtest/gtest.h>

#include "kovkrnl7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

// Checks the session clock's date and time, then the texts made from date and time records. The
// clock test reads both records, moves the virtual clock forward and reads them again. The text
// tests call the formatters directly with fixed records, so they do not depend on the clock. A
// successful format returns the text's length without its NUL; a refusal returns 0 and leaves a
// usable buffer holding "".
TEST(KovKrnlDateTime, NowOnTheSessionClock) {
  Session s;  // the virtual clock starts on 1994-06-15 (a Wednesday) at 09:00
  KOVDATE d{};
  KOVTIME t{};
  KovKrnlGetDate(&d);
  KovKrnlGetTime(&t);
  EXPECT_EQ(d.year, 1994);
  EXPECT_EQ(d.month, 6);
  EXPECT_EQ(d.day, 15);
  EXPECT_EQ(d.dayOfWeek, 3);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 0);
  // 15 hours and 61 seconds after 09:00:00 is 00:01:01 on the next day, so one step makes the day,
  // weekday, hour, minute and second all change.
  s.Advance(15 * 3600 * 1000 + 61 * 1000);  // past midnight
  KovKrnlGetDate(&d);
  KovKrnlGetTime(&t);
  EXPECT_EQ(d.day, 16);
  EXPECT_EQ(d.dayOfWeek, 4);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  KovKrnlGetDate(nullptr);
  KovKrnlGetTime(nullptr);
}

TEST(KovKrnlDateTime, Texts) {
  char text[32];
  const KOVDATE date{1994, 6, 5, 0, 0};
  EXPECT_EQ(KovKrnlFormatDate(&date, text, sizeof(text)), 10);
  EXPECT_STREQ(text, "06/05/1994");
  // Hour 0 shows as 12 AM and hour 12 as 12 PM. The 24-hour form pads the hour to two digits
  // ("09:05"), the 12-hour form does not ("9:05 AM").
  struct Case {
    KOVTIME time;
    WORD seconds, twelve;
    const char* text;
  } cases[] = {
      {{9, 5, 7, 0}, 0, 1, "9:05 AM"},  // the editor's stamp
      {{9, 5, 7, 0}, 1, 1, "9:05:07 AM"}, {{0, 30, 0, 0}, 0, 1, "12:30 AM"},
      {{12, 0, 0, 0}, 0, 1, "12:00 PM"},  {{23, 59, 59, 0}, 1, 1, "11:59:59 PM"},
      {{9, 5, 7, 0}, 0, 0, "09:05"},      {{21, 5, 7, 0}, 1, 0, "21:05:07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KovKrnlFormatTime(&c.time, text, sizeof(text), c.seconds, c.twelve),
              int16_t(strlen(c.text)))
        << c.text;
    EXPECT_STREQ(text, c.text);
  }
}

TEST(KovKrnlDateTime, BadRecordsAndSmallBuffersGiveNothing) {
  char text[32] = "junk";
  const KOVDATE badDates[] = {
      {1994, 0, 1, 0, 0}, {1994, 13, 1, 0, 0}, {1994, 6, 0, 0, 0}, {1994, 6, 32, 0, 0}};
  for (const KOVDATE& d : badDates) {
    EXPECT_EQ(KovKrnlFormatDate(&d, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
  }
  const KOVTIME badTimes[] = {{24, 0, 0, 0}, {9, 60, 0, 0}, {9, 0, 60, 0}};
  for (const KOVTIME& t : badTimes) {
    // The previous case left "" behind; without fresh junk the check below would pass even if
    // nothing were written.
    lstrcpy(text, "junk");
    EXPECT_EQ(KovKrnlFormatTime(&t, text, sizeof(text), 1, 1), 0);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(KovKrnlFormatDate(nullptr, text, sizeof(text)), 0);
  EXPECT_EQ(KovKrnlFormatTime(nullptr, text, sizeof(text), 0, 1), 0);
  // Ten characters and the NUL: ten bytes are one too few.
  const KOVDATE date{1994, 6, 5, 0, 0};
  char small[10] = "junk";
  EXPECT_EQ(KovKrnlFormatDate(&date, small, sizeof(small)), 0);
  EXPECT_STREQ(small, "");
  char fits[11];
  EXPECT_EQ(KovKrnlFormatDate(&date, fits, sizeof(fits)), 10);
  const KOVTIME time{9, 5, 0, 0};
  char shortTime[7] = "junk";  // "9:05 AM" needs 8
  EXPECT_EQ(KovKrnlFormatTime(&time, shortTime, sizeof(shortTime), 0, 1), 0);
  EXPECT_STREQ(shortTime, "");
  // The size would be enough, so it is the null buffer that gives 0.
  EXPECT_EQ(KovKrnlFormatDate(&date, nullptr, 11), 0);
}

}  // namespace
