// Typing and the editing keys: insert and overstrike, Tab, Enter with
// auto-indent, split, Backspace and Delete, word deletions, case changes
// and the time/date stamp. Each writes its undo records first and counts
// one change for autosave.
#include <cstring>

#include "wbedit.h"

namespace {

// Null unless there is a cursor line and a buffer, so callers test the view alone and then use
// both freely.
VIEWRECORD* View() {
  VIEWRECORD* v = App().currentView;
  return v && v->cursorLine && v->buffer ? v : nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Held to 1 to 16, so that the column arithmetic never divides by zero: a width of 0 counts as 1,
// and 40 as 16.
int TabOf(const VIEWRECORD* v) {
  int tab = v->buffer->tabWidth;
  return tab < 1 ? 1 : tab > 16 ? 16 : tab;
}

void CountChange() {
  if (BUFFERRECORD* b = App().currentBuffer) ++b->changesSinceAutosave;
}

// Inserts one character with its undo record; the record goes again when
// the line refuses it.
int InsertRecorded(char c) {
  // The record must hold the state before the insertion. RecordUndo answers 0 when it kept
  // nothing, and withdrawing then would take away an older, unrelated record.
  int recorded = RecordUndo(UNDO_INSERTED_CHAR, nullptr, 0);
  if (InsertChar(c)) return 1;
  if (recorded) WithdrawUndo();
  return 0;
}

// Joins the next line at the cursor with its undo record.
int JoinRecorded() {
  int recorded = RecordUndo(UNDO_JOINED, nullptr, 0);
  if (JoinNextLine()) {
    // The lines below have moved up by one, and undo records name lines by index.
    RenumberLines();
    return 1;
  }
  if (recorded) WithdrawUndo();
  return 0;
}

// The record picks up the character under the cursor, so it has to be written before the deletion.
int DeleteRecorded() {
  int recorded = RecordUndo(UNDO_DELETED_CHAR, nullptr, 0);
  if (DeleteCharAtCursor()) return 1;
  if (recorded) WithdrawUndo();
  return 0;
}

// Mode 2 bars raising and mode 1 bars lowering, so mode 3 does both: 'a' becomes 'A' and 'A'
// becomes 'a'. Characters outside A to Z and a to z stay as they are.
char Converted(char c, int mode) {
  bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
  if (lower && mode != 2) return char(c - 'a' + 'A');
  if (upper && mode != 1) return char(c - 'A' + 'a');
  return c;
}

// Changes the case of the character at the cursor (mode 1 upper, 2
// lower, 3 swap), recorded as an overstruck character.
bool ChangeCaseAtCursor(VIEWRECORD* v, int mode) {
  LINERECORD* line = v->cursorLine;
  if (v->cursorColumn >= line->textLength) return false;
  char old = line->text[v->cursorColumn];
  char changed = Converted(old, mode);
  if (changed == old) return false;
  RecordUndo(UNDO_OVERSTRUCK, nullptr, 0);
  line->text[v->cursorColumn] = changed;
  MarkBufferModified(VIEW_REPAINTLINE);
  return true;
}

int ChangeCase(int mode) {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (!v->blockMarked) {
    ChangeCaseAtCursor(v, mode);
    CountChange();
    return 1;
  }
  // Being older than the records of the single characters, this one is undone after them and puts
  // the cursor and block back as they were.
  RecordUndo(UNDO_POSITION, nullptr, 0);
  RefreshViewFields(v);
  LINERECORD* cursorLine = v->cursorLine;
  uint16_t cursorColumn = v->cursorColumn;
  LINERECORD* end = v->blockEndLine;
  uint16_t endColumn = v->blockEndColumn;
  bool oneLine = v->blockStartLine == end;
  // ChangeCaseAtCursor and StepRight work on the view's own cursor, so it walks the block and is
  // put back afterwards.
  v->cursorLine = v->blockStartLine;
  v->cursorColumn = v->blockStartColumn;
  // A block end beyond the text is pulled back to it, so the loop can reach its end on the last
  // line.
  if (endColumn > end->textLength) endColumn = end->textLength;
  while (v->cursorLine != end || v->cursorColumn < endColumn) {
    ChangeCaseAtCursor(v, mode);
    if (!StepRight()) break;
  }
  v->cursorLine = cursorLine;
  v->cursorColumn = cursorColumn;
  v->dirty |= oneLine ? VIEW_REPAINTLINE : VIEW_REPAINT;
  CountChange();
  return 1;
}

}  // namespace

void TypeCharacter(char c) {
  EditorState& a = App();
  VIEWRECORD* v = View();
  if (v == nullptr) return;
  // This comes before the line and column are read, because deleting a block can change both.
  ReplaceOrDropBlock(v);
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn;
  bool typed;
  // A tab is overstruck only where it fills a single column. With a width of 8, one at column 7 is
  // replaced, since 8 % 8 is 0; at column 3 the character is inserted in front of it.
  if (a.overstrike && column < line->textLength &&
      !(line->text[column] == '\t' && (ExpandedColumn(v, line, column) + 1) % TabOf(v) != 0)) {
    RecordUndo(UNDO_OVERSTRUCK, nullptr, 0);
    line->text[column] = c;
    ++v->cursorColumn;
    MarkBufferModified(VIEW_REPAINTLINE);
    typed = true;
  } else {
    typed = InsertRecorded(c) != 0;
  }
  if (!typed) return;
  CountChange();
  WrapAfterTyping();
}

int tab_right() {
  EditorState& a = App();
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  int tab = TabOf(v);
  if (a.overstrike && v->cursorColumn < v->cursorLine->textLength) {
    RecordUndo(UNDO_POSITION, nullptr, 0);
    DropBlock(v);
    int screen = ExpandedColumn(v, v->cursorLine, v->cursorColumn);
    // The next stop strictly to the right: with a width of 8, column 10 gives 10 + 8 - 2 = 16, and
    // column 16 gives 24.
    int stop = screen + tab - screen % tab;
    ColumnToOffset(stop);
    // Moving over existing text changes nothing, so no change is counted. When the cursor did not
    // land on the stop, the code below inserts blanks or a tab instead.
    if (ExpandedColumn(v, v->cursorLine, v->cursorColumn) == stop) return 1;
  }
  if (v->blockMarked) {
    if (a.settings.replaceBlock) {
      DeleteBlock();
    } else {
      RecordUndo(UNDO_POSITION, nullptr, 0);
      DropBlock(v);
    }
  }
  if (v->buffer->optionFlags & BUFOPT_EXPANDTABS) {
    // The test comes last so that a cursor already on a stop still moves on, from 16 to 24 with a
    // width of 8. A refused blank ends the loop.
    do {
      if (!InsertRecorded(' ')) break;
    } while (ExpandedColumn(v, v->cursorLine, v->cursorColumn) % tab != 0);
  } else {
    InsertRecorded('\t');
  }
  CountChange();
  return 1;
}

int enter() {
  EditorState& a = App();
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  ReplaceOrDropBlock(v);
  if (v->topLine && v->rows > 0 && v->topLine->next &&
      v->cursorLine->index == v->topLine->index + uint32_t(v->rows - 1)) {
    v->topLine = v->topLine->next;
    v->dirty |= VIEW_REPAINT | VIEW_VSCROLL;
  }
  BUFFERRECORD* b = v->buffer;
  // In overstrike mode Enter just goes to the next line; on the last line there is none, so the
  // line is split as in insert mode.
  if (a.overstrike && v->cursorLine->next) {
    RecordUndo(UNDO_POSITION, nullptr, 0);
    v->cursorLine = v->cursorLine->next;
    v->cursorColumn = 0;
    if (b->autoIndent)
      while (IsBlank(CharAtCursor())) ++v->cursorColumn;
    v->dirty |= VIEW_SHOWCURSOR;
  } else if (b->autoIndent) {
    LINERECORD* line = v->cursorLine;
    uint16_t n = 0;
    while (n < line->textLength && n < sizeof(a.indentBuffer) - 1 && IsBlank(line->text[n])) {
      a.indentBuffer[n] = line->text[n];
      ++n;
    }
    // A cursor past the text counts as at its end; otherwise the subtraction below would go
    // negative and turn into a huge unsigned number.
    uint16_t column = v->cursorColumn < line->textLength ? v->cursorColumn : line->textLength;
    // The new line will hold the text after the cursor plus the indent. Testing this before the
    // record is written leaves nothing to withdraw.
    if (uint32_t(line->textLength - column) + n > kMaxLineChars) {
      OutOfMemoryMessage();
      return 0;
    }
    // The record carries the indent's length, which tells undo how many characters to delete after
    // joining the lines again.
    int recorded = RecordUndo(UNDO_INDENTED_BREAK, nullptr, n);
    if (!SplitLineAtCursor()) {
      if (recorded) WithdrawUndo();
      return 0;
    }
    InsertChars(a.indentBuffer, n);
    RenumberLines();
    // The blanks that followed the split point go.
    RecordUndo(UNDO_POSITION, nullptr, 0);
    // Splitting after "foo" in "foo   bar" would otherwise leave three blanks behind the copied
    // indent. The cursor runs over them from the mark, and DeleteBlock takes out the stretch
    // between.
    StartBlockMark(v, true);
    while (v->cursorColumn < v->cursorLine->textLength && IsBlank(CharAtCursor()))
      ++v->cursorColumn;
    DeleteBlock();
  } else {
    int recorded = RecordUndo(UNDO_LINE_BREAK, nullptr, 0);
    if (!SplitLineAtCursor() && recorded) WithdrawUndo();
  }
  CountChange();
  return 1;
}

int split_line() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  int recorded = RecordUndo(UNDO_SPLIT, nullptr, 0);
  if (!SplitLineAtCursor()) {
    if (recorded) WithdrawUndo();
    return 0;
  }
  // The split leaves the cursor at the start of the new line; one step back returns it to the end
  // of the upper one.
  StepLeft();
  CountChange();
  return 1;
}

int backspace() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->blockMarked) return DeleteBlock();
  // The records below are written after the step left, so this one is what brings the cursor back
  // to where it stood.
  RecordUndo(UNDO_POSITION, nullptr, 0);
  // Noted before StepLeft, which from column 0 goes to the end of the previous line, where the two
  // lines must be joined.
  bool atLineStart = v->cursorColumn == 0;
  if (!StepLeft()) return 0;
  if (atLineStart) {
    if (!JoinRecorded()) StepRight();  // refused: the cursor goes back
  } else {
    DeleteRecorded();
  }
  CountChange();
  return 1;
}

int delete_char() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->blockMarked) return DeleteBlock();
  if (v->cursorColumn >= v->cursorLine->textLength)
    JoinRecorded();
  else
    DeleteRecorded();
  CountChange();
  return 1;
}

// Marks at the cursor, moves past the word or one other character, then past blanks on that line,
// and deletes the block. From the "f" of "foo  bar" this removes "foo  ".
int delete_word_right() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  DropBlock(v);
  StartBlockMark(v, true);
  if (IsWordCharAtCursor()) {
    while (IsWordCharAtCursor()) StepRight();
  } else {
    StepRight();
  }
  while (v->cursorColumn < v->cursorLine->textLength && IsBlank(CharAtCursor())) ++v->cursorColumn;
  return DeleteBlock();
}

int delete_word_left() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->cursorColumn == 0) return backspace();
  RecordUndo(UNDO_POSITION, nullptr, 0);
  DropBlock(v);
  StartBlockMark(v, true);
  StepLeft();
  if (IsWordCharAtCursor()) {
    while (v->cursorColumn > 0 && IsWordCharAtCursor()) --v->cursorColumn;
    // The walk stops on the character before the word, which must stay. In "ab cd" with the cursor
    // at 5 it goes to 4, then back to the blank at 2, and steps to 3, so "cd" goes.
    if (!IsWordCharAtCursor()) ++v->cursorColumn;
  } else {
    while (v->cursorColumn > 0 && IsBlank(CharAtCursor())) --v->cursorColumn;
    // Likewise here: if the blanks end at a word, its last character is kept.
    if (IsWordCharAtCursor()) ++v->cursorColumn;
  }
  return DeleteBlock();
}

int toggle_insert() {
  App().overstrike ^= 1;
  return 1;
}

int toggle_wordwrap() {
  BUFFERRECORD* b = App().currentBuffer;
  if (b == nullptr) return 0;
  b->optionFlags ^= BUFOPT_WORDWRAP;
  return 1;
}

int uppercase() { return ChangeCase(1); }
int lowercase() { return ChangeCase(2); }
int change_case() { return ChangeCase(3); }

int stamp() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  ReplaceOrDropBlock(v);
  char text[64];
  StampText(text, sizeof(text));
  // Tested before inserting, so that a stamp too long for the line is not put in by half.
  if (!TextFitsAtCursor(text)) {
    OutOfMemoryMessage();
    return 0;
  }
  uint32_t count = InsertText(text);
  // Written after the insertion, unlike the other records: it needs the count, and undo deletes
  // backward from the cursor at the end of the text.
  RecordUndo(UNDO_INSERTED_TEXT, nullptr, count);
  CountChange();
  return 1;
}
