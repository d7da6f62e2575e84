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

std::map<std::string, int> g_freed;  // record name -> WM_DELETEITEM count
int g_reloads = 0;

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case QGTBL_MSG_FILLROW: {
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
      ++g_freed[r->name];
      delete r;  // a second notice would free it twice (the sanitizer build sees it)
      return 1;
    }
    case QGTBL_MSG_RELOAD:
      ++g_reloads;
      return 0;
  }
  return kovguitest::ParentProc(h, m, w, l);
}

int ByKey(HWND, const KOVTABLEFILL* a, const KOVTABLEFILL* b, DWORD) {
  int ka = static_cast<Record*>(a->row)->key, kb = static_cast<Record*>(b->row)->key;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

struct TableWindowTest : ::testing::Test {
  Session s;
  HostTask host{s, ViewProc};
  HWND table = 0;
  void SetUp() override {
    g_freed.clear();
    g_reloads = 0;
    host.Run([&] {
      ASSERT_TRUE(KovGuiRegisterControls());
      KOVTABLECOLUMN columns[2] = {};
      strcpy(columns[0].caption, "Name");
      columns[0].column = 1;
      strcpy(columns[1].caption, "Key");
      columns[1].column = 2;
      columns[1].sort = ByKey;
      ASSERT_TRUE(KovGuiRegisterTableColumns("Test_Table", columns, 2));
      KOVTABLEBUTTON buttons[2] = {{"Add", 10, 70, 20, 0}, {"Log", 17, 70, 20, 0}};
      table = KovGuiCreateTableWindow(host.parent(), 0x4000, 0x01DB, 1, 2, buttons);
      ASSERT_NE(table, 0);
      ASSERT_TRUE(
          KovGuiTableViewOpen(table, "C:\\X", "Test_Table", host.parent(), nullptr, 0, 0, 0, 2, 0));
    });
  }
  void Add(std::initializer_list<std::pair<int, const char*>> rows) {
    host.Run([&] {
      for (auto& [key, name] : rows)
        SendMessage(table, QGTBL_MSG_ADDROW, 0, LPARAM(new Record{key, name}));
    });
  }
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
  const DWORD none = 0xFFFFFFFF;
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
      if (st.message) SendMessage(table, st.message, st.wParam, st.lParam);
      DWORD first = DWORD(SendMessage(table, QGTBL_MSG_GETRANGEFIRST, 0, 0));
      DWORD last = DWORD(SendMessage(table, QGTBL_MSG_GETRANGELAST, 0, 0));
      EXPECT_EQ(first, st.first) << st.message << " " << st.wParam;
      EXPECT_EQ(last, st.last) << st.message << " " << st.wParam;
      EXPECT_EQ(DWORD(last - first + 1), st.count);
      EXPECT_EQ(DWORD(SendMessage(table, LB_GETSELCOUNT, 0, 0)), st.count);
      EXPECT_EQ(DWORD(SendMessage(table, QGTBL_MSG_GETCURRENTROW, 0, 0)), st.current);
    }
  });
}

TEST_F(TableWindowTest, SortIsStableAndASingleSelectionFollowsItsRow) {
  Add({{1, "a"}, {0, "b"}, {1, "c"}, {0, "d"}, {1, "e"}});
  host.Run([&] {
    SendMessage(table, LB_SETCURSEL, 2, 0);  // "c"
    SendMessage(table, QGTBL_MSG_SORT, 2, 0);
    EXPECT_EQ(SendMessage(table, QGTBL_MSG_GETCURRENTROW, 0, 0), 3);
  });
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
  host.Run([&] {
    SendMessage(table, QGTBL_MSG_SORT, 1, 0);  // no sort procedure: unchanged
    SendMessage(table, QGTBL_MSG_SORT, 7, 0);  // no such column
  });
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "d", "a", "c", "e"}));
  char key[8];
  host.Run([&] { EXPECT_EQ(KovGuiTableGetCellText(table, 0, 2, key, sizeof key), 1); });
  EXPECT_STREQ(key, "0");
}

TEST_F(TableWindowTest, EveryRowGoesBackToItsOwnerOnce) {
  Add({{1, "a"}, {2, "b"}, {3, "c"}});
  host.Run([&] { EXPECT_EQ(SendMessage(table, LB_DELETESTRING, 1, 0), 2); });
  EXPECT_EQ(g_freed.size(), 1u);
  host.Run([&] {
    EXPECT_EQ(SendMessage(table, LB_DELETESTRING, 5, 0), LB_ERR);
    SendMessage(table, LB_RESETCONTENT, 0, 0);
    SendMessage(table, LB_RESETCONTENT, 0, 0);
  });
  EXPECT_EQ(g_freed.size(), 3u);
  Add({{4, "d"}, {5, "e"}});
  host.Run([&] { DestroyWindow(table); });
  EXPECT_EQ(g_freed.size(), 5u);
  for (auto& [name, count] : g_freed) EXPECT_EQ(count, 1) << name;
}

TEST_F(TableWindowTest, ButtonsAreChildrenWhoseCommandsReachTheView) {
  kovguitest::g_commands.clear();
  host.Run([&] {
    HWND add = GetDlgItem(table, 10);
    HWND log = GetDlgItem(table, 17);
    ASSERT_NE(add, 0);
    ASSERT_NE(log, 0);
    char text[16];
    GetWindowText(log, text, sizeof text);
    EXPECT_STREQ(text, "Log");
    SendMessage(table, WM_COMMAND, 10, MAKELPARAM(add, BN_CLICKED));  // as the button sends it
  });
  ASSERT_EQ(kovguitest::g_commands.size(), 1u);
  EXPECT_EQ(kovguitest::g_commands[0].id, 10);
  host.Run([&] {
    EXPECT_EQ(SendMessage(table, QGTBL_MSG_HASDATASOURCE, 0, 0), 0);
    SendMessage(table, QGTBL_MSG_SETDATASOURCE, 0, 0x12345);
    EXPECT_NE(SendMessage(table, QGTBL_MSG_HASDATASOURCE, 0, 0), 0);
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
    UpdateWindow(table);
    HDC dc = GetDC(table);
    COLORREF paper = GetPixel(dc, 399, 199);
    for (int y = 0; y < 200; ++y) {
      inked += GetPixel(dc, 199, y) != paper;  // the last pixel of column 1
      inkedInColumn += GetPixel(dc, 150, y) != paper;
    }
    ReleaseDC(table, dc);
  });
  EXPECT_GT(inkedInColumn, 0);  // the long text is there
  EXPECT_EQ(inked, 0);
}

}  // namespace

namespace {

struct Painted {
  std::string name;  // cell 1 as filled
  WORD column;
  bool selected, ownRecord, insideRow;
};
std::vector<Painted> g_painted;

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
  g_painted.clear();
  host.Run([&] {
    KOVTABLECOLUMN columns[2] = {};
    columns[0].column = 1;
    columns[1].column = 2;
    columns[1].paint = PaintCell;
    ASSERT_TRUE(KovGuiRegisterTableColumns("Paint_Table", columns, 2));
    ASSERT_TRUE(
        KovGuiTableViewOpen(table, "C:\\X", "Paint_Table", host.parent(), nullptr, 0, 0, 0, 2, 0));
  });
  Add({{1, "one"}, {2, "two"}});
  host.Run([&] {
    SendMessage(table, LB_SETCURSEL, 1, 0);
    g_painted.clear();
    InvalidateRect(table, nullptr, TRUE);
    UpdateWindow(table);
  });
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
  auto filter = [](KOVTABLEFILTER* f) {
    memset(f, 0, 2 * sizeof *f);
    for (int i = 0; i < 2; ++i) {
      strcpy(f[i].field, "szKey");
      strcpy(f[i].table, "DST_LogInt");
      strcpy(f[i].value, i ? "ffffffff" : "00000000");
    }
    f[0].op = KOVFILTER_ATLEAST;
    f[1].op = KOVFILTER_ATMOST;
    f[1].connector = KOVFILTER_AND;
  };
  struct Case {
    const char* name;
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
    EXPECT_FALSE(KovGuiTableViewOpenFiltered(host.parent(), "C:\\Q.DST", "DST_LogInt", nullptr, f,
                                             2, host.parent(), nullptr, 0, 0, 0, 50, 0));
  });
}

}  // namespace
