// Saving buffers: the line writer, the safe save through a temporary
// file, Save As, Save All and Write Block.
#include <cstring>

#include "wbedit.h"

namespace {

// Writes buffers and marked blocks to disk as text with CR LF line ends. A save goes through
// SaveProtocol, which puts the new text in a temporary file when the target exists and swaps it in
// by renaming; AfterSave then resets the buffer's state, and only after success. Both whole
// buffers and blocks are written through WriteTextFile, which owns the file handle and calls back
// a line writer. Write Block uses that path directly, without the temporary file or AfterSave.
const char kCrLf[2] = {'\r', '\n'};

bool WriteAll(HFILE h, const void* bytes, uint32_t count) {
  // A zero-byte _lwrite would set the file's size instead of writing, so empty lines make no call.
  // A short count, as on a full disk, is a failure.
  if (count == 0) return true;
  return _lwrite(h, bytes, UINT(count)) == UINT(count);
}

void SaveFailed() { ShowStatusMessage(IDS_SAVE_FAILED, 1); }

bool IsReadOnlyFile(const char* path) {
  // A negative result counts as not read-only, so a file whose attributes can't be had goes on to
  // the Exists test.
  int16_t attributes = KovKrnlGetFileAttributes(path);
  return attributes >= 0 && (attributes & _A_RDONLY) != 0;
}

bool Exists(const char* path) {
  char oem[MAX_PATHNAME + 1];
  lstrcpyn(oem, path, sizeof(oem));
  AnsiToOem(oem, oem);
  return FileMatches(oem) != 0;
}

// The save protocol for `path`. `lockedHere` says whether the buffer's
// lock is on this very file (it is dropped around the renames).
int SaveProtocol(BUFFERRECORD* buffer, const char* path, bool lockedHere) {
  char text[MAX_PATHNAME + 1];
  lstrcpyn(text, path, sizeof(text));
  char format[64];
  lstrcpyn(format, GetResString(IDS_WRITING), sizeof(format));
  char status[160];
  wsprintf(status, format, text);
  ShowStatusText(status, 1);
  WaitCursor wait;
  if (IsReadOnlyFile(path)) {
    MessageBoxById(IDS_READ_ONLY, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  // With no old file there is no text to protect, so the target is written directly.
  if (!Exists(path)) {
    if (!WriteWholeBuffer(buffer, path)) {
      SaveFailed();
      return 0;
    }
    return 1;
  }
  char temp[MAX_PATHNAME + 1];
  if (!MakeTempSaveName(path, temp, sizeof(temp))) {
    MessageBoxById(IDS_CREATE_ERROR, 0, MB_ICONEXCLAMATION);
    SaveFailed();
    return 0;
  }
  // The whole text must be in the temporary file before the original is renamed or deleted; up to
  // here a failure leaves the original untouched.
  if (!WriteWholeBuffer(buffer, temp)) {
    KovKrnlFileDelete(temp);  // the empty name reserved for it, if still there
    SaveFailed();
    return 0;
  }
  // Save As under another name passes lockedHere as false, so the lock on the old file is not
  // dropped here.
  const bool wasLocked = lockedHere && buffer->lockHandle > 0;
  if (App().settings.makeBackups) {
    char backup[MAX_PATHNAME + 1];
    bool named = MakeBackupName(path, backup, sizeof(backup)) != 0;
    if (named) {
      // An older backup goes first, so that the rename finds its name free.
      KovKrnlFileDelete(backup);
      if (wasLocked) UnlockFile(buffer);
    }
    if (!named || RenameFile(path, backup) != 0) {
      // The original stays as it was; the new text goes with the temporary.
      KovKrnlFileDelete(temp);
      MessageBoxById(IDS_BACKUP_RENAME, 0, MB_ICONEXCLAMATION);
      // The lock is taken again only if it was dropped above; when no backup name could be made it
      // is still held.
      if (wasLocked && buffer->lockHandle <= 0 && !LockFile(buffer))
        MessageBoxById(IDS_LOCK_FAILED, 0, MB_ICONEXCLAMATION);
      return 0;
    }
  } else {
    if (wasLocked) UnlockFile(buffer);
    KovKrnlFileDelete(path);
  }
  if (RenameFile(temp, path) != 0) {
    // The temporary file may be the only copy of the text: it stays.
    MessageBoxById(IDS_TEMP_RENAME, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

// What a successful save does to the buffer, whatever its name was.
void AfterSave(BUFFERRECORD* buffer) {
  EditorState& a = App();
  buffer->stateFlags &= uint16_t(~BUF_MODIFIED);
  // A failed lock only warns; the save still counts.
  if (a.settings.lockFiles && !LockFile(buffer))
    MessageBoxById(IDS_LOCK_FAILED, 0, MB_ICONEXCLAMATION);
  ClearStatusMessage();
  // Saving ends the undo history: edits made before it can't be undone afterwards.
  ClearUndo(buffer);
  buffer->changesSinceAutosave = 0;
  buffer->lastAutosaveTick = GetTickCount();
  DeleteAutosaveFile(buffer);
}

void RefreshTitles(BUFFERRECORD* buffer) {
  UpdateWindowTitles(buffer);
  // wParam 1 asks for the whole frame, and posting lets the current message finish first.
  if (App().frame) PostMessage(App().frame, WM_NCPAINT, 1, 0);
}

// Asks for a name to write to: the dialog until a valid name that may be
// written is chosen. 0 when cancelled.
int AskTargetName(HWND owner, UINT titleId, UINT filterId, char* name) {
  for (;;) {
    char title[64];
    lstrcpyn(title, GetResString(titleId), sizeof(title));
    char chosen[MAX_PATHNAME + 1] = {};
    if (!FileNameDialog(owner, chosen, title, FND_SAVE, 0, filterId)) return 0;
    char oem[MAX_PATHNAME];
    if (CanonicalPath(chosen, name, MAX_PATHNAME)) AnsiToOem(name, oem);
    if (name[0] == 0 || !KovKrnlIsValidPath(oem)) {
      MessageBoxById(IDS_INVALID_NAME, IDS_TITLE_PLAIN, MB_OK);
      continue;
    }
    if (Exists(name)) {
      // Cancel gives up, No opens the dialog again, and Yes falls through to accept the name.
      int answer = PathMessageBox(IDS_REPLACE_EXISTING, name, 0, MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return 0;
      if (answer == IDNO) continue;
    }
    return 1;
  }
}

// A column behind the text counts as its end, so column 12 on a 5-character line gives 5 and
// length minus column can't go below zero.
uint16_t Clamp(uint16_t column, const LINERECORD* line) {
  return column < line->textLength ? column : line->textLength;
}

// The view's ordered block in its text form.
int WriteBlockLines(HFILE h, void* context) {
  const VIEWRECORD* v = static_cast<const VIEWRECORD*>(context);
  const LINERECORD* first = v->blockStartLine;
  const LINERECORD* last = v->blockEndLine;
  uint16_t from = Clamp(v->blockStartColumn, first);
  // Within one line no line end is written: columns 3 to 7 give 4 bytes, and an empty block
  // succeeds with none.
  if (first == last) {
    uint16_t to = Clamp(v->blockEndColumn, last);
    return to > from ? WriteAll(h, first->text + from, to - from) : 1;
  }
  // CR LF stands between lines only. A block from column 2 of "abcd" over "ef" to column 1 of "gh"
  // gives "cd", CR LF, "ef", CR LF, "g".
  if (!WriteAll(h, first->text + from, first->textLength - from) || !WriteAll(h, kCrLf, 2))
    return 0;
  for (const LINERECORD* l = first->next; l && l != last; l = l->next)
    if (!WriteAll(h, l->text, l->textLength) || !WriteAll(h, kCrLf, 2)) return 0;
  return WriteAll(h, last->text, Clamp(v->blockEndColumn, last));
}

int WriteBufferLinesOf(HFILE h, void* context) {
  return WriteBufferLines(static_cast<BUFFERRECORD*>(context), h);
}

}  // namespace

// The callback returns nonzero for success and must leave the handle open, since it is closed here
// on both outcomes.
int WriteTextFile(const char* path, UINT createErrorId, int (*write)(HFILE, void*), void* context) {
  HFILE h = KovKrnlFileCreate(path, 0);
  if (h == HFILE_ERROR) {
    MessageBoxById(createErrorId, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  if (!write(h, context)) {
    // The handle is closed before the delete, so the partial file is no longer in use when it is
    // removed.
    _lclose(h);
    KovKrnlFileDelete(path);
    MessageBoxById(IDS_WRITE_ERROR, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  // A failed close fails the write too, which keeps SaveProtocol from replacing the original with
  // that file.
  if (_lclose(h) == HFILE_ERROR) {
    MessageBoxById(IDS_CLOSE_OUTPUT_ERROR, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  return 1;
}

// The last line gets its CR LF as well: "ab" and an empty line give 6 bytes, which BuildLineTable
// reads back as the same two lines.
int WriteBufferLines(BUFFERRECORD* buffer, HFILE file) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, kWriteBuffer);
  char* out = g ? static_cast<char*>(GlobalLock(g)) : nullptr;
  // Without memory for the output buffer the lines are written one by one, slower but with the
  // same bytes.
  if (out == nullptr) {
    if (g) GlobalFree(g);
    for (LINERECORD* l = buffer->firstLine; l; l = l->next)
      if (!WriteAll(file, l->text, l->textLength) || !WriteAll(file, kCrLf, 2)) return 0;
    return 1;
  }
  bool ok = true;
  uint32_t used = 0;
  for (LINERECORD* l = buffer->firstLine; l && ok; l = l->next) {
    uint32_t n = l->textLength;
    // Pending bytes go out before a line that would fill the buffer, which keeps the lines in
    // order even when that line is written on its own.
    if (used + n + 2 >= kWriteBuffer) {
      ok = WriteAll(file, out, used);
      used = 0;
      if (ok && n + 2 >= kWriteBuffer) {
        // Longer than the buffer holds: written on its own.
        ok = WriteAll(file, l->text, n) && WriteAll(file, kCrLf, 2);
        continue;
      }
    }
    std::memcpy(out + used, l->text, n);
    std::memcpy(out + used + n, kCrLf, 2);
    used += n + 2;
  }
  // Writes what is still pending after the last line.
  if (ok) ok = WriteAll(file, out, used);
  GlobalUnlock(g);
  GlobalFree(g);
  return ok ? 1 : 0;
}

int WriteWholeBuffer(BUFFERRECORD* buffer, const char* path) {
  return WriteTextFile(path, IDS_CREATE_ERROR, WriteBufferLinesOf, buffer);
}

int WriteBlockToFile(const char* path) {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->buffer == nullptr || !v->blockMarked || v->cursorLine == nullptr) return 0;
  // The block fields must be brought up to date and in order first: with start behind end,
  // WriteBlockLines would miss the end line and run to the end of the list.
  RenumberLines();
  RefreshViewFields(v);
  if (v->blockStartLine == nullptr || v->blockEndLine == nullptr) return 0;
  return WriteTextFile(path, IDS_CREATE_ERROR, WriteBlockLines, v);
}

int WriteFileSafe(BUFFERRECORD* buffer) {
  if (!SaveProtocol(buffer, buffer->path, true)) return 0;
  AfterSave(buffer);
  return 1;
}

int SaveBuffer(BUFFERRECORD* buffer) {
  if (buffer == nullptr) return 0;
  // An unmodified buffer counts as saved, and its file is not touched.
  if (!(buffer->stateFlags & BUF_MODIFIED)) {
    ShowStatusMessage(IDS_NOT_MODIFIED, 1);
    return 1;
  }
  if (buffer->path[0] == 0) {
    // An Untitled buffer has no name to save under yet.
    VIEWRECORD* v = FindViewOfBuffer(buffer);
    return v ? SaveBufferAs(v->window) : 0;
  }
  int ok = WriteFileSafe(buffer);
  RefreshTitles(buffer);
  return ok;
}

int SaveBufferAs(HWND window) {
  EditorState& a = App();
  VIEWRECORD* v = ViewOfWindow(window);
  if (v == nullptr || v->buffer == nullptr) return 0;
  BUFFERRECORD* b = v->buffer;
  KovUtilHelpSetContext(HELP_SAVEAS, 0);
  SetFocus(window);
  if (b->path[0]) {
    char oem[MAX_PATHNAME + 1];
    AnsiToOem(b->path, oem);
    char dir[MAX_PATHNAME + 1];
    if (DirectoryPart(oem, dir, sizeof(dir)) > 0) ChangeDriveDir(dir);
  }
  char name[MAX_PATHNAME];
  if (!AskTargetName(window, IDS_SAVEAS_TITLE, a.basicMode ? IDS_FILTER_BASIC : IDS_FILTER_PLAIN,
                     name))
    return 0;
  // Path, title, recent files and lock change only once the text is safe
  // under the new name.
  bool sameFile = lstrcmpi(name, b->path) == 0;
  // Names are compared without case, as the file system does. An Untitled buffer's empty path
  // can't equal the chosen name, so it has no lock to drop.
  int ok = SaveProtocol(b, name, sameFile);
  if (ok) {
    // AfterSave is given only the buffer, so the new path must be in it before the call.
    lstrcpyn(b->path, name, sizeof(b->path));
    AddRecentFile(b->path);
    AfterSave(b);
  }
  RefreshTitles(b);
  return ok;
}

int SaveAll() {
  EditorState& a = App();
  int result = 1;
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    BUFFERRECORD* b = v->buffer;
    // A buffer with two views is saved once, because the first save clears its flag. A failed or
    // cancelled one doesn't stop the loop, but makes the result 0.
    if (b == nullptr || !(b->stateFlags & BUF_MODIFIED)) continue;
    int ok;
    if (b->path[0]) {
      ok = SaveBuffer(b);
    } else {
      SetFocus(v->window);
      ok = SaveBufferAs(v->window);
    }
    if (!ok) result = 0;
  }
  ClearStatusMessage();
  return result;
}

int WriteBlockDialog() {
  EditorState& a = App();
  KovUtilHelpSetContext(HELP_WRITEBLOCK, 0);
  char name[MAX_PATHNAME];
  if (!AskTargetName(a.frame, IDS_WRITEBLOCK_TITLE, 0, name)) return 0;
  WaitCursor wait;
  if (WriteBlockToFile(name)) {
    ClearStatusMessage();
    return 1;
  }
  ShowStatusMessage(IDS_WRITE_FAILED, 1);
  return 0;
}

int save_all() { return SaveAll(); }

// Takes effect at the next save over an existing file, when SaveProtocol reads the setting.
int toggle_backup() {
  uint16_t& backups = App().settings.makeBackups;
  backups = backups ? 0 : 1;
  return 1;
}
