// The dialog look (which keeps the session's own), dialog centring and the
// standard dialog font.
#include <algorithm>

#include "internal.h"

// The registration and colour-change calls report success and change nothing, while painting and
// control colours go to DefWindowProc. Centring and the dialog font do real work, and no state is
// shared between calls.
KOVGUI7_API BOOL KovGuiDlg3dRegister(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dAutoSubclass(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dUnregister(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dColorChange() { return TRUE; }

KOVGUI7_API BOOL KovGuiSysColorChange() { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dSubclass(HWND dialog, int16_t) {
  // The dialog answers through a pointer to this local, which is good only while SendMessage runs.
  WORD border = 1;
  if (IsWindow(dialog))
    SendMessage(dialog, KOVDLG3D_BORDERQUERY, 0, reinterpret_cast<LPARAM>(&border));
  return TRUE;
}

KOVGUI7_API BOOL KovGuiDialogSetup(HWND, WORD, WORD) { return TRUE; }

KOVGUI7_API LRESULT KovGuiDlg3dNcPaint(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, msg, wParam, lParam);
}

KOVGUI7_API HBRUSH KovGuiDlg3dCtlColor(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CTLCOLOR) return 0;
  return HBRUSH(DefWindowProc(dialog, message, wParam, lParam));
}

KOVGUI7_API BOOL KovGuiCenterDialog(HWND dialog, WORD) {
  if (!IsWindow(dialog)) return FALSE;
  if (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) return TRUE;
  RECT area = {0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)),
               int16_t(GetSystemMetrics(SM_CYSCREEN))};
  RECT screen = area;
  HWND owner = GetParent(dialog);
  // With a hidden or minimised owner, or none, the dialog is centred on the screen.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
  RECT rc;
  GetWindowRect(dialog, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = area.left + ((area.right - area.left) - w) / 2;
  int y = area.top + ((area.bottom - area.top) - h) / 2;
  // The lower limit is applied last, so a dialog wider than the screen starts at its left edge. On
  // a 640-pixel screen, x = 500 with width 200 becomes 440; width 700 would give -60, raised to 0.
  x = std::max<int>(screen.left, std::min<int>(x, screen.right - w));
  y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - h));
  SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

KOVGUI7_API HFONT KovGuiGetDialogFont(HWND window, HFONT* font, int16_t weight, int16_t pointSize) {
  if (weight <= 0) weight = 400;
  if (pointSize <= 0) pointSize = 8;
  HDC dc = GetDC(window);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  if (dpi <= 0) dpi = 96;
  // Points to pixels, rounded by adding half of 72: 8 points at 96 dpi give 804 / 72 = 11. The
  // minus sign asks for character height rather than cell height.
  int height = -((pointSize * dpi + 36) / 72);
  // Each call makes a new font and keeps no handle to it, so deleting it is up to the caller.
  HFONT f =
      CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  if (font) *font = f;
  return f;
}
