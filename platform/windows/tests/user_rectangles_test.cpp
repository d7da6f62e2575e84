// Rectangle arithmetic: growing, shrinking and moving with 16-bit wrap,
// a null rectangle, and both calls found in USER by name.
#include <gtest/gtest.h>

#include <cstdint>

#include "win16/testing.h"
#include "windows.h"

namespace {

void ExpectRect(const RECT& r, int l, int t, int rt, int b, const char* what) {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rt) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

TEST(UserRectangles, InflateAndOffsetChangeEachEdge) {
  struct Case {
    const char* what;
    bool offset;  // OffsetRect, else InflateRect
    RECT in;
    int dx, dy;
    RECT out;
  } cases[] = {
      {"grown", false, {10, 20, 110, 70}, 3, 5, {7, 15, 113, 75}},
      {"shrunk", false, {0, 0, 124, 40}, -2, -2, {2, 2, 122, 38}},
      // Shrunk past empty: nothing is normalised.
      {"turned inside out", false, {0, 0, 4, 4}, -3, 0, {3, 0, 1, 4}},
      {"16-bit wrap", false, {-32768, 0, 32767, 10}, 1, 0, {32767, 0, -32768, 10}},
      {"moved", true, {10, 20, 110, 70}, -15, 30, {-5, 50, 95, 100}},
      {"moved with wrap", true, {32760, 0, 32767, 5}, 10, 0, {-32766, 0, -32759, 5}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    if (c.offset)
      OffsetRect(&r, c.dx, c.dy);
    else
      InflateRect(&r, c.dx, c.dy);
    ExpectRect(r, c.out.left, c.out.top, c.out.right, c.out.bottom, c.what);
  }
  InflateRect(nullptr, 1, 1);  // left alone, no fault
  OffsetRect(nullptr, 1, 1);
}

TEST(UserRectangles, ResolveByNameInUser) {
  win16::testing::Session s;
  HMODULE user = GetModuleHandle("USER");
  ASSERT_NE(user, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetProcAddress(user, "InflateRect")),
            reinterpret_cast<uintptr_t>(&InflateRect));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetProcAddress(user, "OffsetRect")),
            reinterpret_cast<uintptr_t>(&OffsetRect));
}

}  // namespace
