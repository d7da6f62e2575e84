// Cursor motion: steps by character, word, line, page and buffer, the goal
// column of vertical moves, paragraph starts and Goto Line.
#include "wbedit.h"

namespace {

// Moves the cursor of the current view through a linked list of lines, and does nothing when there
// is no view or cursor line. Motions change the cursor's line and column and mostly leave drawing
// to later by setting dirty bits. Vertical moves share a goal column in the editor state, which
// outlives single commands through the command flags. Comparisons by line index hold only while
// the lines are numbered, so paging down and going to a line renumber first when the view asks for
// it.
VIEWRECORD* View() {
  VIEWRECORD* v = App().currentView;
  return v && v->cursorLine ? v : nullptr;
}

// Kept within 1 to 16 because ColumnToOffset divides by it; without a buffer it is 8.
int TabOf(const VIEWRECORD* v) {
  int tab = v->buffer ? v->buffer->tabWidth : 8;
  return tab < 1 ? 1 : tab > 16 ? 16 : tab;
}

// The goal column: kept across consecutive vertical moves.
void ToGoalColumn(VIEWRECORD* v) {
  EditorState& a = App();
  // The goal is taken only at the first of several vertical moves. Crossing a short line therefore
  // does not lose it, and the next long line gets the cursor back at the old column.
  if (!(a.previousCommandFlags & CMD_VERTICAL))
    a.goalColumn = uint16_t(v->caretColumn + v->horizontalOffset);
  ColumnToOffset(a.goalColumn);
  a.commandFlags |= CMD_VERTICAL;
}

// With the top line at index 100 and 20 rows, this holds from index 119 on.
bool CaretOnLastRow(const VIEWRECORD* v) {
  return v->topLine &&
         v->cursorLine->index >= v->topLine->index + uint32_t(v->rows > 1 ? v->rows - 1 : 0);
}

// A held key that scrolls: the bar refresh waits for the key's release
// and the next scroll takes two lines.
void ScrolledByKey() {
  EditorState& a = App();
  a.keyboardScrollStep = 2;
  a.scrollBarInUse = 1;
}

void GoalGoto(VIEWRECORD* v, LINERECORD* line) {
  v->cursorLine = line;
  ToGoalColumn(v);
}

}  // namespace

// Stops at the last line instead of running off the end, so the result is null only for a null
// line. Zero or a negative count returns the line itself.
LINERECORD* LinesForward(LINERECORD* line, int n) {
  while (line && n-- > 0 && line->next) line = line->next;
  return line;
}

LINERECORD* LinesBack(LINERECORD* line, int n) {
  while (line && n-- > 0 && line->previous) line = line->previous;
  return line;
}

// A carriage return stands for the end of the line, and also for a missing view.
char CharAtCursor() {
  VIEWRECORD* v = View();
  if (v == nullptr || v->cursorColumn >= v->cursorLine->textLength) return '\r';
  return v->cursorLine->text[v->cursorColumn];
}

bool IsWordChar(char c) {
  if (c == 0) return false;
  for (const char* p = App().wordChars; *p; ++p)
    if (*p == c) return true;
  return false;
}

bool IsWordCharAtCursor() { return IsWordChar(CharAtCursor()); }

// Returns 0 only when nothing could move. From column 0 it goes to the end of the previous line,
// so the line break counts as one step.
int StepLeft() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  // A column beyond the text is first pulled back to the line's end.
  if (v->cursorColumn > v->cursorLine->textLength) v->cursorColumn = v->cursorLine->textLength;
  if (v->cursorColumn > 0) {
    --v->cursorColumn;
    return 1;
  }
  if (v->cursorLine->previous == nullptr) return 0;
  v->cursorLine = v->cursorLine->previous;
  v->cursorColumn = v->cursorLine->textLength;
  v->dirty |= VIEW_SHOWCURSOR;
  return 1;
}

int StepRight() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->cursorColumn < v->cursorLine->textLength) {
    ++v->cursorColumn;
    return 1;
  }
  if (v->cursorLine->next == nullptr) return 0;
  v->cursorLine = v->cursorLine->next;
  v->cursorColumn = 0;
  v->dirty |= VIEW_SHOWCURSOR;
  return 1;
}

// Finds the first offset whose screen column reaches the target, or the line's end. A tab can
// overshoot: with width 8, three letters and a tab, target 5 goes from column 3 to 8 and gives
// offset 4.
void ColumnToOffset(int column) {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  const LINERECORD* line = v->cursorLine;
  int tab = TabOf(v);
  int32_t screen = 0;
  uint16_t offset = 0;
  while (offset < line->textLength && screen < column) {
    screen = line->text[offset] == '\t' ? screen + tab - screen % tab : screen + 1;
    ++offset;
  }
  v->cursorColumn = offset;
  v->caretColumn = int16_t(screen - v->horizontalOffset);
}

// Takes a zero-based index and walks from the cursor line, so near targets are quick. Past the end
// the cursor still moves to the last line, but the result is 0.
int GotoLineNumber(uint32_t n) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr) return 0;
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  LINERECORD* line = v->cursorLine ? v->cursorLine : v->buffer->firstLine;
  if (line == nullptr) return 0;
  while (line->index < n && line->next) line = line->next;
  while (line->index > n && line->previous) line = line->previous;
  v->cursorLine = line;
  v->dirty |= VIEW_SHOWCURSOR;
  return line->index == n;
}

void LineUp() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  if (v->cursorLine->previous == nullptr) {
    MessageBeep(0);
    return;
  }
  // The scroll comes before the cursor moves, while the cursor line is still the top line.
  if (v->cursorLine == v->topLine) {
    ScrollLinesDown(App().keyboardScrollStep);
    ScrolledByKey();
  }
  GoalGoto(v, v->cursorLine->previous);
}

void LineDown() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  if (v->cursorLine->next == nullptr) {
    MessageBeep(0);
    return;
  }
  if (CaretOnLastRow(v)) {
    ScrollLinesUp(App().keyboardScrollStep);
    ScrolledByKey();
  }
  GoalGoto(v, v->cursorLine->next);
}

void PageUp() {
  VIEWRECORD* v = View();
  if (v == nullptr || v->topLine == nullptr) return;
  if (v->topLine->previous == nullptr) {
    BufferStart();
    return;
  }
  v->topLine = LinesBack(v->topLine, v->rows);
  // Counting from the new top line keeps the cursor on the same window row.
  GoalGoto(v, LinesForward(v->topLine, v->caretRow));
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT;
}

void PageDown() {
  VIEWRECORD* v = View();
  if (v == nullptr || v->topLine == nullptr) return;
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  // The difference is the number of lines from the top line to the end. With 100 lines, top index
  // 80 and 20 rows it is 20, so the end is already in the window and the cursor goes there.
  if (v->buffer->lineCount - v->topLine->index <= uint32_t(v->rows > 0 ? v->rows : 0)) {
    BufferEnd();
    return;
  }
  v->topLine = LinesForward(v->topLine, v->rows);
  GoalGoto(v, LinesForward(v->cursorLine, v->rows));
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT;
}

void BufferStart() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  v->cursorLine = v->topLine = v->buffer->firstLine;
  v->cursorColumn = 0;
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
}

// Leaves the top line alone and asks for the cursor to be shown through the dirty bits.
void BufferEnd() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  LINERECORD* line = v->cursorLine;
  while (line->next) line = line->next;
  v->cursorLine = line;
  v->cursorColumn = line->textLength;
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
}

void ParagraphStart() {
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  LINERECORD* line = v->cursorLine;
  while (line->previous && line->textLength == 0) line = line->previous;
  while (line->previous && line->textLength != 0) line = line->previous;
  // The upward walk ends on the empty line above the paragraph, so one step down reaches its first
  // line. If the buffer's first line has text, the walk stops there and no step is needed.
  if (line->textLength == 0 && line->next) line = line->next;
  v->cursorLine = line;
  v->cursorColumn = 0;
  v->dirty |= VIEW_SHOWCURSOR;
}
