// Modal rules as modal loops consult them when idle: matching in order,
// the actions they perform on the window, how often they fire, the record
// of modals seen, the failure for an unanswered modal and the default
// policy of the main job. A plain window with child controls stands in for
// the dialog, so the messages the actions send can be watched.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../src/internal/hooks.h"
#include "win16/dialog_template.h"
#include "win16/testing.h"
#include "windows.h"

using win16::modal::Info;
using win16::modal::Kind;
using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

namespace {

constexpr int kEdit = 101, kCheck = 102, kList = 103;

// What the fake dialog and its controls receive.
std::vector<std::string> g_log;

LRESULT CALLBACK FakeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  char buf[128];
  if (m == WM_COMMAND) {
    std::snprintf(buf, sizeof buf, "command %d notify %d", int(w), int(HIWORD(l)));
    g_log.push_back(buf);
    return 0;
  }
  if (m == WM_USER + 13) {  // LB_SELECTSTRING
    g_log.push_back(std::string("select ") + reinterpret_cast<const char*>(l));
    return 0;
  }
  (void)h;
  return DefWindowProc(h, m, w, l);
}

class HarnessModal : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    task_ = s_.StartTask("M", "C:\\M.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
      WNDCLASS wc{};
      wc.lpfnWndProc = FakeProc;
      wc.hInstance = inst;
      wc.lpszClassName = "FakeDlg";
      RegisterClass(&wc);
      dlg_ = CreateWindow("FakeDlg", "Settings", WS_POPUP, 0, 0, 200, 100, 0, 0, inst, nullptr);
      const std::pair<int, const char*> kids[] = {
          {kEdit, "name"}, {kCheck, "Verbose"}, {kList, ""}};
      for (auto [id, text] : kids)
        CreateWindow("FakeDlg", text, WS_CHILD, 0, 0, 10, 10, dlg_, HMENU(id), inst, nullptr);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s_.RunUntilIdle();
    ASSERT_NE(dlg_, 0);
  }

  // Calls the hook from inside the task, as a modal loop does.
  bool Idle(Kind kind, int templateId, const std::string& caption, const std::string& text = "",
            UINT style = 0) {
    bool acted = false;
    Info info;
    info.kind = kind;
    info.window = dlg_;
    info.templateId = templateId;
    info.caption = caption;
    info.text = text;
    info.style = style;
    s_.RunInTask(task_, [&] { acted = win16::modal::Idle(info); });
    return acted;
  }

  Session s_;
  HTASK task_ = 0;
  HWND dlg_ = 0;
};

TEST_F(HarnessModal, FirstMatchingRuleActsOnTheWindow) {
  s_.AddRule(Rule{200, "", "", false, {{Action::Type::Press, 9, ""}}, 0});  // other template
  s_.AddRule(Rule{-1, "Other", "", false, {{Action::Type::Press, 8, ""}}, 0});
  s_.AddRule(Rule{100,
                  "Settings",
                  "",
                  false,
                  {{Action::Type::SetText, kEdit, "Alice"},
                   {Action::Type::Check, kCheck, ""},
                   {Action::Type::Choose, kList, "Second"},
                   {Action::Type::Press, IDOK, ""}},
                  0});
  s_.AddRule(Rule{100, "", "", false, {{Action::Type::Press, 7, ""}}, 0});  // shadowed
  EXPECT_TRUE(Idle(Kind::Dialog, 100, "Settings"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 102 notify 0", "select Second",
                                             "command 103 notify 1", "command 1 notify 0"}));
  char name[32] = "";
  GetWindowText(GetDlgItem(dlg_, kEdit), name, sizeof name);
  EXPECT_STREQ(name, "Alice");
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_EQ(s_.ModalsSeen()[0].kind, "dialog");
  EXPECT_EQ(s_.ModalsSeen()[0].templateId, 100);
  EXPECT_TRUE(s_.ModalsSeen()[0].answered);
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(HarnessModal, MessageBoxRulesMatchOnTextAndCountTheirTimes) {
  s_.AnswerMessageBox("Save changes", IDNO);
  s_.AddRule(Rule{-1, "", "", true, {{Action::Type::Press, IDRETRY, ""}}, 1});
  EXPECT_TRUE(Idle(Kind::MessageBox, -1, "Editor", "Save changes to X?", MB_YESNOCANCEL));
  EXPECT_TRUE(Idle(Kind::MessageBox, -1, "Editor", "Disk error", MB_RETRYCANCEL));
  // A dialog never matches a message-box rule.
  EXPECT_FALSE(Idle(Kind::Dialog, 5, "Editor"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 7 notify 0", "command 4 notify 0"}));
  ASSERT_EQ(s_.Failures().size(), 1u);
  // The retry rule was good for one time only.
  EXPECT_FALSE(Idle(Kind::MessageBox, -1, "Editor", "Disk error", MB_RETRYCANCEL));
  EXPECT_EQ(s_.TakeFailures().size(), 2u);
}

TEST_F(HarnessModal, UnansweredModalFailsWithADescriptionOfTheWindow) {
  EXPECT_FALSE(Idle(Kind::Dialog, 42, "Settings"));
  std::vector<std::string> failures = s_.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  const std::string& f = failures[0];
  for (const char* part : {"dialog", "42", "Settings", "101", "name", "102", "Verbose", "103"})
    EXPECT_NE(f.find(part), std::string::npos) << part << " in " << f;
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_FALSE(s_.ModalsSeen()[0].answered);
  EXPECT_TRUE(g_log.empty());
}

// A rule acts once per appearance; a window that still waits looks for
// the next rule, and fails when there is none instead of repeating.
TEST_F(HarnessModal, AWindowStillWaitingAfterItsRuleTakesTheNextOne) {
  s_.AddRule(Rule{100, "", "", false, {{Action::Type::SetText, kEdit, "x"}}, 0});
  s_.AddRule(Rule{100, "", "", false, {{Action::Type::Press, IDCANCEL, ""}}, 0});
  EXPECT_TRUE(Idle(Kind::Dialog, 100, "Settings"));
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(Idle(Kind::Dialog, 100, "Settings"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 2 notify 0"}));
  EXPECT_FALSE(Idle(Kind::Dialog, 100, "Settings"));
  EXPECT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_EQ(s_.TakeFailures().size(), 1u);
}

// A test function runs inside the modal window's task with its handle,
// between the other actions of its rule.
TEST_F(HarnessModal, CallRunsInsideTheTaskWithTheModalWindow) {
  HWND seenWindow = 0;
  HTASK seenTask = 0;
  std::vector<std::string> logAtCall;
  Action call{Action::Type::Call};
  call.call = [&](HWND w) {
    seenWindow = w;
    seenTask = GetCurrentTask();
    logAtCall = g_log;
  };
  s_.AddRule(Rule{100,
                  "",
                  "",
                  false,
                  {{Action::Type::SetText, kEdit, "x"}, call, {Action::Type::Press, IDOK, ""}},
                  0});
  EXPECT_TRUE(Idle(Kind::Dialog, 100, "Settings"));
  EXPECT_EQ(seenWindow, dlg_);
  EXPECT_EQ(seenTask, task_);
  EXPECT_TRUE(logAtCall.empty());
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 1 notify 0"}));
}

struct DefaultCase {
  UINT style;
  int button;
};

TEST_F(HarnessModal, DefaultPolicyPressesTheDefaultButtonOrCancels) {
  s_.UseDefaultModalPolicy(true);
  const DefaultCase cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
  };
  for (const DefaultCase& c : cases) {
    g_log.clear();
    s_.ClearRules();  // forgets that the window was answered
    EXPECT_TRUE(Idle(Kind::MessageBox, -1, "Box", "text", c.style));
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"command " + std::to_string(c.button) + " notify 0"}))
        << std::hex << c.style;
  }
  g_log.clear();
  s_.ClearRules();
  EXPECT_TRUE(Idle(Kind::Dialog, 7, "Any"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"command 2 notify 0"}));
  EXPECT_TRUE(s_.Failures().empty());
}

// The main job's policy ends a dialog that has no Cancel button through its
// default button, so a box that only that button ends does not wait.
TEST(HarnessModalLoop, DefaultPolicyEndsADialogWithoutCancelByItsDefaultButton) {
  Session s;
  s.UseDefaultModalPolicy(true);
  int result = 0;
  HTASK t = s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    win16::DialogTemplateBuilder box(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 120, 50,
                                     "Stopped");
    box.Item(40, 30, 40, 14, 200, BS_DEFPUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "OK");
    result = DialogBoxIndirectParam(
        hi, static_cast<const void*>(box.Data()), 0,
        [](HWND dlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
          if (msg == WM_INITDIALOG) return TRUE;
          if (msg == WM_COMMAND && wParam == 200) EndDialog(dlg, 200);
          return msg == WM_COMMAND;  // Cancel does nothing here
        },
        0);
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
  EXPECT_EQ(result, 200);
}

// A real message box in a task, answered by a rule while the session runs
// until idle; without a rule it ends with a failure instead of hanging.
TEST(HarnessModalLoop, MessageBoxIsAnsweredOrFailsWithoutHanging) {
  for (bool withRule : {true, false}) {
    Session s;
    if (withRule) s.AnswerMessageBox("Overwrite", IDNO);
    int answer = 0;
    HTASK t = s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      answer = MessageBox(0, "Overwrite REPORT.TXT?", "Save", MB_YESNO | MB_ICONQUESTION);
      return 0;
    });
    s.RunUntilIdle();
    EXPECT_FALSE(s.TaskRunning(t));
    ASSERT_EQ(s.ModalsSeen().size(), 1u);
    EXPECT_EQ(s.ModalsSeen()[0].kind, "messagebox");
    EXPECT_EQ(s.ModalsSeen()[0].caption, "Save");
    EXPECT_EQ(s.ModalsSeen()[0].answered, withRule);
    if (withRule) {
      EXPECT_EQ(answer, IDNO);
      EXPECT_TRUE(s.Failures().empty());
    } else {
      std::vector<std::string> failures = s.TakeFailures();
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_NE(failures[0].find("Overwrite REPORT.TXT?"), std::string::npos);
    }
  }
}

TEST(HarnessEvents, LogEventNeedsASession) {
  win16::testing::LogEvent("beep", "ignored");  // no session: nothing happens
  Session s;
  s.Advance(30);
  win16::testing::LogEvent("beep", "1");
  ASSERT_EQ(s.Events().size(), 1u);
  EXPECT_EQ(s.Events()[0].tick, 30u);
  EXPECT_EQ(s.Events()[0].kind, "beep");
  EXPECT_EQ(s.Events()[0].detail, "1");
  EXPECT_EQ(win16::testing::Current(), &s);
}

}  // namespace
