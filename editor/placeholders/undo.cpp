// Undo. Minimum: no record is written (undo stays off); clearing the
// history zeroes the buffer's anchors and counts and is counted in
// Placeholders().undoClears.
#include "wbedit.h"

int RecordUndo(uint16_t, char*, uint32_t) { return 0; }

void ClearUndo(BUFFERRECORD* buffer) {
  ++Placeholders().undoClears;
  if (buffer == nullptr) return;
  buffer->undoNewest = buffer->undoOldest = nullptr;
  buffer->undoCount = 0;
}
