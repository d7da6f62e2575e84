// The window procedure of the class "TRZ_Viewport". Minimum: DefWindowProc.
#include "placeholders.h"

extern "C" LRESULT VIEWPORTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
