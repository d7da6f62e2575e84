// An extension library that raises script errors: an export that raises,
// and a window procedure that raises on WM_USER (error wParam), for the
// tests of the unwind across module boundaries.

#include "win16/module.h"
#include "windows.h"

extern "C" void KtRaise(int error) { throw win16::RuntimeUnwind{int16_t(error), 1}; }

extern "C" LRESULT CALLBACK KtRaiseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) throw win16::RuntimeUnwind{int16_t(wParam), 2};
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtRaise", KtRaise, "vn")
WIN16_EXPORT(2, "KtRaiseProc", KtRaiseProc, "qwwwq")
WIN16_EXPORTS_END
