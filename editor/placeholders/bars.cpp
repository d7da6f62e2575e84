// Status bar and toolbar. Minimum: the status window class's procedure is
// DefWindowProc and there is no bar to lay out.
#include "wbedit.h"

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RelayoutBars() {}
