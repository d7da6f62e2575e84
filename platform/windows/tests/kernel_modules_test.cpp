// The loader: search order, usage counts with load-time imports, WEP,
// exports by name and ordinal, program instances and their globals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kernel_fixture.h"
#include "win16/faults.h"
#include "win16/module.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Puts module files into a session's folders, loads them from a task through the Windows calls,
// and checks the outcome by handle, usage count, path and logged event. Modules are placed before
// the task that loads them starts, and a file is deleted only after its library is freed. Facts
// that no return value shows, such as a WEP having run, are read from the session's event log. The
// helper here counts its entries by exact kind and detail, so a test can tell one run from none or
// two.
int CountEvents(Session& s, const std::string& kind, const std::string& detail) {
  int n = 0;
  for (auto& e : s.Events()) n += (e.kind == kind && e.detail == detail);
  return n;
}

TEST(KernelLoader, SearchOrderCurrentWindowsSystemProgramPath) {
  Session s;
  // Each step of the search holds its own KTWHERE.DLL; removing the winner
  // shows the next.
  const char* folders[] = {"C:\\WORK", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\QORVIN"};
  // Each folder gets a different build: where1 goes to C:\WORK, where2 to C:\WINDOWS and so on.
  // The number its export returns therefore tells which folder won the search.
  for (int i = 0; i < 4; ++i)
    PutModule(s, "where" + std::to_string(i + 1) + "/KTWHERE.DLL", folders[i], "KTWHERE.DLL");
  // The fifth place reuses the where4 build, so its export answers 4 again. Only the module path
  // tells step 5 from step 4.
  PutModule(s, "where4/KTWHERE.DLL", "C:\\ONPATH", "KTWHERE.DLL");
  win16::SetSessionEnvironment("PATH", "C:\\ONPATH");
  InTask(s, [&] {
    // The first search step is the current directory, so C:\WORK has to be current before any
    // load.
    ASSERT_EQ(DosChangeDirectory("C:\\WORK"), 0);
    for (int expected = 1; expected <= 5; ++expected) {
      HINSTANCE h = LoadLibrary("ktwhere");
      ASSERT_GE(h, 32) << "step " << expected;
      auto where = reinterpret_cast<int (*)()>(GetProcAddress(h, "KTWHERE"));
      ASSERT_NE(where, nullptr);
      EXPECT_EQ(where(), expected == 5 ? 4 : expected);
      char path[128];
      GetModuleFileName(h, path, sizeof path);
      std::string want = expected == 5 ? "C:\\ONPATH\\KTWHERE.DLL"
                                       : std::string(folders[expected - 1]) + "\\KTWHERE.DLL";
      EXPECT_EQ(std::string(path), want);
      // The library must be fully unloaded before the next round. While it is loaded, LoadLibrary
      // would hand back the same module instead of searching the folders again.
      FreeLibrary(h);
      EXPECT_EQ(GetModuleHandle("KTWHERE"), 0);
      fs::remove(s.HostPath(want));
    }
    // The loop has removed all five files, so a name with its extension fails as well.
    EXPECT_EQ(LoadLibrary("KTWHERE.DLL"), LOADERR_FILENOTFOUND);
  });
}

TEST(KernelLoader, ImportsAreCountedAndWepRunsAtLastRelease) {
  Session s;
  PutModule(s, "KTBASE.DLL", "C:\\QORVIN", "KTBASE.DLL");
  PutModule(s, "KTTOP.DLL", "C:\\QORVIN", "KTTOP.DLL");
  InTask(s, [&] {
    HINSTANCE top = LoadLibrary("KTTOP.DLL");
    ASSERT_GE(top, 32);
    HMODULE base = GetModuleHandle("ktbase");
    ASSERT_NE(base, 0) << "the import loaded first";
    // This one use comes from KTTOP's import, as nobody has loaded KTBASE by name yet. The
    // explicit load that follows returns the same handle and raises the count to 2.
    EXPECT_EQ(GetModuleUsage(base), 1);
    HINSTANCE again = LoadLibrary("KTBASE");
    EXPECT_EQ(again, base);
    EXPECT_EQ(GetModuleUsage(base), 2);
    auto topBump = reinterpret_cast<int (*)()>(GetProcAddress(top, "kttopbump"));
    // Ordinal 3 is KtBaseBump in KTBASE's export table.
    auto baseBump = reinterpret_cast<int (*)()>(GetProcAddress(base, MAKEINTRESOURCE(3)));
    ASSERT_TRUE(topBump && baseBump);
    // Both calls step the same counter in KTBASE: through KTTOP it goes from 0 to 1, then directly
    // from 1 to 2. A second copy of the data would answer 1 again.
    EXPECT_EQ(topBump(), 1);
    EXPECT_EQ(baseBump(), 2) << "one data segment for both callers";
    auto value = reinterpret_cast<int (*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(base, "KTBASEVALUE")));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(21), 42);
    EXPECT_STREQ(GetProcSignature(base, "KtBaseValue"), "nn");
    EXPECT_EQ(GetProcAddress(base, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetProcAddress(base, MAKEINTRESOURCE(99)), nullptr);

    // Unloading KTTOP runs its WEP and gives back its use of KTBASE, taking that count from 2 to
    // 1. KTBASE's own WEP has to wait for the second FreeLibrary, which takes it to 0.
    FreeLibrary(top);
    EXPECT_EQ(CountEvents(s, "wep", "KTTOP"), 1);
    EXPECT_EQ(CountEvents(s, "wep", "KTBASE"), 0);
    EXPECT_EQ(GetModuleUsage(base), 1);
    FreeLibrary(base);
    EXPECT_EQ(CountEvents(s, "wep", "KTBASE"), 1);
    EXPECT_EQ(GetModuleHandle("KTBASE"), 0);
  });
}

TEST(KernelLoader, ErrorsBelow32) {
  Session s;
  std::string bad = s.HostPath("C:\\QORVIN") + "/NOTELF.DLL";
  fs::create_directories(s.HostPath("C:\\QORVIN"));
  {
    // The file exists and starts with MZ but is no loadable module, so the loader must answer with
    // a format error and not with file not found.
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("MZ not an ELF", f);
    std::fclose(f);
  }
  PutModule(s, "KTTOP.DLL", "C:\\QORVIN", "KTTOP.DLL");  // its import is missing
  InTask(s, [&] {
    EXPECT_EQ(LoadLibrary("MISSING"), LOADERR_FILENOTFOUND);
    EXPECT_EQ(LoadLibrary("NOTELF.DLL"), LOADERR_INVALIDFORMAT);
    EXPECT_EQ(LoadLibrary("KTTOP"), LOADERR_FILENOTFOUND);
    // A load that fails on a missing import must not leave the importing module registered.
    EXPECT_EQ(GetModuleHandle("KTTOP"), 0);
    // The injected failure is used up by one call: the first load of USER fails, the next one
    // succeeds.
    win16::InjectFailure("LoadLibrary");
    EXPECT_LT(LoadLibrary("USER"), 32);
    EXPECT_GE(LoadLibrary("USER"), 32);
  });
}

TEST(KernelLoader, OverLongNamesAreRefusedNotCutShort) {
  Session s;
  // 128 characters end in "KERNEL": cut there, the name would be a loaded
  // module's.
  std::string folder = "C:\\" + std::string(118, 'D') + "\\";
  // The folder takes 3 + 118 + 1 = 122 characters and KERNELX adds 7, giving 129. The first 128
  // therefore end in KERNEL.
  std::string name = folder + "KERNELX";
  ASSERT_EQ(name.size(), 129u);
  InTask(s, [&] {
    // KERNEL has to be loaded for the test to mean anything, since a shortened name could then
    // match it.
    ASSERT_NE(GetModuleHandle("KERNEL"), 0);
    EXPECT_EQ(GetModuleHandle(name.c_str()), 0);
    EXPECT_LT(LoadLibrary(name.c_str()), 32);
    EXPECT_LT(LoadModule(name.c_str(), nullptr), 32);
    EXPECT_LT(WinExec(name.c_str(), SW_SHOWNORMAL), 32u);
  });
}

TEST(KernelLoader, BuiltInModulesHaveNameTables) {
  Session s;
  InTask(s, [&] {
    HMODULE kernel = GetModuleHandle("kernel");
    ASSERT_GE(kernel, 32);
    EXPECT_NE(GetModuleHandle("USER"), 0);
    EXPECT_NE(GetModuleHandle("GDI"), 0);
    // The extension makes no difference to the lookup, and loading a built-in module yields the
    // handle it already has.
    EXPECT_EQ(GetModuleHandle("SHELL.DLL"), LoadLibrary("SHELL"));
    // The export is the very function that a directly linked caller reaches, and its name is
    // matched without regard to case.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kernel, "getversion")),
              reinterpret_cast<void*>(&GetVersion));
    EXPECT_STREQ(GetProcSignature(kernel, "GlobalAlloc"), "wwd");
    // A call is found in the module that exports it in Windows 3.1, whatever
    // header declares it, and only there.
    struct Case {
      const char* module;
      const char* name;
      void* function;
      // A module that must answer null for this name, so an export listed in both modules fails
      // the test.
      const char* elsewhere;
    } const cases[] = {
        {"USER", "RegisterClipboardFormat", reinterpret_cast<void*>(&RegisterClipboardFormat),
         "KERNEL"},
        {"USER", "RegisterWindowMessage", reinterpret_cast<void*>(&RegisterWindowMessage),
         "KERNEL"},
        {"USER", "lstrcmpi", reinterpret_cast<void*>(&lstrcmpi), "KERNEL"},
        {"USER", "AnsiUpper", reinterpret_cast<void*>(&AnsiUpper), "KERNEL"},
        {"KEYBOARD", "AnsiToOem", reinterpret_cast<void*>(&AnsiToOem), "KERNEL"},
        {"KEYBOARD", "GetKeyNameText", reinterpret_cast<void*>(&GetKeyNameText), "USER"},
        {"KEYBOARD", "MapVirtualKey", reinterpret_cast<void*>(&MapVirtualKey), "USER"},
        {"KERNEL", "lstrcpyn", reinterpret_cast<void*>(&lstrcpyn), "USER"},
        {"KERNEL", "FindResource", reinterpret_cast<void*>(&FindResource), "USER"},
        {"KERNEL", "LockResource", reinterpret_cast<void*>(&LockResource), "USER"},
        {"KERNEL", "Yield", reinterpret_cast<void*>(&Yield), "USER"},
        {"KERNEL", "GetCurrentTask", reinterpret_cast<void*>(&GetCurrentTask), "USER"},
        {"USER", "OpenClipboard", reinterpret_cast<void*>(&OpenClipboard), "KERNEL"},
        {"USER", "GetDC", reinterpret_cast<void*>(&GetDC), "GDI"},
        {"USER", "DrawText", reinterpret_cast<void*>(&DrawText), "GDI"},
        {"GDI", "TextOut", reinterpret_cast<void*>(&TextOut), "USER"},
    };
    for (const Case& c : cases) {
      HMODULE m = GetModuleHandle(c.module);
      ASSERT_GE(m, 32) << c.module;
      EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, c.name)), c.function) << c.name;
      EXPECT_EQ(GetProcAddress(GetModuleHandle(c.elsewhere), c.name), nullptr) << c.name;
    }
  });
}

TEST(KernelPrograms, SecondInstanceHasItsOwnGlobalsAndOneModule) {
  Session s;
  PutModule(s, "KTBASE.DLL", "C:\\QORVIN", "KTBASE.DLL");
  PutModule(s, "KTPROG.EXE", "C:\\QORVIN", "KTPROG.EXE");
  HINSTANCE first = 0, second = 0;
  HMODULE module = 0;
  HTASK holder =
      s.StartTask("KTHOLD", "C:\\QORVIN\\KTHOLD.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        first = WinExec("C:\\QORVIN\\KTPROG.EXE one", SW_SHOWNORMAL);
        // The second start uses a bare name without folder or extension, yet it has to reach the
        // module that the full path loaded.
        second = WinExec("ktprog two", SW_SHOWNORMAL);
        module = GetModuleHandle("KTPROG");
        MSG msg;
        GetMessage(&msg, 0, 0, 0);  // wait here so that both instances overlap
        return 0;
      });
  // The handles captured by the task are filled in while it runs, so they are read only after this
  // call.
  s.RunUntilIdle();
  EXPECT_GE(first, 32);
  EXPECT_GE(second, 32);
  EXPECT_NE(first, second);
  std::vector<std::string> seen;
  for (auto& e : s.Events())
    if (e.kind == "ktprog") seen.push_back(e.detail);
  ASSERT_EQ(seen.size(), 2u);
  std::string mod = std::to_string(module);
  // In both lines own is 1, as each instance starts with fresh globals, while shared goes on from
  // 1 to 2. The module number is the same in both, and prev turns from 0 to 1 for the second
  // instance.
  EXPECT_EQ(seen[0],
            "own=1 shared=1 prev=0 module=" + mod + " path=C:\\QORVIN\\KTPROG.EXE cmd=one");
  EXPECT_EQ(seen[1],
            "own=1 shared=2 prev=1 module=" + mod + " path=C:\\QORVIN\\KTPROG.EXE cmd=two");
  // The event holds the command line as it was passed in, not the resolved path.
  EXPECT_EQ(CountEvents(s, "winexec", "ktprog two"), 1);
  (void)holder;
}

}  // namespace
