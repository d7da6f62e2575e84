// QAUTIL's control services: input filters on edits, copies of a list's
// item records and the widest item.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "qautil.h"
#include "task_window.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// A task with a parent window and an edit (10) and two lists (20, 21),
// running its message loop; tests act in it with Run.
class Host : public qautiltest::TaskWindow {
 public:
  explicit Host(Session& s) : TaskWindow(s, "HOST", "QaHost", {0, 0, 300, 200}, Proc) {
    Run([this] {
      parent = window;
      HINSTANCE inst = HINSTANCE(GetWindowWord(parent, GWW_HINSTANCE));
      edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 20, parent,
                          HMENU(10), inst, nullptr);
      // Owner-drawn without LBS_HASSTRINGS, so the pointer given to LB_ADDSTRING is kept as the
      // item's data and not read as text.
      for (int id : {20, 21})
        CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, 5, 30, 100, 80,
                     parent, HMENU(id), inst, nullptr);
      SetFocus(edit);
    });
  }
  // Returns what is left in the edit after typing. The keys go in through the session, outside
  // Run, and RunUntilIdle lets the host's loop handle them before the text is read back.
  std::string Typed(const std::string& text) {
    Run([&] {
      SetWindowText(edit, "");
      SetFocus(edit);
    });
    s_.TypeText(text);
    s_.RunUntilIdle();
    char buf[128] = "";
    Run([&] { GetWindowText(edit, buf, sizeof buf); });
    return buf;
  }
  // Counts from the start of the session, so a test compares the numbers before and after its own
  // typing.
  int Beeps() const {
    int n = 0;
    for (const auto& e : s_.Events()) n += e.kind == "beep";
    return n;
  }
  static inline UINT widths[8];  // what the owner answers per item
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_MEASUREITEM) {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      // Only QAutilListMeasureItem's request carries this control type; other measure requests
      // keep their width. The bound guards the array.
      if (mi->CtlType == UINT(-1) && mi->itemID < 8) mi->itemWidth = widths[mi->itemID];
      return TRUE;
    }
    if (m == WM_DELETEITEM) {
      auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(l);
      // Only list 21 receives copies allocated by QAutilCopyListBox. List 20 points at static
      // arrays, which must not be freed here.
      if (di->CtlID == 21 && di->itemData) GlobalFreePtr(reinterpret_cast<void*>(di->itemData));
      return TRUE;
    }
    return DefWindowProc(h, m, w, l);
  }
  HWND parent = 0, edit = 0;
};

TEST(QAutilEditFilter, ARefusedCharacterBeepsAndIsNotInserted) {
  struct Case {
    WORD accept;
    const char* typed;
    const char* kept;
  } cases[] = {
      {QAF_DIGITS, "12a3 4", "1234"},
      {QAF_DIGITS | QAF_HEX | QAF_UPPER, "0fe9Zz", "0FE9"},  // a checksum
      {QAF_NAME | QAF_WILDCARDS | QAF_UPPER, "ab*.t?t\\x", "AB*.T?TX"},
      {QAF_NAME | QAF_PATH, "c:\\dir\\f.txt", "c:\\dir\\f.txt"},
      {QAF_DATE, "06/15/94x", "06/15/94"},
      {QAF_TIME, "9:05 pm;", "9:05 pm"},
      {QAF_NAME, "a b", "ab"},
      {QAF_NAME | QAF_SPACE, "a b", "a b"},
  };
  Session s;
  Host h(s);
  // The cases share one edit, so each QAutilEditFilter call also has to replace the set left by
  // the case before.
  for (const Case& c : cases) {
    h.Run([&] { ASSERT_TRUE(QAutilEditFilter(h.parent, 10, 0, c.accept)); });
    int before = h.Beeps();
    EXPECT_EQ(h.Typed(c.typed), c.kept) << c.typed;
    // One beep for each character refused: "12a3 4" has 6 characters and keeps 4, so 2 beeps.
    EXPECT_EQ(h.Beeps() - before, int(strlen(c.typed) - strlen(c.kept))) << c.typed;
  }
  // Backspace passes; the filter goes with QAutilEditFilterDone.
  EXPECT_EQ(h.Typed("1x\b2"), "12");
  // After Done the semicolon, which the digit filter would refuse, gets through.
  h.Run([&] {
    QAutilEditFilterDone(h.parent);
    EXPECT_FALSE(QAutilEditFilter(h.parent, 99, 0, QAF_DIGITS));  // no such control
  });
  EXPECT_EQ(h.Typed("a;b"), "a;b");
}

TEST(QAutilEditFilter, TheCheckingProcedureMayAcceptWhatTheSetRefuses) {
  Session s;
  Host h(s);
  h.Run([&] {
    QAutilEditFilterCallback(h.parent, 10, QAF_ASKCALLBACK, QAF_NAME,
                             [](HWND, WORD c) -> BOOL { return c == ' '; });
  });
  // The space is outside the set but the procedure accepts it; the semicolon is refused by both.
  EXPECT_EQ(h.Typed("a.dll b.dll;"), "a.dll b.dll");
  // Without the option the procedure is not asked.
  h.Run([&] {
    QAutilEditFilterCallback(h.parent, 10, 0, QAF_NAME, [](HWND, WORD) -> BOOL { return 1; });
  });
  // This procedure would accept anything, so the missing space shows that it was not called.
  EXPECT_EQ(h.Typed("a b"), "ab");
}

TEST(QAutilLists, CopiesOwnTheirBlocksAndTheWidestSetsTheExtent) {
  Session s;
  Host h(s);
  h.Run([&] {
    HWND from = GetDlgItem(h.parent, 20), to = GetDlgItem(h.parent, 21);
    // Static, because list 20 keeps these addresses after the lambda has returned.
    static char a[8] = "alpha", b[8] = "bravo";
    SendMessage(from, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(a));
    SendMessage(from, LB_ADDSTRING, 0, 0);  // no record: not copied
    SendMessage(from, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(QAutilCopyListBox(to, from, sizeof a), 2);
    ASSERT_EQ(SendMessage(to, LB_GETCOUNT, 0, 0), 2);
    auto* first = reinterpret_cast<const char*>(SendMessage(to, LB_GETITEMDATA, 0, 0));
    EXPECT_NE(first, a);
    EXPECT_STREQ(first, "alpha");
    DWORD free = GetFreeSpace(0);
    // The second allocation fails, after "alpha" has been copied once more, so the list grows from
    // 2 items to 3.
    win16::InjectFailure("GlobalAlloc", 2);
    EXPECT_EQ(QAutilCopyListBox(to, from, sizeof a), -1);  // the first copy stays
    EXPECT_EQ(SendMessage(to, LB_GETCOUNT, 0, 0), 3);
    SendMessage(to, LB_RESETCONTENT, 0, 0);  // the owner frees each copy
    // The free space was measured while the first two copies were still held, so releasing them
    // along with the third must leave more than that.
    EXPECT_GT(GetFreeSpace(0), free);

    // One width for each item of list 20, including the one without a record. The largest is last,
    // so stopping early would miss it.
    Host::widths[0] = 40;
    Host::widths[1] = 0;
    Host::widths[2] = 75;
    EXPECT_EQ(QAutilListWidestItem(from), 75);
    EXPECT_EQ(SendMessage(from, LB_GETHORIZONTALEXTENT, 0, 0), 75);
    EXPECT_EQ(QAutilListWidestItem(0), 0);
  });
}

}  // namespace
