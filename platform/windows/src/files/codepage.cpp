// Code pages 437 (OEM) and 1252 (ANSI), case, and the string functions.
#include <cstring>

#include "files/internal.h"

namespace win16::files {
namespace {

// Unicode of cp437 0x80..0xFF.
const uint16_t kOemHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Unicode of cp1252 0x80..0x9F (holes keep their C1 value); 0xA0.. is Latin-1.
const uint16_t kAnsiC1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Base letters of U+00C0..U+00FF ('\0' for the two signs).
const char kLatinBase[] = "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTsaaaaaaaceeeeiiiidnooooo\0ouuuuyty";

// Look-alike of a code point that the target code page lacks, or 0.
uint8_t LookAlike(uint32_t cp) {
  // The table is indexed from U+00C0, so U+00C3 reads entry 3, 'A'.
  if (cp >= 0xC0 && cp <= 0xFF) return uint8_t(kLatinBase[cp - 0xC0]);
  switch (cp) {
    case 0x0160:
      return 'S';
    case 0x0161:
      return 's';
    case 0x0152:
      return 'O';
    case 0x0153:
      return 'o';
    case 0x017D:
      return 'Z';
    case 0x017E:
      return 'z';
    case 0x0178:
      return 'Y';
    case 0x201A:
    case 0x2018:
    case 0x2019:
    case 0x2039:
    case 0x203A:
    case 0x00B4:
      return '\'';
    case 0x201E:
    case 0x201C:
    case 0x201D:
    case 0x00A8:
      return '"';
    case 0x2026:
    case 0x00B7:
    case 0x2219:
      return '.';
    case 0x2013:
    case 0x2014:
    case 0x00AD:
    case 0x00AF:
      return '-';
    case 0x02C6:
      return '^';
    case 0x02DC:
      return '~';
    case 0x00A9:
      return 'c';
    case 0x00AE:
      return 'r';
    case 0x00B9:
      return '1';
    case 0x00B3:
      return '3';
    case 0x00A6:
      return '|';
    case 0x00D7:
      return 'x';
    case 0x00B8:
      return ',';
    case 0x2022:
      return 'o';
    default:
      break;
  }
  // Box drawing and blocks.
  if (cp >= 0x2500 && cp <= 0x257F) {
    // Plain horizontal and vertical lines, single or double, keep their direction; corners,
    // crossings and the rest become '+'.
    if (cp == 0x2500 || cp == 0x2550) return '-';
    if (cp == 0x2502 || cp == 0x2551) return '|';
    return '+';
  }
  if (cp >= 0x2580 && cp <= 0x25A0) return '#';
  return 0;
}

// Byte-to-byte maps worked out once, so that converting a character later is a single lookup.
struct Tables {
  uint8_t ansiToOem[256];
  uint8_t oemToAnsi[256];
  uint8_t oemUpper[256];
  Tables() {
    for (int c = 0; c < 256; ++c) {
      // An exact match wins, then a look-alike, then '_'. ANSI 0xC3 is U+00C3, which cp437 lacks,
      // so it becomes 'A'. Only byte 0 may map to 0; any other byte doing so would cut a converted
      // string short.
      int o = UnicodeToOem(AnsiToUnicode(uint8_t(c)));
      if (o < 0) o = LookAlike(AnsiToUnicode(uint8_t(c)));
      ansiToOem[c] = uint8_t(o > 0 ? o : (c == 0 ? 0 : '_'));
      // The same three steps the other way: OEM 0xC4 is U+2500, which cp1252 lacks, so it becomes
      // '-'.
      int a = UnicodeToAnsi(OemToUnicode(uint8_t(c)));
      if (a < 0) a = LookAlike(OemToUnicode(uint8_t(c)));
      oemToAnsi[c] = uint8_t(a > 0 ? a : (c == 0 ? 0 : '_'));
      // DOS upper case: a letter whose capital exists in cp437 takes it;
      // accented letters without one (a-circumflex...) stay as they are.
      uint8_t up = uint8_t(c);
      if (c >= 'a' && c <= 'z') up = uint8_t(c - 32);
      if (c >= 0x80) {
        uint16_t u = OemToUnicode(uint8_t(c));
        // In this range a capital lies 0x20 below its small letter, except at the division sign
        // U+00F7. OEM 0x81 is U+00FC, its capital U+00DC is OEM 0x9A, so 0x81 maps to 0x9A.
        if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
          int cap = UnicodeToOem(uint32_t(u - 0x20));
          if (cap >= 0) up = uint8_t(cap);
        }
      }
      oemUpper[c] = up;
    }
  }
};

// Built on first use. The constructor must not call anything that comes back here, such as
// AnsiToOemChar, because the static would still be under construction; it uses the Unicode
// conversions instead.
const Tables& T() {
  static const Tables t;
  return t;
}

// Collation of lstrcmp: a weight per ANSI byte. Control characters and
// punctuation sort first (in byte order), then digits, then letters by
// base letter, accent and case.
struct Collation {
  // The high byte is the class: 1 for signs and controls, 2 for digits, 3 for letters. The end of
  // a string has weight 0, below them all.
  uint16_t primary[256];   // class and base
  uint8_t secondary[256];  // accent rank
  uint8_t tertiary[256];   // 0 lower, 1 upper
  Collation() {
    for (int c = 0; c < 256; ++c) {
      uint8_t u = uint8_t(c);
      uint16_t cp = AnsiToUnicode(u);
      char base = 0;
      if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        base = char(u);
      else if (cp >= 0xC0 && cp <= 0xFF)
        base = kLatinBase[cp - 0xC0];
      else if (IsCharAlpha(char(u)))
        base = char(LookAlike(cp));
      // Letters without a base, such as 0xB5, do not enter here and are weighed as signs.
      if (base) {
        int b = (base >= 'a') ? base - 'a' : base - 'A';
        // Doubling the letter's index leaves an odd slot after each letter for the ligatures and
        // sharp s. 'A' gets 0x300, 0xC6 gets 0x301 and 'B' gets 0x302, so 0xC6 sorts between A and
        // B at the first level.
        primary[c] = uint16_t(
            0x300 + b * 2 +
            ((cp == 0xC6 || cp == 0xE6 || cp == 0x152 || cp == 0x153 || cp == 0xDF) ? 1 : 0));
        // Accented forms follow the plain letter, in code order.
        secondary[c] = (u < 0x80) ? 0 : uint8_t(1 + (((cp & 0xFF) | 0x20) & 0x1F));
        // Case has its own level because the accent rank ignores it for Latin-1 pairs: 0xC4 and
        // 0xE4 both get rank 5 and differ only here.
        tertiary[c] = IsCharUpper(char(u)) ? 1 : 0;
      } else if (u >= '0' && u <= '9') {
        primary[c] = uint16_t(0x200 + (u - '0'));
        secondary[c] = 0;
        tertiary[c] = 0;
      } else if (cp == 0xB9 || cp == 0xB2 || cp == 0xB3) {
        // Superscripts share the primary weight of their digit, 0xB2 getting 0x202 like '2', and
        // the secondary weight places them after it.
        primary[c] = uint16_t(0x200 + (cp == 0xB9 ? 1 : cp - 0xB0));
        secondary[c] = 1;
        tertiary[c] = 0;
      } else {
        primary[c] = uint16_t(0x100 + u);
        secondary[c] = 0;
        tertiary[c] = 0;
      }
    }
    // The loop gave byte 0 the weight 0x100 as a sign. It has to be lower than every other byte so
    // that a string sorts before its own extensions.
    primary[0] = 0;
  }
};

const Collation& C() {
  static const Collation c;
  return c;
}

}  // namespace

uint16_t OemToUnicode(uint8_t c) { return c < 0x80 ? c : kOemHigh[c - 0x80]; }

uint16_t AnsiToUnicode(uint8_t c) {
  if (c >= 0x80 && c < 0xA0) return kAnsiC1[c - 0x80];
  return c;
}

// Returns the cp437 byte, or -1 when there is none. Codes below 0x80 stand for themselves; the
// rest take a linear search.
int UnicodeToOem(uint32_t cp) {
  if (cp < 0x80) return int(cp);
  for (int i = 0; i < 128; ++i)
    if (kOemHigh[i] == cp) return 0x80 + i;
  return -1;
}

// Returns -1 when cp1252 lacks the code point. A hole such as 0x81 holds its own value in the
// table, so U+0081 comes back as 0x81, while U+0080 finds nothing because that byte is the euro
// sign.
int UnicodeToAnsi(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i)
    if (kAnsiC1[i] == cp) return 0x80 + i;
  return -1;
}

uint8_t AnsiToOemChar(uint8_t c) { return T().ansiToOem[c]; }
uint8_t OemToAnsiChar(uint8_t c) { return T().oemToAnsi[c]; }
uint8_t OemUpper(uint8_t c) { return T().oemUpper[c]; }

std::string OemUpperString(std::string s) {
  for (auto& ch : s) ch = char(OemUpper(uint8_t(ch)));
  return s;
}

// The Latin-1 letters lie 32 apart, with the division sign 0xF7 left out. The letters in
// 0x80..0x9F need their own cases, and 0xFF has its capital down at 0x9F. Letters without a
// capital, such as 0xDF, come back unchanged.
uint8_t AnsiUpperChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// Must stay the exact mirror of AnsiUpperChar, with the multiplication sign 0xD7 left out, since
// IsCharUpper and IsCharLower are decided by whether these two change a byte.
uint8_t AnsiLowerChar(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// Picks the shortest form for the value. U+20AC takes three bytes: 0xE0 | 2, 0x80 | 0x02 and 0x80
// | 0x2C, that is E2 82 AC.
void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(char(cp));
  } else if (cp < 0x800) {
    out->push_back(char(0xC0 | (cp >> 6)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(char(0xE0 | (cp >> 12)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (cp >> 18)));
    out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
}

// Decodes one code point at *i, which must be inside the string, and returns -1 for a malformed
// one. Each path moves *i forward by at least one byte, and the callers' loops rely on that to
// end.
int32_t DecodeUtf8(std::string_view s, size_t* i) {
  uint8_t c = uint8_t(s[*i]);
  int n = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    ++*i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    n = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    cp = c & 0x07;
  } else {
    // A stray continuation byte or an impossible lead byte is skipped alone.
    ++*i;
    return -1;
  }
  // The sequence would run past the end: a three-byte lead at index 5 of 7 bytes needs index 7.
  // What is left is consumed as one error.
  if (*i + n >= s.size()) {
    *i = s.size();
    return -1;
  }
  for (int k = 1; k <= n; ++k) {
    uint8_t d = uint8_t(s[*i + k]);
    // Stops on the offending byte without consuming it, so in E2 41 42 the error covers E2 and the
    // 'A' is decoded next.
    if ((d & 0xC0) != 0x80) {
      *i += k;
      return -1;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  *i += n + 1;
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below the
  // two-byte minimum of 0x80. The index is already past the sequence, so it counts as one error.
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return int32_t(cp);
}

// Takes no look-alikes: one code point outside cp437 fails the whole string. On failure the output
// holds what was converted up to there.
bool Utf8ToOemExact(const std::string& utf8, std::string* oem) {
  oem->clear();
  for (size_t i = 0; i < utf8.size();) {
    int32_t cp = DecodeUtf8(utf8, &i);
    int o = cp < 0 ? -1 : UnicodeToOem(uint32_t(cp));
    // Zero is refused as well, so the result never holds an embedded NUL.
    if (o <= 0) return false;
    oem->push_back(char(o));
  }
  return true;
}

std::string OemToUtf8(std::string_view oem) {
  std::string out;
  for (char ch : oem) AppendUtf8(&out, OemToUnicode(uint8_t(ch)));
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  for (char ch : ansi) AppendUtf8(&out, AnsiToUnicode(uint8_t(ch)));
  return out;
}

// Puts out one byte for each code point or decoding error, so the result can be shorter than the
// input but never longer. The map decides the target code page.
static std::string FromUtf8(std::string_view utf8, int (*map)(uint32_t)) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    int32_t cp = DecodeUtf8(utf8, &i);
    int b = cp < 0 ? -1 : map(uint32_t(cp));
    // Only a valid code point gets a look-alike: U+0161 to OEM becomes 's'. Errors, NUL and code
    // points without a look-alike end up as '_'.
    if (b < 0 && cp >= 0) b = LookAlike(uint32_t(cp));
    out.push_back(b <= 0 ? '_' : char(b));
  }
  return out;
}

std::string Utf8ToOem(std::string_view utf8) { return FromUtf8(utf8, UnicodeToOem); }
std::string Utf8ToAnsi(std::string_view utf8) { return FromUtf8(utf8, UnicodeToAnsi); }

}  // namespace win16::files

using namespace win16::files;

LPSTR WINAPI AnsiUpper(LPSTR str) {
  // A pointer with only its low word set is a single character in disguise: its low byte is
  // converted and returned in the same form. This also catches null, which must not reach the
  // loop.
  if (IS_INTRESOURCE(str))
    return reinterpret_cast<LPSTR>(uintptr_t(AnsiUpperChar(uint8_t(uintptr_t(str) & 0xFF))));
  for (char* p = str; *p; ++p) *p = char(AnsiUpperChar(uint8_t(*p)));
  return str;
}

// Takes a character or a string, told apart as in AnsiUpper.
LPSTR WINAPI AnsiLower(LPSTR str) {
  if (IS_INTRESOURCE(str))
    return reinterpret_cast<LPSTR>(uintptr_t(AnsiLowerChar(uint8_t(uintptr_t(str) & 0xFF))));
  for (char* p = str; *p; ++p) *p = char(AnsiLowerChar(uint8_t(*p)));
  return str;
}

// The length alone ends the loop; a NUL inside the buffer is passed over and conversion goes on
// behind it.
UINT WINAPI AnsiUpperBuff(LPSTR str, UINT length) {
  uint32_t n = length;
  if (!str) return 0;
  for (uint32_t i = 0; i < n; ++i) str[i] = char(AnsiUpperChar(uint8_t(str[i])));
  return length;
}

UINT WINAPI AnsiLowerBuff(LPSTR str, UINT length) {
  uint32_t n = length;
  if (!str) return 0;
  for (uint32_t i = 0; i < n; ++i) str[i] = char(AnsiLowerChar(uint8_t(str[i])));
  return length;
}

// Stays on the terminator, so a loop that steps with this can't run past the end. One byte is one
// character in this code page.
LPSTR WINAPI AnsiNext(LPCSTR current) {
  if (!current) return nullptr;
  return const_cast<LPSTR>(*current ? current + 1 : current);
}

// Never goes back beyond the start, even when current already lies at or before it.
LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR current) {
  if (!current) return nullptr;
  return const_cast<LPSTR>(current > start ? current - 1 : start);
}

BOOL WINAPI IsCharUpper(char ch) {
  uint8_t c = uint8_t(ch);
  return AnsiLowerChar(c) != c;
}

// 0xDF and 0x83 are small letters without a capital, so the case change alone would miss them.
BOOL WINAPI IsCharLower(char ch) {
  uint8_t c = uint8_t(ch);
  return AnsiUpperChar(c) != c || c == 0xDF || c == 0x83;
}

// Adds the two ordinal signs and the micro sign, which count as letters but have no case.
BOOL WINAPI IsCharAlpha(char ch) {
  uint8_t c = uint8_t(ch);
  return IsCharUpper(ch) || IsCharLower(ch) || c == 0xAA || c == 0xB5 || c == 0xBA;
}

BOOL WINAPI IsCharAlphaNumeric(char ch) { return IsCharAlpha(ch) || (ch >= '0' && ch <= '9'); }

// Each byte gives exactly one byte, so the target needs as much room as the source, and both may
// be the same buffer.
void WINAPI AnsiToOem(LPCSTR ansi, LPSTR oem) {
  if (!ansi || !oem) return;
  size_t i = 0;
  for (; ansi[i]; ++i) oem[i] = char(AnsiToOemChar(uint8_t(ansi[i])));
  oem[i] = 0;
}

void WINAPI OemToAnsi(LPCSTR oem, LPSTR ansi) {
  if (!ansi || !oem) return;
  size_t i = 0;
  for (; oem[i]; ++i) ansi[i] = char(OemToAnsiChar(uint8_t(oem[i])));
  ansi[i] = 0;
}

// Converts exactly the given number of bytes, NULs included, and adds no terminator.
void WINAPI AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length) {
  if (!ansi || !oem) return;
  uint32_t n = length;
  for (uint32_t i = 0; i < n; ++i) oem[i] = char(AnsiToOemChar(uint8_t(ansi[i])));
}

void WINAPI OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length) {
  if (!ansi || !oem) return;
  uint32_t n = length;
  for (uint32_t i = 0; i < n; ++i) ansi[i] = char(OemToAnsiChar(uint8_t(oem[i])));
}

// Null counts as an empty string. For "a" against "A" the first two levels tie and the third gives
// 0 against 1, so the small letter comes first. An accent counts only when all base letters agree.
int WINAPI lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  const Collation& c = C();
  // Primary weights over the whole strings first, then accents, then case.
  for (int level = 0; level < 3; ++level) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
    const uint8_t* q = reinterpret_cast<const uint8_t*>(b);
    for (;; ++p, ++q) {
      int x, y;
      if (level == 0) {
        x = c.primary[*p];
        y = c.primary[*q];
      } else if (level == 1) {
        x = c.secondary[*p];
        y = c.secondary[*q];
      } else {
        x = c.tertiary[*p];
        y = c.tertiary[*q];
      }
      // A shorter string loses at level 0, where its end weighs 0 against at least 0x100. The
      // later levels therefore see strings of equal length.
      if (x != y) return x < y ? -1 : 1;
      if (!*p || !*q) break;
    }
  }
  return 0;
}

// Compares upper-cased byte values and does not use the collation weights, so the order can differ
// from lstrcmp: here 0xC4 comes after 'Z', there before it.
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  const uint8_t* p = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* q = reinterpret_cast<const uint8_t*>(b);
  for (;; ++p, ++q) {
    int x = AnsiUpperChar(*p), y = AnsiUpperChar(*q);
    if (x != y) return x < y ? -1 : 1;
    // Both bytes are equal at this point, so a zero means both strings end together.
    if (!x) return 0;
  }
}

int WINAPI lstrlen(LPCSTR str) { return str ? int(strlen(str)) : 0; }

LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) src = "";
  // memmove allows the two strings to overlap. The caller must provide room for the terminator
  // too.
  memmove(dst, src, strlen(src) + 1);
  return dst;
}

// The limit includes the terminator: "ABCDEF" with max 4 gives "ABC". The rest of the buffer is
// not filled, and with a limit of 0 or less nothing is written.
LPSTR WINAPI lstrcpyn(LPSTR dst, LPCSTR src, int max) {
  if (!dst || max <= 0) return dst;
  if (!src) src = "";
  int i = 0;
  for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst) return nullptr;
  if (!src) src = "";
  // Both lengths are taken before any byte moves, so a string can be appended to itself: "AB"
  // becomes "ABAB", though the copy overwrites the old terminator.
  memmove(dst + strlen(dst), src, strlen(src) + 1);
  return dst;
}
