// The display-message action's dialog (710): the text, whether it shows,
// and either a wait for the user or a display period of 1-60 seconds.
#include <cstring>

#include "kovgui7.h"
#include "qfd.h"

namespace {

// Edits a display-message action in a modal dialog. WM_INITDIALOG loads the text, three option
// bits and the period from the record into the controls, and ApplyRules then enables controls to
// match the boxes, as it does again after each change. The record is written only on OK, so Cancel
// leaves it as it was.
constexpr int kText = 125, kShow = 148, kWait = 190, kPeriod = 191, kSpin = 192;
// The three bits this dialog owns: 0x0001 show, 0x0002 wait, 0x0004 period.
constexpr WORD kOptionBits = 0x0007;

// OK needs some text even when the message is not shown. The spin control needs both show and
// period, since it sets the number of seconds.
void ApplyRules(HWND dialog) {
  bool show = QfdChecked(dialog, kShow);
  EnableWindow(GetDlgItem(dialog, IDOK), GetWindowTextLength(GetDlgItem(dialog, kText)) > 0);
  for (int id : {kText, kWait, kPeriod}) EnableWindow(GetDlgItem(dialog, id), show);
  EnableWindow(GetDlgItem(dialog, kSpin), show && QfdChecked(dialog, kPeriod));
}

}  // namespace

QFD_EXPORT int16_t QFD_DISPLAYMESSAGE(HWND owner, ACTION_DISPLAYMESSAGE* action) {
  return int16_t(DialogBoxParam(qfdModule.instance, MAKEINTRESOURCE(710), owner,
                                QFD_DISPLAYMESSAGEPROC, reinterpret_cast<LPARAM>(action)));
}

QFD_EXPORT BOOL QFD_DISPLAYMESSAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (QfdDialogHelp(dialog, message, wParam, 710)) return TRUE;
  auto* action = reinterpret_cast<ACTION_DISPLAYMESSAGE*>(QAutilGetWindowData(dialog));
  switch (message) {
    case WM_INITDIALOG: {
      action = reinterpret_cast<ACTION_DISPLAYMESSAGE*>(lParam);
      QAutilSetWindowData(dialog, lParam);
      KovGuiCenterDialog(dialog, 0);
      char text[sizeof action->text + 1] = "";
      memcpy(text, action->text, sizeof action->text);  // ends inside the copy
      SendDlgItemMessage(dialog, kText, EM_LIMITTEXT, 249, 0);
      SetDlgItemText(dialog, kText, text);
      CheckDlgButton(dialog, kShow, action->head.options & 0x0001 ? 1 : 0);
      CheckDlgButton(dialog, kWait, action->head.options & 0x0002 ? 1 : 0);
      CheckDlgButton(dialog, kPeriod, action->head.options & 0x0004 ? 1 : 0);
      HWND spin = GetDlgItem(dialog, kSpin);
      SendMessage(spin, KOVSPIN_SETFORMAT, 1, reinterpret_cast<LPARAM>("%d"));
      SendMessage(spin, KOVSPIN_SETRANGE, 0, MAKELONG(1, 60));
      // The position counts from 0 and the period from 1: a period of 10 is position 9, and OK
      // adds the 1 back.
      SendMessage(spin, KOVSPIN_SETPOS, WPARAM(action->period - 1), 0);
      ApplyRules(dialog);
      // A disabled control cannot take the focus. FALSE keeps the focus set here, while TRUE
      // leaves the choice to the dialog manager.
      if (IsWindowEnabled(GetDlgItem(dialog, kText))) {
        SetFocus(GetDlgItem(dialog, kText));
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kText:
        case kShow:
        case kWait:
        case kPeriod:
          ApplyRules(dialog);
          return TRUE;
        case IDOK: {
          if (!action) return TRUE;
          // Clears what a longer earlier text would leave behind the new one.
          memset(action->text, 0, sizeof action->text);
          GetDlgItemText(dialog, kText, action->text, 249);  // at most 248 characters
          action->text[sizeof action->text - 1] = '\0';
          // Other bits are kept: 0x000B with show and period checked becomes 0x0008, then 0x000D.
          WORD options = WORD(action->head.options & ~kOptionBits);
          if (QfdChecked(dialog, kShow)) options |= 0x0001;
          if (QfdChecked(dialog, kWait)) options |= 0x0002;
          if (QfdChecked(dialog, kPeriod)) options |= 0x0004;
          action->head.options = options;
          action->period = WORD(SendDlgItemMessage(dialog, kSpin, KOVSPIN_GETPOS, 0, 0) + 1);
          return QfdEndDialog(dialog, 1);
        }
        case IDCANCEL:
          return QfdEndDialog(dialog, 0);
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
