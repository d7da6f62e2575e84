// MulDiv: a scaled 16-bit product, rounded.
#include "internal/hooks.h"
#include "win16/kernel.h"

namespace win16::kernel {

int64_t MulDivRounded(int64_t a, int64_t b, int64_t c) {
  int64_t n = a * b;
  int64_t half = (c < 0 ? -c : c) / 2;
  // Push the product away from zero by half the divisor, then truncate.
  return (n + (n < 0 ? -half : half)) / c;
}

}  // namespace win16::kernel

INT16 MulDiv(INT16 a, INT16 b, INT16 c) {
  if (c == 0) return INT16(-32768);
  int64_t r = win16::kernel::MulDivRounded(a, b, c);
  if (r < -32767 || r > 32767) return INT16(-32768);
  return INT16(r);
}
