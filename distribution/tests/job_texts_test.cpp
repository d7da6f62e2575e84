// The texts the module shows for jobs: priority, frequency and next event,
// the cell texts by kind, the queue view's row cells and its sort.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kovgui7.h"
#include "qfd.h"
#include "win16/testing.h"

// The module's resources, linked into the test as a byte array. AsModule gives them to its task so
// that texts can be loaded by their numbers.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

// Runs `fn` in a task that holds the module's resources, as the module.
void AsModule(Session& s, const std::function<void()>& fn) {
  HTASK t = s.StartTask(
      "QFDTEST", "C:\\QORVIN\\QFDTEST.EXE",
      [&](HINSTANCE instance, HINSTANCE, char*, int) {
        // Set before the test body runs, because the module's functions find their texts through
        // this instance.
        qfdModule.instance = instance;
        fn();
        return 0;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  ASSERT_NE(t, 0);
  // Runs the task to its end, so the body has finished when AsModule returns and may refer to the
  // caller's locals. The check below fails if the task is still waiting for something.
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

// The defaults describe a job that is not held, is in row 1 and has no recipients; tests name only
// what they look at.
JOBINFO Job(const char* title, BYTE priority, BYTE frequency, DATE_REC date, TIME_REC time,
            WORD hold = 0, DWORD row = 1, DWORD recipients = 0) {
  JOBINFO j = {};
  lstrcpyn(j.title, title, sizeof j.title);
  j.priority = priority;
  j.frequency = frequency;
  j.startDate = date;
  j.startTime = time;
  j.hold = hold;
  j.rowNumber = row;
  j.recipientCount = recipients;
  j.flags1 = JOB_DEFAULT_FLAGS1;
  j.flags2 = JOB_DEFAULT_FLAGS2;
  return j;
}
// The session clock starts at 1994-06-15 09:00:00.
constexpr DATE_REC kToday = {6, 15, 94};
// Years in job dates are written as 94, so they count from 1900, unlike those in search
// definitions, which count from 1980.
constexpr DATE_REC kYesterday = {6, 14, 94};
constexpr DATE_REC kNextMonth = {7, 1, 94};

TEST(QfdJobTexts, PriorityAndFrequencyTextsAndTheirGaps) {
  Session s;
  AsModule(s, [] {
    const char* priorities[] = {"", "High", "Normal", "Low", ""};
    for (BYTE p = 0; p < 5; ++p) {
      // Filled beforehand, so that a number without a text must clear the buffer to pass; leaving
      // it alone would show "junk".
      char out[16] = "junk";
      QFD_JOBPRIORITYTOSTRING(p, sizeof out, out);
      EXPECT_STREQ(out, priorities[p]) << int(p);
    }
    const char* frequencies[] = {"Once",      "Always",       "Hourly",   "Daily",
                                 "Weekly",    "Biweekly",     "Monthly",  "Bimonthly",
                                 "Quarterly", "Semiannually", "Annually", ""};
    for (BYTE f = 0; f < 12; ++f) {
      char out[16] = "junk";
      QFD_JOBFREQUENCYTOSTRING(f, sizeof out, out);
      EXPECT_STREQ(out, frequencies[f]) << int(f);
    }
    // Four bytes leave room for three letters and the terminator, so "Quarterly" is cut to "Qua".
    char cut[4] = "xxx";
    QFD_JOBFREQUENCYTOSTRING(JOB_FREQ_QUARTERLY, sizeof cut, cut);
    EXPECT_STREQ(cut, "Qua");
  });
}

TEST(QfdJobTexts, NextEventIsTheFirstOccurrenceAfterTheSessionsNow) {
  Session s;
  AsModule(s, [] {
    struct Case {
      BYTE frequency;
      DATE_REC date;
      TIME_REC time;
      const char* expected;
    };
    // At 09:00 today's 08:00 has passed, so the daily job moves to 06/16, while one at 10:00 is
    // still due today. The monthly job started on the 31st; June has 30 days, so it falls on
    // 06/30. Once and Always have no next event, and the text is emptied.
    const Case cases[] = {
        {JOB_FREQ_ONCE, kYesterday, {8, 0, 0}, ""},
        {JOB_FREQ_ALWAYS, kYesterday, {8, 0, 0}, ""},
        {JOB_FREQ_DAILY, kYesterday, {8, 0, 0}, "06/16/1994 08:00"},
        {JOB_FREQ_DAILY, kYesterday, {10, 0, 0}, "06/15/1994 10:00"},
        {JOB_FREQ_WEEKLY, kNextMonth, {8, 0, 0}, "07/01/1994 08:00"},  // future: as it is
        {JOB_FREQ_MONTHLY, {1, 31, 94}, {8, 0, 0}, "06/30/1994 08:00"},
    };
    for (const Case& c : cases) {
      char out[QT_CELL_TEXT_SIZE] = "junk";
      QFD_JOBFILLEVENTTEXT(c.frequency, &c.date, &c.time, out);
      EXPECT_STREQ(out, c.expected) << int(c.frequency);
    }
  });
}

TEST(QfdJobTexts, CellTextByKind) {
  Session s;
  AsModule(s, [] {
    // The value is a byte vector because its length depends on the kind: four bytes for kind 1,
    // one for most others, 26 for kind 8.
    struct Case {
      WORD kind;
      std::vector<BYTE> value;
      const char* expected;
    };
    // In kind 1 the bytes 00 00 00 80 are 0x80000000, and 0x7FFFFFFF still reads Ready, so the top
    // bit alone decides. In kind 7 the highest bit with a text wins: 0x1E has bits 1 to 4 and
    // shows the text of bit 4, 0x0A that of bit 3, 0x06 that of bit 2.
    const Case cases[] = {
        {1, {0, 0, 0x00, 0x80}, "Hold"},
        {1, {0xFF, 0xFF, 0xFF, 0x7F}, "Ready"},
        {2, {1}, "High"},
        {2, {9}, ""},
        {3, {10}, "Annually"},
        {4, {1}, "Job Started"},
        {4, {7}, ""},
        {4, {14}, "Make Directory"},
        {4, {15}, ""},
        {5, {0}, "Normal"},
        {5, {3}, "Cleanup"},
        {5, {1}, "Undo"},
        {5, {4}, ""},
        {6, {1}, ""},
        {6, {4}, "Fatal"},
        {7, {0x1E}, "Perform Undo"},  // each later hit replaces the one before
        {7, {0x0A}, "Remove Backup"},
        {7, {0x06}, "Undone"},
        {7, {0x01}, ""},
        {8, std::vector<BYTE>(26, 0x11), "11111111:111111111111"},
        {9, {0}, "?"},
    };
    for (const Case& c : cases) {
      char out[64] = "junk";
      EXPECT_EQ(QFD_FORMATDATA(c.kind, c.value.data(), out, sizeof out), 0) << c.kind;
      EXPECT_STREQ(out, c.expected) << c.kind << " " << int(c.value[0]);
    }
    char untouched[4] = "abc";
    BYTE one = 1;
    // Without room or without a buffer the result is 0xFFFF. A kind it does not know is no
    // failure: that gave 0 and "?" above.
    EXPECT_EQ(QFD_FORMATDATA(2, &one, untouched, 0), 0xFFFF);
    EXPECT_STREQ(untouched, "abc");
    EXPECT_EQ(QFD_FORMATDATA(2, &one, nullptr, 10), 0xFFFF);
  });
}

TEST(QfdJobTexts, LoadStringWithoutRoomWritesNothingAndCutsToFit) {
  Session s;
  AsModule(s, [] {
    char buffer[8] = "abcdefg";
    EXPECT_EQ(QFD_LOADSTRING(3116, buffer, 0), 0);
    EXPECT_STREQ(buffer, "abcdefg");
    // A size of 5 counts the terminator, so four letters remain.
    QFD_LOADSTRING(3116, buffer, 5);
    EXPECT_STREQ(buffer, "Inst");
  });
}

// A job with its own cell buffer and the fill record that joins them. The record points into the
// object itself, so a Row must not be copied or moved: the copy would still point at the old job
// and cells.
struct Row {
  JOBINFO job;
  std::vector<BYTE> cells = std::vector<BYTE>(QFD_JOB_COLUMNS * QT_CELL_SIZE, 0);
  QT_FILLRECORD fill = {};
  explicit Row(const JOBINFO& j) : job(j) {
    fill.row = &job;
    fill.cells = cells.data();
  }
  std::string Cell(int column) const {
    // Columns count from 1, and each cell has four bytes ahead of its text. The text of column 1
    // is therefore at 4, and that of column 2 at QT_CELL_SIZE + 4.
    return reinterpret_cast<const char*>(&cells[size_t(column - 1) * QT_CELL_SIZE + 4]);
  }
};

TEST(QfdJobTable, RowCellsAsTheViewShowsThem) {
  Session s;
  AsModule(s, [] {
    // Row 7 is padded to three digits, while 123456 further down shows that longer numbers are not
    // cut. The start is yesterday at 08:00, so at 09:00 today the next daily event is tomorrow's.
    Row held(Job("Install editor", JOB_PRIORITY_HIGH, JOB_FREQ_DAILY, kYesterday, {8, 0, 0},
                 JOBHOLD_ONHOLD, 7, 70000));
    EXPECT_EQ(QfdFillJobRow(&held.fill), 1);
    EXPECT_EQ(held.Cell(1), "007");
    EXPECT_EQ(held.Cell(2), "Install editor");
    EXPECT_EQ(held.Cell(3), "Hold");
    EXPECT_EQ(held.Cell(4), "High");
    EXPECT_EQ(held.Cell(5), "Daily");
    EXPECT_EQ(held.Cell(6), "06/14/1994 08:00");
    EXPECT_EQ(held.Cell(7), "06/16/1994 08:00");
    EXPECT_EQ(held.Cell(8), "70000");  // 32 bits, not its low word

    Row ready(Job("Once", JOB_PRIORITY_LOW, JOB_FREQ_ONCE, kToday, {9, 0, 0}, 0, 123456));
    EXPECT_EQ(QfdFillJobRow(&ready.fill), 1);
    EXPECT_EQ(ready.Cell(1), "123456");
    EXPECT_EQ(ready.Cell(3), "Ready");
    // A job that runs once has no next event, so its cell is empty even though it starts today.
    EXPECT_EQ(ready.Cell(7), "");

    Row none(Job("x", 1, 0, kToday, {9, 0, 0}));
    none.fill.row = nullptr;
    // Offset 4 is the first letter of column 1. The mark must still be there afterwards: without a
    // job the fill returns 0 and writes no cell.
    none.cells[4] = 'k';
    EXPECT_EQ(QfdFillJobRow(&none.fill), 0);
    EXPECT_EQ(none.Cell(1), "k");
  });
}

TEST(QfdJobTable, SortComparesEachColumnAsTheViewShowsIt) {
  Session s;
  AsModule(s, [] {
    // a before b in every row of the table.
    struct Case {
      DWORD column;
      JOBINFO a, b;
    };
    // Column 3 goes by the hold bit, Ready first, although "Hold" would come first as text.
    // Columns 4 and 5 go by text. Column 6 compares the date before the time. In column 7 a job
    // without a next event comes first, even if it starts next month. In column 8 the low words of
    // 65535 and 65536 would give the opposite order.
    const Case cases[] = {
        {1, Job("x", 2, 0, kToday, {9, 0, 0}, 0, 1), Job("x", 2, 0, kToday, {9, 0, 0}, 0, 2)},
        {2, Job("Alpha", 2, 0, kToday, {9, 0, 0}), Job("Beta", 2, 0, kToday, {9, 0, 0})},
        {3, Job("x", 2, 0, kToday, {9, 0, 0}, 0), Job("x", 2, 0, kToday, {9, 0, 0}, 0x8000)},
        {4, Job("x", JOB_PRIORITY_HIGH, 0, kToday, {9, 0, 0}),
         Job("x", JOB_PRIORITY_LOW, 0, kToday, {9, 0, 0})},
        {4, Job("x", JOB_PRIORITY_LOW, 0, kToday, {9, 0, 0}),
         Job("x", JOB_PRIORITY_NORMAL, 0, kToday, {9, 0, 0})},  // by text, not by rank
        {5, Job("x", 2, JOB_FREQ_DAILY, kToday, {9, 0, 0}),
         Job("x", 2, JOB_FREQ_HOURLY, kToday, {9, 0, 0})},
        {6, Job("x", 2, 0, kYesterday, {23, 0, 0}), Job("x", 2, 0, kToday, {1, 0, 0})},
        // daily from yesterday 10:00 is next at today 10:00; weekly from
        // next month's first at 08:00 is then
        {7, Job("x", 2, JOB_FREQ_DAILY, kYesterday, {10, 0, 0}),
         Job("x", 2, JOB_FREQ_WEEKLY, kNextMonth, {8, 0, 0})},
        {7, Job("x", 2, JOB_FREQ_HOURLY, kYesterday, {8, 0, 0}),  // today 10:00
         Job("x", 2, JOB_FREQ_DAILY, kYesterday, {8, 0, 0})},     // tomorrow 08:00
        {7, Job("x", 2, JOB_FREQ_ONCE, kNextMonth, {8, 0, 0}),
         Job("x", 2, JOB_FREQ_DAILY, kYesterday, {8, 0, 0})},
        {8, Job("x", 2, 0, kToday, {9, 0, 0}, 0, 1, 65535),
         Job("x", 2, 0, kToday, {9, 0, 0}, 0, 1, 65536)},
    };
    for (const Case& c : cases) {
      Row a(c.a), b(c.b);
      EXPECT_LT(MAINTABLESORT(0, &a.fill, &b.fill, c.column), 0) << c.column;
      // The swapped call must give the opposite sign; a comparison that always answered "less"
      // would pass the first check alone.
      EXPECT_GT(MAINTABLESORT(0, &b.fill, &a.fill, c.column), 0) << c.column;
    }
    // Equal numbers never compare as 0; columns outside 1-8 and missing
    // rows always do.
    Row a(Job("x", 2, 0, kToday, {9, 0, 0})), b(Job("x", 2, 0, kToday, {9, 0, 0}));
    for (DWORD column : {1u, 3u, 8u}) EXPECT_EQ(MAINTABLESORT(0, &a.fill, &b.fill, column), 1);
    // 0x10001 has 1 in its low word, so it would pass for column 1 if the number were cut to 16
    // bits.
    for (DWORD column : {0u, 9u, 0x10001u})
      EXPECT_EQ(MAINTABLESORT(0, &a.fill, &b.fill, column), 0);
    // A fill record with no job behind it, as its row is null.
    QT_FILLRECORD empty = {};
    EXPECT_EQ(MAINTABLESORT(0, &a.fill, &empty, 1), 0);
  });
}

}  // namespace

namespace {

// The queue view's rows in a real table window: enumeration numbers them,
// the cells come from the fill request, the sort from MAINTABLESORT.
LRESULT FillingView(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The table asks its view for the cells of a row; the answer is the result of QfdFillJobRow, so
  // the texts shown are the module's own. All other messages get the default handling.
  if (m == QGTBL_MSG_FILLROW) return QfdFillJobRow(reinterpret_cast<QT_FILLRECORD*>(l));
  return DefWindowProc(h, m, w, l);
}

TEST(QfdJobTable, EnumeratedRowsAreNumberedAndSortByTheirShownText) {
  Session s;
  AsModule(s, [] {
    // The table's window class has to exist before a table can be created below.
    ASSERT_TRUE(KovGuiRegisterControls());
    QfdLoadJobColumns();
    WNDCLASS wc = {};
    wc.lpfnWndProc = FillingView;
    wc.hInstance = qfdModule.instance;
    wc.lpszClassName = "QfdTestView";
    RegisterClass(&wc);
    HWND view = CreateWindow("QfdTestView", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0,
                             qfdModule.instance, nullptr);
    // Cleared so that the row counter starts at 0; the enumeration counts it up.
    QFDDATA data = {};
    data.table = KovGuiCreateTableWindow(view, 0x4000, 0x01DB, 1, 0, nullptr);
    ASSERT_NE(data.table, 0);
    // The view is named as the window that receives the fill requests, so it has to exist by now.
    ASSERT_TRUE(
        KovGuiTableViewOpen(data.table, "C:\\Q.DST", QFD_TABLE_JOBS, view, nullptr, 0, 0, 0, 2, 0));
    std::vector<JOBINFO> jobs = {
        Job("Normal weekly", JOB_PRIORITY_NORMAL, JOB_FREQ_WEEKLY, kNextMonth, {8, 0, 0}),
        Job("High daily", JOB_PRIORITY_HIGH, JOB_FREQ_DAILY, kYesterday, {10, 0, 0}),
        Job("Low once", JOB_PRIORITY_LOW, JOB_FREQ_ONCE, kToday, {9, 0, 0}, JOBHOLD_ONHOLD),
    };
    // Taken by reference, so the callback gets the element in the vector and not a loop copy that
    // ends with each pass. All three jobs arrive with row number 1, so the 001 to 003 checked
    // below come from the enumeration.
    for (JOBINFO& j : jobs) EXPECT_EQ(QFDENUMJOBSCALLBACK(1, &j, JOBINFO_SIZE, LPARAM(&data)), 0);
    // A missing record and missing view data are both refused with 0xFFFF, and neither moves the
    // counter, which stays at 3.
    EXPECT_EQ(QFDENUMJOBSCALLBACK(1, nullptr, 0, LPARAM(&data)), 0xFFFF);
    EXPECT_EQ(QFDENUMJOBSCALLBACK(1, &jobs[0], 0, 0), 0xFFFF);
    EXPECT_EQ(data.rowCounter, 3u);
    EXPECT_EQ(SendMessage(data.table, LB_GETCOUNT, 0, 0), 3);

    // Reads one column from top to bottom in the table's present order, so the same helper shows
    // the numbering and the result of a sort.
    auto column = [&](WORD c) {
      std::vector<std::string> texts;
      for (DWORD r = 0; r < 3; ++r) {
        char text[QT_CELL_TEXT_SIZE];
        KovGuiTableGetCellText(data.table, r, c, text, sizeof text);
        texts.push_back(text);
      }
      return texts;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(column(1), (Texts{"001", "002", "003"}));
    EXPECT_EQ(column(3), (Texts{"Ready", "Ready", "Hold"}));
    struct Sorted {
      WORD column;
      Texts titles;
    };
    // Each sort starts from the order the one before it left. Column 3 has two rows that are
    // equally Ready, so their order is not settled by the column itself; keep this in mind when
    // rows are moved or added here.
    const Sorted sorts[] = {
        {4, {"High daily", "Low once", "Normal weekly"}},  // by text
        {5, {"High daily", "Low once", "Normal weekly"}},  // Daily, Once, Weekly
        {6, {"High daily", "Low once", "Normal weekly"}},
        {7, {"Low once", "High daily", "Normal weekly"}},  // once first, then by next event
        {3, {"High daily", "Normal weekly", "Low once"}},  // held last
        {1, {"Normal weekly", "High daily", "Low once"}},  // the enumeration's order
        {2, {"High daily", "Low once", "Normal weekly"}},
    };
    for (const Sorted& sort : sorts) {
      SendMessage(data.table, QGTBL_MSG_SORT, sort.column, 0);
      EXPECT_EQ(column(2), sort.titles) << sort.column;
    }
    // The Next Event cells agree with the order of column 7.
    SendMessage(data.table, QGTBL_MSG_SORT, 7, 0);
    // The loop ended with column 2, so column 7 is sorted again before its cells are read.
    EXPECT_EQ(column(7), (Texts{"", "06/15/1994 10:00", "07/01/1994 08:00"}));
    DestroyWindow(view);  // the rows are the caller's here: nothing is freed
  });
}

}  // namespace

namespace {

// The queue window's procedure on a window of its class, with a table of
// rows and a data source: the console's questions and the enabling.
TEST(QfdQueueWindow, EnablingFollowsTheSelectedRange) {
  Session s;
  AsModule(s, [] {
    ASSERT_TRUE(KovGuiRegisterControls());
    // Has to come before the window is created, since it makes the window class available.
    QFD_MDIINIT();
    HWND view = CreateWindow(QFD_MDICLASS, "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 300, 0, 0,
                             qfdModule.instance, nullptr);
    ASSERT_NE(view, 0);
    // On the heap and not a local, because the window frees the record when it is destroyed.
    // Zeroed, as only the path and the table are set here.
    auto* data = static_cast<QFDDATA*>(calloc(1, sizeof(QFDDATA)));
    lstrcpy(data->path, "c:\\qorvin\\data\\qadmin.dst");
    data->table = KovGuiCreateTableWindow(view, 0x4000, 0x01DB, 1, QFD_BUTTONS,
                                          reinterpret_cast<const KOVTABLEBUTTON*>(qfdButtons));
    ASSERT_NE(data->table, 0);
    // From here on the window procedure can find its record; the messages sent below depend on it.
    QAutilSetWindowData(view, LPARAM(data));
    SendMessage(data->table, QGTBL_MSG_SETDATASOURCE, 0, 1);
    JOBINFO jobs[3] = {Job("a", 2, 0, kToday, {9, 0, 0}), Job("b", 2, 0, kToday, {9, 0, 0}),
                       Job("c", 2, 0, kToday, {9, 0, 0})};
    // The table receives the address of each job, so the array is declared outside the loop and
    // lives until the window is gone.
    for (JOBINFO& j : jobs) SendMessage(data->table, QGTBL_MSG_ADDROW, 0, LPARAM(&j));

    char title[64];
    // The directory is dropped and the name put in capitals: ten characters for QADMIN.DST and
    // three for the separator make 13.
    EXPECT_EQ(SendMessage(view, QCON_MSG_GETTITLE, 0, LPARAM(title)), 13);
    EXPECT_STREQ(title, "QADMIN.DST - ");
    CHILDMENURECORD menu = {};
    EXPECT_EQ(SendMessage(view, QCON_MSG_GETCHILDMENU, 0, LPARAM(&menu)), 1);
    EXPECT_STREQ(menu.text, "&Distribute");
    EXPECT_EQ(SendMessage(view, QCON_MSG_SELECTALL, 0, 0), 0);

    char caption[16];
    GetWindowText(GetDlgItem(data->table, 17), caption, sizeof caption);
    EXPECT_STREQ(caption, "Log");
    struct Case {
      UINT message;
      WPARAM wParam;
      LPARAM lParam;
      WORD editMask;
      bool del, modify, hold, log;
    };
    // With nothing selected only bit 1 is set, which is 2. One row adds bits 2 and 3 for 14. The
    // range of three rows drops bit 2 again for 10, and leaves delete as the only one of the four
    // buttons enabled.
    const Case cases[] = {
        {LB_SETCURSEL, WPARAM(-1), 0, 1 << 1, false, false, false, false},
        {LB_SETCURSEL, 1, 0, 1 << 1 | 1 << 2 | 1 << 3, true, true, true, true},
        {LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 2), 1 << 1 | 1 << 3, true, false, false, false},
    };
    for (const Case& c : cases) {
      SendMessage(data->table, c.message, c.wParam, c.lParam);
      SendMessage(view, 2028, 0, 0);  // the buttons are brought up to date
      // The mask for 1 follows the selection, while those for 2 and 0 must be the same in every
      // row of the table.
      EXPECT_EQ(SendMessage(view, QCON_MSG_GETENABLEMASK, 1, 0), c.editMask) << c.wParam;
      EXPECT_EQ(SendMessage(view, QCON_MSG_GETENABLEMASK, 2, 0), 1 << 3);
      EXPECT_EQ(SendMessage(view, QCON_MSG_GETENABLEMASK, 0, 0), 0);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(data->table, 12)), c.del) << c.wParam;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(data->table, 11)), c.modify) << c.wParam;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(data->table, 15)), c.hold) << c.wParam;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(data->table, 17)), c.log) << c.wParam;
      // Buttons 10 and 13 need no selection, so they stay enabled even in the first row.
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(data->table, 10)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(data->table, 13)));
    }
    HMENU popup = CreatePopupMenu();
    // Items are added enabled, so any that are grey later were greyed by the view when the popup
    // was announced to it.
    for (UINT id : {2015u, 2017u, 2014u, 2019u, 2020u, 2022u})
      AppendMenu(popup, MF_STRING, id, "x");
    // Goes back from the range to a single row, which the expectations below rest on.
    SendMessage(data->table, LB_SETCURSEL, 0, 0);
    SendMessage(view, QCON_MSG_INITCHILDPOPUP, WPARAM(popup), 2000);
    for (UINT id : {2015u, 2017u, 2022u})
      EXPECT_FALSE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    for (UINT id : {2014u, 2019u, 2020u})
      EXPECT_TRUE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    DestroyMenu(popup);
    DestroyWindow(view);  // frees the record and the table with it
    EXPECT_FALSE(IsWindow(view));
    // Comes after the window is destroyed, so that no window of the class is left when the module
    // closes it down.
    QFD_MDIDONE();
  });
}

}  // namespace
