// Modal rules acting on real dialogs as a user does: a radio group after
// Check, Choose on lists that select several items, a test function that
// reads a list before OK, a two-page sheet answered by one rule per page,
// and a dialog matched by the text of its static controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

constexpr int kDaily = 311, kWeekly = 312, kMonthly = 313, kVerbose = 314;
constexpr int kExtended = 320, kMultiple = 321, kExtendedNotify = 322;
constexpr int kPageList = 501, kPageEdit = 511, kBackups = 512, kLeft = 521, kRight = 522;

const char* const kItems[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};

// What the dialogs saw: WM_COMMAND ids and codes, and the state at OK.
struct Seen {
  std::vector<std::string> commands;
  std::map<int, UINT> checks;
  std::map<int, std::vector<int>> selected;
  std::map<int, int> caret;
  std::string text[2];  // the pages' edits
  UINT backups = 0, left = 0, right = 0;
};
Seen g;

void LogCommand(WPARAM id, LPARAM lParam) {
  g.commands.push_back(std::to_string(int(id)) + "/" + std::to_string(int(HIWORD(lParam))));
}

std::vector<int> Selected(HWND dlg, int id) {
  int16_t items[16] = {};
  LRESULT n = SendDlgItemMessage(dlg, id, LB_GETSELITEMS, 16, LPARAM(items));
  return std::vector<int>(items, items + std::max<LRESULT>(0, n));
}

BOOL CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    CheckRadioButton(dlg, kDaily, kMonthly, kDaily);
    CheckDlgButton(dlg, kVerbose, 1);
    for (int id : {kExtended, kMultiple, kExtendedNotify}) {
      for (const char* item : kItems) SendDlgItemMessage(dlg, id, LB_ADDSTRING, 0, LPARAM(item));
      SendDlgItemMessage(dlg, id, LB_SETSEL, TRUE, 0);
      SendDlgItemMessage(dlg, id, LB_SETSEL, TRUE, 2);
    }
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  LogCommand(wParam, lParam);
  if (wParam == IDOK || wParam == IDCANCEL) {
    for (int id : {kDaily, kWeekly, kMonthly, kVerbose}) g.checks[id] = IsDlgButtonChecked(dlg, id);
    for (int id : {kExtended, kMultiple, kExtendedNotify}) {
      g.selected[id] = Selected(dlg, id);
      g.caret[id] = int(SendDlgItemMessage(dlg, id, LB_GETCARETINDEX, 0, 0));
    }
    EndDialog(dlg, int(wParam));
  }
  return TRUE;
}

HTASK Start(Session& s, std::function<int(HINSTANCE)> body) {
  return s.StartTask(
      "RULES", "C:\\RULES.EXE",
      [body](HINSTANCE inst, HINSTANCE, char*, int) { return body(inst); }, "", SW_SHOWNORMAL,
      win16_resources, win16_resources_size);
}

// Runs dialog `id` with `proc` in a task until it ends; returns its result.
int RunDialog(Session& s, int id, DLGPROC proc) {
  int result = -2;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    result = DialogBox(inst, MAKEINTRESOURCE(id), 0, proc);
    return 0;
  });
  EXPECT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
  return result;
}

Action Call(std::function<void(HWND)> fn) {
  Action a{Action::Type::Call};
  a.call = std::move(fn);
  return a;
}

// The dialog starts with Daily and Verbose checked. Check on a radio button
// clicks it, clearing the rest of its group; Check and Uncheck leave a
// check box in the asked state, clicking it only when it is not.
TEST(HarnessRules, CheckAndUncheckActAsClicks) {
  struct Case {
    std::vector<Action> actions;
    std::map<int, UINT> checks;
    std::vector<std::string> commands;
  } const cases[] = {
      {{{Action::Type::Check, kMonthly}, {Action::Type::Check, kVerbose}},
       {{kDaily, 0}, {kWeekly, 0}, {kMonthly, 1}, {kVerbose, 1}},
       {"313/0", "1/0"}},
      {{{Action::Type::Uncheck, kVerbose},
        {Action::Type::Uncheck, kVerbose},
        {Action::Type::Check, kWeekly},
        {Action::Type::Check, kWeekly}},
       {{kDaily, 0}, {kWeekly, 1}, {kMonthly, 0}, {kVerbose, 0}},
       {"314/0", "312/0", "312/0", "1/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands.front());
    g = Seen();
    Session s;
    Rule r{300, "", "", false, c.actions, 0};
    r.actions.push_back({Action::Type::Press, IDOK});
    s.AddRule(r);
    EXPECT_EQ(RunDialog(s, 300, OptionsProc), IDOK);
    EXPECT_EQ(g.checks, c.checks);
    EXPECT_EQ(g.commands, c.commands);
  }
}

// Each list starts with Alpha and Gamma selected; Choose leaves exactly the
// chosen item selected with the caret on it, and the dialog hears one
// LBN_SELCHANGE whether or not the list notifies by itself.
TEST(HarnessRules, ChooseOnAListThatSelectsSeveralSelectsOnlyThatItem) {
  struct Case {
    int list;
    const char* item;
    int index;
  } const cases[] = {
      {kExtended, "Beta", 1},
      {kMultiple, "delta", 3},          // case does not matter
      {kExtendedNotify, "Epsilon", 4},  // below the visible rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    g = Seen();
    Session s;
    s.AddRule(Rule{300,
                   "",
                   "",
                   false,
                   {{Action::Type::Choose, c.list, c.item}, {Action::Type::Press, IDOK}},
                   0});
    EXPECT_EQ(RunDialog(s, 300, OptionsProc), IDOK);
    EXPECT_EQ(g.selected[c.list], (std::vector<int>{c.index}));
    EXPECT_EQ(g.caret[c.list], c.index);
    // (A click also moves the focus: LBN_SETFOCUS and LBN_KILLFOCUS may come.)
    std::string selChange = std::to_string(c.list) + "/" + std::to_string(LBN_SELCHANGE);
    EXPECT_EQ(std::count(g.commands.begin(), g.commands.end(), selChange), 1) << selChange;
    // The other lists are untouched.
    for (int other : {kExtended, kMultiple, kExtendedNotify})
      if (other != c.list) {
        EXPECT_EQ(g.selected[other], (std::vector<int>{0, 2})) << other;
      }
  }
}

TEST(HarnessRules, ATestFunctionReadsAListBeforeOk) {
  g = Seen();
  Session s;
  HWND seenDialog = 0;
  std::vector<std::string> before;
  s.AddRule(Rule{300,
                 "",
                 "",
                 false,
                 {{Action::Type::Choose, kExtended, "Gamma"},
                  Call([&](HWND dlg) {
                    seenDialog = dlg;
                    for (int i : Selected(dlg, kExtended)) {
                      char buf[32] = "";
                      SendDlgItemMessage(dlg, kExtended, LB_GETTEXT, WPARAM(i), LPARAM(buf));
                      before.push_back(buf);
                    }
                    // What a plain click cannot do: add a second item.
                    SendDlgItemMessage(dlg, kExtended, LB_SETSEL, TRUE, 4);
                  }),
                  {Action::Type::Press, IDOK}},
                 0});
  EXPECT_EQ(RunDialog(s, 300, OptionsProc), IDOK);
  EXPECT_NE(seenDialog, 0);
  EXPECT_FALSE(IsWindow(seenDialog));
  EXPECT_EQ(before, (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(g.selected[kExtended], (std::vector<int>{2, 4}));
}

// A rule's control or item that the dialog does not have is a failure of
// the test, not an action that silently does nothing.
TEST(HarnessRules, AMissingControlOrItemIsAFailure) {
  struct Case {
    Action action;
    const char* reported;
  } const cases[] = {
      {{Action::Type::SetText, 999, "x"}, "no control 999"},
      {{Action::Type::Choose, kExtended, "Omega"}, "no item \"Omega\" in control 320"},
  };
  for (const Case& c : cases) {
    g = Seen();
    Session s;
    s.AddRule(Rule{300, "", "", false, {c.action, {Action::Type::Press, IDCANCEL}}, 0});
    EXPECT_EQ(RunDialog(s, 300, OptionsProc), IDCANCEL);
    std::vector<std::string> failures = s.TakeFailures();
    ASSERT_EQ(failures.size(), 1u) << c.reported;
    EXPECT_NE(failures[0].find(c.reported), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("caption=\"Options\""), std::string::npos) << failures[0];
  }
}

// ---- the sheet: a page list and two pages made from templates, shown one
// at a time; both pages have an edit with the same id.
HWND g_pages[2];

BOOL CALLBACK PageProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void ShowPage(int n) {
  ShowWindow(g_pages[1 - n], SW_HIDE);
  ShowWindow(g_pages[n], SW_SHOW);
}

BOOL CALLBACK SheetProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    HINSTANCE inst = HINSTANCE(GetWindowWord(dlg, GWW_HINSTANCE));
    for (const char* name : {"General", "Advanced"})
      SendDlgItemMessage(dlg, kPageList, LB_ADDSTRING, 0, LPARAM(name));
    g_pages[0] = CreateDialog(inst, MAKEINTRESOURCE(510), dlg, PageProc);
    g_pages[1] = CreateDialog(inst, MAKEINTRESOURCE(520), dlg, PageProc);
    CheckRadioButton(g_pages[1], kLeft, kRight, kLeft);
    SendDlgItemMessage(dlg, kPageList, LB_SETCURSEL, 0, 0);
    ShowPage(0);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  LogCommand(wParam, lParam);
  if (wParam == kPageList && HIWORD(lParam) == LBN_SELCHANGE)
    ShowPage(SendDlgItemMessage(dlg, kPageList, LB_GETCURSEL, 0, 0) == 1 ? 1 : 0);
  if (wParam == IDOK || wParam == IDCANCEL) {
    for (int n : {0, 1}) {
      char buf[64] = "";
      GetDlgItemText(g_pages[n], kPageEdit, buf, sizeof buf);
      g.text[n] = buf;
    }
    g.backups = IsDlgButtonChecked(g_pages[0], kBackups);
    g.left = IsDlgButtonChecked(g_pages[1], kLeft);
    g.right = IsDlgButtonChecked(g_pages[1], kRight);
    EndDialog(dlg, int(wParam));
  }
  return TRUE;
}

TEST(HarnessRules, OneRulePerPageAnswersASheet) {
  g = Seen();
  Session s;
  // The second page's rule comes first: it must wait until its page shows.
  s.AddRule(Rule{520,
                 "",
                 "",
                 false,
                 {{Action::Type::SetText, kPageEdit, "second"},
                  {Action::Type::Check, kRight},
                  {Action::Type::Press, IDOK}},
                 0});
  s.AddRule(Rule{510,
                 "",
                 "",
                 false,
                 {{Action::Type::SetText, kPageEdit, "first"},
                  {Action::Type::Check, kBackups},
                  {Action::Type::Choose, kPageList, "Advanced"}},
                 0});
  EXPECT_EQ(RunDialog(s, 500, SheetProc), IDOK);
  EXPECT_EQ(g.text[0], "first");
  EXPECT_EQ(g.text[1], "second");
  EXPECT_EQ(g.backups, 1u);
  EXPECT_EQ(g.left, 0u);
  EXPECT_EQ(g.right, 1u);
  // The sheet heard the page switch as from a click, then OK.
  EXPECT_EQ(g.commands, (std::vector<std::string>{"501/" + std::to_string(LBN_SELCHANGE), "1/0"}));
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_EQ(s.ModalsSeen()[0].templateId, 500);
  EXPECT_TRUE(s.ModalsSeen()[0].answered);
}

// A sheet whose shown page no rule answers fails, naming the page.
TEST(HarnessRules, AnUnansweredPageIsDescribed) {
  g = Seen();
  Session s;
  EXPECT_EQ(RunDialog(s, 500, SheetProc), IDCANCEL);
  std::vector<std::string> failures = s.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("template=500 caption=\"Customize\" page=510"), std::string::npos)
      << failures[0];
}

// ---- a dialog's text: its static controls, also those filled in at
// WM_INITDIALOG; a message-box rule never answers it.
BOOL CALLBACK ScriptProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(dlg, 402, "Error 201 in line 12: Overflow");
    return TRUE;
  }
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) EndDialog(dlg, int(wParam));
  return msg == WM_COMMAND;
}

TEST(HarnessRules, TextContainsMatchesADialogsStaticText) {
  Session s;
  s.AnswerMessageBox("Error 201", IDCANCEL);
  s.AddRule(
      Rule{-1, "", "Error 201 in line 12: Overflow", false, {{Action::Type::Press, IDOK}}, 0});
  EXPECT_EQ(RunDialog(s, 400, ScriptProc), IDOK);
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_EQ(s.ModalsSeen()[0].kind, "dialog");
  EXPECT_EQ(s.ModalsSeen()[0].text, "Stopped at line 3\nError 201 in line 12: Overflow");
  EXPECT_TRUE(s.ModalsSeen()[0].answered);
}

}  // namespace
