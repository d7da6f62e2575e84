// The queue window in the console: QFD.QNL loaded into a real frame with
// its MDI client, a queue seeded through the store, and the window opened
// with QFD_MDIEXECUTE. Rows, cells, sorts, enabling, delete and hold are
// checked against what the store then holds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "module_fixture.h"
#include "qdq.h"
#include "qfdrec.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Texts = std::vector<std::string>;

constexpr char kQueue[] = "C:\\QORVIN\\DATA\\QADMIN.DST";
constexpr char kChildClass[] = "QFD_MDIChildClass";
constexpr int kColumns = 8;
constexpr UINT kUpdateButtons = 2028;  // the view's own button update

// One seeded job: every priority, frequency and state among them. The
// session's clock starts at 06/15/1994 09:00.
struct Seed {
  const char* title;
  BYTE priority, frequency;
  bool held;
  DATE_REC date;
  TIME_REC time;
  DWORD recipients;
  // The row as the window shows it, without its number.
  const char *status, *priorityText, *frequencyText, *start, *next;
};
// clang-format off
const Seed kSeeds[] = {
    // title, priority, frequency, held, start, recipients; then the texts
    // shown: status, priority, frequency, start, next event
    {"Welcome note",      1,  0, false, {6, 20, 94},  {8, 0, 0},       12,
     "Ready", "High", "Once", "06/20/1994 08:00", ""},
    {"Virus signatures",  2,  1, true,  {6, 1, 94},   {12, 0, 0},       3,
     "Hold", "Normal", "Always", "06/01/1994 12:00", ""},
    {"Usage counters",    3,  2, false, {6, 15, 94},  {7, 30, 0},       0,
     "Ready", "Low", "Hourly", "06/15/1994 07:30", "06/15/1994 09:30"},
    {"Timesheet macros",  1,  3, true,  {6, 10, 94},  {8, 0, 0},    70000,
     "Hold", "High", "Daily", "06/10/1994 08:00", "06/16/1994 08:00"},
    {"Spreadsheet fonts", 2,  4, false, {6, 1, 94},   {10, 0, 0},       5,
     "Ready", "Normal", "Weekly", "06/01/1994 10:00", "06/15/1994 10:00"},
    {"Report templates",  3,  5, true,  {5, 20, 94},  {9, 30, 0},       1,
     "Hold", "Low", "Biweekly", "05/20/1994 09:30", "06/17/1994 09:30"},
    {"Printer drivers",   1,  6, false, {1, 31, 94},  {8, 0, 0},      250,
     "Ready", "High", "Monthly", "01/31/1994 08:00", "06/30/1994 08:00"},
    {"Office suite",      2,  7, true,  {2, 10, 94},  {12, 0, 0},       2,
     "Hold", "Normal", "Bimonthly", "02/10/1994 12:00", "08/10/1994 12:00"},
    {"Network client",    3,  8, false, {7, 4, 94},   {6, 0, 0},       40,
     "Ready", "Low", "Quarterly", "07/04/1994 06:00", "07/04/1994 06:00"},
    {"Mail gateway",      1,  9, true,  {12, 25, 93}, {18, 0, 0},       7,
     "Hold", "High", "Semiannually", "12/25/1993 18:00", "06/25/1994 18:00"},
    {"Editor update",     2, 10, false, {3, 1, 90},   {7, 15, 0},       9,
     "Ready", "Normal", "Annually", "03/01/1990 07:15", "03/01/1995 07:15"},
};
// clang-format on
constexpr size_t kJobs = std::size(kSeeds);

using MdiExecute = void (*)(HWND, LPCSTR);

class QueueWindowTest : public ::testing::Test {
 protected:
  Session s;
  HTASK task = 0;
  HWND frame = 0;
  HINSTANCE module = 0;

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string host = s.HostPath("C:\\QORVIN");
    fs::create_directories(host + "/DATA");
    fs::copy_file(QFD_MODULE_PATH, host + "/QFD.QNL", fs::copy_options::overwrite_existing);
    fs::path built = fs::path(QFD_MODULE_PATH).parent_path();
    for (const char* name :
         {"QDQ.DLL", "TABDATA2.DLL", "QEFSCAL7.DLL", "QEFMOD.DLL", "PROGINV.DLL"})
      fs::copy_file(built / name, host + "/" + name, fs::copy_options::overwrite_existing);
    task = s.StartTask("QADMIN", "C:\\QORVIN\\QADMIN.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      WriteIni("C:\\QORVIN\\qadmin.cfg", "Console", "NoPromptOnExit", "1");
      GetModuleHandle(QCON_LIBRARY_FILENAME);
      QCON_APIINIT();
      QCON_CONSOLEAPIINIT();
      frame = QCON_CONSOLECREATE("Qorvin Administrator", 0, 0);
      QCON_DIRSETCONSOLE(frame, "C:\\QORVIN");
      QCON_DIRSETDATA(frame, "C:\\QORVIN\\DATA");
      SeedQueue();
      EXPECT_EQ(QCON_LOAD(frame, "C:\\QORVIN\\QFD.QNL", &module), 0);
      ShowWindow(frame, SW_SHOWNORMAL);
      WORD result = QCON_CONSOLEMESSAGELOOP(frame);
      QCON_CONSOLEAPIDONE();
      QCON_APIDONE();
      return int(result);
    });
    ASSERT_NE(task, 0);
    s.RunUntilIdle();
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_NE(module, 0);
  }
  void TearDown() override {
    if (s.TaskRunning(task)) {
      Run([&] { PostMessage(frame, WM_CLOSE, 0, 0); });
      s.RunUntil([&] { return !s.TaskRunning(task); }, 60000);
    }
  }

  // The seeded queue, through the store as the module's Add stores jobs.
  void SeedQueue() {
    HANDLE queue = 0;
    ASSERT_EQ(QDqCreate(kQueue, &queue), 0);
    for (const auto& seed : kSeeds) {
      JOBINFO job = {};
      ASSERT_EQ(QDqJobRecordInit(queue, &job), 0);
      lstrcpyn(job.title, seed.title, sizeof job.title);
      job.flags1 = JOB_DEFAULT_FLAGS1;
      job.flags2 = JOB_DEFAULT_FLAGS2;
      job.hold = seed.held ? JOBHOLD_ONHOLD : 0;
      job.priority = seed.priority;
      job.frequency = seed.frequency;
      job.startDate = seed.date;
      job.startTime = seed.time;
      job.recipientCount = seed.recipients;
      ASSERT_EQ(QDqJobAdd(queue, &job), 0);
    }
    QDqClose(queue);
  }

  void Run(const std::function<void()>& fn) {
    s.RunInTask(task, fn);
    s.RunUntilIdle();
  }

  // Opens a queue window as the module's commands do.
  void Open(LPCSTR path = kQueue) {
    Run([&] {
      auto execute = reinterpret_cast<MdiExecute>(
          reinterpret_cast<void*>(GetProcAddress(module, "QFD_MDIEXECUTE")));
      ASSERT_NE(execute, nullptr);
      execute(frame, path);
    });
  }
  // The module's queue windows in the MDI client, oldest first.
  std::vector<HWND> Windows() {
    std::vector<HWND> out;
    s.RunInTask(task, [&] {
      HWND client = QCON_CONSOLEGETCLIENTWINDOW(frame);
      for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassName(w, name, sizeof name);
        if (lstrcmp(name, kChildClass) == 0) out.insert(out.begin(), w);
      }
    });
    return out;
  }
  HWND Table(HWND window) {
    HWND table = 0;
    s.RunInTask(task, [&] {
      for (HWND w = GetWindow(window, GW_CHILD); w && !table; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = "";
        GetClassName(w, name, sizeof name);
        if (lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS) == 0) table = w;
      }
    });
    return table;
  }
  // What the table shows, read in the console's task.
  Texts Column(HWND table, WORD column) {
    Texts out;
    s.RunInTask(task, [&] {
      DWORD rows = DWORD(SendMessage(table, LB_GETCOUNT, 0, 0));
      for (DWORD r = 0; r < rows; ++r) {
        char text[QT_CELL_TEXT_SIZE] = "";
        KovGuiTableGetCellText(table, r, column, text, sizeof text);
        out.push_back(text);
      }
    });
    return out;
  }
  LRESULT Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    LRESULT result = 0;
    Run([&] { result = SendMessage(window, message, wParam, lParam); });
    return result;
  }
  std::string Caption(HWND table, int id) {
    char text[32] = "";
    s.RunInTask(task, [&] { GetWindowText(GetDlgItem(table, id), text, sizeof text); });
    return text;
  }
  bool Enabled(HWND table, int id) {
    bool enabled = false;
    s.RunInTask(task, [&] { enabled = IsWindowEnabled(GetDlgItem(table, id)); });
    return enabled;
  }
  // The stored jobs: key to record, in key order.
  std::vector<JOBINFO> Stored() {
    std::vector<JOBINFO> jobs;
    Run([&] {
      HANDLE queue = 0;
      ASSERT_EQ(QDqOpen(kQueue, &queue), 0);
      for (int16_t e = QDqJobFirst(queue); e == 0; e = QDqJobNext(queue)) {
        JOBINFO job = {};
        ASSERT_EQ(QDqJobReadCurrent(queue, &job), 0);
        jobs.push_back(job);
      }
      QDqClose(queue);
    });
    return jobs;
  }
  Texts StoredTitles() {
    Texts out;
    for (const JOBINFO& job : Stored()) out.push_back(job.title);
    return out;
  }
  void Command(HWND window, WORD id) { Send(window, WM_COMMAND, id); }
};

TEST_F(QueueWindowTest, SeededQueueShowsEveryJobAsItsCellsAndSortsByEachColumn) {
  Open();
  std::vector<HWND> windows = Windows();
  ASSERT_EQ(windows.size(), 1u);
  HWND table = Table(windows[0]);
  ASSERT_NE(table, 0);
  char title[80] = "";
  s.RunInTask(task, [&] { GetWindowText(windows[0], title, sizeof title); });
  EXPECT_STREQ(title, "Software Distribution - QADMIN.DST");

  // The enumeration's order is the store's key order.
  ASSERT_EQ(Send(table, LB_GETCOUNT), LRESULT(kJobs));
  std::vector<Texts> expected(kColumns + 1);
  for (size_t i = 0; i < kJobs; ++i) {
    const Seed& seed = kSeeds[i];
    char number[8];
    wsprintf(number, "%03d", int(i + 1));
    for (auto [column, text] : {std::pair<int, std::string>{1, number},
                                {2, seed.title},
                                {3, seed.status},
                                {4, seed.priorityText},
                                {5, seed.frequencyText},
                                {6, seed.start},
                                {7, seed.next},
                                {8, std::to_string(seed.recipients)}})
      expected[size_t(column)].push_back(text);
  }
  for (WORD column = 1; column <= kColumns; ++column)
    EXPECT_EQ(Column(table, column), expected[column]) << "column " << column;

  // Each sort from the enumeration's order; equal texts keep it.
  struct Sorted {
    WORD column;
    Texts titles;
  };
  const Sorted sorts[] = {
      {2,
       {"Editor update", "Mail gateway", "Network client", "Office suite", "Printer drivers",
        "Report templates", "Spreadsheet fonts", "Timesheet macros", "Usage counters",
        "Virus signatures", "Welcome note"}},
      {3,
       {"Welcome note", "Usage counters", "Spreadsheet fonts", "Printer drivers", "Network client",
        "Editor update", "Virus signatures", "Timesheet macros", "Report templates", "Office suite",
        "Mail gateway"}},
      {4,  // by the texts: High, Low, Normal
       {"Welcome note", "Timesheet macros", "Printer drivers", "Mail gateway", "Usage counters",
        "Report templates", "Network client", "Virus signatures", "Spreadsheet fonts",
        "Office suite", "Editor update"}},
      {5,
       {"Virus signatures", "Editor update", "Office suite", "Report templates", "Timesheet macros",
        "Usage counters", "Printer drivers", "Welcome note", "Network client", "Mail gateway",
        "Spreadsheet fonts"}},
      {6,
       {"Editor update", "Mail gateway", "Printer drivers", "Office suite", "Report templates",
        "Spreadsheet fonts", "Virus signatures", "Timesheet macros", "Usage counters",
        "Welcome note", "Network client"}},
      {7,  // Once and Always first, then by the next event
       {"Welcome note", "Virus signatures", "Usage counters", "Spreadsheet fonts",
        "Timesheet macros", "Report templates", "Mail gateway", "Printer drivers", "Network client",
        "Office suite", "Editor update"}},
      {8,
       {"Usage counters", "Report templates", "Office suite", "Virus signatures",
        "Spreadsheet fonts", "Mail gateway", "Editor update", "Welcome note", "Network client",
        "Printer drivers", "Timesheet macros"}},
  };
  for (const Sorted& sort : sorts) {
    Send(table, QGTBL_MSG_SORT, 1);
    Send(table, QGTBL_MSG_SORT, sort.column);
    EXPECT_EQ(Column(table, 2), sort.titles) << "column " << sort.column;
  }
  // The shown next events are in the order of the sort.
  Send(table, QGTBL_MSG_SORT, 7);
  EXPECT_EQ(Column(table, 7),
            (Texts{"", "", "06/15/1994 09:30", "06/15/1994 10:00", "06/16/1994 08:00",
                   "06/17/1994 09:30", "06/25/1994 18:00", "06/30/1994 08:00", "07/04/1994 06:00",
                   "08/10/1994 12:00", "03/01/1995 07:15"}));

  // "Now" is the session's: two hours on, the hourly and weekly jobs have
  // later next events, and the sort follows.
  s.Advance(2 * 60 * 60 * 1000);
  Command(windows[0], 13);
  Send(table, QGTBL_MSG_SORT, 7);
  EXPECT_EQ(Column(table, 2),
            (Texts{"Welcome note", "Virus signatures", "Usage counters", "Timesheet macros",
                   "Report templates", "Spreadsheet fonts", "Mail gateway", "Printer drivers",
                   "Network client", "Office suite", "Editor update"}));
  EXPECT_EQ(Column(table, 7)[2], "06/15/1994 11:30");
  EXPECT_EQ(Column(table, 7)[5], "06/22/1994 10:00");
}

TEST_F(QueueWindowTest, EnablingFollowsNoneOneOrSeveralSelectedRows) {
  Open();
  HWND window = Windows().at(0);
  HWND table = Table(window);
  struct Case {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    WORD editMask;
    bool several, one;
    const char* hold;  // the Hold button's caption then
  };
  // Row 1 is "Virus signatures", held; row 4 "Spreadsheet fonts", ready.
  const Case cases[] = {
      {"none", LB_SETCURSEL, WPARAM(-1), 0, 1 << 1, false, false, "Hold"},
      {"held", LB_SETCURSEL, 1, 0, 1 << 1 | 1 << 2 | 1 << 3, true, true, "Unhold"},
      {"ready", LB_SETCURSEL, 4, 0, 1 << 1 | 1 << 2 | 1 << 3, true, true, "Hold"},
      {"several", LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 6), 1 << 1 | 1 << 3, true, false, "Hold"},
  };
  for (const Case& c : cases) {
    Send(table, c.message, c.wParam, c.lParam);
    Send(window, kUpdateButtons);
    EXPECT_EQ(Send(window, QCON_MSG_GETENABLEMASK, 1), c.editMask) << c.what;
    EXPECT_EQ(Send(window, QCON_MSG_GETENABLEMASK, 2), 1 << 3) << c.what;
    EXPECT_EQ(Enabled(table, 12), c.several) << c.what;
    for (int id : {11, 15, 17}) EXPECT_EQ(Enabled(table, id), c.one) << c.what << " " << id;
    for (int id : {10, 13}) EXPECT_TRUE(Enabled(table, id)) << c.what;
    EXPECT_EQ(Caption(table, 15), c.hold) << c.what;
  }
}

// Rows sorted by title, three selected and deleted: exactly their jobs
// leave the store; a No leaves every job.
TEST_F(QueueWindowTest, DeleteRemovesTheSelectedRowsJobsFromTheStore) {
  Open();
  HWND window = Windows().at(0);
  HWND table = Table(window);
  Send(table, QGTBL_MSG_SORT, 2);
  Send(table, LB_SELITEMRANGE, TRUE, MAKELPARAM(2, 4));
  ASSERT_EQ(Column(table, 2)[2], "Network client");
  s.AnswerMessageBox("Are you sure you want to delete these entries?", IDNO);
  Command(window, 12);
  EXPECT_EQ(Stored().size(), kJobs);

  s.ClearRules();
  s.AnswerMessageBox("Are you sure you want to delete these entries?", IDYES);
  Command(window, 12);
  Texts left;
  for (const Seed& seed : kSeeds)
    if (strcmp(seed.title, "Network client") && strcmp(seed.title, "Office suite") &&
        strcmp(seed.title, "Printer drivers"))
      left.push_back(seed.title);
  EXPECT_EQ(StoredTitles(), left);
  // The window reloaded: the rows are the stored jobs, numbered afresh.
  EXPECT_EQ(Column(table, 2), left);
  EXPECT_EQ(Column(table, 1).back(), "008");
  EXPECT_EQ(Send(table, LB_GETSELCOUNT), 0);
  EXPECT_FALSE(Enabled(table, 12));
}

TEST_F(QueueWindowTest, HoldTogglesTheStoredJobAndTheButtonFollows) {
  Open();
  HWND window = Windows().at(0);
  HWND table = Table(window);
  for (bool held : {true, false}) {
    Send(table, LB_SETCURSEL, 0);  // "Welcome note", ready at first
    Command(window, 15);
    JOBINFO job = Stored().at(0);
    EXPECT_EQ(WORD(job.hold) & JOBHOLD_ONHOLD, held ? JOBHOLD_ONHOLD : 0);
    EXPECT_EQ(Column(table, 3)[0], held ? "Hold" : "Ready");
    EXPECT_EQ(Caption(table, 15), held ? "Unhold" : "Hold");
  }
  // The other jobs kept their states.
  std::vector<JOBINFO> jobs = Stored();
  for (size_t i = 1; i < kJobs; ++i)
    EXPECT_EQ((WORD(jobs[i].hold) & JOBHOLD_ONHOLD) != 0, kSeeds[i].held) << kSeeds[i].title;
}

// Each window has its own queue handle and reloads only itself: the other
// sees a change after its Refresh.
TEST_F(QueueWindowTest, TwoWindowsOnOneFileSeeEachOthersChangesAfterRefresh) {
  Open();
  Open();
  std::vector<HWND> windows = Windows();
  ASSERT_EQ(windows.size(), 2u);
  HWND a = Table(windows[0]), b = Table(windows[1]);

  Send(a, LB_SETCURSEL, 0);
  Command(windows[0], 15);
  EXPECT_EQ(Column(a, 3)[0], "Hold");
  EXPECT_EQ(Column(b, 3)[0], "Ready");
  Command(windows[1], 13);
  EXPECT_EQ(Column(b, 3)[0], "Hold");

  s.AnswerMessageBox("Are you sure you want to delete these entries?", IDYES);
  Send(b, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 1));
  Command(windows[1], 12);
  EXPECT_EQ(Send(b, LB_GETCOUNT), LRESULT(kJobs - 2));
  EXPECT_EQ(Send(a, LB_GETCOUNT), LRESULT(kJobs));
  Command(windows[0], 13);
  EXPECT_EQ(Column(a, 2), Column(b, 2));
  EXPECT_EQ(Column(a, 2).front(), "Usage counters");
}

}  // namespace

namespace {

// The window's own open fails: when the loader's open still succeeds the
// window says so once and closes; when it fails too only the loader says
// so. Either way no window and no open queue handle is left.
TEST_F(QueueWindowTest, AWindowWhoseOwnOpenFailsReportsOnceAndCloses) {
  struct Case {
    const char* what;
    int failures;  // of QDqOpen, from the window's own
  };
  for (const Case c : {Case{"window only", 1}, Case{"window and loader", 2}}) {
    HANDLE before = 0, after = 0;
    Run([&] {
      ASSERT_EQ(QDqOpen(kQueue, &before), 0);
      QDqClose(before);
    });
    size_t modals = s.ModalsSeen().size();
    s.ClearRules();
    s.AnswerMessageBox("", IDOK);
    win16::InjectFailure("QDqOpen", 1, c.failures);
    Open();
    win16::ClearInjectedFailures();

    std::vector<std::string> boxes;
    for (size_t i = modals; i < s.ModalsSeen().size(); ++i)
      boxes.push_back(s.ModalsSeen()[i].kind + ": " + s.ModalsSeen()[i].text);
    char text[257] = "";
    QDqErrorText(QDQERR_IO, text, sizeof text);
    EXPECT_EQ(boxes, (Texts{std::string("messagebox: ") + text + "\nc:\\qorvin\\data\\qadmin.dst"}))
        << c.what;
    EXPECT_TRUE(Windows().empty()) << c.what;
    Run([&] {
      ASSERT_EQ(QDqOpen(kQueue, &after), 0);
      QDqClose(after);
      char path[8];
      for (HANDLE h = HANDLE(before + 1); h < after; ++h)
        EXPECT_EQ(QDqGetPath(h, path, sizeof path), QDQERR_HANDLE) << c.what << " " << h;
    });
  }
  EXPECT_EQ(Stored().size(), kJobs);
}

}  // namespace

namespace {

// Log asks the store whether any workstation reported on the job; none
// is said, one lets the status window open.
TEST_F(QueueWindowTest, LogWithoutStatusEntriesSaysSo) {
  Open();
  HWND window = Windows().at(0);
  HWND table = Table(window);
  std::vector<JOBINFO> jobs = Stored();
  Run([&] {
    HANDLE queue = 0;
    ASSERT_EQ(QDqOpen(kQueue, &queue), 0);
    LOGHEADERRECORD status = {};
    status.jobKey = jobs[1].key;
    memset(status.address, 0x22, sizeof status.address);
    ASSERT_EQ(QDqStatusMakeKey(&status), 0);
    ASSERT_EQ(QDqLogHeaderWrite(queue, &status), 0);
    QDqClose(queue);
  });
  s.AnswerMessageBox("", IDOK);
  auto noLogBoxes = [&] {
    int n = 0;
    for (const auto& m : s.ModalsSeen()) n += m.text == "No Log Information for this Job";
    return n;
  };
  for (auto [row, boxes] : {std::pair<WPARAM, int>{0, 1}, {1, 1}}) {
    Send(table, LB_SETCURSEL, row);
    Command(window, 17);
    EXPECT_EQ(noLogBoxes(), boxes) << "row " << row;
  }
}

}  // namespace

namespace {

// Sets the queue file's format version behind the store's back.
void SetVersion(const std::string& host, int version) {
  sqlite3* db;
  ASSERT_EQ(sqlite3_open(host.c_str(), &db), SQLITE_OK);
  std::string sql = "PRAGMA user_version=" + std::to_string(version);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A queue of the old format: the question, the conversion only on Yes, and
// no window either way; the jobs survive the conversion.
TEST_F(QueueWindowTest, AnOldFormatIsConvertedOnlyOnYesAndLeavesNoWindow) {
  struct Case {
    int answer;
    int16_t openAfter;
  };
  for (const Case c : {Case{IDNO, QDQERR_OLDFORMAT}, Case{IDYES, 0}}) {
    SetVersion(s.HostPath(kQueue), 1);
    s.ClearRules();
    s.AnswerMessageBox("old format", c.answer);
    size_t events = s.Events().size(), modals = s.ModalsSeen().size();
    Open();
    EXPECT_EQ(s.ModalsSeen().size(), modals + 1) << c.answer;
    EXPECT_TRUE(Windows().empty()) << c.answer;
    int converted = 0;
    for (size_t i = events; i < s.Events().size(); ++i)
      converted += s.Events()[i].detail.rfind("QAutilConvertDatabase", 0) == 0;
    EXPECT_EQ(converted, c.answer == IDYES ? 1 : 0);
    Run([&] {
      HANDLE queue = 0;
      EXPECT_EQ(QDqOpen(kQueue, &queue), c.openAfter) << c.answer;
      if (queue) QDqClose(queue);
    });
  }
  EXPECT_EQ(Stored().size(), kJobs);
}

}  // namespace
