// The number parser of ValueOf and Input#: blanks anywhere are skipped,
// leading zeros do not count toward the digit limits, &H and &O take
// hexadecimal and octal, anything else the decimal conversion of the
// longest run of number characters. Never a locale: std::from_chars.
#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime.h"

namespace {

constexpr size_t kDecimalMax = 40;

// Reads the text one significant character at a time: blanks (and, until
// the number's first character is taken, the digit 0) are skipped.
struct NumberReader {
  const char* p;
  const char* end;
  bool zeroIsBlank = true;

  bool IsBlank(char ch) const {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || (zeroIsBlank && ch == '0');
  }
  // The next significant character, 0 at the end; the cursor stays on it.
  char Peek() {
    while (p < end && IsBlank(*p)) ++p;
    return p < end ? *p : 0;
  }
  void Take() {
    ++p;
    zeroIsBlank = false;
  }
};

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

int ParseHex(NumberReader* r, double* value) {
  uint32_t v = 0;
  int digits = 0;
  for (int d; r->Peek() != 0 && (d = HexDigit(r->Peek())) >= 0; r->Take()) {
    if (++digits > 8) return 201;
    v = v << 4 | uint32_t(d);
  }
  // Up to four digits are a 16-bit value: &HFFFF is -1.
  if (digits <= 4 && (v & 0x8000u) != 0) v |= 0xFFFF0000u;
  *value = double(int32_t(v));
  return 0;
}

int ParseOctal(NumberReader* r, double* value) {
  uint32_t v = 0;
  int digits = 0;
  int first = 0;
  for (char ch; (ch = r->Peek()) >= '0' && ch <= '7'; r->Take()) {
    if (digits == 0) first = ch - '0';
    if (++digits > 11 || (digits == 11 && first > 3)) return 201;
    v = v * 8 + uint32_t(ch - '0');
  }
  *value = double(int32_t(v));
  return 0;
}

// The decimal conversion of the collected characters: the longest prefix
// that forms a number, as strtod takes it, beyond the range an infinity
// or 0.
double DecimalValue(const char* text, size_t n) {
  size_t at = 0;
  if (at < n && text[at] == '+') ++at;
  if (at < n && (text[at] == '+' || (text[0] == '+' && text[at] == '-'))) return 0;
  double v = 0;
  auto [ptr, ec] = std::from_chars(text + at, text + n, v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Only an exponent can leave the range within 40 characters.
    const char* e = ptr;
    for (const char* q = text + at; q < ptr; ++q)
      if (*q == 'e' || *q == 'E') e = q;
    bool tiny = e + 1 < ptr && e[1] == '-';
    bool negative = text[at] == '-';
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  return ec == std::errc() ? v : 0;
}

}  // namespace

int ValueOfText(const char* text, size_t length, double* value) {
  *value = 0;
  NumberReader r{text, text + length};
  char first = r.Peek();
  if (first == '&') {
    r.Take();
    char kind = AnsiUpperChar(r.Peek());
    if (kind == 'H') {
      r.Take();
      return ParseHex(&r, value);
    }
    if (kind == 'O') {
      r.Take();
      return ParseOctal(&r, value);
    }
    return 0;
  }
  char chars[kDecimalMax];
  size_t n = 0;
  for (char ch; n < kDecimalMax && (ch = r.Peek()) != 0 && std::strchr("0123456789.+-Ee", ch);
       r.Take())
    chars[n++] = ch;
  *value = DecimalValue(chars, n);
  return 0;
}
