// The Key Assignments page of the Customize dialog (dialog 29): functions
// and their keys, binding and unbinding, the menu-accelerator switch and
// the keyboard file to load and save.
#include <cstring>

#include "wbedit.h"

namespace {

// One less than the array, for the closing zero. The edit limit and the path buffers follow from
// it, so a path read from the field fits keyboardFile uncut.
constexpr int kPathChars = sizeof(SETTINGSDATA::keyboardFile) - 1;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

LRESULT SendItem(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessage(dialog, id, msg, wParam, lParam);
}

template <typename T>
LPARAM Ptr(T* p) {
  // T may be const, so names from the key table can be passed without a cast at the call.
  return LPARAM(reinterpret_cast<intptr_t>(p));
}

// What a combo box shows in its field.
void ComboText(HWND dialog, int id, char* out, int size) {
  // Leaves an empty string if the field cannot be read.
  out[0] = 0;
  GetDlgItemText(dialog, id, out, size);
}

// A choice in a combo box's list: its field shows the item at once (the
// notification comes before the field is updated).
void TakeComboSelection(HWND dialog, int id) {
  char text[kFunctionNameChars + 16] = {};
  LRESULT sel = SendItem(dialog, id, CB_GETCURSEL, 0, 0);
  // A negative index means no selection. The length excludes the closing zero, so it must stay
  // below the buffer size; a longer item leaves the field as it was.
  if (sel < 0 || SendItem(dialog, id, CB_GETLBTEXTLEN, WPARAM(sel), 0) >= LRESULT(sizeof(text)))
    return;
  SendItem(dialog, id, CB_GETLBTEXT, WPARAM(sel), Ptr(text));
  SetDlgItemText(dialog, id, text);
}

bool ComboHasText(HWND dialog, int id) {
  // Only the first character counts, so a longer text may be cut.
  char text[64];
  ComboText(dialog, id, text, sizeof(text));
  return text[0] != 0;
}

// Tests only that there is text, since half-typed names pass through here; Assign and Unassign
// check the names themselves. Unassigning needs no function.
void EnableButtons(HWND dialog) {
  bool key = ComboHasText(dialog, IDC_KEY_KEY);
  EnableWindow(Item(dialog, IDC_KEY_ASSIGN), key && ComboHasText(dialog, IDC_KEY_FUNCTION));
  EnableWindow(Item(dialog, IDC_KEY_UNASSIGN), key);
}

void EnableFileButtons(HWND dialog) {
  bool path = GetWindowTextLength(Item(dialog, IDC_KEY_FILE)) > 0;
  EnableWindow(Item(dialog, IDC_KEY_LOAD), path);
  EnableWindow(Item(dialog, IDC_KEY_SAVE), path);
}

// 1702: every key bound to the chosen function ("None" for a key the
// current table does not name).
void ShowKeysOfFunction(HWND dialog) {
  // Emptied before the name is looked up, so an unknown or half-typed function shows no keys.
  SendItem(dialog, IDC_KEY_CURRENTKEYS, LB_RESETCONTENT, 0, 0);
  char name[kFunctionNameChars];
  ComboText(dialog, IDC_KEY_FUNCTION, name, sizeof(name));
  uint32_t function = KeyFunctionByName(name);
  if (function == 0) return;
  char none[32];
  lstrcpyn(none, GetResString(IDS_KEY_NONE), sizeof(none));
  // The table has no count; an entry with command 0 ends it.
  for (const KEYENTRY* e = KeyTable(); e->command; ++e)
    if (e->function == function)
      SendItem(dialog, IDC_KEY_CURRENTKEYS, LB_ADDSTRING, 0,
               Ptr(e->keyName[0] ? e->keyName : none));
}

// 1704: the function of the key in 1703 (empty when unbound).
void ShowFunctionOfKey(HWND dialog) {
  char key[kKeyNameChars + 16];
  ComboText(dialog, IDC_KEY_KEY, key, sizeof(key));
  const KEYENTRY* e = FindKeyEntry(key);
  const char* name = e ? KeyFunctionName(e->function) : nullptr;
  SetDlgItemText(dialog, IDC_KEY_CURRENTFUNCTION, name ? name : "");
}

// Unnamed functions and keys are skipped, so they cannot be picked here. Resetting a combo box
// also clears its edit field, so callers must refresh what depends on it.
void FillLists(HWND dialog) {
  SendItem(dialog, IDC_KEY_FUNCTION, CB_RESETCONTENT, 0, 0);
  if (const FUNCNAMETABLE* t = FunctionNames())
    for (int i = 0; i < t->count; ++i)
      if (t->names[i][0]) SendItem(dialog, IDC_KEY_FUNCTION, CB_ADDSTRING, 0, Ptr(t->names[i]));
  SendItem(dialog, IDC_KEY_KEY, CB_RESETCONTENT, 0, 0);
  for (const KEYENTRY* e = KeyTable(); e->command; ++e)
    if (e->keyName[0]) SendItem(dialog, IDC_KEY_KEY, CB_ADDSTRING, 0, Ptr(e->keyName));
}

// Run after a binding changes: both views are read again from the key table.
void Refresh(HWND dialog) {
  ShowKeysOfFunction(dialog);
  ShowFunctionOfKey(dialog);
  EnableButtons(dialog);
}

void FieldError(HWND dialog, int id, UINT message) {
  MessageBoxById(message, IDS_ERROR_CAPTION, MB_ICONEXCLAMATION);
  SetFocus(Item(dialog, id));
  // Start 0 with end -1 selects the whole text, so typing replaces the wrong name.
  SendItem(dialog, id, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void Assign(HWND dialog) {
  char key[kKeyNameChars + 16], function[kFunctionNameChars + 16];
  ComboText(dialog, IDC_KEY_KEY, key, sizeof(key));
  ComboText(dialog, IDC_KEY_FUNCTION, function, sizeof(function));
  // Both names are checked before BindKey, so a bad one changes no binding. When both are wrong,
  // the key is reported.
  if (FindKeyEntry(key) == nullptr) return FieldError(dialog, IDC_KEY_KEY, IDS_BAD_KEYNAME);
  if (KeyFunctionByName(function) == 0)
    return FieldError(dialog, IDC_KEY_FUNCTION, IDS_BAD_FUNCTIONNAME);
  BindKey(key, function);
  Refresh(dialog);
}

void Unassign(HWND dialog) {
  char key[kKeyNameChars + 16];
  ComboText(dialog, IDC_KEY_KEY, key, sizeof(key));
  // The result is false for a key it does not know, so no lookup is needed beforehand.
  if (!UnassignKey(key)) return FieldError(dialog, IDC_KEY_KEY, IDS_BAD_KEYNAME);
  Refresh(dialog);
}

// The path in 1706 when it names a file; else the message is shown and 0
// returned. An empty path passes only when `allowEmpty`.
int CheckedPath(HWND dialog, char* path, bool allowEmpty) {
  path[0] = 0;
  GetDlgItemText(dialog, IDC_KEY_FILE, path, kPathChars + 1);
  if (path[0] == 0) {
    if (allowEmpty) return 1;
    MessageBoxById(IDS_NO_FILENAME, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  OFSTRUCT of;
  // OF_PARSE only checks and takes apart the name; nothing is opened and the file need not exist,
  // so Save can name a new one.
  if (OpenFile(path, &of, OF_PARSE) == HFILE_ERROR) {
    MessageBoxById(IDS_INVALID_NAME, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

void KeepPath(const char* path) {
  SETTINGSDATA& s = App().settings;
  lstrcpyn(s.keyboardFile, path, sizeof(s.keyboardFile));
}

void TakeMenuAccelerators(HWND dialog) {
  App().settings.menuAccelerators = IsDlgButtonChecked(dialog, IDC_KEY_MENUACCEL) ? 1 : 0;
}

void Load(HWND dialog) {
  char path[kPathChars + 1];
  if (!CheckedPath(dialog, path, false)) return;
  KeepPath(path);
  ReadKeyboardFile(path, 1);
  // Comes after the reading, so the menus are built with the new bindings and settings in place.
  LoadMenus();
  // Set from the settings again, so the box shows the value in force after the file was read.
  CheckDlgButton(dialog, IDC_KEY_MENUACCEL, App().settings.menuAccelerators ? 1 : 0);
  FillLists(dialog);
  // FillLists has cleared both fields, so this empties the two dependent displays and disables
  // Assign and Unassign.
  Refresh(dialog);
}

void Save(HWND dialog) {
  char path[kPathChars + 1];
  if (!CheckedPath(dialog, path, false)) return;
  KeepPath(path);
  // The box is otherwise read only on OK; taking it here puts the current choice in the settings
  // before the file is written.
  TakeMenuAccelerators(dialog);
  WriteKeyboardFile(path);
}

void Browse(HWND dialog) {
  char name[MAX_PATHNAME + 1];
  // The dialog starts from the path in the field, and the field changes only if a file is chosen.
  GetDlgItemText(dialog, IDC_KEY_FILE, name, MAX_PATHNAME);
  char title[64];
  lstrcpyn(title, GetResString(IDS_KEYASSIGN_TITLE), sizeof(title));
  KovUtilHelpSetContext(HELP_KEYFILE_BROWSE, 0);
  if (FileNameDialog(dialog, name, title, FND_OPEN, 0, IDS_FILTER_KEYS)) {
    SetDlgItemText(dialog, IDC_KEY_FILE, name);
    EnableFileButtons(dialog);
  }
  // The page's own help context comes back whether or not a file was chosen.
  KovUtilHelpSetContext(HELP_KEYASSIGN, 0);
}

void Ok(HWND dialog) {
  TakeMenuAccelerators(dialog);
  char path[kPathChars + 1];
  // An empty path is allowed here and is kept as no keyboard file. A bad one leaves the page open
  // after its message.
  if (!CheckedPath(dialog, path, true)) return;
  KeepPath(path);
  KovGuiEndPageDialog(dialog, 1);
}

void OnCommand(HWND dialog, UINT id, UINT code) {
  switch (id) {
    case IDC_KEY_FUNCTION:
      if (code == CBN_SELCHANGE) TakeComboSelection(dialog, id);
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        ShowKeysOfFunction(dialog);
        EnableButtons(dialog);
      }
      return;
    case IDC_KEY_CURRENTKEYS:
      if (code == LBN_SELCHANGE) {
        // Stays empty when nothing is selected or the name is too long for the buffer.
        char key[kKeyNameChars + 16] = {};
        LRESULT sel = SendItem(dialog, id, LB_GETCURSEL, 0, 0);
        if (sel >= 0 && SendItem(dialog, id, LB_GETTEXTLEN, WPARAM(sel), 0) < LRESULT(sizeof(key)))
          SendItem(dialog, id, LB_GETTEXT, WPARAM(sel), Ptr(key));
        SendItem(dialog, IDC_KEY_KEY, CB_SELECTSTRING, WPARAM(-1), Ptr(key));
        // A selection made by message sends no CBN_SELCHANGE, so the field, the function shown and
        // the buttons are updated by hand.
        TakeComboSelection(dialog, IDC_KEY_KEY);
        ShowFunctionOfKey(dialog);
        EnableButtons(dialog);
      }
      return;
    case IDC_KEY_KEY:
      // Only a combo box with an always visible list sends this; a double click on a key assigns
      // it at once.
      if (code == CBN_DBLCLK) return Assign(dialog);
      if (code == CBN_SELCHANGE) TakeComboSelection(dialog, id);
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) {
        ShowFunctionOfKey(dialog);
        EnableButtons(dialog);
      }
      return;
    case IDC_KEY_FILE:
      // Arrives as a notification code of the path field, not as the command of a separate button.
      if (code == KOVTUNNEL_BROWSE) return Browse(dialog);
      if (code == EN_CHANGE) EnableFileButtons(dialog);
      return;
    case IDC_KEY_ASSIGN:
      return Assign(dialog);
    case IDC_KEY_UNASSIGN:
      return Unassign(dialog);
    case IDC_KEY_LOAD:
      return Load(dialog);
    case IDC_KEY_SAVE:
      return Save(dialog);
    case IDOK:
      return Ok(dialog);
    case IDCANCEL:
      // Ends the page with 2 where Ok gives 1. Keys bound or unbound on the page took effect at
      // once and are not put back here.
      KovGuiEndPageDialog(dialog, 2);
      return;
    case IDC_DLG_HELP:
      KovUtilHelpShowContext(dialog, HELP_KEYASSIGN);
      return;
  }
}

}  // namespace

BOOL CALLBACK KeyAssignmentsPageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      KovUtilHelpSetContext(HELP_KEYASSIGN, 0);
      FillLists(dialog);
      // Stops typing at the length that CheckedPath reads.
      SendItem(dialog, IDC_KEY_FILE, EM_LIMITTEXT, kPathChars, 0);
      char path[kPathChars + 1];
      lstrcpyn(path, App().settings.keyboardFile, sizeof(path));
      SetDlgItemText(dialog, IDC_KEY_FILE, path);
      EnableFileButtons(dialog);
      CheckDlgButton(dialog, IDC_KEY_MENUACCEL, App().settings.menuAccelerators ? 1 : 0);
      // FillLists leaves both combo fields empty, so Assign and Unassign start disabled.
      EnableButtons(dialog);
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) KovUtilHelpSetContext(HELP_KEYASSIGN, 0);
      return FALSE;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      // A dialog procedure returns only whether it handled the message; the actual result has to
      // go through DWL_MSGRESULT.
      SetWindowLong(dialog, DWL_MSGRESULT, KovGuiDlg3dNcPaint(dialog, msg, wParam, lParam));
      return TRUE;
    case WM_COMMAND:
      // In 16-bit Windows the control id is the whole wParam and the notification code is the high
      // word of lParam.
      OnCommand(dialog, UINT(wParam), HIWORD(lParam));
      return TRUE;
  }
  return FALSE;
}
