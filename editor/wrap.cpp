// Word wrap as text is typed and paragraph wrap. A line is never broken
// at column 0: a word longer than the margin stays whole.
#include "wbedit.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The start of the word before offset `from`: back over blanks, then back
// over the word.
uint16_t WordStartBefore(const LINERECORD* line, uint16_t from) {
  uint16_t c = from;
  while (c > 0 && IsBlank(line->text[c - 1])) --c;
  while (c > 0 && !IsBlank(line->text[c - 1])) --c;
  return c;
}

// Where the cursor line breaks for margin m when its text up to `from`
// reaches it: the first word start found below the margin, else the last
// one found before column 0; 0 when there is none.
uint16_t WrapPoint(const VIEWRECORD* v, uint16_t from, int m) {
  uint16_t c = from, last = 0;
  for (;;) {
    c = WordStartBefore(v->cursorLine, c);
    if (c == 0) return last;
    if (ExpandedColumn(v, v->cursorLine, c) < m) return c;
    last = c;
  }
}

// Breaks the cursor line at offset c (a line-break record first).
bool BreakAt(VIEWRECORD* v, uint16_t c) {
  int recorded = RecordUndo(UNDO_LINE_BREAK, nullptr, 0);
  v->cursorColumn = c;
  if (!SplitLineAtCursor()) {
    if (recorded) WithdrawUndo();
    return false;
  }
  RenumberLines();
  return true;
}

int Margin(const VIEWRECORD* v) { return v->buffer->rightMargin; }

// Wraps the cursor line (paragraph wrap); false when nothing more can
// change.
bool WrapOneLine(VIEWRECORD* v) {
  int m = Margin(v);
  for (;;) {
    v->cursorColumn = v->cursorLine->textLength;
    if (ExpandedColumn(v, v->cursorLine, v->cursorColumn) >= m) break;
    LINERECORD* next = v->cursorLine->next;
    if (next == nullptr) return false;
    if (next->textLength == 0) {
      v->cursorLine = next;
      v->cursorColumn = 0;
      return false;
    }
    LINERECORD* line = v->cursorLine;
    if (line->textLength != 0 && !IsBlank(line->text[line->textLength - 1])) {
      int recorded = RecordUndo(UNDO_INSERTED_CHAR, nullptr, 0);
      if (!InsertChar(' ')) {
        if (recorded) WithdrawUndo();
        return false;
      }
    }
    if (!delete_char() || v->cursorLine->next == next) return false;  // the join was refused
    RenumberLines();
  }
  RecordUndo(UNDO_POSITION, nullptr, 0);
  uint16_t c = WrapPoint(v, v->cursorColumn, m);
  if (c == 0 || c >= v->cursorLine->textLength) {
    if (v->cursorLine->next == nullptr) return false;
    v->cursorLine = v->cursorLine->next;
    v->cursorColumn = 0;
    return true;
  }
  return BreakAt(v, c);
}

}  // namespace

void WrapAfterTyping() {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr || v->buffer == nullptr) return;
  int m = Margin(v);
  if (!(v->buffer->optionFlags & BUFOPT_WORDWRAP) || m <= 0) return;
  uint16_t typed = v->cursorColumn;
  if (ExpandedColumn(v, v->cursorLine, typed) < m) return;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  uint16_t c = WrapPoint(v, typed, m);
  if (c == 0 || c == typed) return;
  if (!BreakAt(v, c)) {
    v->cursorColumn = typed;
    return;
  }
  RecordUndo(UNDO_POSITION, nullptr, 0);
  v->cursorColumn = uint16_t(typed - c);
  v->dirty |= VIEW_REPAINT;
}

int wrap_para() {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr || v->buffer == nullptr) return 0;
  BUFFERRECORD* b = v->buffer;
  if (!(b->optionFlags & BUFOPT_WORDWRAP) || Margin(v) <= 0) {
    MessageBoxById(IDS_NEED_WORDWRAP, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  uint16_t changes = b->changesSinceAutosave;
  ParagraphStart();
  // Each wrap either moves on to a later line or ends the paragraph.
  while (v->cursorLine->textLength != 0) {
    bool last = v->cursorLine->next == nullptr;
    LINERECORD* before = v->cursorLine;
    bool more = WrapOneLine(v);
    if (!more || (last && v->cursorLine == before)) {
      if (v->cursorLine->next == nullptr || v->cursorLine == before)
        v->cursorColumn = v->cursorLine->textLength;
      break;
    }
  }
  v->dirty |= VIEW_REPAINT | VIEW_SHOWCURSOR | VIEW_RENUMBER;
  b->changesSinceAutosave = uint16_t(changes + 1);
  return 1;
}
