// wsprintf: the Win16 formatter (no floating point, at most 1024 bytes).

#include <cstdarg>
#include <cstring>

#include "win16/kernel.h"

namespace {

// Formats in one pass over the format string: each conversion reads its flags, width, precision
// and size in that order, takes its argument and hands the result to Emit for padding. Output goes
// through Out, which silently drops what does not fit, so the result counts the bytes stored, not
// the bytes wanted.
constexpr int kMaxOut = 1024;  // bytes including the terminator

struct Out {
  char* buf;
  int n = 0;
  void Put(char c) {
    // Stopping at 1023 keeps one byte free for the terminator written at the end of wvsprintf.
    if (n < kMaxOut - 1) buf[n++] = c;
  }
};

// Emits `body` (with an optional sign/prefix) padded to `width`.
void Emit(Out& out, const char* prefix, const char* body, int bodyLen, int width, bool left,
          bool zeroPad) {
  int prefixLen = int(std::strlen(prefix));
  int pad = width - prefixLen - bodyLen;
  if (pad < 0) pad = 0;
  if (!left && !zeroPad)
    for (int i = 0; i < pad; ++i) out.Put(' ');
  // The sign or prefix goes before the zeros: -42 in a zero-padded width of 5 has pad 2 and gives
  // -0042.
  for (int i = 0; i < prefixLen; ++i) out.Put(prefix[i]);
  if (!left && zeroPad)
    for (int i = 0; i < pad; ++i) out.Put('0');
  for (int i = 0; i < bodyLen; ++i) out.Put(body[i]);
  if (left)
    for (int i = 0; i < pad; ++i) out.Put(' ');
}

}  // namespace

int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
  if (!buffer) return 0;
  Out out{buffer};
  if (!format) {
    buffer[0] = '\0';
    return 0;
  }
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      out.Put(*f);
      continue;
    }
    // Remembered so that an unknown or unfinished conversion can be copied whole.
    const char* start = f;
    ++f;
    bool left = false, alt = false, zero = false;
    for (;; ++f) {
      if (*f == '-')
        left = true;
      else if (*f == '#')
        alt = true;
      else if (*f == '0')
        zero = true;
      else
        break;
    }
    int width = 0;
    while (*f >= '0' && *f <= '9') {
      // Growth stops once the width reaches 1024, so it cannot overflow, yet the remaining digits
      // are still consumed.
      if (width < kMaxOut) width = width * 10 + (*f - '0');
      ++f;
    }
    // -1 means no precision was given; a bare '.' means 0.
    int precision = -1;
    if (*f == '.') {
      ++f;
      precision = 0;
      while (*f >= '0' && *f <= '9') {
        if (precision < kMaxOut) precision = precision * 10 + (*f - '0');
        ++f;
      }
    }
    bool isLong = false;
    if (*f == 'l' || *f == 'L') {
      isLong = true;
      ++f;
    } else if (*f == 'h') {
      ++f;
    }
    char digits[40];
    int len = 0;
    switch (*f) {
      case 'd':
      case 'i': {
        // Without 'l' the low 16 bits count, so 40000 prints as -25536.
        int32_t v = isLong ? va_arg(args, int32_t) : int16_t(va_arg(args, int));
        // Negating as unsigned gives the lowest 32-bit value its magnitude, 2147483648, without
        // signed overflow.
        uint32_t mag = v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v);
        // Digits fill the array from its end backwards; the do loop yields one '0' for zero.
        do {
          digits[sizeof digits - 1 - len++] = char('0' + mag % 10);
          mag /= 10;
        } while (mag);
        while (precision > len && len < int(sizeof digits)) digits[sizeof digits - 1 - len++] = '0';
        // A precision turns zero padding off: %08.3d of 5 gives five spaces and 005.
        Emit(out, v < 0 ? "-" : "", digits + sizeof digits - len, len, width, left,
             zero && precision < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint32_t v = isLong ? va_arg(args, uint32_t) : uint16_t(va_arg(args, unsigned));
        unsigned base = *f == 'u' ? 10 : 16;
        const char* set = *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        bool nonZero = v != 0;
        do {
          digits[sizeof digits - 1 - len++] = set[v % base];
          v /= base;
        } while (v);
        while (precision > len && len < int(sizeof digits)) digits[sizeof digits - 1 - len++] = '0';
        const char* prefix = "";
        // The prefix counts towards the width, so %#06x of 255 gives 0x00ff; zero gets no prefix.
        if (alt && base == 16 && nonZero) prefix = *f == 'X' ? "0X" : "0x";
        Emit(out, prefix, digits + sizeof digits - len, len, width, left, zero && precision < 0);
        break;
      }
      case 'c': {
        char c = char(va_arg(args, int));
        Emit(out, "", &c, 1, width, left, false);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        // With a precision, strnlen reads no further than that, so the string needs no terminator
        // within it.
        size_t limit = precision >= 0 ? size_t(precision) : size_t(kMaxOut);
        int n = int(strnlen(s, limit));
        Emit(out, "", s, n, width, left, false);
        break;
      }
      case '%':
        out.Put('%');
        break;
      case '\0':
        // A lone '%' at the end: copy it and stop.
        for (const char* p = start; *p; ++p) out.Put(*p);
        // Step back so that the loop's increment lands on the terminator again instead of passing
        // it.
        --f;
        break;
      default:
        // Unknown conversions are copied as they stand.
        for (const char* p = start; p <= f; ++p) out.Put(*p);
        break;
    }
  }
  buffer[out.n] = '\0';
  return out.n;
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintf(buffer, format, args);
  va_end(args);
  return n;
}
