// The spin button: the position is an offset from the low end, shown as
// low + position, clamped to the range and read back as it was set; the
// arrows and keys step within the range.
#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using kovguitest::OnScreen;
using win16::testing::Session;

class SpinButton : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([this] {
      ASSERT_TRUE(KovGuiRegisterControls());
      spin_ = CreateWindow(KOVGUI_SPINBUTTON_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10,
                           80, 20, host_.parent(), HMENU(154), host_.instance(), nullptr);
    });
    ASSERT_NE(spin_, 0);
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    host_.Run([&] { r = SendMessage(spin_, msg, w, l); });
    return r;
  }
  std::string Shown() {
    char buf[32] = "";
    host_.Run([&] { GetWindowText(spin_, buf, sizeof buf); });
    return buf;
  }
  Session s_;
  HostTask host_{s_};
  HWND spin_ = 0;
};

TEST_F(SpinButton, PositionIsAnOffsetFromTheLowEndClampedToTheRange) {
  Send(KOVSPIN_SETFORMAT, 1, reinterpret_cast<LPARAM>("%d"));
  Send(KOVSPIN_SETRANGE, 0, MAKELONG(1, 99));
  struct Case {
    int set;
    int readBack;
    const char* shown;
  } cases[] = {{0, 0, "1"}, {4, 4, "5"}, {98, 98, "99"}, {99, 98, "99"}, {-1, 0, "1"}};
  for (const Case& c : cases) {
    Send(KOVSPIN_SETPOS, WPARAM(uint16_t(c.set)), 0);
    EXPECT_EQ(Send(KOVSPIN_GETPOS, 0, 0), c.readBack) << c.set;
    EXPECT_EQ(Shown(), c.shown) << c.set;
  }
  // A narrower range clamps the position kept; a negative low end shows so.
  Send(KOVSPIN_SETPOS, 50, 0);
  Send(KOVSPIN_SETRANGE, 0, MAKELONG(1, 10));
  EXPECT_EQ(Send(KOVSPIN_GETPOS, 0, 0), 9);
  Send(KOVSPIN_SETRANGE, 0, MAKELONG(uint16_t(-5), 5));
  Send(KOVSPIN_SETPOS, 2, 0);
  EXPECT_EQ(Shown(), "-3");
}

TEST_F(SpinButton, FormatsHoldOneNumberAndNothingElse) {
  Send(KOVSPIN_SETRANGE, 0, MAKELONG(1, 60));
  Send(KOVSPIN_SETPOS, 9, 0);
  struct Case {
    const char* format;
    const char* shown;
  } cases[] = {{"%d", "10"},    {"%d sec", "10 sec"}, {"%u%%", "10%"},           {"%s", "10"},
               {"%d %d", "10"}, {"%n", "10"},         {"wait %i s", "wait 10 s"}};
  for (const Case& c : cases) {
    Send(KOVSPIN_SETFORMAT, 1, reinterpret_cast<LPARAM>(c.format));
    EXPECT_EQ(Shown(), c.shown) << c.format;
  }
}

TEST_F(SpinButton, ArrowsAndKeysStepWithinTheRange) {
  Send(KOVSPIN_SETRANGE, 0, MAKELONG(1, 3));
  Send(KOVSPIN_SETPOS, 0, 0);
  host_.Run([&] { SetFocus(spin_); });
  for (int i = 0; i < 4; ++i) {  // one more than the range allows
    s_.KeyDown(VK_UP);
    s_.KeyUp(VK_UP);
  }
  s_.RunUntilIdle();
  EXPECT_EQ(Send(KOVSPIN_GETPOS, 0, 0), 2);
  s_.KeyDown(VK_DOWN);
  s_.KeyUp(VK_DOWN);
  s_.RunUntilIdle();
  EXPECT_EQ(Send(KOVSPIN_GETPOS, 0, 0), 1);
  // The lower arrow at the right edge, twice: stops at the low end.
  POINT down = OnScreen(spin_, 75, 15);
  for (int i = 0; i < 2; ++i) {
    s_.MouseDown(down.x, down.y);
    s_.MouseUp(down.x, down.y);
  }
  s_.RunUntilIdle();
  EXPECT_EQ(Send(KOVSPIN_GETPOS, 0, 0), 0);
  POINT up = OnScreen(spin_, 75, 4);
  s_.MouseDown(up.x, up.y);
  s_.MouseUp(up.x, up.y);
  s_.RunUntilIdle();
  EXPECT_EQ(Shown(), "2");
  // A click on the number itself steps nothing.
  POINT field = OnScreen(spin_, 10, 10);
  s_.MouseDown(field.x, field.y);
  s_.MouseUp(field.x, field.y);
  s_.RunUntilIdle();
  EXPECT_EQ(Shown(), "2");
}

}  // namespace
