// Undo: each buffer's history of undo records, grouped by the message that
// wrote them, trimmed to the Undo Levels setting, and taken back one group
// at a time.
#include <cstring>

#include "wbedit.h"

namespace {

constexpr uint32_t kRecordSize = sizeof(UNDORECORD);

// The size a kept text was taken with.
uint32_t TextPieceSize(const UNDORECORD* r) {
  if (r->text == nullptr) return 0;
  // A deleted block goes by its recorded count plus the closing zero, not by the string's length.
  if (r->kind == UNDO_DELETED_BLOCK) return r->count + 1;
  return uint32_t(std::strlen(r->text)) + 1;
}

void FreeRecord(BUFFERRECORD* b, UNDORECORD* r) {
  // The text goes first, since its size is worked out from the record.
  if (r->text) FreeSubBlock(b, r->text, TextPieceSize(r));
  FreeSubBlock(b, r, kRecordSize);
}

// Unlinks the newest record (the caller frees it).
UNDORECORD* TakeNewest(BUFFERRECORD* b) {
  UNDORECORD* r = b->undoNewest;
  if (r == nullptr) return nullptr;
  // The group count is left alone here; WithdrawUndo and undo() lower it when a whole group has
  // gone.
  b->undoNewest = r->older;
  if (b->undoNewest)
    b->undoNewest->newer = nullptr;
  else
    b->undoOldest = nullptr;
  if (b->undoCount) --b->undoCount;
  return r;
}

uint32_t LineIndexOf(const LINERECORD* line) { return line ? line->index : 0; }

// The line of a recorded index, the last line for one beyond the end.
LINERECORD* LineAt(uint32_t index) {
  uint32_t count = RenumberLines();
  return LineByIndex(count && index >= count ? count - 1 : index);
}

uint16_t ColumnWithin(const LINERECORD* line, uint16_t column) {
  return line && column > line->textLength ? line->textLength : column;
}

// Puts the cursor back on the recorded line and column.
void GotoRecorded(VIEWRECORD* v, uint32_t line, uint16_t column) {
  GotoLineNumber(line);
  v->cursorColumn = ColumnWithin(v->cursorLine, column);
}

void UndoOneRecord(BUFFERRECORD* b, VIEWRECORD* v) {
  UNDORECORD* r = TakeNewest(b);
  if (r == nullptr) return;
  // Records name lines by index, so the numbers must be current before the cursor can be placed.
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  GotoRecorded(v, r->cursorLine, r->cursorColumn);
  bool markedAgain = false;
  switch (r->kind) {
    case UNDO_INSERTED_CHAR:
      // The record was written before the insertion, so the recorded cursor stands right on the
      // inserted character.
      DeleteCharAtCursor();
      break;
    case UNDO_DELETED_CHAR:
      InsertChar(char(r->character));
      // InsertChar moves the cursor on; Delete had left it in front of the character.
      v->cursorColumn = ColumnWithin(v->cursorLine, r->cursorColumn);
      break;
    case UNDO_INSERTED_TEXT:
      // This kind is recorded with the cursor behind the text, hence backward.
      DeleteCharsBackward(r->count);
      break;
    case UNDO_DELETED_BLOCK: {
      // The text goes back at whichever end of the block came first.
      bool markFirst = r->markLine < r->cursorLine ||
                       (r->markLine == r->cursorLine && r->markColumn < r->cursorColumn);
      if (markFirst) GotoRecorded(v, r->markLine, r->markColumn);
      if (r->text) InsertText(r->text);
      RenumberLines();
      GotoRecorded(v, r->cursorLine, r->cursorColumn);
      // The mark is written on both sides of StartBlockMark, so that the recorded end holds
      // whatever that call does to it.
      v->markLine = LineAt(r->markLine);
      v->markColumn = ColumnWithin(v->markLine, r->markColumn);
      StartBlockMark(v, false);
      v->markLine = LineAt(r->markLine);
      v->markColumn = ColumnWithin(v->markLine, r->markColumn);
      v->dirty |= VIEW_REPAINT;
      // Keeps the state check below from marking a second time or dropping the block just
      // restored.
      markedAgain = true;
      break;
    }
    case UNDO_INDENTED_BREAK:
      // Joining first brings the indent right behind the cursor. "abc" and "    def" with a count
      // of 4 become "abc    def", and deleting 4 forward leaves "abcdef".
      JoinNextLine();
      DeleteCharsForward(r->count);
      RenumberLines();
      break;
    case UNDO_JOINED:
      SplitLineAtCursor();
      RenumberLines();
      GotoRecorded(v, r->cursorLine, r->cursorColumn);
      break;
    case UNDO_SPLIT:
    case UNDO_LINE_BREAK:
      JoinNextLine();
      RenumberLines();
      break;
    case UNDO_OVERSTRUCK:
      // At or past the end of the text there is no character to put back.
      if (v->cursorColumn < v->cursorLine->textLength) {
        v->cursorLine->text[v->cursorColumn] = char(r->character);
        MarkBufferModified(VIEW_REPAINTLINE);
      }
      break;
    case UNDO_REPLACED_TEXT:
      DeleteCharsBackward(r->count);
      if (r->text) InsertText(r->text);
      RenumberLines();
      GotoRecorded(v, r->cursorLine, r->cursorColumn);
      v->dirty |= VIEW_REPAINT;
      break;
  }
  // The edits above may have set the flag themselves, so it is put back afterwards to what it was
  // when the record was written.
  if (r->state & UNDOSTATE_MODIFIED)
    b->stateFlags |= BUF_MODIFIED;
  else
    b->stateFlags &= uint16_t(~BUF_MODIFIED);
  if (r->state & UNDOSTATE_BLOCK) {
    if (!markedAgain) {
      StartBlockMark(v, false);
      v->markLine = LineAt(r->markLine);
      v->markColumn = ColumnWithin(v->markLine, r->markColumn);
    }
    v->dirty |= VIEW_REPAINT;
  } else if (!markedAgain) {
    DropBlock(v);
  }
  if (r->state & UNDOSTATE_MACRO) v->dirty |= VIEW_REPAINT;
  v->dirty |= VIEW_SHOWCURSOR;
  // A position record moves the cursor without touching the text, so it is no change.
  if (r->kind != UNDO_POSITION) ++b->changesSinceAutosave;
  FreeRecord(b, r);
}

}  // namespace

// Takes over the text: it is either linked with the record or given back to the buffer's memory.
// The answer is 1 only when a record was linked, which is what permits WithdrawUndo.
int RecordUndo(uint16_t kind, char* text, uint32_t count) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  BUFFERRECORD* b = a.currentBuffer;
  auto giveBack = [&] {
    if (text && b) {
      // A throwaway record lets TextPieceSize work out the size by the same rule as for a linked
      // one.
      UNDORECORD probe{};
      probe.kind = kind;
      probe.text = text;
      probe.count = count;
      FreeSubBlock(b, text, TextPieceSize(&probe));
    }
    return 0;
  };
  if (a.settings.undoLevels == 0 || v == nullptr || b == nullptr || v->cursorLine == nullptr)
    return giveBack();
  if (kind == UNDO_CLEAR) {
    ClearUndo(b);
    return giveBack();
  }
  auto* r = static_cast<UNDORECORD*>(xalloc(b, kRecordSize));
  if (r == nullptr) {
    // A gap in the history would make later undos misapply: start afresh.
    ClearUndo(b);
    return giveBack();
  }
  // Stale line numbers stored here would send a later undo to the wrong line.
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  UNDORECORD rec{};
  rec.kind = kind;
  rec.group = b->undoGroup;
  // A group is counted once, with its first record in this buffer.
  if (b->undoNewest == nullptr || b->undoNewest->group != rec.group) ++b->undoGroups;
  a.lastUndoGroup = rec.group;
  rec.cursorLine = LineIndexOf(v->cursorLine);
  rec.cursorColumn = v->cursorColumn;
  rec.markLine = LineIndexOf(v->markLine);
  rec.markColumn = v->markColumn;
  // This is the character that undoing a deletion or an overstrike puts back, so those callers
  // record before they edit.
  rec.character = uint8_t(CharAtCursor());
  if (KovKrnlIsDbcsEnabled() && v->cursorColumn + 1u < v->cursorLine->textLength)
    rec.nextCharacter = uint8_t(v->cursorLine->text[v->cursorColumn + 1]);
  rec.state = uint8_t(((b->stateFlags & BUF_MODIFIED) ? UNDOSTATE_MODIFIED : 0) |
                      (v->blockMarked ? UNDOSTATE_BLOCK : 0));
  rec.text = text;
  rec.count = count;
  rec.older = b->undoNewest;
  std::memcpy(r, &rec, sizeof(rec));
  if (b->undoNewest)
    b->undoNewest->newer = r;
  else
    b->undoOldest = r;
  b->undoNewest = r;
  ++b->undoCount;
  // Whole groups go from the old end. With 3 levels, the first record of a fourth group pushes out
  // the oldest group. As 0 levels were turned away above, the group just written stays.
  TrimUndo(b, a.settings.undoLevels);
  return 1;
}

// Takes the newest record, whatever it is, so it belongs right after a RecordUndo that answered 1.
void WithdrawUndo() {
  BUFFERRECORD* b = App().currentBuffer;
  if (b == nullptr) return;
  UNDORECORD* r = TakeNewest(b);
  if (r == nullptr) return;
  // The group is gone only if the record now newest belongs to another one, or none is left.
  if ((b->undoNewest == nullptr || b->undoNewest->group != r->group) && b->undoGroups)
    --b->undoGroups;
  FreeRecord(b, r);
}

void ClearUndo(BUFFERRECORD* buffer) {
  if (buffer == nullptr) return;
  while (UNDORECORD* r = TakeNewest(buffer)) FreeRecord(buffer, r);
  buffer->undoNewest = buffer->undoOldest = nullptr;
  buffer->undoCount = 0;
  buffer->undoGroups = 0;
}

void TrimUndo(BUFFERRECORD* buffer, uint16_t levels) {
  if (buffer == nullptr) return;
  while (buffer->undoGroups > levels) {
    UNDORECORD* oldest = buffer->undoOldest;
    // With no records left but groups still counted, the loop would never end, so the counts are
    // reset.
    if (oldest == nullptr) {
      buffer->undoNewest = nullptr;
      buffer->undoCount = 0;
      buffer->undoGroups = 0;
      return;
    }
    uint16_t g = oldest->group;
    // A group goes as a whole, because half of one would undo half an action.
    while (buffer->undoOldest && buffer->undoOldest->group == g) {
      UNDORECORD* r = buffer->undoOldest;
      buffer->undoOldest = r->newer;
      if (buffer->undoOldest)
        buffer->undoOldest->older = nullptr;
      else
        buffer->undoNewest = nullptr;
      if (buffer->undoCount) --buffer->undoCount;
      FreeRecord(buffer, r);
    }
    --buffer->undoGroups;
  }
}

int CanUndo() {
  const BUFFERRECORD* b = App().currentBuffer;
  return b != nullptr && b->undoNewest != nullptr;
}

int undo() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  BUFFERRECORD* b = a.currentBuffer;
  if (a.settings.undoLevels == 0 || v == nullptr || b == nullptr) return 0;
  if (b->undoNewest == nullptr) {
    MessageBeep(0);
    ShowStatusMessage(IDS_NOTHING_TO_UNDO, 1);
    return 0;
  }
  WaitCursor wait;
  uint16_t changes = b->changesSinceAutosave;
  // Copied out, since the record it comes from is freed in the loop.
  uint16_t g = b->undoNewest->group;
  while (b->undoNewest && b->undoNewest->group == g) UndoOneRecord(b, v);
  if (b->undoGroups) --b->undoGroups;
  // One undo counts as one change.
  if (b->changesSinceAutosave > changes) b->changesSinceAutosave = uint16_t(changes + 1);
  return 1;
}

void SetUndoLevels(int n) {
  EditorState& a = App();
  if (n < 0 || n > kMaxUndoLevels || n == a.settings.undoLevels) return;
  // Only a lower limit can leave too many groups. A buffer with several views is trimmed more than
  // once, which does nothing further. Going to 0 empties these histories.
  if (n < a.settings.undoLevels)
    for (VIEWRECORD* v = a.viewList; v; v = v->next) TrimUndo(v->buffer, uint16_t(n));
  a.settings.undoLevels = uint16_t(n);
}
