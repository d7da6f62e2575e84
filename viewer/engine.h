// The viewer engine's own declarations: the engine-wide state (one copy
// for every task, as the library's one data segment is), the live links
// kept beside each record, and the units' calls into each other.
#pragma once

#include <cstring>
#include <string>

#include "kovvwr7.h"

struct IStorage;  // win16/ole2.h
struct IStream;

namespace vwr {

// Error codes: string number | severity (0xC000 error, 0x4000 warning).
enum : WORD {
  kErrCreateInfo = 0xC006,
  kErrGetInfo = 0xC008,
  kErrSetInfo = 0xC009,
  kErrDisplayLoaded = 10,
  kErrParserLoaded = 11,
  kErrCreateDialog = 0xC208,
  kErrLoadDll = 0xC209,
  kErrSharing = 0xC213,
  kErrAtom = 0xC214,
  kErrMemory = 0xC218,
  kErrNoRecord = 0x218,
  kErrBadEntry = 0xC21C,
  kErrBadWindow = 0xC21E,
  kErrRegister = 0xC21F,
  kErrCreateWindow = 0xC220,
  kErrBadParent = 0xC221,
  kWarnCorrupt = 0x4029,
  kWarnVersions = 0x403A,
};

// String numbers that are not codes.
enum : UINT {
  kStrCustomize = 36,
  kStrSetCurrent = 37,
  kStrSetDefault = 38,
  kStrCurrentLabel = 39,
  kStrDefaultLabel = 40,
  kStrDefaultPage = 17,
  kStrCurrentPage = 18,
  kStrCannotDisplay = 57,
  kStrLoading = 60,
  kStrMenuCopy = 256,
  kStrMenuDefaultViewer = 257,
  kStrMenuCurrentViewer = 258,
  kStrMenuFind = 259,
  kStrMenuFindNext = 260,
  kStrMenuFindPrev = 261,
  kStrMenuDraft = 262,
  kStrMenuFont = 263,
  kStrMenuColumnSelect = 264,
  kStrMenuImageToFrame = 265,
  kStrMenuFrameToImage = 266,
  kStrMenuGoto = 267,
  kStrMenuFields = 268,
  kStrMenuQuery = 269,
  kStrMenuSort = 270,
  kStrMenuTableOptions = 271,
  kStrDefaults = 2048,
  kStrDefaultViewer = 2049,
  kStrFileMap = 2050,
  kStrParsers = 2054,
  kStrDefaultExtensions = 2055,
  kStrIniName = 2058,
  kStrDefaultParser = 2059,
};

// What the engine keeps beside a record: the addresses it calls and the
// modules it holds. The record's bytes carry only tokens of these.
struct Links {
  WNDPROC displayProc = nullptr;
  WNDPROC parserProc = nullptr;
  VWRCHKFORMATPROC parserCheck = nullptr;
  VWRSTATUSPROC statusCallback = nullptr;
  HINSTANCE displayInstance = 0;
  HINSTANCE parserInstance = 0;
  WORD parserMajor = 0, parserBuild = 0;
  WORD displayMajor = 0, displayBuild = 0;
};

struct Engine {
  HINSTANCE instance = 0;
  int displayWindows = 0;
  int hostStarts = 0;
  HINSTANCE storageLibrary = 0;
  FARPROC stgOpenStorage = nullptr;
  HINSTANCE compobjLibrary = 0;
  FARPROC coInitialize = nullptr, coUninitialize = nullptr, coGetMalloc = nullptr;
  HINSTANCE versionLibrary = 0;  // held between a load and the last window's end
  HWND commWindow = 0;
  // The INI tables (global blocks of the engine).
  HGLOBAL fileMap = 0;
  HGLOBAL parserList = 0;
  ATOM defaultViewer = 0;
  bool tablesLoaded = false;
  LOGFONT defaultFont{};
  char text[260]{};
};
Engine& E();

// ---- texts and errors (texts.cpp)
// String `id` of the engine into the shared buffer (empty when missing).
const char* LoadText(UINT id);
std::string Text(UINT id);
// Reports a code through the error service and returns it.
WORD Report(HWND owner, WORD code, WORD place, WORD unit, LPCSTR a = nullptr, LPCSTR b = nullptr,
            LPCSTR c = nullptr);

// ---- records (file_info.cpp)
// The record of a display window (what VWRFILEINFOGETNEW(window, 469)
// gives), or null.
VwrFILEINFO* Record(HWND window);
// Links of the record block that holds `record` (created on first use).
Links& LinksOf(const VwrFILEINFO* record);
void DropLinks(const VwrFILEINFO* record);
// Path, name and extension from a path atom.
WORD FillNames(HWND window, VwrFILEINFO* record, ATOM* pathAtom);

// ---- file services (file_services.cpp)
// The VIOX in force for a call through `viox`, or null.
VIOX* VioxInForce(LPCVOID viox);
// Releases the stream and storage of a VIOX (a record's, at destruction).
void CloseViox(VIOX* v);

// ---- compound files (compound_files.cpp): the interfaces a VIOX holds,
// kept beside it by its far value
namespace stg {
bool Available();
bool OpenStorage(VIOX* v, LPCSTR file, DWORD mode);
// On failure the storage is released as well.
bool OpenStream(VIOX* v, LPCSTR stream, DWORD mode);
bool Seek(VIOX* v, LONG offset, int origin, DWORD* position);
bool Read(VIOX* v, void* buffer, WORD count, WORD* moved);
bool Write(VIOX* v, const void* buffer, WORD count, WORD* moved);
bool ModifiedTime(VIOX* v, FILETIME* time);
// The open storage of a VIOX (not AddRef'ed), or null.
IStorage* RootOf(const VIOX* v);
// Makes a stream opened elsewhere the VIOX's own (its reference taken);
// CloseViox releases it.
void AttachStream(VIOX* v, IStream* stream);
}  // namespace stg

// ---- fonts (fonts.cpp)
void ClearDefaultFonts();
void CopyDefaultFont(LOGFONT* out);
LRESULT SetFont(HWND window, VwrFILEINFO* record, const LOGFONT* font);
LRESULT GetFont(HWND window, VwrFILEINFO* record, LOGFONT* out);

// ---- default commands (default_commands.cpp): a WM_COMMAND that the
// loaded display module answered with 0
void DefaultCommand(HWND window, UINT msg, WPARAM wp, LPARAM lp);

// ---- settings (settings.cpp)
// The stored settings, or the all-zero default unless the store holds a
// whole record of version 3; the store's result.
WORD ReadSettings(VWRCONFIGRECORD* out);

// ---- the library (library.cpp): its start and end, exported by the table
// only (hidden names, since every module has a LibMain and a WEP)
extern "C" int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
extern "C" int16_t WEP(int16_t exitCode);

// ---- windows (display_window.cpp, parser_window.cpp)
bool RegisterClasses(HINSTANCE instance);
// Sends a message to the loaded display module (0 without one).
LRESULT ToDisplayModule(HWND window, UINT msg, WPARAM wp, LPARAM lp);

// ---- modules (module_loader.cpp, ini_tables.cpp)
WORD SelectModules(HWND window, VwrFILEINFO* record, ATOM forcedParser, ATOM extension);
WORD UnloadModules(HWND window, VwrFILEINFO* record, bool notify);
WORD LoadParser(HWND window, VwrFILEINFO* record, const char* name);
WORD LoadDisplay(HWND window, VwrFILEINFO* record);
WORD CheckFormat(HWND window, VwrFILEINFO* record, WORD* accept);
void VersionWords(HINSTANCE module, WORD* major, WORD* build);
WORD LoadTables();
void FreeTables();
std::string IniPath(bool* found);
std::string DefaultViewerName();
std::string AtomName(ATOM atom);
WORD RunCurrentViewDialog(HWND owner, HWND window, WORD kind);
ATOM ParserAtom(HWND window);
WORD ChangeViewer(HWND window, ATOM parser, LRESULT* answer);

// ---- ticks (ticks.cpp): the tick messages of a display window, and the
// slots of a window that is going
LRESULT TickMessage(HWND window, UINT msg, WPARAM wp, LPARAM lp);
void DropTicks(HWND window);

// ---- the handshake (version.cpp): the unnamed export 2000
WORD BuildNumber();

// ---- temporary files (temp_files.cpp)
void DeleteTemporaryFile(VwrFILEINFO* record);

// Cursor shown while a scope runs (the hourglass).
struct Hourglass {
  HCURSOR old;
  Hourglass();
  ~Hourglass();
};

// Error mode set for a scope.
struct ErrorModeScope {
  UINT old;
  explicit ErrorModeScope(UINT mode) : old(SetErrorMode(mode)) {}
  ~ErrorModeScope() { SetErrorMode(old); }
};

// A found export as the function type it is called as.
template <typename T>
T ProcAs(FARPROC f) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(f));
}

// Bounded copy of a NUL-terminated text into a field.
inline void CopyField(char* field, size_t fieldSize, const char* text) {
  size_t n = text ? strnlen(text, fieldSize - 1) : 0;
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, 0, fieldSize - n);
}

}  // namespace vwr
