// Help of the module's dialogs (activation sets the dialog's help context,
// its Help button (19999) opens help on it) and their end.
#include "kovgui7.h"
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

namespace {
constexpr char kButtonFont[] = "QfdButtonFont";
}

void QfdSetButtonFont(HWND dialog, std::initializer_list<int> buttons) {
  HFONT font = KovGuiGetDialogFont(dialog, nullptr, 400, 0);
  if (!font) return;
  QfdDeleteButtonFont(dialog);
  SetProp(dialog, kButtonFont, HANDLE(font));
  for (int id : buttons) SendDlgItemMessage(dialog, id, WM_SETFONT, WPARAM(font), 0);
}

void QfdDeleteButtonFont(HWND dialog) {
  if (HANDLE font = RemoveProp(dialog, kButtonFont)) DeleteObject(HGDIOBJ(font));
}
