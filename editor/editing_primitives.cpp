// Editing primitives on the current view and buffer: marking a change,
// inserting and deleting characters, splitting and joining lines, deleting
// a line record, and the positions of the other views on the buffer.
#include <cstring>

#include "wbedit.h"

namespace {

// Room an insertion leaves beyond the new length: (n + 32) rounded down
// to a multiple of 16; a join or block deletion: (n + 16) rounded down.
uint32_t GrownCapacity(uint32_t n) { return (n + 32) & ~uint32_t(15); }
// Either result exceeds n, so the text fits and some room stays: for 100 characters a join takes
// 112 bytes, an insertion 128.
uint32_t JoinedCapacity(uint32_t n) { return (n + 16) & ~uint32_t(15); }

uint16_t Cut(uint16_t column, const LINERECORD* line) {
  return line && column > line->textLength ? line->textLength : column;
}

// Every view on the current buffer but `except` (null: every view).
template <typename Fn>
void ForViews(const VIEWRECORD* except, Fn fn) {
  EditorState& a = App();
  for (VIEWRECORD* v = a.viewList; v; v = v->next)
    if (v != except && v->buffer == a.currentBuffer) fn(v);
}

// A position (line, column) of a view, moved by `move` when it lies on
// `line`.
template <typename Move>
void MovePositions(VIEWRECORD* v, bool cursorToo, Move move) {
  if (cursorToo) move(v->cursorLine, v->cursorColumn);
  move(v->markLine, v->markColumn);
}

// Gives `line` a piece of `capacity` bytes holding its first `keep`
// characters; 0 when none can be had ("Insufficient memory").
int Regrow(LINERECORD* line, uint32_t capacity, uint32_t keep) {
  BUFFERRECORD* b = App().currentBuffer;
  auto* piece = static_cast<char*>(xalloc(b, capacity));
  if (piece == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  std::memcpy(piece, line->text, keep);
  // The old piece is freed with its old storedLength, so that field may change only afterwards.
  FreeSubBlock(b, line->text, line->storedLength);
  line->text = piece;
  line->storedLength = uint16_t(capacity);
  return 1;
}

}  // namespace

void MarkBufferModified(uint16_t bits) {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  if (b == nullptr) return;
  b->needsCompile = 1;
  b->stateFlags |= BUF_MODIFIED;
  // File compare holds on to line records and walks to them again when this count has moved.
  ++b->changeCount;
  uint16_t extra = b->viewCount > 1 ? VIEW_REPAINT : 0;
  for (VIEWRECORD* v = a.viewList; v; v = v->next)
    if (v->buffer == b) v->dirty |= uint16_t(bits | extra);
}

// Puts characters in at the cursor of the current view without looking for line breaks; InsertText
// does that. Returns 0 with the text unchanged, and 1 at once for a count of 0, without marking
// the buffer modified. The text must not lie in the line's own piece, which may be shifted before
// the copy.
int InsertChars(const char* text, uint16_t count) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (count == 0) return 1;
  if (v == nullptr || a.currentBuffer == nullptr || v->cursorLine == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  uint32_t length = line->textLength;
  uint32_t column = v->cursorColumn < length ? v->cursorColumn : length;
  uint32_t wanted = length + count;
  if (wanted > kMaxLineChars) {
    OutOfMemoryMessage();
    return 0;
  }
  if (line->storedLength < wanted) {
    uint32_t capacity = GrownCapacity(wanted);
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
    // The tail moves first and with memmove, since its old and new places can overlap and the new
    // text would overwrite it.
    std::memmove(line->text + column + count, line->text + column, length - column);
    std::memcpy(line->text + column, text, count);
  }
  line->textLength = uint16_t(wanted);
  v->cursorColumn = uint16_t(column + count);
  MarkBufferModified(VIEW_REPAINTLINE);
  return 1;
}

int InsertChar(char c) { return InsertChars(&c, 1); }

int DeleteCharAtCursor() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->cursorLine == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  uint16_t column = v->cursorColumn;
  if (column >= line->textLength) return 0;
  std::memmove(line->text + column, line->text + column + 1, line->textLength - column - 1u);
  --line->textLength;
  MarkBufferModified(VIEW_REPAINTLINE);
  // Other views keep their place in the text; the current view's mark may
  // not lie past the line's end.
  ForViews(nullptr, [&](VIEWRECORD* o) {
    // The character after the deleted one falls into its column, so only positions strictly behind
    // it shift: with column 5 deleted, 5 stays and 6 becomes 5.
    MovePositions(o, o != v, [&](LINERECORD*& l, uint16_t& c) {
      if (l == line && c > column) --c;
    });
  });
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
  // The bytes of the piece are divided at the column: with 64 stored, 40 used and a split at 10,
  // this line keeps 10 and the new one gets 30 characters in 54 bytes. Each part is later freed by
  // its own length.
  r.storedLength = line->storedLength > column ? uint16_t(line->storedLength - column) : 0;
  r.previous = line;
  r.next = line->next;
  std::memcpy(fresh, &r, sizeof(r));
  if (line->next) line->next->previous = fresh;
  line->next = fresh;
  line->textLength = column;
  // No spare room may stay here: the bytes behind the column now belong to the new line, so the
  // next insertion must take a piece of its own.
  line->storedLength = column;
  ForViews(nullptr, [&](VIEWRECORD* o) {
    MovePositions(o, o != v, [&](LINERECORD*& l, uint16_t& c) {
      // At a split in column 10, another view's position at 10 opens the new line, while the
      // current view's mark at 10 stays at the end of the old one. Behind it all move alike: 15
      // becomes 5 on the new line.
      if (l == line && c >= column && (o != v || c > column)) {
        l = fresh;
        c = uint16_t(c - column);
      }
    });
  });
  v->cursorLine = fresh;
  v->cursorColumn = 0;
  ++b->lineCount;
  MarkBufferModified(VIEW_RENUMBER | VIEW_REPAINT | VIEW_SHOWCURSOR);
  return 1;
}

// Appends the next line to the cursor's line and removes its record; the cursor stays. Both
// possible refusals, the length limit and a failed Regrow, come before the first change.
int JoinNextLine() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  BUFFERRECORD* b = a.currentBuffer;
  if (v == nullptr || b == nullptr || v->cursorLine == nullptr) return 0;
  LINERECORD* line = v->cursorLine;
  LINERECORD* next = line->next;
  if (next == nullptr) return 0;
  uint32_t length = line->textLength;
  uint32_t joined = length + next->textLength;
  if (joined > kMaxLineChars) {
    OutOfMemoryMessage();
    return 0;
  }
  if (line->storedLength < joined && !Regrow(line, JoinedCapacity(joined), length)) return 0;
  std::memmove(line->text + length, next->text, next->textLength);
  line->textLength = uint16_t(joined);
  // Positions on the next line now lie behind the old end of this one.
  ForViews(v, [&](VIEWRECORD* o) {
    if (o->topLine == next) o->topLine = line;
    MovePositions(o, true, [&](LINERECORD*& l, uint16_t& c) {
      if (l == next) {
        l = line;
        c = uint16_t(length + c);
      }
    });
  });
  if (v->markLine == next) {
    v->markLine = line;
    v->markColumn = uint16_t(length + v->markColumn);
  }
  if (v->topLine == next) v->topLine = line;
  DeleteLineRecord(next);
  if (b->lineCount) --b->lineCount;
  MarkBufferModified(VIEW_RENUMBER | VIEW_REPAINT);
  return 1;
}

// Unlinks and frees one record. The line count, the numbering and the modified mark are left to
// the callers.
void DeleteLineRecord(LINERECORD* line) {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  if (b == nullptr || line == nullptr) return;
  // What named the line moves to one that stays: the following line, or
  // the end of the previous one when it was the last.
  LINERECORD* to = line->next ? line->next : line->previous;
  uint16_t column = line->next || to == nullptr ? 0 : to->textLength;
  ForViews(nullptr, [&](VIEWRECORD* o) {
    if (o->topLine == line) o->topLine = to;
    MovePositions(o, true, [&](LINERECORD*& l, uint16_t& c) {
      if (l == line) {
        l = to;
        c = column;
      }
    });
    if (o->blockStartLine == line) o->blockStartLine = to;
    if (o->blockEndLine == line) o->blockEndLine = to;
  });
  if (b->firstLine == line) b->firstLine = line->next;
  if (line->previous) line->previous->next = line->next;
  if (line->next) line->next->previous = line->previous;
  // Both caches name a line by address, so they are dropped before its memory can be used again.
  if (a.lastReadLine == line) a.lastReadLine = nullptr;
  if (a.expandCache.line == line) a.expandCache.valid = false;
  FreeSubBlock(b, line->text, line->storedLength);
  FreeSubBlock(b, line, sizeof(LINERECORD));
}

// Deletes the block of a view on the current buffer: within one line by closing the gap, over
// several by joining the end line's rest to the start line. Returns 0 only before any text has
// changed.
int DeleteBlockText(VIEWRECORD* view) {
  EditorState& a = App();
  BUFFERRECORD* b = a.currentBuffer;
  if (view == nullptr || b == nullptr) return 0;
  RefreshViewFields(view);
  LINERECORD* start = view->blockStartLine;
  LINERECORD* end = view->blockEndLine;
  if (start == nullptr || end == nullptr) return 0;
  uint16_t s = Cut(view->blockStartColumn, start), e = Cut(view->blockEndColumn, end);
  if (start == end) {
    if (e <= s) {
      view->cursorLine = start;
      view->cursorColumn = s;
      return 1;
    }
    // In abcdefgh with s 2 and e 5, three characters go and fgh moves to column 2. Another view's
    // column 7 becomes 4 and its column 4 becomes 2.
    uint16_t gone = uint16_t(e - s);
    std::memmove(start->text + s, start->text + e, start->textLength - e);
    start->textLength = uint16_t(start->textLength - gone);
    view->cursorLine = start;
    view->cursorColumn = s;
    MarkBufferModified(VIEW_REPAINTLINE);
    ForViews(view, [&](VIEWRECORD* o) {
      MovePositions(o, true, [&](LINERECORD*& l, uint16_t& c) {
        if (l != start || c <= s) return;
        c = c >= e ? uint16_t(c - gone) : s;
      });
    });
    view->markColumn = Cut(view->markColumn, start);
    return 1;
  }
  uint32_t rest = uint32_t(end->textLength) - e;
  uint32_t joined = uint32_t(s) + rest;
  if (joined > kMaxLineChars) {
    OutOfMemoryMessage();
    return 0;
  }
  // The last step that can fail. Regrow keeps only s characters, as the rest of the start line is
  // in the block.
  if (start->storedLength < joined && !Regrow(start, JoinedCapacity(joined), s)) return 0;
  // Other views: a position inside the range goes to the block start, one
  // behind the end column of the end line moves onto the start line.
  RenumberLines();
  // Read after RenumberLines, because the range tests below compare index values.
  uint32_t si = start->index, ei = end->index;
  ForViews(view, [&](VIEWRECORD* o) {
    if (o->topLine && o->topLine->index > si && o->topLine->index <= ei) o->topLine = start;
    MovePositions(o, true, [&](LINERECORD*& l, uint16_t& c) {
      if (l == nullptr) return;
      uint32_t li = l->index;
      // With s 4 and e 6, column 9 of the end line becomes column 7 of the start line.
      if (li == ei && c >= e) {
        l = start;
        c = uint16_t(s + (c - e));
      } else if ((li > si && li <= ei) || (li == si && c > s)) {
        l = start;
        c = s;
      }
    });
    if (o->blockMarked && o->cursorLine == o->markLine && o->cursorColumn == o->markColumn) {
      o->blockMarked = 0;
      if (o->window) InvalidateRect(o->window, nullptr, FALSE);
    }
  });
  if (view->topLine && view->topLine->index > si && view->topLine->index <= ei)
    view->topLine = start;
  // The lines strictly between go; the end line's rest joins the start.
  while (start->next && start->next != end) {
    DeleteLineRecord(start->next);
    if (b->lineCount) --b->lineCount;
  }
  std::memmove(start->text + s, end->text + e, rest);
  start->textLength = uint16_t(joined);
  view->cursorLine = view->markLine = start;
  view->cursorColumn = view->markColumn = s;
  DeleteLineRecord(end);
  if (b->lineCount) --b->lineCount;
  // DeleteLineRecord has moved blockEndLine on to a neighbouring line, so the block fields are set
  // again, to an empty block.
  view->cursorLine = view->markLine = view->blockStartLine = view->blockEndLine = start;
  view->cursorColumn = view->markColumn = view->blockStartColumn = view->blockEndColumn = s;
  MarkBufferModified(VIEW_REPAINT | VIEW_SHOWCURSOR);
  RenumberLines();
  return 1;
}

// Dry run of InsertText's line lengths, changing nothing. The last piece also takes what stands
// behind the cursor: at column 10 of a 30-character line, ab, a break and cde give lines of 12 and
// 23.
bool TextFitsAtCursor(const char* text) {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr || text == nullptr) return false;
  const LINERECORD* line = v->cursorLine;
  uint32_t column = Cut(v->cursorColumn, line);
  uint32_t run = column;  // the line being built
  for (const char* p = text; *p; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (run > kMaxLineChars) return false;
      if (*p == '\r' && p[1] == '\n') ++p;
      run = 0;
      continue;
    }
    ++run;
  }
  return run + (line->textLength - column) <= kMaxLineChars;
}

// Returns the characters plus one for each line break, so ab, CR LF and c count 4;
// DeleteCharsForward counts the same way. On a failure the text already inserted stays and is
// counted.
uint32_t InsertText(const char* text) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || text == nullptr) return 0;
  uint32_t count = 0;
  const char* p = text;
  for (;;) {
    const char* run = p;
    while (*p && *p != '\r' && *p != '\n') ++p;
    // Runs go in by pieces a line can take.
    while (run < p) {
      uint32_t n = uint32_t(p - run);
      if (n > kMaxLineChars) n = kMaxLineChars;
      if (!InsertChars(run, uint16_t(n))) return count;
      run += n;
      count += n;
    }
    if (*p == 0) break;
    if (!SplitLineAtCursor()) return count;
    ++count;
    p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
  }
  MarkBufferModified(VIEW_REPAINT);
  return count;
}

// The cursor stays put. At a line's end the join counts as one character. Returns fewer than n at
// the end of the text or on a failure.
uint32_t DeleteCharsForward(uint32_t n) {
  VIEWRECORD* v = App().currentView;
  uint32_t done = 0;
  for (; v && done < n; ++done) {
    if (v->cursorColumn < v->cursorLine->textLength) {
      if (!DeleteCharAtCursor()) break;
    } else if (!JoinNextLine()) {
      break;
    }
  }
  return done;
}

// Steps left and deletes what it stepped over; a step that lands on a line's end has crossed a
// break, which the join removes.
uint32_t DeleteCharsBackward(uint32_t n) {
  VIEWRECORD* v = App().currentView;
  uint32_t done = 0;
  for (; v && done < n; ++done) {
    if (!StepLeft()) break;
    if (v->cursorColumn < v->cursorLine->textLength) {
      if (!DeleteCharAtCursor()) break;
    } else if (!JoinNextLine()) {
      break;
    }
  }
  return done;
}
