// The tunnel button: its text and limit through the edit field, the edit's
// notifications and the browse press as its parent sees them.
#include "kovgui_fixture.h"

namespace {

using kovguitest::g_commands;
using kovguitest::HostTask;
using kovguitest::OnScreen;
using win16::testing::Session;

constexpr WORD kId = 315;

class TunnelButton : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([this] {
      ASSERT_TRUE(KovGuiRegisterTunnelControls());
      tunnel_ = CreateWindow(KOVGUI_TUNNELBUTTON_CLASS, "c:\\data", WS_CHILD | WS_VISIBLE, 10, 10,
                             200, 20, host_.parent(), HMENU(kId), host_.instance(), nullptr);
    });
    ASSERT_NE(tunnel_, 0);
    g_commands.clear();
  }
  std::string Text() {
    std::string out;
    host_.Run([&] {
      char buf[300];
      int n = GetDlgItemText(host_.parent(), kId, buf, sizeof buf);
      out.assign(buf, size_t(n));
    });
    return out;
  }
  int Count(WORD code) {
    int n = 0;
    for (const auto& c : g_commands) n += c.id == kId && c.code == code && c.from == tunnel_;
    return n;
  }
  Session s_;
  HostTask host_{s_};
  HWND tunnel_ = 0;
};

TEST_F(TunnelButton, TextGoesThroughTheEditField) {
  EXPECT_EQ(Text(), "c:\\data");  // the creation text
  host_.Run([&] { SetDlgItemText(host_.parent(), kId, "f:\\qadmin"); });
  EXPECT_EQ(Text(), "f:\\qadmin");
  host_.Run([&] { EXPECT_EQ(GetWindowTextLength(tunnel_), 9); });
  EXPECT_GE(Count(EN_CHANGE), 1);  // as an edit sends it for WM_SETTEXT
}

TEST_F(TunnelButton, TypingIsLimitedAndNotifiedAsAnEdit) {
  host_.Run([&] {
    SetWindowText(tunnel_, "");
    SendMessage(tunnel_, EM_LIMITTEXT, 5, 0);
    SetFocus(tunnel_);
  });
  g_commands.clear();
  s_.TypeText("abcdefg");
  s_.RunUntilIdle();
  EXPECT_EQ(Text(), "abcde");
  EXPECT_EQ(Count(EN_CHANGE), 5);
  EXPECT_GE(Count(EN_MAXTEXT), 1);
}

TEST_F(TunnelButton, BrowsePressSendsTheTopBitNotification) {
  POINT p;
  host_.Run([&] { p = OnScreen(tunnel_, 195, 10); });  // the square at the right
  s_.MouseDown(p.x, p.y);
  s_.MouseUp(p.x, p.y);
  s_.RunUntilIdle();
  EXPECT_EQ(Count(KOVTUNNEL_BROWSE), 1);
  EXPECT_EQ(Count(EN_CHANGE), 0);
  // A disabled control takes no press.
  host_.Run([&] { EnableWindow(tunnel_, FALSE); });
  s_.MouseDown(p.x, p.y);
  s_.MouseUp(p.x, p.y);
  s_.RunUntilIdle();
  EXPECT_EQ(Count(KOVTUNNEL_BROWSE), 1);
}

}  // namespace
