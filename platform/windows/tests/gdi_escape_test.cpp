// Escape: mouse trails on the display are recorded; anything else, and any
// escape on another DC, is not supported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

TEST(GdiEscape, MouseTrailsOnTheDisplayOnly) {
  Session s;
  HDC screen = GetDC(0);
  int16_t on = 7;
  EXPECT_EQ(Escape(screen, MOUSETRAILS, 2, reinterpret_cast<LPCSTR>(&on), nullptr), 1);
  EXPECT_EQ(Escape(screen, 1, 0, nullptr, nullptr), 0);
  HDC memory = CreateCompatibleDC(screen);
  EXPECT_EQ(Escape(memory, MOUSETRAILS, 2, reinterpret_cast<LPCSTR>(&on), nullptr), 0);
  EXPECT_EQ(Escape(0, MOUSETRAILS, 2, reinterpret_cast<LPCSTR>(&on), nullptr), 0);
  DeleteDC(memory);
  ReleaseDC(0, screen);
  std::vector<std::string> trails;
  for (const auto& e : s.Events())
    if (e.kind == "mousetrails") trails.push_back(e.detail);
  EXPECT_EQ(trails, std::vector<std::string>{"7"});
}

}  // namespace
