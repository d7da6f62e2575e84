// Reading text files into a buffer's line list, revert and Insert File.
#include <cstring>

#include "wbedit.h"

namespace {

// A first chunk with neither CR nor LF is text only when it is short.
constexpr uint32_t kMaxLineWithoutEnd = 512;

void NotTextMessage(const BUFFERRECORD* buffer) {
  PathMessageBox(IDS_NOT_TEXT, buffer->path, IDS_TITLE_PLAIN, MB_ICONEXCLAMATION);
}

// True when the line's stored bytes end with the line end (for CR also
// CR LF), so the line is whole and need not be read again.
bool EndsWithLineEnd(const LINERECORD* line, char lineEnd) {
  if (line->storedLength == 0) return false;
  char last = line->text[line->storedLength - 1];
  if (last == lineEnd) return true;
  return lineEnd == '\r' && last == '\n' && line->storedLength >= 2 &&
         line->text[line->storedLength - 2] == '\r';
}

}  // namespace

int BuildLineTable(BUFFERRECORD* buffer, char* chunk, uint32_t length, char lineEnd) {
  EditorState& a = App();
  const bool removeTrailing = a.settings.removeTrailing != 0;
  ++buffer->changeCount;
  uint32_t pos = 0;
  while (pos < length) {
    auto* line = static_cast<LINERECORD*>(xalloc(buffer, sizeof(LINERECORD)));
    if (line == nullptr) return 0;
    uint32_t start = pos;
    uint32_t lastText = pos;  // just behind the last non-blank
    while (pos < length && chunk[pos] != lineEnd) {
      if (chunk[pos] != ' ' && chunk[pos] != '\t') lastText = pos + 1;
      ++pos;
    }
    uint32_t textEnd = removeTrailing ? lastText : pos;
    if (pos < length) {
      ++pos;
      if (lineEnd == '\r' && pos < length && chunk[pos] == '\n') ++pos;
    }
    LINERECORD r{};
    r.index = buffer->lineCount;
    r.text = chunk + start;
    r.textLength = uint16_t(textEnd - start);
    r.storedLength = uint16_t(pos - start);
    std::memcpy(line, &r, sizeof(r));
    if (buffer->lineCount == 0 || a.lastReadLine == nullptr)
      buffer->firstLine = line;
    else
      a.lastReadLine->next = line;
    line->previous = buffer->lineCount ? a.lastReadLine : nullptr;
    a.lastReadLine = line;
    ++buffer->lineCount;
  }
  return 1;
}

int ReadFile(BUFFERRECORD* buffer, const char* path) {
  EditorState& a = App();
  HFILE h = _lopen(path, OF_READ | OF_SHARE_EXCLUSIVE);
  if (h == HFILE_ERROR) {
    if (!a.quietRead) CantOpenMessage(a.frame, path);
    return 0;
  }
  auto fail = [&](UINT textId) {
    _lclose(h);
    if (textId && !a.quietRead) MessageBoxById(textId, 0, MB_ICONEXCLAMATION);
    return 0;
  };
  LONG length = _llseek(h, 0, 2);
  if (length < 0 || _llseek(h, 0, 0) != 0) return fail(IDS_READ_ERROR);
  a.lastReadLine = nullptr;
  if (length == 0) {
    LINERECORD* line = NewEmptyLine(buffer);
    if (line == nullptr) {
      _lclose(h);
      if (!a.quietRead) OutOfMemoryMessage();
      return 0;
    }
    buffer->firstLine = line;
    buffer->lineCount = 1;
    _lclose(h);
    return 1;
  }
  uint32_t remaining = uint32_t(length);
  char lineEnd = 0;
  // The previous chunk's last line ended in a CR at its last byte: an LF
  // opening this chunk is the rest of that line end.
  bool lfMayFollow = false;
  while (remaining > 0) {
    uint32_t size = remaining + 1 < kReadChunk + 1 ? remaining + 1 : kReadChunk + 1;
    auto* chunk = static_cast<char*>(xalloc(buffer, size));
    if (chunk == nullptr) {
      _lclose(h);
      if (!a.quietRead) OutOfMemoryMessage();
      return 0;
    }
    uint32_t want = size - 1;
    UINT got = _lread(h, chunk, UINT(want));
    if (got != want) return fail(IDS_READ_ERROR);
    chunk[got] = 0;
    if (lineEnd == 0) {
      size_t textBytes = std::strlen(chunk);
      if (std::memchr(chunk, '\r', textBytes))
        lineEnd = '\r';
      else if (std::memchr(chunk, '\n', textBytes))
        lineEnd = '\n';
      else if (got > kMaxLineWithoutEnd) {
        _lclose(h);
        if (!a.quietRead) NotTextMessage(buffer);
        return 0;
      } else {
        lineEnd = '\r';
      }
    } else if (got > kMaxLineWithoutEnd && !std::memchr(chunk, lineEnd, got)) {
      _lclose(h);
      if (!a.quietRead) NotTextMessage(buffer);
      return 0;
    }
    uint32_t skip = lfMayFollow && chunk[0] == '\n' ? 1 : 0;
    lfMayFollow = false;
    uint32_t linesBefore = buffer->lineCount;
    if (!BuildLineTable(buffer, chunk + skip, got - skip, lineEnd)) {
      _lclose(h);
      if (!a.quietRead) OutOfMemoryMessage();
      return 0;
    }
    remaining -= got;
    if (remaining == 0) break;
    LINERECORD* last = a.lastReadLine;
    if (buffer->lineCount > linesBefore && EndsWithLineEnd(last, lineEnd)) {
      // A whole line at the chunk's end is kept; reading it again would
      // find the same chunk once more when it is the chunk's only line.
      lfMayFollow = lineEnd == '\r' && chunk[got - 1] == '\r';
      continue;
    }
    if (buffer->lineCount <= linesBefore + 1) {
      // The chunk holds one unfinished line: longer than any line may be.
      _lclose(h);
      if (!a.quietRead) NotTextMessage(buffer);
      return 0;
    }
    // The cut last line is read again at the start of the next chunk.
    uint32_t back = uint32_t(chunk + got - last->text);
    LINERECORD* before = last->previous;
    before->next = nullptr;
    a.lastReadLine = before;
    --buffer->lineCount;
    FreeSubBlock(buffer, last, sizeof(LINERECORD));
    remaining += back;
    LONG target = length - LONG(remaining);
    if (_llseek(h, target, 0) != target) return fail(IDS_READ_ERROR);
  }
  if (a.settings.lockFiles) {
    buffer->lockHandle = h;
  } else if (_lclose(h) == HFILE_ERROR && !a.quietRead) {
    MessageBoxById(IDS_CLOSE_INPUT_ERROR, 0, MB_ICONEXCLAMATION);
  }
  return 1;
}

int ReadFileQuietly(BUFFERRECORD* buffer, const char* path) {
  EditorState& a = App();
  uint16_t was = a.quietRead;
  a.quietRead = 1;
  int ok = ReadFile(buffer, path);
  a.quietRead = was;
  return ok;
}

int RevertBuffer(HWND window) {
  VIEWRECORD* view = ViewOfWindow(window);
  if (view == nullptr || view->buffer == nullptr) return 0;
  BUFFERRECORD* b = view->buffer;
  if (b->path[0] == 0) return 0;
  char oem[MAX_PATHNAME];
  AnsiToOem(b->path, oem);
  if (!FileMatches(oem)) {
    PathMessageBox(IDS_CANT_OPEN_SHORT, b->path, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  ClearUndo(b);
  // The buffer's own lock would keep the exclusive read out; the file is
  // read into memory of its own, so a failed read leaves the buffer whole.
  const bool wasLocked = b->lockHandle > 0;
  UnlockFile(b);
  BUFFERRECORD fresh{};
  lstrcpyn(fresh.path, b->path, sizeof(fresh.path));
  if (!ReadFile(&fresh, b->path)) {
    if (fresh.lockHandle > 0) _lclose(fresh.lockHandle);
    FreeAllSubBlocks(&fresh);
    if (wasLocked && !LockFile(b)) MessageBoxById(IDS_LOCK_FAILED, 0, MB_ICONEXCLAMATION);
    return 0;
  }
  FreeAllSubBlocks(b);
  b->blockChain = fresh.blockChain;
  b->freeList = fresh.freeList;
  b->firstLine = fresh.firstLine;
  b->lineCount = fresh.lineCount;
  b->lockHandle = fresh.lockHandle;
  if (wasLocked && b->lockHandle <= 0 && !LockFile(b))
    MessageBoxById(IDS_LOCK_FAILED, 0, MB_ICONEXCLAMATION);
  b->stateFlags &= uint16_t(~BUF_MODIFIED);
  b->undoNewest = b->undoOldest = nullptr;
  b->undoCount = 0;
  // Every view on the buffer held lines of the old memory.
  for (VIEWRECORD* v = App().viewList; v; v = v->next) {
    if (v->buffer != b) continue;
    v->topLine = v->cursorLine = v->markLine = b->firstLine;
    v->cursorColumn = v->markColumn = 0;
    v->blockStartLine = v->blockEndLine = b->firstLine;
    v->blockStartColumn = v->blockEndColumn = 0;
    v->blockMarked = 0;
    v->dirty |= VIEW_NEW_DIRTY;
  }
  return 1;
}

int revert() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr) return 0;
  if ((v->buffer->stateFlags & BUF_MODIFIED) &&
      MessageBoxById(IDS_REVERT_QUESTION, IDS_REVERT_TITLE, MB_OKCANCEL | MB_ICONQUESTION) !=
          IDOK) {
    ShowStatusMessage(IDS_CANCELLED, 1);
    return 0;
  }
  return RevertBuffer(v->window);
}

uint32_t InsertFileText(const char* path) {
  EditorState& a = App();
  if (a.currentView == nullptr || a.currentBuffer == nullptr) return 0;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, kReadChunk + 1);
  char* piece = g ? static_cast<char*>(GlobalLock(g)) : nullptr;
  if (piece == nullptr) {
    if (g) GlobalFree(g);
    OutOfMemoryMessage();
    return 0;
  }
  uint32_t inserted = 0;
  HFILE h = _lopen(path, OF_READ);
  if (h == HFILE_ERROR) {
    CantOpenMessage(a.frame, path);
  } else {
    bool ok = true;
    for (;;) {
      UINT got = _lread(h, piece, UINT(kReadChunk));
      if (got == UINT(HFILE_ERROR) || got == 0) break;
      piece[got] = 0;
      size_t n = std::strlen(piece);
      size_t run = 0;
      for (size_t i = 0; i <= n && ok; ++i) {
        char c = i < n ? piece[i] : '\n';
        if (c != '\r' && c != '\n') continue;
        if (i > run) {
          ok = InsertChars(piece + run, uint16_t(i - run)) != 0;
          if (ok) inserted += uint32_t(i - run);
        }
        run = i + 1;
        if (ok && i < n && c == '\n') {
          ok = SplitLineAtCursor() != 0;
          if (ok) ++inserted;
        }
      }
      if (!ok || got < kReadChunk) break;
    }
    _lclose(h);
  }
  GlobalUnlock(g);
  GlobalFree(g);
  return inserted;
}
