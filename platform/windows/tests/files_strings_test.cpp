/*
 * Exercises conversion between the OEM and ANSI character sets, letter case, character classes,
 * sorting and bounded copies, with no session running. Text is single bytes, and accented letters
 * are written as hex escapes so that the source encoding cannot alter them. Bytes above 0x7F are
 * cast to uint8_t before a comparison, because a signed char would make them negative.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows.h"

TEST(FilesStrings, OemAndAnsiConvertThroughUnicode) {
  struct Case {
    uint8_t ansi, oem;
    // False where the OEM set has no such character and a substitute is stored, from which the
    // original cannot be recovered.
    bool roundTrip;
  } cases[] = {
      {0xE9, 0x82, true},  // e-acute
      {0xC9, 0x90, true},  // E-acute
      {0xFC, 0x81, true},  // u-diaeresis
      {0xA3, 0x9C, true},  // pound
      {0xB0, 0xF8, true},  // degree
      {0xDF, 0xE1, true},  // sharp s
      {0xC3, 'A', false},  // A-tilde: look-alike
      {0xA9, 'c', false},  // copyright
      {0x93, '"', false},  // left double quote
      {0x80, '_', false},  // euro: nothing alike
  };
  for (const Case& c : cases) {
    char a[2] = {char(c.ansi), 0}, o[2];
    AnsiToOem(a, o);
    EXPECT_EQ(uint8_t(o[0]), c.oem) << int(c.ansi);
    if (c.roundTrip) {
      // Source and destination are the same buffer, so the conversion must work in place.
      OemToAnsi(o, o);
      EXPECT_EQ(uint8_t(o[0]), c.ansi) << int(c.ansi);
    }
  }
  // OEM box drawing has no ANSI form.
  char box[] = "\xC4\xB3\xDA";
  OemToAnsi(box, box);
  EXPECT_STREQ(box, "-|+");
  // Every OEM character that reaches ANSI unchanged in meaning comes back.
  for (int c = 0x20; c < 0x100; ++c) {
    uint16_t u = win16::files::OemToUnicode(uint8_t(c));
    int a = win16::files::UnicodeToAnsi(u);
    // A negative result means that ANSI has no such character, so there is no round trip to check.
    if (a < 0) continue;
    char buf[1] = {char(c)};
    // The Buff forms go by the count, so this one-byte buffer needs no terminator.
    OemToAnsiBuff(buf, buf, 1);
    EXPECT_EQ(uint8_t(buf[0]), a);
    AnsiToOemBuff(buf, buf, 1);
    EXPECT_EQ(uint8_t(buf[0]), c);
  }
  EXPECT_EQ(win16::files::OemToUtf8("caf\x82"), "caf\xC3\xA9");
  // The three-byte euro has an ANSI code, 0x80; the next three bytes are one character without one
  // and give a single "_".
  EXPECT_EQ(win16::files::Utf8ToAnsi("\xE2\x82\xAC\xE6\x97\xA5"), "\x80_");
  EXPECT_EQ(win16::files::AnsiToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(FilesStrings, CaseAndCharacterClasses) {
  char s[] = "abc\xE9\xFF\xDF\xF7z";
  EXPECT_EQ(AnsiUpper(s), s);
  // 0xFF becomes 0x9F, not the usual 0x20 less. 0xDF has no capital here, and 0xF7 is a sign, not
  // a letter, so both stay.
  EXPECT_STREQ(s, "ABC\xC9\x9F\xDF\xF7Z");
  AnsiLower(s);
  EXPECT_STREQ(s, "abc\xE9\xFF\xDF\xF7z");
  // The character form: a value in the pointer slot.
  EXPECT_EQ(uintptr_t(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t(0xE0)))), 0xC0u);
  EXPECT_EQ(uintptr_t(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t('Q')))), uintptr_t('q'));
  char buf[] = {'a', 0, 'b', 'c'};
  // The count carries the conversion past the embedded null to "b" and stops before "c".
  EXPECT_EQ(AnsiUpperBuff(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 4), std::string("A\0Bc", 4));
  struct Case {
    uint8_t c;
    bool alpha, upper, lower, alnum;
  } cases[] = {
      {'a', 1, 0, 1, 1},  {'Z', 1, 1, 0, 1},  {'5', 0, 0, 0, 1},  {'_', 0, 0, 0, 0},
      {0xC0, 1, 1, 0, 1}, {0xE9, 1, 0, 1, 1}, {0xDF, 1, 0, 1, 1}, {0xD7, 0, 0, 0, 0},
      {0x8A, 1, 1, 0, 1}, {0xA9, 0, 0, 0, 0}, {0xF7, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    char ch = char(c.c);
    EXPECT_EQ(bool(IsCharAlpha(ch)), c.alpha) << int(c.c);
    EXPECT_EQ(bool(IsCharUpper(ch)), c.upper) << int(c.c);
    EXPECT_EQ(bool(IsCharLower(ch)), c.lower) << int(c.c);
    EXPECT_EQ(bool(IsCharAlphaNumeric(ch)), c.alnum) << int(c.c);
  }
  const char* text = "ab";
  EXPECT_EQ(AnsiNext(text), text + 1);
  // At the terminator AnsiNext stays put, and AnsiPrev below does the same at the start, so
  // neither leaves the string.
  EXPECT_EQ(AnsiNext(text + 2), text + 2);
  EXPECT_EQ(AnsiPrev(text, text), text);
}

TEST(FilesStrings, LstrcmpSortsAsWordsAndLstrcmpiByUpperCase) {
  std::vector<std::string> words = {"b",  "B", "\xC1", "a",  "\xE1", "A", "9",
                                    "10", "-", "!x",   "ab", "Aa",   "aB"};
  std::sort(words.begin(), words.end(), [](const std::string& x, const std::string& y) {
    return lstrcmp(x.c_str(), y.c_str()) < 0;
  });
  // Punctuation comes before digits and digits before letters. Letters are compared first without
  // accent and case, then by accent, then small before capital: "Aa" precedes "ab" because the
  // second letter decides before the case of the first.
  std::vector<std::string> expected = {"!x",   "-",  "10", "9",  "a", "A", "\xE1",
                                       "\xC1", "Aa", "ab", "aB", "b", "B"};
  EXPECT_EQ(words, expected);
  EXPECT_EQ(lstrcmp("abc", "abc"), 0);
  EXPECT_LT(lstrcmp("ab", "abc"), 0);

  EXPECT_EQ(lstrcmpi("Hello", "hELLO"), 0);
  EXPECT_EQ(lstrcmpi("\xE9t\xE9", "\xC9T\xC9"), 0);
  EXPECT_LT(lstrcmpi("a", "_"), 0);  // 'A' (0x41) is below '_' (0x5F)
  EXPECT_GT(lstrcmpi("b", "A"), 0);
  EXPECT_LT(lstrcmpi("", "a"), 0);
}

TEST(FilesStrings, CopiesAreBounded) {
  char buf[8] = "zzzzzzz";
  // The limit includes the null, so 4 copies three characters and still terminates.
  EXPECT_EQ(lstrcpyn(buf, "abcdef", 4), buf);
  EXPECT_STREQ(buf, "abc");
  lstrcpyn(buf, "q", 0);  // nothing written
  EXPECT_STREQ(buf, "abc");
  lstrcat(buf, "de");
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(lstrlen(buf), 5);
  EXPECT_EQ(lstrlen(nullptr), 0);
  lstrcpy(buf, "x");
  EXPECT_STREQ(buf, "x");
}
