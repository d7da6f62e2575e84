// The Windows environment built-ins that go through a module of the
// session: the default printer's orientation (its driver's device-mode
// entry), media commands (MMSYSTEM) and printing a file through the shell.
#include <cstring>
#include <string>

#include "runtime.h"
#include "win16/mmsystem.h"

namespace {

constexpr int kReplySize = 256;
constexpr WORD kExtDeviceModeOrdinal = 90;

[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

int16_t CountArgs(RunContext* c) { return int16_t(GetArgWord(c, -1)); }

bool IsWindows30() { return (GetVersion() & 0xFFFF) == 0x0003; }

std::string TextArg(RunContext* c, int16_t n) {
  ArgText t(c, n);
  return std::string(t.text, strnlen(t.text, t.length));
}

template <typename Proc>
Proc ProcOf(HINSTANCE module, LPCSTR name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A library loaded for the length of one built-in, freed also when it
// raises.
struct LoadedLibrary {
  HINSTANCE module;
  explicit LoadedLibrary(const char* name) : module(LoadLibrary(name)) {}
  ~LoadedLibrary() {
    if (Loaded()) FreeLibrary(module);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  bool Loaded() const { return module >= HINSTANCE(32); }
};

// A movable block locked for the length of one built-in.
struct LockedBlock {
  HGLOBAL handle;
  void* data = nullptr;
  explicit LockedBlock(DWORD size) : handle(GlobalAlloc(GHND, size)) {
    if (handle != 0) data = GlobalLock(handle);
  }
  ~LockedBlock() {
    if (data != nullptr) GlobalUnlock(handle);
    if (handle != 0) GlobalFree(handle);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
};

// ---- the default printer's orientation -------------------------------------------------

// [windows] device of WIN.INI ("device,driver,port"), the driver loaded
// (".DRV" added when it has no extension; 340 when it does not load).
struct DefaultPrinter {
  char device[kReplySize] = {};
  std::string port;
  std::string driverFile;
  DefaultPrinter() {
    GetProfileString("windows", "device", ",,", device, sizeof(device));
    char* driver = std::strchr(device, ',');
    if (driver == nullptr) return;
    *driver++ = 0;
    char* portText = std::strchr(driver, ',');
    if (portText != nullptr) {
      *portText++ = 0;
      port = portText;
    }
    driverFile = driver;
    size_t name = driverFile.find_last_of("\\:");
    if (driverFile.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos)
      driverFile += ".DRV";
  }
};

// Runs the driver's device-mode entry on a record it fills first (mode 2,
// DM_OUT_BUFFER). `orientation` 0 queries; 1 or 2 is stored with mode 9
// (DM_IN_BUFFER | DM_UPDATE), only the orientation named in dmFields.
// Answers the record's orientation, or 0 when the driver has no entry.
int16_t PrinterSetting(RunContext* c, int16_t orientation) {
  DefaultPrinter printer;
  LoadedLibrary driver(printer.driverFile.c_str());
  if (!driver.Loaded()) Raise(c, 340);
  auto devMode = ProcOf<LPFNDEVMODE>(driver.module, MAKEINTRESOURCE(kExtDeviceModeOrdinal));
  if (devMode == nullptr) return 0;
  char* port = printer.port.data();
  int size = devMode(c->parent, driver.module, nullptr, printer.device, port, nullptr, nullptr, 0);
  if (size <= 0) return 0;
  // Never smaller than the public record, whose fields are read below.
  LockedBlock block(DWORD(size) < sizeof(DEVMODE) ? DWORD(sizeof(DEVMODE)) : DWORD(size));
  if (block.data == nullptr) RaiseRuntimeError(c, 301, 1);
  auto* dm = static_cast<DEVMODE*>(block.data);
  devMode(c->parent, driver.module, dm, printer.device, port, nullptr, nullptr, DM_COPY);
  if (orientation != 0) {
    dm->dmOrientation = orientation;
    dm->dmFields = DM_ORIENTATION;
    devMode(c->parent, driver.module, nullptr, printer.device, port, dm, nullptr,
            DM_MODIFY | DM_UPDATE);
  }
  return dm->dmOrientation;
}

void SetPrinterOrientation(RunContext* c) {
  int16_t orientation = GetArgInt(c, 0);
  if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE) Raise(c, 310);
  PrinterSetting(c, orientation);
}

void PrinterOrientation(RunContext* c) { SetArgWord(c, 0, WORD(PrinterSetting(c, 0))); }

// ---- media commands --------------------------------------------------------------------

void MediaCommand(RunContext* c) {
  if (IsWindows30()) Raise(c, 309);
  std::string command = TextArg(c, 1);
  LoadedLibrary media("MMSYSTEM");
  if (!media.Loaded()) Raise(c, 7);
  auto send = ProcOf<MCISENDSTRINGPROC>(media.module, "mciSendString");
  auto errorText = ProcOf<MCIGETERRORSTRINGPROC>(media.module, "mciGetErrorString");
  if (send == nullptr || errorText == nullptr) Raise(c, 7);
  char reply[kReplySize] = {};
  DWORD error = send(command.c_str(), reply, sizeof(reply), 0);
  reply[sizeof(reply) - 1] = 0;
  int16_t count = CountArgs(c);
  if (count >= 2) ReplaceArgText(c, 2, reply);
  if (count >= 3) {
    char text[kReplySize] = {};
    if (error != 0) errorText(error, text, sizeof(text));
    text[sizeof(text) - 1] = 0;
    ReplaceArgText(c, 3, text);
  }
  SetArgWord(c, 0, LOWORD(error));
}

// ---- printing through the shell ----------------------------------------------------------

// The shell's "print" of the file's full path, in the file's directory,
// minimized without activation; the shell's result, never an error.
void PrintFile(RunContext* c) {
  char full[128];
  lstrcpyn(full, TextArg(c, 1).c_str(), sizeof(full));
  std::string path = full;
  std::string directory;
  if (MakeFullPath(full) == 0) {
    path = full;
    size_t slash = path.rfind('\\');
    directory = path.substr(0, slash == 2 ? 3 : slash);
  }
  HINSTANCE result =
      ShellExecute(c->parent, "print", path.c_str(), nullptr,
                   directory.empty() ? nullptr : directory.c_str(), SW_SHOWMINNOACTIVE);
  SetArgWord(c, 0, WORD(result));
}

}  // namespace

void FillWindowsModuleBuiltins(BUILTINPROC* table) {
  table[72] = SetPrinterOrientation;
  table[73] = PrinterOrientation;
  table[111] = PrintFile;
  table[177] = MediaCommand;
}
