// TOOLHELP's walk over the global heap: the blocks in handle order, then
// the free block. The entry's dwNext is the walk's cursor: the handle to
// look from next, or one of the two marks past the handles. A cursor that
// a caller rewrote only moves the walk; every step is a fresh look-up.
#include <cstring>

#include "kernel/kernel_internal.h"
#include "win16/kernel.h"
#include "win16/toolhelp.h"

namespace {

using win16::kernel::GlobalBlockView;

constexpr DWORD kFreeNext = 0x10000;  // the free block comes next
constexpr DWORD kDone = 0x10001;      // nothing comes next

bool ValidEntry(const GLOBALENTRY* entry) {
  return entry != nullptr && entry->dwSize == sizeof(GLOBALENTRY);
}

void FillBlock(GLOBALENTRY* e, const GlobalBlockView& b) {
  DWORD size = e->dwSize;
  std::memset(e, 0, sizeof *e);
  e->dwSize = size;
  e->dwAddress = MAKELP(b.handle, 0);
  e->dwBlockSize = b.size;
  e->hBlock = b.handle;
  e->wcLock = b.locks;
  e->wcPageLock = b.pageLocks;
  if (b.ownerModule != 0) {
    e->hOwner = b.ownerModule;
  } else if (b.ownerTask != 0) {
    e->hOwner = b.ownerTask;
    e->wFlags = GF_PDB_OWNER;
  }
  e->wType = GT_DATA;
  e->dwNext = DWORD(b.handle) + 1;
}

void FillFree(GLOBALENTRY* e) {
  DWORD size = e->dwSize;
  std::memset(e, 0, sizeof *e);
  e->dwSize = size;
  e->dwBlockSize = GetFreeSpace(0);
  e->wType = GT_FREE;
  e->dwNext = kDone;
}

// The walk's step from `cursor`.
BOOL Step(GLOBALENTRY* e, WORD flags, DWORD cursor) {
  if (flags == GLOBAL_FREE) cursor = cursor < kDone ? kFreeNext : kDone;
  GlobalBlockView b;
  while (cursor < kFreeNext && win16::kernel::NextGlobalBlock(cursor, &b)) {
    if (flags == GLOBAL_ALL || (b.flags & GMEM_DISCARDABLE) != 0) {
      FillBlock(e, b);
      return TRUE;
    }
    cursor = DWORD(b.handle) + 1;
  }
  if (flags == GLOBAL_LRU || cursor >= kDone) return FALSE;
  FillFree(e);
  return TRUE;
}

}  // namespace

BOOL GlobalFirst(GLOBALENTRY* entry, WORD flags) {
  if (!ValidEntry(entry) || flags > GLOBAL_FREE) return FALSE;
  return Step(entry, flags, 0);
}

BOOL GlobalNext(GLOBALENTRY* entry, WORD flags) {
  if (!ValidEntry(entry) || flags > GLOBAL_FREE) return FALSE;
  return Step(entry, flags, entry->dwNext);
}
