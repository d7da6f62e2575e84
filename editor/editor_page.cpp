// The Customize dialog's Editor page (screen font, caret, autosave) and its
// Advanced dialog with the remaining switches.
#include "wbedit.h"

namespace {

constexpr uint32_t kMillisecondsPerMinute = 60000;

// The field's whole text selected and focused, after message `id`.
void RefuseField(HWND dialog, int control, UINT id) {
  // The box comes first, since it takes the focus away; a focus set before it would not last.
  MessageBoxById(id, 0, MB_ICONEXCLAMATION);
  HWND field = GetDlgItem(dialog, control);
  SendMessage(field, EM_SETSEL, 0, MAKELPARAM(0, -1));
  SetFocus(field);
}

uint16_t Checked(HWND dialog, int control) { return IsDlgButtonChecked(dialog, control) ? 1 : 0; }

void EditorPageOk(HWND hwnd) {
  SETTINGSDATA& s = App().settings;
  BOOL ok = FALSE;
  // An empty field, text that is no number, or a number too large leaves ok FALSE, and the page
  // stays open with that field selected.
  UINT minutes = GetDlgItemInt(hwnd, IDC_AUTOSAVE_MINUTES, &ok, FALSE);
  if (!ok) {
    RefuseField(hwnd, IDC_AUTOSAVE_MINUTES, IDS_INVALID_ENTRY);
    return;
  }
  // The settings hold milliseconds and the product needs 32 bits: 2 minutes are already 120000.
  s.autosaveInterval = uint32_t(minutes) * kMillisecondsPerMinute;
  UINT changes = GetDlgItemInt(hwnd, IDC_AUTOSAVE_CHANGES, &ok, FALSE);
  if (!ok) {
    RefuseField(hwnd, IDC_AUTOSAVE_CHANGES, IDS_INVALID_ENTRY);
    return;
  }
  s.autosaveChanges = uint16_t(changes);
  KovGuiEndPageDialog(hwnd, 1);
}

void AdvancedOk(HWND hwnd) {
  SETTINGSDATA& s = App().settings;
  s.replaceBlock = Checked(hwnd, IDC_REPLACE_BLOCK);
  s.cutLineWhenNone = Checked(hwnd, IDC_CUT_LINE);
  s.restoreSession = Checked(hwnd, IDC_RESTORE_SESSION);
  BOOL ok = FALSE;
  UINT levels = GetDlgItemInt(hwnd, IDC_UNDO_LEVELS, &ok, FALSE);
  if (!ok || levels > kMaxUndoLevels) {
    RefuseField(hwnd, IDC_UNDO_LEVELS, IDS_UNDO_RANGE);
    return;
  }
  // The level count goes through SetUndoLevels, unlike the switches, which are written straight to
  // the settings.
  SetUndoLevels(int(levels));
  s.makeBackups = Checked(hwnd, IDC_BACKUPS);
  s.removeTrailing = Checked(hwnd, IDC_REMOVE_TRAILING);
  s.lockFiles = Checked(hwnd, IDC_LOCK_FILES);
  EndDialog(hwnd, 1);
}

}  // namespace

// The font and caret buttons write their setting at the click, the two autosave fields only at OK
// through EditorPageOk.
BOOL EditorPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  SETTINGSDATA& s = App().settings;
  switch (msg) {
    case WM_INITDIALOG:
      // A stored value above 2 checks the first button of its group, since the buttons stand for
      // 0, 1 and 2.
      CheckRadioButton(hwnd, IDC_FONT_SYSTEM, IDC_FONT_OEM,
                       IDC_FONT_SYSTEM + (s.screenFont < 3 ? s.screenFont : 0));
      CheckRadioButton(hwnd, IDC_CARET_BLOCK, IDC_CARET_BAR,
                       IDC_CARET_BLOCK + (s.caretShape < 3 ? s.caretShape : 0));
      // Whole minutes only: 90000 milliseconds show as 1.
      SetDlgItemInt(hwnd, IDC_AUTOSAVE_MINUTES, UINT(s.autosaveInterval / kMillisecondsPerMinute),
                    FALSE);
      SetDlgItemInt(hwnd, IDC_AUTOSAVE_CHANGES, s.autosaveChanges, FALSE);
      return TRUE;
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (id >= IDC_FONT_SYSTEM && id <= IDC_FONT_OEM) {
        CheckRadioButton(hwnd, IDC_FONT_SYSTEM, IDC_FONT_OEM, int(id));
        // The button ids must stay consecutive, as the distance from the first is the stored
        // value: the third button stores 2. The caret group works alike.
        s.screenFont = uint16_t(id - IDC_FONT_SYSTEM);
        return TRUE;
      }
      if (id >= IDC_CARET_BLOCK && id <= IDC_CARET_BAR) {
        CheckRadioButton(hwnd, IDC_CARET_BLOCK, IDC_CARET_BAR, int(id));
        s.caretShape = uint16_t(id - IDC_CARET_BLOCK);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          EditorPageOk(hwnd);
          return TRUE;
        case IDCANCEL:
          KovGuiEndPageDialog(hwnd, 2);
          return TRUE;
        case IDC_ADVANCED:
          RunModalDialog(MAKEINTRESOURCE(IDD_ADVANCED), AdvancedDlgProc, GetParent(hwnd));
          return TRUE;
        case IDC_PAGE_HELP:
          KovUtilHelpShowContext(hwnd, HELP_CUSTOMIZE);
          return TRUE;
      }
      return FALSE;
    }
    case WM_ACTIVATE:
      KovUtilHelpSetContext(HELP_CUSTOMIZE, 0);
      return FALSE;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      // The dialog procedure's return value only says whether the message was handled; the
      // message's own result has to go through DWL_MSGRESULT.
      SetWindowLong(hwnd, DWL_MSGRESULT, KovGuiDlg3dNcPaint(hwnd, msg, wParam, lParam));
      return TRUE;
  }
  return FALSE;
}

// Fills the controls from the settings; OK writes them back, and AdvancedOk ends the dialog only
// when the number of undo levels is accepted.
BOOL AdvancedDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  SETTINGSDATA& s = App().settings;
  switch (msg) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(hwnd, 0);
      // Reduced to 0 or 1, because CheckDlgButton takes 2 as the grayed state.
      CheckDlgButton(hwnd, IDC_REPLACE_BLOCK, s.replaceBlock ? 1 : 0);
      CheckDlgButton(hwnd, IDC_BACKUPS, s.makeBackups ? 1 : 0);
      CheckDlgButton(hwnd, IDC_CUT_LINE, s.cutLineWhenNone ? 1 : 0);
      CheckDlgButton(hwnd, IDC_RESTORE_SESSION, s.restoreSession ? 1 : 0);
      CheckDlgButton(hwnd, IDC_REMOVE_TRAILING, s.removeTrailing ? 1 : 0);
      CheckDlgButton(hwnd, IDC_LOCK_FILES, s.lockFiles ? 1 : 0);
      SetDlgItemInt(hwnd, IDC_UNDO_LEVELS, s.undoLevels, FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          AdvancedOk(hwnd);
          return TRUE;
        case IDCANCEL:
          EndDialog(hwnd, 2);
          return TRUE;
        case IDC_PAGE_HELP:
          KovUtilHelpShowContext(hwnd, HELP_ADVANCED);
          return TRUE;
      }
  }
  return FALSE;
}
