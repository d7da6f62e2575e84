// File compare: the Compare dialog, the two document windows side by side
// or one above the other, and the modeless Compare window that steps
// through them (next difference, next match).
//
// Each side keeps its line index as the master and its line record as a
// cache; the record is walked to again when the buffer's change count
// moved, since both documents stay editable while Compare is open.
#include <cstdio>
#include <cstring>

#include "wbedit.h"

namespace {

COMPARESTATE& State() { return App().compare; }

VIEWRECORD* SideView(int k) { return ViewOfWindow(State().windows[k]); }

// The side's line record, walked to again after a change of its buffer.
void RefreshSide(int k) {
  COMPARESTATE& c = State();
  VIEWRECORD* v = SideView(k);
  if (v == nullptr || v->buffer == nullptr) {
    c.sides[k].line = nullptr;
    return;
  }
  BUFFERRECORD* b = v->buffer;
  // An unchanged count means that the cached record is still the one at this index.
  if (c.changeCounts[k] == b->changeCount) return;
  LINERECORD* line = b->firstLine;
  // In a document that has become shorter than the index the walk ends at null, and MarkLines then
  // does nothing for the side.
  for (uint32_t i = 0; line && i < c.sides[k].index; ++i) line = line->next;
  c.sides[k].line = line;
  c.changeCounts[k] = b->changeCount;
}

void Centre(VIEWRECORD* v, LINERECORD* line) {
  // Half a window above the line: with 21 rows the top is 10 lines before it.
  v->topLine = LinesBack(line, v->rows / 2);
  RefreshViewFields(v);
  v->dirty |= VIEW_RENUMBER | VIEW_NEW_DIRTY;
  InvalidateRect(v->window, nullptr, FALSE);
}

// Marks `count` lines from `line` as the view's block: from column 0 to
// column 0 of the line after them, or to the end of a last line.
void MarkLines(VIEWRECORD* v, LINERECORD* line, int count) {
  if (v == nullptr || line == nullptr) return;
  LINERECORD* last = line;
  for (int i = 1; i < count && last->next; ++i) last = last->next;
  v->markLine = line;
  v->markColumn = 0;
  if (last->next) {
    v->cursorLine = last->next;
    v->cursorColumn = 0;
  } else {
    v->cursorLine = last;
    v->cursorColumn = last->textLength;
  }
  // HideCaret calls add up, and each would need its own ShowCaret, so a view whose block already
  // hides the caret is left out.
  if (!v->blockMarked) HideCaret(v->window);
  v->blockMarked = 1;
  Centre(v, line);
}

void MarkBoth(int count) {
  COMPARESTATE& c = State();
  for (int k = 0; k < 2; ++k) MarkLines(SideView(k), c.sides[k].line, count);
}

void ShowMessage(HWND dialog, const COMPARESTEP& step) {
  COMPARESTATE& c = State();
  FormatCompareStep(step, c.message, sizeof(c.message));
  if (dialog) SetDlgItemText(dialog, IDC_COMPARE_MESSAGE, c.message);
}

// A message box under the caption "Compare".
void CompareBox(const COMPARESTEP& step, UINT flags) {
  COMPARESTATE& c = State();
  FormatCompareStep(step, c.message, sizeof(c.message));
  char caption[32];
  lstrcpyn(caption, GetResString(IDS_COMPARE), sizeof(caption));
  MessageBox(App().frame, c.message, caption, flags);
}

// Ends the comparison, whether from the button, from Cancel or from the loss of a document. The
// sides are unmarked while their handles are still known; then these are cleared and
// CompareWindowDestroyed finds nothing more to do.
void CloseCompare(HWND dialog) {
  EditorState& a = App();
  COMPARESTATE& c = State();
  for (int k = 0; k < 2; ++k) {
    VIEWRECORD* v = SideView(k);
    if (v == nullptr) continue;
    DropBlock(v);
    InvalidateRect(v->window, nullptr, FALSE);
  }
  c.windows[0] = c.windows[1] = 0;
  if (a.modelessDialog == dialog) a.modelessDialog = 0;
  DestroyWindow(dialog);
  if (a.currentView && IsWindow(a.currentView->window)) SetFocus(a.currentView->window);
}

void PlaceAtFrameTop(HWND dialog) {
  RECT frame, own;
  GetWindowRect(App().frame, &frame);
  GetWindowRect(dialog, &own);
  int width = own.right - own.left;
  int x = frame.left + ((frame.right - frame.left) - width) / 2;
  SetWindowPos(dialog, 0, x, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsDifference(uint16_t id) { return id == IDS_DIFFER_AT || id == IDS_DIFFER_AT_BOTH; }

// The button alternates: findMatch chooses the search, and each one that succeeds flips it and the
// button's label. Both sides are refreshed first, because the search starts from line records that
// editing may have replaced.
void NextAction(HWND dialog) {
  COMPARESTATE& c = State();
  RefreshSide(0);
  RefreshSide(1);
  if (c.findMatch) {
    COMPARESTEP step = NextMatchStep(&c.sides[0], &c.sides[1]);
    if (step.messageId == IDS_NO_MATCH) {
      CompareBox(step, MB_ICONINFORMATION);
      // The dialog is destroyed here, so nothing may be set in it afterwards.
      CloseCompare(dialog);
      return;
    }
    MarkBoth(2);
    ShowMessage(dialog, step);
    SetDlgItemText(dialog, IDC_COMPARE_NEXT, GetResString(IDS_NEXT_DIFFERENCE));
    c.findMatch = 0;
    return;
  }
  COMPARESTEP step = NextDifferenceStep(&c.sides[0], &c.sides[1], false);
  if (!IsDifference(step.messageId)) {
    c.endReached = step.messageId == IDS_END_OF_FILE;
    CompareBox(step, c.endReached ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
    CloseCompare(dialog);
    return;
  }
  MarkBoth(1);
  ShowMessage(dialog, step);
  SetDlgItemText(dialog, IDC_COMPARE_NEXT, GetResString(IDS_NEXT_MATCH));
  c.findMatch = 1;
}

// The window is modeless, so it is closed with DestroyWindow in CloseCompare and not with
// EndDialog.
BOOL CALLBACK CompareWindowProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      PlaceAtFrameTop(dialog);
      // compare() formatted the first message into the state before this window existed.
      SetDlgItemText(dialog, IDC_COMPARE_MESSAGE, State().message);
      SetDlgItemText(dialog, IDC_COMPARE_NEXT, GetResString(IDS_NEXT_MATCH));
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDC_COMPARE_NEXT) {
        NextAction(dialog);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        CloseCompare(dialog);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      CloseCompare(dialog);
      return TRUE;
  }
  return FALSE;
}

// ---- the Compare dialog
void EnableOk(HWND dialog) {
  bool both = GetWindowTextLength(GetDlgItem(dialog, IDC_COMPARE_FILE1)) > 0 &&
              GetWindowTextLength(GetDlgItem(dialog, IDC_COMPARE_FILE2)) > 0;
  EnableWindow(GetDlgItem(dialog, IDOK), both);
}

void Browse(HWND dialog, int combo) {
  char name[MAX_PATHNAME + 1] = {};
  GetDlgItemText(dialog, combo, name, sizeof(name));
  if (FileNameDialog(dialog, name, GetResString(IDS_COMPARE), FND_OPEN, FND_MUSTEXIST,
                     IDS_FILTER_PLAIN)) {
    SetDlgItemText(dialog, combo, name);
    EnableOk(dialog);
  }
}

// A start line: a non-zero number, or the field is selected after the
// message.
bool TakeStartLine(HWND dialog, int field, uint32_t* out) {
  char text[16] = {};
  GetDlgItemText(dialog, field, text, sizeof(text));
  int32_t n = ParseSignedNumber(text);
  // Zero is refused because start lines count from 1. The result is written only on success.
  if (n <= 0) {
    MessageBoxById(IDS_INVALID_LINE, 0, MB_ICONEXCLAMATION);
    SendDlgItemMessage(dialog, field, EM_SETSEL, 0, MAKELONG(0, 32767));
    SetFocus(GetDlgItem(dialog, field));
    return false;
  }
  *out = uint32_t(n);
  return true;
}

BOOL CALLBACK CompareDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  COMPARESTATE& c = State();
  switch (msg) {
    case WM_INITDIALOG: {
      KovUtilHelpSetContext(HELP_COMPARE, 0);
      // History lists 5 and 6 belong to the first and the second file; OK adds to the same two.
      const int combos[2] = {IDC_COMPARE_FILE1, IDC_COMPARE_FILE2};
      for (int k = 0; k < 2; ++k) {
        SendDlgItemMessage(dialog, combos[k], CB_LIMITTEXT, kHistoryEntryChars - 1, 0);
        FillHistoryCombo(dialog, combos[k], a.history[5 + k]);
        SetDlgItemText(dialog, combos[k], HistoryEntry(a.history[5 + k], 0));
      }
      SetDlgItemInt(dialog, IDC_COMPARE_LINE1, UINT(c.startLines[0]), FALSE);
      SetDlgItemInt(dialog, IDC_COMPARE_LINE2, UINT(c.startLines[1]), FALSE);
      CheckRadioButton(dialog, IDC_COMPARE_HORIZONTAL, IDC_COMPARE_VERTICAL, c.layout);
      EnableOk(dialog);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          uint32_t lines[2];
          // Both numbers are checked before anything is stored, so a refused one leaves the names,
          // the history and the start lines alone. The second is not looked at while the first is
          // wrong, which gives one message at a time.
          if (!TakeStartLine(dialog, IDC_COMPARE_LINE1, &lines[0]) ||
              !TakeStartLine(dialog, IDC_COMPARE_LINE2, &lines[1]))
            return TRUE;
          GetDlgItemText(dialog, IDC_COMPARE_FILE1, c.names[0], sizeof(c.names[0]));
          GetDlgItemText(dialog, IDC_COMPARE_FILE2, c.names[1], sizeof(c.names[1]));
          AddHistoryEntry(a.history[5], c.names[0]);
          AddHistoryEntry(a.history[6], c.names[1]);
          c.startLines[0] = lines[0];
          c.startLines[1] = lines[1];
          c.layout = IsDlgButtonChecked(dialog, IDC_COMPARE_VERTICAL) ? IDC_COMPARE_VERTICAL
                                                                      : IDC_COMPARE_HORIZONTAL;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_COMPARE_HELP:
          KovUtilHelpShowContext(dialog, HELP_COMPARE);
          return TRUE;
        case IDC_COMPARE_BROWSE1:
          Browse(dialog, IDC_COMPARE_FILE1);
          return TRUE;
        case IDC_COMPARE_BROWSE2:
          Browse(dialog, IDC_COMPARE_FILE2);
          return TRUE;
      }
      if ((LOWORD(wParam) == IDC_COMPARE_FILE1 || LOWORD(wParam) == IDC_COMPARE_FILE2) &&
          (HIWORD(lParam) == CBN_EDITCHANGE || HIWORD(lParam) == CBN_SELCHANGE ||
           HIWORD(lParam) == CBN_CLOSEUP)) {
        // A chosen list item reaches the edit field only after the
        // notification: look again once it has.
        PostMessage(dialog, WM_COMMAND, IDC_COMPARE_RECHECK, 0);
        return TRUE;
      }
      if (wParam == IDC_COMPARE_RECHECK) {
        EnableOk(dialog);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

void Arrange() {
  EditorState& a = App();
  COMPARESTATE& c = State();
  RECT r;
  GetClientRect(a.mdiClient, &r);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  if (a.statusBar && IsWindowVisible(a.statusBar)) height -= a.statusBarHeight;
  if (height < 0) height = 0;
  if (c.layout == IDC_COMPARE_VERTICAL) {
    // The second window takes the remainder, so an odd width leaves no gap: 801 gives 400 and 401.
    MoveWindow(c.windows[0], 0, 0, width / 2, height, TRUE);
    MoveWindow(c.windows[1], width / 2, 0, width - width / 2, height, TRUE);
  } else {
    MoveWindow(c.windows[0], 0, 0, width, height / 2, TRUE);
    MoveWindow(c.windows[1], 0, height / 2, width, height - height / 2, TRUE);
  }
}

}  // namespace

void CloseModelessDialog() {
  EditorState& a = App();
  HWND w = a.modelessDialog;
  if (w == 0) return;
  // Cancel lets the dialog tidy up after itself, for Compare through CloseCompare. The second test
  // covers a dialog that is still there.
  if (IsWindow(w)) SendMessage(w, WM_COMMAND, IDCANCEL, 0);
  if (IsWindow(w)) DestroyWindow(w);
  a.modelessDialog = 0;
}

void CompareWindowDestroyed(HWND window) {
  EditorState& a = App();
  COMPARESTATE& c = State();
  // Cleared sides hold 0, so a window of 0 would match them.
  if (window == 0 || (c.windows[0] != window && c.windows[1] != window)) return;
  if (a.modelessDialog && IsWindow(a.modelessDialog)) {
    CloseCompare(a.modelessDialog);
  } else {
    c.windows[0] = c.windows[1] = 0;
  }
}

// Returns the document's window, activating one that is already open or else opening the file; 0
// when neither gives a view.
HWND WindowFor(const char* path) {
  EditorState& a = App();
  if (HWND w = FindViewByNameNoCase(path)) {
    BringWindowToTop(w);
    SendMessage(a.mdiClient, WM_MDIACTIVATE, WPARAM(w), 0);
    // Set here directly, because RecordUndo in compare() is called without naming a view.
    if (VIEWRECORD* v = ViewOfWindow(w)) SetCurrentView(v);
    return w;
  }
  if (!OpenFileByName(path, 0, 0) || a.currentView == nullptr) return 0;
  return a.currentView->window;
}

// Returns 1 once a comparison has run, even when it found no difference, and 0 when the dialog was
// cancelled, a file could not be had or the Compare window was not created.
int compare() {
  EditorState& a = App();
  COMPARESTATE& c = State();
  // There is one COMPARESTATE, so an earlier comparison has to end before the dialog fills it
  // again.
  CloseModelessDialog();
  if (RunModalDialog(MAKEINTRESOURCE(IDD_COMPARE), CompareDialogProc, a.frame) != IDOK) return 0;
  char paths[2][MAX_PATHNAME];
  for (int k = 0; k < 2; ++k) {
    if (!CanonicalPath(c.names[k], paths[k], sizeof(paths[k])) || !FileExists(paths[k])) {
      PathMessageBox(IDS_CANT_OPEN, c.names[k], 0, MB_ICONEXCLAMATION);
      return 0;
    }
  }
  // A maximised child would hide the other, so it is restored first. The high word is the
  // maximised flag, the low word the handle.
  LRESULT active = SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0);
  if (HIWORD(active) && LOWORD(active))
    SendMessage(a.mdiClient, WM_MDIRESTORE, WPARAM(LOWORD(active)), 0);
  // Drawing is held off while both documents open. The loop below leaves by break and never by
  // return, so that drawing is turned on again on every path.
  SendMessage(a.frame, WM_SETREDRAW, FALSE, 0);
  HWND windows[2] = {};
  for (int k = 0; k < 2; ++k) {
    windows[k] = WindowFor(paths[k]);
    if (windows[k] == 0) break;  // the reader said why; what opened stays
    VIEWRECORD* v = ViewOfWindow(windows[k]);
    if (v == nullptr || v->buffer == nullptr) {
      windows[k] = 0;
      break;
    }
    // The old position goes on record before the cursor is moved to the start line.
    RecordUndo(UNDO_POSITION, nullptr, 0);
    DropBlock(v);
    LINERECORD* line = v->buffer->firstLine;
    uint32_t index = 0;
    while (line && line->next && index + 1 < c.startLines[k]) {
      line = line->next;
      ++index;
    }
    v->cursorLine = line;
    v->cursorColumn = 0;
    c.sides[k] = {line, index};
    // Taken together with the record, so RefreshSide keeps that record until the buffer changes.
    c.changeCounts[k] = v->buffer->changeCount;
  }
  SendMessage(a.frame, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(a.frame, nullptr, TRUE);
  if (windows[0] == 0 || windows[1] == 0) return 0;
  // Set only now that both sides stand; Arrange and MarkBoth work from these handles.
  c.windows[0] = windows[0];
  c.windows[1] = windows[1];
  Arrange();
  SendMessage(a.mdiClient, WM_MDIACTIVATE, WPARAM(windows[0]), 0);
  SetFocus(windows[0]);
  c.findMatch = 0;
  c.endReached = 0;
  COMPARESTEP step = NextDifferenceStep(&c.sides[0], &c.sides[1], true);
  if (!IsDifference(step.messageId)) {
    c.endReached = step.messageId == IDS_END_OF_FILE;
    CompareBox(step, c.endReached ? MB_ICONEXCLAMATION : MB_ICONINFORMATION);
    // No Compare window exists yet and no lines have been marked, so clearing the handles is
    // enough.
    c.windows[0] = c.windows[1] = 0;
    return 1;
  }
  MarkBoth(1);
  FormatCompareStep(step, c.message, sizeof(c.message));
  // The first difference is already on show, so the first press of the button looks for a match,
  // as its label says.
  c.findMatch = 1;
  HWND dialog =
      CreateDialog(a.instance, MAKEINTRESOURCE(IDD_COMPARE_WINDOW), a.frame, CompareWindowProc);
  if (dialog == 0) {
    // The marks and the handles are already set and have to go again.
    CloseCompare(0);
    return 0;
  }
  a.modelessDialog = dialog;
  ShowWindow(dialog, SW_SHOWNORMAL);
  return 1;
}
