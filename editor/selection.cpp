// The motion and selection key functions, the mouse (click, shift-click,
// drag with auto-scroll, double-click) and Goto Line. Plain motions drop a
// marked block; selecting motions anchor one at the cursor first.
#include "wbedit.h"

namespace {

// Null unless the current view has a cursor line and a buffer, so callers can use both untested.
// topLine is not covered: the functions here that read it test it themselves.
VIEWRECORD* View() {
  VIEWRECORD* v = App().currentView;
  return v && v->cursorLine && v->buffer ? v : nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Each key function starts with a position checkpoint; plain ones drop
// the block.
VIEWRECORD* Plain() {
  VIEWRECORD* v = View();
  if (v == nullptr) return nullptr;
  // The checkpoint comes before DropBlock, while the cursor and the block are still as the last
  // command left them.
  RecordUndo(UNDO_POSITION, nullptr, 0);
  DropBlock(v);
  return v;
}

// Counterpart of Plain for motions that extend a block. The mark has to be set before the caller
// moves the cursor, since the text between the two becomes the block.
VIEWRECORD* Selecting() {
  VIEWRECORD* v = View();
  if (v == nullptr) return nullptr;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  StartBlockMark(v, false);
  return v;
}

// Motions that use the window's geometry start from a cursor in view.
void GeometryFirst() {
  if (App().scrolledByScrollBar) KeepCursorVisible();
}

// In a word, steps past its end; elsewhere takes one step, which can cross to the next line. Then
// skips to the next word, but no further than the line end. In "foo  bar", columns 1 and 3 both
// lead to 5.
void WordRight(VIEWRECORD* v) {
  if (IsWordCharAtCursor()) {
    while (IsWordCharAtCursor()) StepRight();
  } else {
    StepRight();
  }
  while (v->cursorColumn < v->cursorLine->textLength && !IsWordCharAtCursor()) ++v->cursorColumn;
}

void WordLeft(VIEWRECORD* v) {
  bool atLineStart = v->cursorColumn == 0;
  // From column 0 the single step is the whole motion, so the cursor rests at the end of the line
  // before instead of running on to its last word.
  if (!StepLeft() || atLineStart) return;
  while (!IsWordCharAtCursor()) {
    if (v->cursorColumn == 0) {
      if (!StepLeft()) return;
      return;  // the line end reached by the step
    }
    --v->cursorColumn;
  }
  // Looks at the character before the cursor, so the loop ends on the word's first character. In
  // "foo bar", column 6 leads to 4 and column 4 to 0.
  while (v->cursorColumn > 0 && IsWordChar(v->cursorLine->text[v->cursorColumn - 1]))
    --v->cursorColumn;
}

// A run at the cursor of characters `in` takes, from its start to its end,
// as the block.
void SelectRun(VIEWRECORD* v, bool (*in)(char)) {
  while (v->cursorColumn > 0 && in(CharAtCursor())) --v->cursorColumn;
  // The loop above ends at column 0 inside the run or one character before it; only the second
  // case needs this step. In "ab  cd" from column 3 it stops at 1, so the block runs from 2 to 4.
  // Callers have already checked that the cursor is on such a character.
  if (!in(CharAtCursor())) ++v->cursorColumn;
  DropBlock(v);
  StartBlockMark(v, true);
  while (v->cursorColumn < v->cursorLine->textLength && in(CharAtCursor())) ++v->cursorColumn;
  v->dirty |= VIEW_REPAINTLINE;
}

bool IsWordCharC(char c) { return IsWordChar(c); }

// Both rows are included: rows 2 to 4 at height 16 give pixels 32 to 80. The right edge is the
// largest 16-bit coordinate, so the band spans the window at any width.
void InvalidateRows(VIEWRECORD* v, int from, int to) {
  int h = App().charHeight;
  RECT r = {0, int16_t(from * h), 32767, int16_t((to + 1) * h)};
  InvalidateRect(v->window, &r, FALSE);
}

// The text column of a client x, and its row.
int ColumnOfX(int x) {
  EditorState& a = App();
  int w = a.charWidth > 0 ? a.charWidth : 1;
  if (x < a.halfCharHeight) return 0;
  // Caret shape 2 takes the nearest gap between characters, the other shapes the character under
  // the pointer. With width 8 and half height 8, x = 21 gives (13 + 4) / 8 = 2 against 13 / 8 = 1.
  if (a.settings.caretShape == 2) return (x - a.halfCharHeight + w / 2) / w;
  return (x - a.halfCharHeight) / w;
}

int RowOfY(int y) {
  int h = App().charHeight > 0 ? App().charHeight : 1;
  // Integer division rounds toward zero, so y = -5 would give row 0; the explicit -1 tells
  // MouseDragTo that the pointer is above the window.
  return y < 0 ? -1 : y / h;
}

// The cursor on window row `row` at screen column `column` of the text
// shown; past the last line, the end of the buffer. False then.
bool CursorToRow(VIEWRECORD* v, int row, int column) {
  // The end-of-buffer test below compares line indexes, so pending renumbering has to be done
  // first.
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  uint32_t target = v->topLine->index + uint32_t(row < 0 ? 0 : row);
  LINERECORD* line = LinesForward(v->topLine, row);
  if (line->index != target) {
    v->cursorLine = line;
    v->cursorColumn = line->textLength;
    return false;
  }
  v->cursorLine = line;
  ColumnToOffset(column + v->horizontalOffset);
  return true;
}

// Drag above or below the window: scrolls until a mouse message waits.
// The first empty look after drawing returns at once; the second waits
// for time to move, so the scroll keeps the pace of the session's clock.
// The status bar shows each step: its paint would wait behind the loop.
bool MouseMessageWaiting() {
  if (App().statusBar) UpdateWindow(App().statusBar);
  MSG msg;
  // PM_NOREMOVE leaves the message in the queue for the normal message loop to handle.
  for (int look = 0; look < 2; ++look)
    if (PeekMessage(&msg, 0, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) return true;
  return false;
}

}  // namespace

int cursor_left() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  // A marked block collapses to its start and the cursor takes no further step. The start is read
  // after RefreshViewFields and before DropBlock.
  if (v->blockMarked) {
    RefreshViewFields(v);
    v->cursorLine = v->blockStartLine;
    v->cursorColumn = v->blockStartColumn;
    DropBlock(v);
  } else {
    StepLeft();
  }
  v->placement = 1;
  return 1;
}

int cursor_right() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  if (v->blockMarked) {
    RefreshViewFields(v);
    v->cursorLine = v->blockEndLine;
    v->cursorColumn = v->blockEndColumn;
    DropBlock(v);
  } else {
    StepRight();
  }
  v->placement = -1;
  return 1;
}

// Unlike in cursor_left, the block's edge is only the starting point: LineUp or LineDown still
// moves on from there.
static int VerticalMove(bool up) {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  GeometryFirst();
  if (v->blockMarked) {
    RefreshViewFields(v);
    v->cursorLine = up ? v->blockStartLine : v->blockEndLine;
    v->cursorColumn = up ? v->blockStartColumn : v->blockEndColumn;
    DropBlock(v);
    // The jump to the block's edge changes the column, so caretColumn is recomputed before the
    // move: expanded column 90 with horizontalOffset 20 gives 70.
    v->caretColumn =
        int16_t(ExpandedColumn(v, v->cursorLine, v->cursorColumn) - v->horizontalOffset);
    App().previousCommandFlags &= uint16_t(~CMD_VERTICAL);
  }
  if (up)
    LineUp();
  else
    LineDown();
  return 1;
}

int cursor_up() { return VerticalMove(true); }
int cursor_down() { return VerticalMove(false); }

int word_left() {
  VIEWRECORD* v = Plain();
  if (v) WordLeft(v);
  return v != nullptr;
}

int word_right() {
  VIEWRECORD* v = Plain();
  if (v) WordRight(v);
  return v != nullptr;
}

int select_word_left() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  WordLeft(v);
  v->dirty |= VIEW_REPAINT;
  return 1;
}

int select_word_right() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  WordRight(v);
  v->dirty |= VIEW_REPAINT;
  return 1;
}

int beginning_of_line() {
  VIEWRECORD* v = Plain();
  if (v) v->cursorColumn = 0;
  return v != nullptr;
}

int end_of_line() {
  VIEWRECORD* v = Plain();
  if (v) v->cursorColumn = v->cursorLine->textLength;
  return v != nullptr;
}

int select_to_bol() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  v->cursorColumn = 0;
  v->dirty |= VIEW_REPAINTLINE;
  return 1;
}

int select_to_eol() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  v->cursorColumn = v->cursorLine->textLength;
  v->dirty |= VIEW_REPAINTLINE;
  return 1;
}

int select_char_left() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  StepLeft();
  // A step within the line changes the highlight on that line alone; one that crosses a line end
  // affects two lines, so the whole view is repainted.
  v->dirty |= v->cursorLine == line ? VIEW_REPAINTLINE : VIEW_REPAINT;
  return 1;
}

int select_char_right() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  StepRight();
  v->dirty |= v->cursorLine == line ? VIEW_REPAINTLINE : VIEW_REPAINT;
  return 1;
}

static int SelectLine(bool up) {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  GeometryFirst();
  if (up)
    LineUp();
  else
    LineDown();
  // The highlight changes on the line left and the line reached, so a band around the caret row is
  // redrawn: caretRow 5 gives rows 4 to 7.
  InvalidateRows(v, v->caretRow - 1, v->caretRow + 2);
  v->dirty |= VIEW_REPAINTLINE;
  return 1;
}

int select_line_up() { return SelectLine(true); }
int select_line_down() { return SelectLine(false); }

int page_up() {
  VIEWRECORD* v = Plain();
  if (v == nullptr) return 0;
  GeometryFirst();
  PageUp();
  return 1;
}

int page_down() {
  VIEWRECORD* v = Plain();
  if (v == nullptr) return 0;
  GeometryFirst();
  PageDown();
  return 1;
}

int select_page_up() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  GeometryFirst();
  PageUp();
  return 1;
}

int select_page_down() {
  VIEWRECORD* v = Selecting();
  if (v == nullptr) return 0;
  GeometryFirst();
  PageDown();
  return 1;
}

static int WindowEdge(bool bottom) {
  VIEWRECORD* v = Plain();
  if (v == nullptr || v->topLine == nullptr) return 0;
  GeometryFirst();
  // Taken before cursorLine changes, so the cursor keeps its visual column on the new line even
  // where the tabs differ.
  int screen = ExpandedColumn(v, v->cursorLine, v->cursorColumn);
  v->cursorLine = bottom ? LinesForward(v->topLine, v->rows - 1) : v->topLine;
  ColumnToOffset(screen);
  return 1;
}

int top_of_window() { return WindowEdge(false); }
int bottom_of_window() { return WindowEdge(true); }

int beginning_of_buffer() {
  VIEWRECORD* v = Plain();
  if (v) BufferStart();
  return v != nullptr;
}

int end_of_buffer() {
  VIEWRECORD* v = Plain();
  if (v) BufferEnd();
  return v != nullptr;
}

int select_to_top() {
  VIEWRECORD* v = Selecting();
  if (v) BufferStart();
  return v != nullptr;
}

int select_to_end() {
  VIEWRECORD* v = Selecting();
  if (v) BufferEnd();
  return v != nullptr;
}

// The first call drops any old block and goes to the top, so the mark select_to_end sets falls
// there. The cursor finishes at the buffer's end.
int select_all() {
  beginning_of_buffer();
  return select_to_end();
}

static int ScrollOneLine(bool up) {
  VIEWRECORD* v = View();
  if (v == nullptr || v->topLine == nullptr) return 0;
  bool can = up ? v->cursorLine->next != nullptr : v->topLine->previous != nullptr;
  if (!can) {
    MessageBeep(0);
    return 0;
  }
  if (up) {
    // The cursor moves one line and the text scrolls one the other way, so the caret keeps its
    // window row. A marked block is dropped on the way.
    cursor_down();
    ScrollLinesUp(1);
  } else {
    cursor_up();
    ScrollLinesDown(1);
  }
  return 1;
}

int window_up() { return ScrollOneLine(true); }
int window_down() { return ScrollOneLine(false); }

int select_word() {
  VIEWRECORD* v = View();
  if (v == nullptr || !IsWordCharAtCursor()) return 0;
  SelectRun(v, IsWordCharC);
  return 1;
}

int select_line() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  // Marking upward from the start of the next line takes in the line break. The last line has no
  // next one, so only its text is marked, from end to start.
  if (v->cursorLine->next) {
    RecordUndo(UNDO_POSITION, nullptr, 0);
    DropBlock(v);
    v->cursorLine = v->cursorLine->next;
    v->cursorColumn = 0;
    return select_line_up();
  }
  end_of_line();
  return select_to_bol();
}

void MouseButtonDown(int x, int y, UINT keys) {
  VIEWRECORD* v = View();
  if (v == nullptr || v->topLine == nullptr) return;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  if (keys & MK_SHIFT) {
    // The mark is set at the old cursor, before CursorToRow moves it, so the block runs from there
    // to the click.
    StartBlockMark(v, false);
    v->dirty |= VIEW_REPAINT;
  } else {
    DropBlock(v);
  }
  int row = RowOfY(y);
  if (row < 0) row = 0;
  // A click does not scroll: row 30 in a 25-row window becomes 24.
  if (row > v->rows - 1) row = v->rows > 0 ? v->rows - 1 : 0;
  CursorToRow(v, row, ColumnOfX(x));
}

void MouseDragTo(int x, int y) {
  EditorState& a = App();
  VIEWRECORD* v = View();
  if (v == nullptr || v->topLine == nullptr) return;
  StartBlockMark(v, false);
  int column = ColumnOfX(x);
  int row = RowOfY(y);
  if (row < 0) {
    // Each pass scrolls two lines and puts the cursor on the top row, so the block grows with the
    // scroll until a mouse message waits or the current view changes.
    do {
      v->topLine = LinesBack(v->topLine, 2);
      CursorToRow(v, 0, column);
      v->dirty |= VIEW_REPAINT | VIEW_VSCROLL;
      UpdateView();
    } while (a.currentView == v && !MouseMessageWaiting());
    return;
  }
  if (row >= v->rows) {
    bool more = true;
    do {
      // Once the cursor is on the last line the window stops advancing, and a false result from
      // CursorToRow ends the loop with the cursor at the end of the text.
      if (v->cursorLine->next) v->topLine = LinesForward(v->topLine, 2);
      more = CursorToRow(v, v->rows - 1, column);
      v->dirty |= VIEW_REPAINT | VIEW_VSCROLL;
      UpdateView();
    } while (more && a.currentView == v && !MouseMessageWaiting());
    return;
  }
  if (row == v->caretRow && column == v->caretColumn) {
    a.keepScreenColumn = 1;
    return;
  }
  int oldRow = v->caretRow;
  CursorToRow(v, row, column);
  if (row == oldRow) {
    v->dirty |= VIEW_REPAINTLINE;
  } else {
    // The rows passed over change their highlight whichever way the drag went: 3 to 7 and 7 to 3
    // both redraw rows 3 to 7.
    InvalidateRows(v, oldRow < row ? oldRow : row, oldRow < row ? row : oldRow);
    UpdateWindow(v->window);
  }
}

void DoubleClickSelect() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  // On a character that is neither blank nor part of a word, select_word returns without touching
  // the block.
  if (IsBlank(CharAtCursor()))
    SelectRun(v, IsBlank);
  else
    select_word();
}

namespace {

BOOL CALLBACK GotoLineProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  EditorState& a = App();
  switch (msg) {
    case WM_INITDIALOG:
      KovUtilHelpSetContext(HELP_GOTOLINE, 0);
      SetDlgItemInt(dialog, IDC_GOTOLINE, a.gotoLineValue, FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK: {
          BOOL ok = FALSE;
          UINT n = GetDlgItemInt(dialog, IDC_GOTOLINE, &ok, FALSE);
          VIEWRECORD* v = View();
          // An empty or non-numeric field clears ok, and 0 is refused because typed line numbers
          // start at 1. The dialog stays open with the text selected for retyping.
          if (!ok || n == 0 || v == nullptr) {
            MessageBoxById(IDS_INVALID_LINE, 0, MB_ICONEXCLAMATION);
            SendDlgItemMessage(dialog, IDC_GOTOLINE, EM_SETSEL, 0, MAKELONG(0, 32767));
            SetFocus(GetDlgItem(dialog, IDC_GOTOLINE));
            return TRUE;
          }
          RecordUndo(UNDO_POSITION, nullptr, 0);
          // Turns the typed number into a zero-based index: 1 goes to line index 0.
          GotoLineNumber(n - 1);
          a.gotoLineValue = uint16_t(n);
          v->cursorColumn = 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_GOTOLINE_HELP:
          KovUtilHelpShowContext(dialog, HELP_GOTOLINE);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

int goto_line() {
  EditorState& a = App();
  if (View() == nullptr) return 0;
  // Done before the dialog opens, so the block is gone after Cancel too.
  DropBlock(a.currentView);
  return RunModalDialog(MAKEINTRESOURCE(IDD_GOTOLINE), GotoLineProc, a.frame) == IDOK;
}
