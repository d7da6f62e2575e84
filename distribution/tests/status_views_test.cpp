// The job status and workstation log views on a queue the agent simulator
// filled, in a console frame with QFD.QNL loaded: their rows and cells,
// sorting, the key filter, the commands that change the store, and the
// failures that leave nothing open.
#include "views_fixture.h"

namespace {

using qfdviews::kEntries;
using qfdviews::kLogClass;
using qfdviews::kQueue;
using qfdviews::kStatusClass;
using qfdviews::ViewsTest;
using Texts = std::vector<std::string>;

std::string Address(DWORD job, WORD station) {
  BYTE raw[26];
  AgentSimAddress(job, station, raw);
  char text[64] = "";
  KovNetFormatAddress(0, raw, 1, text, sizeof text, FALSE);
  return text;
}

TEST_F(ViewsTest, StatusViewShowsOneRowPerWorkstationAndSortsByDate) {
  // Station 3 last came in 1993: later than the others as text, earlier by date.
  LOGHEADERRECORD old = Status(jobs[1], 3);
  old.accessDate = {12, 31, 93};
  HANDLE q = 0;
  ASSERT_EQ(QDqOpen(kQueue, &q), 0);
  ASSERT_EQ(QDqLogHeaderWrite(q, &old), 0);
  QDqClose(q);

  HWND view = OpenStatus(jobs[1]);
  ASSERT_NE(view, 0);
  HWND table = Table(view);
  char title[128] = "";
  GetWindowText(view, title, sizeof title);
  EXPECT_STREQ(title, "Log - Job B");
  EXPECT_EQ(Column(table, 1), (Texts{"USER01", "USER02", "USER03"}));
  EXPECT_EQ(Column(table, 2),
            (Texts{Address(jobs[1], 1), Address(jobs[1], 2), Address(jobs[1], 3)}));
  EXPECT_EQ(Column(table, 3), (Texts{"Normal", "Normal", "Normal"}));
  EXPECT_EQ(Column(table, 4), (Texts{"06/15/1994 09:01", "06/15/1994 09:02", "12/31/1993 09:03"}));
  EXPECT_EQ(Column(table, 5), (Texts{"06/15/1994 09:01", "", "06/15/1994 09:03"}));
  EXPECT_EQ(Column(table, 6), (Texts{"0", "1", "0"}));  // station 2 met an error
  EXPECT_EQ(Column(table, 7), (Texts{"0", "0", "0"}));
  EXPECT_TRUE(Shot(view, "qfd_status_view.png"));

  struct Sorted {
    WORD column;
    Texts logins;
  };
  const Sorted sorts[] = {
      {4, {"USER03", "USER01", "USER02"}},  // by date, not by text
      {5, {"USER02", "USER01", "USER03"}},  // not completed first
      {1, {"USER02", "USER01", "USER03"}},  // no sort procedure: as they were
      {2, {"USER02", "USER01", "USER03"}}, {3, {"USER02", "USER01", "USER03"}},
      {6, {"USER02", "USER01", "USER03"}}, {7, {"USER02", "USER01", "USER03"}},
  };
  for (const Sorted& sort : sorts) {
    Run([&] { SendMessage(table, QGTBL_MSG_SORT, sort.column, 0); });
    EXPECT_EQ(Column(table, 1), sort.logins) << sort.column;
  }
}

// Each view's filter: exactly one job's status records among three jobs,
// and exactly one workstation's entries among nine.
TEST_F(ViewsTest, KeyFiltersSelectOneJobAndOneWorkstation) {
  for (DWORD job : jobs) {
    HWND table = Table(OpenStatus(job));
    auto rows = Rows<LOGHEADERRECORD>(table);
    ASSERT_EQ(rows.size(), size_t(qfdviews::kStations));
    for (const auto& r : rows) EXPECT_EQ(DWORD(r.jobKey), job);
  }
  HWND log = OpenLog(jobs[2], 2);
  ASSERT_NE(log, 0);
  auto entries = Rows<LOGENTRYRECORD>(Table(log));
  ASSERT_EQ(entries.size(), size_t(kEntries));
  BYTE address[26];
  AgentSimAddress(jobs[2], 2, address);
  for (const auto& e : entries) {
    EXPECT_EQ(DWORD(e.jobKey), jobs[2]);
    EXPECT_EQ(memcmp(e.address, address, 26), 0);
  }
}

TEST_F(ViewsTest, DetailOpensTheWorkstationsLogWithItsCellsAndSorts) {
  HWND status = OpenStatus(jobs[1]);
  HWND table = Table(status);
  Run([&] { SendMessage(table, LB_SETCURSEL, 1, 0); });
  Run([&] { SendMessage(status, WM_COMMAND, 11, 0); });  // Detail
  std::vector<HWND> logs = Views(kLogClass);
  ASSERT_EQ(logs.size(), 1u);
  HWND log = logs[0];
  char title[256] = "";
  GetWindowText(log, title, sizeof title);
  EXPECT_EQ(std::string(title), "Log - Job B [USER02 " + Address(jobs[1], 2) + "]");
  HWND rows = Table(log);
  EXPECT_EQ(Column(rows, 3), (Texts{"Job Started", "Copy", "Replace", "Delete", "Edit",
                                    "Make Directory", "Error", "Job Complete"}));
  EXPECT_EQ(Column(rows, 4), (Texts{"", "", "Warning", "", "", "", "Critical", ""}));
  EXPECT_EQ(Column(rows, 5)[1], "C:\\AUTOEXEC.BAT");
  // A backup made: the file's name with the backup's extension.
  EXPECT_EQ(Column(rows, 6), (Texts{"", "AUTOEXEC.001", "", "TOOL.002", "CONFIG.003", "", "", ""}));
  EXPECT_EQ(Column(rows, 2)[0], "06/15/1994 09:00");
  EXPECT_TRUE(Shot(log, "qfd_log_view.png"));

  struct Sorted {
    WORD column;
    std::vector<DWORD> numbers;
  };
  const Sorted sorts[] = {
      {2, {8, 7, 6, 5, 4, 3, 2, 1}},  // the newest first
      {4, {8, 6, 5, 4, 2, 1, 3, 7}},  // no text, Warning, Critical; stable
      {3, {2, 4, 5, 7, 8, 1, 6, 3}},  // by the Type texts
      {6, {7, 8, 1, 6, 3, 2, 4, 5}},  // by the backup extension
      {5, {6, 2, 5, 4, 3, 8, 1, 7}},  // by the texts
      {1, {6, 2, 5, 4, 3, 8, 1, 7}},  // no comments yet: as they were
  };
  for (const Sorted& sort : sorts) {
    Run([&] { SendMessage(rows, QGTBL_MSG_SORT, sort.column, 0); });
    std::vector<DWORD> numbers;
    for (const auto& e : Rows<LOGENTRYRECORD>(rows)) numbers.push_back(DWORD(e.entryNumber));
    EXPECT_EQ(numbers, sort.numbers) << sort.column;
  }
}

// A double-clicked row (the table's notice with its own control id) opens
// that workstation's log, as Detail does.
TEST_F(ViewsTest, ADoubleClickedRowOpensItsWorkstationsLog) {
  HWND status = OpenStatus(jobs[1]);
  HWND table = Table(status);
  RECT row = {};
  SendMessage(table, LB_GETITEMRECT, 2, LPARAM(&row));
  Run([&] { SendMessage(table, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, row.top + 2)); });
  std::vector<HWND> logs = Views(kLogClass);
  ASSERT_EQ(logs.size(), 1u);
  char title[256] = "";
  GetWindowText(logs[0], title, sizeof title);
  EXPECT_NE(std::string(title).find("[USER03 "), std::string::npos) << title;
}

// A title too long for the window keeps its closing bracket.
TEST_F(ViewsTest, ALongLogTitleKeepsItsClosingBracket) {
  HWND log = OpenLog(jobs[0], 1, std::string(300, 'T'));
  ASSERT_NE(log, 0);
  char title[512] = "";
  GetWindowText(log, title, sizeof title);
  std::string text = title;
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.substr(text.size() - 2), "T]");
}

TEST_F(ViewsTest, DetailOfAWorkstationWithoutEntriesSaysSoAndOpensNothing) {
  HANDLE q = 0;
  ASSERT_EQ(QDqOpen(kQueue, &q), 0);
  for (const auto& e : Entries(jobs[0], 1)) ASSERT_EQ(QDqLogDelete(q, &e), 0);
  QDqClose(q);
  HWND status = OpenStatus(jobs[0]);
  HWND table = Table(status);
  s.AnswerMessageBox("No Detail Log Information", IDOK);
  Run([&] { SendMessage(status, WM_COMMAND, 11, 0); });  // no current row: nothing
  EXPECT_TRUE(Boxes().empty());
  Run([&] { SendMessage(table, LB_SETCURSEL, 0, 0); });
  Run([&] { SendMessage(status, WM_COMMAND, 11, 0); });
  EXPECT_EQ(Boxes(), (Texts{"No Detail Log Information for this Job and Workstation"}));
  EXPECT_TRUE(Views(kLogClass).empty());
}

}  // namespace

namespace {

using qfdviews::ViewsTest;

// What each view enables for no row, one row and three rows: its buttons,
// the console's Edit and View masks and the module popup's items.
TEST_F(ViewsTest, ButtonsMasksAndMenusFollowTheSelection) {
  struct Selection {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD count;
  };
  const Selection selections[] = {
      {LB_SETCURSEL, WPARAM(-1), 0, 0},
      {LB_SETCURSEL, 1, 0, 1},
      {LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 2), 3},
  };
  struct View {
    HWND window;
    std::vector<int> whenOne, whenAny, always;  // button ids
    std::vector<UINT> grayed, enabledWhenAny;   // popup items
    bool editMask;
  };
  View views[] = {
      {OpenStatus(jobs[0]), {11}, {12, 14}, {13}, {2015, 2017, 2019, 2020}, {2014}, true},
      {OpenLog(jobs[0], 1), {}, {19, 20, 12}, {13}, {2014, 2015, 2017}, {2019, 2020}, false},
  };
  for (const View& v : views) {
    HWND table = Table(v.window);
    for (const Selection& sel : selections) {
      Run([&] {
        SendMessage(table, sel.message, sel.wParam, sel.lParam);
        SendMessage(v.window, 2028, 0, 0);
      });
      for (int id : v.whenOne)
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(table, id)), sel.count == 1) << id << " " << sel.count;
      for (int id : v.whenAny)
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(table, id)), sel.count != 0) << id << " " << sel.count;
      for (int id : v.always) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(table, id))) << id;
      WORD edit = v.editMask ? WORD((sel.count ? 1 << 3 : 0) | (sel.count == 1 ? 1 << 2 : 0)) : 0;
      EXPECT_EQ(SendMessage(v.window, QCON_MSG_GETENABLEMASK, 1, 0), edit) << sel.count;
      EXPECT_EQ(SendMessage(v.window, QCON_MSG_GETENABLEMASK, 2, 0), 1 << 3);
      EXPECT_EQ(SendMessage(v.window, QCON_MSG_GETENABLEMASK, 0, 0), 0);
      HMENU popup = CreatePopupMenu();
      for (UINT id : {2014u, 2015u, 2017u, 2019u, 2020u, 2022u})
        AppendMenu(popup, MF_STRING, id, "x");
      Run([&] { SendMessage(v.window, QCON_MSG_INITCHILDPOPUP, WPARAM(popup), 2000); });
      for (UINT id : v.grayed) EXPECT_TRUE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
      for (UINT id : v.enabledWhenAny)
        EXPECT_EQ((GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) == 0, sel.count != 0) << id;
      EXPECT_FALSE(GetMenuState(popup, 2022, MF_BYCOMMAND) & MF_GRAYED);
      DestroyMenu(popup);
    }
  }
}

}  // namespace
