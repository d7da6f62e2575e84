// Window data. The values live in a table keyed by window handle; a window
// property marks the windows that carry one, so that a value dies with its
// window (properties go with it) even though the table never hears of the
// destruction, and a later window with the same handle starts with none.
#include <map>

#include "qautil.h"

namespace {

constexpr const char* kMark = "QAutilWindowData";

std::map<HWND, LPARAM> g_values;

// The slot of a window that still carries its mark; null otherwise (a
// stale slot of a destroyed window is dropped on the way).
LPARAM* Slot(HWND window) {
  auto f = g_values.find(window);
  if (f == g_values.end()) return nullptr;
  if (IsWindow(window) && GetProp(window, kMark)) return &f->second;
  g_values.erase(f);
  return nullptr;
}

}  // namespace

QAUTIL_API BOOL QAutilSetWindowData(HWND window, LPARAM value) {
  if (!IsWindow(window) || !SetProp(window, kMark, 1)) return FALSE;
  g_values[window] = value;
  return TRUE;
}

QAUTIL_API LPARAM QAutilGetWindowData(HWND window) {
  LPARAM* v = Slot(window);
  return v ? *v : 0;
}

QAUTIL_API LPARAM QAutilRemoveWindowData(HWND window) {
  LPARAM* v = Slot(window);
  if (!v) return 0;
  LPARAM value = *v;
  g_values.erase(window);
  RemoveProp(window, kMark);
  return value;
}
