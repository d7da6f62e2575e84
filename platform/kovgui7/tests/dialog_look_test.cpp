// The dialog look's frame painting: the frame as DefWindowProc paints it,
// and DefWindowProc's answer.
#include "kovgui_fixture.h"

namespace {

using kovguitest::InTask;
using win16::testing::Session;

TEST(KovGuiDialogLook, NcPaintPaintsTheDefaultFrameAndReturnsItsResult) {
  Session s;
  InTask(s, [](HINSTANCE inst) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = inst;
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "LookPage";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindow("LookPage", "Editor Preferences",
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 300, 200, 0, 0,
                          inst, nullptr);
    ASSERT_NE(w, 0);
    UpdateWindow(w);
    HDC dc = GetWindowDC(w);
    const int x = 100, y = 8;  // inside the caption
    COLORREF caption = GetPixel(dc, x, y);
    RECT all = {0, 0, 300, 200};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 0, 0));

    EXPECT_EQ(KovGuiDlg3dNcPaint(w, WM_NCPAINT, 1, 0), DefWindowProc(w, WM_NCPAINT, 1, 0));
    FillRect(dc, &all, red);
    KovGuiDlg3dNcPaint(w, WM_NCPAINT, 1, 0);
    EXPECT_EQ(GetPixel(dc, x, y), caption);

    // WM_NCACTIVATE: DefWindowProc's answer.
    EXPECT_EQ(KovGuiDlg3dNcPaint(w, WM_NCACTIVATE, FALSE, 0), TRUE);
    ReleaseDC(w, dc);
    DeleteObject(red);
    DestroyWindow(w);
  });
}

}  // namespace
