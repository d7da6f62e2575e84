// The frame's layout: the toolbar along one edge, the status bar along the
// bottom and the MDI client in what is left.
#include "wbedit.h"

namespace {

void MoveTo(HWND window, const BARRECT& r) {
  // A frame smaller than its bars gives negative sizes; windows get none.
  MoveWindow(window, r.x, r.y, r.width > 0 ? r.width : 0, r.height > 0 ? r.height : 0, TRUE);
}

}  // namespace

// Works only from its arguments. An unknown position returns false with both rectangles untouched,
// and RelayoutFrame, which ignores the result, then moves the windows to the rectangles of the
// last layout.
bool LayoutBars(int w, int h, int status, bool toolbar, int position, int buttonWidth,
                int buttonHeight, BARRECT* toolbarRect, BARRECT* clientRect) {
  auto rect = [](int x, int y, int cx, int cy) {
    // Braces refuse a narrowing from int, so each value is cast to the 16-bit field.
    return BARRECT{int16_t(x), int16_t(y), int16_t(cx), int16_t(cy)};
  };
  const int bw = buttonWidth, bh = buttonHeight;
  if (!toolbar) {
    *toolbarRect = rect(0, 0, 0, 0);
    *clientRect = rect(0, 0, w, h - status);
    return true;
  }
  // One pixel stays free between toolbar and client. With h 480, status 20 and bh 30, position 4
  // gives a client 430 high from 0 and a toolbar starting at 431.
  switch (position) {
    case 1:
      *toolbarRect = rect(0, 0, w, bh);
      *clientRect = rect(0, bh + 1, w, h - bh - status);
      return true;
    case 2:
      *toolbarRect = rect(0, 0, bw, h - status);
      *clientRect = rect(bw + 1, 0, w - bw, h - status);
      return true;
    case 3:
      *toolbarRect = rect(w - bw + 1, 0, bw, h - status);
      *clientRect = rect(0, 0, w - bw, h - status);
      return true;
    case 4:
      *toolbarRect = rect(0, h - bh - status + 1, w, bh);
      *clientRect = rect(0, 0, w, h - bh - status);
      return true;
  }
  return false;
}

void RelayoutFrame() {
  EditorState& a = App();
  if (!a.frame) return;
  BARSTATE& b = a.bars;
  RECT rc;
  GetClientRect(a.frame, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  // A missing status bar counts as height 0, so the client takes its strip.
  int status = a.statusBar ? a.statusBarHeight : 0;
  // Both the window and the setting are needed; a hidden toolbar is still moved below, to an empty
  // rectangle.
  bool toolbar = a.toolbar && a.settings.toolbar.toolbarShown;
  LayoutBars(w, h, status, toolbar, a.settings.toolbar.toolbarPosition, b.currentWidth,
             b.currentHeight, &b.toolbarRect, &b.clientRect);
  if (a.mdiClient) MoveTo(a.mdiClient, b.clientRect);
  if (a.toolbar) MoveTo(a.toolbar, b.toolbarRect);
  if (a.statusBar)
    MoveTo(a.statusBar, BARRECT{0, int16_t(h - status), int16_t(w), int16_t(status)});
}
