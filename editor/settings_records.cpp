// The settings block's defaults and the history lists.
#include <cstring>

#include "wbedit.h"

// Fills in the defaults of the settings block and runs the history lists, fixed tables of recent
// texts with the newest first. AllocHistoryLists creates the lists and InitHistoryList links each
// one into a chain; AddHistoryEntry then puts texts at the front and FillHistoryCombo offers them
// in a dialog. DefaultSettings needs programDir to be set beforehand, because the keyboard file's
// path is built on it. FreeHistoryLists releases the lists and empties the chain.
void DefaultSettings() {
  EditorState& a = App();
  SETTINGSDATA& s = a.settings;
  // Only the fields that have a default are set; the others keep their values.
  s.tabWidth = 8;
  s.expandTabs = 0;
  s.autoIndent = 0;
  s.rightMargin = 65;
  lstrcpyn(s.keyboardFile, a.programDir, sizeof(s.keyboardFile));
  // The default name goes straight after the directory, so programDir must end in its backslash.
  // The bound shrinks by the n characters already used.
  size_t n = std::strlen(s.keyboardFile);
  lstrcpyn(s.keyboardFile + n, GetResString(IDS_DEFAULT_KEY), int(sizeof(s.keyboardFile) - n));
  s.removeTrailing = 0;
  s.makeBackups = 1;
  s.autosaveInterval = 0;
  s.autosaveChanges = 0;
  s.lockFiles = 0;
  s.screenFont = 0;
  s.caretShape = 2;
  s.caretBlinks = 1;
  s.replaceBlock = 1;
  s.cutLineWhenNone = 0;
  s.undoLevels = 100;
  s.menuAccelerators = 1;
  s.frameLeft = CW_USEDEFAULT;
  s.frameTop = 0;
  s.frameWidth = CW_USEDEFAULT;
  s.frameHeight = 0;
  s.frameMaximised = 0;
  s.documentsMaximised = 1;
  lstrcpyn(s.headerFormat, GetResString(IDS_HEADER_FORMAT), sizeof(s.headerFormat));
  lstrcpyn(s.footerFormat, GetResString(IDS_FOOTER_FORMAT), sizeof(s.footerFormat));
  s.printMarginLeft = 0;
  s.printMarginRight = 0;
  s.printMarginTop = 720;
  s.printMarginBottom = 720;
  std::memset(s.printerFontFace, 0, sizeof(s.printerFontFace));
  s.printerFontSize = 0;
  std::memset(s.recentFiles, 0, sizeof(s.recentFiles));
  s.toolbar.toolbarShown = 1;
  s.toolbar.toolbarStyle = 3;
  s.toolbar.toolbarPosition = 1;
  s.toolbar.statusBarShown = 1;
}

HISTORYLIST* InitHistoryList(HISTORYLIST* list) {
  EditorState& a = App();
  std::memset(list->entries, 0, sizeof(list->entries));
  list->next = nullptr;
  // Walks to the null link at the end, so the chain keeps the order of initialisation. A list
  // already on the chain must not be passed again: it would end up linked to itself.
  HISTORYLIST** link = &a.historyChain;
  while (*link) link = &(*link)->next;
  *link = list;
  return list;
}

int AllocHistoryLists() {
  EditorState& a = App();
  for (int i = 0; i < kHistoryLists; ++i) {
    HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(HISTORYLIST));
    void* p = h ? LocalLock(h) : nullptr;
    if (p == nullptr) {
      if (h) LocalFree(h);
      // Lists made before the failure stay in a.history; the caller releases them with
      // FreeHistoryLists.
      return 0;
    }
    a.history[i] = InitHistoryList(new (p) HISTORYLIST{});
  }
  return 1;
}

void FreeHistoryLists() {
  EditorState& a = App();
  for (HISTORYLIST*& list : a.history) {
    if (list == nullptr) continue;
    HLOCAL h = LocalHandle(list);
    if (h) {
      LocalUnlock(h);
      LocalFree(h);
    }
    list = nullptr;
  }
  a.historyChain = nullptr;
}

char* HistoryEntry(HISTORYLIST* list, int index) { return list->entries[index]; }

void AddHistoryEntry(HISTORYLIST* list, const char* text) {
  // Compared as it would be stored, so a long text equal to entry 0 in its
  // first 127 characters does not push a copy of itself down.
  // Byte equality: the word-sort order of lstrcmp ranks some different
  // texts as equal.
  char cut[kHistoryEntryChars] = {};
  lstrcpyn(cut, text, sizeof(cut));
  if (std::strcmp(cut, list->entries[0]) == 0) return;
  int k = kHistoryEntries - 1;
  for (int i = 1; i < kHistoryEntries; ++i)
    if (std::strcmp(cut, list->entries[i]) == 0) {
      k = i;
      break;
    }
  // Entries 0 to k - 1 move down one and cover entry k, either the old copy or the oldest text.
  // With A, B, C, D and a new C, k is 2 and the result is C, A, B, D.
  std::memmove(list->entries[1], list->entries[0], size_t(k) * kHistoryEntryChars);
  std::memcpy(list->entries[0], cut, sizeof(cut));
}

int FillHistoryCombo(HWND dialog, int control, HISTORYLIST* list) {
  for (int i = 0; i < kHistoryEntries; ++i)
    if (list->entries[i][0])
      SendDlgItemMessage(dialog, control, CB_ADDSTRING, 0, LPARAM(list->entries[i]));
  // The result is the size of the table, not the number of strings added, since empty entries are
  // skipped.
  return kHistoryEntries;
}
