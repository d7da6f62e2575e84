// The Document Preferences dialog (dialog 27): tab width, right margin,
// word wrap, auto-indent and expanded tabs of the current document, and
// optionally the same for new documents.
#include "wbedit.h"

namespace {

// Shows the current buffer's layout options in a modal dialog and writes them back when OK is
// pressed. Both number fields are checked first, and a bad entry keeps the dialog open with
// nothing changed. The accepted values go to the buffer and, if the default box is checked, also
// to the settings from which new buffers are filled. The dialog procedure fetches the current
// buffer anew for each message, so it also copes with there being none.
#define IDC_PREF_AUTOINDENT 1681
#define IDC_PREF_EXPANDTABS 1682
#define IDC_PREF_TABS 1683
#define IDC_PREF_MARGIN 1688
#define IDC_PREF_DEFAULT 1698
#define IDC_PREF_WORDWRAP 1720

// The margin can be edited only while word wrap is checked.
void EnableMargin(HWND dialog) {
  EnableWindow(GetDlgItem(dialog, IDC_PREF_MARGIN), IsDlgButtonChecked(dialog, IDC_PREF_WORDWRAP));
}

void SelectAll(HWND dialog, int id) {
  // Start and end travel together in lParam, and the range from 0 to -1 selects the whole text.
  SendDlgItemMessage(dialog, id, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

// The number in field `id` when it lies in [low, high]; otherwise the
// message (94 for no number, `rangeId` out of range), the field's text
// selected and focused, and false.
bool FieldNumber(HWND dialog, int id, int low, int high, UINT rangeId, int* out) {
  BOOL ok = FALSE;
  // Read as a signed number, so that -5 counts as a number out of range and not as an invalid
  // entry.
  int value = int16_t(GetDlgItemInt(dialog, id, &ok, TRUE));
  UINT error = !ok ? IDS_INVALID_ENTRY : (value < low || value > high) ? rangeId : 0;
  if (error == 0) {
    *out = value;
    return true;
  }
  MessageBoxById(error, 0, MB_ICONEXCLAMATION);
  // Selecting the text lets the user type over the wrong entry at once.
  SelectAll(dialog, id);
  SetFocus(GetDlgItem(dialog, id));
  return false;
}

void SetOption(BUFFERRECORD* b, uint16_t bit, bool on) {
  b->optionFlags = uint16_t(on ? b->optionFlags | bit : b->optionFlags & ~bit);
}

// Expects numbers that have already been checked. The options are read straight from the check
// boxes, so the dialog must still exist.
void Apply(HWND dialog, BUFFERRECORD* b, int tabs, int margin) {
  EditorState& a = App();
  bool expand = IsDlgButtonChecked(dialog, IDC_PREF_EXPANDTABS) != 0;
  bool indent = IsDlgButtonChecked(dialog, IDC_PREF_AUTOINDENT) != 0;
  bool wrap = IsDlgButtonChecked(dialog, IDC_PREF_WORDWRAP) != 0;
  SetOption(b, BUFOPT_EXPANDTABS, expand);
  // Auto-indent is held twice, as a field and as an option bit. Both have to be set together, as
  // InitBuffer does.
  b->autoIndent = indent ? 1 : 0;
  SetOption(b, BUFOPT_AUTOINDENT, indent);
  SetOption(b, BUFOPT_WORDWRAP, wrap);
  b->tabWidth = int16_t(tabs);
  b->rightMargin = int16_t(margin);
  if (a.currentView) a.currentView->dirty |= VIEW_REPAINT;
  // InitBuffer reads these settings, so they affect buffers set up later; other open documents
  // keep their values.
  if (IsDlgButtonChecked(dialog, IDC_PREF_DEFAULT)) {
    SETTINGSDATA& s = a.settings;
    s.tabWidth = int16_t(tabs);
    s.expandTabs = expand ? 1 : 0;
    s.autoIndent = indent ? 1 : 0;
    s.wordWrap = wrap ? 1 : 0;
    s.rightMargin = int16_t(margin);
  }
}

BOOL CALLBACK DocumentPreferencesProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  BUFFERRECORD* b = App().currentBuffer;
  switch (msg) {
    case WM_INITDIALOG:
      if (b == nullptr) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      KovUtilHelpSetContext(HELP_DOCPREFS, 0);
      CheckDlgButton(dialog, IDC_PREF_EXPANDTABS, (b->optionFlags & BUFOPT_EXPANDTABS) ? 1 : 0);
      CheckDlgButton(dialog, IDC_PREF_AUTOINDENT, b->autoIndent ? 1 : 0);
      CheckDlgButton(dialog, IDC_PREF_WORDWRAP, (b->optionFlags & BUFOPT_WORDWRAP) ? 1 : 0);
      SetDlgItemInt(dialog, IDC_PREF_TABS, UINT(b->tabWidth), FALSE);
      SetDlgItemInt(dialog, IDC_PREF_MARGIN, UINT(b->rightMargin), FALSE);
      SelectAll(dialog, IDC_PREF_TABS);
      EnableMargin(dialog);
      // The default box starts unchecked each time, so changing the defaults has to be asked for
      // anew.
      CheckDlgButton(dialog, IDC_PREF_DEFAULT, 0);
      SetFocus(GetDlgItem(dialog, IDC_PREF_TABS));
      // FALSE tells Windows that the focus was set here; with TRUE it would choose the control
      // itself.
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          // The margin is looked at only after the tab width has passed, so at most one message
          // appears per attempt. It has to lie within 32 to 512 even while word wrap is off and
          // its field is disabled.
          int tabs = 0, margin = 0;
          if (b == nullptr) {
            EndDialog(dialog, 0);
          } else if (FieldNumber(dialog, IDC_PREF_TABS, 1, 16, IDS_TAB_RANGE, &tabs) &&
                     FieldNumber(dialog, IDC_PREF_MARGIN, 32, 512, IDS_MARGIN_RANGE, &margin)) {
            Apply(dialog, b, tabs, margin);
            EndDialog(dialog, 1);
          }
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DLG_HELP:
          KovUtilHelpShowContext(dialog, HELP_DOCPREFS);
          return TRUE;
        case IDC_PREF_WORDWRAP:
          EnableMargin(dialog);
          return TRUE;
      }
      break;
  }
  // While the wrap box has the focus the margin follows it.
  if (GetFocus() == GetDlgItem(dialog, IDC_PREF_WORDWRAP)) EnableMargin(dialog);
  return FALSE;
}

}  // namespace

// Returns 1 only when the values were accepted and applied; cancelling or having no buffer gives
// 0.
int ShowDocumentPreferences() {
  EditorState& a = App();
  if (a.currentBuffer == nullptr) return 0;
  // The window with the focus becomes the owner, or the frame when no window of this program has
  // it.
  HWND owner = GetFocus();
  if (owner == 0) owner = a.frame;
  return RunModalDialog(MAKEINTRESOURCE(IDD_DOCPREFS), DocumentPreferencesProc, owner) == 1;
}
