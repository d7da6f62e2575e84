// End to end: the installed QADMIN.EXE with QFD.QNL beside it, its data
// directory's queue filled by the agent simulator. The Tools item opens the
// queue window, its Log the job status view, Detail the workstation's log;
// the screen is saved with each view for a person to look at.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kovgui7.h"
#include "qdq.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// Finds an open view in two passes: the frame's children are searched for the MDI client, then the
// client's children for the class. Names are compared without regard to case. The result is 0 if
// either is missing, which TableOf accepts.
HWND ViewOf(HWND frame, const char* cls) {
  HWND client = 0;
  for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassName(c, name, sizeof name);
    if (lstrcmpi(name, "MDICLIENT") == 0) client = c;
  }
  for (HWND c = client ? GetWindow(client, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[64] = "";
    GetClassName(c, name, sizeof name);
    if (lstrcmpi(name, cls) == 0) return c;
  }
  return 0;
}

// Returns the view's first direct child of the table class, or 0 if there is none or the view
// itself is 0.
HWND TableOf(HWND view) {
  for (HWND c = view ? GetWindow(view, GW_CHILD) : 0; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassName(c, name, sizeof name);
    if (lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS) == 0) return c;
  }
  return 0;
}

std::string Shot(const std::string& name) {
  return (std::filesystem::current_path() / name).string();
}

TEST(QfdEndToEnd, QueueLogOpensTheStatusViewAndDetailTheWorkstationsLog) {
  namespace fs = std::filesystem;
  Session s;
  std::string program = s.HostPath("C:\\QORVIN");
  for (const auto& file : fs::directory_iterator(QFD_MODULE_DIR)) {
    std::string name = file.path().filename().string();
    // Leaves out the other modules, so the console finds QFD.QNL alone. The length test comes
    // first because size() - 4 would wrap round for a shorter name and make substr throw.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".QNL" && name != "QFD.QNL") continue;
    fs::copy_file(file.path(), program + "/" + name, fs::copy_options::overwrite_existing);
  }
  fs::create_directories(program + "/DATA");
  // DataDir must name the directory in which the queue is created below, or the console would open
  // a different one. The temporary stream closes the file at the end of the statement.
  std::ofstream(program + "/QADMIN.CFG")
      << "[Directories]\r\nDataDir=C:\\QORVIN\\DATA\r\n[Console]\r\nSiteID=QOR\r\n"
         "SiteName=Local Site\r\nNoPromptOnExit=1\r\n";
  HANDLE q = 0;
  ASSERT_EQ(QDqCreate("C:\\QORVIN\\DATA\\QADMIN.DST", &q), 0);
  for (const char* title : {"Install editor", "Update drivers"}) {
    BYTE job[QDQ_JOBINFO_SIZE] = {};
    strcpy(reinterpret_cast<char*>(job + 35), title);
    job[33] = 2;
    ASSERT_EQ(QDqJobAdd(q, job), 0);
  }
  // The queue is closed before the simulator is started on the same file.
  QDqClose(q);
  // The arguments 4 and 8 return as the 4 rows of the status view and the 8 rows of the
  // workstation's log.
  HTASK sim = s.StartProgram("C:\\QORVIN\\AGENTSIM.EXE", "C:\\QORVIN\\DATA\\QADMIN.DST 4 8");
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(sim); }, 60000));
  ASSERT_EQ(s.ExitCode(sim), 0);

  HTASK console = s.StartProgram("C:\\QORVIN\\QADMIN.EXE");
  ASSERT_NE(console, 0);
  s.RunUntilIdle();
  HWND frame = FindWindow("QorvinNetworkConsole", nullptr);
  ASSERT_NE(frame, 0);
  // Runs a step in the console's own task and then lets the session settle, so that windows opened
  // by the step exist before the next lookup.
  auto run = [&](const std::function<void()>& fn) {
    s.RunInTask(console, fn);
    s.RunUntilIdle();
  };
  run([&] { SendMessage(frame, WM_COMMAND, 1410, 0); });  // Tools: Software Distribution
  HWND queue = ViewOf(frame, "QFD_MDIChildClass");
  ASSERT_NE(queue, 0);
  HWND jobs = TableOf(queue);
  ASSERT_EQ(SendMessage(jobs, LB_GETCOUNT, 0, 0), 2);
  // Row 1 is the second job, which the title "Log - Update drivers" confirms further down.
  run([&] { SendMessage(jobs, LB_SETCURSEL, 1, 0); });
  run([&] { SendMessage(queue, WM_COMMAND, 17, 0); });  // Log
  HWND status = ViewOf(frame, "QADMIN::JobStatusChildClass");
  ASSERT_NE(status, 0);
  HWND stations = TableOf(status);
  EXPECT_EQ(SendMessage(stations, LB_GETCOUNT, 0, 0), 4);
  char title[256] = "";
  GetWindowText(status, title, sizeof title);
  EXPECT_STREQ(title, "Log - Update drivers");
  EXPECT_TRUE(s.Screenshot(Shot("qfd_end_to_end_status.png")));
  run([&] { SendMessage(stations, LB_SETCURSEL, 1, 0); });
  run([&] { SendMessage(status, WM_COMMAND, 11, 0); });  // Detail
  HWND log = ViewOf(frame, "QADMIN::MachineLogChildClass");
  ASSERT_NE(log, 0);
  EXPECT_EQ(SendMessage(TableOf(log), LB_GETCOUNT, 0, 0), 8);
  GetWindowText(log, title, sizeof title);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the title is left open.
  EXPECT_EQ(std::string(title).rfind("Log - Update drivers [USER02 ", 0), 0u) << title;
  // The maximize message goes to the MDI client, which is the view's parent, with the view as its
  // argument.
  run([&] { SendMessage(GetParent(log), WM_MDIMAXIMIZE, WPARAM(log), 0); });
  EXPECT_TRUE(s.Screenshot(Shot("qfd_end_to_end_log.png")));
  // Posted rather than sent, so the step returns at once and the console closes from its own
  // message loop.
  run([&] { PostMessage(frame, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(console); }, 60000));
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
