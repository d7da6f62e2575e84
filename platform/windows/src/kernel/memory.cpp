// Global and local memory, and the selectors that name global blocks and
// registered ranges in far values.
//
// One table holds global blocks and registered ranges: a block's handle is
// also its selector, so a far value stored in a record keeps naming the
// block after GlobalReAlloc moves it.

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/handle_table.h"
#include "common/settings.h"
#include "internal/hooks.h"
#include "kernel/kernel_internal.h"
#include "win16/kernel.h"

namespace win16::kernel {
namespace {

// Checked before any rounding, so Round16 cannot wrap on an accepted size. Exactly 16 MB is still
// granted; one byte more fails.
constexpr DWORD kMaxGlobal = 16u * 1024 * 1024;
// Already even, so RoundEven cannot push an accepted size past it. LocalCompact and LocalShrink
// also report it.
constexpr UINT kMaxLocal = 0xFFF0;
// The memory the session pretends to have; GetFreeSpace reports it less the
// global blocks in use.
constexpr DWORD kReportedMemory = 12u * 1024 * 1024;

// A Block has no destructor that frees `data`: a real block's memory must be passed to std::free
// by hand, while a registered range's memory stays the caller's.
struct Block {
  bool registered = false;  // a range registered for a selector, not a block
  uint8_t* data = nullptr;  // null when discarded
  DWORD size = 0;           // requested size
  // GlobalReAlloc keeps this value when it resizes in place, so it can exceed the rounded size
  // after a shrink. A registered range stores its exact size here.
  DWORD capacity = 0;       // size rounded up to 16
  UINT flags = 0;
  uint16_t locks = 0;
  uint16_t pageLocks = 0;
  HTASK ownerTask = 0;      // 0 for a block that a module or the session owns
  HMODULE ownerModule = 0;  // GMEM_SHARE blocks, and blocks given to a library
};

// There is no capacity field: the usable room is worked out as RoundEven(size), so a shrink also
// lowers it.
struct LocalBlock {
  uint8_t* data = nullptr;
  UINT size = 0;
  UINT flags = 0;
  uint16_t locks = 0;
  HINSTANCE instance = 0;
};

// Recursive because some functions call another locking one while holding it, as FreeSessionBlock
// does with GlobalFree. Pointers got from either table are used under this lock.
std::recursive_mutex& Lock() {
  static std::recursive_mutex m;
  return m;
}

HandleTable<Block>& Blocks() {
  static HandleTable<Block> t(2, 32);
  return t;
}

HandleTable<LocalBlock>& Locals() {
  static HandleTable<LocalBlock> t(2, 33);
  return t;
}

// 0 stays 0, 1 and 16 give 16, 17 gives 32.
DWORD Round16(DWORD n) { return (n + 15u) & ~15u; }
UINT RoundEven(UINT n) { return (n + 1u) & ~1u; }

// Hides registered ranges, so the Global functions built on it treat a range's selector as an
// unknown handle and cannot free or resize the caller's memory.
Block* GetBlock(HGLOBAL h) {
  Block* b = Blocks().Get(h);
  return (b && !b->registered) ? b : nullptr;
}

bool IsMoveable(const Block& b) { return (b.flags & GMEM_MOVEABLE) != 0; }

// Blocks come back zeroed whether or not the flags asked for it.
uint8_t* AllocZeroed(DWORD capacity) {
  // calloc(0) may return null; keep a real address for empty fixed blocks.
  return static_cast<uint8_t*>(std::calloc(capacity ? capacity : 16, 1));
}

// 0 outside a task. Local blocks made then belong to no instance, and FreeTaskMemory does not
// collect them.
HINSTANCE CurrentInstance() {
  HTASK t = sched::CurrentTask();
  return t ? sched::TaskInstance(t) : 0;
}

// Frees every global block (never a registered range) that `doomed` picks.
template <typename Pick>
void FreeBlocksWhere(Pick doomed) {
  // Handles are gathered first and removed afterwards, so the table does not change during its own
  // walk. Lock counts are ignored here, unlike in GlobalFree.
  std::vector<uint16_t> handles;
  Blocks().ForEach([&](uint16_t h, Block& b) {
    if (!b.registered && doomed(b)) handles.push_back(h);
  });
  for (uint16_t h : handles) {
    std::unique_ptr<Block> b = Blocks().Remove(h);
    if (b) std::free(b->data);
  }
}

}  // namespace

// Called when a task ends. A shared block outlives the task that allocated it while other
// instances of its module run, because the caller then passes 0 for lastInstanceModule.
void FreeTaskMemory(HTASK task, HMODULE lastInstanceModule, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  FreeBlocksWhere([&](const Block& b) {
    bool shared = (b.flags & GMEM_SHARE) != 0;
    // Private blocks go with their task, shared ones with their module's last instance, and shared
    // ones without a module with their task. The tests for nonzero `task` and module keep a 0
    // argument from matching ownerless blocks.
    return (!shared && task && b.ownerTask == task) ||
           (shared && lastInstanceModule && b.ownerModule == lastInstanceModule) ||
           (shared && !b.ownerModule && task && b.ownerTask == task);
  });
  // Without this, instance 0 would match the local blocks allocated outside any task.
  if (!instance) return;
  std::vector<uint16_t> locals;
  Locals().ForEach([&](uint16_t h, LocalBlock& b) {
    if (b.instance == instance) locals.push_back(h);
  });
  for (uint16_t h : locals) {
    std::unique_ptr<LocalBlock> b = Locals().Remove(h);
    if (b) std::free(b->data);
  }
}

void FreeModuleMemory(HMODULE module) {
  // Blocks owned by a task or the session have ownerModule 0, so a 0 here would free them all.
  if (!module) return;
  std::lock_guard<std::recursive_mutex> g(Lock());
  FreeBlocksWhere([&](const Block& b) { return b.ownerModule == module; });
}

// With both owners cleared, neither a task's end nor a module's unloading picks the block. It
// lasts until it is freed explicitly.
bool GiveBlockToSession(HGLOBAL block) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(block);
  if (!b) return false;
  b->ownerTask = 0;
  b->ownerModule = 0;
  return true;
}

// The first match is kept, so the lowest-handle promise rests on ForEach visiting handles in
// ascending order. `from` is 32 bits wide so that a walk can continue at handle + 1 even after
// 0xFFFF.
bool NextGlobalBlock(uint32_t from, GlobalBlockView* out) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  bool found = false;
  Blocks().ForEach([&](uint16_t h, Block& b) {
    if (found || h < from || b.registered || !b.data) return;
    found = true;
    out->handle = h;
    out->size = b.capacity;
    out->flags = b.flags;
    out->locks = b.locks;
    out->pageLocks = b.pageLocks;
    out->ownerTask = b.ownerTask;
    out->ownerModule = b.ownerModule;
  });
  return found;
}

void FreeSessionBlock(HGLOBAL block) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(block);
  // Blocks that a task or module owns are left alone. GlobalFree still refuses a locked one.
  if (b && !b->ownerTask && !b->ownerModule) ::GlobalFree(block);
}

}  // namespace win16::kernel

using namespace win16;
using namespace win16::kernel;

// ---- global memory ---------------------------------------------------------

namespace {

// A new block for the current task, or for `owner` when it is not 0.
HGLOBAL AllocBlock(UINT flags, DWORD bytes, HMODULE owner) {
  if (win16::ShouldFail("GlobalAlloc")) return 0;
  if (bytes > kMaxGlobal) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto b = std::make_unique<Block>();
  b->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE | GMEM_NODISCARD |
                      GMEM_NOCOMPACT | GMEM_NOTIFY | GMEM_NOT_BANKED);
  // Only moveable blocks can be discarded, so the flag is dropped from a fixed one. GlobalReAlloc
  // keeps the same rule under GMEM_MODIFY.
  if (!(b->flags & GMEM_MOVEABLE)) b->flags &= ~GMEM_DISCARDABLE;
  b->size = bytes;
  b->capacity = Round16(bytes);
  // A moveable block of 0 bytes is a handle without memory: GlobalLock gives null until
  // GlobalReAlloc gives it a size. A fixed one gets a real address but capacity 0.
  if (bytes == 0 && (flags & GMEM_MOVEABLE)) {
    b->data = nullptr;  // born discarded
  } else {
    b->data = AllocZeroed(b->capacity);
    if (!b->data) return 0;
  }
  // A block given to a module has no owner task, so it survives the end of the task that asked for
  // it and goes in FreeModuleMemory.
  if (owner) {
    b->ownerModule = owner;
  } else {
    b->ownerTask = sched::CurrentTask();
    if (b->flags & GMEM_SHARE) b->ownerModule = b->ownerTask ? sched::TaskModule(b->ownerTask) : 0;
  }
  // Add takes the Block over, so the raw pointer is kept to free the memory when no handle could
  // be given.
  uint8_t* data = b->data;
  HGLOBAL h = Blocks().Add(std::move(b));
  if (!h) std::free(data);
  return h;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) { return AllocBlock(flags, bytes, 0); }

// A program instance is mapped to its module first, so the block belongs to the module and not to
// that one instance. Built-in and unknown modules get 0.
HGLOBAL win16::GlobalAllocOwned(HINSTANCE owner, UINT flags, DWORD bytes) {
  HMODULE module = ModuleOfInstance(owner);
  if (!ModuleCanOwnMemory(module)) return 0;
  return AllocBlock(flags, bytes, module);
}

// On success the handle is unchanged, even when the memory moves. A return of 0 leaves the block
// as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b) return 0;
  // Changes attributes only and ignores `bytes`. A fixed block can become moveable here, but not
  // the reverse.
  if (flags & GMEM_MODIFY) {
    if (flags & GMEM_MOVEABLE) b->flags |= GMEM_MOVEABLE;
    if (IsMoveable(*b)) {
      if (flags & GMEM_DISCARDABLE)
        b->flags |= GMEM_DISCARDABLE;
      else
        b->flags &= ~GMEM_DISCARDABLE;
    }
    return mem;
  }
  if (bytes > kMaxGlobal) return 0;
  if (bytes == 0) {
    // Discarding: only an unlocked moveable block.
    if (!IsMoveable(*b) || b->locks) return 0;
    std::free(b->data);
    b->data = nullptr;
    b->size = 0;
    b->capacity = 0;
    return mem;
  }
  DWORD capacity = Round16(bytes);
  // A discarded block gets fresh zeroed memory under its old handle; its former contents are gone.
  if (!b->data) {
    b->data = AllocZeroed(capacity);
    if (!b->data) return 0;
    b->size = bytes;
    b->capacity = capacity;
    return mem;
  }
  // For example, 20 bytes have capacity 32, so growing to 30 stays in place and clears bytes 20 to
  // 29, which may hold data from before an earlier shrink.
  if (capacity <= b->capacity) {
    // Shrinking or growing within the block stays in place.
    if (bytes > b->size) std::memset(b->data + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
  }
  // GMEM_MOVEABLE in the call permits a move even for a fixed or locked block; pointers taken
  // earlier are then no longer valid.
  bool mayMove = (IsMoveable(*b) && b->locks == 0) || (flags & GMEM_MOVEABLE);
  if (!mayMove) return 0;
  uint8_t* moved = AllocZeroed(capacity);
  if (!moved) return 0;
  std::memcpy(moved, b->data, b->size);
  std::free(b->data);
  b->data = moved;
  b->size = bytes;
  b->capacity = capacity;
  return mem;
}

void* GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b || !b->data) return nullptr;
  // Fixed blocks are not counted, so they need no unlock before GlobalFree. The count stops at
  // 255.
  if (IsMoveable(*b) && b->locks < 0xFF) ++b->locks;
  return b->data;
}

// TRUE means still locked. FALSE covers the last unlock as well as an unknown or unlocked handle.
BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks != 0;
}

// Returns 0 on success and the handle itself on failure. Page locks do not prevent freeing.
HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b || b->locks) return mem;
  std::unique_ptr<Block> gone = Blocks().Remove(mem);
  std::free(gone->data);
  return 0;
}

// Reports the rounded room: 20 bytes requested give 32.
DWORD GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  return (b && b->data) ? b->capacity : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b) return 0;
  UINT f = b->locks & GMEM_LOCKCOUNT;
  if (b->flags & GMEM_DISCARDABLE) f |= GMEM_DISCARDABLE;
  if (!b->data) f |= GMEM_DISCARDED;
  if (b->flags & GMEM_SHARE) f |= GMEM_SHARE;
  return f;
}

// Handle and selector are the same number, so both halves of the result carry it.
DWORD GlobalHandle(UINT selector) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return GetBlock(selector) ? DWORD(MAKELONG(selector, selector)) : 0;
}

DWORD GlobalHandle(const void* address) {
  DWORD fp = FarPtrFromPointer(address);
  if (!fp) return 0;
  // The address may lie in a registered range; the selector lookup then gives 0.
  return GlobalHandle(UINT(SELECTOROF(fp)));
}

HGLOBAL GlobalHandleFromSelector(WORD selector) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return GetBlock(selector) ? selector : 0;
}

// The fixed amount less the global blocks present (discarded ones take no
// room), so that freeing what was allocated shows.
DWORD GetFreeSpace(UINT) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  // 64 bits, because 256 blocks of 16 MB would already wrap a DWORD.
  uint64_t used = 0;
  Blocks().ForEach([&](uint16_t, Block& b) {
    if (!b.registered && b.data) used += b.capacity;
  });
  return used >= kReportedMemory ? 0 : DWORD(kReportedMemory - used);
}

DWORD GlobalCompact(DWORD) { return GetFreeSpace(0); }
void* GlobalWire(HGLOBAL mem) { return GlobalLock(mem); }
BOOL GlobalUnWire(HGLOBAL mem) { return GlobalUnlock(mem); }

// Counted apart from `locks`, so a page lock alone stops neither a move nor a discard.
UINT GlobalPageLock(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b) return 0;
  if (b->pageLocks < 0xFFFF) ++b->pageLocks;
  return b->pageLocks;
}

UINT GlobalPageUnlock(HGLOBAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = GetBlock(mem);
  if (!b || !b->pageLocks) return 0;
  return --b->pageLocks;
}

HGLOBAL LockSegment(UINT segment) { return HGLOBAL(segment); }
void UnlockSegment(UINT) {}
HGLOBAL GlobalLRUNewest(HGLOBAL mem) { return mem; }
HGLOBAL GlobalLRUOldest(HGLOBAL mem) { return mem; }

// ---- far values ------------------------------------------------------------

DWORD FarPtrFromPointer(const void* p) {
  if (!p) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto addr = reinterpret_cast<uintptr_t>(p);
  DWORD found = 0;
  Blocks().ForEach([&](uint16_t h, Block& b) {
    // The first match wins where one entry's end address is another's base. Offsets must fit 16
    // bits, so in a larger block only addresses up to offset 0xFFFF are found.
    if (found || !b.data) return;
    auto base = reinterpret_cast<uintptr_t>(b.data);
    // An address one past the end is still the block's (an end pointer).
    if (addr >= base && addr - base <= b.capacity && addr - base <= 0xFFFF)
      found = MAKELP(h, WORD(addr - base));
  });
  return found;
}

// The caller must keep the memory alive until UnregisterFarPointer. A range has no owner, so a
// task's end does not remove it.
DWORD RegisterFarPointer(const void* base, size_t size) {
  if (!base || size > 0x10000) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto b = std::make_unique<Block>();
  b->registered = true;  // the caller's memory: the freeing paths skip ranges
  b->data = static_cast<uint8_t*>(const_cast<void*>(base));
  b->size = DWORD(size);
  b->capacity = DWORD(size);
  HGLOBAL h = Blocks().Add(std::move(b));
  return h ? MAKELP(h, 0) : 0;
}

void UnregisterFarPointer(DWORD farValue) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  WORD sel = SELECTOROF(farValue);
  Block* b = Blocks().Get(sel);
  // A real block's selector is ignored, and the range's memory is not freed.
  if (b && b->registered) Blocks().Remove(sel);
}

void* PointerFromFar(DWORD farValue, size_t bytesNeeded) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  Block* b = Blocks().Get(SELECTOROF(farValue));
  if (!b || !b->data) return nullptr;
  size_t off = OFFSETOF(farValue);
  // A block is bounded by its rounded size, a registered range by its own.
  size_t limit = b->capacity;
  // Subtracting avoids an overflow in off + bytesNeeded. With limit 32 and offset 30, 2 bytes pass
  // and 4 fail; offset 32 passes only for 0 bytes.
  if (off > limit || bytesNeeded > limit - off) return nullptr;
  return b->data + off;
}

// ---- local memory ----------------------------------------------------------

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
  if (win16::ShouldFail("LocalAlloc")) return 0;
  if (bytes > kMaxLocal) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto b = std::make_unique<LocalBlock>();
  b->flags = flags & (LMEM_MOVEABLE | LMEM_DISCARDABLE | LMEM_NOCOMPACT | LMEM_NODISCARD);
  b->size = bytes;
  // As with global blocks, a moveable request for 0 bytes starts discarded, while a fixed one gets
  // a real address.
  if (bytes || !(flags & LMEM_MOVEABLE)) {
    b->data = static_cast<uint8_t*>(std::calloc(bytes ? RoundEven(bytes) : 2, 1));
    if (!b->data) return 0;
  }
  b->instance = CurrentInstance();
  uint8_t* data = b->data;
  HLOCAL h = Locals().Add(std::move(b));
  if (!h) std::free(data);
  return h;
}

HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  if (!b) return 0;
  if (flags & LMEM_MODIFY) {
    // Only the discardable flag can change, and only on a moveable block; unlike GlobalReAlloc,
    // this cannot make a fixed block moveable.
    if (b->flags & LMEM_MOVEABLE)
      b->flags = (b->flags & ~LMEM_DISCARDABLE) | (flags & LMEM_DISCARDABLE);
    return mem;
  }
  if (bytes > kMaxLocal) return 0;
  bool moveable = (b->flags & LMEM_MOVEABLE) != 0;
  // A fixed block resized to 0 bytes passes on to the in-place branch and keeps its address.
  if (bytes == 0 && moveable) {
    if (b->locks) return 0;
    std::free(b->data);
    b->data = nullptr;
    b->size = 0;
    return mem;
  }
  UINT want = RoundEven(bytes);
  // Room is judged by the current size: a block shrunk from 100 to 10 bytes needs new memory to
  // grow to 50.
  if (b->data && want <= RoundEven(b->size)) {
    if (bytes > b->size) std::memset(b->data + b->size, 0, bytes - b->size);
    b->size = bytes;
    return mem;
  }
  // A discarded block skips this test, since there is nothing to move.
  if (b->data && !((moveable && b->locks == 0) || (flags & LMEM_MOVEABLE))) return 0;
  auto* moved = static_cast<uint8_t*>(std::calloc(want ? want : 2, 1));
  if (!moved) return 0;
  if (b->data) std::memcpy(moved, b->data, b->size);
  std::free(b->data);
  b->data = moved;
  b->size = bytes;
  return mem;
}

void* LocalLock(HLOCAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  if (!b || !b->data) return nullptr;
  if ((b->flags & LMEM_MOVEABLE) && b->locks < 0xFF) ++b->locks;
  return b->data;
}

BOOL LocalUnlock(HLOCAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks != 0;
}

// As in GlobalFree, the handle comes back when it is unknown or locked.
HLOCAL LocalFree(HLOCAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  if (!b || b->locks) return mem;
  std::unique_ptr<LocalBlock> gone = Locals().Remove(mem);
  std::free(gone->data);
  return 0;
}

UINT LocalSize(HLOCAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  return (b && b->data) ? RoundEven(b->size) : 0;
}

UINT LocalFlags(HLOCAL mem) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  LocalBlock* b = Locals().Get(mem);
  if (!b) return 0;
  UINT f = b->locks & LMEM_LOCKCOUNT;
  f |= b->flags & LMEM_DISCARDABLE;
  if (!b->data) f |= LMEM_DISCARDED;
  return f;
}

HLOCAL LocalHandle(const void* address) {
  if (!address) return 0;
  std::lock_guard<std::recursive_mutex> g(Lock());
  auto addr = reinterpret_cast<uintptr_t>(address);
  HLOCAL found = 0;
  Locals().ForEach([&](uint16_t h, LocalBlock& b) {
    if (found || !b.data) return;
    auto base = reinterpret_cast<uintptr_t>(b.data);
    // The end address counts as inside, as in FarPtrFromPointer.
    if (addr >= base && addr - base <= RoundEven(b.size)) found = h;
  });
  return found;
}

// Local blocks come from calloc, so there is no heap to set up, compact or shrink; these three
// give fixed answers.
BOOL LocalInit(UINT, UINT, UINT) { return TRUE; }
UINT LocalCompact(UINT) { return kMaxLocal; }
UINT LocalShrink(HLOCAL, UINT) { return kMaxLocal; }
