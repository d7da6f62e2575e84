// Version and mode, debugging aids, and the session environment.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/settings.h"
#include "internal/hooks.h"
#include "kernel/kernel_internal.h"
#include "win16/kernel.h"
#include "win16/testing.h"

namespace win16::kernel {
namespace {

// Answers version, mode and resource queries from settings or fixed figures, and holds two pieces
// of shared state: an error mode per task and one environment for the session. Both live in
// function-local statics behind a single mutex. Functions that touch the variable list take the
// lock, then call InitEnv, then read or edit. The mutex is not recursive, so code holding it must
// not call another function here that locks.
std::mutex& Lock() {
  static std::mutex m;
  return m;
}

std::map<HTASK, UINT>& ErrorModes() {
  static std::map<HTASK, UINT> m;
  return m;
}

struct Environment {
  bool initialised = false;
  std::string programFolder = "C:\\QORVIN";
  std::vector<std::pair<std::string, std::string>> vars;  // in insertion order
  std::string block;                                      // last GetDOSEnvironment
};

Environment& Env() {
  static Environment e;
  return e;
}

void InitEnv(Environment& e) {
  // The flag, not an empty list, marks the defaults as loaded, so a session that removes every
  // variable does not get them back.
  if (e.initialised) return;
  e.initialised = true;
  e.vars = {{"PATH", "C:\\WINDOWS;C:\\WINDOWS\\SYSTEM;" + e.programFolder},
            {"TEMP", "C:\\WINDOWS\\TEMP"},
            {"COMSPEC", "C:\\COMMAND.COM"}};
}

}  // namespace

void ForgetTaskMode(HTASK task) {
  std::lock_guard<std::mutex> g(Lock());
  ErrorModes().erase(task);
}

std::string ProgramFolder() {
  std::lock_guard<std::mutex> g(Lock());
  return Env().programFolder;
}

}  // namespace win16::kernel

namespace win16 {

void SetSessionEnvironment(const std::string& name, const std::string& value) {
  using namespace kernel;
  std::string key = UpperAscii(name);
  // An '=' or a zero byte in a name would break the NAME=value layout that GetDOSEnvironment
  // builds.
  if (key.empty() || key.find('=') != std::string::npos || key.find('\0') != std::string::npos)
    return;
  std::lock_guard<std::mutex> g(Lock());
  Environment& e = Env();
  InitEnv(e);
  for (auto it = e.vars.begin(); it != e.vars.end(); ++it) {
    if (it->first != key) continue;
    // An empty value removes the variable. Erasing invalidates the iterator, so the loop must be
    // left at once, as the return below does.
    if (value.empty())
      e.vars.erase(it);
    else
      it->second = value.substr(0, value.find('\0'));
    return;
  }
  if (!value.empty()) e.vars.emplace_back(key, value.substr(0, value.find('\0')));
}

std::string SessionEnvironment(const std::string& name) {
  using namespace kernel;
  std::string key = UpperAscii(name);
  std::lock_guard<std::mutex> g(Lock());
  Environment& e = Env();
  InitEnv(e);
  for (auto& [k, v] : e.vars)
    if (k == key) return v;
  return {};
}

// Two drives give 0x0020 | 0x0001 | (1 << 6) = 0x0061; with no drives the word stays 0x0020.
uint16_t BiosEquipmentWord() {
  constexpr uint16_t kColour80x25 = 0x0020;
  int n = Settings().disketteDrives;
  uint16_t word = kColour80x25;
  if (n > 0) word |= uint16_t(0x0001 | ((n - 1) << 6));
  return word;
}

}  // namespace win16

using namespace win16;
using namespace win16::kernel;

DWORD GetVersion() {
  return DWORD(Settings().windowsVersion) | (DWORD(Settings().dosVersion) << 16);
}

DWORD GetWinFlags() { return Settings().winFlags; }

UINT SetErrorMode(UINT mode) {
  std::lock_guard<std::mutex> g(Lock());
  // A task without an entry gets one holding 0, so its first call returns 0. ForgetTaskMode drops
  // the entry.
  UINT& slot = ErrorModes()[sched::CurrentTask()];
  UINT previous = slot;
  slot = mode;
  return previous;
}

UINT SetHandleCount(UINT count) {
  if (count < 20) return 20;
  return count > 255 ? 255 : count;
}

UINT GetFreeSystemResources(UINT) { return 80; }

DWORD GetHeapSpaces(HMODULE module) {
  constexpr DWORD kTotal = 65520;
  if (module == 0 || (module != GetModuleHandle("USER") && module != GetModuleHandle("GDI")))
    return 0;
  // Free bytes go in the low word and the total in the high word: 65520 * 80 / 100 = 52416 free.
  return MAKELONG(WORD(kTotal * GetFreeSystemResources(0) / 100), WORD(kTotal));
}

UINT GetCurrentPDB() {
  HTASK t = sched::CurrentTask();
  return t ? UINT(t + 0x100) : 0x100;
}

void FatalAppExit(UINT, LPCSTR message) {
  testing::LogEvent("fatalappexit", message ? message : "");
  if (sched::CurrentTask()) sched::EndCurrentTask(0xFF);
}

void FatalExit(int16_t code) {
  testing::LogEvent("fatalexit", std::to_string(code));
  if (sched::CurrentTask()) sched::EndCurrentTask(code);
}

void OutputDebugString(LPCSTR text) { testing::LogEvent("debug", text ? text : ""); }

void DebugBreak() {}

// The procedure itself serves as its instance thunk, so FreeProcInstance has nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
int16_t GetInstanceData(HINSTANCE, BYTE*, int16_t) { return 0; }

LPSTR GetDOSEnvironment() {
  std::lock_guard<std::mutex> g(Lock());
  Environment& e = Env();
  InitEnv(e);
  std::string block;
  for (auto& [k, v] : e.vars) {
    block += k + "=" + v;
    block.push_back('\0');
  }
  // A second zero byte ends the list; with no variables the block is just this one.
  block.push_back('\0');
  // The block stays valid until the environment next changes and is read.
  if (block != e.block) e.block = block;
  return e.block.data();
}
