// The library's start and end, its cached texts, the notification window
// procedure, the floating-point error callback and the run environment.
#include <cstring>

#include "placeholders/placeholders.h"
#include "runtime.h"

namespace {

// One instance serves the whole library. Its instance handle must be set before anything else here
// runs, because class registration and string loading read it. The window procedure and the math
// callback only leave marks in it.
LibraryData g_library;

// Indexes of the cached texts: 1000, 1001, 1005-1010, 1017.
int CachedIndex(UINT id) {
  // The ids have gaps, so they are packed into slots 0 to 8: id 1007 gives 1007 - 1005 + 2 = 4. An
  // uncached id gives -1.
  if (id == 1000) return 0;
  if (id == 1001) return 1;
  if (id >= 1005 && id <= 1010) return int(id - 1005) + 2;
  if (id == 1017) return 8;
  return -1;
}

// A failed registration shows only as a zero atom, so a caller that passes a null result ignores
// it.
void RegisterRuntimeClass(const char* name, WNDPROC proc, int extra, HICON icon, HCURSOR cursor,
                          HBRUSH brush, ATOM* result) {
  WNDCLASS wc = {};
  wc.style = 0;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = int16_t(extra);
  wc.hInstance = g_library.instance;
  wc.hIcon = icon;
  wc.hCursor = cursor;
  wc.hbrBackground = brush;
  wc.lpszClassName = name;
  ATOM a = RegisterClass(&wc);
  if (result != nullptr) *result = a;
}

}  // namespace

LibraryData& Library() { return g_library; }

// Each call allocates a new local block. Text beyond 299 characters is cut, and a string that
// cannot be loaded becomes an empty text; null means the allocation failed.
char* CopyResString(UINT id) {
  char buffer[300];
  int n = LoadString(g_library.instance, id, buffer, sizeof(buffer));
  if (n < 0) n = 0;
  buffer[n] = 0;
  HLOCAL h = LocalAlloc(LMEM_FIXED, UINT(n + 1));
  if (h == 0) return nullptr;
  auto* p = static_cast<char*>(LocalLock(h));
  std::memcpy(p, buffer, size_t(n) + 1);
  return p;
}

// The result lies in a shared buffer that the next call overwrites, so use or copy it first.
const char* LoadResText(UINT id) {
  int n =
      LoadString(g_library.instance, id, g_library.resTextBuffer, sizeof(g_library.resTextBuffer));
  if (n <= 0) g_library.resTextBuffer[0] = 0;
  return g_library.resTextBuffer;
}

// Falls back to an empty text, never null, for an uncached id or a copy that failed at start.
const char* LibraryText(UINT id) {
  int i = CachedIndex(id);
  if (i < 0 || g_library.buttonTexts[i] == nullptr) return "";
  return g_library.buttonTexts[i];
}

int StartRuntimeLibrary(HINSTANCE instance) {
  g_library.instance = instance;
  RegisterDdeClass(instance);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  RegisterRuntimeClass("TRZ_Viewport", VIEWPORTWNDPROC, 2,
                       LoadIcon(instance, MAKEINTRESOURCE(2000)), arrow,
                       HBRUSH(GetStockObject(WHITE_BRUSH)), nullptr);
  RegisterRuntimeClass("TRZTHERMOMETER", THERMOMETERWNDPROC, 4, 0, arrow, 0, nullptr);
  RegisterRuntimeClass("TRZ:Picture", KOVPICTWNDPROC, 4, 0, arrow, 0, nullptr);
  ATOM notify = 0;
  RegisterRuntimeClass("TRZ_Notification", NOTIFYWNDPROC, 0, 0, 0, 0, &notify);
  // Only the notification class decides whether the start succeeds.
  if (notify == 0) return 0;
  g_library.abortMessage = RegisterWindowMessage("TZABORT");
  static const UINT kCached[] = {1000, 1001, 1005, 1006, 1007, 1008, 1009, 1010, 1017};
  for (UINT id : kCached) {
    int i = CachedIndex(id);
    // Filled slots are kept, so a repeated start does not leak their blocks.
    if (g_library.buttonTexts[i] == nullptr) g_library.buttonTexts[i] = CopyResString(id);
  }
  return 1;
}

extern "C" {

int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) { return StartRuntimeLibrary(instance); }

int16_t WEP(int16_t) { return 1; }

WORD RUNTIMEVERSION() { return KOVRUN7_VERSION; }

LRESULT NOTIFYWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WININICHANGE) {
    const char* section = reinterpret_cast<const char*>(lParam);
    // A null section names no particular change, so it counts as a change of the international
    // settings too.
    if (section == nullptr || lstrcmpi(section, "intl") == 0) g_library.intlChanged = true;
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void MATHERROR(WORD code) {
  // The first error stays until it is cleared; later ones are dropped.
  if (g_library.pendingMathError == 0) g_library.pendingMathError = code;
}

}  // extern "C"

// The handle is set only once both blocks exist; on failure it stays 0 and nothing remains
// allocated.
RUNENV* CreateRunEnv(HLOCAL* handle) {
  *handle = 0;
  HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(RUNENV));
  if (h == 0) return nullptr;
  auto* env = static_cast<RUNENV*>(LocalLock(h));
  std::memset(env, 0, sizeof(RUNENV));
  env->ddeTimeout = 10000;
  env->ddeTable = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 20);
  if (env->ddeTable == 0) {
    LocalFree(h);
    return nullptr;
  }
  *handle = h;
  return env;
}

// The helpers read the record, so it is freed last, and the conversations end before their table
// goes.
void DestroyRunEnv(HLOCAL handle) {
  if (handle == 0) return;
  auto* env = static_cast<RUNENV*>(LocalLock(handle));
  if (env != nullptr) {
    DestroyRunMessageWindow(env);
    EndRunDdeConversations(env);
    if (env->ddeTable != 0) LocalFree(env->ddeTable);
    CloseAllChannels(env);
    EndRunFileSearch(env);
    FreeRunPlaybackQueue(env);
  }
  LocalFree(handle);
}
