// The module end to end: the built modules installed in the program
// folder, a configuration file naming a seeded data directory, QADMIN.EXE
// started; its Tools item opens the queue window on the data directory's
// queue, and the screen is saved with the window showing every job.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "png_image.h"
#include "qdq.h"
#include "qfdrec.h"
#include "win16/kernel.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

constexpr WORD kToolsItem = 1410;  // the first module's first Tools item

// The queue's jobs, added through the store in a task of their own.
// The frame's MDI client window, or 0; call inside the console's task.
HWND MdiClientOf(HWND frame) {
  for (HWND w = GetWindow(frame, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassName(w, name, sizeof name);
    if (lstrcmpi(name, "MDICLIENT") == 0) return w;
  }
  return 0;
}

// Creates the queue file and adds one job for each title, in order. An empty list still creates
// the file, with no jobs in it. The task's function holds titles by reference, so the list has to
// outlive the task; the run until idle below lets the task work before the caller goes on.
void SeedQueue(Session& s, const std::vector<std::string>& titles) {
  HTASK t = s.StartTask("QSEED", "C:\\QORVIN\\QSEED.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    HANDLE queue = 0;
    EXPECT_EQ(QDqCreate("C:\\QORVIN\\DATA\\QADMIN.DST", &queue), 0);
    for (size_t i = 0; i < titles.size(); ++i) {
      JOBINFO job = {};
      EXPECT_EQ(QDqJobRecordInit(queue, &job), 0);
      lstrcpyn(job.title, titles[i].c_str(), sizeof job.title);
      job.flags1 = JOB_DEFAULT_FLAGS1;
      job.flags2 = JOB_DEFAULT_FLAGS2;
      // The fields vary with the index so that the rows differ. For i = 3 the job is on hold, has
      // priority 1 + 3 % 3 = 1 and frequency 3, starts on 6/13/94 at 8:30 and claims 3 recipients.
      // Only the count is set; no recipient records are added here.
      job.hold = i % 2 ? JOBHOLD_ONHOLD : 0;
      job.priority = BYTE(1 + i % 3);
      job.frequency = BYTE(i);
      job.startDate = {6, BYTE(10 + i), 94};
      job.startTime = {8, 30, 0};
      job.recipientCount = DWORD(i);
      EXPECT_EQ(QDqJobAdd(queue, &job), 0);
    }
    QDqClose(queue);
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
}

TEST(QfdMainJob, ToolsItemOpensTheSeededQueueAndTheScreenIsSaved) {
  Session s;
  std::string why;
  ASSERT_TRUE(win16::InstallModules(WIN16_MODULE_DIR, "C:\\QORVIN", &why)) << why;
  fs::path program = s.HostPath("C:\\QORVIN");
  fs::create_directories(program / "DATA");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the program is started.
  std::ofstream(program / "QADMIN.CFG")
      << "[Directories]\r\nDataDir=C:\\QORVIN\\DATA\r\n[Console]\r\nSiteID=QOR\r\nSiteName=Test "
         "Site\r\nNoPromptOnExit=1\r\n";
  const std::vector<std::string> titles = {"Install editor", "Update virus signatures",
                                           "Printer drivers", "Mail gateway"};
  SeedQueue(s, titles);

  HTASK console = s.StartProgram("C:\\QORVIN\\QADMIN.EXE");
  // The lambda is called on the spot, and only when the assertion fails, to put the session's
  // recorded failures into the message.
  ASSERT_NE(console, 0) << [&] {
    std::string all;
    for (const std::string& f : s.Failures()) all += f + "\n";
    return all;
  }();
  s.RunUntilIdle();
  HWND frame = 0, view = 0, table = 0;
  RECT tableRect = {};
  std::vector<std::string> shown;
  s.RunInTask(console, [&] {
    frame = FindWindow("QorvinNetworkConsole", nullptr);
    ASSERT_NE(frame, 0);
    // SendMessage returns once the frame has handled the command. The run until idle that follows
    // lets posted work finish before the window is examined.
    SendMessage(frame, WM_COMMAND, kToolsItem, 0);
  });
  s.RunUntilIdle();
  s.RunInTask(console, [&] {
    HWND client = MdiClientOf(frame);
    ASSERT_NE(client, 0);
    // GW_CHILD gives the child at the top of the Z order, so the class name is checked before the
    // window is relied on.
    view = GetWindow(client, GW_CHILD);
    char name[32] = "", title[80] = "";
    GetClassName(view, name, sizeof name);
    ASSERT_STREQ(name, "QFD_MDIChildClass");
    GetWindowText(view, title, sizeof title);
    EXPECT_STREQ(title, "Software Distribution - QADMIN.DST");
    table = GetWindow(view, GW_CHILD);
    GetClassName(table, name, sizeof name);
    ASSERT_STREQ(name, "QGTableWindow:7:WIN");
    // The rectangle is in screen coordinates and the picture below is of the whole screen, so its
    // values serve directly as pixel positions.
    GetWindowRect(table, &tableRect);
    LRESULT rows = SendMessage(table, LB_GETCOUNT, 0, 0);
    for (LRESULT r = 0; r < rows; ++r) {
      // Each row's item data is read as a pointer to its job record. The title is copied into a
      // string while still in the console's task; a row with no data adds an empty title, which
      // fails the comparison below.
      auto* job = reinterpret_cast<const JOBINFO*>(SendMessage(table, LB_GETITEMDATA, r, 0));
      shown.push_back(job ? job->title : "");
    }
  });
  EXPECT_EQ(shown, titles);

  // Kept where ./run test keeps the session's pictures, else dropped.
  const char* keep = std::getenv("WIN16_FAILURE_SHOTS");
  // An empty variable counts as unset. The process id in the temporary name keeps test processes
  // running at the same time from sharing a file.
  fs::path shot = keep && *keep ? fs::path(keep) / "qfd_main_job.png"
                                : fs::temp_directory_path() /
                                      ("qfd-main-job-" + std::to_string(getpid()) + ".png");
  fs::create_directories(shot.parent_path());
  ASSERT_TRUE(s.Screenshot(shot.string()));
  Image image;
  ASSERT_TRUE(ReadPng(shot, &image));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  // The table's headings and rows are drawn in black where the table is.
  size_t ink = 0;
  // The bounds are clipped to the picture because a window may reach past the screen edge, and an
  // index outside the rows would be invalid.
  for (int y = std::max<int>(tableRect.top, 0);
       y < std::min<int>(tableRect.bottom, int(image.height)); ++y)
    for (int x = std::max<int>(tableRect.left, 0);
         x < std::min<int>(tableRect.right, int(image.width)); ++x) {
      // A pixel takes three bytes, so x = 10 starts at byte 30. It counts as ink when all three
      // are below 64, which also accepts near-black.
      const uint8_t* p = &image.rows[size_t(y)][size_t(3 * x)];
      ink += p[0] < 64 && p[1] < 64 && p[2] < 64;
    }
  EXPECT_GT(ink, 1000u);
  if (!keep || !*keep) fs::remove(shot);

  // The message is posted, not sent, so the console closes from its own message loop after this
  // call has returned.
  s.RunInTask(console, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(console); }, 60000));
}

// The queue window's Add runs the job editor: a job with two recipients
// and a copy action is stored with its parts and shows in the table; the
// editor is saved as a picture for a person to look at.
TEST(QfdMainJob, AddFromTheQueueWindowStoresAJobWithItsRecipientsAndActions) {
  using Act = Session::Action;
  Session s;
  std::string why;
  ASSERT_TRUE(win16::InstallModules(WIN16_MODULE_DIR, "C:\\QORVIN", &why)) << why;
  fs::path program = s.HostPath("C:\\QORVIN");
  fs::create_directories(program / "DATA");
  std::ofstream(program / "QADMIN.CFG")
      << "[Directories]\r\nDataDir=C:\\QORVIN\\DATA\r\n[Console]\r\nSiteID=QOR\r\nSiteName=Test "
         "Site\r\nNoPromptOnExit=1\r\n";
  fs::create_directories(s.HostPath("C:\\WINDOWS"));
  std::ofstream(s.HostPath("C:\\WINDOWS\\KOVNET.DIR"))
      << "4|ANNA|SRV1/SYS:|QOR\r\n4|BERT|SRV1/SYS:|QOR\r\n";
  // The queue starts empty, so the single row counted later can only be the job added through the
  // window.
  SeedQueue(s, {});

  fs::path shot =
      fs::path(WIN16_MODULE_DIR).parent_path() / "screenshots" / "qfd_main_job_editor.png";
  fs::create_directories(shot.parent_path());
  bool taken = false;
  // The rules are registered before the program starts, because the dialogs come up while the Add
  // command is being handled. This one chooses and adds each name in turn, giving the order
  // expected of the stored recipients.
  s.AddRule({-1,
             "Select Recipients",
             "",
             false,
             {{Act::Type::Choose, 101, "ANNA"},
              {Act::Type::Press, 103},
              {Act::Type::Choose, 101, "BERT"},
              {Act::Type::Press, 103},
              {Act::Type::Press, IDOK}}});
  s.AddRule({709,
             "",
             "",
             false,
             {{Act::Type::Choose, 194, "Copy/Replace File"}, {Act::Type::Press, IDOK}}});
  // Dialog 702 has two rules: this one, with a final 1, presses 143, and the later one fills in
  // the target and presses OK.
  s.AddRule({702, "", "", false, {{Act::Type::Press, 143}}, 1});
  // The path typed here is the one expected in the stored action's file list at the end.
  s.AddRule({705,
             "",
             "",
             false,
             {{Act::Type::SetText, 1152, "c:\\apps\\setup.exe"},
              {Act::Type::Press, 115},
              {Act::Type::Press, 145}}});
  s.AddRule(
      {702, "", "", false, {{Act::Type::SetText, 124, "c:\\target"}, {Act::Type::Press, IDOK}}});
  s.AddRule({701,
             "",
             "",
             false,
             {{Act::Type::SetText, 101, "Roll out setup"},
              {Act::Type::Press, 159},
              {Act::Type::Press, 115},
              {Act::Type::Call, 0, "",
               [&](HWND d) {
                 // Painting is normally deferred, so the dialog is made to draw now, before the
                 // picture is taken and before OK closes it.
                 UpdateWindow(d);
                 taken = s.Screenshot(shot.string(), d);
               }},
              {Act::Type::Press, IDOK}}});

  HTASK console = s.StartProgram("C:\\QORVIN\\QADMIN.EXE");
  ASSERT_NE(console, 0);
  s.RunUntilIdle();
  HWND frame = 0, view = 0;
  s.RunInTask(console, [&] {
    frame = FindWindow("QorvinNetworkConsole", nullptr);
    ASSERT_NE(frame, 0);
    SendMessage(frame, WM_COMMAND, kToolsItem, 0);
  });
  s.RunUntilIdle();
  // Starts at -1 so that a count that was never read differs from an empty table.
  LRESULT rows = -1;
  s.RunInTask(console, [&] {
    HWND client = MdiClientOf(frame);
    ASSERT_NE(client, 0);
    view = GetWindow(client, GW_CHILD);
    SendMessage(view, WM_COMMAND, 10, 0);  // Add
  });
  s.RunUntilIdle();  // the table reloads after the store changed
  s.RunInTask(console, [&] { rows = SendMessage(GetWindow(view, GW_CHILD), LB_GETCOUNT, 0, 0); });
  EXPECT_TRUE(taken);
  EXPECT_EQ(rows, 1);

  // Filled in by the reader task and compared after it has run. The link starts at 1, so the 0
  // expected later must have been read from the stored action.
  struct Stored {
    std::string title;
    DWORD recipients = 0;
    std::vector<std::string> names, files;
    WORD actionSize = 0;
    DWORD link = 1;
  } st;
  HTASK reader =
      s.StartTask("QREAD", "C:\\QORVIN\\QREAD.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        HANDLE queue = 0;
        EXPECT_EQ(QDqOpen("C:\\QORVIN\\DATA\\QADMIN.DST", &queue), 0);
        JOBINFO job = {};
        // Only the first job is read. If either call fails, the defaults stay and the comparisons
        // below fail.
        if (QDqJobFirst(queue) == 0 && QDqJobReadCurrent(queue, &job) == 0) {
          st.title = job.title;
          st.recipients = job.recipientCount;
          // The callback has no captures, so the vector travels through the LPARAM. The name is
          // read as a string from byte 26 of each record, and returning 1 lets the enumeration go
          // on to the second recipient.
          QDqRecipientsEnum(
              queue, job.key,
              [](void* rec, LPARAM value) -> BOOL {
                reinterpret_cast<std::vector<std::string>*>(value)->push_back(
                    static_cast<char*>(rec) + 26);
                return 1;
              },
              reinterpret_cast<LPARAM>(&st.names));
          // Sized by the store's own maximum, so the buffer holds an action of whichever kind
          // comes first.
          std::vector<BYTE> action(QDqMaxActionSize());
          if (QDqActionFirst(queue, job.key, action.data(), &st.actionSize) == 0) {
            DWORD key;
            // The key is at bytes 5 to 8, an unaligned offset, so it is copied out with memcpy and
            // then used to list the action's files.
            memcpy(&key, action.data() + 5, 4);
            memcpy(&st.link, action.data() + 724, 4);
            QDqActionFilesEnum(
                queue, key,
                [](DWORD, DWORD, char* path, int16_t, LPARAM value) -> BOOL {
                  reinterpret_cast<std::vector<std::string>*>(value)->push_back(path);
                  return 1;
                },
                reinterpret_cast<LPARAM>(&st.files));
          }
        }
        QDqClose(queue);
        return 0;
      });
  ASSERT_NE(reader, 0);
  s.RunUntilIdle();
  EXPECT_EQ(st.title, "Roll out setup");
  // The count kept in the job and the recipient records are read separately, so both are checked.
  EXPECT_EQ(st.recipients, 2u);
  EXPECT_EQ(st.names, (std::vector<std::string>{"ANNA", "BERT"}));
  EXPECT_EQ(st.actionSize, ACTION_COPYFILES_SIZE);
  EXPECT_EQ(st.link, 0u);  // no address in the stored image
  EXPECT_EQ(st.files, (std::vector<std::string>{"c:\\apps\\setup.exe"}));

  s.RunInTask(console, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(console); }, 60000));
}

}  // namespace
