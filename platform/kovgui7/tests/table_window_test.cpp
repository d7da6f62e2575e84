// The table window: one contiguous selection, the stable sort, rows handed
// back to their owner once each, the reload requests and the button bar.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

// A row record: a key to sort by and a name the parent fills in as text.
struct Record {
  int key;
  std::string name;
};

// Keyed by name, so rows whose notices are to be told apart need different names.
std::map<std::string, int> g_freed;  // record name -> WM_DELETEITEM count
int g_reloads = 0;
bool g_watchStyles = false;
LPARAM g_stylesSent = 0;
int g_stylesAtParent = 0;

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case QGTBL_MSG_FILLROW: {
      // Tested before the cast below, since a styles value taken for a KOVTABLEFILL pointer would
      // be read as an address.
      if (g_watchStyles && l == g_stylesSent) {  // a table's styles, passed on by mistake
        ++g_stylesAtParent;
        return 0;
      }
      // The cells lie one after another, KOVTABLE_CELL_SIZE apart, each with its text at
      // KOVTABLE_CELL_TEXT. The first holds the name (column 1), the second the key in decimal
      // (column 2).
      auto* fill = reinterpret_cast<KOVTABLEFILL*>(l);
      auto* r = static_cast<Record*>(fill->row);
      lstrcpy(reinterpret_cast<char*>(fill->cells + KOVTABLE_CELL_TEXT), r->name.c_str());
      snprintf(reinterpret_cast<char*>(fill->cells + KOVTABLE_CELL_SIZE + KOVTABLE_CELL_TEXT), 16,
               "%d", r->key);
      return 1;
    }
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(l);
      auto* r = reinterpret_cast<Record*>(d->itemData);
      // Counted before the delete, because the name is read from the record itself.
      ++g_freed[r->name];
      delete r;  // a second notice would free it twice (the sanitizer build sees it)
      return 1;
    }
    case QGTBL_MSG_RELOAD:
      // Only counted: no rows are loaded in answer, so the tables hold just what a test adds.
      ++g_reloads;
      return 0;
  }
  return kovguitest::ParentProc(h, m, w, l);
}

// Equal keys give 0, which leaves their order to the sort; the stability test rests on that.
// Comparing instead of subtracting cannot overflow.
int ByKey(HWND, const KOVTABLEFILL* a, const KOVTABLEFILL* b, DWORD) {
  int ka = static_cast<Record*>(a->row)->key, kb = static_cast<Record*>(b->row)->key;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

struct TableWindowTest : ::testing::Test {
  // Declared before host, which is built from it: members are constructed in this order and
  // destroyed in reverse.
  Session s;
  HostTask host{s, ViewProc};
  HWND table = 0;
  void SetUp() override {
    // These globals outlive a test, so each starts from zero here. g_stylesSent needs no reset, as
    // it is read only while g_watchStyles is on.
    g_freed.clear();
    g_reloads = 0;
    g_watchStyles = false;
    g_stylesAtParent = 0;
    host.Run([&] {
      ASSERT_TRUE(KovGuiRegisterControls());
      // Zeroed, so a column has no sort or paint procedure unless one is set below; only column 2
      // can be sorted.
      KOVTABLECOLUMN columns[2] = {};
      strcpy(columns[0].caption, "Name");
      columns[0].column = 1;
      strcpy(columns[1].caption, "Key");
      columns[1].column = 2;
      columns[1].sort = ByKey;
      ASSERT_TRUE(KovGuiRegisterTableColumns("Test_Table", columns, 2));
      // The ids 10 and 17 are what the button test looks up with GetDlgItem and expects back in
      // the command.
      KOVTABLEBUTTON buttons[2] = {{"Add", 10, 70, 20, 0}, {"Log", 17, 70, 20, 0}};
      table = KovGuiCreateTableWindow(host.parent(), 0x4000, 0x01DB, 1, 2, buttons);
      ASSERT_NE(table, 0);
      ASSERT_TRUE(
          KovGuiTableViewOpen(table, "C:\\X", "Test_Table", host.parent(), nullptr, 0, 0, 0, 2, 0));
    });
  }
  void Add(std::initializer_list<std::pair<int, const char*>> rows) {
    host.Run([&] {
      // Each record is handed over with the message: the table keeps it as the row, and ViewProc
      // deletes it when WM_DELETEITEM brings it back. The tests must not delete one themselves.
      for (auto& [key, name] : rows)
        SendMessage(table, QGTBL_MSG_ADDROW, 0, LPARAM(new Record{key, name}));
    });
  }
  // Reads column 1 of the rows from top to bottom, so the result shows the table's present order.
  // Rows count from 0, columns from 1.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    host.Run([&] {
      LRESULT n = SendMessage(table, LB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i) {
        char text[64];
        KovGuiTableGetCellText(table, DWORD(i), 1, text, sizeof text);
        names.push_back(text);
      }
    });
    return names;
  }
};

TEST_F(TableWindowTest, OpeningPostsOneReloadAndRefreshAsksAgain) {
  // This one comes from the open in SetUp. It is posted, not sent, so it is looked for after that
  // Run has ended.
  EXPECT_EQ(g_reloads, 1);
  host.Run([&] { SendMessage(table, QGTBL_MSG_REFRESH, 0, 0); });
  EXPECT_EQ(g_reloads, 2);
}

// Each step's resulting range: first, last, count and current row.
TEST_F(TableWindowTest, TheSelectionIsAlwaysOneRangeHoldingTheCurrentRow) {
  Add({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}});
  struct Step {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD first, last, count, current;
  };
  // With nothing selected the range reads first 0, last 0xFFFFFFFF, so that last - first + 1 wraps
  // round to a count of 0.
  const DWORD none = 0xFFFFFFFF;
  // The steps build on each other and cannot be reordered. LB_SELITEMRANGE with its ends swapped
  // (4, 3) gives rows 3 to 4; deleting row 0 moves them to 2 to 3, and deleting row 3 leaves 2
  // alone. Three rows are then left, so "all on" ends at 2 and LB_SETCURSEL with 9 is past the end
  // and clears the selection.
  const Step steps[] = {
      {0, 0, 0, 0, none, 0, none},  // nothing selected yet
      {LB_SETCURSEL, 2, 0, 2, 2, 1, 2},
      {LB_SETSEL, TRUE, 4, 2, 4, 3, 4},  // extends, never a second range
      {LB_SETSEL, TRUE, 0, 0, 4, 5, 0},
      {LB_SETSEL, FALSE, 3, 0, 2, 3, 0},  // cut before the row
      {LB_SETSEL, FALSE, 0, 1, 2, 2, 1},  // the first row leaves the rest
      {LB_SELITEMRANGE, TRUE, MAKELPARAM(4, 3), 3, 4, 2, 3},
      {LB_DELETESTRING, 0, 0, 2, 3, 2, 2},  // the range keeps its rows
      {LB_DELETESTRING, 3, 0, 2, 2, 1, 2},
      {LB_SETSEL, FALSE, 0xFFFF, 0, none, 0, none},  // all off
      {LB_SETSEL, TRUE, 0xFFFF, 0, 2, 3, 0},         // all on
      {LB_SETCURSEL, WPARAM(-1), 0, 0, none, 0, none},
      {LB_SETCURSEL, 9, 0, 0, none, 0, none},
  };
  host.Run([&] {
    for (const Step& st : steps) {
      // Message 0 marks the first step, which only reads the state the table starts in.
      if (st.message) SendMessage(table, st.message, st.wParam, st.lParam);
      DWORD first = DWORD(SendMessage(table, QGTBL_MSG_GETRANGEFIRST, 0, 0));
      DWORD last = DWORD(SendMessage(table, QGTBL_MSG_GETRANGELAST, 0, 0));
      EXPECT_EQ(first, st.first) << st.message << " " << st.wParam;
      EXPECT_EQ(last, st.last) << st.message << " " << st.wParam;
      // Computed in DWORD so that the empty range wraps to 0 as well; the table's own count is
      // then held against the same number.
      EXPECT_EQ(DWORD(last - first + 1), st.count);
      EXPECT_EQ(DWORD(SendMessage(table, LB_GETSELCOUNT, 0, 0)), st.count);
      EXPECT_EQ(DWORD(SendMessage(table, QGTBL_MSG_GETCURRENTROW, 0, 0)), st.current);
    }
  });
}

TEST_F(TableWindowTest, SortIsStableAndASingleSelectionFollowsItsRow) {
  // Two keys shared by five rows: sorting by key must put b, d (key 0) before a, c, e (key 1),
  // each group in the order it was added.
  Add({{1, "a"}, {0, "b"}, {1, "c"}, {0, "d"}, {1, "e"}});
  host.Run([&] {
    SendMessage(table, LB_SETCURSEL, 2, 0);  // "c"
    SendMessage(table, QGTBL_MSG_SORT, 2, 0);
    // "c" was at row 2 and is fourth after the sort, so the current row must have moved to 3 with
    // it.
    EXPECT_EQ(SendMessage(table, QGTBL_MSG_GETCURRENTROW, 0, 0), 3);
  });
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
  host.Run([&] {
    SendMessage(table, QGTBL_MSG_SORT, 1, 0);  // no sort procedure: unchanged
    SendMessage(table, QGTBL_MSG_SORT, 7, 0);  // no such column
  });
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
  char key[8];
  // Row 0 is now "b", whose key 0 ViewProc wrote as text into the second cell.
  host.Run([&] { EXPECT_EQ(KovGuiTableGetCellText(table, 0, 2, key, sizeof key), 1); });
  EXPECT_STREQ(key, "0");
}

TEST_F(TableWindowTest, EveryRowGoesBackToItsOwnerOnce) {
  Add({{1, "a"}, {2, "b"}, {3, "c"}});
  // The answer is the number of rows left, 2 of 3.
  host.Run([&] { EXPECT_EQ(SendMessage(table, LB_DELETESTRING, 1, 0), 2); });
  EXPECT_EQ(g_freed.size(), 1u);
  host.Run([&] {
    // Only rows 0 and 1 are left, so row 5 is refused and nothing is handed back for it.
    EXPECT_EQ(SendMessage(table, LB_DELETESTRING, 5, 0), LB_ERR);
    SendMessage(table, LB_RESETCONTENT, 0, 0);
    // The second reset finds an empty table and must not send the notices again.
    SendMessage(table, LB_RESETCONTENT, 0, 0);
  });
  EXPECT_EQ(g_freed.size(), 3u);
  Add({{4, "d"}, {5, "e"}});
  // Destroyed with two rows still in it: these have to come back through WM_DELETEITEM too.
  host.Run([&] { DestroyWindow(table); });
  EXPECT_EQ(g_freed.size(), 5u);
  // The size counts different names only; this loop is what catches a row handed back twice.
  for (auto& [name, count] : g_freed) EXPECT_EQ(count, 1) << name;
}

TEST_F(TableWindowTest, ButtonsAreChildrenWhoseCommandsReachTheView) {
  // The list belongs to the fixture's namespace, not to this test class, so earlier commands are
  // dropped before counting.
  kovguitest::g_commands.clear();
  host.Run([&] {
    HWND add = GetDlgItem(table, 10);
    HWND log = GetDlgItem(table, 17);
    ASSERT_NE(add, 0);
    ASSERT_NE(log, 0);
    char text[16];
    GetWindowText(log, text, sizeof text);
    EXPECT_STREQ(text, "Log");
    // The table is the buttons' parent and gets their WM_COMMAND first; the entry in g_commands
    // shows that it passed the command on. The 16-bit packing has the id in wParam, the button and
    // the notification code in lParam.
    SendMessage(table, WM_COMMAND, 10, MAKELPARAM(add, BN_CLICKED));  // as the button sends it
  });
  ASSERT_EQ(kovguitest::g_commands.size(), 1u);
  EXPECT_EQ(kovguitest::g_commands[0].id, 10);
  host.Run([&] {
    EXPECT_EQ(SendMessage(table, QGTBL_MSG_HASDATASOURCE, 0, 0), 0);
    SendMessage(table, QGTBL_MSG_SETDATASOURCE, 0, 0x12345);
    EXPECT_NE(SendMessage(table, QGTBL_MSG_HASDATASOURCE, 0, 0), 0);
    // 0x12345 does not fit in 16 bits, so a value cut to a WORD on the way would read back as
    // 0x2345.
    EXPECT_EQ(SendMessage(table, QGTBL_MSG_GETDATASOURCE, 0, 0), 0x12345);
  });
}

// A text longer than its column is cut at the column's edge: nothing is
// drawn on the line between two columns, in the headings or the rows.
TEST_F(TableWindowTest, TextsStayInsideTheirColumns) {
  Add({{1, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}, {2, "short"}});
  int inked = 0, inkedInColumn = 0;
  host.Run([&] {
    // Without row numbers and grid lines, column 1 ends at pixel 199.
    SendMessage(table, QGTBL_MSG_SETSTYLES, 0,
                MAKELPARAM(0, KOVTBLSTYLE_GIVEN | KOVTBLSTYLE_NOROWNUMBERS | KOVTBLSTYLE_NOGRID));
    MoveWindow(table, 0, 0, 400, 200, TRUE);
    // Paints before the pixels are read; without it the changes could still be waiting for a
    // WM_PAINT.
    UpdateWindow(table);
    HDC dc = GetDC(table);
    // The bottom right corner of the 400 by 200 window, far from the two rows' texts, stands for
    // the background.
    COLORREF paper = GetPixel(dc, 399, 199);
    for (int y = 0; y < 200; ++y) {
      inked += GetPixel(dc, 199, y) != paper;  // the last pixel of column 1
      // The control for the line above: pixel 150 lies within column 1, so ink there proves that
      // zero at 199 does not come from an unpainted table.
      inkedInColumn += GetPixel(dc, 150, y) != paper;
    }
    ReleaseDC(table, dc);
  });
  EXPECT_GT(inkedInColumn, 0);  // the long text is there
  EXPECT_EQ(inked, 0);
}

// Enters the host with a Run of its own, so the tests call it between their Run blocks and not
// inside one.
KOVTABLELOOK LookOf(HostTask& host, HWND table) {
  KOVTABLELOOK look = {};
  host.Run([&] { EXPECT_TRUE(KovGuiTableGetLook(table, &look)); });
  return look;
}

// The styles' high word: without the "given" bit the defaults, whatever
// else it holds.
TEST_F(TableWindowTest, StylesSetTheLookAndNeverReachTheParent) {
  // In the high word 0x0008 is the "given" bit: 0xA1C80000 switches everything over, while
  // 0xA1C00000, which lacks only that bit, leaves the defaults. With it, 0x0040 turns row numbers
  // off, 0x0100 grid lines off, 0x8000 spreadsheet selection off and 0x2000 marking on. The last
  // case fills the low word, which changes none of the four.
  struct Case {
    DWORD styles;
    bool rowNumbers, gridLines, spreadsheet, markIndexed;
  } cases[] = {
      {0x00000000, true, true, true, false},   {0x00880000, true, true, true, false},
      {0x00C80000, false, true, true, false},  {0x01880000, true, false, true, false},
      {0x80880000, true, true, false, false},  {0x20880000, true, true, true, true},
      {0xA1C80000, false, false, false, true}, {0xA1C00000, true, true, true, false},
      {0x0088FFFF, true, true, true, false},
  };
  g_watchStyles = true;
  for (const Case& c : cases) {
    // Set before the send, because ViewProc compares lParam with it while the message is still
    // under way.
    g_stylesSent = LPARAM(c.styles);
    host.Run([&] { EXPECT_EQ(SendMessage(table, QGTBL_MSG_SETSTYLES, 0, LPARAM(c.styles)), 0); });
    KOVTABLELOOK look = LookOf(host, table);
    // The value is kept whole, even where the look falls back to the defaults.
    EXPECT_EQ(look.styles, c.styles);
    EXPECT_EQ(look.rowNumbers != 0, c.rowNumbers) << std::hex << c.styles;
    EXPECT_EQ(look.gridLines != 0, c.gridLines) << std::hex << c.styles;
    EXPECT_EQ(look.spreadsheet != 0, c.spreadsheet) << std::hex << c.styles;
    EXPECT_EQ(look.markIndexed != 0, c.markIndexed) << std::hex << c.styles;
  }
  EXPECT_EQ(g_stylesAtParent, 0);
  // An open hands its styles over as well.
  host.Run([&] {
    ASSERT_TRUE(KovGuiTableViewOpen(table, "C:\\X", "Test_Table", host.parent(), nullptr, 0, 0, 0,
                                    2, 0x00C80000));
  });
  // The loop's last styles had row numbers on, so finding them off shows that the open's own
  // styles took effect.
  EXPECT_FALSE(LookOf(host, table).rowNumbers);
}

// Shift-click extends the range only with spreadsheet selection.
TEST_F(TableWindowTest, WithoutSpreadsheetSelectionAClickSelectsOneRow) {
  Add({{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
  // 0 leaves the default, spreadsheet selection on; 0x80880000 turns it off.
  for (DWORD styles : {DWORD(0), DWORD(0x80880000)}) {
    DWORD first = 0, last = 0;
    host.Run([&] {
      SendMessage(table, QGTBL_MSG_SETSTYLES, 0, LPARAM(styles));
      RECT r1, r3;
      // The click points are taken from the table's own row rectangles, so the test does not
      // depend on the heights of the bar, header or rows.
      SendMessage(table, LB_GETITEMRECT, 1, LPARAM(&r1));
      SendMessage(table, LB_GETITEMRECT, 3, LPARAM(&r3));
      SendMessage(table, WM_LBUTTONDOWN, 0, MAKELPARAM(20, r1.top + 2));
      // The plain click has selected row 1. With shift, row 3 makes the range 1 to 3 in
      // spreadsheet mode, and 3 to 3 without it.
      SendMessage(table, WM_LBUTTONDOWN, MK_SHIFT, MAKELPARAM(20, r3.top + 2));
      first = DWORD(SendMessage(table, QGTBL_MSG_GETRANGEFIRST, 0, 0));
      last = DWORD(SendMessage(table, QGTBL_MSG_GETRANGELAST, 0, 0));
    });
    EXPECT_EQ(first, styles ? 3u : 1u) << std::hex << styles;
    EXPECT_EQ(last, 3u) << std::hex << styles;
  }
}

// Row numbers in a first column and grid lines under the rows are drawn
// as the styles say. Names are empty, so only the numbers ink the left edge.
TEST_F(TableWindowTest, RowNumbersAndGridLinesAreDrawnAsTheStylesSay) {
  Add({{1, ""}, {2, ""}});
  struct Case {
    DWORD styles;
    bool numbers, grid;
  } cases[] = {{0, true, true},
               {0x00C80000, false, true},
               {0x01880000, true, false},
               {0x01C80000, false, false}};
  for (const Case& c : cases) {
    int numberInk = 0, gridInk = 0;
    host.Run([&] {
      MoveWindow(table, 0, 0, 400, 200, TRUE);
      SendMessage(table, QGTBL_MSG_SETSTYLES, 0, LPARAM(c.styles));
      UpdateWindow(table);
      RECT row;
      SendMessage(table, LB_GETITEMRECT, 0, LPARAM(&row));
      HDC dc = GetDC(table);
      COLORREF paper = GetPixel(dc, 399, 199);
      // Stops one line short of the row's bottom, because the grid line runs there and would count
      // as number ink.
      for (int y = row.top; y < row.bottom - 1; ++y)
        for (int x = 0; x < 12; ++x) numberInk += GetPixel(dc, x, y) != paper;
      // Fifty pixels along the row's last line: a solid line inks all 50, so the exact count below
      // also fails a broken one.
      for (int x = 300; x < 350; ++x) gridInk += GetPixel(dc, x, row.bottom - 1) != paper;
      ReleaseDC(table, dc);
    });
    EXPECT_EQ(numberInk > 0, c.numbers) << std::hex << c.styles;
    EXPECT_EQ(gridInk, c.grid ? 50 : 0) << std::hex << c.styles;
  }
}

// The heading and data fonts as the Fonts page hands them over: kept,
// and the header and rows take their heights, so that a click lands on
// the row drawn there.
TEST_F(TableWindowTest, FontMessagesSetTheFontsAndTheRowHeightFollows) {
  Add({{1, "a"}, {2, "b"}, {3, "c"}});
  // Kept for the end of the test, where font 0 must bring exactly these heights back.
  KOVTABLELOOK before = LookOf(host, table);
  EXPECT_EQ(before.headingFont, 0);
  EXPECT_EQ(before.dataFont, 0);
  HFONT heading = 0, data = 0;
  TEXTMETRIC th = {}, td = {};
  RECT row2 = {};
  host.Run([&] {
    heading = CreateFont(-20, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    data = CreateFont(-24, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    // The expected heights are measured on the table's own DC. The DC's former font is selected
    // back before the release, so neither new font stays in use there.
    HDC dc = GetDC(table);
    HGDIOBJ old = SelectObject(dc, heading);
    GetTextMetrics(dc, &th);
    SelectObject(dc, data);
    GetTextMetrics(dc, &td);
    SelectObject(dc, old);
    ReleaseDC(table, dc);
    SendMessage(table, QGTBL_MSG_SETHEADINGFONT, WPARAM(heading), 1);
    SendMessage(table, QGTBL_MSG_SETDATAFONT, WPARAM(data), 1);
    SendMessage(table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
    SendMessage(table, LB_GETITEMRECT, 2, LPARAM(&row2));
    // One pixel below the top of row 2 as the table reports it. If clicks were still resolved with
    // the old, smaller heights, this point would fall on another row or past the last.
    SendMessage(table, WM_LBUTTONDOWN, 0, MAKELPARAM(20, row2.top + 1));
  });
  KOVTABLELOOK look = LookOf(host, table);
  EXPECT_EQ(look.headingFont, heading);
  EXPECT_EQ(look.dataFont, data);
  EXPECT_EQ(look.headerHeight, th.tmHeight + 4);
  // The row needs room for the font's external leading and 2 pixels more; the header takes 4
  // pixels and no leading.
  EXPECT_EQ(look.rowHeight, td.tmHeight + td.tmExternalLeading + 2);
  EXPECT_GT(look.rowHeight, before.rowHeight);
  EXPECT_EQ(row2.bottom - row2.top, look.rowHeight);
  // Two full rows lie above row 2, below the 24 pixels of the bar and the header.
  EXPECT_EQ(row2.top, 24 + look.headerHeight + 2 * look.rowHeight);  // under the button bar
  host.Run([&] { EXPECT_EQ(SendMessage(table, QGTBL_MSG_GETCURRENTROW, 0, 0), 2); });
  // Font 0: the system font's heights again.
  host.Run([&] {
    // The test made the fonts and deletes them itself, so the table is first taken off them; a
    // font must not be deleted while still in use.
    SendMessage(table, QGTBL_MSG_SETHEADINGFONT, 0, 1);
    SendMessage(table, QGTBL_MSG_SETDATAFONT, 0, 1);
  });
  look = LookOf(host, table);
  EXPECT_EQ(look.rowHeight, before.rowHeight);
  EXPECT_EQ(look.headerHeight, before.headerHeight);
  host.Run([&] {
    DeleteObject(heading);
    DeleteObject(data);
  });
}

}  // namespace

namespace {

// What one call of PaintCell saw, reduced to copied values, so that nothing points into the paint
// after it is over.
struct Painted {
  std::string name;  // cell 1 as filled
  WORD column;
  bool selected, ownRecord, insideRow;
};
std::vector<Painted> g_painted;

// Draws nothing and only records. ownRecord holds when the DRAWITEMSTRUCT and the filled row name
// the same record; insideRow asks for the row's full height and for left and right edges within
// it.
int PaintCell(HWND, const DRAWITEMSTRUCT* item, const RECT* cell, const KOVTABLECOLUMN* column,
              const KOVTABLEFILL* row) {
  const RECT& r = item->rcItem;
  g_painted.push_back({reinterpret_cast<const char*>(row->cells + KOVTABLE_CELL_TEXT),
                       column->column, (item->itemState & ODS_SELECTED) != 0,
                       item->itemData == LPARAM(row->row),
                       cell->top == r.top && cell->bottom == r.bottom && cell->left >= r.left &&
                           cell->right <= r.right});
  return 0;
}

// A column with a paint procedure draws its own cells: once per row, with
// the row filled, the row's DRAWITEMSTRUCT and a cell inside the row.
TEST_F(TableWindowTest, APaintingColumnDrawsEachOfItsCellsWithTheFilledRow) {
  // The fixture's SetUp does not reset this list, so the test does.
  g_painted.clear();
  host.Run([&] {
    KOVTABLECOLUMN columns[2] = {};
    columns[0].column = 1;
    columns[1].column = 2;
    // Only column 2 has the procedure, so two rows must give two calls; cells of column 1 must not
    // show up in the list.
    columns[1].paint = PaintCell;
    ASSERT_TRUE(KovGuiRegisterTableColumns("Paint_Table", columns, 2));
    ASSERT_TRUE(
        KovGuiTableViewOpen(table, "C:\\X", "Paint_Table", host.parent(), nullptr, 0, 0, 0, 2, 0));
  });
  Add({{1, "one"}, {2, "two"}});
  host.Run([&] {
    SendMessage(table, LB_SETCURSEL, 1, 0);
    // Cleared again, since adding rows and moving the selection may have painted already. The full
    // invalidation and the immediate update then give exactly one paint to count.
    g_painted.clear();
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
  });
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(g_painted.size(), 2u);
  EXPECT_EQ(g_painted[0].name, "one");
  EXPECT_FALSE(g_painted[0].selected);
  EXPECT_EQ(g_painted[1].name, "two");
  EXPECT_TRUE(g_painted[1].selected);
  for (const Painted& p : g_painted) {
    EXPECT_EQ(p.column, 2);
    EXPECT_TRUE(p.ownRecord);
    EXPECT_TRUE(p.insideRow);
  }
}

// The filter has one meaning: szKey from a lower to an upper bound on the
// table shown. Anything else loads nothing.
TEST_F(TableWindowTest, AFilteredOpenRefusesEveryOtherFilter) {
  // Fills in the one accepted form, with the lower bound first and the upper second; each case
  // below then departs from it in a single respect.
  auto filter = [](KOVTABLEFILTER* f) {
    memset(f, 0, 2 * sizeof *f);
    for (int i = 0; i < 2; ++i) {
      strcpy(f[i].field, "szKey");
      strcpy(f[i].table, "DST_LogInt");
      strcpy(f[i].value, i ? "ffffffff" : "00000000");
    }
    f[0].op = KOVFILTER_ATLEAST;
    f[1].op = KOVFILTER_ATMOST;
    // Only the second condition carries a connector, the one that joins it to the first.
    f[1].connector = KOVFILTER_AND;
  };
  struct Case {
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*spoil)(KOVTABLEFILTER*);
    WORD conditions;
  };
  const Case cases[] = {
      {"operators swapped",
       [](KOVTABLEFILTER* f) {
         f[0].op = KOVFILTER_ATMOST;
         f[1].op = KOVFILTER_ATLEAST;
       },
       2},
      {"another field", [](KOVTABLEFILTER* f) { strcpy(f[1].field, "szName"); }, 2},
      {"another table", [](KOVTABLEFILTER* f) { strcpy(f[0].table, "DST_JobInt"); }, 2},
      {"or", [](KOVTABLEFILTER* f) { f[1].connector = 2; }, 2},
      {"one condition", [](KOVTABLEFILTER*) {}, 1},
  };
  host.Run([&] {
    for (const Case& c : cases) {
      // Built anew for each case, so that no earlier spoiling carries over. "one condition" leaves
      // the array intact and differs only in the count passed.
      KOVTABLEFILTER f[2];
      filter(f);
      c.spoil(f);
      EXPECT_FALSE(KovGuiTableViewOpenFiltered(table, "C:\\Q.DST", "dst_logint", nullptr, f,
                                               c.conditions, host.parent(), nullptr, 0, 0, 0, 50,
                                               0))
          << c.name;
    }
    KOVTABLEFILTER f[2];
    filter(f);
    // The filter is intact this time; the refusal is due to the first argument, the host's parent
    // window, which is not a table.
    EXPECT_FALSE(KovGuiTableViewOpenFiltered(host.parent(), "C:\\Q.DST", "DST_LogInt", nullptr, f,
                                             2, host.parent(), nullptr, 0, 0, 0, 50, 0));
  });
}

}  // namespace
