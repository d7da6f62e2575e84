// The files area inside a running session: per-task DOS state, the
// program directory and PATH in OpenFile's search, files closed at task end.
#include <gtest/gtest.h>

#include <fstream>

#include "win16/testing.h"
#include "windows.h"

namespace {

std::string Cwd() {
  char buf[64];
  EXPECT_EQ(DosGetCurrentDirectory(0, buf), 0);
  return buf;
}

}  // namespace

TEST(FilesTasks, EachTaskHasItsOwnCurrentDirectoryAndFiles) {
  win16::testing::Session s;
  std::string inA, inB;
  HTASK a = s.StartTask("TASKA", "C:\\TASKA.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    EXPECT_EQ(DosChangeDirectory("C:\\WINDOWS\\SYSTEM"), 0);
    inA = Cwd();
    // Left open on purpose: the session closes it when the task ends.
    return _lcreat("C:\\LEFT.DAT", 0) == HFILE_ERROR ? 1 : 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(s.ExitCode(a), 0);
  HTASK b = s.StartTask("TASKB", "C:\\TASKB.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    inB = Cwd();
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(s.ExitCode(b), 0);
  EXPECT_EQ(inA, "WINDOWS\\SYSTEM");
  EXPECT_EQ(inB, "");
  EXPECT_EQ(Cwd(), "");  // the harness thread's state is its own
  HFILE h = _lopen("C:\\LEFT.DAT", OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(FilesTasks, OpenFileSearchesTheProgramDirectoryAndPath) {
  win16::testing::Session s;
  ASSERT_EQ(DosMakeDirectory("C:\\APPS"), 0);
  ASSERT_EQ(DosMakeDirectory("C:\\TOOLS"), 0);
  std::ofstream(s.HostPath("C:\\APPS\\APPDATA.DAT")) << "a";
  std::ofstream(s.HostPath("C:\\TOOLS\\TOOL.DAT")) << "t";
  win16::SetSessionEnvironment("PATH", "C:\\WINDOWS;C:\\TOOLS");
  std::string appData, tool;
  HTASK t = s.StartTask("PROG", "C:\\APPS\\PROG.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    OFSTRUCT of;
    if (OpenFile("APPDATA.DAT", &of, OF_EXIST) == 1) appData = of.szPathName;
    if (OpenFile("TOOL.DAT", &of, OF_EXIST) == 1) tool = of.szPathName;
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(s.ExitCode(t), 0);
  EXPECT_EQ(appData, "C:\\APPS\\APPDATA.DAT");
  EXPECT_EQ(tool, "C:\\TOOLS\\TOOL.DAT");
}
