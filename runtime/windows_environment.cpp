// The Windows environment built-ins that need no module of their own: INI
// texts, path parts, file tests, directories, version texts, disk and
// memory figures, the beep, the pause and the run's yielding switch.
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

constexpr size_t kPathMax = 80;
constexpr int kIniValueSize = 256;

[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

void ReturnText(RunContext* c, const char* text, size_t length) {
  SetArgString(c, 0, NewTextOrFail(c, text, length, 1));
}
void ReturnText(RunContext* c, const char* text) { ReturnText(c, text, std::strlen(text)); }

int16_t CountArgs(RunContext* c) { return int16_t(GetArgWord(c, -1)); }

bool IsWindows30() { return (GetVersion() & 0xFFFF) == 0x0003; }

// A call of a session module looked up by name, as the Windows 3.0
// branches do (null when the module lacks it).
template <typename Proc>
Proc ProcByName(const char* module, const char* name) {
  return reinterpret_cast<Proc>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandle(module), name)));
}

// The text of parameter n; `hasNul` tells whether it held a NUL, which no
// C string passes on whole.
std::string TextArg(RunContext* c, int16_t n, bool* hasNul = nullptr) {
  ArgText t(c, n);
  if (hasNul != nullptr) *hasNul = *hasNul || std::memchr(t.text, 0, t.length) != nullptr;
  return std::string(t.text, strnlen(t.text, t.length));
}

// ---- INI texts ------------------------------------------------------------------------

void ReadIniText(RunContext* c) {
  std::string section = TextArg(c, 1);
  std::string key = TextArg(c, 2);
  char value[kIniValueSize] = {};
  int n = CountArgs(c) >= 3
              ? GetPrivateProfileString(section.c_str(), key.c_str(), "", value, kIniValueSize,
                                        TextArg(c, 3).c_str())
              : GetProfileString(section.c_str(), key.c_str(), "", value, kIniValueSize);
  ReturnText(c, value, size_t(n < 0 ? 0 : n));
}

// An empty key removes the section, an empty value the key. What the
// profile calls refuse (a line break, ']' in the section, '=' in the key,
// a read-only file) is 355, and so is a NUL that would cut a text short.
void WriteIniText(RunContext* c) {
  bool nul = false;
  std::string section = TextArg(c, 0, &nul);
  std::string key = TextArg(c, 1, &nul);
  std::string value = TextArg(c, 2, &nul);
  bool withFile = CountArgs(c) >= 4;
  std::string file = withFile ? TextArg(c, 3, &nul) : std::string();
  if (nul) Raise(c, 355);
  const char* k = key.empty() ? nullptr : key.c_str();
  const char* v = value.empty() ? nullptr : value.c_str();
  BOOL ok = withFile ? WritePrivateProfileString(section.c_str(), k, v, file.c_str())
                     : WriteProfileString(section.c_str(), k, v);
  if (!ok) Raise(c, 355);
}

// ---- paths and files ---------------------------------------------------------------

void PathPart(RunContext* c) {
  char full[128];
  lstrcpyn(full, TextArg(c, 1).c_str(), sizeof(full));
  int16_t part = CountArgs(c) >= 2 ? GetArgInt(c, 2) : 0;
  if (part < 0 || part > 5) Raise(c, 310);
  if (MakeFullPath(full) != 0) Raise(c, 329);
  char* slash = std::strrchr(full, '\\');
  char* name = slash != nullptr ? slash + 1 : full + std::strlen(full);
  char* period = std::strchr(name, '.');
  std::string result;
  switch (part) {
    case 0:
      result = full;
      break;
    case 1:
      result.assign(full, 1);
      break;
    case 2:  // the root keeps its backslash
      result.assign(full, size_t(name - full) - (name - full > 3 ? 1 : 0));
      break;
    case 3:
      result = name;
      break;
    case 4:
      result.assign(name, period != nullptr ? size_t(period - name) : std::strlen(name));
      break;
    default:
      result = period != nullptr ? period + 1 : "";
  }
  ReturnText(c, result.data(), result.size());
}

std::string ShortPathArg(RunContext* c) {
  ArgText t(c, 1);
  if (t.length > kPathMax || std::memchr(t.text, 0, t.length) != nullptr) Raise(c, 310);
  return std::string(t.text, t.length);
}

void NormalFileExists(RunContext* c) {
  std::string path = ShortPathArg(c);
  DOSFINDDATA f;
  int rc = DosFindOne(path.c_str(), _A_RDONLY | _A_ARCH, &f);
  if (rc != 0 && rc != DOSERR_NO_MORE_FILES) RaiseDosError(c, rc, 0);
  SetArgWord(c, 0, rc == 0 ? 0xFFFF : 0);
}

void ProgramType(RunContext* c) {
  std::string path = ShortPathArg(c);
  DOSFINDDATA f;
  if (DosFindOne(path.c_str(), _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH, &f) != 0) Raise(c, 332);
  int kind = GetExecutableKind(path.c_str());
  if (kind == 4) Raise(c, 329);
  SetArgWord(c, 0, WORD(kind));
}

// The directory of a module file (OEM from the loader), in ANSI; the root
// keeps its backslash.
void ReturnModuleDir(RunContext* c, HINSTANCE module) {
  char oem[128] = {};
  GetModuleFileName(module, oem, sizeof(oem));
  char path[128];
  OemToAnsi(oem, path);
  char* slash = std::strrchr(path, '\\');
  if (slash != nullptr) slash[slash - path == 2 ? 1 : 0] = 0;
  ReturnText(c, path);
}

void RuntimeDir(RunContext* c) { ReturnModuleDir(c, Library().instance); }

void WindowsDir(RunContext* c) {
  char dir[128] = {};
  UINT n = GetWindowsDirectory(dir, sizeof(dir));
  ReturnText(c, dir, n < sizeof(dir) ? n : std::strlen(dir));
}

// ---- versions, figures and the beep ------------------------------------------------------

void WindowsVersion(RunContext* c) {
  DWORD v = GetVersion();
  char text[16];
  int n = wsprintf(text, "%d.%02d", int(v & 0xFF), int((v >> 8) & 0xFF));
  ReturnText(c, text, size_t(n));
}

void RuntimeVersionText(RunContext* c) { ReturnText(c, LibraryText(1017)); }

void AlwaysZero(RunContext* c) { SetArgWord(c, 0, 0); }

void SecondsOfDay(RunContext* c) {
  DOSTIME t{};
  DosGetTime(&t);
  SetArgDWord(c, 0, DWORD(t.hour * 3600 + t.minute * 60 + t.second + (t.hundredths > 50 ? 1 : 0)));
}

void FreeMemory(RunContext* c) { SetArgDWord(c, 0, GetFreeSpace(0)); }

// The blocks of the global heap that are not free (TOOLHELP's walk, with
// its 36-byte entry) and the free space.
void TotalMemory(RunContext* c) {
  GLOBALENTRY e{};
  e.dwSize = sizeof(e);
  DWORD used = 0;
  for (BOOL more = GlobalFirst(&e, GLOBAL_ALL); more; more = GlobalNext(&e, GLOBAL_ALL))
    if (e.wType != GT_FREE) used += e.dwBlockSize;
  SetArgDWord(c, 0, used + GetFreeSpace(0));
}

typedef UINT (*FREERESOURCESPROC)(UINT kind);
typedef DWORD (*HEAPSPACESPROC)(HMODULE module);

// The percentage of free system resources: USER's own figure, or on
// Windows 3.0 the smaller free share of USER's and GDI's heaps. A call the
// session lacks reports 0.
void FreeResources(RunContext* c) {
  WORD percent = 0;
  if (!IsWindows30()) {
    auto resources = ProcByName<FREERESOURCESPROC>("USER", "GetFreeSystemResources");
    if (resources != nullptr) percent = WORD(resources(0));
  } else if (auto spaces = ProcByName<HEAPSPACESPROC>("KERNEL", "GetHeapSpaces")) {
    percent = 100;
    for (const char* heap : {"USER", "GDI"}) {
      DWORD s = spaces(GetModuleHandle(heap));
      DWORD total = HIWORD(s);
      WORD share = total != 0 ? WORD(LOWORD(s) * 100 / total) : 0;
      if (share < percent) percent = share;
    }
  }
  SetArgWord(c, 0, percent);
}

void UserName(RunContext* c) {
  char name[256] = {};
  UINT size = sizeof(name);
  if (WNetGetUser(name, &size) != WN_SUCCESS) Raise(c, 346);
  ReturnText(c, name, strnlen(name, sizeof(name) - 1));
}

void Beep(RunContext*) { MessageBeep(0); }

// DOS reports at most 65,524 clusters of 64 sectors of 512 bytes, so the
// product fits a long.
void DiskFree(RunContext* c) {
  char letter = DosGetDriveLetter();
  if (CountArgs(c) >= 1) {
    ArgText t(c, 1);
    if (t.length > 0) letter = AnsiUpperChar(t.text[0]);
  }
  if (letter < 'A' || letter > 'Z') Raise(c, 326);
  WORD record[4];
  if (DosDiskFree(letter - 'A' + 1, record) != 0) Raise(c, 326);
  SetArgDWord(c, 0, DWORD(record[1]) * record[2] * record[0]);
}

// ---- colours and restart ------------------------------------------------------------------

// The system colours a scheme's values go to, in field order.
const int16_t kSchemeElements[21] = {1, 12, 5,  8,  4,  7,  2,  3,  9,  10, 11,
                                     6, 0,  15, 16, 18, 17, 13, 14, 19, 20};

// Sets only the colours the scheme gives: at most 21 (13 on Windows 3.0).
void SetColorScheme(RunContext* c) {
  std::string name = TextArg(c, 0);
  char scheme[kIniValueSize] = {};
  GetPrivateProfileString("color schemes", name.c_str(), "", scheme, sizeof(scheme), "CONTROL.INI");
  if (scheme[0] == 0) return;
  const int limit = IsWindows30() ? 13 : 21;
  COLORREF values[21] = {};
  int count = 0;
  for (const char* p = scheme; *p != 0 && count < limit; ++count) {
    while (*p == '0') ++p;
    DWORD v = 0;
    for (int digits = 0; digits < 9; ++digits, ++p) {
      char ch = AnsiUpperChar(*p);
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) break;
      v = v * 16 + DWORD(d);
    }
    values[count] = v;
    while (*p != 0 && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  SetSysColors(count, kSchemeElements, values);
}

void RestartWindows(RunContext*) { ExitWindows(0x42, 0); }

void MouseTrails(RunContext* c) {
  if (IsWindows30()) Raise(c, 309);
  int16_t trails = GetArgInt(c, 0) != 0 ? -1 : 0;
  HDC screen = GetDC(0);
  Escape(screen, MOUSETRAILS, sizeof(trails), reinterpret_cast<LPCSTR>(&trails), nullptr);
  ReleaseDC(0, screen);
  SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("windows"));
}

typedef BOOL (*SETDESKWALLPAPERPROC)(LPCSTR file);

void SetWallpaper(RunContext* c) {
  std::string file = TextArg(c, 0);
  bool tile = GetArgInt(c, 1) != 0;
  WriteProfileString("desktop", "TileWallPaper", tile ? "1" : "0");
  const char* shown = file.empty() ? "(None)" : file.c_str();
  if (!IsWindows30()) {
    SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(shown),
                         SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
    return;
  }
  auto set = ProcByName<SETDESKWALLPAPERPROC>("USER", "SetDeskWallPaper");
  if (set != nullptr && set(shown)) {
    InvalidateRect(GetDesktopWindow(), nullptr, TRUE);
    WriteProfileString("desktop", "Wallpaper", file.c_str());
  }
}

// ---- the pause and yielding ----------------------------------------------------------------

// The end test is a signed difference, so it holds across the tick count's
// wrap; a negative wait is none. Each empty peek lets other tasks run and
// the clock move.
void Pause(RunContext* c) {
  auto wait = int32_t(GetArgWord(c, 0));
  if (wait <= 0) return;
  DWORD end = GetCurrentTime() + DWORD(wait);
  MSG m;
  while (CtxWord(c, kCtxStopFlag) == 0 && int32_t(end - GetCurrentTime()) > 0) {
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
}

// The run loop pumps when its countdown reaches 1: 0 stops it, 1 pumps at
// the next instruction.
void SetNoYield(RunContext* c) { SetCtxWord(c, kCtxPumpCountdown, GetArgInt(c, 0) != 0 ? 0 : 1); }

}  // namespace

void FillWindowsEnvironmentBuiltins(BUILTINPROC* table) {
  table[1] = UserName;
  table[58] = NormalFileExists;
  table[69] = MouseTrails;
  table[59] = ProgramType;
  table[61] = RuntimeDir;
  table[70] = WindowsVersion;
  table[77] = ReadIniText;
  table[78] = PathPart;
  table[105] = SetColorScheme;
  table[107] = SetWallpaper;
  table[110] = WindowsDir;
  table[112] = WriteIniText;
  table[104] = TotalMemory;
  table[113] = RestartWindows;
  table[130] = DiskFree;
  table[138] = FreeMemory;
  table[139] = FreeResources;
  table[143] = Beep;
  table[147] = SecondsOfDay;
  table[170] = AlwaysZero;
  table[180] = Pause;
  table[181] = SetNoYield;
  table[255] = RuntimeVersionText;
  table[261] = AlwaysZero;
  FillArrayListBuiltins(table);
  FillWindowsModuleBuiltins(table);
  FillScreenCaptureBuiltins(table);
}
