// System modules: the platform's own module folder, and any folder a test
// names, are installed into C:\WINDOWS\SYSTEM at boot, where LoadLibrary
// finds them by their bare names.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::BootOptions;
using win16::testing::Session;

// Covers how module files get into a session's system folder and what LoadLibrary then makes of
// them. Folders named in the boot options are copied in while the session starts, and
// InstallModules does the same on demand. The tests look at the result from both sides: the files
// in the host folder behind the session path, and loads from a task.
const std::string kTestSystemFolder = std::string(WIN16_TEST_MODULE_DIR) + "/system";

TEST(KernelSystemModules, InstalledAtBootFoundByBareNameAbsentOnceDeleted) {
  BootOptions options;
  // The folder has to be listed before the session is constructed, because the copying happens at
  // boot.
  options.systemModuleFolders.push_back(kTestSystemFolder);
  Session s(options);
  EXPECT_TRUE(s.Failures().empty());
  // The platform's own modules are there beside the test's.
  for (const auto& e : fs::directory_iterator(win16::DefaultSystemModuleFolder()))
    EXPECT_TRUE(fs::exists(s.HostPath("C:\\WINDOWS\\SYSTEM\\" + e.path().filename().string())))
        << e.path();
  std::string host = s.HostPath("C:\\WINDOWS\\SYSTEM\\KTSYS.DLL");
  ASSERT_TRUE(fs::is_regular_file(host));
  InTask(s, [&] {
    HINSTANCE h = LoadLibrary("ktsys");
    ASSERT_GE(h, 32);
    char path[128] = {};
    GetModuleFileName(h, path, sizeof path);
    EXPECT_STREQ(path, "C:\\WINDOWS\\SYSTEM\\KTSYS.DLL");
    auto value = reinterpret_cast<int (*)()>(GetProcAddress(h, "KTSYSVALUE"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 31);
    // The library is released before its file is deleted, so the last load has to search the disk
    // again and finds nothing.
    FreeLibrary(h);
    fs::remove(host);
    EXPECT_EQ(LoadLibrary("KTSYS"), LOADERR_FILENOTFOUND);
  });
}

// The same module name is missing when the folder is not in the options, so one session's extra
// modules do not leak into the next.
TEST(KernelSystemModules, TestModulesStayOutOfOtherSessions) {
  Session s;
  EXPECT_TRUE(s.Failures().empty());
  EXPECT_FALSE(fs::exists(s.HostPath("C:\\WINDOWS\\SYSTEM\\KTSYS.DLL")));
  InTask(s, [&] { EXPECT_EQ(LoadLibrary("KTSYS"), LOADERR_FILENOTFOUND); });
}

TEST(KernelSystemModules, InstallRefusesAnUnresolvedFolderAndAMissingSource) {
  Session s;
  struct Case {
    std::string from, to, reason;
  } cases[] = {
      {kTestSystemFolder, "Q:\\SYSTEM", "no such session folder"},  // no drive Q:
      {kTestSystemFolder + "/none", "C:\\WINDOWS\\SYSTEM", "not a folder"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a reason left by the previous case cannot satisfy the
    // check.
    std::string why;
    EXPECT_FALSE(win16::InstallModules(c.from, c.to, &why)) << c.to;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Neither refused call may leave a copied file behind.
  EXPECT_FALSE(fs::exists(s.HostPath("C:\\WINDOWS\\SYSTEM\\KTSYS.DLL")));
}

TEST(KernelSystemModules, InstallCopiesModuleFilesOnlyUnderUpperCaseNames) {
  Session s;
  const fs::path from = fs::path(s.Root()) / "from";
  // This also creates a folder whose name ends in .dll, which must not be taken for a module.
  fs::create_directories(from / "sub.dll");
  // The extension decides, whatever its case: F.Dsp is installed as F.DSP. The file named prs has
  // no dot and so no extension, and is left out.
  struct Case {
    const char* file;
    const char* installed;  // null: left out
  } cases[] = {
      {"a.dll", "A.DLL"},     {"B.EXE", "B.EXE"}, {"c.qnl", "C.QNL"},
      {"d.drv", "D.DRV"},     {"e.prs", "E.PRS"}, {"F.Dsp", "F.DSP"},
      {"notes.txt", nullptr}, {"g.ini", nullptr}, {"prs", nullptr},
  };
  // Each temporary stream closes at the end of its statement, so the files are complete before
  // they are copied.
  for (const Case& c : cases) std::ofstream(from / c.file) << c.file;
  std::string why;
  ASSERT_TRUE(win16::InstallModules(from.string(), "C:\\INST", &why)) << why;
  std::vector<std::string> there;
  for (const auto& e : fs::directory_iterator(s.HostPath("C:\\INST")))
    there.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order. The cases are listed in the order of their
  // installed names, so only this side needs sorting.
  std::sort(there.begin(), there.end());
  std::vector<std::string> want;
  for (const Case& c : cases)
    if (c.installed) want.push_back(c.installed);
  EXPECT_EQ(there, want) << "a folder named like a module is no module file";
}

}  // namespace
