// The file information record of a display window: creating, sizing,
// copying and freeing it, and the names filled in when a file is opened.
#include <algorithm>
#include <map>

#include "engine.h"
#include "kovkrnl7.h"

namespace vwr {
namespace {

std::map<HGLOBAL, Links>& AllLinks() {
  static std::map<HGLOBAL, Links> links;
  return links;
}

HGLOBAL BlockOf(const void* p) { return p ? GlobalPtrHandle(p) : HGLOBAL(0); }

// The stored record of a window, locking the block named by the stored
// selector again when the pointer was cleared.
VwrFILEINFO* Stored(HWND window) {
  if (!IsWindow(window)) return nullptr;
  DWORD far = DWORD(GetWindowLong(window, VWRW_RECORD));
  if (far) return static_cast<VwrFILEINFO*>(PointerFromFar(far, VWRFILEINFO_SIZE));
  WORD selector = GetWindowWord(window, VWRW_SELECTOR);
  HGLOBAL h = selector ? GlobalHandleFromSelector(selector) : HGLOBAL(0);
  auto* p = h ? static_cast<VwrFILEINFO*>(GlobalLock(h)) : nullptr;
  if (p) SetWindowLong(window, VWRW_RECORD, LONG(FarPtrFromPointer(p)));
  return p;
}

void Store(HWND window, const VwrFILEINFO* p) {
  DWORD far = FarPtrFromPointer(p);
  SetWindowLong(window, VWRW_RECORD, LONG(far));
  SetWindowWord(window, VWRW_SELECTOR, SELECTOROF(far));
}

bool Versioned(HWND window) { return GetWindowWord(window, VWRW_VERSION) != 0; }

// The record's own size word, bounded by its block (a module can write it).
WORD RecordSize(const VwrFILEINFO* r) {
  return WORD(std::min<DWORD>(r->size, GlobalSize(BlockOf(r))));
}

}  // namespace

Links& LinksOf(const VwrFILEINFO* record) { return AllLinks()[BlockOf(record)]; }
void DropLinks(const VwrFILEINFO* record) { AllLinks().erase(BlockOf(record)); }

VwrFILEINFO* Record(HWND window) { return VWRFILEINFOGETNEW(window, VWRFILEINFO_SIZE); }

WORD FillNames(HWND window, VwrFILEINFO* record, ATOM* pathAtom) {
  if (!IsWindow(window)) return Report(0, kErrBadWindow, 1, 3);
  char path[159] = {};
  GlobalGetAtomName(*pathAtom, path, sizeof path);
  AnsiUpper(path);
  CopyField(record->path, sizeof record->path, path);
  if (path[0]) {
    // Atoms keep their first spelling: the old one goes first, so that the
    // new one carries the upper-case text unless others still hold it.
    GlobalDeleteAtom(*pathAtom);
    *pathAtom = GlobalAddAtom(path);
  }
  // The path calls of the kernel library take and give OEM texts; the
  // local buffers take what they give, and the fields get the 8.3 part.
  char oem[160], part[160];
  AnsiToOem(path, oem);
  if (KovKrnlGetFileName(oem, part, sizeof part) == 0) {
    OemToAnsi(part, part);
    CopyField(record->fileName, sizeof record->fileName, part);
    if (KovKrnlGetExtension(oem, part, sizeof part) == 0) {
      OemToAnsi(part, part);
      CopyField(record->extension, sizeof record->extension, part);
    } else {
      record->extension[0] = 0;
    }
  } else {
    record->fileName[0] = 0;
    record->extension[0] = 0;
  }
  return 0;
}

}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRFILEINFOCREATE(HWND window) {
  if (!IsWindow(window)) return Report(0, kErrBadWindow, 1, 3);
  auto* r = static_cast<VwrFILEINFO*>(VWR_MEMALLOC(VWRFILEINFO_BLOCK));
  if (!r) return Report(window, kErrCreateInfo, 2, 3);
  r->viox = FarPtrFromPointer(&r->vioxRecord);
  std::memcpy(r->signature, "VwrFILEINFO2", 12);
  r->vioxRecord.size = sizeof(VIOX);
  std::memcpy(r->vioxRecord.signature, "VIOX", 4);
  if (Versioned(window)) {
    r->style = 0;
    r->size = VWRFILEINFO_SIZE;
  }
  CopyDefaultFont(&r->font);
  Store(window, r);
  return 0;
}

KOVVWR7_API WORD VWRFILEINFOTERMINATE(HWND window) {
  if (!IsWindow(window)) return 0;
  WORD selector = GetWindowWord(window, VWRW_SELECTOR);
  HGLOBAL h = selector ? GlobalHandleFromSelector(selector) : HGLOBAL(0);
  if (!h) return 0;
  SetWindowLong(window, VWRW_RECORD, 0);
  return WORD(GlobalUnlock(h));
}

KOVVWR7_API WORD VWRFILEINFODESTROY(HWND window) {
  VwrFILEINFO* r = Stored(window);
  if (!r) return 0;
  VIOX& v = r->vioxRecord;
  CloseViox(&v);
  if (v.size > 26 && v.dataBlock) {
    if (void* copy = PointerFromFar(v.dataBlock, 2)) VWR_MEMFREE(copy);
    v.dataBlock = 0;
  }
  DropLinks(r);
  VWR_MEMFREE(r);
  SetWindowLong(window, VWRW_RECORD, 0);
  SetWindowWord(window, VWRW_SELECTOR, 0);
  return 0;
}

KOVVWR7_API VwrFILEINFO* VWRFILEINFOGETNEW(HWND window, WORD wanted) {
  VwrFILEINFO* r = Stored(window);
  if (!r) return nullptr;
  if (GlobalSize(BlockOf(r)) < wanted) {
    auto* grown = static_cast<VwrFILEINFO*>(VWR_MEMREALLOC(r, wanted));
    if (!grown) return nullptr;
    r = grown;
    Store(window, r);
  }
  r->size = std::min<WORD>(wanted, r->size);
  return r;
}

KOVVWR7_API WORD VWRFILEINFOGET(HWND window, LPVOID record) {
  VwrFILEINFO* r = Record(window);
  if (!r || !record) return Report(window, kErrGetInfo, 3, 3);
  auto* out = static_cast<BYTE*>(record);
  if (!Versioned(window)) {
    std::memcpy(out, r, VWRFILEINFO_SIZE_NOFONT);
    return 0;
  }
  WORD n;
  std::memcpy(&n, out, 2);
  WORD s = RecordSize(r);
  if (n == s) {
    std::memcpy(out, r, n);
    return 0;
  }
  WORD m = std::min(n, s);
  std::memset(out, 0, n);
  std::memcpy(out, r, m);
  std::memcpy(out, &m, 2);
  return 0;
}

KOVVWR7_API WORD VWRFILEINFOSET(HWND window, LPVOID record) {
  VwrFILEINFO* r = Record(window);
  if (!r || !record) return Report(window, kErrGetInfo, 4, 3);
  auto* in = static_cast<const BYTE*>(record);
  if (!Versioned(window)) {
    std::memcpy(r, in, VWRFILEINFO_SIZE_NOFONT);
    return 0;
  }
  WORD n;
  std::memcpy(&n, in, 2);
  WORD s = RecordSize(r);
  if (n == s) {
    std::memcpy(r, in, s);
    return 0;
  }
  if (GlobalSize(BlockOf(r)) < n) {
    auto* grown = static_cast<VwrFILEINFO*>(VWR_MEMREALLOC(r, n));
    if (!grown) return Report(window, kErrSetInfo, 5, 3);
    r = grown;
    Store(window, r);
  }
  WORD m = std::min(n, s);
  std::memcpy(r, in, m);
  r->size = m;
  std::memcpy(record, &m, 2);
  return 0;
}
