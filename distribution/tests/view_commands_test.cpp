// The commands of the status and log views change exactly the rows of the
// selected range in the store, also when one row's read fails; Undo and
// Cleanup mark entries and keep the workstation's state from all of its
// entries; Cleanup refreshes every status view, Undo none.
#include "views_fixture.h"

namespace {

using qfdviews::kEntries;
using qfdviews::kQueue;
using qfdviews::kStatusClass;
using qfdviews::ViewsTest;
using Texts = std::vector<std::string>;

// The backup flags of a workstation's entries, in entry order.
std::vector<BYTE> Flags(const std::vector<LOGENTRYRECORD>& entries) {
  std::vector<BYTE> out;
  for (const auto& e : entries) out.push_back(e.backupFlags);
  return out;
}

TEST_F(ViewsTest, DeleteRemovesTheSelectedWorkstationsAndSkipsOneThatCannotBeRead) {
  HWND view = OpenStatus(jobs[1]);
  HWND table = Table(view);
  Select(table, 0, 1);
  s.AnswerMessageBox("Are you sure you want to delete these entries?", IDYES);
  win16::InjectFailure("QDqLogHeaderReadByKey", 1);  // the first row's read
  size_t mark = s.Events().size();
  Run([&] { SendMessage(view, WM_COMMAND, 12, 0); });
  EXPECT_EQ(Boxes(), (Texts{"Are you sure you want to delete these entries?"}));
  EXPECT_EQ(Beeps(mark), (Texts{std::to_string(MB_ICONEXCLAMATION)}));
  EXPECT_EQ(Entries(jobs[1], 1).size(), size_t(kEntries));   // kept
  EXPECT_TRUE(Entries(jobs[1], 2).empty());                  // with its log
  EXPECT_EQ(Entries(jobs[1], 3).size(), size_t(kEntries));   // not selected
  EXPECT_EQ(Column(table, 1), (Texts{"USER01", "USER03"}));  // refreshed
  EXPECT_EQ(Entries(jobs[0], 2).size(), size_t(kEntries));   // another job's
}

TEST_F(ViewsTest, RestartAppendsOneEntryPerSelectedWorkstationAndLeavesTheTable) {
  HWND view = OpenStatus(jobs[2]);
  HWND table = Table(view);
  Select(table, 0, 2);
  s.AnswerMessageBox("An Unknown Error Has Occurred", IDOK);
  win16::InjectFailure("QDqLogHeaderReadByKey", 2);  // the second row's read
  size_t mark = s.Events().size();
  Run([&] { SendMessage(view, WM_COMMAND, 14, 0); });
  EXPECT_EQ(Boxes(), (Texts{"An Unknown Error Has Occurred"}));
  EXPECT_EQ(Beeps(mark), (Texts{std::to_string(MB_ICONHAND)}));
  for (WORD station : {1, 2, 3}) {
    auto entries = Entries(jobs[2], station);
    bool restarted = station != 2;
    ASSERT_EQ(entries.size(), size_t(kEntries + (restarted ? 1 : 0))) << station;
    if (!restarted) continue;
    const LOGENTRYRECORD& last = entries.back();
    EXPECT_EQ(last.event, 3) << station;
    EXPECT_EQ(last.severity, 1) << station;
    EXPECT_EQ(DWORD(last.entryNumber), kEntries + 1) << station;
  }
  // The table shows what it showed: the counts read before the restart.
  for (const auto& r : Rows<LOGHEADERRECORD>(table)) EXPECT_EQ(DWORD(r.entryCount), kEntries);
  char pane[QCON_PANE_TEXT_SIZE] = "";
  QCON_GETSTATUSTRAY(frame, QCON_PANE_MAIN, pane, sizeof pane);
  EXPECT_STREQ(pane, "Job Restarted");
}

TEST_F(ViewsTest, LogDeleteRemovesTheSelectedEntriesAndCountsFollow) {
  HWND log = OpenLog(jobs[0], 1);
  HWND table = Table(log);
  Select(table, 2, 4);
  s.AnswerMessageBox("Are you sure", IDYES);
  win16::InjectFailure("QDqLogReadByKey", 2);  // entry 4 cannot be read: kept
  Run([&] { SendMessage(log, WM_COMMAND, 12, 0); });
  std::vector<DWORD> numbers;
  for (const auto& e : Entries(jobs[0], 1)) numbers.push_back(DWORD(e.entryNumber));
  EXPECT_EQ(numbers, (std::vector<DWORD>{1, 2, 4, 6, 7, 8}));
  EXPECT_EQ(DWORD(Status(jobs[0], 1).entryCount), 6u);
  EXPECT_EQ(SendMessage(table, LB_GETCOUNT, 0, 0), 6);  // reloaded
}

// Station 2's entries: 1 started, 2 copy (backup), 3 replace (none), 4
// delete (backup), 5 edit (backup), 6 make directory, 7 error, 8 complete.
// Station 1's delete (4) has its backup deleted.
TEST_F(ViewsTest, UndoMarksTogglesAndWarnsAsItsEntriesAllow) {
  struct Step {
    WORD station, first, last;
    Texts boxes;
    std::vector<BYTE> flags;  // of the station's entries afterwards
    BYTE state;
  };
  const BYTE B = LOGF_BACKUP, D = LOGF_BACKUPDELETED, U = LOGF_PERFORMUNDO;
  const Step steps[] = {
      // Copy, replace, delete marked; the replace has no backup.
      {2,
       1,
       3,
       {"Warning: Some items selected for undo do not have backups"},
       {0, B | U, U, B | U, B, 0, 0, 0},
       LOGSTATE_UNDO},
      // The first suitable entry is marked: the marks go; the edit and the
      // directory of the same selection are not marked either.
      {2, 1, 5, {}, {0, B, 0, B, B, 0, 0, 0}, 0},
      // Only started, error and complete: nothing to undo, nothing changes.
      {2, 6, 7, {"Nothing was found to undo."}, {0, B, 0, B, B, 0, 0, 0}, 0},
      // A delete whose backup went cannot be undone.
      {1,
       3,
       3,
       {"Nothing was found to undo.", "Unable to undo operation since a backup file is required"},
       {0, B, 0, B | D, B, 0, 0, 0},
       0},
  };
  for (const Step& step : steps) {
    HWND log = OpenLog(jobs[1], step.station);
    ASSERT_NE(log, 0);
    Select(Table(log), step.first, step.last);
    size_t mark = s.ModalsSeen().size();
    s.AnswerMessageBox("", IDOK);
    Run([&] { SendMessage(log, WM_COMMAND, 19, 0); });
    EXPECT_EQ(Boxes(mark), step.boxes) << step.first << "-" << step.last;
    EXPECT_EQ(Flags(Entries(jobs[1], step.station)), step.flags) << step.first;
    EXPECT_EQ(Status(jobs[1], step.station).state, step.state) << step.first;
    Run([&] { SendMessage(Client(), WM_MDIDESTROY, WPARAM(log), 0); });
  }
}

// The undo state says whether any entry of the workstation is marked, not
// only one of the last selection.
TEST_F(ViewsTest, UndoStateFollowsEveryEntryOfTheWorkstation) {
  HWND log = OpenLog(jobs[0], 2);
  HWND table = Table(log);
  s.AnswerMessageBox("", IDOK);
  auto undo = [&](WORD row) {
    Select(table, row, row);
    Run([&] { SendMessage(log, WM_COMMAND, 19, 0); });
    return Status(jobs[0], 2).state;
  };
  EXPECT_EQ(undo(1), LOGSTATE_UNDO);  // the copy marked
  EXPECT_EQ(undo(4), LOGSTATE_UNDO);  // the edit marked
  EXPECT_EQ(undo(1), LOGSTATE_UNDO);  // the copy unmarked: the edit still is
  EXPECT_EQ(undo(4), 0);              // none left
}

// The rows of a sorted table name their own entries.
TEST_F(ViewsTest, CommandsFollowTheDisplayedOrder) {
  HWND log = OpenLog(jobs[2], 2);
  HWND table = Table(log);
  Run([&] { SendMessage(table, QGTBL_MSG_SORT, 2, 0); });  // 8, 7, 6, 5, 4, ...
  Select(table, 3, 4);
  Run([&] { SendMessage(log, WM_COMMAND, 19, 0); });
  const BYTE B = LOGF_BACKUP, U = LOGF_PERFORMUNDO;
  EXPECT_EQ(Flags(Entries(jobs[2], 2)), (std::vector<BYTE>{0, B, 0, B | U, B | U, 0, 0, 0}));
  // Reloaded in the store's order, the marked entries say so.
  EXPECT_EQ(Column(table, 1), (Texts{"", "", "", "Perform Undo", "Perform Undo", "", "", ""}));
}

TEST_F(ViewsTest, CleanupMarksBackupsAndRefreshesEveryStatusViewUndoNone) {
  HWND status = OpenStatus(jobs[1]);
  HWND statusTable = Table(status);
  HWND log = OpenLog(jobs[1], 1);
  s.AnswerMessageBox("", IDOK);
  // Undo first: the store has the state, the status view is not told.
  Select(Table(log), 1, 1);
  Run([&] { SendMessage(log, WM_COMMAND, 19, 0); });
  EXPECT_EQ(Status(jobs[1], 1).state, LOGSTATE_UNDO);
  EXPECT_EQ(Column(statusTable, 3)[0], "Normal");
  // Another module's data changing is not this view's business.
  Run([&] { SendMessage(status, QCON_MSG_MODULEDATACHANGED, QFD_MODULE_ID + 1, 0); });
  EXPECT_EQ(Column(statusTable, 3)[0], "Normal");
  // Cleanup of copy to edit: the delete's backup went, the replace has none.
  Select(Table(log), 1, 4);
  win16::InjectFailure("QDqLogReadByKey", 4);  // the edit cannot be read: skipped
  Run([&] { SendMessage(log, WM_COMMAND, 20, 0); });
  const BYTE B = LOGF_BACKUP, D = LOGF_BACKUPDELETED, R = LOGF_REMOVEBACKUP;
  EXPECT_EQ(Flags(Entries(jobs[1], 1)),
            (std::vector<BYTE>{0, B | R | LOGF_PERFORMUNDO, 0, B | D, B, 0, 0, 0}));
  EXPECT_EQ(Status(jobs[1], 1).state, LOGSTATE_UNDO | LOGSTATE_CLEANUP);
  EXPECT_EQ(Column(statusTable, 3)[0], "Cleanup");  // refreshed by 3053
  EXPECT_TRUE(Boxes().empty());
  // Again over the same rows: the marks go.
  Select(Table(log), 1, 4);
  Run([&] { SendMessage(log, WM_COMMAND, 20, 0); });
  EXPECT_EQ(Status(jobs[1], 1).state, LOGSTATE_UNDO);
  EXPECT_EQ(Column(statusTable, 3)[0], "Undo");
  // Nothing with a usable backup selected.
  Select(Table(log), 2, 3);
  Run([&] { SendMessage(log, WM_COMMAND, 20, 0); });
  EXPECT_EQ(Boxes(), (Texts{"Nothing was found to cleanup."}));
}

}  // namespace
