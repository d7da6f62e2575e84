// The table dialogs: what OK and Cancel leave in the caller's values, the
// query block of the calling task, a descriptor's field count bounded, and
// calls without an owner or buffer refused before anything is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qefscal7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;
using Type = Session::Action::Type;

// Each test queues a Rule first and only then opens the dialog through In. The dialogs are modal,
// so the call under test does not return until a queued action has closed the dialog.
class TableDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    task_ = s_.StartTask("QSTEST", "C:\\QSTEST.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
      WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.hInstance = inst;
      wc.lpszClassName = "QsOwner";
      RegisterClass(&wc);
      owner_ =
          CreateWindow("QsOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, inst, nullptr);
      // The loop keeps the task and its window alive, so that later In calls have a task to run in
      // and an owner to pass.
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    // Lets the task run up to its wait for messages. By then owner_ is set, which the tests read
    // straight away.
    s_.RunUntilIdle();
  }
  void In(const std::function<void()>& fn) {
    s_.RunInTask(task_, fn);
    s_.RunUntilIdle();
  }
  void Rule(int id, std::vector<Session::Action> actions) {
    Session::Rule r;
    r.dialogId = id;
    r.actions = std::move(actions);
    // A rule answers one dialog only, so a test that opens two needs a second rule, as the Cancel
    // half of the query test shows.
    r.times = 1;
    s_.AddRule(r);
  }
  Session s_;
  HTASK task_ = 0;
  HWND owner_ = 0;
  QSTABLEINFO table_{46, {}, "A,B", 0, 2, {}, QSTI_FIELDSSET, 0};
};

TEST_F(TableDialogs, QueryLeavesABlockOfTheTextOnlyOnOk) {
  char text[QS_TEXTSIZE] = "X=1";
  // A non-null start value, like the 99 in size, shows that the call itself sets both outputs.
  void* block = reinterpret_cast<void*>(1);  // never read
  WORD size = 99;
  Rule(QSDLG_QUERY, {{Type::SetText, QSID_TEXT, "Y=2"}, {Type::Press, IDOK}});
  In([&] {
    EXPECT_EQ(QSQuerySelectDlgEx(owner_, &table_, text, &block, &size, 0, 0, 0), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<char*>(block), "Y=2");
    // The caller owns the block and gets it as a pointer, so the handle must be recovered before
    // it can be unlocked and then freed.
    HGLOBAL h = GlobalPtrHandle(block);
    EXPECT_GE(h, 32);
    GlobalUnlock(h);
    GlobalFree(h);
  });
  EXPECT_STREQ(text, "Y=2");
  // Three characters of "Y=2" and the ending NUL.
  EXPECT_EQ(size, 4);
  // block and size still hold the first call's results here, so the null and 0 below prove that
  // Cancel clears them rather than leaving them alone.
  Rule(QSDLG_QUERY, {{Type::SetText, QSID_TEXT, "Z=3"}, {Type::Press, IDCANCEL}});
  In([&] { EXPECT_EQ(QSQuerySelectDlgEx(owner_, &table_, text, &block, &size, 0, 0, 0), 1); });
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_STREQ(text, "Y=2") << "Cancel leaves the text";
}

TEST_F(TableDialogs, SortOffersAtMostItsBoundOfFields) {
  table_.flags = 0;
  table_.fieldCount = 0xFFFFFFFF;
  int items = 0;
  // The count is taken by an action inside the dialog, because the list box no longer exists once
  // the call has returned.
  Rule(QSDLG_SORT,
       {{Type::Call, 0, "",
         [&](HWND d) { items = int(SendDlgItemMessage(d, QSID_FIELDLIST, LB_GETCOUNT, 0, 0)); }},
        {Type::Choose, QSID_FIELDLIST, "Field 7"},
        {Type::Press, IDOK}});
  WORD field = 0xFFFF, descending = 1;
  In([&] { EXPECT_EQ(QSSortSelectDlg(owner_, &table_, &field, &descending), 0); });
  EXPECT_EQ(items, QS_MAXFIELDS + 1) << "the fields and (None)";
  // The labels count from 1 and the result from 0, so "Field 7" gives 6; the (None) entry is not
  // counted.
  EXPECT_EQ(field, 6);
  EXPECT_EQ(descending, 1);
}

TEST_F(TableDialogs, MissingOwnerOrBuffersShowNothing) {
  char text[QS_TEXTSIZE] = {};
  WORD field = 0, descending = 0;
  void* block = nullptr;
  WORD size = 0;
  In([&] {
    EXPECT_EQ(QSFieldSelectDlg(0, &table_, text, 0, 0, 0), 1);
    EXPECT_EQ(QSFieldSelectDlg(owner_, &table_, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(QSQuerySelectDlgEx(owner_, &table_, nullptr, &block, &size, 0, 0, 0), 1);
    EXPECT_EQ(QSSortSelectDlg(owner_, nullptr, &field, &descending), 1);
    EXPECT_EQ(QSSortSelectDlg(owner_, &table_, nullptr, &descending), 1);
  });
  // A refusal returns 1, just as Cancel does, so only the empty list of modals tells the two
  // apart.
  EXPECT_TRUE(s_.ModalsSeen().empty());
}

}  // namespace
