// The MDI client's subclass: every message goes to the client's own
// procedure, kept as the client's window data; at destruction the own
// procedure goes back first.
#include "console_frame.h"

LRESULT QCONCLIENTWNDPROC(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  auto own = reinterpret_cast<WNDPROC>(QAutilGetWindowData(client));
  if (message == WM_DESTROY || message == WM_MDIDESTROY) {
    if (own) {
      SetWindowLong(client, GWL_WNDPROC, LPARAM(own));
      QAutilRemoveWindowData(client);
    }
    if (own) CallWindowProc(own, client, message, wParam, lParam);
    return 0;
  }
  if (!own) return DefWindowProc(client, message, wParam, lParam);
  return CallWindowProc(own, client, message, wParam, lParam);
}
