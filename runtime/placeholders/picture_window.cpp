// The window procedure of the class "TRZ:Picture". Minimum: DefWindowProc.
#include "placeholders.h"

extern "C" LRESULT KOVPICTWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
