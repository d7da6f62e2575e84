// Editing primitives on the current view and buffer: marking a change,
// inserting characters and splitting a line.
#include <cstring>

#include "wbedit.h"

namespace {

// Room an insertion leaves beyond the new length: (n + 32) rounded down
// to a multiple of 16.
uint32_t GrownCapacity(uint32_t n) { return (n + 32) & ~uint32_t(15); }

}  // namespace

void MarkBufferModified(uint16_t bits) {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  if (b == nullptr) return;
  b->needsCompile = 1;
  b->stateFlags |= BUF_MODIFIED;
  uint16_t extra = b->viewCount > 1 ? VIEW_REPAINT : 0;
  for (VIEWRECORD* v = a.viewList; v; v = v->next)
    if (v->buffer == b) v->dirty |= uint16_t(bits | extra);
}

int InsertChars(const char* text, uint16_t count) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (count == 0) return 1;
  if (v == nullptr || a.currentBuffer == nullptr || v->cursorLine == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  uint32_t length = line->textLength;
  uint32_t column = v->cursorColumn < length ? v->cursorColumn : length;
  uint32_t wanted = length + count;
  if (wanted > 0xFFFF) {
    OutOfMemoryMessage();
    return 0;
  }
  if (line->storedLength < wanted) {
    uint32_t capacity = GrownCapacity(wanted);
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    auto* piece = static_cast<char*>(xalloc(a.currentBuffer, capacity));
    if (piece == nullptr) {
      OutOfMemoryMessage();
      return 0;
    }
    std::memcpy(piece, line->text, column);
    std::memcpy(piece + column, text, count);
    std::memcpy(piece + column + count, line->text + column, length - column);
    FreeSubBlock(a.currentBuffer, line->text, line->storedLength);
    line->text = piece;
    line->storedLength = uint16_t(capacity);
  } else {
    std::memmove(line->text + column + count, line->text + column, length - column);
    std::memcpy(line->text + column, text, count);
  }
  line->textLength = uint16_t(wanted);
  v->cursorColumn = uint16_t(column + count);
  MarkBufferModified(VIEW_REPAINTLINE);
  return 1;
}

int SplitLineAtCursor() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  BUFFERRECORD* b = a.currentBuffer;
  if (v == nullptr || b == nullptr || v->cursorLine == nullptr) return 0;
  auto* fresh = static_cast<LINERECORD*>(xalloc(b, sizeof(LINERECORD)));
  if (fresh == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn < line->textLength ? v->cursorColumn : line->textLength;
  // The new line takes the rest of the same piece, without copying.
  LINERECORD r{};
  r.index = line->index + 1;
  r.text = line->text + column;
  r.textLength = uint16_t(line->textLength - column);
  r.storedLength = line->storedLength > column ? uint16_t(line->storedLength - column) : 0;
  r.previous = line;
  r.next = line->next;
  std::memcpy(fresh, &r, sizeof(r));
  if (line->next) line->next->previous = fresh;
  line->next = fresh;
  line->textLength = column;
  line->storedLength = column;
  v->cursorLine = fresh;
  v->cursorColumn = 0;
  ++b->lineCount;
  MarkBufferModified(VIEW_RENUMBER | VIEW_REPAINT | VIEW_SHOWCURSOR);
  return 1;
}
