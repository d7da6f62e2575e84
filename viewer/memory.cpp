// Shareable memory for modules and hosts: blocks that belong to the engine
// rather than to the task that asked, since other tasks keep and pass them.
#include "engine.h"

namespace {
constexpr UINT kFlags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE;

HGLOBAL HandleOf(LPVOID block) { return block ? GlobalPtrHandle(block) : HGLOBAL(0); }
}  // namespace

KOVVWR7_API LPVOID VWR_MEMALLOC(DWORD bytes) {
  HGLOBAL h = win16::GlobalAllocOwned(vwr::E().instance, kFlags, bytes);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) GlobalFree(h);
  return p;
}

KOVVWR7_API LPVOID VWR_MEMREALLOC(LPVOID block, DWORD bytes) {
  HGLOBAL h = HandleOf(block);
  if (!h) return nullptr;
  GlobalUnlock(h);
  HGLOBAL n = GlobalReAlloc(h, bytes, kFlags);
  if (!n) {
    GlobalLock(h);  // the old block stays as it was, locked for the caller
    return nullptr;
  }
  return GlobalLock(n);  // the kernel zeroes what a ZEROINIT block gains
}

KOVVWR7_API WORD VWR_MEMFREE(LPVOID block) {
  HGLOBAL h = HandleOf(block);
  if (!h) return 1;
  GlobalUnlock(h);
  return GlobalFree(h) ? 1 : 0;
}
