// The commands the modules hear from the console's start to its close, in
// order, with a task making the console program's calls: the modules are loaded
// from files in the program folder (sorted by DOS name), told 1 and 8 each,
// 37 once all are in, then asked for buttons, Tools and Configure items and
// file types in the order of their ids, the site module is asked 33, every
// minute brings 14, and the close sends 2. The test links QCONAPI.DLL, so
// that the program and the modules import this one copy.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Lines = std::vector<std::string>;

int16_t LoadFound(HWND console, LPCSTR path) {
  QCON_LOAD(console, path, nullptr);
  return 0;
}

// The console program's calls, in its order.
int RunConsole(HINSTANCE, HINSTANCE, char*, int show) {
  QCON_APIINIT();
  QCON_CONSOLEAPIINIT();
  QCON_NETWORKAPIINIT(0);
  HWND console = QCON_CONSOLECREATE("Console", 0, 0);
  if (!console) return 1;
  ShowWindow(console, show);
  QCON_ENUMDIRQNL(console, LoadFound);
  QCON_VALIDATESITEID(console);
  int result = QCON_CONSOLEMESSAGELOOP(console);
  QCON_NETWORKAPIDONE();
  QCON_CONSOLEAPIDONE();
  QCON_APIDONE();
  return result;
}

TEST(ConsoleCommandTrace, FromStartToClose) {
  Session s;
  for (const char* name : {"QNLCONFB.QNL", "QNLAUTH.QNL", "QNLCONFA.QNL"})
    PutTestModule(s, name, "C:\\QORVIN", name);
  std::ofstream(s.HostPath("C:\\QORVIN") + "/QADMIN.CFG")
      << "[Directories]\r\nDataDir=C:\\QORVIN\r\n[Console]\r\nSiteID=QOR\r\nSiteName=Trace\r\n"
         "NoPromptOnExit=1\r\n";
  std::ofstream(s.HostPath("C:\\WINDOWS\\WIN.INI"), std::ios::app)
      << "\r\n[QNLCONFA]\r\nId=30\r\nButtons=1\r\nTools=Alpha\r\nConfigure=Set Alpha\r\n"
         "FileType=Alpha files\r\nPattern=*.alp\r\n"
         "[QNLCONFB]\r\nId=10\r\nButtons=1\r\nTools=Beta\r\nConfigure=Set Beta\r\n"
         "FileType=Beta files\r\nPattern=*.bet\r\n";
  win16::SetSessionEnvironment("PATH", "C:\\WINDOWS");
  GetModuleHandle(QCON_LIBRARY_FILENAME);  // takes up the linked library

  size_t mark = s.Events().size();
  HTASK task = s.StartTask("QADMIN", "C:\\QORVIN\\QADMIN.EXE", RunConsole);
  ASSERT_NE(task, 0);
  s.RunUntilIdle();
  Lines started = ModuleTrace(s, mark);
  // Loading in DOS name order (the first minute tick went to an empty
  // table), then the questions in id order: QNLAUTH 2, QNLCONFB 10,
  // QNLCONFA 30.
  const Lines expected = {
      "QNLAUTH 1",  "QNLAUTH 8",   "QNLCONFA 1",  "QNLCONFA 8",  "QNLCONFB 1",  "QNLCONFB 8",
      "QNLAUTH 37", "QNLCONFA 37", "QNLCONFB 37",                                //
      "QNLAUTH 4",  "QNLCONFB 4",  "QNLCONFB 5",  "QNLCONFA 4",  "QNLCONFA 5",   //
      "QNLAUTH 9",  "QNLCONFB 9",  "QNLCONFB 10", "QNLCONFA 9",  "QNLCONFA 10",  //
      "QNLAUTH 15", "QNLCONFB 15", "QNLCONFB 16", "QNLCONFA 15", "QNLCONFA 16",  //
      "QNLAUTH 11", "QNLCONFB 11", "QNLCONFB 12", "QNLCONFA 11", "QNLCONFA 12", "QNLAUTH 33"};
  Lines commands;
  for (const std::string& line : started) commands.push_back(line.substr(0, line.rfind(' ')));
  EXPECT_EQ(commands, expected);

  // Every minute of virtual time, in table order.
  for (int minute = 0; minute < 2; ++minute) {
    mark = s.Events().size();
    s.Advance(60000);
    EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLAUTH 14 0", "QNLCONFB 14 0", "QNLCONFA 14 0"}));
  }

  // The close: command 2 to each, which is then freed.
  mark = s.Events().size();
  HWND frame = FindWindow(QCON_FRAME_CLASS, nullptr);
  ASSERT_NE(frame, 0);
  PostMessage(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 60000));
  EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLAUTH 2 0", "QNLCONFB 2 0", "QNLCONFA 2 0"}));
  for (const char* name : {"QNLAUTH.QNL", "QNLCONFA.QNL", "QNLCONFB.QNL"})
    EXPECT_EQ(GetModuleHandle(name), 0) << name;
}

}  // namespace
