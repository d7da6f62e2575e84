// List and combo boxes keeping their owners informed: WM_DELETEITEM for
// every item removed or left at destruction, WM_COMPAREITEM placing the
// items of sorted lists without strings, the owner-drawn combo's field,
// ODA_SELECT and ODA_FOCUS, and the horizontal extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// The tests drive list and combo boxes whose owner window turns owner messages into lines of text
// in g_heard. ResListBox starts a task that creates the owner and then waits in its message loop;
// a test enters that task through In, Make and Send, acts on a control, and compares the lines
// picked out by Heard with the expected ones. The log and the delete hook are globals because
// OwnerProc has no link to the fixture, so a test clears the log before the step it wants to
// check.
constexpr int kListId = 7;
// Both ids appear as plain 7 and 9 in the expected lines ("delete list 7 ...", "compare combo 9
// ..."), so changing a constant means changing those strings too.
constexpr int kComboId = 9;

// What the owner heard, one line per message.
std::vector<std::string> g_heard;
// Run from the owner's WM_DELETEITEM (a nested delete, say).
std::function<void(const DELETEITEMSTRUCT&)> g_onDelete;

// The attribute makes the compiler check the arguments against the format. That is why callers
// cast handles, ids and data to unsigned, int or long first: the field types differ in width from
// what %u, %d and %ld read.
std::string Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* fmt, ...) {
  // A line longer than 159 characters is cut, not overrun; the cut line would then fail its
  // comparison.
  char buf[160];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// An unknown control type becomes "?", so a wrong CtlType shows up as a mismatch in the expected
// line.
const char* Kind(UINT t) { return t == ODT_LISTBOX ? "list" : t == ODT_COMBOBOX ? "combo" : "?"; }

// The owner compares item data by tens: 11 and 12 are equal.
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 10;
      return TRUE;
    case WM_DELETEITEM: {
      auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      g_heard.push_back(Line("delete %s %u item %u data %ld", Kind(d->CtlType), unsigned(d->CtlID),
                             unsigned(d->itemID), long(d->itemData)));
      // The hook runs after the line is stored, so a nested delete logs behind the delete that
      // caused it: "item 1 data 20" comes first, then "item 0 data 10".
      if (g_onDelete) g_onDelete(*d);
      return TRUE;
    }
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      // The item being placed has id -1, which arrives as the 16-bit value 0xFFFF. Going through
      // int16_t prints it as -1 rather than 65535.
      g_heard.push_back(Line("compare %s %u item %u data %ld with item %d data %ld",
                             Kind(c->CtlType), unsigned(c->CtlID), unsigned(c->itemID1),
                             long(c->itemData1), int(int16_t(c->itemID2)), long(c->itemData2)));
      // Dividing drops the last digit, so 30 against 11 compares 3 with 1 and returns 1: the new
      // item belongs in front. 11 against 12 compares 1 with 1 and returns 0.
      long a = long(c->itemData1) / 10, b = long(c->itemData2) / 10;
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // The action is compared as a whole, not bit by bit. A message combining two actions would
      // print "?", so the expected lines demand one action per message.
      const char* action = d->itemAction == ODA_DRAWENTIRE ? "entire"
                           : d->itemAction == ODA_SELECT   ? "select"
                           : d->itemAction == ODA_FOCUS    ? "focus"
                                                           : "?";
      // The state words are added in a fixed order, selected before focus, and left out when their
      // bit is clear. "focus selected" thus means a focus action on an item that stays selected.
      g_heard.push_back(Line("draw %s item %d %s%s%s data %ld", Kind(d->CtlType),
                             int(int16_t(d->itemID)), action,
                             (d->itemState & ODS_SELECTED) ? " selected" : "",
                             (d->itemState & ODS_FOCUS) ? " focus" : "", long(d->itemData)));
      return TRUE;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// Delivers what the task has waiting, WM_PAINT included.
void Pump() {
  // PeekMessage reads the queue of the calling task, so this has to run inside In. PM_NOYIELD
  // keeps other tasks from getting a turn while the queue is emptied.
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
}

// An owner window in a task of its own; tests create controls in it and
// drive them inside the task.
class ResListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lines left by an earlier test would otherwise be counted in this one.
    g_heard.clear();
    g_onDelete = nullptr;
    task_ = s_.StartTask("LISTS", "C:\\LISTS.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
      WNDCLASS wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.hInstance = inst;
      // A class brush may be a system colour index plus one; the one keeps index 0 apart from a
      // null brush.
      wc.hbrBackground = COLOR_WINDOW + 1;
      wc.lpszClassName = "ListOwner";
      RegisterClass(&wc);
      owner_ = CreateWindow("ListOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                            0, 0, inst, nullptr);
      inst_ = inst;
      // The loop keeps the task, and with it the owner window, alive while the test works. It ends
      // on WM_QUIT, which no test here posts.
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    // Lets the task run up to its wait for messages. After that owner_ and inst_ are set, and the
    // controls can be created.
    s_.RunUntilIdle();
    ASSERT_NE(owner_, 0);
  }
  void TearDown() override { EXPECT_TRUE(s_.Failures().empty()); }

  // Callers capture locals by reference and read them right afterwards, so this relies on fn
  // having finished when RunInTask returns.
  void In(const std::function<void()>& fn) { s_.RunInTask(task_, fn); }
  HWND Make(const char* cls, DWORD style, int id, int cx = 150, int cy = 100) {
    HWND w = 0;
    // For a child window the menu argument carries the control id, hence HMENU(id). The result is
    // 0 if creation fails.
    In([&] {
      w = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, owner_, HMENU(id),
                       inst_, nullptr);
    });
    return w;
  }
  // For use from the test body. Code that already runs under In calls SendMessage itself.
  LRESULT Send(HWND w, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    LRESULT r = 0;
    In([&] { r = SendMessage(w, msg, wp, lp); });
    return r;
  }
  // Item data of a list or combo, in order.
  std::vector<long> Data(HWND w, bool combo) {
    // Lists and combos use different message numbers for the same request, so the flag must match
    // the control. An error count is negative and gives an empty vector.
    std::vector<long> out;
    LRESULT n = Send(w, combo ? CB_GETCOUNT : LB_GETCOUNT);
    for (LRESULT i = 0; i < n; ++i)
      out.push_back(long(Send(w, combo ? CB_GETITEMDATA : LB_GETITEMDATA, WPARAM(i))));
    return out;
  }
  std::vector<std::string> Heard(const std::string& prefix) {
    // Keeps the order of arrival. A prefix such as "delete" matches lists and combos alike, and a
    // line shorter than the prefix does not match.
    std::vector<std::string> out;
    for (const std::string& l : g_heard)
      if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
    return out;
  }

  Session s_;
  HTASK task_ = 0;
  HWND owner_ = 0;
  HINSTANCE inst_ = 0;
};

using Lines = std::vector<std::string>;

// Each case fills a fresh control with items of data 10, 20 and 30, performs one act and compares
// the delete lines. Reset and destruction report from the last item back to the first.
TEST_F(ResListBox, OwnerHearsOfEveryItemRemovedOnceAndInOrder) {
  // NestedDelete sends the same message as DeleteMiddle; the difference is the hook installed
  // before it.
  enum class Act { DeleteMiddle, Reset, Destroy, NestedDelete };
  struct Case {
    const char* name;
    bool combo;
    DWORD style;
    Act act;
    Lines deletes;
    size_t left;  // items left afterwards (when the control lives)
  } const cases[] = {
      {"list delete",
       false,
       LBS_OWNERDRAWFIXED,
       Act::DeleteMiddle,
       {"delete list 7 item 1 data 20"},
       2},
      {"list reset, last first",
       false,
       LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
       Act::Reset,
       {"delete list 7 item 2 data 30", "delete list 7 item 1 data 20",
        "delete list 7 item 0 data 10"},
       0},
      {"list destroyed",
       false,
       LBS_OWNERDRAWVARIABLE,
       Act::Destroy,
       {"delete list 7 item 2 data 30", "delete list 7 item 1 data 20",
        "delete list 7 item 0 data 10"},
       0},
      // The owner deletes another item while it hears of the first: each
      // item is reported once, none twice.
      {"nested delete",
       false,
       LBS_OWNERDRAWFIXED,
       Act::NestedDelete,
       {"delete list 7 item 1 data 20", "delete list 7 item 0 data 10"},
       1},
      {"plain list tells nothing", false, 0, Act::Reset, {}, 0},
      {"combo delete",
       true,
       CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
       Act::DeleteMiddle,
       {"delete combo 9 item 1 data 20"},
       2},
      {"combo reset",
       true,
       CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
       Act::Reset,
       {"delete combo 9 item 2 data 30", "delete combo 9 item 1 data 20",
        "delete combo 9 item 0 data 10"},
       0},
      {"combo destroyed",
       true,
       CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
       Act::Destroy,
       {"delete combo 9 item 2 data 30", "delete combo 9 item 1 data 20",
        "delete combo 9 item 0 data 10"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_heard.clear();
    HWND w = Make(c.combo ? "COMBOBOX" : "LISTBOX", c.style, c.combo ? kComboId : kListId);
    ASSERT_NE(w, 0);
    // A control holds strings if it asks for them or is not owner-drawn at all: style 0 counts as
    // strings, LBS_OWNERDRAWFIXED alone does not. The LBS_ owner-draw bits can test a combo's
    // style too, as the CBS_ ones have the same values.
    bool strings = (c.style & (c.combo ? CBS_HASSTRINGS : LBS_HASSTRINGS)) ||
                   !(c.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE));
    const char* texts[] = {"ten", "twenty", "thirty"};
    for (int i = 0; i < 3; ++i) {
      // Without strings the last argument of the add message is the item data itself. With strings
      // it is the text, and the data needs a second message sent to the index just returned.
      // Either way the items end up with 10, 20 and 30.
      LPARAM arg = strings ? LPARAM(texts[i]) : LPARAM(10 * (i + 1));
      LRESULT at = Send(w, c.combo ? CB_ADDSTRING : LB_ADDSTRING, 0, arg);
      if (strings) Send(w, c.combo ? CB_SETITEMDATA : LB_SETITEMDATA, WPARAM(at), 10 * (i + 1));
    }
    HWND target = w;
    if (c.act == Act::NestedDelete)
      g_onDelete = [target](const DELETEITEMSTRUCT& d) {
        // Reacting to item 1 alone stops the recursion: deleting item 0 here sends another
        // WM_DELETEITEM, with id 0, which passes through without a further delete.
        if (d.itemID == 1) SendMessage(target, LB_DELETESTRING, 0, 0);
      };
    switch (c.act) {
      case Act::DeleteMiddle:
      case Act::NestedDelete:
        // The result is the count after this one deletion, 3 - 1 = 2. The nested case expects 2 as
        // well, although the owner's own delete leaves a single item in the end.
        EXPECT_EQ(Send(w, c.combo ? CB_DELETESTRING : LB_DELETESTRING, 1), 2);
        break;
      case Act::Reset:
        Send(w, c.combo ? CB_RESETCONTENT : LB_RESETCONTENT);
        break;
      case Act::Destroy:
        In([&] { DestroyWindow(w); });
        break;
    }
    g_onDelete = nullptr;
    // Compared before the control is destroyed below, because destruction reports the remaining
    // items and would add lines.
    EXPECT_EQ(Heard("delete"), c.deletes);
    if (c.act != Act::Destroy) {
      EXPECT_EQ(Data(w, c.combo).size(), c.left);
      In([&] { DestroyWindow(w); });
    }
  }
}

// By tens the data arrive as 3, 1, 2, 1: 11 goes before 30, 20 between them, and 12 after its
// equal 11. The unsorted list shows that without a sort style the owner is not asked.
TEST_F(ResListBox, SortedItemsWithoutStringsArePlacedByTheOwner) {
  struct Case {
    const char* name;
    bool combo;
    DWORD style;
    std::vector<long> order;  // the data after adding 30, 11, 20, 12
    bool compared;
  } const cases[] = {
      // 12 equals 11 and follows it.
      {"sorted list", false, LBS_OWNERDRAWFIXED | LBS_SORT, {11, 12, 20, 30}, true},
      {"sorted combo",
       true,
       CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT,
       {11, 12, 20, 30},
       true},
      {"unsorted list appends", false, LBS_OWNERDRAWFIXED, {30, 11, 20, 12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_heard.clear();
    HWND w = Make(c.combo ? "COMBOBOX" : "LISTBOX", c.style, c.combo ? kComboId : kListId);
    for (long d : {30L, 11L, 20L, 12L}) Send(w, c.combo ? CB_ADDSTRING : LB_ADDSTRING, 0, d);
    EXPECT_EQ(Data(w, c.combo), c.order);
    // Only the first comparison is checked word for word; how many follow is left to the search
    // the control uses.
    Lines compares = Heard("compare");
    EXPECT_EQ(!compares.empty(), c.compared);
    if (c.compared) {
      // The first insertion into an empty list asks nothing; the second
      // compares the one item there with the new one (id -1).
      ASSERT_FALSE(compares.empty());
      EXPECT_EQ(compares[0], c.combo ? "compare combo 9 item 0 data 30 with item -1 data 11"
                                     : "compare list 7 item 0 data 30 with item -1 data 11");
    }
    In([&] { DestroyWindow(w); });
  }

  // With strings the list sorts by its text and asks nothing.
  g_heard.clear();
  HWND w = Make("LISTBOX", LBS_OWNERDRAWFIXED | LBS_SORT | LBS_HASSTRINGS, kListId);
  for (const char* t : {"pear", "apple", "fig"}) Send(w, LB_ADDSTRING, 0, LPARAM(t));
  // Starts empty, so a failed LB_GETTEXT cannot pass for "apple".
  char buf[16] = "";
  Send(w, LB_GETTEXT, 0, LPARAM(buf));
  EXPECT_STREQ(buf, "apple");
  EXPECT_TRUE(Heard("compare").empty());
}

TEST_F(ResListBox, OwnerDrawnDropDownListFieldIsTheOwnersToDraw) {
  HWND combo = Make("COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, kComboId);
  // Data whose bytes read as text: none of it may come back as the text.
  const LPARAM abcd = 0x44434241;
  // The second item's data is stored as the bytes A, B, C, D on a little-endian machine. Printed
  // in decimal it is 1145258561, the number in the draw lines below.
  Send(combo, CB_ADDSTRING, 0, 5);
  Send(combo, CB_ADDSTRING, 0, abcd);
  EXPECT_EQ(Send(combo, CB_SETCURSEL, 1), 1);
  char buf[32];
  // With the buffer full of x, an empty string afterwards proves that the combo wrote the
  // terminator itself.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(Send(combo, WM_GETTEXT, sizeof buf, LPARAM(buf)), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(Send(combo, WM_GETTEXTLENGTH), 0);

  g_heard.clear();
  In([&] {
    InvalidateRect(combo, nullptr, TRUE);
    Pump();
  });
  // The field shows the current item without "selected" while the combo lacks the focus; the next
  // step expects both state words once it has it.
  EXPECT_EQ(Heard("draw"), Lines{"draw combo item 1 entire data 1145258561"});

  g_heard.clear();
  In([&] {
    SetFocus(combo);
    Pump();
  });
  EXPECT_EQ(Heard("draw"), Lines{"draw combo item 1 entire selected focus data 1145258561"});

  // No selection: nothing for the owner to draw.
  g_heard.clear();
  In([&] {
    // Index -1 clears the selection. The message returns an error value even then, so the result
    // is not checked.
    SendMessage(combo, CB_SETCURSEL, WPARAM(-1), 0);
    Pump();
  });
  EXPECT_TRUE(Heard("draw").empty());

  // A drop-down with an edit field keeps its text in the edit.
  HWND withEdit = Make("COMBOBOX", CBS_DROPDOWN | CBS_OWNERDRAWFIXED, kComboId + 1);
  Send(withEdit, CB_ADDSTRING, 0, abcd);
  Send(withEdit, CB_SETCURSEL, 0);
  // The item has no string to copy into the edit, so choosing it must leave length 0, not the 4
  // letters its data would spell.
  EXPECT_EQ(Send(withEdit, WM_GETTEXTLENGTH), 0);
}

TEST_F(ResListBox, SelectionAndFocusChangesDrawOnlyWhatChanged) {
  HWND list = Make("LISTBOX", LBS_OWNERDRAWFIXED | LBS_NOTIFY, kListId);
  for (long d : {1L, 2L, 3L}) Send(list, LB_ADDSTRING, 0, d);
  // Delivers the paints caused by adding the items now, so that they do not mix with the lines of
  // the first step.
  s_.RunUntilIdle();
  // Painted whole once the items are in.
  Lines drawn = Heard("draw");
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "draw list item 2 entire data 3"), drawn.end());
  // The steps build on each other, so their order matters. Item 1 is selected, the key moves to
  // item 2, selecting 2 again is silent, and item 0 is then chosen without focus. Moving by key
  // takes four draws: focus and selection off the old item, then selection and focus onto the new
  // one.
  struct Step {
    const char* name;
    std::function<void()> act;
    Lines draws;
  } const steps[] = {
      {"focus without a current item", [&] { SetFocus(list); }, {}},
      {"select while focused",
       [&] { SendMessage(list, LB_SETCURSEL, 1, 0); },
       {"draw list item 1 select selected focus data 2",
        "draw list item 1 focus selected focus data 2"}},
      {"the next item by key",
       [&] { SendMessage(list, WM_KEYDOWN, VK_DOWN, 0); },
       {"draw list item 1 focus data 2", "draw list item 1 select data 2",
        "draw list item 2 select selected focus data 3",
        "draw list item 2 focus selected focus data 3"}},
      {"the same item again", [&] { SendMessage(list, LB_SETCURSEL, 2, 0); }, {}},
      {"focus leaves", [&] { SetFocus(owner_); }, {"draw list item 2 focus selected data 3"}},
      {"select without focus",
       [&] { SendMessage(list, LB_SETCURSEL, 0, 0); },
       {"draw list item 0 select selected data 1", "draw list item 2 select data 3"}},
      {"focus comes back",
       [&] { SetFocus(list); },
       {"draw list item 0 focus selected focus data 1"}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    g_heard.clear();
    // Pumping in the same visit delivers paints the act caused, so a needless full redraw would
    // show up as an extra "entire" line.
    In([&] {
      st.act();
      Pump();
    });
    s_.RunUntilIdle();
    EXPECT_EQ(Heard("draw"), st.draws);
  }
}

TEST_F(ResListBox, HorizontalExtentScrollsAListWithAScrollBar) {
  HWND list = Make("LISTBOX", LBS_OWNERDRAWFIXED | WS_HSCROLL, kListId, 120, 100);
  // The same size as the first list but without a scroll bar, so the client width measured on one
  // holds for the other at the end.
  HWND plain = Make("LISTBOX", LBS_OWNERDRAWFIXED, kListId + 1, 120, 100);
  for (HWND w : {list, plain}) Send(w, LB_ADDSTRING, 0, 1);
  RECT client{};
  In([&] { GetClientRect(list, &client); });
  EXPECT_EQ(Send(list, LB_GETHORIZONTALEXTENT), 0);

  struct Shown {
    int16_t min, max, pos;
    RECT item;
  };
  // Takes range, position and rectangle of item 0 in one visit. The rectangle's left edge is minus
  // the distance scrolled, which shows whether the content really moved.
  auto shown = [&](HWND w) {
    Shown s{};
    In([&] {
      GetScrollRange(w, SB_HORZ, &s.min, &s.max);
      s.pos = int16_t(GetScrollPos(w, SB_HORZ));
      SendMessage(w, LB_GETITEMRECT, 0, LPARAM(&s.item));
    });
    return s;
  };
  // No range while the extent fits.
  Shown s = shown(list);
  EXPECT_EQ(s.max, 0);

  Send(list, LB_SETHORIZONTALEXTENT, 400);
  EXPECT_EQ(Send(list, LB_GETHORIZONTALEXTENT), 400);
  // Measured again because the scroll bar that now appears may change the client area.
  In([&] { GetClientRect(list, &client); });
  s = shown(list);
  EXPECT_EQ(s.min, 0);
  // The range ends where the right edge of the extent meets the right edge of the client: a client
  // 118 wide would give 400 - 118 = 282.
  EXPECT_EQ(s.max, 400 - client.right);

  // The position travels in the low word of lParam. Scrolled by 50, the item spans 0 - 50 = -50 to
  // 400 - 50 = 350, so its rectangle is as wide as the extent.
  Send(list, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(50, 0));
  s = shown(list);
  EXPECT_EQ(s.pos, 50);
  EXPECT_EQ(s.item.left, -50);
  EXPECT_EQ(s.item.right, 350);
  Send(list, WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(shown(list).pos, s.max);
  Send(list, WM_HSCROLL, SB_PAGEUP, 0);
  // A page is one client width; the lower bound covers a range shorter than a page.
  EXPECT_EQ(shown(list).pos, std::max(0, s.max - client.right));
  Send(list, WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(shown(list).item.left, 0);

  // Narrowing the extent below the width takes the scrolling away.
  Send(list, WM_HSCROLL, SB_BOTTOM, 0);
  // The list stands at its far end here, so this also checks that the old offset is dropped;
  // otherwise the item would keep a negative left edge.
  Send(list, LB_SETHORIZONTALEXTENT, 10);
  s = shown(list);
  EXPECT_EQ(s.max, 0);
  EXPECT_EQ(s.item.left, 0);

  // Without WS_HSCROLL the extent is kept but nothing scrolls.
  Send(plain, LB_SETHORIZONTALEXTENT, 400);
  EXPECT_EQ(Send(plain, LB_GETHORIZONTALEXTENT), 400);
  Send(plain, WM_HSCROLL, SB_BOTTOM, 0);
  s = shown(plain);
  EXPECT_EQ(s.item.left, 0);
  // The item is as wide as the client, not 400, since the stored extent has no effect without the
  // bar.
  EXPECT_EQ(s.item.right, client.right);
}

TEST_F(ResListBox, VerticalScrollBarComesWithMoreItemsThanFit) {
  // A list created empty hides its bar; it must come back once items
  // outgrow the list.
  HWND list = Make("LISTBOX", WS_VSCROLL, kListId, 120, 60);
  int16_t mn = 0, mx = 0;
  In([&] { GetScrollRange(list, SB_VERT, &mn, &mx); });
  // A range of 0 to 0 is how a hidden bar reports itself.
  EXPECT_EQ(mx, 0);
  for (int i = 0; i < 20; ++i) Send(list, LB_ADDSTRING, 0, LPARAM("item"));
  In([&] { GetScrollRange(list, SB_VERT, &mn, &mx); });
  EXPECT_GT(mx, 0);
  Send(list, WM_VSCROLL, SB_BOTTOM, 0);
  // The vertical position counts items, so at the bottom the top index equals the end of the
  // range.
  EXPECT_EQ(Send(list, LB_GETTOPINDEX), mx);
}

}  // namespace
