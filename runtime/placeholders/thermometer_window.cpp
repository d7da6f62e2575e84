// The window procedure of the class "TRZTHERMOMETER". Minimum: DefWindowProc.
#include "placeholders.h"

extern "C" LRESULT THERMOMETERWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}
