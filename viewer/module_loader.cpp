// Choosing, loading, matching and unloading the parser and display modules
// of a display window.
#include <vector>

#include "engine.h"

namespace vwr {
namespace {

constexpr DWORD kProbeBytes = 30720;
constexpr DWORD kVersionSignature = 0xFEEF04BD;
// A version resource is a few hundred bytes; a larger answer is not read.
constexpr DWORD kMaxVersionBytes = 8192;

// Tokens written into the record's entry fields: non-zero, never called.
DWORD Token(HINSTANCE module, WORD ordinal) { return MAKELONG(ordinal, module); }

// A module name from a record field: printable, NUL-terminated within it.
bool ValidName(const char* field, size_t size) {
  // No terminator within the field counts as invalid, so a 15-byte field holds at most 14
  // characters. Blanks and control characters are refused below, while bytes from 0x80 up pass.
  size_t n = strnlen(field, size);
  if (n == 0 || n == size) return false;
  for (size_t i = 0; i < n; ++i)
    if (BYTE(field[i]) <= 0x20 || BYTE(field[i]) == 0x7F) return false;
  return true;
}

// The export name is tried first and the ordinal second, so a module that exports its entries by
// number alone still binds.
FARPROC Bind(HINSTANCE module, const char* name, WORD ordinal) {
  FARPROC f = GetProcAddress(module, name);
  return f ? f : GetProcAddress(module, MAKEINTRESOURCE(ordinal));
}

// Probe and LoadLibrary; 0 (and the instance) or 0xC209.
WORD Load(const char* name, HINSTANCE* out) {
  // A trial allocation, freed at once: when this much memory can't be had, the load is given up
  // before LoadLibrary is called.
  void* probe = VWR_MEMALLOC(kProbeBytes);
  if (!probe) return kErrLoadDll;
  VWR_MEMFREE(probe);
  ErrorModeScope mode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE h = LoadLibrary(name);
  // A 16-bit LoadLibrary returns an error code below 32, not null, on failure; `*out` is then left
  // alone.
  if (h < 32) return kErrLoadDll;
  *out = h;
  return 0;
}

typedef DWORD (*SIZEPROC)(LPCSTR file, DWORD* handle);
typedef BOOL (*INFOPROC)(LPCSTR file, DWORD handle, DWORD size, LPVOID data);

}  // namespace

void VersionWords(HINSTANCE module, WORD* major, WORD* build) {
  *major = *build = 0;
  ErrorModeScope mode(SEM_NOOPENFILEERRORBOX);
  HINSTANCE ver = LoadLibrary("VER.DLL");
  if (ver < 32) return;
  auto size = ProcAs<SIZEPROC>(GetProcAddress(ver, "GetFileVersionInfoSize"));
  auto info = ProcAs<INFOPROC>(GetProcAddress(ver, "GetFileVersionInfo"));
  char file[260] = {};
  GetModuleFileName(module, file, sizeof file);
  DWORD handle = 0;
  DWORD bytes = size && info ? size(file, &handle) : 0;
  if (bytes > kMaxVersionBytes) bytes = kMaxVersionBytes;
  std::vector<BYTE> data(bytes);
  if (bytes && info(file, handle, bytes, data.data())) {
    // VS_FIXEDFILEINFO: signature, structure version, file version (MS,
    // LS), product version (MS, LS), ... 52 bytes in all.
    for (DWORD at = 0; at + 52 <= bytes; at += 4) {
      // The structure is searched for in steps of 4, its alignment in the resource. The loop's
      // bound of 52 bytes keeps the reads at +12 and +16 inside the data.
      DWORD signature;
      std::memcpy(&signature, &data[at], 4);
      if (signature != kVersionSignature) continue;
      DWORD fileLs, productMs;
      std::memcpy(&fileLs, &data[at + 12], 4);
      std::memcpy(&productMs, &data[at + 16], 4);
      *major = HIWORD(productMs);
      *build = LOWORD(fileLs);
      break;
    }
  }
  FreeLibrary(ver);
}

// Nothing is written to the links or the record until the module is loaded, both entries are bound
// and the record is found again, so a failure leaves no half-loaded parser. `record` may be stale
// after the load.
WORD LoadParser(HWND window, VwrFILEINFO* record, const char* name) {
  if (GetWindowWord(window, VWRW_PARSERLOADED)) return kErrParserLoaded;
  char field[15] = {};
  std::memcpy(field, name, strnlen(name, sizeof field));
  HINSTANCE h = 0;
  WORD error = ValidName(field, sizeof field) ? Load(field, &h) : WORD(kErrLoadDll);
  WNDPROC proc = nullptr;
  VWRCHKFORMATPROC check = nullptr;
  if (!error) {
    proc = ProcAs<WNDPROC>(Bind(h, "VwrPrsFileProc", 1));
    check = ProcAs<VWRCHKFORMATPROC>(Bind(h, "VwrPrsChkFormat", 2));
    if (!proc || !check) {
      FreeLibrary(h);
      error = kErrLoadDll;
    }
  }
  // The module's start may have moved the record.
  if (!error && !(record = Record(window))) {
    FreeLibrary(h);
    error = kErrNoRecord;
  }
  if (error) return Report(window, error, 1, 6, name);
  AnsiUpper(field);
  Links& l = LinksOf(record);
  l.parserInstance = h;
  l.parserProc = proc;
  l.parserCheck = check;
  VersionWords(h, &l.parserMajor, &l.parserBuild);
  // The links keep the callable pointers and the record gets only tokens: instance 0x1234 with
  // ordinal 2 gives 0x12340002.
  record->parserInstance = h;
  record->parserProc = Token(h, 1);
  record->parserCheck = Token(h, 2);
  CopyField(record->parserName, sizeof record->parserName, field);
  // UnloadModules and the test at the top go by this word, not by the instance fields.
  SetWindowWord(window, VWRW_PARSERLOADED, 1);
  return 0;
}

WORD LoadDisplay(HWND window, VwrFILEINFO* record) {
  if (GetWindowWord(window, VWRW_DISPLAYLOADED)) return kErrDisplayLoaded;
  char name[16] = {};
  std::memcpy(name, record->displayName, sizeof record->displayName);
  if (!ValidName(name, 15)) {
    // Not a name: nothing stays loaded; printed as far as it is printable.
    UnloadModules(window, record, false);
    // Zeroing the first unprintable byte ends the text there: "AB", 0x01, "C" is reported as "AB".
    for (char& c : name)
      if (BYTE(c) < 0x20 || BYTE(c) >= 0x7F) c = 0;
    return Report(window, kErrLoadDll, 2, 6, name);
  }
  HINSTANCE h = 0;
  if (Load(name, &h)) return Report(window, kErrLoadDll, 3, 6, name);
  auto proc = ProcAs<WNDPROC>(Bind(h, "VwrDspClsProc", 1));
  // A lost record must end the load here, since the links and fields below are reached through it.
  if (proc && !(record = Record(window))) {  // moved by the module's start
    FreeLibrary(h);
    return Report(window, kErrNoRecord, 8, 6);
  }
  if (!proc) {
    FreeLibrary(h);
    UnloadModules(window, record, false);
    return Report(window, kErrLoadDll, 4, 6, name);
  }
  Links& l = LinksOf(record);
  l.displayInstance = h;
  l.displayProc = proc;
  VersionWords(h, &l.displayMajor, &l.displayBuild);
  record->displayInstance = h;
  record->displayProc = Token(h, 1);
  SetWindowWord(window, VWRW_DISPLAYLOADED, 1);
  return 0;
}

WORD CheckFormat(HWND window, VwrFILEINFO* record, WORD* accept) {
  Links& l = LinksOf(record);
  // The parser gets copies; what it writes into the name field is copied
  // back into the record, which a module may have moved meanwhile.
  char path[sizeof record->path];
  std::memcpy(path, record->path, sizeof path);
  path[sizeof path - 1] = 0;
  char name[sizeof record->displayName] = {};
  // `accept` and `name` carry input too. A parser with both version words non-zero gets 0xFFFF
  // and, in the first four bytes of `name`, the far address of the record's VIOX; others get 0 and
  // an empty name.
  if (l.parserMajor && l.parserBuild) {
    *accept = 0xFFFF;
    DWORD far = FarPtrFromPointer(&record->viox);
    std::memcpy(name, &far, 4);
  } else {
    *accept = 0;
  }
  VWRCHKFORMATPROC check = l.parserCheck;
  WORD result = check ? check(window, path, accept, name) : WORD(0);
  // Copied back whatever the result, so after a successful check the record names the display
  // module that LoadDisplay will load.
  if (VwrFILEINFO* r = Record(window)) std::memcpy(r->displayName, name, sizeof name);
  return result;
}

// The display goes before the parser, and each part is skipped when its window word is 0, so a
// repeated call does nothing. With `notify`, VWRM_UNLOAD is sent while the module's code is still
// loaded. The record is looked up again after each message.
WORD UnloadModules(HWND window, VwrFILEINFO* record, bool notify) {
  if (GetWindowWord(window, VWRW_DISPLAYLOADED)) {
    if (notify) SendMessage(window, VWRM_UNLOAD, 0, LPARAM(record));
    if (VwrFILEINFO* r = Record(window)) record = r;
    Links& l = LinksOf(record);
    if (l.displayInstance) FreeLibrary(l.displayInstance);
    l.displayInstance = 0;
    l.displayProc = nullptr;
    l.displayMajor = l.displayBuild = 0;
    record->displayInstance = 0;
    record->displayProc = 0;
    record->displayName[0] = 0;
    SetWindowWord(window, VWRW_DISPLAYLOADED, 0);
  }
  if (GetWindowWord(window, VWRW_PARSERLOADED)) {
    HWND parser = HWND(GetWindowWord(window, VWRW_PARSER));
    if (notify && IsWindow(parser)) SendMessage(parser, VWRM_UNLOAD, 0, LPARAM(record));
    if (VwrFILEINFO* r = Record(window)) record = r;
    Links& l = LinksOf(record);
    if (l.parserInstance) FreeLibrary(l.parserInstance);
    l.parserInstance = 0;
    l.parserProc = nullptr;
    l.parserCheck = nullptr;
    l.parserMajor = l.parserBuild = 0;
    record->parserInstance = 0;
    record->parserProc = 0;
    record->parserCheck = 0;
    record->parserName[0] = 0;
    SetWindowWord(window, VWRW_PARSERLOADED, 0);
  }
  return 0;
}

namespace {

// Loads a parser and lets it check the file; on an error nothing stays.
WORD TryParser(HWND window, const std::string& name, WORD* accept) {
  VwrFILEINFO* record = Record(window);
  if (!record) return kErrNoRecord;
  if (WORD error = LoadParser(window, record, name.c_str())) return error;
  WORD error = CheckFormat(window, record, accept);
  // A return of 0 means only that the check ran without error; whether the parser takes the file
  // is in `*accept`.
  if (error) UnloadModules(window, Record(window), false);
  return error;
}

// Display module, version match and the record's size word.
WORD Finish(HWND window, bool refuseMajorZero) {
  VwrFILEINFO* record = Record(window);
  if (!record) return kErrNoRecord;
  if (WORD error = LoadDisplay(window, record)) return error;
  record = Record(window);
  Links& l = LinksOf(record);
  WORD parserMajor = l.parserMajor, displayMajor = l.displayMajor;
  WORD displayBuild = l.displayBuild;
  // Only ChangeViewer asks for this; SelectModules lets a pair with major 0 on both sides through.
  if (refuseMajorZero && parserMajor == 0) {
    UnloadModules(window, record, false);
    return kWarnVersions;
  }
  if (parserMajor != displayMajor) {
    // Both names are copied first because UnloadModules blanks them in the record, and the report
    // still needs them.
    std::string parser = record->parserName;
    char display[16] = {};
    std::memcpy(display, record->displayName, 15);
    UnloadModules(window, record, false);
    return Report(window, kWarnVersions, 5, 6, parser.c_str(), display);
  }
  // With parser major 7, display build 0 selects the FONT size and build 25 the full one; major 0
  // selects the full one whatever the build.
  record->size = parserMajor && displayBuild == 0 ? VWRFILEINFO_SIZE_FONT : VWRFILEINFO_SIZE;
  SetWindowWord(window, VWRW_VERSION, parserMajor);
  return 0;
}

}  // namespace

// Sources are tried in order: the forced parser, the file map's entries for the extension, the
// default viewer. Only the map entries depend on `accept`; the other two go on to Finish
// regardless.
WORD SelectModules(HWND window, VwrFILEINFO*, ATOM forcedParser, ATOM extension) {
  WORD accept = 0;
  if (forcedParser) {
    if (WORD error = TryParser(window, AtomName(forcedParser), &accept)) return error;
    return Finish(window, false);
  }
  LoadTables();
  if (E().fileMap) {
    auto* map = static_cast<const VWRATOMPAIR*>(GlobalLock(E().fileMap));
    std::vector<VWRATOMPAIR> pairs;
    // The pairs are copied so that the map isn't locked while parsers run. A zero first atom ends
    // the list, and at most 255 pairs are read.
    for (size_t i = 0; i < 255 && map[i].first; ++i) pairs.push_back(map[i]);
    GlobalUnlock(E().fileMap);
    for (const VWRATOMPAIR& pair : pairs) {
      if (pair.first != extension) continue;
      if (WORD error = TryParser(window, AtomName(pair.second), &accept)) return error;
      if (accept) return Finish(window, false);
      // A parser that declines must go before the next try, or LoadParser would answer
      // kErrParserLoaded. An extension may thus have several parsers, tried in map order, but an
      // error ends the search.
      UnloadModules(window, Record(window), false);
    }
  }
  if (WORD error = TryParser(window, DefaultViewerName(), &accept)) return error;
  return Finish(window, false);
}

// The atom returned carries a reference that the caller must delete; 0 means no parser.
ATOM ParserAtom(HWND window) {
  if (!GetWindowWord(window, VWRW_PARSERLOADED)) return 0;
  VwrFILEINFO* record = Record(window);
  if (!record) return 0;
  char name[16] = {};
  std::memcpy(name, record->parserName, 15);
  return GlobalAddAtom(name);
}

WORD ChangeViewer(HWND window, ATOM parser, LRESULT* answer) {
  *answer = 0;
  // ChangeViewer takes over the caller's reference to the parser atom and drops it on every way
  // out, errors included.
  struct DeleteAtom {
    ATOM a;
    ~DeleteAtom() {
      if (a) GlobalDeleteAtom(a);
    }
  } guard{parser};
  VwrFILEINFO* record = Record(window);
  if (!record) return Report(window, kErrNoRecord, 6, 6);
  // With a parser loaded and atom 0, nothing is unloaded and LoadParser then refuses with
  // kErrParserLoaded, so the current modules stay.
  if (GetWindowWord(window, VWRW_PARSERLOADED) && parser) {
    SetScrollPos(window, SB_HORZ, 0, FALSE);
    SetScrollPos(window, SB_VERT, 0, FALSE);
    // An empty range hides the bar, so the old display's scrolling doesn't carry over to the new
    // one.
    SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
    SetScrollRange(window, SB_VERT, 0, 0, TRUE);
    UnloadModules(window, record, true);
  }
  WORD accept = 0;
  std::string name = AtomName(parser);
  if (WORD error = TryParser(window, name, &accept)) return error;
  record = Record(window);
  // Tested before Finish so that a parser naming no display module is reported under its own name.
  if (!record->displayName[0]) {
    UnloadModules(window, record, false);
    return Report(window, kErrLoadDll, 7, 6, name.c_str());
  }
  if (WORD error = Finish(window, true)) return error;
  record = Record(window);
  CopyDefaultFont(&record->font);
  record->style &= ~WORD(VWRS_DRAFTAVAILABLE);
  record->styleLong &= ~DWORD(VWRS_DRAFTAVAILABLE);
  // The path travels as an atom, held until the display module has answered VWRM_OPENFILE and then
  // deleted.
  ATOM path = GlobalAddAtom(record->path);
  *answer = ToDisplayModule(window, VWRM_OPENFILE, path, 0);
  if (path) GlobalDeleteAtom(path);
  return 0;
}

}  // namespace vwr
