// Atom tables: one per instance (AddAtom) and one for the session
// (GlobalAddAtom, RegisterWindowMessage, RegisterClipboardFormat).

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "kernel/kernel_internal.h"
#include "win16/kernel.h"

namespace win16::kernel {
namespace {

// Maps names, compared without regard to ASCII case, to 16-bit numbers from 0xC000 up and counts
// the references to each. The public calls take the one lock, pick the session's table or that of
// the running task's instance, and pass it to Add, Find, Delete or Name, which do no locking
// themselves. Add and Find first let StringName sort out integer atoms, which are answered from
// the name alone and leave the table untouched. An instance's table appears on first use and goes
// as a whole in FreeInstanceAtoms.
constexpr size_t kMaxAtomName = 255;
constexpr uint32_t kFirstString = 0xC000;
// 0x4000 slots, so the last atom is 0xFFFF and still fits an ATOM.
constexpr size_t kSlots = 0x10000 - kFirstString;

struct Entry {
  std::string name;  // as first added
  std::string key;   // upper case
  uint32_t refs = 0;
  bool pinned = false;  // registered messages and formats never go away
};

// byKey holds exactly the slots whose refs are not 0. Slots are reused but never moved or removed,
// since the index is the atom's value.
struct AtomTable {
  std::vector<Entry> slots;  // index = atom - 0xC000; refs 0 = free
  std::map<std::string, size_t> byKey;
};

std::mutex& Lock() {
  static std::mutex m;
  return m;
}

AtomTable& GlobalTable() {
  static AtomTable t;
  return t;
}

std::map<HINSTANCE, AtomTable>& LocalTables() {
  static std::map<HINSTANCE, AtomTable> t;
  return t;
}

// Call with Lock() held, as the lookup may insert an empty table. Outside a task the key is
// instance 0.
AtomTable& CurrentLocal() {
  HTASK task = sched::CurrentTask();
  return LocalTables()[task ? sched::TaskInstance(task) : 0];
}

// An integer atom: MAKEINTATOM(n) or "#n" with n in 1..0xBFFF. Returns 0
// when the name is a string atom name, -1 when it is an invalid integer.
int IntegerAtom(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    auto v = uint32_t(reinterpret_cast<uintptr_t>(name));
    return (v >= 1 && v < kFirstString) ? int(v) : -1;
  }
  if (name[0] != '#') return 0;
  uint32_t v = 0;
  size_t i = 1;
  for (; name[i] >= '0' && name[i] <= '9'; ++i) {
    v = v * 10 + uint32_t(name[i] - '0');
    // Checked at each digit, so v never exceeds 0xBFFF before the next multiplication and cannot
    // overflow: "#49151" passes, "#49152" gives -1.
    if (v >= kFirstString) return -1;
  }
  // Turns away "#", "#12a" and "#0"; leading zeros are fine, so "#007" is 7.
  if (i == 1 || name[i] != '\0' || v == 0) return -1;
  return int(v);
}

// The length of a string atom name; 0 when the name is none, with
// *integer set to the integer atom it stands for (0 when invalid).
size_t StringName(LPCSTR name, ATOM* integer) {
  *integer = 0;
  if (!name) return 0;
  int v = IntegerAtom(name);
  if (v > 0) *integer = ATOM(v);
  if (v != 0) return 0;
  // Looks one byte past the limit to tell a name of 255 characters, which passes, from a longer
  // one.
  size_t len = strnlen(name, kMaxAtomName + 1);
  return len > kMaxAtomName ? 0 : len;
}

ATOM Add(AtomTable& t, LPCSTR name, bool pin) {
  ATOM integer;
  size_t len = StringName(name, &integer);
  if (len == 0) return integer;
  std::string key = UpperAscii(std::string(name, len));
  auto it = t.byKey.find(key);
  if (it != t.byKey.end()) {
    Entry& e = t.slots[it->second];
    // Stops at the maximum, because a count wrapping to 0 would mark the slot free while byKey
    // still points to it.
    if (e.refs < 0xFFFFFFFFu) ++e.refs;
    // Pinning sticks: a name first added by GlobalAddAtom and later registered can no longer be
    // deleted.
    e.pinned = e.pinned || pin;
    return ATOM(kFirstString + it->second);
  }
  // Takes the lowest free slot, so the number of a deleted atom may return under another name.
  size_t slot = 0;
  while (slot < t.slots.size() && t.slots[slot].refs) ++slot;
  if (slot >= kSlots) return 0;
  if (slot == t.slots.size()) t.slots.emplace_back();
  t.slots[slot] = Entry{std::string(name, len), key, 1, pin};
  t.byKey[key] = slot;
  return ATOM(kFirstString + slot);
}

ATOM Find(const AtomTable& t, LPCSTR name) {
  ATOM integer;
  size_t len = StringName(name, &integer);
  if (len == 0) return integer;
  auto it = t.byKey.find(UpperAscii(std::string(name, len)));
  return it == t.byKey.end() ? 0 : ATOM(kFirstString + it->second);
}

ATOM Delete(AtomTable& t, ATOM atom) {
  if (atom < kFirstString) return 0;  // integer atoms have no entry
  size_t slot = atom - kFirstString;
  if (slot >= t.slots.size() || !t.slots[slot].refs) return atom;
  Entry& e = t.slots[slot];
  // Reports success but leaves the count alone.
  if (e.pinned) return 0;
  if (--e.refs == 0) {
    // The key must leave the map before the entry is reset, since the entry holds the text to
    // erase.
    t.byKey.erase(e.key);
    e = Entry{};
  }
  return 0;
}

UINT Name(const AtomTable& t, ATOM atom, LPSTR buffer, int16_t size) {
  if (!buffer || size <= 0) return 0;
  std::string text;
  if (atom == 0) return 0;
  if (atom < kFirstString) {
    text = "#" + std::to_string(atom);
  } else {
    size_t slot = atom - kFirstString;
    if (slot >= t.slots.size() || !t.slots[slot].refs) {
      buffer[0] = '\0';
      return 0;
    }
    text = t.slots[slot].name;
  }
  // Keeps one byte for the NUL: "Hello" with size 4 gives "Hel" and returns 3.
  size_t n = std::min(text.size(), size_t(size) - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return UINT(n);
}

}  // namespace

void FreeInstanceAtoms(HINSTANCE instance) {
  std::lock_guard<std::mutex> g(Lock());
  LocalTables().erase(instance);
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace win16::kernel

using namespace win16::kernel;

BOOL InitAtomTable(int16_t) { return TRUE; }

ATOM AddAtom(LPCSTR name) {
  std::lock_guard<std::mutex> g(Lock());
  return Add(CurrentLocal(), name, false);
}

ATOM FindAtom(LPCSTR name) {
  std::lock_guard<std::mutex> g(Lock());
  return Find(CurrentLocal(), name);
}

ATOM DeleteAtom(ATOM atom) {
  std::lock_guard<std::mutex> g(Lock());
  return Delete(CurrentLocal(), atom);
}

UINT GetAtomName(ATOM atom, LPSTR buffer, int16_t size) {
  std::lock_guard<std::mutex> g(Lock());
  return Name(CurrentLocal(), atom, buffer, size);
}

ATOM GlobalAddAtom(LPCSTR name) {
  std::lock_guard<std::mutex> g(Lock());
  return Add(GlobalTable(), name, false);
}

ATOM GlobalFindAtom(LPCSTR name) {
  std::lock_guard<std::mutex> g(Lock());
  return Find(GlobalTable(), name);
}

ATOM GlobalDeleteAtom(ATOM atom) {
  std::lock_guard<std::mutex> g(Lock());
  return Delete(GlobalTable(), atom);
}

UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int16_t size) {
  std::lock_guard<std::mutex> g(Lock());
  return Name(GlobalTable(), atom, buffer, size);
}

UINT RegisterWindowMessage(LPCSTR name) {
  // Integer forms are refused here because Add would return their own value, such as 1024 for
  // "#1024", without registering anything.
  if (!name || IS_INTRESOURCE(name) || name[0] == '#') return 0;
  std::lock_guard<std::mutex> g(Lock());
  return Add(GlobalTable(), name, true);
}

// Shares the table with messages, so one name gives the same number for both.
UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessage(name); }
