// Window classes: registration per module (local) or session-wide (global,
// and the system classes with no module), extra bytes and class words.
#include <cstring>

#include "user/internal.h"

namespace win16::user {
namespace {

// Turns an instance handle into the key class records are filed under. 0 stays 0, the mark of a
// system class, and a handle with no module found serves as its own key.
HMODULE ModuleOf(HINSTANCE instance) {
  if (!instance) return 0;
  HMODULE m = kernel::ModuleOfInstance(instance);
  return m ? m : instance;
}

// Class names may be passed as atoms.
bool Matches(const ClassRec& c, LPCSTR name) {
  // An atom passed as a name is a small integer, not an address, so it has to be recognised before
  // lstrcmpi would read through it.
  if (IS_INTRESOURCE(name)) return c.atom == ATOM(uintptr_t(name));
  return lstrcmpi(c.name.c_str(), name) == 0;
}

}  // namespace

// Builds the key of the atoms map, so names that differ only in case share one atom. A null name
// gives an empty string.
std::string UpperName(LPCSTR name) {
  std::string r = name ? name : "";
  AnsiUpper(r.data());
  return r;
}

// Declared here because the definition below stands outside the namespace under a qualified name,
// which C++ accepts only after a declaration inside.
ATOM RegisterClassImpl(const WNDCLASS* wc);

// Local classes of the module, then global ones, then the system's.
ClassRec* FindClass(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  Desktop();  // registers the built-in classes
  HMODULE module = ModuleOf(instance);
  auto& cl = S().classes;
  // Without a module the local pass is skipped, so a null instance sees only global and system
  // classes.
  if (module)
    for (auto& c : cl)
      if (!c->global && c->module == module && Matches(*c, name)) return c.get();
  for (auto& c : cl)
    if (c->global && c->module && Matches(*c, name)) return c.get();
  for (auto& c : cl)
    if (c->global && !c->module && Matches(*c, name)) return c.get();
  return nullptr;
}

// Removes a module's classes, local and global, but keeps those with windows, whose records still
// point at the class. Module 0 is refused because it would match the system classes. The index
// moves on only when nothing was erased, since erasing shifts the next record into the same slot.
void UnregisterModuleClasses(HMODULE module) {
  if (!module) return;
  auto& cl = S().classes;
  for (size_t i = 0; i < cl.size();) {
    if (cl[i]->module == module && cl[i]->windows == 0)
      cl.erase(cl.begin() + long(i));
    else
      ++i;
  }
}

static ClassRec* ClassOfWindow(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w ? w->cls : nullptr;
}

}  // namespace win16::user

using namespace win16::user;

ATOM RegisterClass(const WNDCLASS* wc) {
  // Invalid arguments return before ShouldFail is consulted, so injected failures apply only to
  // calls that pass this check.
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
  // Injected failures are for programs' classes; the system's own
  // (hInstance 0) are never refused.
  if (wc->hInstance != 0 && win16::ShouldFail("RegisterClass")) return 0;
  return RegisterClassImpl(wc);
}

// Adds nothing to the class list until the checks have passed, and returns 0 when it refuses.
ATOM win16::user::RegisterClassImpl(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) return 0;
  // The counts are signed: a negative one would become a huge size when the extra bytes are
  // allocated.
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 1024 || wc->cbWndExtra > 1024)
    return 0;
  std::string upper = UpperName(wc->lpszClassName);
  if (upper.empty() || upper.size() > 255) return 0;
  HMODULE module = ModuleOf(wc->hInstance);
  bool global = !module || (wc->style & CS_GLOBALCLASS);
  // The same module may not register a name twice; a global name may exist
  // only once in the session.
  for (auto& c : S().classes) {
    if (!Matches(*c, wc->lpszClassName)) continue;
    if (c->module == module) return 0;
    // Only two global classes clash across modules. A local class may share its name with another
    // module's global one, and FindClass then gives the module its own.
    if (global && c->global) return 0;
  }
  auto c = std::make_unique<ClassRec>();
  c->name = wc->lpszClassName;
  c->module = module;
  c->global = global;
  // The copied structure still holds the caller's string pointers. They are redirected to the
  // record's own strings before returning.
  c->wc = *wc;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menuName = wc->lpszMenuName;
    c->wc.lpszMenuName = nullptr;  // fixed below once the record is in place
  }
  c->extra.assign(size_t(wc->cbClsExtra), 0);
  // Unregistering a class here leaves its atom in the map, so a name registered again gets the
  // same value. nextAtom advances only for a name not seen before.
  auto it = S().atoms.find(upper);
  if (it == S().atoms.end()) it = S().atoms.emplace(upper, S().nextAtom++).first;
  c->atom = it->second;
  // Taken before the move empties c. The record itself stays put on the heap, so this pointer and
  // the string pointers set below survive growth of the list.
  ClassRec* rec = c.get();
  S().classes.push_back(std::move(c));
  rec->wc.lpszClassName = rec->name.c_str();
  if (!rec->menuName.empty()) rec->wc.lpszMenuName = rec->menuName.c_str();
  return rec->atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) {
  if (!name) return FALSE;
  HMODULE module = ModuleOf(instance);
  auto& cl = S().classes;
  for (size_t i = 0; i < cl.size(); ++i) {
    ClassRec& c = *cl[i];
    // The module must match exactly, so a caller cannot remove another module's global class, nor
    // a system class.
    if (!Matches(c, name) || c.module != module || !c.module) continue;
    if (c.windows > 0) return FALSE;
    cl.erase(cl.begin() + long(i));
    return TRUE;
  }
  return FALSE;
}

// With a null out this only tests whether the class exists. The name and menu strings in the copy
// belong to the class record and last no longer than it does.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, WNDCLASS* out) {
  ClassRec* c = FindClass(name, instance);
  if (!c) return FALSE;
  if (out) {
    *out = c->wc;
    // A system class reports no instance.
    if (!c->module) out->hInstance = 0;
  }
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int cch) {
  ClassRec* c = ClassOfWindow(hwnd);
  if (!c || !buf || cch <= 0) return 0;
  // One byte is kept for the terminator: for a class named "Button" and cch 4, "But" is stored and
  // 3 returned.
  size_t n = std::min(c->name.size(), size_t(cch - 1));
  std::memcpy(buf, c->name.data(), n);
  buf[n] = 0;
  return int(n);
}

WORD GetClassWord(HWND hwnd, int index) {
  ClassRec* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  if (index >= 0) {
    // The whole word must fit: with 4 extra bytes, offsets 0 to 2 are accepted and 3 gives 0.
    // Offsets may be odd, hence memcpy.
    if (size_t(index) + 2 > c->extra.size()) return 0;
    WORD v;
    std::memcpy(&v, c->extra.data() + index, 2);
    return v;
  }
  switch (index) {
    case GCW_HBRBACKGROUND:
      return c->wc.hbrBackground;
    case GCW_HCURSOR:
      return c->wc.hCursor;
    case GCW_HICON:
      return c->wc.hIcon;
    case GCW_HMODULE:
      return c->module;
    case GCW_CBWNDEXTRA:
      return WORD(c->wc.cbWndExtra);
    case GCW_CBCLSEXTRA:
      return WORD(c->wc.cbClsExtra);
    case GCW_STYLE:
      return c->wc.style;
    case GCW_ATOM:
      return c->atom;
  }
  return 0;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  ClassRec* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  WORD old = GetClassWord(hwnd, index);
  if (index >= 0) {
    if (size_t(index) + 2 > c->extra.size()) return 0;
    // Any full value remembered in longs is left alone. GetLongSlot notices when the bytes no
    // longer agree with it.
    std::memcpy(c->extra.data() + index, &value, 2);
    return old;
  }
  switch (index) {
    case GCW_HBRBACKGROUND:
      c->wc.hbrBackground = value;
      break;
    case GCW_HCURSOR:
      c->wc.hCursor = value;
      break;
    case GCW_HICON:
      c->wc.hIcon = value;
      break;
    case GCW_STYLE:
      c->wc.style = value;
      break;
    default:
      return 0;
  }
  return old;
}

namespace win16::user {

// Byte slots that also remember the full pointer-sized value.
LPARAM GetLongSlot(const std::vector<uint8_t>& bytes, const std::map<int, LPARAM>& longs,
                   int index) {
  if (index < 0 || size_t(index) + 4 > bytes.size()) return 0;
  uint32_t v;
  std::memcpy(&v, bytes.data() + index, 4);
  auto it = longs.find(index);
  // The full value counts only while its low 32 bits match the bytes. After 0x1234567890 is stored
  // the bytes hold 0x34567890; if a word write changes them, the sign-extended bytes are returned
  // instead.
  if (it != longs.end() && uint32_t(uintptr_t(it->second)) == v) return it->second;
  return LPARAM(int32_t(v));
}

LPARAM SetLongSlot(std::vector<uint8_t>& bytes, std::map<int, LPARAM>& longs, int index,
                   LPARAM value) {
  if (index < 0 || size_t(index) + 4 > bytes.size()) return 0;
  LPARAM old = GetLongSlot(bytes, longs, index);
  uint32_t v = uint32_t(uintptr_t(value));
  std::memcpy(bytes.data() + index, &v, 4);
  longs[index] = value;
  return old;
}

}  // namespace win16::user

LPARAM GetClassLong(HWND hwnd, int index) {
  ClassRec* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  if (index >= 0) return GetLongSlot(c->extra, c->longs, index);
  switch (index) {
    case GCL_WNDPROC:
      return LPARAM(c->wc.lpfnWndProc);
    case GCL_MENUNAME:
      return LPARAM(c->wc.lpszMenuName);
  }
  return 0;
}

LPARAM SetClassLong(HWND hwnd, int index, LPARAM value) {
  ClassRec* c = ClassOfWindow(hwnd);
  if (!c) return 0;
  if (index >= 0) return SetLongSlot(c->extra, c->longs, index, value);
  LPARAM old = GetClassLong(hwnd, index);
  switch (index) {
    case GCL_WNDPROC:
      // A null procedure is refused and the old one stays in place, keeping the rule that
      // registration enforces.
      if (!value) return 0;
      c->wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GCL_MENUNAME: {
      LPCSTR s = reinterpret_cast<LPCSTR>(value);
      // A string is copied so the class does not depend on the caller's buffer. An integer id or
      // null is stored as it is.
      if (s && !IS_INTRESOURCE(s)) {
        c->menuName = s;
        c->wc.lpszMenuName = c->menuName.c_str();
      } else {
        c->menuName.clear();
        c->wc.lpszMenuName = s;
      }
      return old;
    }
  }
  return 0;
}
