// The status bar "QGStatus:7:WIN": one line of its window text, drawn in
// the font of its last WM_SETFONT. Its owner sends WM_SETFONT and
// WM_SETTEXT from inside its own WM_PAINT, before the paint reaches this
// procedure, so both only store and invalidate: painting inside the call
// would draw twice, and an invalidation of an unchanged value would repaint
// for ever.
#include <cstring>

#include "internal.h"

namespace kovgui {
namespace {

constexpr int kFontSlot = 0;
constexpr int kMargin = 4;  // text inset from the left edge

void Paint(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  if (!dc) return;
  char text[256];
  GetWindowText(bar, text, sizeof text);
  RECT rc;
  GetClientRect(bar, &rc);
  rc.left = int16_t(rc.left + kMargin);
  HFONT font = HFONT(GetWindowWord(bar, kFontSlot));
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawText(dc, text, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  EndPaint(bar, &ps);
}

}  // namespace

LRESULT StatusBarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT: {
      char before[256];
      GetWindowText(bar, before, sizeof before);
      LRESULT r = DefWindowProc(bar, msg, wParam, lParam);
      char after[256];
      GetWindowText(bar, after, sizeof after);
      if (std::strcmp(before, after) != 0) InvalidateRect(bar, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT: {
      WORD old = WORD(SetWindowWord(bar, kFontSlot, WORD(wParam)));
      if (LOWORD(lParam) && old != WORD(wParam)) InvalidateRect(bar, nullptr, TRUE);
      return 0;
    }
    case WM_GETFONT:
      return LRESULT(GetWindowWord(bar, kFontSlot));
    case WM_PAINT:
      Paint(bar);
      return 0;
    default:
      return DefWindowProc(bar, msg, wParam, lParam);
  }
}

}  // namespace kovgui
