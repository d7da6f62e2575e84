// Reading files. Minimum: RevertBuffer records the call and succeeds.
#include "wbedit.h"

int RevertBuffer(HWND) {
  ++Placeholders().revertCount;
  return 1;
}

// Saving and autosaving. Minimum: SaveBuffer clears the modified flag and
// succeeds without writing; SaveBufferAs, SaveAll, revert and
// WriteBlockDialog do nothing and report failure; AutosaveChecks does
// nothing.
int SaveBuffer(BUFFERRECORD* buffer) {
  if (buffer) buffer->stateFlags &= uint16_t(~BUF_MODIFIED);
  return 1;
}

int SaveBufferAs(HWND) { return 0; }

int SaveAll() { return 0; }

int revert() { return 0; }

int WriteBlockDialog() { return 0; }

void AutosaveChecks() {}
