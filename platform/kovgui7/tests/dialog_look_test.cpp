// The dialog look's frame painting: the frame as DefWindowProc paints it,
// and DefWindowProc's answer.
#include "kovgui_fixture.h"

namespace {

using kovguitest::InTask;
using win16::testing::Session;

// The frame is painted over in red before the call under test, so the caption colour can come back
// only if that call really paints.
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
    // A window DC counts from the window's top left corner, frame included, so this point lies in
    // the caption and not in the client area.
    const int x = 100, y = 8;  // inside the caption
    COLORREF caption = GetPixel(dc, x, y);
    RECT all = {0, 0, 300, 200};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, red);
    ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 0, 0));

    // Both sides paint, so this line compares results only. The red fill and the single call after
    // it show that KovGuiDlg3dNcPaint paints the frame by itself.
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

TEST(KovGuiDialogLook, Subclassing3dAsksTheBorderOnceAndChangesNothing) {
  Session s;
  InTask(s, [](HINSTANCE inst) {
    // Static because the window procedure below is a lambda that must convert to a plain function
    // pointer and so cannot capture. The count is reset by hand, as a static keeps its value
    // between runs.
    static int asked;
    static WORD preset;
    asked = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // lParam points to a WORD that arrives holding 1. The procedure notes that value and answers
      // by writing 0 in its place.
      if (m == KOVDLG3D_BORDERQUERY) {
        ++asked;
        preset = *reinterpret_cast<WORD*>(l);
        *reinterpret_cast<WORD*>(l) = 0;
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    wc.hInstance = inst;
    wc.lpszClassName = "LookAsk";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindow("LookAsk", "Files", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, 0, 0, inst,
                          nullptr);
    LONG style = GetWindowLong(w, GWL_STYLE);
    EXPECT_TRUE(KovGuiDlg3dSubclass(w, -1));
    EXPECT_TRUE(KovGuiDialogSetup(w, 0, 0));
    // One query is expected for the two calls together, and the window style must be the same
    // after them as before.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(preset, 1);
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE), style);
    DestroyWindow(w);
  });
}

// WM_CTLCOLOR keeps the session's colours: DefWindowProc's brush for each
// kind of control; any other message is no colour request.
TEST(KovGuiDialogLook, CtlColorAnswersAsDefWindowProc) {
  Session s;
  InTask(s, [](HINSTANCE inst) {
    HWND w = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 100, 100, 0, 0, inst, nullptr);
    ASSERT_NE(w, 0);
    HDC dc = GetDC(w);
    for (WORD type : {CTLCOLOR_MSGBOX, CTLCOLOR_EDIT, CTLCOLOR_LISTBOX, CTLCOLOR_BTN, CTLCOLOR_DLG,
                      CTLCOLOR_SCROLLBAR, CTLCOLOR_STATIC}) {
      // The 16-bit message carries the window in the low word and the kind of control in the high
      // word, so a single STATIC window can be asked about each kind.
      LPARAM l = MAKELPARAM(w, type);
      HBRUSH own = HBRUSH(DefWindowProc(w, WM_CTLCOLOR, WPARAM(dc), l));
      // Without this, the comparison below would also pass if both sides returned 0.
      EXPECT_NE(own, 0) << type;
      EXPECT_EQ(KovGuiDlg3dCtlColor(w, WM_CTLCOLOR, WPARAM(dc), l), own) << type;
    }
    EXPECT_EQ(KovGuiDlg3dCtlColor(w, WM_PAINT, WPARAM(dc), 0), 0);
    ReleaseDC(w, dc);
    DestroyWindow(w);
  });
}

}  // namespace
