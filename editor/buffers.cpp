// Buffers, line records and the block sub-allocator.
#include <cstring>

#include "wbedit.h"

namespace {

// Byte views of the packed records: whole-record reads and writes go
// through memcpy, so a piece may start at any offset.
FREEPIECE ReadPiece(const void* p) {
  FREEPIECE f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

// The record is written over the first bytes of the free piece itself, so the free list needs no
// memory of its own and what the piece held there is lost.
void WritePiece(void* p, uint16_t size, FREEPIECE* next) {
  FREEPIECE f;
  f.size = size;
  f.next = next;
  std::memcpy(p, &f, sizeof(f));
}

// The payload starts right behind the block header, and the header's used count is measured from
// here.
uint8_t* BlockBytes(XALLOCBLOCK* block) {
  return reinterpret_cast<uint8_t*>(block) + sizeof(XALLOCBLOCK);
}

}  // namespace

// The record gets a global block of its own that stays locked, so the returned pointer remains
// valid until FreeBufferBlock. Null means that the allocation or the lock failed, and nothing is
// left allocated then.
BUFFERRECORD* AllocBuffer() {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BUFFERRECORD));
  if (h == 0) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return nullptr;
  }
  BUFFERRECORD* b = new (p) BUFFERRECORD{};
  b->ownBlock = h;
  return b;
}

// Releases the record only. FreeBuffer has to run before this, because it reads the record to
// unlink it and to free what it owns.
void FreeBufferBlock(BUFFERRECORD* buffer) {
  if (buffer == nullptr) return;
  HGLOBAL h = buffer->ownBlock;
  GlobalUnlock(h);
  GlobalFree(h);
}

// Fills the record from the settings and appends it to the end of the buffer list. It must not be
// on the list already: the walk would then end at the buffer's own link and tie it to itself.
BUFFERRECORD* InitBuffer(BUFFERRECORD* buffer) {
  EditorState& a = App();
  const SETTINGSDATA& s = a.settings;
  // The handles are cleared without being freed, so a record that still owns blocks has to go
  // through FreeBuffer first.
  buffer->compiledCode = buffer->debugInfo = buffer->constants = 0;
  buffer->sourceText = buffer->extraCompilerBlock = 0;
  buffer->needsCompile = 1;
  buffer->sourceGiven = 0;
  if (s.autoIndent) {
    buffer->autoIndent = 1;
    buffer->optionFlags |= BUFOPT_AUTOINDENT;
  }
  if (s.expandTabs) buffer->optionFlags |= BUFOPT_EXPANDTABS;
  if (s.wordWrap && !a.basicMode) buffer->optionFlags |= BUFOPT_WORDWRAP;
  buffer->tabWidth = s.tabWidth;
  buffer->rightMargin = s.rightMargin;
  buffer->undoGroups = 0;
  buffer->lastAutosaveTick = GetTickCount();
  buffer->nextBuffer = nullptr;
  // Walking the address of each link lets an empty list and a filled one be handled alike, with no
  // special case for the first buffer.
  BUFFERRECORD** link = &a.bufferList;
  while (*link) link = &(*link)->nextBuffer;
  *link = buffer;
  return buffer;
}

// Gives back everything the record owns and takes it off the list, but leaves the record itself to
// FreeBufferBlock.
void FreeBuffer(BUFFERRECORD* buffer) {
  EditorState& a = App();
  for (HGLOBAL* h : {&buffer->compiledCode, &buffer->debugInfo, &buffer->constants,
                     &buffer->sourceText, &buffer->extraCompilerBlock}) {
    if (*h) GlobalFree(*h);
    *h = 0;
  }
  if (buffer->lockHandle > 0) _lclose(buffer->lockHandle);
  buffer->lockHandle = 0;
  for (BUFFERRECORD** link = &a.bufferList; *link; link = &(*link)->nextBuffer) {
    if (*link == buffer) {
      *link = buffer->nextBuffer;
      break;
    }
  }
  buffer->nextBuffer = nullptr;
  // Line records and their texts come from these blocks, so firstLine points to nothing valid
  // after this call and is cleared next.
  FreeAllSubBlocks(buffer);
  buffer->firstLine = nullptr;
  buffer->lineCount = 0;
  if (a.currentBuffer == buffer) a.currentBuffer = nullptr;
}

// Puts a new block at the front of the chain, where xalloc looks for space. Returns 0 on failure
// and leaves the chain as it was.
int AddSubBlock(BUFFERRECORD* buffer, uint32_t size) {
  // The usable-size field is 16-bit: refuse what it cannot describe before
  // anything is allocated.
  if (size > kMaxSubBlock) return 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + sizeof(XALLOCBLOCK));
  if (h == 0) return 0;
  void* p = GlobalLock(h);
  if (p == nullptr) {
    GlobalFree(h);
    return 0;
  }
  XALLOCBLOCK header;
  header.handle = h;
  header.older = buffer->blockChain;
  header.used = 0;
  header.usable = uint16_t(size);
  std::memcpy(p, &header, sizeof(header));
  buffer->blockChain = static_cast<XALLOCBLOCK*>(p);
  return 1;
}

// Hands out pieces without a size header, so the caller must remember the size and pass it to
// FreeSubBlock. A piece from the free list still holds old bytes, and sizes are not rounded, so a
// piece may start at an odd address.
void* xalloc(BUFFERRECORD* buffer, uint32_t size) {
  if (size == 0 || size > kMaxSubBlock) return nullptr;
  // Free list first: the smallest piece that still fits, an exact fit ends
  // the walk early.
  if (buffer->freeList && ReadPiece(buffer->freeList).size >= size) {
    FREEPIECE* best = nullptr;
    FREEPIECE* bestPrev = nullptr;
    FREEPIECE* prev = nullptr;
    for (FREEPIECE* p = buffer->freeList; p;) {
      FREEPIECE f = ReadPiece(p);
      // The list runs from largest to smallest, so the first piece that is too small ends the
      // search. With pieces of 64, 40 and 24 and a request of 30, best moves from 64 to 40 and the
      // 24 stops the walk.
      if (f.size < size) break;
      best = p;
      bestPrev = prev;
      if (f.size == size) break;
      prev = p;
      p = f.next;
    }
    FREEPIECE taken = ReadPiece(best);
    if (bestPrev) {
      FREEPIECE pf = ReadPiece(bestPrev);
      WritePiece(bestPrev, pf.size, taken.next);
    } else {
      buffer->freeList = taken.next;
    }
    // The piece is off the list by now, so the rest can be filed under its own smaller size. A
    // rest of kMinFreePiece bytes or less goes out with the piece and is not recorded.
    if (taken.size > size + kMinFreePiece)
      FreeSubBlock(buffer, reinterpret_cast<uint8_t*>(best) + size, taken.size - size);
    return best;
  }
  // Then the newest block; space left in older blocks is not used again.
  XALLOCBLOCK head{};
  if (buffer->blockChain) std::memcpy(&head, buffer->blockChain, sizeof(head));
  // The sum is made in 32 bits because the header fields have 16: 60000 + 10000 must compare as
  // 70000, not wrap to 4464.
  if (buffer->blockChain == nullptr || uint32_t(head.used) + size > head.usable) {
    // Rounds up to a multiple of 16: a request of 100 gives 115, and clearing the low four bits
    // leaves 112.
    uint32_t blockSize = (size + 15) & ~uint32_t(15);
    if (blockSize < kMinSubBlock) blockSize = kMinSubBlock;
    // A fresh block is never smaller than the request.
    if (!AddSubBlock(buffer, blockSize)) return nullptr;
    std::memcpy(&head, buffer->blockChain, sizeof(head));
  }
  uint8_t* piece = BlockBytes(buffer->blockChain) + head.used;
  head.used = uint16_t(head.used + size);
  std::memcpy(buffer->blockChain, &head, sizeof(head));
  return piece;
}

// Keeps the free list sorted from largest to smallest, which the search in xalloc depends on.
// Neighbouring pieces are not joined, and one below kMinFreePiece is dropped until its whole block
// is freed.
void FreeSubBlock(BUFFERRECORD* buffer, void* piece, uint32_t size) {
  if (piece == nullptr || size < kMinFreePiece || size > kMaxSubBlock) return;
  FREEPIECE* p = static_cast<FREEPIECE*>(piece);
  FREEPIECE* head = buffer->freeList;
  if (head == nullptr || size >= ReadPiece(head).size) {
    WritePiece(p, uint16_t(size), head);
    buffer->freeList = p;
    return;
  }
  // In front of the first piece that is not larger: the newest of equal
  // pieces comes first.
  FREEPIECE* prev = head;
  for (;;) {
    FREEPIECE pf = ReadPiece(prev);
    // Freeing 30 into a list of 64, 40 and 24 passes 64, stops at 40 because 24 follows, and goes
    // in between.
    if (pf.next == nullptr || ReadPiece(pf.next).size <= size) {
      WritePiece(p, uint16_t(size), pf.next);
      WritePiece(prev, pf.size, p);
      return;
    }
    prev = pf.next;
  }
}

// Invalidates every piece handed out for this buffer. The free list is emptied as well, since its
// records lie inside the blocks.
void FreeAllSubBlocks(BUFFERRECORD* buffer) {
  XALLOCBLOCK* b = buffer->blockChain;
  while (b) {
    XALLOCBLOCK head;
    // The header is copied out first because the link to the older block disappears with the
    // memory.
    std::memcpy(&head, b, sizeof(head));
    GlobalUnlock(head.handle);
    GlobalFree(head.handle);
    b = head.older;
  }
  buffer->blockChain = nullptr;
  buffer->freeList = nullptr;
}

// Takes two pieces, one for the record and one for its text, and gives the first back when the
// second fails. The caller has to link the line into the buffer.
LINERECORD* NewEmptyLine(BUFFERRECORD* buffer) {
  auto* line = static_cast<LINERECORD*>(xalloc(buffer, sizeof(LINERECORD)));
  if (line == nullptr) return nullptr;
  char* text = static_cast<char*>(xalloc(buffer, kEmptyLineText));
  if (text == nullptr) {
    FreeSubBlock(buffer, line, sizeof(LINERECORD));
    return nullptr;
  }
  // The whole record is written from a fresh one, since a reused piece still holds its former
  // contents.
  LINERECORD r{};
  r.text = text;
  std::memcpy(line, &r, sizeof(r));
  return line;
}

// Numbers the lines from 0 and takes the line count from the same walk, so both agree afterwards.
uint32_t RenumberLines() {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  if (b == nullptr) return 0;
  uint32_t n = 0;
  for (LINERECORD* l = b->firstLine; l; l = l->next) l->index = n++;
  b->lineCount = n;
  if (a.currentView) a.currentView->dirty &= uint16_t(~VIEW_RENUMBER);
  return n;
}

// Counts along the links instead of reading the stored indexes, so it also works before
// renumbering. Past the last line the result is null.
LINERECORD* LineByIndex(uint32_t n) {
  BUFFERRECORD* b = App().currentBuffer;
  if (b == nullptr) return nullptr;
  LINERECORD* l = b->firstLine;
  for (uint32_t i = 0; l && i < n; ++i) l = l->next;
  return l;
}

// Halves both values together until the count fits a signed 16-bit scroll bar, which keeps their
// proportion. A count of 100000 with top 40000 becomes 50000 and 20000, then 25000 and 10000.
void ScaleScrollRange(uint32_t count, uint32_t top, int16_t* maximum, int16_t* position) {
  if (count == 0) {
    *maximum = 32767;
    *position = 0;
    return;
  }
  while (count > 0x7FFF) {
    count >>= 1;
    top >>= 1;
  }
  if (top > count) top = count;
  *maximum = int16_t(count);
  *position = int16_t(top);
}

// Uses the stored line count and index, so RenumberLines has to come first when lines were added
// or removed. Only the second call redraws, which paints the bar once.
void SetVScrollRange() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr) return;
  int16_t maximum = 0, position = 0;
  ScaleScrollRange(v->buffer->lineCount, v->topLine ? v->topLine->index : 0, &maximum, &position);
  SetScrollRange(v->window, SB_VERT, 0, maximum, FALSE);
  SetScrollPos(v->window, SB_VERT, position, TRUE);
  v->dirty &= uint16_t(~VIEW_VSCROLL);
}

void SetHScrollRange(VIEWRECORD* view) {
  if (view == nullptr) return;
  int pos = view->horizontalOffset;
  if (pos > 512) pos = 512;
  if (pos < 0) pos = 0;
  SetScrollRange(view->window, SB_HORZ, 0, 512, FALSE);
  SetScrollPos(view->window, SB_HORZ, pos, TRUE);
}

void MakeCaret(HWND window) {
  EditorState& a = App();
  int width = a.charWidth, height = a.charHeight;
  switch (a.settings.caretShape) {
    case 0:
      break;
    case 1:
      height = 2 * GetSystemMetrics(SM_CYBORDER);
      break;
    default:  // 2, and any value the settings should not hold: the bar
      width = 2 * GetSystemMetrics(SM_CXBORDER);
      break;
  }
  CreateCaret(window, 0, width, height);
  // The blink time belongs to the whole system, not to this caret. With blinking off it is set to
  // 65535 milliseconds.
  SetCaretBlinkTime(a.settings.caretBlinks ? a.blinkTime : 65535);
}
