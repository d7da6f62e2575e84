// Autosaving: after a number of changes and on the interval, each buffer
// to a "~digits.SAV" file of its own in the program directory.
#include <cstring>

#include "wbedit.h"

namespace {

// Carries both parts through the single context pointer that WriteTextFile hands to its callback.
struct AutosaveWrite {
  BUFFERRECORD* buffer;
  const char* header;
};

// Returns 0 on a short write, such as on a full disk, and then leaves out the lines.
int WriteHeaderAndLines(HFILE h, void* context) {
  auto* w = static_cast<AutosaveWrite*>(context);
  UINT n = UINT(std::strlen(w->header));
  if (_lwrite(h, w->header, n) != n) return 0;
  return WriteBufferLines(w->buffer, h);
}

bool MessageWaiting() {
  MSG msg;
  // Only a look: the check must neither yield nor move the clock.
  return PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD) != 0;
}

}  // namespace

// The name is stored in the buffer, so later autosaves overwrite the same file.
int MakeTempName(BUFFERRECORD* buffer) {
  EditorState& a = App();
  return MakeNumberedName(a.programDir, std::strlen(a.programDir), IDS_AUTOSAVE_NAME,
                          buffer->autosaveName, sizeof(buffer->autosaveName));
}

int WriteAutosave(BUFFERRECORD* buffer, const char* name) {
  char format[64];
  lstrcpyn(format, GetResString(IDS_AUTOSAVE_HEADER), sizeof(format));
  char untitled[32];
  lstrcpyn(untitled, GetResString(IDS_AUTOSAVE_UNTITLED), sizeof(untitled));
  char stamp[64];
  StampText(stamp, sizeof(stamp));
  char path[MAX_PATHNAME + 1];
  lstrcpyn(path, buffer->path[0] ? buffer->path : untitled, sizeof(path));
  char header[256];
  wsprintf(header, format, path, stamp);
  AutosaveWrite w{buffer, header};
  return WriteTextFile(name, IDS_AUTOSAVE_CREATE, WriteHeaderAndLines, &w);
}

// Does not check whether saving is due; AutosaveChecks decides that.
void AutosaveIfDue(BUFFERRECORD* buffer) {
  ShowStatusMessage(IDS_AUTOSAVING, 1);
  if (buffer->autosaveName[0] || MakeTempName(buffer))
    WriteAutosave(buffer, buffer->autosaveName);
  else
    MessageBoxById(IDS_AUTOSAVE_CREATE, 0, MB_ICONEXCLAMATION);
  // Counted as done either way, so a failure is not shown on every tick.
  buffer->changesSinceAutosave = 0;
  buffer->lastAutosaveTick = GetTickCount();
  ClearStatusMessage();
}

// The change count concerns only the current buffer, the interval the buffer of each view. Saving
// resets the count, so a buffer shown in two views is not written twice. Waiting input stops the
// round, and the remaining buffers wait for a later call.
void AutosaveChecks() {
  EditorState& a = App();
  if (a.mouseDrag) return;
  const SETTINGSDATA& s = a.settings;
  if (s.autosaveChanges != 0 && a.currentView && a.currentBuffer &&
      a.currentBuffer->changesSinceAutosave >= s.autosaveChanges && !MessageWaiting())
    AutosaveIfDue(a.currentBuffer);
  if (s.autosaveInterval == 0 || MessageWaiting()) return;
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    BUFFERRECORD* b = v->buffer;
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000100
    // it gives 512 ms.
    if (b && b->changesSinceAutosave > 0 &&
        uint32_t(GetTickCount() - b->lastAutosaveTick) > s.autosaveInterval)
      AutosaveIfDue(b);
    if (MessageWaiting()) break;
  }
}

// Clearing the name makes a second call harmless and lets the next autosave choose a new one.
void DeleteAutosaveFile(BUFFERRECORD* buffer) {
  if (buffer == nullptr || buffer->autosaveName[0] == 0) return;
  KovKrnlFileDelete(buffer->autosaveName);
  buffer->autosaveName[0] = 0;
}

void DeleteAutosaveFiles() {
  for (BUFFERRECORD* b = App().bufferList; b; b = b->nextBuffer) DeleteAutosaveFile(b);
}
