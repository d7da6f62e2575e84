// Help of the module's dialogs (activation sets the dialog's help context,
// its Help button (19999) opens help on it) and their end.
#include "qfd.h"

bool QfdDialogHelp(HWND dialog, UINT message, WPARAM wParam, WORD context) {
  if (message == WM_ACTIVATE && wParam != 0) {
    QCON_HELPSETCONTEXT(QFD_HELP_FILENAME, qfdHelpContexts, dialog, context, 0);
    return false;  // activation goes on as usual
  }
  if (message == WM_COMMAND && wParam == QFD_ID_HELP) {
    QCON_HELPFROMDIALOG(QFD_HELP_FILENAME, qfdHelpContexts, dialog, context);
    return true;
  }
  return false;
}

BOOL QfdEndDialog(HWND dialog, int result) {
  QAutilRemoveWindowData(dialog);
  EndDialog(dialog, result);
  return TRUE;
}
