// Find, Find Again and Replace: the Find and Replace dialogs, plain and
// pattern searches from the cursor, and the modeless Confirm Replacement
// window.
//
// A replacement inserts the new text before it deletes the old one, so a
// refused insert loses nothing; after an empty match the next search
// starts one character on, so patterns that match nothing ("$", "x@")
// still come to an end.
#include <cstdio>
#include <cstring>

#include "wbedit.h"

namespace {

// ASCII letters alone are folded; 'Z' becomes 'z', other bytes pass unchanged.
uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The search text folded once when case does not matter.
void PrepareSearch() {
  // Done afresh for each plain search, since text or case option may have changed. `searchText`
  // stays as typed, because pattern searches and the dialogs use it.
  FINDSTATE& f = App().find;
  lstrcpyn(f.prepared, f.searchText, sizeof(f.prepared));
  if (!f.matchCase)
    for (char* p = f.prepared; *p; ++p) *p = char(Fold(uint8_t(*p)));
}

// Does no range check: the caller must make sure that `n` is at least 1 and that `column + n` does
// not pass the line's end. `text` must be folded already when case does not matter.
bool PlainAt(const LINERECORD* line, uint16_t column, const char* text, uint16_t n,
             bool matchCase) {
  const auto* t = reinterpret_cast<const uint8_t*>(line->text) + column;
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  if ((matchCase ? t[0] : Fold(t[0])) != s[0]) return false;
  for (uint16_t k = 1; k < n; ++k)
    if ((matchCase ? t[k] : Fold(t[k])) != s[k]) return false;
  return true;
}

// Looks at one line at a time, so a match does not span lines, and it stops at the buffer's end
// without wrapping round. The cursor's own column is tried in both directions, so callers that
// want the next match must step away first.
bool PlainSearch(VIEWRECORD* v, bool backwards, PATTERNMATCH* m) {
  FINDSTATE& f = App().find;
  uint16_t n = uint16_t(std::strlen(f.prepared));
  if (n == 0) return false;
  bool mc = f.matchCase != 0;
  int column = v->cursorColumn;
  for (LINERECORD* line = v->cursorLine; line; line = backwards ? line->previous : line->next) {
    // Signed on purpose: a line shorter than the text gives a negative value and neither loop
    // runs.
    int last = int(line->textLength) - n;
    if (backwards) {
      // With 10 characters and a text of 3, `last` is 7: from column 9 the search starts at 7,
      // from column 4 at 4.
      for (int c = column < last ? column : last; c >= 0; --c)
        if (PlainAt(line, uint16_t(c), f.prepared, n, mc)) {
          *m = {line, uint16_t(c), n};
          return true;
        }
      // Larger than the last column to try, so the lines above are searched from their ends.
      column = 0x7FFF;
    } else {
      for (int c = column; c <= last; ++c)
        if (PlainAt(line, uint16_t(c), f.prepared, n, mc)) {
          *m = {line, uint16_t(c), n};
          return true;
        }
      column = 0;
    }
  }
  return false;
}

}  // namespace

// Returns 1 for a match, which is then marked, and 0 for none; callers take a negative result from
// the pattern search as a bad pattern. The direction is stored for `find_again`, also when Replace
// does the searching.
int SearchFromCursor(bool backwards) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->cursorLine == nullptr) return 0;
  a.find.backwards = backwards ? 1 : 0;
  if (a.find.patterns) return PatternSearch(a.find.searchText);
  PrepareSearch();
  PATTERNMATCH m{};
  // Kept from before the match is selected, to tell whether one line is enough to repaint.
  LINERECORD* from = v->cursorLine;
  if (!PlainSearch(v, backwards, &m)) return 0;
  SelectMatch(v, m, m.line == from ? VIEW_REPAINTLINE : 0x2A);
  return 1;
}

void BadPatternMessage() { MessageBoxById(IDS_BAD_PATTERN, 0, MB_ICONEXCLAMATION); }

// Gives the marked text if it lies within one line, has 1 to 254 characters and fits with its
// zero. Otherwise it returns 0 and leaves `out` empty, which callers rely on.
int MarkedLineText(char* out, size_t outSize) {
  VIEWRECORD* v = App().currentView;
  out[0] = 0;
  if (v == nullptr || !v->blockMarked) return 0;
  RefreshViewFields(v);
  // For a block over several lines this difference means nothing, but the line test in the next
  // statement rejects such a block before `n` is used for copying.
  uint16_t n = uint16_t(v->blockEndColumn - v->blockStartColumn);
  if (v->blockStartLine != v->blockEndLine || n == 0 || n >= 255 || n >= outSize) return 0;
  std::memcpy(out, v->blockStartLine->text + v->blockStartColumn, n);
  out[n] = 0;
  return n;
}

namespace {

// The cursor to the block's start, the block dropped.
void CursorToBlockStart(VIEWRECORD* v) {
  // The order matters: the block fields are brought up to date, then read, and the block is
  // dropped last.
  RefreshViewFields(v);
  v->cursorLine = v->blockStartLine;
  v->cursorColumn = v->blockStartColumn;
  DropBlock(v);
}

// Deleting can leave a saved column beyond its line: column 40 in a line now 32 long becomes 32. A
// column equal to the length is valid, just behind the last character.
void ClampCursorAndMark(VIEWRECORD* v) {
  if (v->cursorLine && v->cursorColumn > v->cursorLine->textLength)
    v->cursorColumn = v->cursorLine->textLength;
  if (v->markLine && v->markColumn > v->markLine->textLength)
    v->markColumn = v->markLine->textLength;
}

// Runs a search from the cursor; a miss puts the cursor back and shows
// "Pattern not found".
int SearchOrRestore(VIEWRECORD* v, bool backwards) {
  // Both kinds of failure have shown their message by the time this returns 0, so callers need not
  // report them again.
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn;
  WaitCursor wait;
  int found = SearchFromCursor(backwards);
  if (found < 0) {
    BadPatternMessage();
    return 0;
  }
  if (!found) {
    v->cursorLine = line;
    v->cursorColumn = column;
    ShowStatusMessage(IDS_PATTERN_NOT_FOUND, 1);
    return 0;
  }
  v->dirty |= VIEW_SHOWCURSOR;
  UpdateView();
  return 1;
}

// The marked text of one line, else the newest history entry.
void InitialSearchText(char* out, size_t outSize) {
  EditorState& a = App();
  if (MarkedLineText(out, outSize)) return;
  // With neither marked text nor history, `out` stays the empty string that `MarkedLineText` left.
  if (a.history[2]) lstrcpyn(out, HistoryEntry(a.history[2], 0), int(outSize));
}

// Under the OEM screen font a combo shows the editor's font and keeps
// only what the OEM set can hold.
void UseOemFont(HWND dialog, int id) {
  constexpr int kComboEdit = 1001;  // the edit inside a drop-down combo
  HWND combo = GetDlgItem(dialog, id);
  SendMessage(combo, WM_SETFONT, WPARAM(App().editorFont), 0);
  // A combo without such an inner edit just gets the font.
  HWND edit = GetDlgItem(combo, kComboEdit);
  if (edit) SetWindowLong(edit, GWL_STYLE, GetWindowLong(edit, GWL_STYLE) | ES_OEMCONVERT);
}

BOOL CALLBACK FindDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  EditorState& a = App();
  FINDSTATE& f = a.find;
  // One procedure serves both dialogs; the replacement field exists just in the Replace dialog and
  // tells them apart.
  bool replacing = GetDlgItem(dialog, IDC_REPLACE_TEXT) != 0;
  switch (msg) {
    case WM_INITDIALOG: {
      KovUtilHelpSetContext(replacing ? HELP_REPLACE : HELP_FIND, 0);
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, CB_LIMITTEXT, 255, 0);
      FillHistoryCombo(dialog, IDC_FIND_TEXT, a.history[2]);
      char text[256];
      InitialSearchText(text, sizeof(text));
      SetDlgItemText(dialog, IDC_FIND_TEXT, text);
      // Selects the whole text, so that typing replaces it.
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, CB_SETEDITSEL, 0, MAKELONG(0, 255));
      if (replacing) {
        SendDlgItemMessage(dialog, IDC_REPLACE_TEXT, CB_LIMITTEXT, 255, 0);
        FillHistoryCombo(dialog, IDC_REPLACE_TEXT, a.history[3]);
        SetDlgItemText(dialog, IDC_REPLACE_TEXT, HistoryEntry(a.history[3], 0));
        // Replace All starts unticked each time, whereas case and patterns keep their last state.
        CheckDlgButton(dialog, IDC_REPLACE_ALL, 0);
      }
      CheckDlgButton(dialog, IDC_FIND_CASE, f.matchCase ? 1 : 0);
      CheckDlgButton(dialog, IDC_FIND_PATTERNS, f.patterns ? 1 : 0);
      if (a.settings.screenFont == 2 && a.editorFont) {
        UseOemFont(dialog, IDC_FIND_TEXT);
        if (replacing) UseOemFont(dialog, IDC_REPLACE_TEXT);
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
        // Both buttons store the same fields. The dialog ends with the id of the one pressed, from
        // which `find` takes the direction.
        case IDC_FIND_PREVIOUS:
          GetDlgItemText(dialog, IDC_FIND_TEXT, f.searchText, sizeof(f.searchText));
          f.matchCase = IsDlgButtonChecked(dialog, IDC_FIND_CASE) ? 1 : 0;
          f.patterns = IsDlgButtonChecked(dialog, IDC_FIND_PATTERNS) ? 1 : 0;
          if (f.searchText[0]) AddHistoryEntry(a.history[2], f.searchText);
          if (replacing) {
            // May be empty, in which case the matches are simply deleted.
            GetDlgItemText(dialog, IDC_REPLACE_TEXT, f.replaceText, sizeof(f.replaceText));
            f.replaceAll = IsDlgButtonChecked(dialog, IDC_REPLACE_ALL) ? 1 : 0;
          }
          EndDialog(dialog, int(wParam));
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_FIND_HELP:
          KovUtilHelpShowContext(dialog, replacing ? HELP_REPLACE : HELP_FIND);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- replacing
// The replacement with its escapes resolved when patterns are on.
void PrepareReplacement() {
  FINDSTATE& f = App().find;
  // The result is never longer than the input, as an escape turns two characters into one. One
  // byte is kept back for the zero.
  const char* s = f.replaceText;
  char* out = f.preparedReplace;
  char* end = out + sizeof(f.preparedReplace) - 1;
  while (*s && out < end) {
    char c = *s++;
    // With patterns on, "\t" becomes a tab, "\f" a form feed, and "\\" one backslash. A backslash
    // at the very end has nothing to escape and is copied as it is.
    if (f.patterns && c == '\\' && *s) {
      c = *s++;
      c = c == 'f' ? '\f' : c == 't' ? '\t' : c;
    }
    *out++ = c;
  }
  *out = 0;
}

// Replaces the marked match: 1 done, 0 refused (nothing lost; a message
// was shown).
int ReplaceOne(VIEWRECORD* v) {
  // Works on the marked block, so a match must have been selected first. To replace "cat" at
  // column 4 by "horse", the insert gives "horsecat" with the cursor at 9, and three deletions
  // there remove "cat". This relies on the insert leaving the cursor behind the new text.
  FINDSTATE& f = App().find;
  RefreshViewFields(v);
  LINERECORD* line = v->blockStartLine;
  uint16_t start = v->blockStartColumn;
  uint16_t length = uint16_t(v->blockEndColumn - start);
  // A copy of the old text for the undo record, made before anything changes so that lack of
  // memory costs nothing.
  auto* old = static_cast<char*>(xalloc(v->buffer, uint32_t(length) + 1));
  if (old == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  std::memcpy(old, line->text + start, length);
  old[length] = 0;
  DropBlock(v);
  v->cursorLine = line;
  v->cursorColumn = start;
  uint16_t n = uint16_t(std::strlen(f.preparedReplace));
  // An empty replacement skips the insert and goes straight to deleting.
  if (n > 0 && !InsertChars(f.preparedReplace, n)) {
    // Nothing was recorded, so the copy is freed here, with the same size it was allocated with.
    FreeSubBlock(v->buffer, old, uint32_t(length) + 1);
    return 0;
  }
  for (uint16_t k = 0; k < length; ++k) DeleteCharAtCursor();
  // From here on the copy belongs to the undo record and is not freed here. `n` tells how many new
  // characters stand in its place.
  RecordUndo(UNDO_REPLACED_TEXT, old, n);
  ++f.replaceCount;
  return 1;
}

void CountMessage() {
  FINDSTATE& f = App().find;
  char text[128];
  std::snprintf(text, sizeof(text),
                GetResString(f.replaceCount == 1 ? IDS_CHANGED_ONE : IDS_CHANGED_MANY),
                int(f.replaceCount));
  ShowStatusText(text, 1);
}

// Replaces from the cursor to the buffer's end and then puts cursor and mark back. The caller must
// have set the count and prepared the replacement.
void ReplaceAll(VIEWRECORD* v) {
  FINDSTATE& f = App().find;
  LINERECORD* cursorLine = v->cursorLine;
  uint16_t cursorColumn = v->cursorColumn;
  LINERECORD* markLine = v->markLine;
  uint16_t markColumn = v->markColumn;
  WaitCursor wait;
  for (;;) {
    int found = SearchFromCursor(false);
    if (found < 0) {
      BadPatternMessage();
      break;
    }
    if (!found) break;
    // Tested before the replacement, which drops the block and moves the cursor. With cursor and
    // mark together the match was empty.
    bool empty = v->cursorLine == v->markLine && v->cursorColumn == v->markColumn;
    // A refused replacement ends the run; those already made stay and are counted in the message.
    if (!ReplaceOne(v)) break;
    // Without the step an empty match would be found again at the same place for ever. In a
    // one-line buffer "abc", replacing the empty matches of "x@" by "-" gives "-a-b-c-", and the
    // failing step at the end stops the loop.
    if (empty && !StepRight()) break;
  }
  if (f.replaceCount) {
    CountMessage();
    // The whole run counts as one change here, however many places it touched.
    ++v->buffer->changesSinceAutosave;
  } else {
    ShowStatusMessage(IDS_PATTERN_NOT_FOUND, 1);
  }
  DropBlock(v);
  v->cursorLine = cursorLine;
  v->cursorColumn = cursorColumn;
  v->markLine = markLine;
  v->markColumn = markColumn;
  // The saved columns date from before the replacing, and their lines may have become shorter.
  ClampCursorAndMark(v);
  v->dirty |= VIEW_RENUMBER | VIEW_NEW_DIRTY;
}

// ---- the Confirm Replacement window
void CloseConfirm(HWND dialog) {
  EditorState& a = App();
  // Without a view there is nothing to tidy, and just the window is closed.
  if (VIEWRECORD* v = a.currentView) {
    DropBlock(v);
    ClampCursorAndMark(v);
    v->dirty |= VIEW_REPAINT;
    UpdateView();
  }
  // The state is cleared before the window goes, so nothing keeps its handle or believes a
  // replacement is still running.
  a.find.replacing = 0;
  if (a.modelessDialog == dialog) a.modelessDialog = 0;
  DestroyWindow(dialog);
}

// Searches the next occurrence: shown and the window stays, or the end.
void ConfirmNext(HWND dialog) {
  EditorState& a = App();
  FINDSTATE& f = a.find;
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) {
    CloseConfirm(dialog);
    return;
  }
  // Remembered so that the cursor returns here when no further match exists.
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn;
  int found = SearchFromCursor(false);
  // The match is now marked, and that block is what the next Yes replaces.
  if (found > 0) {
    v->dirty |= VIEW_SHOWCURSOR;
    UpdateView();
    return;
  }
  v->cursorLine = line;
  v->cursorColumn = column;
  // The count covers all replacements since `replace` began. A negative search result ends the
  // window in the same way as a miss.
  if (f.replaceCount)
    CountMessage();
  else
    ShowStatusMessage(IDS_NO_MORE_OCCURRENCES, 1);
  CloseConfirm(dialog);
}

void ConfirmText(HWND dialog) {
  bool all = IsDlgButtonChecked(dialog, IDC_REPLACE_ALL) != 0;
  SetDlgItemText(dialog, IDC_CONFIRM_TEXT,
                 GetResString(all ? IDS_REPLACE_ALL_Q : IDS_REPLACE_THIS));
}

BOOL CALLBACK ConfirmProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  EditorState& a = App();
  // Read afresh for each message: the window is modeless, so the current view may change or vanish
  // while it is open.
  VIEWRECORD* v = a.currentView;
  switch (msg) {
    case WM_INITDIALOG: {
      RECT frame, own;
      GetWindowRect(a.frame, &frame);
      GetWindowRect(dialog, &own);
      int x = frame.left + ((frame.right - frame.left) - (own.right - own.left)) / 2;
      SetWindowPos(dialog, 0, x, frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ConfirmText(dialog);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      // The position is scaled from the dialog base units, so it follows the system font: units of
      // 8 by 16 give x = 8 * 11 / 2 = 44 and y = 16 * 3 / 16 = 3.
      LONG base = GetDialogBaseUnits();
      DrawIcon(dc, LOWORD(base) * 11 / 2, HIWORD(base) * 3 / 16, LoadIcon(0, IDI_QUESTION));
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDC_REPLACE_ALL:
          ConfirmText(dialog);
          return TRUE;
        case IDYES: {
          // The block may have been dropped since it was shown; then there is nothing to replace.
          if (v == nullptr || !v->blockMarked) {
            CloseConfirm(dialog);
            return TRUE;
          }
          if (IsDlgButtonChecked(dialog, IDC_REPLACE_ALL)) {
            // The shown occurrence is the first of all.
            CursorToBlockStart(v);
            // The search includes the cursor's column, so it meets the shown occurrence again. The
            // count goes on from the replacements already confirmed one by one.
            ReplaceAll(v);
            CloseConfirm(dialog);
            return TRUE;
          }
          // Must be worked out first, because `ReplaceOne` drops the block and moves the cursor.
          bool empty = v->cursorLine == v->markLine && v->cursorColumn == v->markColumn;
          if (!ReplaceOne(v)) {
            CloseConfirm(dialog);
            return TRUE;
          }
          // One character on after an empty match (at the buffer's end
          // the next search finds nothing).
          if (empty) StepRight();
          ConfirmNext(dialog);
          return TRUE;
        }
        case IDNO:
          // With Replace All ticked, the question is about all occurrences, so No ends the whole
          // run.
          if (IsDlgButtonChecked(dialog, IDC_REPLACE_ALL) || v == nullptr) {
            CloseConfirm(dialog);
            return TRUE;
          }
          CursorToBlockStart(v);
          // Moves on one character, not past the match, so overlapping matches are offered: after
          // No to "aa" at column 0 of "aaa", column 1 comes next.
          StepRight();
          ConfirmNext(dialog);
          return TRUE;
        case IDCANCEL:
          CloseConfirm(dialog);
          return TRUE;
      }
      break;
    case WM_CLOSE:
      CloseConfirm(dialog);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void CloseConfirmWindow() {
  // Other modeless windows share the same handle, so the flag is needed to tell that it is the
  // confirm window.
  EditorState& a = App();
  if (a.find.replacing && a.modelessDialog) CloseModelessDialog();
}

int find() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) return 0;
  int answer = RunModalDialog(MAKEINTRESOURCE(IDD_FIND), FindDialogProc, a.frame);
  if (answer != IDOK && answer != IDC_FIND_PREVIOUS) return 0;
  bool backwards = answer == IDC_FIND_PREVIOUS;
  if (a.find.searchText[0] == 0) {
    ShowStatusMessage(IDS_NO_PATTERN, 1);
    return 0;
  }
  // A backward search tries the cursor's own column too, so starting at the block's start would
  // find the marked match again. The position is recorded before the cursor moves.
  if (backwards && v->blockMarked) {
    RecordUndo(UNDO_POSITION, nullptr, 0);
    CursorToBlockStart(v);
    // From before the marked match, so that Previous walks up the file.
    StepLeft();
  }
  RecordUndo(UNDO_POSITION, nullptr, 0);
  return SearchOrRestore(v, backwards);
}

int find_again() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) return 0;
  if (a.find.searchText[0] == 0) {
    ShowStatusMessage(IDS_NO_PATTERN, 1);
    return 0;
  }
  bool backwards = a.find.backwards != 0;
  // The position before the step, needed because `SearchOrRestore` would put the cursor back just
  // to where the step left it.
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn;
  if (v->blockMarked) CursorToBlockStart(v);
  // Steps off the present match so that it is not found again. Going forward this is one character
  // past its start, so "aa" in "aaaa" is found at 0, 1 and 2. A failed step means the buffer's
  // edge and counts as a miss.
  if (!(backwards ? StepLeft() : StepRight())) {
    v->cursorLine = line;
    v->cursorColumn = column;
    ShowStatusMessage(IDS_PATTERN_NOT_FOUND, 1);
    return 0;
  }
  RecordUndo(UNDO_POSITION, nullptr, 0);
  if (!SearchOrRestore(v, backwards)) {
    v->cursorLine = line;
    v->cursorColumn = column;
    return 0;
  }
  return 1;
}

int replace() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) return 0;
  // There is one handle for the modeless window, so an open one has to go before the confirm
  // window can take its place.
  CloseModelessDialog();
  if (RunModalDialog(MAKEINTRESOURCE(IDD_REPLACE), FindDialogProc, a.frame) != IDOK) return 0;
  FINDSTATE& f = a.find;
  if (f.searchText[0] == 0) {
    ShowStatusMessage(IDS_NO_PATTERN, 1);
    return 0;
  }
  // Starting at the block's start lets text that was marked for the search count as the first
  // match.
  if (v->blockMarked) CursorToBlockStart(v);
  AddHistoryEntry(a.history[3], f.replaceText);
  // Compiled just to test it, so a bad pattern is reported before anything is recorded or changed.
  // The result is dropped; the search works from the pattern text.
  if (f.patterns) {
    PATTERNCODE code;
    if (!CompilePattern(f.searchText, &code)) {
      BadPatternMessage();
      return 0;
    }
  }
  // Once is enough for the whole run, but it has to follow the dialog, which sets both the text
  // and the pattern option.
  PrepareReplacement();
  RecordUndo(UNDO_POSITION, nullptr, 0);
  f.replaceCount = 0;
  if (f.replaceAll) {
    ReplaceAll(v);
    UpdateView();
    return 1;
  }
  // The first match must be marked before the window opens, because Yes acts on the marked block.
  if (SearchFromCursor(false) <= 0) {
    ShowStatusMessage(IDS_PATTERN_NOT_FOUND, 1);
    DropBlock(v);
    return 0;
  }
  v->dirty |= VIEW_SHOWCURSOR;
  UpdateView();
  HWND dialog = CreateDialog(a.instance, MAKEINTRESOURCE(IDD_CONFIRM), a.frame, ConfirmProc);
  if (dialog == 0) return 0;
  a.modelessDialog = dialog;
  // Marks the modeless window as the confirm window; `CloseConfirm` clears this again.
  f.replacing = 1;
  ShowWindow(dialog, SW_SHOWNORMAL);
  return 1;
}
