// The directory browser, answered by rules on its caption as a user would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kovutil7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;
using Action = Session::Action;

// The control numbers of the path field and the directory list, which have to match the browser's
// dialog.
constexpr int kPath = 4200;
constexpr int kList = 4201;
// Used both as the request's title and as the caption the rules look for, so the two cannot drift
// apart.
constexpr const char* kTitle = "Select Data Directory";

// A test first queues its rules, then calls Run, which opens the browser and returns once its task
// has ended. The outcome is left in result and buffer.
class Browse : public ::testing::Test {
 protected:
  Session s;
  // Serves as the directory the browser starts in and as the place for its answer.
  char buffer[261] = "C:\\DATA";
  // Neither of the expected results 0 and 1, so a browser that never returned is noticed.
  int result = -1;

  void SetUp() override {
    std::filesystem::create_directories(s.HostPath("C:\\DATA") + "/SUB");
    std::filesystem::create_directories(s.HostPath("C:\\OTHER"));
  }
  void Rule(std::vector<Action> actions) {
    Session::Rule r;
    r.caption = kTitle;
    r.actions = std::move(actions);
    // A rule is used up by one dialog action sequence, which lets a second rule with the same
    // caption answer a dialog that stayed open.
    r.times = 1;
    s.AddRule(r);
  }
  // Runs the browser in a task with a request of `size` bytes of buffer.
  void Run(WORD size = sizeof(buffer)) {
    // The task's code refers to this fixture's members, so Run must wait for its end.
    HTASK t = s.StartTask("BROWSE", "C:\\QORVIN\\BROWSE.EXE",
                          [&, size](HINSTANCE, HINSTANCE, char*, int) {
                            KOVBROWSEDIRINFO r{};
                            // The size the browser accepts;
                            // MalformedRequestsAreRefusedWithoutADialog shows 34 being refused.
                            r.size = 36;
                            r.title = kTitle;
                            r.directory = buffer;
                            r.directorySize = size;
                            result = KovUtilBrowseDirectory(&r);
                            return 0;
                          });
    ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 10000));
  }
};

// The typed "sub" is taken relative to C:\DATA, and comes back as a full upper-case path.
TEST_F(Browse, TypedRelativeDirectoryIsChosen) {
  Rule({{Action::Type::SetText, kPath, "sub"}, {Action::Type::Press, IDOK}});
  Run();
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "C:\\DATA\\SUB");
}

// Choosing an entry is enough for OK to use it, without entering it first: the parent of C:\DATA
// is C:\.
TEST_F(Browse, ListEntriesOfferTheirDirectoryAndDrives) {
  Rule({{Action::Type::Choose, kList, "[..]"}, {Action::Type::Press, IDOK}});
  Run();
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "C:\\");
}

TEST_F(Browse, DoubleClickEntersADirectory) {
  Rule(
      {{Action::Type::Choose, kList, "[SUB]"},
       {Action::Type::Call, 0, "",
        [](HWND dlg) {
          // A double click is sent as the list's own notification in its 16-bit form: the control
          // number in wParam, the window in the low word and the code in the high word of lParam.
          SendMessage(dlg, WM_COMMAND, kList, MAKELPARAM(GetDlgItem(dlg, kList), LBN_DBLCLK));
        }},
       {Action::Type::Call, 0, "",
        [](HWND dlg) {
          // Inside SUB now: its list holds the parent and the drives only.
          EXPECT_EQ(SendDlgItemMessage(dlg, kList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("[SUB]")),
                    LB_ERR);
          EXPECT_NE(SendDlgItemMessage(dlg, kList, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("[-c-]")),
                    LB_ERR);
        }},
       {Action::Type::Press, IDOK}});
  Run();
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "C:\\DATA\\SUB");
}

// The order matters: the first rule presses OK, the message box is answered, and the second rule
// then cancels the dialog that is still open.
TEST_F(Browse, MissingDirectoryIsRefusedAndTheDialogStays) {
  Rule({{Action::Type::SetText, kPath, "C:\\NOSUCH"}, {Action::Type::Press, IDOK}});
  s.AnswerMessageBox("does not exist", IDOK);
  Rule({{Action::Type::Press, IDCANCEL}});
  Run();
  EXPECT_EQ(result, 0);
  EXPECT_STREQ(buffer, "C:\\DATA");  // untouched on Cancel
}

TEST_F(Browse, AChoiceThatDoesNotFitTheBufferIsRefused) {
  Rule({{Action::Type::SetText, kPath, "C:\\OTHER"}, {Action::Type::Press, IDOK}});
  s.AnswerMessageBox("too long", IDOK);
  Rule({{Action::Type::Press, IDCANCEL}});
  // The starting text "C:\DATA" fills exactly 8 bytes with its NUL, so the request itself is valid
  // and only the choice is too long.
  Run(8);  // "C:\OTHER" needs 9 bytes
  EXPECT_EQ(result, 0);
}

// Called without a task or rules, since each request must return 0 before a dialog opens: a wrong
// size, a null directory and a null request.
TEST_F(Browse, MalformedRequestsAreRefusedWithoutADialog) {
  KOVBROWSEDIRINFO r{};
  r.size = 34;
  r.directory = buffer;
  r.directorySize = sizeof(buffer);
  EXPECT_EQ(KovUtilBrowseDirectory(&r), 0);
  r.size = 36;
  r.directory = nullptr;
  EXPECT_EQ(KovUtilBrowseDirectory(&r), 0);
  EXPECT_EQ(KovUtilBrowseDirectory(nullptr), 0);
  EXPECT_TRUE(s.ModalsSeen().empty());
}

}  // namespace
