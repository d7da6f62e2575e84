// Blocks: marking and dropping, the block's text form, deleting a block
// with its undo record, and the key functions that delete by block.
#include <cstring>

#include "wbedit.h"

namespace {

// The cursor may stand beyond the end of the text: column 12 on a line of 5 characters becomes 5.
// This keeps sizes from going negative and copies inside the line.
uint16_t Cut(uint16_t column, const LINERECORD* line) {
  return line && column > line->textLength ? line->textLength : column;
}

VIEWRECORD* View() {
  VIEWRECORD* v = App().currentView;
  return v && v->cursorLine ? v : nullptr;
}

}  // namespace

// Counts without the closing zero and must agree with CopyBlockText. From column 2 of a
// 5-character line, over a line of 4, to column 3 gives (3 + 2) + (4 + 2) + 3 = 14.
uint32_t BlockTextSize(VIEWRECORD* view) {
  if (view == nullptr || !view->blockMarked) return 0;
  RefreshViewFields(view);
  const LINERECORD* start = view->blockStartLine;
  const LINERECORD* end = view->blockEndLine;
  uint32_t s = Cut(view->blockStartColumn, start), e = Cut(view->blockEndColumn, end);
  if (start == end) return e > s ? e - s : 0;
  uint32_t size = start->textLength - s + 2;
  for (const LINERECORD* l = start->next; l && l != end; l = l->next) size += l->textLength + 2u;
  return size + e;
}

// The destination needs BlockTextSize + 1 bytes, as no limit is checked here. Without a block it
// becomes an empty text.
void CopyBlockText(char* destination, VIEWRECORD* view) {
  char* out = destination;
  if (view && view->blockMarked) {
    RefreshViewFields(view);
    const LINERECORD* start = view->blockStartLine;
    const LINERECORD* end = view->blockEndLine;
    uint16_t s = Cut(view->blockStartColumn, start), e = Cut(view->blockEndColumn, end);
    if (start == end) {
      if (e > s) {
        std::memcpy(out, start->text + s, e - s);
        out += e - s;
      }
    } else {
      for (const LINERECORD* l = start; l; l = l->next) {
        uint16_t from = l == start ? s : 0;
        uint16_t to = l == end ? e : l->textLength;
        std::memcpy(out, l->text + from, size_t(to - from));
        out += to - from;
        // Leaves before the line break is added, since the end line contributes none.
        if (l == end) break;
        *out++ = '\r';
        *out++ = '\n';
      }
    }
  }
  *out = 0;
}

// With `always` an existing mark moves to the cursor; without it the mark stays and the block
// grows. The caret is hidden only when marking begins, because Windows counts the calls and
// DropBlock shows it just once.
void StartBlockMark(VIEWRECORD* view, bool always) {
  if (view == nullptr) return;
  if (!view->blockMarked) {
    view->markLine = view->cursorLine;
    view->markColumn = view->cursorColumn;
    view->blockMarked = 1;
    HideCaret(view->window);
  } else if (always) {
    view->markLine = view->cursorLine;
    view->markColumn = view->cursorColumn;
  }
}

void DropBlock(VIEWRECORD* view) {
  if (view == nullptr || !view->blockMarked) return;
  view->blockMarked = 0;
  view->dirty |= VIEW_REPAINT;
  ShowCaret(view->window);
}

void EndBlockMark() { DropBlock(App().currentView); }

int DeleteBlock() {
  EditorState& a = App();
  VIEWRECORD* v = View();
  if (v == nullptr || !v->blockMarked) return 0;
  RefreshViewFields(v);
  uint32_t size = BlockTextSize(v);
  if (size == 0) {
    DropBlock(v);
    return 0;
  }
  // The block stays marked and the text unchanged when it is too big.
  if (size >= kMaxBlockText) {
    MessageBeep(0);
    ShowStatusMessage(IDS_BLOCK_TOO_BIG, 1);
    return 0;
  }
  auto* text = static_cast<char*>(xalloc(a.currentBuffer, size + 1));
  if (text == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  CopyBlockText(text, v);
  // The text is recorded before it is deleted, while it can still be copied; if deleting fails,
  // the record is withdrawn so that undo cannot insert it twice.
  int recorded = RecordUndo(UNDO_DELETED_BLOCK, text, size);
  if (!DeleteBlockText(v)) {
    if (recorded) WithdrawUndo();
    return 0;
  }
  DropBlock(v);
  RecordUndo(UNDO_POSITION, nullptr, 0);
  ++a.currentBuffer->changesSinceAutosave;
  return 1;
}

void CancelBlock() {
  VIEWRECORD* v = View();
  if (v == nullptr || !v->blockMarked) return;
  // Recorded before the cursor moves, so undo knows the old position.
  RecordUndo(UNDO_POSITION, nullptr, 0);
  RefreshViewFields(v);
  v->cursorLine = v->blockStartLine;
  v->cursorColumn = Cut(v->blockStartColumn, v->cursorLine);
  DropBlock(v);
  v->dirty |= VIEW_SHOWCURSOR;
}

void ReplaceOrDropBlock(VIEWRECORD* view) {
  if (view == nullptr || !view->blockMarked) return;
  if (App().settings.replaceBlock)
    DeleteBlock();
  else
    CancelBlock();
}

// Returns the cursor to where marking began, which may be either end of the block, whereas
// CancelBlock goes to its start.
int unmark_block() {
  VIEWRECORD* v = View();
  if (v == nullptr || !v->blockMarked) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  DropBlock(v);
  // DropBlock clears only the flag, so the mark's line and column are still valid here.
  v->cursorLine = v->markLine;
  v->cursorColumn = Cut(v->markColumn, v->cursorLine);
  return 1;
}

int delete_to_eol() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  select_to_eol();
  return DeleteBlock();
}

int delete_line() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  DropBlock(v);
  RecordUndo(UNDO_POSITION, nullptr, 0);
  v->cursorColumn = 0;
  StartBlockMark(v, true);
  // Ending at column 0 of the next line takes the line break along. The last line has none after
  // it, so only its text goes, and if it is empty DeleteBlock returns 0.
  if (v->cursorLine->next) {
    v->cursorLine = v->cursorLine->next;
    v->cursorColumn = 0;
  } else {
    v->cursorColumn = v->cursorLine->textLength;
  }
  return DeleteBlock();
}
