// The engine's INI file and its tables: the file map (extension, parser)
// in trial order, the parser list (parser, description) and the default
// viewer. Engine-wide, in blocks of the engine, so they outlive the host
// that loaded them.
#include <cctype>

#include "engine.h"

namespace vwr {
namespace {

// One 1024-byte block holds a table: 255 pairs and the zero pair.
constexpr size_t kTableBytes = 1024;
constexpr size_t kMaxPairs = kTableBytes / sizeof(VWRATOMPAIR) - 1;

// The resource string is a format that takes one argument, so the finished name, with "7" filled
// in, has to fit in 31 characters and the closing null.
std::string IniName() {
  char name[32];
  wsprintf(name, LoadText(kStrIniName), "7");
  return name;
}

bool Exists(const std::string& path) {
  OFSTRUCT of{};
  return VWRFILEOPEN(nullptr, path.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// Global atoms are counted by reference: each GlobalAddAtom made for a pair is matched by one
// GlobalDeleteAtom here. The walk ends at the first zero pair. Neither loader writes that pair, so
// the block must already be zeroed when its first entry goes in.
void FreeTable(HGLOBAL* table) {
  if (!*table) return;
  if (auto* pairs = static_cast<VWRATOMPAIR*>(GlobalLock(*table))) {
    for (size_t i = 0; i <= kMaxPairs && (pairs[i].first || pairs[i].second); ++i) {
      if (pairs[i].first) GlobalDeleteAtom(pairs[i].first);
      if (pairs[i].second) GlobalDeleteAtom(pairs[i].second);
    }
    GlobalUnlock(*table);
  }
  VWR_MEMFREE(GlobalLock(*table));
  *table = 0;
}

HGLOBAL NewTable() {
  void* p = VWR_MEMALLOC(kTableBytes);
  return p ? GlobalPtrHandle(p) : HGLOBAL(0);
}

// A zero atom gives an empty string, because the buffer is cleared first.
std::string AtomText(ATOM atom) {
  char text[260] = {};
  if (atom) GlobalGetAtomName(atom, text, sizeof text);
  return text;
}

WORD LoadFileMap(const std::string& ini) {
  std::string section = Text(kStrFileMap);
  char keys[1024] = {};
  // With a null key name the call returns the section's key names, each closed by a null and the
  // list by a second one. The loop below steps from name to name until it meets the empty one.
  GetPrivateProfileString(section.c_str(), nullptr, "", keys, sizeof keys, ini.c_str());
  if (!keys[0]) return Report(0, kWarnCorrupt, 1, 5, section.c_str(), ini.c_str());
  HGLOBAL table = NewTable();
  if (!table) return Report(0, kErrMemory, 2, 5);
  auto* pairs = static_cast<VWRATOMPAIR*>(GlobalLock(table));
  size_t count = 0;
  WORD error = 0;
  for (const char* key = keys; *key && !error; key += std::strlen(key) + 1) {
    char upperKey[128] = {};
    CopyField(upperKey, sizeof upperKey, key);
    AnsiUpper(upperKey);
    char value[129] = {};
    GetPrivateProfileString(section.c_str(), key, "", value, sizeof value, ini.c_str());
    const char* p = value;
    while (*p == ' ') ++p;
    if (!*p) {
      error = Report(0, kErrBadEntry, 3, 5, section.c_str(), key, ini.c_str());
      break;
    }
    // Each word of the value makes its own pair under the same key, in the order written. A line
    // "doc=aa bb" gives (DOC, AA) and then (DOC, BB), with DOC added as an atom twice so that each
    // pair owns its own reference.
    while (*p && !error) {
      const char* end = p;
      while (*end && *end != ' ') ++end;
      std::string word(p, end);
      AnsiUpper(word.data());
      if (count == kMaxPairs) {
        // The file map is one block; a longer one is refused whole.
        error = Report(0, kErrMemory, 4, 5);
        break;
      }
      ATOM a = GlobalAddAtom(upperKey);
      if (!a) {
        error = Report(0, kErrAtom, 5, 5, upperKey);
        break;
      }
      ATOM b = GlobalAddAtom(word.c_str());
      if (!b) {
        // The first atom is not in the table yet, so FreeTable would miss it.
        GlobalDeleteAtom(a);
        error = Report(0, kErrAtom, 6, 5, word.c_str());
        break;
      }
      pairs[count++] = {a, b};
      p = end;
      while (*p == ' ') ++p;
    }
  }
  GlobalUnlock(table);
  // The pairs stored before the failure still hold their atoms, and FreeTable releases them with
  // the block. E().fileMap is set only after a complete load.
  if (error) {
    FreeTable(&table);
    return error;
  }
  E().fileMap = table;
  return 0;
}

// Builds the list from the parsers the file map names, so LoadFileMap must have succeeded first.
// Each parser is listed once, at its first appearance: (DOC, AA), (DOC, BB), (TXT, AA) gives AA,
// BB.
WORD LoadParserList(const std::string& ini) {
  std::string section = Text(kStrParsers);
  HGLOBAL table = NewTable();
  if (!table) return Report(0, kErrMemory, 7, 5);
  auto* map = static_cast<VWRATOMPAIR*>(GlobalLock(E().fileMap));
  auto* list = static_cast<VWRATOMPAIR*>(GlobalLock(table));
  size_t count = 0;
  WORD error = 0;
  for (size_t i = 0; i < kMaxPairs && map[i].first && !error; ++i) {
    bool known = false;
    // Comparing atoms is enough, since equal strings share one global atom.
    for (size_t j = 0; j < count; ++j) known = known || list[j].first == map[i].second;
    if (known) continue;
    std::string parser = AtomText(map[i].second);
    char description[260] = {};
    GetPrivateProfileString(section.c_str(), parser.c_str(), "", description, sizeof description,
                            ini.c_str());
    if (!description[0]) {
      error = Report(0, kErrBadEntry, 8, 5, section.c_str(), parser.c_str(), ini.c_str());
    } else if (count == kMaxPairs) {
      error = Report(0, kErrMemory, 9, 5);
    } else {
      ATOM a = GlobalAddAtom(parser.c_str());
      ATOM b = a ? GlobalAddAtom(description) : ATOM(0);
      if (!b) {
        if (a) GlobalDeleteAtom(a);
        error = Report(0, kErrAtom, 10, 5, a ? description : parser.c_str());
      } else {
        list[count++] = {a, b};
      }
    }
  }
  GlobalUnlock(E().fileMap);
  GlobalUnlock(table);
  if (error) {
    FreeTable(&table);
    return error;
  }
  E().parserList = table;
  return 0;
}

}  // namespace

// Looks in the Windows directory, then beside the module, then wherever opening the bare name
// leads. If all three fail, the bare name is returned with found set to false.
std::string IniPath(bool* found) {
  std::string name = IniName();
  *found = true;
  char dir[260];
  GetWindowsDirectory(dir, sizeof dir);
  std::string path = std::string(dir) + "\\" + name;
  if (Exists(path)) return path;
  char own[260] = {};
  GetModuleFileName(E().instance, own, sizeof own);
  if (char* slash = std::strrchr(own, '\\')) {
    // Cuts after the last backslash and keeps it: C:\APPS\X.DLL becomes C:\APPS\.
    slash[1] = 0;
    path = std::string(own) + name;
    if (Exists(path)) return path;
  }
  OFSTRUCT of{};
  if (VWRFILEOPEN(nullptr, name.c_str(), &of, OF_EXIST) != HFILE_ERROR) {
    char ansi[128];
    // OFSTRUCT holds its path in the OEM character set, while the profile calls expect ANSI.
    OemToAnsi(of.szPathName, ansi);
    return ansi;
  }
  *found = false;
  return name;
}

WORD LoadTables() {
  if (E().tablesLoaded) return E().fileMap ? 0 : kWarnCorrupt;
  // Set before the work starts, so a missing or bad file is not read again on each call.
  E().tablesLoaded = true;
  bool found;
  std::string ini = IniPath(&found);
  char viewer[261] = {};
  std::string fallback = Text(kStrDefaultParser);
  char fallbackName[32];
  wsprintf(fallbackName, fallback.c_str(), "7");
  GetPrivateProfileString(Text(kStrDefaults).c_str(), Text(kStrDefaultViewer).c_str(), fallbackName,
                          viewer, sizeof viewer, ini.c_str());
  // Done before the test of found, so a default viewer is set even without an INI file. An entry
  // that is present but empty also gets the fallback.
  E().defaultViewer = GlobalAddAtom(viewer[0] ? viewer : fallbackName);
  if (!found) return kWarnCorrupt;
  WORD error = LoadFileMap(ini);
  if (!error) error = LoadParserList(ini);
  // A shortage of memory or atoms may pass: the next need tries again.
  // What the file says stays until the tables are reloaded.
  if (error == kErrAtom || (error == kErrMemory && !E().fileMap)) FreeTables();
  return error;
}

// Zero atoms and handles are skipped, so this may run with nothing loaded. Clearing tablesLoaded
// makes the next LoadTables read the INI file afresh.
void FreeTables() {
  if (E().defaultViewer) GlobalDeleteAtom(E().defaultViewer);
  E().defaultViewer = 0;
  FreeTable(&E().fileMap);
  FreeTable(&E().parserList);
  E().tablesLoaded = false;
}

// Uses the same fallback format as LoadTables, so a name is available before the tables are loaded
// or after they are freed.
std::string DefaultViewerName() {
  std::string name = AtomText(E().defaultViewer);
  if (name.empty()) {
    char fallback[32];
    wsprintf(fallback, LoadText(kStrDefaultParser), "7");
    name = fallback;
  }
  return name;
}

std::string AtomName(ATOM atom) { return AtomText(atom); }

}  // namespace vwr
