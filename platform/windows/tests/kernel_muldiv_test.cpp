// MulDiv: rounding, the overflow and zero-divisor answer, and its export.

#include <gtest/gtest.h>

#include <cstdint>

#include "win16/testing.h"
#include "windows.h"

namespace {

TEST(KernelMulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, want;
  } cases[] = {
      {10, 3, 4, 8},  // 7.5
      {10, 3, 5, 6},
      {7, 1, 3, 2},    // 2.33
      {8, 1, 3, 3},    // 2.67
      {1, 1, 2, 1},    // 0.5
      {-1, 1, 2, -1},  // -0.5
      {1, -1, 2, -1},
      {1, 1, -2, -1},
      {-1, -1, -2, -1},
      {-1, -1, 2, 1},
      {-10, 3, 4, -8},
      {10, -3, -4, 8},
      {0, 5, 7, 0},
      {1, 1, 3, 0},
      {-1, 1, 3, 0},
      // The product may pass 16 bits as long as the result does not.
      {300, 300, 3, 30000},
      {-32767, 32767, 32767, -32767},
      {32767, 32767, 32767, 32767},
      {-32768, -32768, -32768, -32768},  // 32768 does not fit
      {-32768, 1, -1, -32768},
      {-32768, 1, 2, -16384},
      // A point size from a font height: (16 - 3) × 720 ÷ 96 = 97.5.
      {13, 720, 96, 98},
      // Overflow and a zero divisor.
      {32767, 2, 1, -32768},
      {-32767, 2, 1, -32768},
      {200, 200, 1, -32768},
      {5, 5, 0, -32768},
      {0, 0, 0, -32768},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(INT16(c.a), INT16(c.b), INT16(c.c)), c.want)
        << c.a << " * " << c.b << " / " << c.c;
}

TEST(KernelMulDiv, ResolvesByName) {
  win16::testing::Session s;
  HMODULE kernel = GetModuleHandle("KERNEL");
  ASSERT_NE(kernel, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetProcAddress(kernel, "MulDiv")),
            reinterpret_cast<uintptr_t>(&MulDiv));
}

}  // namespace
