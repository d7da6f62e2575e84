// PLACEHOLDER for the console's table-view defaults, which the table-view
// unit brings; this file goes when it lands.
// Minimum: the mask is the child's own; a view command goes to the active
// child and nothing is done when it declines.
#include "console.h"

WORD GetViewCommandMask(HWND, WORD, WORD mask) { return mask; }

LRESULT DoDefaultViewCommand(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(frame);
  HWND child = client ? HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))) : 0;
  return child ? SendMessage(child, message, wParam, lParam) : 0;
}
