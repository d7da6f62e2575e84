// TOOLHELP's global heap walk: the blocks with their sizes, locks and
// owners, the free block last, the LRU and free walks, and the entry size
// check.

#include <gtest/gtest.h>

#include <vector>

#include "kernel_fixture.h"

namespace {

// The same entry goes through the whole walk: dwSize has to be set before GlobalFirst, and
// GlobalNext goes on from the cursor the last call left in it. The limit ends a walk that would
// not stop by itself.
std::vector<GLOBALENTRY> Walk(WORD flags) {
  std::vector<GLOBALENTRY> out;
  GLOBALENTRY e{};
  e.dwSize = sizeof e;
  for (BOOL more = GlobalFirst(&e, flags); more; more = GlobalNext(&e, flags)) {
    out.push_back(e);
    if (out.size() > 100000) break;
  }
  return out;
}

// The pointer leads into the vector passed in, so it is good only while that vector lives. A call
// on a temporary walk may just compare the result with null.
const GLOBALENTRY* Find(const std::vector<GLOBALENTRY>& walk, HGLOBAL h) {
  for (const GLOBALENTRY& e : walk)
    if (e.hBlock == h) return &e;
  return nullptr;
}

TEST(ToolhelpGlobals, WalkListsBlocksThenTheFreeBlock) {
  win16::testing::Session s;
  InTask(s, [&] {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 100);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE, 4000);
    HGLOBAL gone = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
    // Discarding gives up the memory but keeps the handle, so gone is missing from the walk and
    // still has to be freed at the end.
    ASSERT_EQ(GlobalDiscard(gone), gone);
    // Locks are counted: two calls here make wcLock 2, and two unlocks are paired with them before
    // the block is freed.
    GlobalLock(a);
    GlobalLock(a);

    std::vector<GLOBALENTRY> all = Walk(GLOBAL_ALL);
    ASSERT_GE(all.size(), 3u);
    const GLOBALENTRY* ea = Find(all, a);
    const GLOBALENTRY* eb = Find(all, b);
    ASSERT_NE(ea, nullptr);
    ASSERT_NE(eb, nullptr);
    EXPECT_EQ(Find(all, gone), nullptr) << "a discarded block holds no memory";
    EXPECT_EQ(ea->dwBlockSize, GlobalSize(a));
    EXPECT_EQ(ea->wcLock, 2);
    EXPECT_EQ(ea->dwAddress, MAKELP(a, 0));
    EXPECT_EQ(ea->wType, GT_DATA);
    // Without GMEM_SHARE the owner is the task, and wFlags says so. With it, as for b, the owner
    // is the module and the flag is clear.
    EXPECT_EQ(ea->hOwner, GetCurrentTask());
    EXPECT_EQ(ea->wFlags, GF_PDB_OWNER);
    EXPECT_EQ(eb->hOwner, GetModuleHandle("KTHOST")) << "a shared block belongs to the module";
    EXPECT_EQ(eb->wFlags, 0);
    // The bound leaves out the last entry. That is the free block with handle 0, which would break
    // the rising order.
    for (size_t i = 1; i + 1 < all.size(); ++i) EXPECT_LT(all[i - 1].hBlock, all[i].hBlock);

    // The free block comes last, and the used and the free add up to the
    // memory the session has.
    const GLOBALENTRY& last = all.back();
    EXPECT_EQ(last.wType, GT_FREE);
    EXPECT_EQ(last.hBlock, 0);
    EXPECT_EQ(last.dwBlockSize, GetFreeSpace(0));
    uint64_t used = 0;
    // The free entry is skipped because GetFreeSpace adds the same bytes below; counting both
    // would make the sum too large.
    for (const GLOBALENTRY& e : all)
      if (e.wType != GT_FREE) used += e.dwBlockSize;
    EXPECT_EQ(used + GetFreeSpace(0), 12u * 1024 * 1024);

    // This walk takes in discardable blocks, so b is listed although a is not.
    std::vector<GLOBALENTRY> lru = Walk(GLOBAL_LRU);
    EXPECT_NE(Find(lru, b), nullptr);
    EXPECT_EQ(Find(lru, a), nullptr) << "not discardable";
    for (const GLOBALENTRY& e : lru) EXPECT_NE(e.wType, GT_FREE);

    std::vector<GLOBALENTRY> free = Walk(GLOBAL_FREE);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].wType, GT_FREE);

    GlobalUnlock(a);
    GlobalUnlock(a);
    GlobalFree(a);
    EXPECT_EQ(Find(Walk(GLOBAL_ALL), a), nullptr);
    GlobalFree(b);
    GlobalFree(gone);
  });
}

TEST(ToolhelpGlobals, EntrySizeAndFlagsAreChecked) {
  GLOBALENTRY e{};
  struct Case {
    DWORD size;
    WORD flags;
  };
  // The first three rows are refused for their size, the last for its flags.
  const Case refused[] = {{0, GLOBAL_ALL}, {35, GLOBAL_ALL}, {37, GLOBAL_FREE}, {36, 3}};
  for (const Case& k : refused) {
    SCOPED_TRACE(k.size);
    // Cleared for each row, so a dwNext of 0 afterwards means that the refused call wrote no
    // cursor.
    e = {};
    e.dwSize = k.size;
    EXPECT_FALSE(GlobalFirst(&e, k.flags));
    EXPECT_EQ(e.dwNext, 0u) << "the entry is untouched";
  }
  EXPECT_FALSE(GlobalFirst(nullptr, GLOBAL_ALL));
  e = {};
  e.dwSize = sizeof e;
  // A good first step, so that the refusal below comes from the changed size: GlobalNext checks
  // dwSize again.
  ASSERT_TRUE(GlobalFirst(&e, GLOBAL_FREE));
  e.dwSize = 20;
  EXPECT_FALSE(GlobalNext(&e, GLOBAL_ALL));
  // A rewritten cursor only moves the walk.
  e.dwSize = sizeof e;
  // A cursor far past the last block just ends the walk.
  e.dwNext = 0xFFFFFFFF;
  EXPECT_FALSE(GlobalNext(&e, GLOBAL_ALL));
}

TEST(ToolhelpGlobals, FoundByName) {
  win16::testing::Session s;
  // GetModuleHandle finds a module already loaded and takes no reference, so there is nothing to
  // free.
  HMODULE toolhelp = GetModuleHandle("TOOLHELP");
  ASSERT_NE(toolhelp, 0);
  EXPECT_NE(GetProcAddress(toolhelp, "GlobalFirst"), nullptr);
  EXPECT_NE(GetProcAddress(toolhelp, "GlobalNext"), nullptr);
}

}  // namespace
