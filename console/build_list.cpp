// Build List (dialog 602): the lists stay empty and only OK and Cancel
// act; the other buttons are there for the modules that fill it.
#include "console.h"
#include "kovgui7.h"

namespace {
constexpr WORD kIdOk = 100;
}

int16_t QCON_DLGBUILDLIST(HWND owner, WORD) {
  DialogBox(qconLibrary.instance, MAKEINTRESOURCE(QCON_DLG_BUILDLIST), owner,
            QCON_DLGBUILDLISTPROC);
  return 0;
}

BOOL QCON_DLGBUILDLISTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      return QconEndOnOkOrCancel(dialog, wParam);
  }
  return FALSE;
}

BOOL QconEndOnOkOrCancel(HWND dialog, WPARAM command) {
  if (command != kIdOk && command != IDCANCEL) return FALSE;
  EndDialog(dialog, command == kIdOk ? 1 : 0);
  return TRUE;
}
