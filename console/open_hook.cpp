// The hook of the console's open and save dialogs.
#include "console.h"
#include "kovgui7.h"

UINT QCON_DLGOPENHOOK(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  KovGuiCenterDialog(dialog, 2);
  return 1;
}
