// Cut, copy and paste through the clipboard (CF_TEXT), with the option to
// cut or copy the current line when nothing is marked.
#include <string>

#include "wbedit.h"

namespace {

// Moves text between the marked block and the clipboard, always working on the current view, which
// must have a buffer and a cursor line. Cut and copy choose between the marked block and, if the
// setting allows it, the whole cursor line; both ways end in copy_block, which builds the
// clipboard's memory block. Cutting deletes only after the copy succeeded, so a failed clipboard
// loses no text. Paste takes its own copy of the clipboard text and closes the clipboard before it
// touches the document.
VIEWRECORD* View() {
  VIEWRECORD* v = App().currentView;
  return v && v->cursorLine && v->buffer ? v : nullptr;
}

int NoBlock() {
  MessageBeep(0);
  ShowStatusMessage(IDS_NO_BLOCK, 1);
  return 0;
}

int TooBig() {
  MessageBeep(0);
  ShowStatusMessage(IDS_BLOCK_TOO_BIG, 1);
  return 0;
}

// The clipboard's text, at most up to its block's end; false when there
// is none or it is too big (shown).
bool ClipboardTextOf(HWND window, std::string* out) {
  if (!OpenClipboard(window)) return false;
  bool ok = false;
  HGLOBAL h = HGLOBAL(GetClipboardData(CF_TEXT));
  const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
  if (p) {
    DWORD size = GlobalSize(h);
    DWORD n = 0;
    while (n < size && n < kMaxPasteText && p[n]) ++n;
    // Reaching the limit counts as too big, so the longest accepted text has kMaxPasteText - 1
    // characters.
    if (n >= kMaxPasteText) {
      TooBig();
    } else {
      out->assign(p, n);
      ok = true;
    }
    // The clipboard owns this handle, so it is unlocked here but not freed.
    GlobalUnlock(h);
  }
  CloseClipboard();
  return ok;
}

}  // namespace

int copy_block() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (!v->blockMarked) return NoBlock();
  RefreshViewFields(v);
  uint32_t size = BlockTextSize(v);
  if (size >= kMaxBlockText) return TooBig();
  // The extra byte is zeroed with the rest and ends the text, as CF_TEXT requires.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 1);
  char* p = h ? static_cast<char*>(GlobalLock(h)) : nullptr;
  if (p == nullptr) {
    if (h) GlobalFree(h);
    OutOfMemoryMessage();
    return 0;
  }
  CopyBlockText(p, v);
  GlobalUnlock(h);
  // Copied only when the clipboard took the block.
  if (!OpenClipboard(v->window)) {
    GlobalFree(h);
    return 0;
  }
  EmptyClipboard();
  bool taken = SetClipboardData(CF_TEXT, h) != 0;
  CloseClipboard();
  // Once SetClipboardData succeeds the system owns the block, and freeing it here would destroy
  // the clipboard's contents. Only a refused block is still ours.
  if (!taken) GlobalFree(h);
  return taken ? 1 : 0;
}

// Marks the cursor line for a moment, lets copy_block do the work and then puts cursor and mark
// back, whatever the result.
int copy_line() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  LINERECORD* cursorLine = v->cursorLine;
  LINERECORD* markLine = v->markLine;
  uint16_t cursorColumn = v->cursorColumn, markColumn = v->markColumn;
  uint16_t marked = v->blockMarked;
  v->markLine = cursorLine;
  v->markColumn = 0;
  // Reaching to column 0 of the next line takes the line break along. The last line has none, so
  // the block stops at its end.
  if (cursorLine->next) {
    v->cursorLine = cursorLine->next;
    v->cursorColumn = 0;
  } else {
    v->cursorColumn = cursorLine->textLength;
  }
  v->blockMarked = 1;
  // An empty last line would give an empty block, so 0 is returned and the clipboard keeps what it
  // had.
  int copied = v->cursorLine == v->markLine && v->cursorColumn == 0 ? 0 : copy_block();
  v->cursorLine = cursorLine;
  v->cursorColumn = cursorColumn;
  v->markLine = markLine;
  v->markColumn = markColumn;
  v->blockMarked = marked;
  RefreshViewFields(v);
  return copied;
}

int copy() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->blockMarked) return copy_block();
  if (App().settings.cutLineWhenNone) return copy_line();
  return NoBlock();
}

int cut_block() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (!v->blockMarked) return NoBlock();
  if (!copy_block()) return 0;
  return DeleteBlock();
}

int cut_line() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  v->cursorColumn = 0;
  RecordUndo(UNDO_POSITION, nullptr, 0);
  // The mark is started at column 0 before the cursor moves on, so that the block spans the line.
  StartBlockMark(v, true);
  RecordUndo(UNDO_POSITION, nullptr, 0);
  if (v->cursorLine->next) {
    v->cursorLine = v->cursorLine->next;
    v->cursorColumn = 0;
  } else {
    v->cursorColumn = v->cursorLine->textLength;
  }
  return cut_block();
}

int cut() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  if (v->blockMarked) return cut_block();
  if (App().settings.cutLineWhenNone) return cut_line();
  return NoBlock();
}

int paste() {
  VIEWRECORD* v = View();
  if (v == nullptr) return 0;
  WaitCursor wait;
  std::string text;
  // The clipboard is read first, so a missing or oversized text leaves the marked block alone.
  if (!ClipboardTextOf(v->window, &text)) return 0;
  ReplaceOrDropBlock(v);
  // Refused before any text goes in when a line would grow too long.
  if (!TextFitsAtCursor(text.c_str())) return TooBig();
  uint32_t count = InsertText(text.c_str());
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  RecordUndo(UNDO_INSERTED_TEXT, nullptr, count);
  ++v->buffer->changesSinceAutosave;
  return 1;
}
