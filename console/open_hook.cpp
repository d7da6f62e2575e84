// The hook of the console's open and save dialogs and of the generic
// browse: both only centre the dialog.
#include "console.h"
#include "kovgui7.h"

UINT QCON_DLGOPENHOOK(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  KovGuiCenterDialog(dialog, 2);
  return 1;
}

UINT QCON_GENERICBROWSEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return QCON_DLGOPENHOOK(dialog, message, wParam, lParam);
}
