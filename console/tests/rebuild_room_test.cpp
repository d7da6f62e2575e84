// The rebuild's room check and backup name, as tables: the session answers
// for the folder that holds the file, drive and mapped network paths alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console.h"
#include "module_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::BootOptions;
using win16::testing::Session;

TEST(RebuildRoom, TheFolderOfTheFileIsAskedForDrivesAndMappedShares) {
  BootOptions options;
  // The share is mounted as C:, so \\SERVER\VOL\DATA and C:\DATA name the one folder created
  // below. \\OTHER has no such entry and C:\MISSING is never created, so both are refused without
  // an injected failure.
  options.shares = {{"\\\\SERVER\\VOL", 'C'}};
  Session s(options);
  std::filesystem::create_directories(s.HostPath("C:\\DATA"));
  struct Case {
    const char* path;
    bool failQuery;
    bool room;
  } cases[] = {
      {"C:\\DATA\\SITES.REB", false, true},
      {"\\\\SERVER\\VOL\\DATA\\SITES.REB", false, true},
      {"\\\\server\\vol\\data\\sites.reb", false, true},
      {"\\\\OTHER\\VOL\\DATA\\SITES.REB", false, false},  // no share maps it
      {"C:\\MISSING\\SITES.REB", false, false},
      {"C:\\DATA\\SITES.REB", true, false},
      {"\\\\SERVER\\VOL\\DATA\\SITES.REB", true, false},
  };
  InConsoleTask(s, [&](HINSTANCE) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (c.failQuery ? " (query fails)" : ""));
      // The failure is set just before the call and cleared after the check, so a row that leaves
      // it unused cannot spoil the next one.
      if (c.failQuery) win16::InjectFailure("DosGetPathDiskFree");
      EXPECT_EQ(QconRoomForRebuild(c.path), c.room);
      win16::ClearInjectedFailures();
    }
  });
}

// The size counts the ending null: SITES.BAK is nine characters, so 10 is just enough and 9 is
// refused. A dot in a folder name is no extension: C:\DATA.OLD\SITES gains .BAK at its end.
TEST(RebuildRoom, TheBackupNameReplacesTheLastExtensionOfTheName) {
  struct Case {
    const char* path;
    size_t size;
    const char* name;  // null: refused
  } cases[] = {
      {"C:\\DATA\\SITES.DB", 260, "C:\\DATA\\SITES.BAK"},
      {"C:\\DATA\\SITES", 260, "C:\\DATA\\SITES.BAK"},
      {"C:\\DATA.OLD\\SITES", 260, "C:\\DATA.OLD\\SITES.BAK"},
      {"C:\\DATA\\A.B.C", 260, "C:\\DATA\\A.B.BAK"},
      {"SITES.DB", 10, "SITES.BAK"},
      {"SITES.DB", 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[260] = "";
    EXPECT_EQ(QconBackupName(c.path, out, c.size), c.name != nullptr);
    // After a refusal only the return value is checked; what the buffer holds is left open.
    if (c.name) {
      EXPECT_STREQ(out, c.name);
    }
  }
}

}  // namespace
