// A group box frames the controls inside it: it paints no interior, and
// the controls listed after it (below it in the Z order) still show.
#include <gtest/gtest.h>

#include "user_fixture.h"
#include "win16/dialog_template.h"

namespace {

TEST(GroupBox, ControlsInsideItShowThrough) {
  win16::testing::Session s;
  COLORREF border = 0, inside = 0;
  usertest::InTask(s, "GROUPBOX", [&](HINSTANCE hi) {
    win16::DialogTemplateBuilder t(WS_POPUP | WS_VISIBLE, 0, 0, 160, 80, "");
    t.Item(4, 4, 150, 60, 100, BS_GROUPBOX, win16::kDlgButton, "Options");
    t.Item(12, 20, 80, 12, 101, BS_AUTOCHECKBOX | WS_TABSTOP, win16::kDlgButton, "Check");
    HWND dlg = CreateDialogIndirectParam(
        hi, t.Data(), 0, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
    ASSERT_NE(dlg, 0);
    UpdateWindow(dlg);
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    // The check box's square: a dark frame, white inside.
    HWND check = GetDlgItem(dlg, 101);
    RECT r;
    GetWindowRect(check, &r);
    HDC screen = GetDC(0);
    border = GetPixel(screen, r.left, (r.top + r.bottom) / 2);
    inside = GetPixel(screen, r.left + 6, (r.top + r.bottom) / 2);
    ReleaseDC(0, screen);
    DestroyWindow(dlg);
  });
  EXPECT_EQ(border, RGB(0, 0, 0));
  EXPECT_EQ(inside, RGB(255, 255, 255));
}

}  // namespace
