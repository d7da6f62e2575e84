// Long properties: the values live in a table keyed by window and name; a
// window property of the window marks each one, so that a value dies with
// its window (its properties go with it) and a later window with the same
// handle starts without it.
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "internal.h"

namespace kovgui {
namespace {

constexpr size_t kMaxName = 200;

using Key = std::pair<HWND, std::string>;
std::map<Key, LPARAM> g_values;

// The upper-cased name, or "" for a name that cannot be one.
std::string NameOf(LPCSTR name) {
  if (!name) return {};
  size_t n = strnlen(name, kMaxName + 1);
  if (n == 0 || n > kMaxName) return {};
  std::string upper(name, n);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return upper;
}

std::string Mark(const std::string& name) { return "KovGuiLong:" + name; }

// The value's slot while the window still carries its mark; a stale slot
// of a destroyed window is dropped on the way.
LPARAM* Slot(HWND window, const std::string& name) {
  if (name.empty()) return nullptr;
  auto f = g_values.find(Key(window, name));
  if (f == g_values.end()) return nullptr;
  if (IsWindow(window) && GetProp(window, Mark(name).c_str())) return &f->second;
  g_values.erase(f);
  return nullptr;
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API BOOL KovGuiSetLongProp(HWND window, LPCSTR name, LPARAM value) {
  std::string key = NameOf(name);
  if (key.empty() || !IsWindow(window) || !SetProp(window, Mark(key).c_str(), 1)) return FALSE;
  g_values[Key(window, key)] = value;
  return TRUE;
}

KOVGUI7_API LPARAM KovGuiGetLongProp(HWND window, LPCSTR name) {
  LPARAM* v = Slot(window, NameOf(name));
  return v ? *v : 0;
}

KOVGUI7_API LPARAM KovGuiRemoveLongProp(HWND window, LPCSTR name) {
  std::string key = NameOf(name);
  LPARAM* v = Slot(window, key);
  if (!v) return 0;
  LPARAM value = *v;
  g_values.erase(Key(window, key));
  RemoveProp(window, Mark(key).c_str());
  return value;
}
