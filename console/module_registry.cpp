// The module registry: the module table in the console block, loading a
// module and binding its command procedure, sending commands to one module
// or to all, sorting by registered id and unloading.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovutil7.h"
#include "qautil.h"

// Copies the table out under the lock and returns the copy, so callers can run command procedures
// while they walk it and a change to the table does not disturb their loop. An empty result has
// two meanings: `found` is false when there is no table to read and true when the table merely
// holds no entries.
std::vector<MODULEENTRY> QconLoadedModules(HWND console, bool* found) {
  std::vector<MODULEENTRY> entries;
  if (found) *found = false;
  ConsoleLock block(console);
  if (!block || !block->moduleTable) return entries;
  auto* table = static_cast<const MODULEENTRY*>(GlobalLock(block->moduleTable));
  if (!table) return entries;
  WORD count = block->moduleCount;
  // The block may be larger than was asked for, so its size only caps the count and never replaces
  // it.
  DWORD capacity = GlobalSize(block->moduleTable) / sizeof(MODULEENTRY);
  if (count > capacity) count = WORD(capacity);
  entries.assign(table, table + count);
  GlobalUnlock(block->moduleTable);
  if (found) *found = true;
  return entries;
}

namespace {

void WarnAboutFile(HWND console, WORD message, LPCSTR path) {
  MessageBeep(MB_ICONEXCLAMATION);
  KovUtilFormatMessageBox(qconLibrary.instance, console, IDS_QCON_FORMAT_RS, IDS_QCON_WARNING,
                          MB_ICONEXCLAMATION, int(message), path);
}

// Takes the module that accepted QNL_CMD_LOAD back out: it hears
// QNL_CMD_UNLOAD first when the console is its last user, as at close.
void ReleaseAcceptedModule(HWND console, HINSTANCE instance, QNLCOMMANDPROC proc) {
  // The call has to come before FreeLibrary, which may take the procedure's code out of memory. At
  // a usage of 2 or more the module stays loaded for its other users and hears nothing.
  if (GetModuleUsage(instance) == 1) proc(console, QNL_CMD_UNLOAD, 0, 0);
  FreeLibrary(instance);
}

// Searches one directory for modules; the callback's first non-zero answer
// ends the search and is returned.
int16_t SearchDirectory(HWND console, LPCSTR directory, QCONENUMDIRPROC callback) {
  char pattern[QCON_PATH_SIZE];
  lstrcpyn(pattern, directory, sizeof pattern);
  if (KovKrnlAppendPath(pattern, QCON_MODULE_PATTERN, sizeof pattern) != 0) return 0;
  KOVFINDDATA find = {};
  int16_t search = KovKrnlFindFirst(pattern, 0x21, &find);
  if (search < 0) return 0;
  int16_t result = 0;
  do {
    char path[QCON_PATH_SIZE];
    lstrcpyn(path, directory, sizeof path);
    // One byte longer than the field, so the name ends in a zero even when it fills the field
    // completely.
    char name[sizeof find.name + 1] = {};
    memcpy(name, find.name, sizeof find.name);
    // In a do-while, `continue` goes to the loop's condition: the result is still 0, so the search
    // moves on to the next file.
    if (KovKrnlAppendPath(path, name, sizeof path) != 0) continue;
    result = callback(console, path);
  } while (result == 0 && KovKrnlFindNext(search, &find));
  KovKrnlFindClose(search);
  return result;
}

}  // namespace

// ---- module search ----------------------------------------------------------------

int16_t QCON_ENUMDIRQNL(HWND console, QCONENUMDIRPROC callback) {
  if (!callback) return -1;
  char directory[QCON_PATH_SIZE - 1] = "";
  QCON_DIRGETCONSOLEEX(console, sizeof directory, directory, 0, 0);
  KovKrnlAppendPath(directory, QCON_PROGRAM_FILENAME, sizeof directory);
  OemToAnsi(directory, directory);

  ABOUTINFO about;
  QconFillAboutInfo(console, &about);
  HWND banner = 0;
  if (!IsIconic(console) && IsWindowVisible(console))
    banner = KovGuiShowSplash(reinterpret_cast<const KOVABOUTINFO*>(&about));

  KovKrnlStripFileName(directory);
  QCON_CFGSETCONFIGFILE(console, directory);

  // The console's own directory comes first; the PATH directories are searched only while the
  // callback keeps answering 0.
  int16_t result = SearchDirectory(console, directory, callback);
  if (result == 0) {
    char searchPath[256] = "%PATH%";
    if (QAutilExpandEnvironment(searchPath, sizeof searchPath) < 0) searchPath[0] = '\0';
    // Splits the path list in place. "C:\A;;C:\B" searches C:\A, skips the empty entry between the
    // semicolons, then searches C:\B and stops because no semicolon follows.
    for (char* entry = searchPath; result == 0 && *entry;) {
      char* end = strchr(entry, ';');
      if (end) *end = '\0';
      if (*entry) result = SearchDirectory(console, entry, callback);
      if (!end) break;
      entry = end + 1;
    }
  }

  if (!IsIconic(console) && banner && IsWindow(banner)) KovGuiCloseSplash(banner);
  if (about.icon) DestroyIcon(about.icon);
  // Sent on every way out of the search, also when the callback ended it early.
  QCON_SENDCOMMANDALL(console, QNL_CMD_ALLLOADED, 0, 0);
  return result;
}

// The function's answers are ignored, so it cannot stop the walk. The result is -1 only when there
// is no table to read; an empty table gives 0.
int16_t QCON_ENUMLOADEDQNL(HWND console, QCONENUMLOADEDPROC function, DWORD value1, DWORD value2) {
  bool found = false;
  std::vector<MODULEENTRY> entries = QconLoadedModules(console, &found);
  if (!found) return -1;
  if (function)
    for (const MODULEENTRY& e : entries) function(console, e.instance, value1, value2);
  return 0;
}

// ---- loading ----------------------------------------------------------------------

int16_t QCON_LOAD(HWND console, LPCSTR path, HINSTANCE* instanceOut) {
  if (!path) return -1;
  char name[128] = "";
  KovKrnlGetFileName(path, name, sizeof name);
  if (name[0]) {
    // GetModuleHandle adds no reference, so a module already in the table keeps its usage count.
    // That case returns 0 with `instanceOut` left untouched. A library that is loaded but not in
    // the table goes on to be loaded as a module.
    HMODULE loaded = GetModuleHandle(name);
    if (loaded && QNL_ISQNLMODULE(console, loaded)) return 0;
  }

  char loading[64] = "";
  LoadString(qconLibrary.instance, IDS_QCON_LOADING, loading, sizeof loading);
  char status[sizeof loading + QCON_PATH_SIZE + 2];
  snprintf(status, sizeof status, "%s %s", loading, path);
  QCON_SETSTATUSTEXT(console, 0, status);

  OFSTRUCT of = {};
  // OF_EXIST only tests for the file, which lets an unreachable path get a different warning from
  // a library that fails to load.
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) {
    WarnAboutFile(console, IDS_QCON_CANTACCESS, path);
    return -1;
  }
  HINSTANCE instance = LoadLibrary(path);
  if (instance <= 32) {
    WarnAboutFile(console, IDS_QCON_CANTLOAD, path);
    return -1;
  }
  HMODULE module = name[0] ? GetModuleHandle(name) : 0;
  auto proc = reinterpret_cast<QNLCOMMANDPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(instance, QNL_COMMANDPROC_NAME)));
  if (!proc) {
    FreeLibrary(instance);
    return -1;
  }
  // A zero answer is a refusal: the module is freed without QNL_CMD_UNLOAD, which only a module
  // that accepted the load may hear.
  if (proc(console, QNL_CMD_LOAD, instance, QNL_LOAD_LPARAM) == 0) {
    FreeLibrary(instance);
    return -1;
  }

  ConsoleLock block(console);
  if (!block) {
    ReleaseAcceptedModule(console, instance, proc);
    return -1;
  }
  MODULEENTRY entry = {instance, LOWORD(proc(console, QNL_CMD_GETID, 0, 0)), proc, module};
  WORD count = block->moduleTable ? block->moduleCount : 0;
  // Builds a second table one entry larger and leaves the old one alone until the new one is
  // complete, so a failure changes nothing in the registry. With 2 modules loaded it allocates 3
  // entries, copies 2 and appends at index 2.
  HGLOBAL table = QNL_ALLOC(WORD(count + 1));
  if (!table || (count && QNL_COPY(table, block->moduleTable, count) != 0) ||
      QNL_APPEND(table, count, &entry) != 0) {
    QNL_FREE(table);
    ReleaseAcceptedModule(console, instance, proc);
    return -1;
  }
  QNL_FREE(block->moduleTable);
  block->moduleTable = table;
  block->moduleCount = WORD(count + 1);
  if (instanceOut) *instanceOut = instance;
  return 0;
}

WORD QCON_UNLOAD(HWND, HINSTANCE) { return QCON_UNLOAD_RESULT; }

int16_t QCON_UNLOADALL(HWND console) {
  bool found = false;
  std::vector<MODULEENTRY> entries = QconLoadedModules(console, &found);
  if (!found) return -1;
  for (const MODULEENTRY& e : entries) {
    if (GetModuleUsage(e.instance) == 1 && e.commandProc)
      e.commandProc(console, QNL_CMD_UNLOAD, 0, 0);
    FreeLibrary(e.instance);
  }
  // The table is dropped only after the last module has gone, so a module handling QNL_CMD_UNLOAD
  // can still use the registry. Afterwards commands return QCON_SEND_FAILED and a second call here
  // returns -1.
  ConsoleLock block(console);
  if (block) {
    QNL_FREE(block->moduleTable);
    block->moduleTable = 0;
    block->moduleCount = 0;
  }
  return 0;
}

// ---- commands ----------------------------------------------------------------------

LRESULT QCON_SENDCOMMAND(HWND console, HINSTANCE instance, WORD command, WORD wParam,
                         LPARAM lParam) {
  if (!instance) return QCON_SEND_FAILED;
  bool found = false;
  std::vector<MODULEENTRY> entries = QconLoadedModules(console, &found);
  if (!found || entries.empty()) return QCON_SEND_FAILED;
  MODULEENTRY* entry = QNL_FINDQNL(entries.data(), WORD(entries.size()), instance);
  // An instance that is not in the table gives 0, which looks the same as a module answering 0;
  // QCON_SEND_FAILED is kept for a null instance and a missing or empty table.
  if (!entry || !entry->commandProc) return 0;
  return entry->commandProc(console, command, wParam, lParam);
}

LRESULT QCON_SENDCOMMANDALL(HWND console, WORD command, WORD wParam, LPARAM lParam) {
  bool found = false;
  std::vector<MODULEENTRY> entries = QconLoadedModules(console, &found);
  if (!found) return QCON_SEND_FAILED;
  // Modules are called in table order and their answers are dropped.
  for (const MODULEENTRY& e : entries)
    if (e.commandProc) e.commandProc(console, command, wParam, lParam);
  return 0;
}

// ---- the table --------------------------------------------------------------------

int16_t QCON_QNLSORT(HWND console) {
  ConsoleLock block(console);
  if (!block || !block->moduleTable) return -1;
  auto* table = static_cast<MODULEENTRY*>(GlobalLock(block->moduleTable));
  if (!table) return -1;
  DWORD count = block->moduleCount;
  DWORD capacity = GlobalSize(block->moduleTable) / sizeof(MODULEENTRY);
  // Sorts in place, so it also sets the order in which later walks and broadcasts reach the
  // modules. qsort promises no order among equal ids.
  qsort(table, count < capacity ? count : capacity, sizeof(MODULEENTRY), _QSORTCOMPAREFCNQNL);
  GlobalUnlock(block->moduleTable);
  return 0;
}

HINSTANCE QCON_QNLFINDREGISTERED(HWND console, WORD registeredId) {
  HINSTANCE found = 0;
  for (const MODULEENTRY& e : QconLoadedModules(console))
    if (e.registeredId == registeredId) found = e.instance;
  return found;
}

WORD QCON_QNLGETREGISTEREDID(HWND console, HINSTANCE instance) {
  WORD id = 0;
  for (const MODULEENTRY& e : QconLoadedModules(console))
    if (e.instance == instance) id = e.registeredId;
  return id;
}

BOOL QNL_ISQNLMODULE(HWND console, HMODULE module) {
  return QNL_IDFROMMODULE(console, module) != 0;
}

// The answer is the instance handle of the first entry with this module handle, or 0;
// QNL_ISQNLMODULE relies on a stored instance never being 0, which QCON_LOAD ensures by rejecting
// values up to 32.
HINSTANCE QNL_IDFROMMODULE(HWND console, HMODULE module) {
  for (const MODULEENTRY& e : QconLoadedModules(console))
    if (e.module == module) return e.instance;
  return 0;
}

HGLOBAL QNL_ALLOC(WORD count) {
  // The count is widened before the multiplication so that the size is not cut to 16 bits. The
  // memory is moveable, so entries may be touched only between GlobalLock and GlobalUnlock.
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DWORD(count) * sizeof(MODULEENTRY));
}

void QNL_FREE(HGLOBAL table) {
  // Accepting 0 lets QCON_LOAD pass a failed allocation, or the missing table before the first
  // module, without a test.
  if (table) GlobalFree(table);
}

int16_t QNL_COPY(HGLOBAL destination, HGLOBAL source, WORD count) {
  auto* to = static_cast<MODULEENTRY*>(GlobalLock(destination));
  auto* from = static_cast<const MODULEENTRY*>(GlobalLock(source));
  int16_t result = -1;
  if (to && from) {
    DWORD room = GlobalSize(destination) / sizeof(MODULEENTRY);
    DWORD have = GlobalSize(source) / sizeof(MODULEENTRY);
    DWORD n = count;
    if (n > room) n = room;
    if (n > have) n = have;
    memcpy(to, from, n * sizeof(MODULEENTRY));
    // A short copy counts as failure: asked for 3 entries with room for 2, it copies 2 and returns
    // -1, and QCON_LOAD then discards the new table.
    result = n == count ? 0 : -1;
  }
  if (from) GlobalUnlock(source);
  if (to) GlobalUnlock(destination);
  return result;
}

int16_t QNL_APPEND(HGLOBAL table, WORD index, const MODULEENTRY* entry) {
  if (!entry) return -1;
  auto* entries = static_cast<MODULEENTRY*>(GlobalLock(table));
  if (!entries) return -1;
  int16_t result = -1;
  // The index must lie inside the block; the table is never grown here.
  if (DWORD(index) < GlobalSize(table) / sizeof(MODULEENTRY)) {
    entries[index] = *entry;
    result = 0;
  }
  GlobalUnlock(table);
  return result;
}

// The result points into the caller's array, so it lasts only as long as that array; in
// QCON_SENDCOMMAND that is the local copy.
MODULEENTRY* QNL_FINDQNL(MODULEENTRY* first, WORD count, HINSTANCE instance) {
  for (WORD i = 0; first && i < count; ++i)
    if (first[i].instance == instance) return &first[i];
  return nullptr;
}

int _QSORTCOMPAREFCNQNL(const void* a, const void* b) {
  if (!a || !b) return 0;
  WORD x = static_cast<const MODULEENTRY*>(a)->registeredId;
  WORD y = static_cast<const MODULEENTRY*>(b)->registeredId;
  // Compared rather than subtracted, since a difference such as 40000 - 1 would turn negative in a
  // 16-bit int.
  return x < y ? -1 : x > y ? 1 : 0;
}
