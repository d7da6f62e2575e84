// The status bar: its text drawn in the font of its WM_SETFONT, text and
// font changes that only invalidate, and the editor's way of using it (a
// subclass that sends both from its own WM_PAINT, then passes it on).
#include <cstring>
#include <string>

#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

constexpr int kMargin = 4;

// The right end of what is drawn on the bar's face, -1 for nothing.
int InkRight(HWND bar) {
  RECT rc;
  GetClientRect(bar, &rc);
  HDC dc = GetDC(bar);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  int right = -1;
  for (int y = 0; y < rc.bottom; ++y)
    for (int x = rc.right - 1; x > right; --x)
      if (GetPixel(dc, x, y) != face) {
        right = x;
        break;
      }
  ReleaseDC(bar, dc);
  return right;
}

int TextWidth(HWND bar, HFONT font, const char* text) {
  HDC dc = GetDC(bar);
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  int cx = LOWORD(GetTextExtent(dc, text, int(strlen(text))));
  if (old) SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return cx;
}

bool Pending(HWND bar) {
  RECT rc;
  return GetUpdateRect(bar, &rc, FALSE) != 0;
}

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([this] {
      ASSERT_TRUE(KovGuiRegisterStatusBarClass());
      bar_ = CreateWindow(KOVGUI_STATUSBAR_CLASS, "",
                          WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | WS_VISIBLE | 0x0B, 0, 230, 480,
                          24, host_.parent(), HMENU(2), host_.instance(), nullptr);
      big_ = CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
      small_ = KovGuiGetDialogFont(bar_, nullptr, 400, 8);
    });
    ASSERT_NE(bar_, 0);
  }
  void TearDown() override {
    host_.Run([this] {
      DestroyWindow(bar_);
      DeleteObject(big_);
      DeleteObject(small_);
    });
  }
  Session s_;
  HostTask host_{s_};
  HWND bar_ = 0;
  HFONT big_ = 0, small_ = 0;
};

// The text ends where its extent in the font ends, for each font.
TEST_F(StatusBar, PaintsItsTextInTheFontOfItsLastSetFont) {
  const char* text = "Line 12 Col 7 WWW";
  struct Case {
    const char* name;
    HFONT font;
  } const cases[] = {{"none", 0}, {"dialog", small_}, {"big", big_}};
  int widths[3] = {};
  int i = 0;
  for (const Case& c : cases) {
    HFONT font = c.font;
    host_.Run([&] {
      if (font) SendMessage(bar_, WM_SETFONT, WPARAM(font), TRUE);
      SetWindowText(bar_, text);
      EXPECT_EQ(HFONT(SendMessage(bar_, WM_GETFONT, 0, 0)), font) << c.name;
    });
    host_.Run([&] {
      int want = kMargin + TextWidth(bar_, font, text);
      int got = InkRight(bar_);
      EXPECT_LE(got, want) << c.name;
      EXPECT_GE(got, want - 4) << c.name;
      widths[i++] = got;
    });
  }
  EXPECT_LT(widths[1], widths[2]);
}

// Neither message paints inside the call; a change is painted at the next
// WM_PAINT; an unchanged value asks for no paint.
TEST_F(StatusBar, SetTextAndSetFontOnlyStoreAndInvalidate) {
  host_.Run([&] { SetWindowText(bar_, "Ready"); });
  host_.Run([&] {
    int before = InkRight(bar_);
    ASSERT_GT(before, kMargin);
    EXPECT_FALSE(Pending(bar_));

    EXPECT_TRUE(SendMessage(bar_, WM_SETTEXT, 0, LPARAM("Saving a rather longer line")));
    EXPECT_EQ(InkRight(bar_), before);
    EXPECT_TRUE(Pending(bar_));
    char buf[64];
    EXPECT_EQ(SendMessage(bar_, WM_GETTEXT, sizeof buf, LPARAM(buf)), 27);
    EXPECT_STREQ(buf, "Saving a rather longer line");
  });
  int plain = 0;
  host_.Run([&] {
    EXPECT_FALSE(Pending(bar_));
    plain = InkRight(bar_);
    EXPECT_GT(plain, kMargin + TextWidth(bar_, 0, "Saving a rather"));

    SendMessage(bar_, WM_SETFONT, WPARAM(big_), TRUE);
    EXPECT_EQ(InkRight(bar_), plain);
    EXPECT_TRUE(Pending(bar_));
  });
  host_.Run([&] {
    EXPECT_NE(InkRight(bar_), plain);
    SendMessage(bar_, WM_SETFONT, WPARAM(big_), TRUE);
    SendMessage(bar_, WM_SETTEXT, 0, LPARAM("Saving a rather longer line"));
    EXPECT_FALSE(Pending(bar_));
    SendMessage(bar_, WM_SETFONT, WPARAM(small_), FALSE);  // no redraw asked
    EXPECT_FALSE(Pending(bar_));
    EXPECT_EQ(HFONT(SendMessage(bar_, WM_GETFONT, 0, 0)), small_);
  });
}

// The editor's status procedure: at each WM_PAINT it sends the font and
// the text, then passes the paint to the kept procedure.
WNDPROC g_kept = nullptr;
HFONT g_font = 0;
int g_paints = 0;
std::string g_text;

LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    ++g_paints;
    SendMessage(h, WM_SETFONT, WPARAM(g_font), TRUE);
    SendMessage(h, WM_SETTEXT, 0, LPARAM(g_text.c_str()));
  }
  return CallWindowProc(g_kept, h, m, w, l);
}

TEST_F(StatusBar, ASubclassSendingFromItsPaintIsPaintedOnce) {
  g_font = big_;
  g_text = "Line 1 Col 1";
  g_paints = 0;
  host_.Run([&] {
    g_kept = WNDPROC(SetWindowLong(bar_, GWL_WNDPROC, LPARAM(SubclassProc)));
    ASSERT_NE(g_kept, nullptr);
    InvalidateRect(bar_, nullptr, TRUE);
  });
  host_.Run([&] {
    EXPECT_EQ(g_paints, 1);
    EXPECT_FALSE(Pending(bar_));
    int want = kMargin + TextWidth(bar_, big_, "Line 1 Col 1");
    EXPECT_LE(InkRight(bar_), want);
    EXPECT_GE(InkRight(bar_), want - 4);
    char buf[32];
    EXPECT_EQ(GetWindowText(bar_, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "Line 1 Col 1");
    // A new text is shown at the next paint, once.
    g_text = "Line 2 Col 1 REC";
    InvalidateRect(bar_, nullptr, FALSE);
  });
  host_.Run([&] {
    EXPECT_EQ(g_paints, 2);
    EXPECT_FALSE(Pending(bar_));
    int want = kMargin + TextWidth(bar_, big_, "Line 2 Col 1 REC");
    EXPECT_GE(InkRight(bar_), want - 4);
    SetWindowLong(bar_, GWL_WNDPROC, LPARAM(g_kept));
  });
}

}  // namespace
