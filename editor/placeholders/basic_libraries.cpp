// BASIC libraries. Minimum: the real library search (OpenFile with
// OF_EXIST, then LoadLibrary, for each of the three); when all load, the
// version check and InitPublics; EndBasic frees them.
#include <cstring>

#include "wbedit.h"

namespace {

const char* const kLibraries[3] = {"KOVRUN7", "KOVCOM7", "KOVPUB7"};
HINSTANCE g_modules[3];
char g_paths[3][260];

typedef WORD (*VersionFn)();
typedef void (*VoidFn)();
typedef void (*InstanceFn)(HINSTANCE);

// An entry point as a generic function pointer, cast to its type by the caller.
void (*Entry(int library, const char* name))() {
  FARPROC p = g_modules[library] > 32 ? GetProcAddress(g_modules[library], name) : nullptr;
  return reinterpret_cast<void (*)()>(p);
}

}  // namespace

int LoadBasicLibraries() {
  for (int i = 0; i < 3; ++i) {
    char name[16];
    lstrcpy(name, kLibraries[i]);
    lstrcat(name, ".dll");
    OFSTRUCT of;
    HINSTANCE h = 0;
    if (OpenFile(name, &of, OF_EXIST) != HFILE_ERROR) {
      lstrcpyn(g_paths[i], of.szPathName, sizeof(g_paths[i]));
      h = LoadLibrary(name);
    }
    if (h < 32) {
      FreeBasicLibraries();
      return 0;
    }
    g_modules[i] = h;
  }
  return 1;
}

void FreeBasicLibraries() {
  for (HINSTANCE& h : g_modules) {
    if (h > 32) FreeLibrary(h);
    h = 0;
  }
}

int StartBasic(HWND) {
  EditorState& a = App();
  if (!LoadBasicLibraries()) {
    a.basicMode = 0;
    return 0;
  }
  auto runtimeVersion = reinterpret_cast<VersionFn>(Entry(0, "RuntimeVersion"));
  auto compilerVersion = reinterpret_cast<VersionFn>(Entry(1, "CompilerVersion"));
  WORD rv = runtimeVersion ? runtimeVersion() : 0;
  WORD cv = compilerVersion ? compilerVersion() : 0;
  if (rv != cv) MessageBoxById(IDS_VERSION_MISMATCH, 0, MB_ICONHAND);
  if (auto init = reinterpret_cast<VoidFn>(Entry(2, "InitPublics"))) init();
  return 1;
}

void EndBasic() {
  if (auto term = reinterpret_cast<VoidFn>(Entry(2, "TermPublics"))) term();
  if (auto unreg = reinterpret_cast<InstanceFn>(Entry(2, "UnRegisterExtensions")))
    unreg(App().instance);
  FreeBasicLibraries();
}

// BASIC tools. Minimum: the compile, run and abort buttons stay as the
// toolbar's enabling left them; the BASIC-mode key functions (also behind
// the toolbar's BASIC buttons) do nothing and return 0, as they do outside
// BASIC mode.
void UpdateToolsButtons() {}
int wx_abort() { return 0; }
int wx_compile() { return 0; }
int wx_dialog_editor() { return 0; }
int wx_help() { return 0; }
int wx_recorder() { return 0; }
int wx_run() { return 0; }
int wx_save_code() { return 0; }
int wx_save_exe() { return 0; }
