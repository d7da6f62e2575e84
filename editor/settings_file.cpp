// The settings file: header, settings block, history lists and the saved
// session, read at start and written at exit.
#include <cstring>

#include "wbedit.h"

namespace {

// Fallbacks for session records with a tab width or margin out of range; the settings block takes
// its fallbacks from DefaultSettings instead.
constexpr int16_t kDefaultTabWidth = 8;
constexpr int16_t kDefaultRightMargin = 65;

bool HasNul(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

// An unsigned field outside [low, high] takes `fallback`.
template <typename T>
void Bound(T& field, long low, long high, T fallback) {
  // Compared as long, so a negative int16_t and a uint16_t above 32767 both keep their value. The
  // limits themselves are accepted: tab width 16 stays, 17 takes the fallback.
  if (long(field) < low || long(field) > high) field = fallback;
}

void BoundFlag(uint16_t& field, uint16_t fallback) { Bound<uint16_t>(field, 0, 1, fallback); }

// A string field without a NUL inside it takes `fallback`.
void BoundString(char* field, size_t size, const char* fallback) {
  // Copies size bytes however short the fallback text is, so the fallback must be an array at
  // least as large as the field.
  if (!HasNul(field, size)) std::memcpy(field, fallback, size);
}

// Range-checks a block read from the file against the defaults now in
// App().settings.
void CheckSettings(SETTINGSDATA& r, const SETTINGSDATA& d) {
  Bound<int16_t>(r.tabWidth, 1, 16, d.tabWidth);
  BoundFlag(r.expandTabs, d.expandTabs);
  BoundFlag(r.autoIndent, d.autoIndent);
  // Word wrap, session restore and the find flags fall back to off, not to the value in d.
  BoundFlag(r.wordWrap, 0);
  Bound<int16_t>(r.rightMargin, 32, 512, d.rightMargin);
  BoundString(r.keyboardFile, sizeof(r.keyboardFile), d.keyboardFile);
  BoundFlag(r.removeTrailing, d.removeTrailing);
  BoundFlag(r.makeBackups, d.makeBackups);
  BoundFlag(r.lockFiles, d.lockFiles);
  Bound<uint16_t>(r.screenFont, 0, 2, d.screenFont);
  Bound<uint16_t>(r.caretShape, 0, 2, d.caretShape);
  BoundFlag(r.caretBlinks, d.caretBlinks);
  BoundFlag(r.replaceBlock, d.replaceBlock);
  BoundFlag(r.cutLineWhenNone, d.cutLineWhenNone);
  BoundFlag(r.restoreSession, 0);
  Bound<uint16_t>(r.undoLevels, 0, 300, d.undoLevels);
  BoundFlag(r.menuAccelerators, d.menuAccelerators);
  BoundFlag(r.frameMaximised, d.frameMaximised);
  BoundFlag(r.documentsMaximised, d.documentsMaximised);
  BoundString(r.headerFormat, sizeof(r.headerFormat), d.headerFormat);
  BoundString(r.footerFormat, sizeof(r.footerFormat), d.footerFormat);
  // Margins and the font size are twips and points: never negative.
  Bound<int16_t>(r.printMarginLeft, 0, 32767, d.printMarginLeft);
  Bound<int16_t>(r.printMarginRight, 0, 32767, d.printMarginRight);
  Bound<int16_t>(r.printMarginTop, 0, 32767, d.printMarginTop);
  Bound<int16_t>(r.printMarginBottom, 0, 32767, d.printMarginBottom);
  BoundString(r.printerFontFace, sizeof(r.printerFontFace), d.printerFontFace);
  Bound<int16_t>(r.printerFontSize, 0, 32767, d.printerFontSize);
  BoundFlag(r.findMatchCase, 0);
  BoundFlag(r.findPatterns, 0);
  BoundFlag(r.findBackwards, 0);
  BoundFlag(r.filesMatchCase, 0);
  BoundFlag(r.filesPatterns, 0);
  for (auto& recent : r.recentFiles) BoundString(recent, sizeof(recent), d.recentFiles[0]);
  TOOLBARPAGEDATA& t = r.toolbar;
  BoundFlag(t.toolbarShown, d.toolbar.toolbarShown);
  Bound<uint16_t>(t.toolbarStyle, 1, 3, d.toolbar.toolbarStyle);
  Bound<uint16_t>(t.toolbarPosition, 1, 4, d.toolbar.toolbarPosition);
  BoundFlag(t.statusBarShown, d.toolbar.statusBarShown);
}

// Steps 2-4 of the read on an open file; false when the find state is not
// to be taken over.
bool ReadSettingsFrom(HFILE file) {
  EditorState& a = App();
  SETTINGSHEADER header;
  // A block of another size would have another layout, so the size in the header must match before
  // the block is read.
  bool accepted = _lread(file, &header, sizeof(header)) == sizeof(header) &&
                  header.dataSize == sizeof(SETTINGSDATA);
  // Read into a scratch block, taken only when it is whole and checked.
  SETTINGSDATA read;
  if (!accepted || _llseek(file, kSettingsDataOffset, 0) != kSettingsDataOffset ||
      _lread(file, &read, sizeof(read)) != sizeof(read)) {
    DefaultSettings();
    return false;
  }
  // The defaults go into a.settings first because CheckSettings takes its fallbacks from there;
  // only then does the checked block replace them.
  DefaultSettings();
  CheckSettings(read, a.settings);
  a.settings = read;

  // From here on the settings stay accepted; false only keeps ReadSettings from taking over the
  // find state.
  if (_llseek(file, kHistoryOffset, 0) != kHistoryOffset) return false;
  // The lists lie in the file in chain order with nothing to identify them, so the chain must have
  // the same order here as in WriteSettings.
  for (HISTORYLIST* list = a.historyChain; list; list = list->next) {
    char entries[kHistoryEntries][kHistoryEntryChars];
    UINT n = _lread(file, entries, sizeof(entries));
    if (n > sizeof(entries)) n = 0;  // HFILE_ERROR
    // Whole entries only, each bounded by its NUL.
    for (UINT i = 0; i < n / kHistoryEntryChars; ++i) {
      if (HasNul(entries[i], kHistoryEntryChars))
        std::memcpy(list->entries[i], entries[i], kHistoryEntryChars);
      else
        std::memset(list->entries[i], 0, kHistoryEntryChars);
    }
    // Whole entries from a short read are kept: a read that ends inside the third entry still
    // gives two.
    if (n != sizeof(entries)) return false;
  }
  return true;
}

void TakeFindState() {
  EditorState& a = App();
  const SETTINGSDATA& s = a.settings;
  a.find.matchCase = s.findMatchCase;
  a.find.patterns = s.findPatterns;
  a.find.backwards = s.findBackwards;
  a.find.filesMatchCase = s.filesMatchCase;
  a.find.filesPatterns = s.filesPatterns;
  a.find.searchText[0] = 0;
  if (a.history[2]) lstrcpyn(a.find.searchText, HistoryEntry(a.history[2], 0), kHistoryEntryChars);
}

// Counts links instead of using the index field, which can be waiting for a renumbering. A line
// that is not in the list gives the number of lines.
uint32_t LineIndexOf(const BUFFERRECORD* buffer, const LINERECORD* line) {
  uint32_t index = 0;
  for (const LINERECORD* l = buffer->firstLine; l && l != line; l = l->next) ++index;
  return index;
}

// Carries the image and its size through the void pointer of ReplaceFileSafely to
// WriteSettingsImage. It owns nothing: WriteSettings frees the memory.
struct SettingsImage {
  const void* bytes;
  UINT size;
};

int WriteSettingsImage(HFILE file, void* context) {
  const auto* image = static_cast<const SettingsImage*>(context);
  // Returning 0 makes ReplaceFileSafely delete the temporary file and keep the old one.
  // WriteSession reports no result, so a failed session record does not hold back the settings.
  if (_lwrite(file, image->bytes, image->size) != image->size) return 0;
  if (App().settings.restoreSession) WriteSession(file);
  return 1;
}

// Restores the options a session record gives the buffer.
void ApplySessionOptions(BUFFERRECORD* b, const SESSIONRECORD& r) {
  // The ranges match those in CheckSettings. A record with tab width 0 gets 8, and one with margin
  // 600 gets 65.
  b->tabWidth = r.tabWidth >= 1 && r.tabWidth <= 16 ? int16_t(r.tabWidth) : kDefaultTabWidth;
  b->rightMargin =
      r.rightMargin >= 32 && r.rightMargin <= 512 ? int16_t(r.rightMargin) : kDefaultRightMargin;
  auto setBit = [&](uint16_t bit, bool on) {
    b->optionFlags = uint16_t(on ? b->optionFlags | bit : b->optionFlags & ~bit);
  };
  setBit(BUFOPT_EXPANDTABS, r.expandTabs != 0);
  setBit(BUFOPT_WORDWRAP, r.wordWrap != 0);
  setBit(BUFOPT_AUTOINDENT, r.autoIndent != 0);
  // Auto-indent is held both as an option bit and in this field. WriteSession saves the field, so
  // the two have to be set together.
  b->autoIndent = r.autoIndent ? 1 : 0;
}

// The mark a record gives the view just opened: the column clamped to its
// line; a mark line beyond a shortened file drops the block.
void ApplySessionMark(VIEWRECORD* v, const SESSIONRECORD& r) {
  // Cleared first, so that both early returns leave the view without a block.
  v->blockMarked = 0;
  if (!r.blockMarked) return;
  LINERECORD* mark = LineByIndex(r.markLine);
  if (mark == nullptr) return;
  v->markLine = mark;
  // Copies: the line record is packed.
  uint16_t length = mark->textLength, column = r.markColumn;
  // A saved column of 40 on a line that now has 25 characters becomes 25.
  v->markColumn = column < length ? column : length;
  v->blockMarked = 1;
  HideCaret(v->window);
  RefreshViewFields(v);
}

}  // namespace

int SettingsFilePath(char* out, size_t outSize) {
  EditorState& a = App();
  char path[MAX_PATHNAME + 1];
  int16_t n = KovKrnlGetConfigDirectory(path, sizeof(path));
  if (n <= 0 || size_t(n) >= sizeof(path)) return 0;
  const char* name = GetResString(a.basicMode ? IDS_SETTINGS_BASIC : IDS_SETTINGS_PLAIN);
  // The length leaves out the NUL, hence the >= below: a 6-character directory without a closing
  // backslash and a 10-character name make 17, so outSize must be at least 18. The MAX_PATHNAME
  // limit leaves room in path for the added backslash and its NUL.
  size_t need = size_t(n) + (path[n - 1] == '\\' ? 0 : 1) + std::strlen(name);
  if (need >= outSize || need > MAX_PATHNAME) return 0;
  if (path[n - 1] != '\\') path[n++] = '\\';
  path[n] = 0;
  std::memcpy(out, path, size_t(n));
  std::memcpy(out + n, name, std::strlen(name) + 1);
  return 1;
}

void InitSettingsHeader(SETTINGSHEADER* header) {
  // Zeroing gives any padding a fixed value too, which matters because RestoreFiles compares whole
  // headers with memcmp.
  std::memset(header, 0, sizeof(*header));
  header->headerSize = sizeof(SETTINGSHEADER);
  header->dataOffset = kSettingsDataOffset;
  header->dataSize = sizeof(SETTINGSDATA);
  header->historyOffset = kHistoryOffset;
  header->historySize = sizeof(HISTORYLIST::entries);
  header->sessionOffset = kSessionOffset;
  header->sessionSize = sizeof(SESSIONRECORD);
}

void ReadSettings() {
  char path[MAX_PATHNAME + 1];
  HFILE file = SettingsFilePath(path, sizeof(path)) ? KovKrnlFileOpen(path, 0) : HFILE_ERROR;
  if (file == HFILE_ERROR) {
    DefaultSettings();
    TakeFindState();
    return;
  }
  bool whole = ReadSettingsFrom(file);
  _lclose(file);
  if (whole) TakeFindState();
}

void WriteSettings() {
  EditorState& a = App();
  if (a.printMode) return;
  char path[MAX_PATHNAME + 1];
  if (!SettingsFilePath(path, sizeof(path))) return;
  SETTINGSDATA& s = a.settings;
  // The reverse of TakeFindState: the live search options go back into the settings block before
  // it is copied to the image.
  s.findMatchCase = a.find.matchCase;
  s.findPatterns = a.find.patterns;
  s.findBackwards = a.find.backwards;
  s.filesMatchCase = a.find.filesMatchCase;
  s.filesPatterns = a.find.filesPatterns;

  SETTINGSHEADER header;
  InitSettingsHeader(&header);
  // The image covers the file up to the session records. Zero fill keeps stray memory out of gaps
  // and unused history space.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header.sessionOffset);
  auto* image = g ? static_cast<uint8_t*>(GlobalLock(g)) : nullptr;
  if (image == nullptr) {
    if (g) GlobalFree(g);
    OutputDebugString("WBEDIT: no memory to write the settings\r\n");
    return;
  }
  std::memcpy(image, &header, sizeof(header));
  std::memcpy(image + header.dataOffset, &s, sizeof(s));
  uint8_t* at = image + header.historyOffset;
  for (HISTORYLIST* list = a.historyChain; list; list = list->next) {
    // Stops before a list would run into the session area; lists further along the chain are then
    // not saved.
    if (at + sizeof(list->entries) > image + header.sessionOffset) break;
    std::memcpy(at, list->entries, sizeof(list->entries));
    at += sizeof(list->entries);
  }
  SettingsImage context{image, header.sessionOffset};
  if (!ReplaceFileSafely(path, WriteSettingsImage, &context))
    OutputDebugString("WBEDIT: the settings file was not written\r\n");
  // The write callback reads the locked image, so unlocking and freeing wait until
  // ReplaceFileSafely has returned.
  GlobalUnlock(g);
  GlobalFree(g);
}

void WriteSession(HFILE file) {
  EditorState& a = App();
  if (_llseek(file, kSessionOffset, 0) != kSessionOffset) return;
  // No record count is stored; RestoreFiles reads until a record comes up short. Buffers without a
  // path are left out, as there is no file to reopen.
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    const BUFFERRECORD* b = v->buffer;
    if (b == nullptr || b->path[0] == 0) continue;
    SESSIONRECORD r;
    std::memset(&r, 0, sizeof(r));
    // Cuts a path that is too long but still ends it with a NUL, which RestoreFiles requires of
    // each record.
    lstrcpyn(r.path, b->path, sizeof(r.path));
    r.cursorLine = LineIndexOf(b, v->cursorLine);
    r.cursorColumn = v->cursorColumn;
    r.blockMarked = v->blockMarked ? 1 : 0;
    r.markLine = v->markLine ? LineIndexOf(b, v->markLine) : 0;
    r.markColumn = v->markColumn;
    r.current = v == a.currentView ? 1 : 0;
    r.tabWidth = uint16_t(b->tabWidth);
    r.expandTabs = (b->optionFlags & BUFOPT_EXPANDTABS) ? 1 : 0;
    r.wordWrap = (b->optionFlags & BUFOPT_WORDWRAP) ? 1 : 0;
    r.rightMargin = uint16_t(b->rightMargin);
    r.autoIndent = b->autoIndent ? 1 : 0;
    if (_lwrite(file, &r, sizeof(r)) != sizeof(r)) return;
  }
}

int RestoreFiles() {
  EditorState& a = App();
  char path[MAX_PATHNAME + 1];
  if (!SettingsFilePath(path, sizeof(path))) return 0;
  HFILE file = KovKrnlFileOpen(path, 0);
  if (file == HFILE_ERROR) return 0;
  // Only a header exactly as this editor writes it locates the records.
  SETTINGSHEADER header, expected;
  InitSettingsHeader(&expected);
  if (_lread(file, &header, sizeof(header)) != sizeof(header) ||
      std::memcmp(&header, &expected, sizeof(header)) != 0 ||
      _llseek(file, header.sessionOffset, 0) != header.sessionOffset) {
    _lclose(file);
    return 0;
  }
  uint16_t maximised = a.settings.documentsMaximised;
  // Off while the files open, so that zooming is left to the one view chosen at the end. The loop
  // has no return, so the saved value is put back on each path from here.
  a.settings.documentsMaximised = 0;
  VIEWRECORD* current = nullptr;
  SESSIONRECORD r;
  while (_lread(file, &r, sizeof(r)) == sizeof(r)) {
    // A bad record, a file already open or a failed open skips that record alone; the ones after
    // it are still restored.
    if (!HasNul(r.path, sizeof(r.path)) || r.path[0] == 0) continue;
    if (FindViewByNameNoCase(r.path)) continue;
    if (!OpenFileByName(r.path, r.cursorLine, r.cursorColumn)) continue;
    VIEWRECORD* v = a.currentView;
    if (v == nullptr || v->buffer == nullptr) continue;
    ApplySessionMark(v, r);
    // Only remembered here, because each file opened later becomes the current view in its turn.
    if (r.current) current = v;
    ApplySessionOptions(v->buffer, r);
  }
  _lclose(file);
  a.settings.documentsMaximised = maximised;

  // If the view saved as current did not come back, the first view in the list is used.
  VIEWRECORD* v = current ? current : a.viewList;
  if (v == nullptr) return 1;
  if (a.startedMinimised) {
    SetCurrentView(v);
    return 1;
  }
  SendMessage(a.mdiClient, WM_MDIACTIVATE, WPARAM(v->window), 0);
  SetCurrentView(v);
  if (a.settings.documentsMaximised) {
    zoom_window();
    CentreView(v);
  }
  v->dirty |= VIEW_REPAINT;
  UpdateView();
  return 1;
}

// Writes a temporary file, then swaps it in by two renames, with the old file held under the
// backup name in between. A failure before the first rename leaves the old file untouched. The
// callback must return non-zero for success.
int ReplaceFileSafely(const char* path, int (*write)(HFILE, void*), void* context) {
  char temp[MAX_PATHNAME + 1], backup[MAX_PATHNAME + 1];
  if (!MakeBackupName(path, backup, sizeof(backup))) return 0;
  // The temporary name is reserved (created empty) beside the file.
  if (!MakeTempSaveName(path, temp, sizeof(temp))) return 0;
  HFILE file = KovKrnlFileCreate(temp, 0);
  if (file == HFILE_ERROR) {
    // The reserved name already exists as an empty file, so it has to be removed even when opening
    // it failed.
    KovKrnlFileDelete(temp);
    return 0;
  }
  int written = write(file, context);
  // Closing can be the first call to report a failed write, so it counts as one and the old file
  // stays.
  if (_lclose(file) == HFILE_ERROR) written = 0;
  if (!written) {
    KovKrnlFileDelete(temp);
    return 0;
  }
  bool hadOld = FileExists(path) != 0;
  if (hadOld) {
    // A stale backup would make the rename fail.
    KovKrnlFileDelete(backup);
    if (KovKrnlFileRename(path, backup) != 0) {
      KovKrnlFileDelete(temp);
      return 0;
    }
  }
  if (KovKrnlFileRename(temp, path) != 0) {
    // The old file has already moved to the backup name, so it is moved back before giving up.
    if (hadOld) KovKrnlFileRename(backup, path);
    KovKrnlFileDelete(temp);
    return 0;
  }
  // Until the new file has its final name the backup is the only copy of the old one under any
  // name, so it goes last.
  if (hadOld) KovKrnlFileDelete(backup);
  return 1;
}
