// Numbers as text: decimal, hexadecimal and octal integers and the general
// format of reals. Everything goes through std::to_chars, so no locale can
// change a digit, a sign or the period.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime.h"

namespace {

// Up to 17 significant digits, the exponent and its sign, a sign, a period.
constexpr size_t kScientificSize = 40;

// Appends the exponent form: the first digit, the others after a period,
// and E with the signed exponent.
char* PutExponentForm(char* p, const char* digits, int count, char sign, int exponent) {
  *p++ = digits[0];
  if (count > 1) {
    *p++ = '.';
    std::memcpy(p, digits + 1, size_t(count - 1));
    p += count - 1;
  }
  *p++ = 'E';
  *p++ = sign;
  return std::to_chars(p, p + 8, exponent).ptr;
}

// A new string of the text of `value` in `base`, with a leading blank for
// zero and positive decimal values (IntText, LongText).
template <typename T>
WORD NumberText(RunContext* c, T value, int base, bool signBlank) {
  char text[40];
  char* p = text;
  if (signBlank && value >= 0) *p++ = ' ';
  char* end = std::to_chars(p, text + sizeof(text), value, base).ptr;
  for (char* q = p; q < end; ++q)
    if (*q >= 'a' && *q <= 'f') *q = char(*q - 'a' + 'A');
  return NewTextOrFail(c, text, size_t(end - text), 1);
}

void IntText(RunContext* c) { SetArgString(c, 0, NumberText(c, GetArgInt(c, 1), 10, true)); }
void LongText(RunContext* c) {
  SetArgString(c, 0, NumberText(c, int32_t(GetArgWord(c, 1)), 10, true));
}
void HexText(RunContext* c) {
  SetArgString(c, 0, NumberText(c, uint16_t(GetArgWord(c, 1)), 16, false));
}
void HexLongText(RunContext* c) {
  SetArgString(c, 0, NumberText(c, uint32_t(GetArgWord(c, 1)), 16, false));
}
void OctText(RunContext* c) {
  SetArgString(c, 0, NumberText(c, uint16_t(GetArgWord(c, 1)), 8, false));
}
void OctLongText(RunContext* c) {
  SetArgString(c, 0, NumberText(c, uint32_t(GetArgWord(c, 1)), 8, false));
}

void RealText(RunContext* c, double value, int digits) {
  char text[kFormatGeneralSize];
  int n = FormatGeneral(value, text, digits, true);
  SetArgString(c, 0, NewTextOrFail(c, text, size_t(n), 1));
}
void DoubleText(RunContext* c) {
  double v;
  GetArgDouble(c, 1, &v);
  RealText(c, v, 15);
}
void SingleText(RunContext* c) {
  RealText(c, std::bit_cast<float>(GetArgSingle(c, 1, nullptr)), 7);
}

}  // namespace

int FormatGeneral(double value, char* out, int digits, bool signBlank) {
  digits = std::clamp(digits, 1, 17);
  char* p = out;
  if (!std::isfinite(value)) {
    if (std::signbit(value) && !std::isnan(value))
      *p++ = '-';
    else if (signBlank)
      *p++ = ' ';
    std::memcpy(p, std::isnan(value) ? "NAN" : "INF", 3);
    p += 3;
    *p = 0;
    return int(p - out);
  }

  // Rounded to `digits` significant digits: [-]d.ddde[+-]x.
  char sci[kScientificSize];
  char* end =
      std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific, digits - 1).ptr;
  const char* s = sci;
  bool negative = *s == '-';
  if (negative) ++s;
  char d[kScientificSize];
  int count = 0;
  for (; s < end && *s != 'e'; ++s)
    if (*s != '.') d[count++] = *s;
  int exponent = 0;
  if (s < end) {
    ++s;
    bool below = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    std::from_chars(s, end, exponent);
    if (below) exponent = -exponent;
  }
  while (count > 0 && d[count - 1] == '0') --count;

  if (count == 0) {
    if (signBlank) *p++ = ' ';
    *p++ = '0';
    *p = 0;
    return int(p - out);
  }
  if (negative)
    *p++ = '-';
  else if (signBlank)
    *p++ = ' ';
  // The period's place relative to the first digit.
  int point = exponent + 1;
  if (point < 0) {
    if (digits >= count - point) {
      *p++ = '.';
      std::memset(p, '0', size_t(-point));
      p += -point;
      std::memcpy(p, d, size_t(count));
      p += count;
    } else {
      p = PutExponentForm(p, d, count, '-', -point + 1);
    }
  } else if (point <= digits) {
    for (int i = 0; i < point; ++i) *p++ = i < count ? d[i] : '0';
    if (count > point) {
      *p++ = '.';
      std::memcpy(p, d + point, size_t(count - point));
      p += count - point;
    }
  } else {
    p = PutExponentForm(p, d, count, '+', point - 1);
  }
  *p = 0;
  return int(p - out);
}

WORD NewTextOrFail(RunContext* c, const char* text, size_t length, int16_t failCode) {
  WORD h = length <= 0xFFFF ? AllocStringValue(c, UINT(length)) : 0;
  if (h == 0) RaiseRuntimeError(c, 301, failCode);
  if (length != 0) {
    // The heap never moves a block, so `text` may lie in it.
    char* p = LockStringValue(c, h);
    std::memcpy(p, text, length);
    UnlockStringValue(c, h);
  }
  return h;
}

void ReplaceArgText(RunContext* c, int16_t n, const std::string& text) {
  WORD h = NewTextOrFail(c, text.data(), text.size(), 1);
  FreeStringValue(c, GetArgString(c, n));
  SetArgString(c, n, h);
}

void FillConversionBuiltins(BUILTINPROC* t) {
  t[89] = HexText;
  t[148] = OctText;
  t[227] = DoubleText;
  t[228] = SingleText;
  t[229] = LongText;
  t[252] = IntText;
  t[262] = OctLongText;
  t[263] = HexLongText;
}
