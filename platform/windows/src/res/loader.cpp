// Resource lookup and loading: FindResource and friends, LoadString,
// icons, cursors and bitmaps.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "common/handle_table.h"
#include "internal/hooks.h"
#include "res/res_internal.h"
#include "windows.h"

namespace win16::res {

// The first single '&' decides: "R&&D &Go" skips the pair as a unit and gives 'G'. The loop stops
// one short of the end, so a trailing '&' marks nothing, and 0 means no mnemonic.
char MnemonicOf(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '&') {
      if (s[i + 1] == '&') {
        ++i;
        continue;
      }
      return UpperAnsi(s[i + 1]);
    }
  }
  return 0;
}

namespace {

// A name from the API: integer id, "#123", or a string.
struct Key {
  bool isId = false;
  uint16_t id = 0;
  std::string name;  // upper case
};

bool MakeKey(LPCSTR p, Key* k) {
  // This test comes first because an integer id travels in the pointer itself and must not be read
  // as a string.
  if (IS_INTRESOURCE(p)) {
    k->isId = true;
    k->id = uint16_t(uintptr_t(p));
    return true;
  }
  // Reading one character past the limit is enough to tell a name that is too long from one that
  // just fits.
  std::string s(p, strnlen(p, resfmt::kMaxName + 1));
  if (s.size() > resfmt::kMaxName) return false;
  if (s.size() > 1 && s[0] == '#') {
    uint32_t v = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + uint32_t(s[i] - '0');
      // Checking after each digit also keeps v from overflowing; "#65535" passes and "#65536" is
      // refused.
      if (v > 0xFFFF) return false;
    }
    k->isId = true;
    k->id = uint16_t(v);
    return true;
  }
  k->isId = false;
  AnsiUpperBuff(s.data(), UINT(s.size()));
  k->name = s;
  return true;
}

// An id never matches a string name, even when the string spells the same digits.
bool Matches(const Key& k, const resfmt::Ref& r) {
  if (k.isId != r.isId) return false;
  return k.isId ? k.id == r.id : lstrcmpi(k.name.c_str(), r.name.c_str()) == 0;
}

}  // namespace

// The first match in index order wins. The result points into the blob and copies nothing, so the
// blob has to outlive it.
bool FindInBlob(const uint8_t* blob, size_t size, LPCSTR type, LPCSTR name, Found* out) {
  Key kt, kn;
  if (!type || !name || !MakeKey(type, &kt) || !MakeKey(name, &kn)) return false;
  std::vector<resfmt::Entry> entries;
  if (!resfmt::ParseIndex(blob, size, &entries)) return false;
  for (const resfmt::Entry& e : entries) {
    if (Matches(kt, e.type) && Matches(kn, e.name)) {
      out->data = blob + e.offset;
      out->size = e.size;
      return true;
    }
  }
  return false;
}

bool FindInModule(HINSTANCE instance, LPCSTR type, LPCSTR name, Found* out) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!instance || !kernel::ModuleResources(instance, &data, &size)) return false;
  return FindInBlob(data, size, type, name, out);
}

// "#12" gives 12; a null, malformed or textual name gives -1, which no 16-bit id can equal.
int ResourceIdOf(LPCSTR name) {
  Key k;
  if (name && MakeKey(name, &k) && k.isId) return k.id;
  return -1;
}

// ---- resource handles ---------------------------------------------------------
namespace {

struct ResourceRecord {
  HINSTANCE instance;
  Found found;
};

std::mutex g_lock;
HandleTable<ResourceRecord>& Resources() {
  static HandleTable<ResourceRecord> table(3, 0x4000);
  return table;
}

ResourceRecord* GetResource(HRSRC h) {
  std::lock_guard<std::mutex> guard(g_lock);
  return Resources().Get(h);
}

}  // namespace
}  // namespace win16::res

using namespace win16;
using namespace win16::res;

HRSRC FindResource(HINSTANCE hInstance, LPCSTR name, LPCSTR type) {
  Found f;
  if (!FindInModule(hInstance, type, name, &f)) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  // A repeated lookup returns the handle it got before, since module and data address together
  // identify a resource, so the table does not grow with each call.
  HRSRC existing = 0;
  Resources().ForEach([&](uint16_t h, const ResourceRecord& r) {
    if (!existing && r.instance == hInstance && r.found.data == f.data) existing = h;
  });
  if (existing) return existing;
  return Resources().Add(std::make_unique<ResourceRecord>(ResourceRecord{hInstance, f}));
}

DWORD SizeofResource(HINSTANCE hInstance, HRSRC hrsrc) {
  ResourceRecord* r = GetResource(hrsrc);
  if (!r || r->instance != hInstance) return 0;
  return r->found.size;
}

// A copy in a global block, so LockResource/FreeResource are the global
// memory calls as in Windows.
HGLOBAL LoadResource(HINSTANCE hInstance, HRSRC hrsrc) {
  ResourceRecord* r = GetResource(hrsrc);
  if (!r || r->instance != hInstance) return 0;
  // An empty resource still gets a one-byte block, so its caller receives a real handle instead of
  // 0.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, r->found.size ? r->found.size : 1);
  if (!mem) return 0;
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return 0;
  }
  if (r->found.size) std::memcpy(p, r->found.data, r->found.size);
  GlobalUnlock(mem);
  return mem;
}

void* LockResource(HGLOBAL hResData) { return hResData ? GlobalLock(hResData) : nullptr; }

// The low byte of GlobalFlags is the lock count, so the loop undoes each outstanding LockResource
// before the block is freed.
BOOL FreeResource(HGLOBAL hResData) {
  if (!hResData) return FALSE;
  while (GlobalFlags(hResData) & 0x00FF) GlobalUnlock(hResData);
  // Returns FALSE on success, as in Windows.
  return GlobalFree(hResData) == 0 ? FALSE : TRUE;
}

int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  Found f;
  // Strings are stored in blocks of 16, numbered from 1: id 35 is entry 3 of block 3.
  if (!FindInModule(hInstance, RT_STRING, MAKEINTRESOURCE((id >> 4) + 1), &f)) return 0;
  size_t pos = 0;
  // Entries are length-prefixed and have no fixed size, so those before the wanted one must be
  // walked.
  for (UINT k = 0; k < 16; ++k) {
    if (pos >= f.size) return 0;
    size_t len = f.data[pos];
    if (len > f.size - pos - 1) return 0;  // the block lies about a length
    if (k == (id & 15)) {
      if (len == 0 || !buffer || size <= 0) return 0;
      // One byte is kept for the terminator: a 9-character string in a buffer of 5 is cut to 4,
      // and 4 is returned.
      size_t n = std::min(len, size_t(size - 1));
      std::memcpy(buffer, f.data + pos + 1, n);
      buffer[n] = 0;
      return int(n);
    }
    pos += 1 + len;
  }
  return 0;
}
