// Dialogs: a modal dialog answered by a harness rule, an unanswered one
// ending with IDCANCEL and a recorded failure, message boxes, dialog
// keyboard handling in a modeless dialog, and the standard controls'
// messages (table-driven).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

// The array has no bound here, so sizeof cannot give its length and a separate symbol carries it.
// Start hands both to the task, which is what lets the tests look up dialog templates 100 and 200
// through the task's instance handle.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

// What the dialog procedure saw.
struct Seen {
  bool modeless = false;  // keep the dialog open on OK/Cancel
  // The lParam of WM_INITDIALOG, which is the last argument of DialogBoxParam.
  LPARAM initParam = 0;
  // The handle stays here after the dialog has ended, so a test can show that it no longer leads
  // to any control.
  HWND dialog = 0;
  HWND focusAtOk = 0;
  std::string name, combo;
  // Button states copied while the controls still exist. After EndDialog there would be nothing
  // left to ask.
  UINT verbose = 0, small = 0, large = 0;
  std::vector<std::string> log;  // WM_COMMAND id/notification
};
// A dialog procedure is a plain function and cannot capture a test's locals, so it reports through
// this global. A test that checks it assigns a fresh Seen first, or it would read what an earlier
// test left behind.
Seen g;

// Returns at most 255 characters. The buffer starts as an empty string, so it is terminated even
// if the call stores nothing. Callers are already inside the task: the dialog procedure, or a
// function given to RunInTask.
std::string Text(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

// Fills the controls on WM_INITDIALOG, logs each WM_COMMAND, and on OK or Cancel copies the state
// of the controls into g before the dialog can go away. Tests therefore look at g afterwards
// instead of at the dialog.
BOOL CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g.initParam = lParam;
      g.dialog = dlg;
      // No item is selected here, so CB_GETCURSEL gives CB_ERR until a rule or a key picks one.
      // The keyboard test counts on "Red" being the first item of the list.
      for (const char* c : {"Red", "Green", "Blue"})
        SendDlgItemMessage(dlg, 104, CB_ADDSTRING, 0, LPARAM(c));
      // The text is there to be replaced: by a rule's SetText, or by typing over it once the focus
      // has selected it.
      SetDlgItemText(dlg, 101, "initial");
      // Checks 105 and clears 106, so g.small is 1 at OK unless something moves the choice.
      CheckRadioButton(dlg, 105, 106, 105);
      // TRUE leaves the initial focus to the dialog manager, which puts it on the first tab stop.
      return TRUE;
    case WM_COMMAND: {
      char buf[64];
      // In the 16-bit layout wParam is the control id alone and the notification code is the high
      // word of lParam. Pressing OK is logged as "1/0", and a selection change in the combo box as
      // "104/1".
      std::snprintf(buf, sizeof buf, "%d/%d", int(wParam), int(HIWORD(lParam)));
      g.log.push_back(buf);
      if (wParam == IDOK || wParam == IDCANCEL) {
        g.focusAtOk = GetFocus();
        g.name = Text(dlg, 101);
        g.verbose = IsDlgButtonChecked(dlg, 102);
        g.small = IsDlgButtonChecked(dlg, 105);
        g.large = IsDlgButtonChecked(dlg, 106);
        // CB_ERR is negative, so with nothing selected the text is not fetched and g.combo becomes
        // an empty string. The longest item has five characters, well within the 32 bytes.
        LRESULT sel = SendDlgItemMessage(dlg, 104, CB_GETCURSEL, 0, 0);
        char item[32] = "";
        if (sel >= 0) SendDlgItemMessage(dlg, 104, CB_GETLBTEXT, WPARAM(sel), LPARAM(item));
        g.combo = item;
        // The snapshot above has to be complete before this call. A modeless dialog is left open,
        // which lets one test press Enter and then Escape on the same dialog.
        if (!g.modeless) EndDialog(dlg, int(wParam));
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Has to run inside the task, with that task's instance handle. Each test body calls it at most
// once, so the class is registered once per task.
HWND MakeOwner(HINSTANCE inst) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = inst;
  wc.lpszClassName = "DlgOwner";
  RegisterClass(&wc);
  HWND owner =
      CreateWindow("DlgOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, inst, nullptr);
  ShowWindow(owner, SW_SHOW);
  return owner;
}

// The entry function holds its own copy of body, because the parameter is gone once Start returns.
// What body captured by reference is not copied: the test's locals must live until the session has
// finished running the task.
HTASK Start(Session& s, std::function<int(HINSTANCE)> body) {
  return s.StartTask(
      "RESDLG", "C:\\RESDLG.EXE",
      [body](HINSTANCE inst, HINSTANCE, char*, int) { return body(inst); }, "", SW_SHOWNORMAL,
      win16_resources, win16_resources_size);
}

// The rule's actions are listed in the order the dialog needs them. Press comes last because OK
// makes SettingsProc take its snapshot and end the dialog, so a later action would find nothing to
// change.
TEST(ResDialogBox, RuleFillsTheDialogAndPressesOk) {
  g = Seen();
  Session s;
  // This rule names the dialog by its template id. The dialog in the indirect test has no id to go
  // by, so the rule there gives the caption.
  s.AddRule(Rule{100,
                 "",
                 "",
                 false,
                 {{Action::Type::SetText, 101, "Alice"},
                  {Action::Type::Check, 102, ""},
                  {Action::Type::Choose, 104, "Green"},
                  {Action::Type::Press, IDOK, ""}},
                 0});
  int result = 0;
  bool ownerEnabled = false, ownerDisabledDuring = false;
  HWND editAtInit = 0;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    HWND owner = MakeOwner(inst);
    // The lambda captures nothing, so it converts to a plain dialog procedure. It cannot see the
    // local owner for that reason: it asks the dialog for its owner window and leaves the answer
    // in g.log.
    result = DialogBoxParam(
        inst, MAKEINTRESOURCE(100), owner,
        [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
          // The owner is examined before SettingsProc handles OK, while the dialog is still up.
          // Afterwards EndDialog has been called and the owner may be enabled again.
          if (m == WM_COMMAND && w == IDOK)
            g.log.push_back(IsWindowEnabled(GetWindow(d, GW_OWNER)) ? "owner on" : "owner off");
          return SettingsProc(d, m, w, l);
        },
        7);
    // This runs after DialogBoxParam has returned, so g.dialog is a stale handle and the lookup
    // has to give 0.
    editAtInit = GetDlgItem(g.dialog, 101);
    ownerEnabled = IsWindowEnabled(owner);
    ownerDisabledDuring = std::find(g.log.begin(), g.log.end(), "owner off") != g.log.end();
    return 0;
  });
  ASSERT_NE(t, 0);
  // Runs the task until nothing is left to do. The locals that the body fills by reference are
  // meaningful only after this call.
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g.initParam, 7);
  EXPECT_EQ(g.name, "Alice");
  EXPECT_EQ(g.verbose, 1u);
  EXPECT_EQ(g.combo, "Green");
  // No action touches the radio buttons, so this is still the choice made in WM_INITDIALOG.
  EXPECT_EQ(g.small, 1u);
  EXPECT_TRUE(ownerDisabledDuring);
  EXPECT_TRUE(ownerEnabled);
  EXPECT_EQ(editAtInit, 0) << "the dialog is destroyed when DialogBox returns";
  // An ASSERT, because the lines below index element 0.
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_EQ(s.ModalsSeen()[0].kind, "dialog");
  EXPECT_EQ(s.ModalsSeen()[0].templateId, 100);
  EXPECT_EQ(s.ModalsSeen()[0].caption, "Settings");
  EXPECT_TRUE(s.ModalsSeen()[0].answered);
  EXPECT_TRUE(s.Failures().empty());
}

// No rule is added, so the harness has to end the dialog itself. The procedure still gets to call
// EndDialog with IDCANCEL, the owner is usable again, and the modal is listed but marked
// unanswered.
TEST(ResDialogBox, UnansweredDialogEndsWithCancelAndAFailure) {
  g = Seen();
  Session s;
  int result = 0;
  bool ownerEnabled = false;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    HWND owner = MakeOwner(inst);
    result = DialogBox(inst, MAKEINTRESOURCE(100), owner, SettingsProc);
    ownerEnabled = IsWindowEnabled(owner);
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(ownerEnabled);
  // Tests that expect failures collect them with TakeFailures, while those that expect none only
  // check that Failures is empty.
  EXPECT_EQ(s.TakeFailures().size(), 1u);
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_FALSE(s.ModalsSeen()[0].answered);
}

// Neither dialog gets as far as waiting for an answer: one has no template and the other ends
// during its initialization. That is why no rule is needed and no modal is recorded.
TEST(ResDialogBox, MissingTemplateAndEndInInitDialog) {
  Session s;
  int missing = 0, early = 0;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    missing = DialogBox(inst, MAKEINTRESOURCE(999), 0, SettingsProc);
    early = DialogBox(inst, MAKEINTRESOURCE(100), 0, [](HWND d, UINT m, WPARAM, LPARAM) -> BOOL {
      // EndDialog inside WM_INITDIALOG only marks the dialog as finished, and its value 42 must
      // still come back from DialogBox.
      if (m == WM_INITDIALOG) EndDialog(d, 42);
      return m == WM_INITDIALOG;
    });
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_EQ(missing, -1);
  EXPECT_EQ(early, 42);
  EXPECT_TRUE(s.ModalsSeen().empty());
  EXPECT_TRUE(s.Failures().empty());
}

TEST(ResMessageBox, ReturnsThePressedOrTheCancelLikeButton) {
  Session s;
  struct Case {
    UINT flags;
    int press;  // 0 = no rule answers
    // Without a rule the result is the button closest to cancelling: IDCANCEL where the box has
    // one, IDNO for Yes/No, and IDOK when OK is the sole button.
    int expected;
  } const cases[] = {
      {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
      {MB_OKCANCEL, IDOK, IDOK},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDRETRY, IDRETRY},
      {MB_YESNOCANCEL, IDYES, IDYES},
      {MB_OK, 0, IDOK},
      {MB_YESNO, 0, IDNO},
      {MB_YESNOCANCEL, 0, IDCANCEL},
      {MB_RETRYCANCEL, 0, IDCANCEL},
  };
  size_t n = sizeof cases / sizeof cases[0];
  int unanswered = 0;
  // The answers are registered before the task starts, since the boxes open one after another
  // during RunUntilIdle. The number in each text ties an answer to its box. The last four cases
  // get no answer, so four failures are expected.
  for (size_t i = 0; i < n; ++i) {
    if (cases[i].press)
      s.AnswerMessageBox("case " + std::to_string(i) + ".", cases[i].press);
    else
      ++unanswered;
  }
  std::vector<int> results;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    HWND owner = MakeOwner(inst);
    for (size_t i = 0; i < n; ++i) {
      std::string text = "case " + std::to_string(i) + ".";
      results.push_back(
          MessageBox(owner, text.c_str(), i == 0 ? nullptr : "Caption", cases[i].flags));
    }
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  // Both lists must have one entry per case before the loop below indexes them.
  ASSERT_EQ(results.size(), n);
  ASSERT_EQ(s.ModalsSeen().size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i], cases[i].expected);
    EXPECT_EQ(s.ModalsSeen()[i].kind, "messagebox");
    EXPECT_EQ(s.ModalsSeen()[i].style, cases[i].flags);
    EXPECT_EQ(s.ModalsSeen()[i].text, "case " + std::to_string(i) + ".");
    // Case 0 passes a null caption, for which the box uses the title "Error".
    EXPECT_EQ(s.ModalsSeen()[i].caption, i == 0 ? "Error" : "Caption");
  }
  EXPECT_EQ(int(s.TakeFailures().size()), unanswered);
}

// With this policy a box needs no rule. MB_DEFBUTTON2 makes the second of Yes, No and Cancel the
// default, hence IDNO, where an unanswered box without the policy would give IDCANCEL.
TEST(ResMessageBox, DefaultPolicyTakesTheDefaultButton) {
  Session s;
  s.UseDefaultModalPolicy(true);
  std::vector<int> results;
  HTASK t = Start(s, [&](HINSTANCE) {
    results.push_back(MessageBox(0, "Save?", "Editor", MB_YESNOCANCEL | MB_DEFBUTTON2));
    results.push_back(MessageBox(0, "Done", "Editor", MB_OK));
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_EQ(results, (std::vector<int>{IDNO, IDOK}));
}

// An indirect dialog is built from template memory and so has no resource id. It is recorded with
// templateId -1, and the rule finds it by its caption.
TEST(ResDialogBox, IndirectFormsRunTheSameTemplate) {
  g = Seen();
  Session s;
  s.AddRule(Rule{-1, "Settings", "", false, {{Action::Type::Press, IDCANCEL, ""}}, 0});
  int result = 0;
  HWND modeless = 0, edit = 0;
  HTASK t = Start(s, [&](HINSTANCE inst) {
    HWND owner = MakeOwner(inst);
    // The same loaded resource serves both calls, but in two forms: DialogBoxIndirect takes the
    // global handle and CreateDialogIndirect takes the locked pointer. It is freed only after both
    // dialogs have been created.
    HGLOBAL h = LoadResource(inst, FindResource(inst, MAKEINTRESOURCE(100), RT_DIALOG));
    result = DialogBoxIndirect(inst, h, owner, SettingsProc);
    // This must not be set earlier: SettingsProc would then skip EndDialog and the modal dialog
    // above would not close on the rule's Cancel.
    g.modeless = true;
    modeless = CreateDialogIndirect(inst, LockResource(h), owner, SettingsProc);
    // The control is looked up before DestroyWindow, and the handle is compared with 0 later.
    edit = GetDlgItem(modeless, 101);
    FreeResource(h);
    DestroyWindow(modeless);
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_NE(modeless, 0);
  EXPECT_NE(edit, 0);
  // The modeless dialog is not a modal, so just the first of the two is counted.
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_EQ(s.ModalsSeen()[0].templateId, -1);
  EXPECT_EQ(s.ModalsSeen()[0].caption, "Settings");
  EXPECT_TRUE(s.Failures().empty());
}

// ---- modeless dialog with its own IsDialogMessage loop
class ResModeless : public ::testing::Test {
 protected:
  // Starts a task that opens the dialog and then stays in its message loop. RunUntilIdle returns
  // once that loop is waiting for input, and from then on each test feeds keys from outside and
  // looks at the result. The modeless flag is set before the task starts so that OK and Cancel do
  // not end the dialog.
  void SetUp() override {
    g = Seen();
    g.modeless = true;
    task_ = Start(s_, [this](HINSTANCE inst) {
      HWND owner = MakeOwner(inst);
      dlg_ = CreateDialog(inst, MAKEINTRESOURCE(100), owner, SettingsProc);
      ShowWindow(dlg_, SW_SHOW);
      MSG m;
      // IsDialogMessage sees each message first, which is where Tab, arrows, Enter, Escape and
      // mnemonics are handled. When it returns true it has already processed the message, so
      // dispatching it again would deliver it twice.
      while (GetMessage(&m, 0, 0, 0))
        if (!IsDialogMessage(dlg_, &m)) {
          TranslateMessage(&m);
          DispatchMessage(&m);
        }
      return 0;
    });
    s_.RunUntilIdle();
    ASSERT_NE(dlg_, 0);
  }
  // Catches a failure recorded at any point of a test, without each test having to check.
  void TearDown() override { EXPECT_TRUE(s_.Failures().empty()); }
  // Sends one full key stroke and lets the dialog react before the next check. To hold a modifier,
  // the caller puts KeyDown and KeyUp of that key around this call.
  void Key(uint16_t vk) {
    s_.KeyDown(vk);
    s_.KeyUp(vk);
    s_.RunUntilIdle();
  }
  // The focus is read inside the dialog's task. This helper and the next one rely on RunInTask
  // having finished the function when it returns, since the result is a local captured by
  // reference.
  HWND Focus() {
    HWND f = 0;
    s_.RunInTask(task_, [&] { f = GetFocus(); });
    return f;
  }
  HWND Item(int id) {
    HWND h = 0;
    s_.RunInTask(task_, [&] { h = GetDlgItem(dlg_, id); });
    return h;
  }
  Session s_;
  HTASK task_ = 0;
  HWND dlg_ = 0;
};

TEST_F(ResModeless, TabArrowsSpaceAndEnterDriveTheControls) {
  EXPECT_EQ(Focus(), Item(101)) << "focus starts on the first tab stop";
  s_.TypeText("Bob");  // replaces the selected initial text
  s_.RunUntilIdle();
  Key(VK_TAB);
  EXPECT_EQ(Focus(), Item(102));
  Key(VK_SPACE);
  Key(VK_TAB);
  EXPECT_EQ(Focus(), Item(104));
  Key(VK_DOWN);  // first item of the drop-down list
  Key(VK_TAB);
  EXPECT_EQ(Focus(), Item(105)) << "the checked radio button is the group's tab stop";
  Key(VK_RIGHT);  // moves within the group and clicks the auto radio button
  EXPECT_EQ(Focus(), Item(106));
  Key(VK_TAB);
  EXPECT_EQ(Focus(), Item(IDOK));
  // Shift stays down across the whole Tab stroke, so the focus moves backwards. It lands on 106,
  // not 105, because the tab stop of the group has moved to the button that is now checked.
  s_.KeyDown(VK_SHIFT);
  Key(VK_TAB);
  s_.KeyUp(VK_SHIFT);
  s_.RunUntilIdle();
  EXPECT_EQ(Focus(), Item(106));
  Key(VK_RETURN);  // the default button, wherever the focus is
  EXPECT_EQ(g.name, "Bob");
  EXPECT_EQ(g.verbose, 1u);
  EXPECT_EQ(g.combo, "Red");
  // Moving to 106 checked it and cleared 105, as auto radio buttons of one group do.
  EXPECT_EQ(g.small, 0u);
  EXPECT_EQ(g.large, 1u);
  ASSERT_FALSE(g.log.empty());
  // The id of OK is 1 and a click has notification code 0.
  EXPECT_EQ(g.log.back(), "1/0");
  EXPECT_NE(std::find(g.log.begin(), g.log.end(), "102/0"), g.log.end()) << "BN_CLICKED of the box";
  EXPECT_NE(std::find(g.log.begin(), g.log.end(), "104/1"), g.log.end()) << "CBN_SELCHANGE";
}

TEST_F(ResModeless, EscapeMnemonicsAndDefaultId) {
  s_.KeyDown(VK_MENU);
  Key('V');  // Alt+V: the check box's mnemonic
  s_.KeyUp(VK_MENU);
  s_.RunUntilIdle();
  UINT checked = 0;
  s_.RunInTask(task_, [&] { checked = IsDlgButtonChecked(dlg_, 102); });
  EXPECT_EQ(checked, 1u);
  EXPECT_EQ(Focus(), Item(102));
  // The focus is on a check box, which does not take typed characters, so a letter works as a
  // mnemonic even without Alt. A label cannot hold the focus and passes it on.
  Key('N');  // the label's mnemonic: focus goes to the control after it
  EXPECT_EQ(Focus(), Item(101));
  Key('V');  // typed into the edit (selected by the focus move): not a mnemonic there
  char name[32] = "";
  s_.RunInTask(task_, [&] { GetDlgItemText(dlg_, 101, name, sizeof name); });
  EXPECT_STREQ(name, "v");
  // Had the letter acted as a mnemonic again, the box would have been toggled back to 0.
  s_.RunInTask(task_, [&] { checked = IsDlgButtonChecked(dlg_, 102); });
  EXPECT_EQ(checked, 1u);

  LRESULT def = 0;
  s_.RunInTask(task_, [&] {
    def = SendMessage(dlg_, DM_GETDEFID, 0, 0);
    SendMessage(dlg_, DM_SETDEFID, IDCANCEL, 0);
  });
  // The reply carries the id in its low word and the DC_HASDEFID marker in its high word.
  EXPECT_EQ(def, MAKELRESULT(IDOK, DC_HASDEFID));
  Key(VK_RETURN);
  ASSERT_FALSE(g.log.empty());
  EXPECT_EQ(g.log.back(), "2/0") << "Enter takes the new default id";
  // Escape logs the same "2/0" as the Enter before it. Without clearing, the old entry would
  // satisfy the check even if Escape did nothing.
  g.log.clear();
  Key(VK_ESCAPE);
  ASSERT_FALSE(g.log.empty());
  EXPECT_EQ(g.log.back(), "2/0");
}

// ---- the standard controls' messages
std::vector<std::string> g_notes;

// Keeps each notification as "id:code". The code goes through int16_t, so a negative one stays
// readable: 0xFFFE is logged as -2.
BOOL CALLBACK ControlsProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Asks for the row height of the owner-draw list. The message is sent while the control is being
  // created, ahead of WM_INITDIALOG, so the answer cannot depend on anything set up there.
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
    return TRUE;
  }
  if (msg == WM_COMMAND) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%d", int(wParam), int(int16_t(HIWORD(lParam))));
    g_notes.push_back(buf);
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

class ResControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the dialog exists, so that notes from an earlier test are gone and those from
    // creation are kept.
    g_notes.clear();
    task_ = Start(s_, [this](HINSTANCE inst) {
      dlg_ = CreateDialog(inst, MAKEINTRESOURCE(200), 0, ControlsProc);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s_.RunUntilIdle();
    ASSERT_NE(dlg_, 0);
  }
  // Sends from inside the task and brings the result back. Pointers in lParam refer to the
  // caller's memory, which must stay valid for the call.
  LRESULT Send(int id, UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    s_.RunInTask(task_, [&] { r = SendDlgItemMessage(dlg_, id, msg, w, l); });
    return r;
  }
  std::string TextOf(int id) {
    std::string t;
    s_.RunInTask(task_, [&] { t = Text(dlg_, id); });
    return t;
  }
  // One row of a message table: what to send, the result expected, and optionally the text the
  // control must show. Rows share one control's state, so their order matters and a row cannot be
  // moved on its own.
  struct Op {
    int id;
    UINT msg;
    WPARAM w;
    LPARAM l;
    const char* str;  // when set, lParam points to it
    LRESULT expect;
    const char* textAfter;  // when set, the control's text afterwards
  };
  void Run(const std::vector<Op>& ops) {
    for (size_t i = 0; i < ops.size(); ++i) {
      const Op& o = ops[i];
      SCOPED_TRACE("op " + std::to_string(i));
      LPARAM l = o.str ? LPARAM(o.str) : o.l;
      // A mismatch does not stop the table, so one wrong row may make later rows fail too. The
      // first failing op number is the one to look at.
      EXPECT_EQ(Send(o.id, o.msg, o.w, l), o.expect);
      if (o.textAfter) {
        EXPECT_EQ(TextOf(o.id), o.textAfter);
      }
    }
  }
  Session s_;
  HTASK task_ = 0;
  HWND dlg_ = 0;
};

TEST_F(ResControls, SingleLineEdit) {
  // In "hello" the selection 1 to 3 covers "el", so inserting "XY" gives "hXYlo" and leaves the
  // caret at 3. An end of 0xFFFF means the end of the text, here 5. With a limit of 6, 'a' still
  // fits and 'b' is refused.
  Run({
      {1, WM_SETTEXT, 0, 0, "hello", TRUE, "hello"},
      {1, WM_GETTEXTLENGTH, 0, 0, nullptr, 5, nullptr},
      {1, EM_SETSEL, 0, MAKELPARAM(1, 3), nullptr, TRUE, nullptr},
      {1, EM_GETSEL, 0, 0, nullptr, MAKELRESULT(1, 3), nullptr},
      {1, EM_REPLACESEL, 0, 0, "XY", 0, "hXYlo"},
      {1, EM_GETSEL, 0, 0, nullptr, MAKELRESULT(3, 3), nullptr},
      {1, EM_SETSEL, 0, MAKELPARAM(2, 0xFFFF), nullptr, TRUE, nullptr},
      {1, EM_GETSEL, 0, 0, nullptr, MAKELRESULT(2, 5), nullptr},
      {1, EM_SETSEL, 0, MAKELPARAM(9, 9), nullptr, TRUE, nullptr},  // clamped to the end
      {1, EM_GETSEL, 0, 0, nullptr, MAKELRESULT(5, 5), nullptr},
      {1, EM_LIMITTEXT, 6, 0, nullptr, 0, nullptr},
      {1, WM_CHAR, 'a', 0, nullptr, 0, "hXYloa"},
      {1, WM_CHAR, 'b', 0, nullptr, 0, "hXYloa"},  // over the limit
      {1, WM_CHAR, VK_BACK, 0, nullptr, 0, "hXYlo"},
      {1, EM_GETMODIFY, 0, 0, nullptr, TRUE, nullptr},
      {1, EM_SETMODIFY, FALSE, 0, nullptr, 0, nullptr},
      {1, EM_GETMODIFY, 0, 0, nullptr, FALSE, nullptr},
      {1, EM_SETREADONLY, TRUE, 0, nullptr, TRUE, nullptr},
      {1, WM_CHAR, 'q', 0, nullptr, 0, "hXYlo"},
      {1, EM_SETREADONLY, FALSE, 0, nullptr, TRUE, nullptr},
      {1, EM_GETLINECOUNT, 0, 0, nullptr, 1, nullptr},
      {1, WM_SETTEXT, 0, 0, "a\r\nb", TRUE, "a"},  // one line only
      {6, WM_CHAR, 'a', 0, nullptr, 0, "A"},       // ES_UPPERCASE
  });
  // Typing notifies EN_UPDATE then EN_CHANGE; the limit gives EN_MAXTEXT.
  std::vector<std::string> typed;
  // Keeps the notes of control 1 only, since control 6 was typed into as well. rfind with position
  // 0 is a test for the prefix.
  for (const std::string& n : g_notes)
    if (n.rfind("1:", 0) == 0) typed.push_back(n);
  // Gives the position of the first such note, or typed.size() when there is none.
  auto at = [&](const char* n) { return std::find(typed.begin(), typed.end(), n) - typed.begin(); };
  EXPECT_LT(at("1:1024"), at("1:768"));  // EN_UPDATE (0x400) before EN_CHANGE (0x300)
  EXPECT_NE(at("1:1281"), long(typed.size())) << "EN_MAXTEXT";
}

// Without automatic scrolling the edit refuses characters once its line is full and sends
// EN_MAXTEXT (0x501, 1281). How many fit depends on the font, so the test asks only for more than
// none and fewer than the 40 sent.
TEST_F(ResControls, EditWithoutAutoScrollStopsAtItsWidth) {
  s_.RunInTask(task_, [&] {
    SetFocus(GetDlgItem(dlg_, 7));
    for (int i = 0; i < 40; ++i) SendDlgItemMessage(dlg_, 7, WM_CHAR, 'W', 0);
  });
  std::string t = TextOf(7);
  EXPECT_GT(t.size(), 0u);
  EXPECT_LT(t.size(), 40u);
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "7:1281"), g_notes.end());
}

TEST_F(ResControls, MultiLineEdit) {
  // The lines start at 0, 5 and 10, because each CR LF counts as two characters. EM_LINELENGTH
  // takes a character index, not a line number: index 4 lies in the first line's CR LF and gives
  // 3. Backspace at 5 removes both break characters, and Return puts them back with the caret at 5
  // again.
  Run({
      {2, WM_SETTEXT, 0, 0, "one\r\ntwo\r\nthree", TRUE, nullptr},
      {2, EM_GETLINECOUNT, 0, 0, nullptr, 3, nullptr},
      {2, EM_LINEINDEX, 2, 0, nullptr, 10, nullptr},
      {2, EM_LINEINDEX, 3, 0, nullptr, -1, nullptr},
      {2, EM_LINELENGTH, 10, 0, nullptr, 5, nullptr},
      {2, EM_LINELENGTH, 4, 0, nullptr, 3, nullptr},
      {2, EM_LINEFROMCHAR, 6, 0, nullptr, 1, nullptr},
      {2, EM_SETSEL, 0, MAKELPARAM(5, 5), nullptr, TRUE, nullptr},
      {2, WM_CHAR, VK_BACK, 0, nullptr, 0, "onetwo\r\nthree"},  // CR LF goes as one
      {2, EM_GETLINECOUNT, 0, 0, nullptr, 2, nullptr},
      {2, WM_CHAR, VK_RETURN, 0, nullptr, 0, "one\r\ntwo\r\nthree"},
      {2, EM_LINEINDEX, 0xFFFF, 0, nullptr, 5, nullptr},  // the caret's line
  });
  char buf[16];
  // EM_GETLINE reads the capacity from the first word of the buffer and adds no terminating zero.
  // The strings below are therefore built from a known length.
  WORD size = 2;
  std::memcpy(buf, &size, sizeof size);
  EXPECT_EQ(Send(2, EM_GETLINE, 2, LPARAM(buf)), 2);  // bounded by the size word
  EXPECT_EQ(std::string(buf, 2), "th");
  // The previous call overwrote the size word with text, so it has to be written again.
  size = sizeof buf;
  std::memcpy(buf, &size, sizeof size);
  EXPECT_EQ(Send(2, EM_GETLINE, 1, LPARAM(buf)), 3);
  EXPECT_EQ(std::string(buf, 3), "two");
  EXPECT_EQ(Send(2, EM_GETLINE, 7, LPARAM(buf)), 0);
}

TEST_F(ResControls, ListBoxes) {
  const LPARAM big = LPARAM(intptr_t(0x12345678) * 16 + 9);  // wider than 32 bits on LP64
  // List 3 sorts to Apple, banana, pear. Deleting Apple moves the selected banana from 1 to 0, and
  // inserting zzz in front moves it back to 1. List 4 keeps the order c, a, b and allows several
  // selections, so LB_SETCURSEL is an error there and LB_SETSEL takes the index in lParam, with
  // 0xFFFF for all.
  Run({
      {3, LB_ADDSTRING, 0, 0, "pear", 0, nullptr},
      {3, LB_ADDSTRING, 0, 0, "Apple", 0, nullptr},
      {3, LB_ADDSTRING, 0, 0, "banana", 1, nullptr},  // sorted without case
      {3, LB_GETCOUNT, 0, 0, nullptr, 3, nullptr},
      {3, LB_FINDSTRING, WPARAM(-1), 0, "BA", 1, nullptr},
      {3, LB_FINDSTRINGEXACT, WPARAM(-1), 0, "banan", LB_ERR, nullptr},
      {3, LB_FINDSTRINGEXACT, WPARAM(-1), 0, "PEAR", 2, nullptr},
      {3, LB_FINDSTRING, 2, 0, "a", 0, nullptr},  // search starts after the index, wraps
      {3, LB_SETCURSEL, 5, 0, nullptr, LB_ERR, nullptr},
      {3, LB_SETCURSEL, 1, 0, nullptr, 1, nullptr},
      {3, LB_GETCURSEL, 0, 0, nullptr, 1, nullptr},
      {3, LB_DELETESTRING, 0, 0, nullptr, 2, nullptr},
      {3, LB_GETCURSEL, 0, 0, nullptr, 0, nullptr},   // the selection moved with its item
      {3, LB_INSERTSTRING, 0, 0, "zzz", 0, nullptr},  // no sorting on insert
      {3, LB_GETCURSEL, 0, 0, nullptr, 1, nullptr},
      {3, LB_SELECTSTRING, WPARAM(-1), 0, "p", 2, nullptr},
      {3, LB_GETCURSEL, 0, 0, nullptr, 2, nullptr},
      {3, LB_SETITEMDATA, 2, big, nullptr, 0, nullptr},
      {3, LB_GETITEMDATA, 2, 0, nullptr, big, nullptr},
      {3, LB_GETITEMDATA, 3, 0, nullptr, LB_ERR, nullptr},
      {3, LB_GETTEXTLEN, 0, 0, nullptr, 3, nullptr},
      {3, LB_GETTEXTLEN, 9, 0, nullptr, LB_ERR, nullptr},
      {3, LB_SETSEL, TRUE, 0, nullptr, LB_ERR, nullptr},  // single selection
      {3, LB_GETSELCOUNT, 0, 0, nullptr, LB_ERR, nullptr},
      {3, LB_RESETCONTENT, 0, 0, nullptr, 0, nullptr},
      {3, LB_GETCOUNT, 0, 0, nullptr, 0, nullptr},
      {3, LB_GETCURSEL, 0, 0, nullptr, LB_ERR, nullptr},
      {4, LB_ADDSTRING, 0, 0, "c", 0, nullptr},
      {4, LB_ADDSTRING, 0, 0, "a", 1, nullptr},  // no LBS_SORT: appended
      {4, LB_ADDSTRING, 0, 0, "b", 2, nullptr},
      {4, LB_SETSEL, TRUE, 0, nullptr, 0, nullptr},
      {4, LB_SETSEL, TRUE, 2, nullptr, 0, nullptr},
      {4, LB_GETSELCOUNT, 0, 0, nullptr, 2, nullptr},
      {4, LB_GETSEL, 1, 0, nullptr, 0, nullptr},
      {4, LB_GETSEL, 2, 0, nullptr, 1, nullptr},
      {4, LB_SETCURSEL, 0, 0, nullptr, LB_ERR, nullptr},
      {4, LB_SETSEL, TRUE, MAKELPARAM(0xFFFF, 0), nullptr, 0, nullptr},  // all
      {4, LB_GETSELCOUNT, 0, 0, nullptr, 3, nullptr},
      // Case folding covers the whole ANSI set: y-diaeresis small (0xFF)
      // and capital (0x9F) are one letter.
      {4, LB_ADDSTRING, 0, 0, "\xFF", 3, nullptr},
      {4, LB_FINDSTRINGEXACT, WPARAM(-1), 0, "\x9F", 3, nullptr},
  });
  // The indices are 16 bits wide. Three items are selected but only two are asked for, and the -1
  // left in the third place shows that nothing was written beyond them.
  int16_t items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(Send(4, LB_GETSELITEMS, 2, LPARAM(items)), 2);  // bounded by the count asked
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 1);
  EXPECT_EQ(items[2], -1);
  char buf[16] = "";
  EXPECT_EQ(Send(4, LB_GETTEXT, 1, LPARAM(buf)), 1);
  EXPECT_STREQ(buf, "a");
  // Messages sent by the program do not notify; only the user's choices do.
  EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), "3:1"), 0);
}

TEST_F(ResControls, OwnerDrawListKeepsDataAndTheOwnersHeight) {
  // For this list the value in lParam is the item itself. LB_FINDSTRING compares that value, so
  // 1234 is found at 0 and 5 is not found.
  const LPARAM a = 1234, b = 99;
  Run({
      {10, LB_GETITEMHEIGHT, 0, 0, nullptr, 20, nullptr},  // from WM_MEASUREITEM
      {10, LB_ADDSTRING, 0, a, nullptr, 0, nullptr},       // item data, not text
      {10, LB_ADDSTRING, 0, b, nullptr, 1, nullptr},
      {10, LB_GETITEMDATA, 1, 0, nullptr, b, nullptr},
      {10, LB_FINDSTRING, WPARAM(-1), a, nullptr, 0, nullptr},
      {10, LB_FINDSTRING, WPARAM(-1), 5, nullptr, LB_ERR, nullptr},
  });
}

TEST_F(ResControls, ListBoxUserSelectionNotifies) {
  Send(3, LB_ADDSTRING, 0, LPARAM("one"));
  Send(3, LB_ADDSTRING, 0, LPARAM("two"));
  // The messages go straight to the list because the loop of this fixture does not translate keys
  // into characters. Each of the three changes the selection and notifies once, and 'o' ends on
  // "one" at index 0.
  s_.RunInTask(task_, [&] {
    HWND lb = GetDlgItem(dlg_, 3);
    SetFocus(lb);
    SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(lb, WM_CHAR, 'o', 0);
  });
  EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), "3:1"), 3);
  EXPECT_EQ(Send(3, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(ResControls, ComboBoxes) {
  // The list sorts to Blue, Green, Red, which explains the indices 1 for "gr" and 2 for "red". The
  // limit of 3 applies to typing, so WM_SETTEXT can still store the five characters of "typed".
  Run({
      {5, CB_ADDSTRING, 0, 0, "Red", 0, nullptr},
      {5, CB_ADDSTRING, 0, 0, "Green", 0, nullptr},
      {5, CB_ADDSTRING, 0, 0, "Blue", 0, nullptr},
      {5, CB_GETCOUNT, 0, 0, nullptr, 3, nullptr},
      {5, CB_SELECTSTRING, WPARAM(-1), 0, "gr", 1, "Green"},
      {5, CB_GETCURSEL, 0, 0, nullptr, 1, nullptr},
      {5, CB_FINDSTRINGEXACT, WPARAM(-1), 0, "red", 2, nullptr},
      {5, CB_SETCURSEL, 0, 0, nullptr, 0, "Blue"},
      {5, CB_SETCURSEL, 7, 0, nullptr, CB_ERR, nullptr},
      {5, CB_GETLBTEXTLEN, 2, 0, nullptr, 3, nullptr},
      {5, CB_SETITEMDATA, 1, 77, nullptr, 0, nullptr},
      {5, CB_GETITEMDATA, 1, 0, nullptr, 77, nullptr},
      {5, CB_LIMITTEXT, 3, 0, nullptr, TRUE, nullptr},
      {5, CB_SHOWDROPDOWN, TRUE, 0, nullptr, TRUE, nullptr},
      {5, CB_GETDROPPEDSTATE, 0, 0, nullptr, TRUE, nullptr},
      {5, CB_SHOWDROPDOWN, FALSE, 0, nullptr, TRUE, nullptr},
      {5, CB_GETDROPPEDSTATE, 0, 0, nullptr, FALSE, nullptr},
      {5, WM_SETTEXT, 0, 0, "typed", TRUE, "typed"},
      {5, CB_SETEDITSEL, 0, MAKELPARAM(1, 3), nullptr, TRUE, nullptr},
      {5, CB_GETEDITSEL, 0, 0, nullptr, MAKELRESULT(1, 3), nullptr},
      {5, CB_DELETESTRING, 0, 0, nullptr, 2, nullptr},
      {5, CB_RESETCONTENT, 0, 0, nullptr, CB_OKAY, nullptr},
      {5, CB_GETCOUNT, 0, 0, nullptr, 0, nullptr},
  });
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "5:7"), g_notes.end()) << "CBN_DROPDOWN";
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "5:8"), g_notes.end()) << "CBN_CLOSEUP";
  EXPECT_EQ(std::count(g_notes.begin(), g_notes.end(), "5:1"), 0)
      << "no CBN_SELCHANGE for CB_SETCURSEL";
}

TEST_F(ResControls, DialogUnitsFollowTheSystemFont) {
  // A dialog unit is a quarter of the base width across and an eighth of the base height down. The
  // rectangle 4, 8, 8, 16 must become exactly one and two base units in each direction.
  RECT r = {4, 8, 8, 16};
  DWORD base = 0;
  RECT client{}, edit{};
  s_.RunInTask(task_, [&] {
    MapDialogRect(dlg_, &r);
    base = GetDialogBaseUnits();
    GetClientRect(dlg_, &client);
    GetWindowRect(GetDlgItem(dlg_, 1), &edit);
  });
  int bx = LOWORD(base), by = HIWORD(base);
  EXPECT_GT(bx, 0);
  EXPECT_GT(by, 0);
  EXPECT_EQ(r.left, bx);
  EXPECT_EQ(r.top, by);
  EXPECT_EQ(r.right, 2 * bx);
  EXPECT_EQ(r.bottom, 2 * by);
  // Multiplying before dividing keeps the fraction: with a base width of 7, 200 * 7 / 4 is 350,
  // while 7 / 4 first would give 200.
  EXPECT_EQ(client.right, 200 * bx / 4);  // the template is 200 x 120 units
  EXPECT_EQ(client.bottom, 120 * by / 8);
  EXPECT_EQ(edit.right - edit.left, 150 * bx / 4);
}

TEST_F(ResControls, ButtonsAndDlgItemInt) {
  // Control 8 has two states and ignores the value 2, so it stays at 1. Control 9 accepts 2, and a
  // press and release of Space then takes it on to 0.
  Run({
      {8, BM_SETCHECK, 1, 0, nullptr, 0, nullptr},
      {8, BM_GETCHECK, 0, 0, nullptr, 1, nullptr},
      {8, BM_SETCHECK, 2, 0, nullptr, 0, nullptr},  // only 3-state boxes take 2
      {8, BM_GETCHECK, 0, 0, nullptr, 1, nullptr},
      {9, BM_SETCHECK, 2, 0, nullptr, 0, nullptr},
      {9, BM_GETCHECK, 0, 0, nullptr, 2, nullptr},
      {9, WM_KEYDOWN, VK_SPACE, 0, nullptr, 0, nullptr},
      {9, WM_KEYUP, VK_SPACE, 0, nullptr, 0, nullptr},
      {9, BM_GETCHECK, 0, 0, nullptr, 0, nullptr},  // auto 3-state cycles 2 -> 0
      {9, BM_GETSTATE, 0, 0, nullptr, 0, nullptr},
      {9, BM_SETSTATE, TRUE, 0, nullptr, 0, nullptr},
      {9, BM_GETSTATE, 0, 0, nullptr, BST_PUSHED, nullptr},
  });
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), "9:0"), g_notes.end()) << "BN_CLICKED";

  struct IntCase {
    const char* text;
    BOOL isSigned;
    // Values are 16 bits wide, so -5 is expected as 65531. A number out of range gives 0 and a
    // false flag: 70000 is too large unsigned, and 32768 is too large signed.
    UINT value;
    BOOL ok;
  } const ints[] = {
      {"123", FALSE, 123, TRUE},      {" -5", TRUE, UINT(-5) & 0xFFFF, TRUE},
      {"-5", FALSE, 0, FALSE},        {"12a", FALSE, 0, FALSE},
      {"70000", FALSE, 0, FALSE},     {"", FALSE, 0, FALSE},
      {"65535", FALSE, 65535, TRUE},  {"32768", TRUE, 0, FALSE},
      {"-32768", TRUE, 0x8000, TRUE},
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(c.text);
    // Both start with values that no row expects, so a call that leaves one of them untouched is
    // noticed.
    UINT v = 1;
    BOOL ok = 2;
    s_.RunInTask(task_, [&] {
      SetDlgItemText(dlg_, 1, c.text);
      v = GetDlgItemInt(dlg_, 1, &ok, c.isSigned);
    });
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(ok, c.ok);
  }
  // The same 16 bits print differently by the last argument: 65494 as signed is "-42", while 65000
  // as unsigned keeps its value.
  s_.RunInTask(task_, [&] { SetDlgItemInt(dlg_, 1, UINT(-42) & 0xFFFF, TRUE); });
  EXPECT_EQ(TextOf(1), "-42");
  s_.RunInTask(task_, [&] { SetDlgItemInt(dlg_, 1, 65000, FALSE); });
  EXPECT_EQ(TextOf(1), "65000");
}

}  // namespace
