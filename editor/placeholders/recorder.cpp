// Recorder bridge. Minimum: the recorder window class's procedure is
// DefWindowProc.
#include "wbedit.h"

LRESULT RecorderWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
