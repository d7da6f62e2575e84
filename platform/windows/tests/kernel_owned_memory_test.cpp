// Blocks that belong to a library: they outlive the task that allocated
// them and go when the library is unloaded.

#include <gtest/gtest.h>

#include <cstring>

#include "kernel_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// Checks who owns a global block by allocating inside one task and looking at the handles after
// that task has ended. A block given to a library stays until the library's last use is released,
// while the program's own blocks are gone with the program. The probe relies on GlobalSize
// answering 0 for a handle that is no longer valid.
bool Alive(HGLOBAL h) { return GlobalSize(h) != 0; }

TEST(KernelOwnedMemory, ALibrarysBlockOutlivesItsTaskAndGoesWithTheLibrary) {
  Session s;
  PutModule(s, "KTBASE.DLL", "C:\\QORVIN", "KTBASE.DLL");
  HGLOBAL owned = 0, shared = 0, own = 0, program = 0;
  InTask(s, [&] {
    HINSTANCE base = LoadLibrary("KTBASE.DLL");
    ASSERT_GE(base, 32);
    owned = win16::GlobalAllocOwned(base, GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 100);
    shared = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 100);
    own = GlobalAlloc(GHND, 100);
    // A program's instance names its module: gone with its last instance.
    program = win16::GlobalAllocOwned(GetModuleHandle("KTHOST"), GHND, 100);
    ASSERT_TRUE(owned >= 32 && shared >= 32 && own >= 32 && program >= 32);
    // The text marks the block, so the second task can tell that the contents survived and not
    // just the handle.
    std::strcpy(static_cast<char*>(GlobalLock(owned)), "kept");
    GlobalUnlock(owned);
  });
  EXPECT_TRUE(Alive(owned)) << "the library's block outlives the task";
  EXPECT_FALSE(Alive(shared)) << "a task's shared block goes with its program";
  EXPECT_FALSE(Alive(own));
  EXPECT_FALSE(Alive(program));

  InTask(s, [&] {
    HINSTANCE base = LoadLibrary("KTBASE.DLL");
    // The first task ended without FreeLibrary, so its use still counts: 1 left over plus 1 from
    // this load. That is why two FreeLibrary calls are needed below.
    ASSERT_EQ(GetModuleUsage(base), 2) << "the first task's usage stays";
    EXPECT_STREQ(static_cast<char*>(GlobalLock(owned)), "kept");
    GlobalUnlock(owned);
    // Growing the block from 100 to 70000 bytes, past 64 KB, must keep both the handle and the
    // owner.
    ASSERT_EQ(GlobalReAlloc(owned, 70000, GMEM_MOVEABLE | GMEM_ZEROINIT), owned);
    FreeLibrary(base);
    EXPECT_TRUE(Alive(owned)) << "still loaded";
    FreeLibrary(base);
    EXPECT_EQ(GetModuleHandle("KTBASE"), 0);
    EXPECT_FALSE(Alive(owned)) << "resized, it still went with its library";
    EXPECT_EQ(GlobalLock(owned), nullptr);
  });
}

TEST(KernelOwnedMemory, OnlyALoadedModuleOwnsBlocks) {
  Session s;
  PutModule(s, "KTBASE.DLL", "C:\\QORVIN", "KTBASE.DLL");
  InTask(s, [&] {
    HINSTANCE gone = LoadLibrary("KTBASE.DLL");
    ASSERT_GE(gone, 32);
    FreeLibrary(gone);
    // Refused in turn are no owner, a number below the lowest valid handle, a built-in module, and
    // a library that has been unloaded.
    const HINSTANCE refused[] = {0, 5, HINSTANCE(GetModuleHandle("USER")), gone};
    for (HINSTANCE owner : refused) EXPECT_EQ(win16::GlobalAllocOwned(owner, GHND, 16), 0) << owner;

    HINSTANCE base = LoadLibrary("KTBASE.DLL");
    // A failure injected for GlobalAlloc also reaches GlobalAllocOwned.
    win16::InjectFailure("GlobalAlloc", 1, 1);
    EXPECT_EQ(win16::GlobalAllocOwned(base, GHND, 16), 0);
    // One byte more than 16 MB is refused, while the small request after it succeeds.
    EXPECT_EQ(win16::GlobalAllocOwned(base, GHND, 16u * 1024 * 1024 + 1), 0);
    HGLOBAL h = win16::GlobalAllocOwned(base, GHND, 16);
    EXPECT_GE(h, 32);
    FreeLibrary(base);
    EXPECT_FALSE(Alive(h));
  });
}

}  // namespace
