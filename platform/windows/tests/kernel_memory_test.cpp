// Global and local memory, and far values that name blocks.

#include <gtest/gtest.h>

#include <cstring>

#include "win16/faults.h"
#include "windows.h"

namespace {

// Blocks are allocated, locked, resized, discarded and freed through their handles, and the tests
// check both the results and the state left after a refused call. A successful allocation is a
// handle of at least 32, while the free calls return 0 on success and the handle itself on
// refusal. Lock counts carry from step to step within a test, so the order of lock and unlock
// calls matters. The far pointer tests then reach the same memory by selector and offset.
TEST(KernelGlobalMemory, LockCountsFlagsAndFree) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
  ASSERT_GE(h, 32);
  EXPECT_EQ(GlobalSize(h), 112u);  // rounded up to 16
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DISCARDABLE));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalFree(h), h) << "a locked block is not freed";
  // The result tells whether locks remain: the count goes from 2 to 1 here, then to 0, which
  // answers FALSE.
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h)) << "no lock left";
  EXPECT_EQ(GlobalFree(h), 0);
  EXPECT_EQ(GlobalFree(h), h) << "a freed handle is stale";
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
}

TEST(KernelGlobalMemory, ZeroInitAndReallocKeepsContents) {
  HGLOBAL h = GlobalAlloc(GHND, 40);
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  for (int i = 0; i < 40; ++i) ASSERT_EQ(p[i], 0);
  std::memcpy(p, "contents", 9);
  GlobalUnlock(h);
  // The growth keeps the handle and the old bytes, and the flag asks for zeros in the added part.
  // 5000 bytes round up to 313 units of 16, or 5008.
  ASSERT_EQ(GlobalReAlloc(h, 5000, GMEM_ZEROINIT), h);
  auto* q = static_cast<uint8_t*>(GlobalLock(h));
  EXPECT_STREQ(reinterpret_cast<char*>(q), "contents");
  EXPECT_EQ(q[4999], 0);
  EXPECT_EQ(GlobalSize(h), 5008u);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(KernelGlobalMemory, LockedOrFixedBlockMovesOnlyWhenAllowed) {
  HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 16);
  void* p = GlobalLock(moveable);
  EXPECT_EQ(GlobalReAlloc(moveable, 100000, 0), 0) << "locked: may not move";
  // A refused resize leaves the block where it was. This second lock makes the count 2, so after
  // one unlock the block is still locked when GMEM_MOVEABLE permits the move.
  EXPECT_EQ(GlobalLock(moveable), p);
  GlobalUnlock(moveable);
  EXPECT_EQ(GlobalReAlloc(moveable, 100000, GMEM_MOVEABLE), moveable);
  GlobalUnlock(moveable);
  GlobalFree(moveable);

  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
  EXPECT_EQ(GlobalFlags(fixed) & GMEM_LOCKCOUNT, 0u);
  EXPECT_EQ(GlobalReAlloc(fixed, 4096, 0), 0);
  EXPECT_EQ(GlobalReAlloc(fixed, 8, 0), fixed) << "shrinking stays in place";
  // The handle stays the same even for a fixed block, but a pointer taken earlier may no longer be
  // valid.
  EXPECT_EQ(GlobalReAlloc(fixed, 4096, GMEM_MOVEABLE), fixed);
  EXPECT_EQ(GlobalSize(fixed), 4096u);
  GlobalFree(fixed);
}

TEST(KernelGlobalMemory, DiscardModifyAndZeroSize) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
  // With GMEM_MODIFY only the flags change, so the size of 0 does not discard the block.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
  GlobalLock(h);
  EXPECT_EQ(GlobalDiscard(h), 0) << "a locked block is not discarded";
  GlobalUnlock(h);
  // Discarding drops the contents but keeps the handle, which must still be freed or given a new
  // size.
  EXPECT_EQ(GlobalDiscard(h), h);
  EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h) << "a discarded block comes back";
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  GlobalFree(h);

  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_GE(empty, 32);
  EXPECT_TRUE(GlobalFlags(empty) & GMEM_DISCARDED);
  GlobalFree(empty);
  // One byte more than 16 MB is refused.
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16u * 1024 * 1024 + 1), 0);
}

TEST(KernelGlobalMemory, InjectedFailureRefusesOneAllocation) {
  // The 2 counts calls from here: the first succeeds, the second fails and the third succeeds
  // again.
  win16::InjectFailure("GlobalAlloc", 2);
  HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_GE(first, 32);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 10), 0);
  HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 10);
  EXPECT_GE(third, 32);
  GlobalFree(first);
  GlobalFree(third);
}

TEST(KernelGlobalMemory, FreeSpaceFollowsWhatIsAllocated) {
  const DWORD start = GetFreeSpace(0);
  EXPECT_EQ(GlobalCompact(0), start);
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 100);
  HGLOBAL b = GlobalAlloc(GMEM_FIXED, 65536);
  ASSERT_TRUE(a >= 32 && b >= 32);
  // Free space falls by the rounded sizes, so 100 bytes cost 112; after the resize, 1000 bytes
  // cost 1008.
  EXPECT_EQ(GetFreeSpace(0), start - 112 - 65536);
  ASSERT_EQ(GlobalReAlloc(a, 1000, GMEM_MOVEABLE), a);
  EXPECT_EQ(GetFreeSpace(0), start - 1008 - 65536);
  EXPECT_EQ(GlobalCompact(0), GetFreeSpace(0));
  ASSERT_EQ(GlobalDiscard(a), a);
  EXPECT_EQ(GetFreeSpace(0), start - 65536) << "a discarded block takes no room";
  EXPECT_EQ(GlobalFree(b), 0);
  EXPECT_EQ(GlobalFree(a), 0);
  EXPECT_EQ(GetFreeSpace(0), start);
}

TEST(KernelFarPointers, SelectorOfABlockSurvivesReAlloc) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 32);
  auto* p = static_cast<char*>(GlobalLock(h));
  std::strcpy(p + 10, "far");
  // The far value is taken before the block is resized and must still resolve afterwards, whatever
  // address the data has then.
  DWORD fp = FarPtrFromPointer(p + 10);
  EXPECT_EQ(OFFSETOF(fp), 10);
  EXPECT_EQ(GlobalHandleFromSelector(SELECTOROF(fp)), h);
  EXPECT_EQ(LOWORD(GlobalHandle(UINT(SELECTOROF(fp)))), h);
  EXPECT_EQ(GlobalPtrHandle(p + 10), h);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 200000, GMEM_MOVEABLE), h);
  // Four bytes cover the text and its terminating zero.
  auto* moved = static_cast<char*>(PointerFromFar(fp, 4));
  ASSERT_NE(moved, nullptr);
  EXPECT_STREQ(moved, "far");
  EXPECT_EQ(moved, static_cast<char*>(GlobalLock(h)) + 10);
  GlobalUnlock(h);
  GlobalFree(h);
  EXPECT_EQ(PointerFromFar(fp, 1), nullptr) << "a freed block's selector is unknown";
}

TEST(KernelFarPointers, ResolutionIsBoundsChecked) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
  void* p = GlobalLock(h);
  DWORD base = FarPtrFromPointer(p);
  uint8_t record[24] = {};
  // Registering gives memory outside the global heap a selector, with its size as the limit.
  DWORD reg = RegisterFarPointer(record, sizeof record);
  ASSERT_NE(reg, 0u);
  EXPECT_EQ(FarPtrFromPointer(record + 4), reg + 4);
  // Offset plus need may reach the end but not pass it: in the 16-byte block 8 + 8 fits and 8 + 9
  // does not. Offset 16 with need 0 is the end itself, while 17 is already outside.
  struct Case {
    DWORD far;
    size_t need;
    bool ok;
  } cases[] = {
      {base, 16, true},         {base + 8, 8, true},
      {base + 8, 9, false},     {base + 16, 0, true},
      {base + 17, 0, false},    {reg, 24, true},
      {reg + 20, 5, false},     {reg + 0xFFFF, 1, false},
      {MAKELP(0, 0), 1, false}, {MAKELP(0xFFFE, 0), 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointerFromFar(c.far, c.need) != nullptr, c.ok)
        << std::hex << c.far << " need " << c.need;
  EXPECT_EQ(PointerFromFar(reg + 3, 1), record + 3);
  EXPECT_EQ(GlobalLock(HGLOBAL(SELECTOROF(reg))), nullptr) << "a range is no block";
  UnregisterFarPointer(reg);
  EXPECT_EQ(PointerFromFar(reg, 1), nullptr);
  uint8_t stray = 0;
  EXPECT_EQ(FarPtrFromPointer(&stray), 0u) << "an unregistered address has no selector";
  GlobalFree(h);
}

TEST(KernelLocalMemory, AllocLockReAllocFree) {
  HLOCAL h = LocalAlloc(LHND, 10);
  ASSERT_GE(h, 32);
  auto* p = static_cast<char*>(LocalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[9], 0);
  std::strcpy(p, "local");
  EXPECT_EQ(LocalFlags(h) & LMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(LocalHandle(p), h);
  EXPECT_EQ(LocalReAlloc(h, 1000, 0), 0) << "locked: may not move";
  LocalUnlock(h);
  EXPECT_EQ(LocalReAlloc(h, 1000, 0), h);
  // Unlike the global sizes above, this one is not rounded up to 16.
  EXPECT_EQ(LocalSize(h), 1000u);
  EXPECT_STREQ(static_cast<char*>(LocalLock(h)), "local");
  // The lock taken for the comparison above is still held, so the free is refused until the
  // unlock.
  EXPECT_EQ(LocalFree(h), h);
  LocalUnlock(h);
  EXPECT_EQ(LocalFree(h), 0);
  EXPECT_EQ(LocalLock(h), nullptr);
  EXPECT_EQ(LocalAlloc(LMEM_FIXED, 0xFFFF), 0);
}

}  // namespace
