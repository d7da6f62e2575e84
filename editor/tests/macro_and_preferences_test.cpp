// The keyboard macro through the real keys (record, replay into another
// document, the 255-step limit, nested messages) and the Document
// Preferences dialog answered by rules.
#include <gtest/gtest.h>

#include <string>

#include "editor_session.h"

namespace {

using win16::testing::Session;
using Act = Session::Action::Type;

// Plays keys and commands into a live editor session and compares what comes out: the buffer's
// lines, the status bar and the menu. The fixture starts the editor when built and closes it when
// destroyed, so each test has its own session. Code that touches App() runs inside In and hands
// results back through captured locals. Rules that answer a dialog have to be in place before the
// key or call that opens it.
struct MacroEditor : EditorSession {
  MacroEditor() {
    Start();
    // Set up front because the tests leave typed text unsaved and the destructor closes the
    // editor; IDNO discards the text.
    s.AnswerMessageBox("Save before closing", IDNO);
    Focus();
  }
  ~MacroEditor() { Close(); }
  // Keys go to the window with the focus, so this is needed again whenever another view becomes
  // current, as in NewDocument.
  void Focus() {
    In([] {
      MoveWindow(App().frame, 0, 0, 600, 440, TRUE);
      SetFocus(App().currentView->window);
    });
  }
  // Modifiers go down before the key and come up after it in reverse order. The idle run lets the
  // editor finish with the key before the caller checks anything.
  void Press(uint16_t vk, std::initializer_list<uint16_t> mods = {}) {
    for (uint16_t m : mods) s.KeyDown(m);
    s.KeyDown(vk);
    s.KeyUp(vk);
    for (auto m = std::rbegin(mods); m != std::rend(mods); ++m) s.KeyUp(*m);
    s.RunUntilIdle();
  }
  void Type(const std::string& text) {
    s.TypeText(text);
    s.RunUntilIdle();
  }
  std::string Text() {
    std::string t;
    In([&] { t = LinesOf(App().currentBuffer); });
    return t;
  }
  // Sends a message to the current document window as a key would and
  // gives the status bar's text right after it (a message shows until the
  // bar's next repaint).
  std::string SendForStatus(UINT msg, WPARAM wParam) {
    std::string status;
    In([&] {
      SendMessage(App().currentView->window, msg, wParam, 0);
      status = editor_test::StatusBarText();
    });
    return status;
  }
  void NewDocument() {
    In([] { new_file(); });
    Focus();
  }
  std::string RecordItem() {
    std::string text;
    In([&] {
      HMENU edit = GetSubMenu(App().documentMenu, 1);
      // Nobody opens the menu here, so its texts and gray states are brought up to date by hand
      // before they are read.
      EnableMenuItems(edit);
      char item[64] = {};
      GetMenuString(edit, IDM_RECORDMACRO, item, sizeof(item), MF_BYCOMMAND);
      text = item;
      if (GetMenuState(edit, IDM_PLAYMACRO, MF_BYCOMMAND) & MF_GRAYED) text += " (no macro)";
    });
    return text;
  }
};

TEST(KeyboardMacro, ReplaysTypingAndKeyCommandsIntoAnotherDocument) {
  MacroEditor e;
  EXPECT_EQ(e.RecordItem(), "Record &Macro (no macro)");
  e.Press(VK_F7);
  EXPECT_EQ(e.RecordItem(), "&Stop Recording Macro (no macro)");
  EXPECT_EQ(e.Status().substr(e.Status().size() - 3), "REC");
  e.Type("ab");
  e.Press(VK_RETURN);
  e.Type("c");
  // Home puts X in front of c, so the replay gives ab|Xc only if the key command was recorded in
  // its place among the characters.
  e.Press(VK_HOME);
  e.Type("X");
  // Stopped by command instead of F7: Press runs to idle, and the message could be painted over by
  // then.
  EXPECT_EQ(e.SendForStatus(WM_COMMAND, 2306), " Keyboard macro defined");
  EXPECT_EQ(e.RecordItem(), "Record &Macro");
  EXPECT_EQ(e.Status().find("REC"), std::string::npos);
  EXPECT_EQ(e.Text(), "ab|Xc");

  e.NewDocument();
  e.Press(VK_F8);
  EXPECT_EQ(e.Text(), "ab|Xc");
  // The whole replay is one undo step.
  e.In([] { undo(); });
  EXPECT_EQ(e.Text(), "");
}

TEST(KeyboardMacro, AnEmptyMacroIsNoMacroAndPlayWhileRecordingIsOnlyRecorded) {
  MacroEditor e;
  e.Press(VK_F7);
  e.Press(VK_F7);
  EXPECT_EQ(e.SendForStatus(WM_COMMAND, 2307), " No macro defined");

  e.Press(VK_F7);
  e.Type("a");
  e.Press(VK_F8);  // nothing happens, but it is a step
  e.Press(VK_F7);
  EXPECT_EQ(e.Text(), "a");
  int16_t length = 0;
  e.In([&] { length = App().macroLength; });
  // The typed a and F8 are the two steps; the F7 that ends the recording is not counted.
  EXPECT_EQ(length, 2);
  e.NewDocument();
  e.Press(VK_F8);
  // The recorded F8 does not start the macro again from within itself, so a appears once.
  EXPECT_EQ(e.Text(), "a");
}

TEST(KeyboardMacro, AFullBufferStopsAtThe256thStepAndReplays255) {
  MacroEditor e;
  e.Press(VK_F7);
  e.Type(std::string(255, 'x'));
  EXPECT_EQ(e.SendForStatus(WM_CHAR, 'x'), " Macro buffer full; macro definition terminated");
  e.Type(std::string(44, 'x'));
  uint16_t recording = 1;
  e.In([&] { recording = App().macroRecording; });
  EXPECT_EQ(recording, 0);
  // Characters still reach the document after recording has ended: 255 + 1 + 44 = 300, while the
  // macro holds only the first 255.
  EXPECT_EQ(e.Text(), std::string(300, 'x'));
  e.NewDocument();
  e.Press(VK_F8);
  EXPECT_EQ(e.Text(), std::string(255, 'x'));
}

TEST(KeyboardMacro, AMessageSentFromInsideARecordedOneIsReplayedOnce) {
  MacroEditor e;
  // The Goto Line dialog's answer types a character into the document
  // while the key command that opened it is still running.
  Session::Rule r;
  r.dialogId = IDD_GOTOLINE;
  // The times field keeps its default here, as the rule must answer the dialog twice: once while
  // recording and once on replay.
  r.actions = {
      {Act::Call, 0, "", [](HWND) { SendMessage(App().currentView->window, WM_CHAR, 'z', 0); }},
      {Act::SetText, IDC_GOTOLINE, "1"},
      {Act::Press, IDOK}};
  e.s.AddRule(r);
  e.Press(VK_F7);
  e.Press('G', {VK_CONTROL});
  e.Press(VK_F7);
  EXPECT_EQ(e.Text(), "z");
  e.NewDocument();
  e.Press(VK_F8);
  // Replaying Ctrl+G opens the dialog, whose rule sends one z. Had the nested WM_CHAR become a
  // step of its own, the text would be zz.
  EXPECT_EQ(e.Text(), "z");
}

// ---- Document Preferences

struct PrefsEditor : MacroEditor {
  void Answer(std::vector<Session::Action> actions) {
    Session::Rule r;
    r.dialogId = IDD_DOCPREFS;
    r.actions = std::move(actions);
    r.times = 1;
    s.AddRule(r);
  }
  int Dialogs() {
    int n = 0;
    for (const auto& m : s.ModalsSeen()) n += m.templateId == IDD_DOCPREFS;
    return n;
  }
};

struct BadEntry {
  const char* name;
  const char* tabs;
  const char* margin;
  const char* message;
};

void PrintTo(const BadEntry& c, std::ostream* os) { *os << c.name; }

class BadPreferences : public ::testing::TestWithParam<BadEntry> {};

TEST_P(BadPreferences, ShowTheirMessageAndKeepTheDialog) {
  const BadEntry& c = GetParam();
  PrefsEditor e;
  e.s.AnswerMessageBox(c.message, IDOK);
  // The first press is refused and leaves the dialog open, so the second is needed to end it; the
  // result is then 0 for cancelled.
  e.Answer({{Act::SetText, 1683, c.tabs},
            {Act::SetText, 1688, c.margin},
            {Act::Press, IDOK},
            {Act::Press, IDCANCEL}});
  int result = -1;
  e.In([&] { result = ShowDocumentPreferences(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(e.MessageBoxesWith(c.message), 1);
  e.In([] {
    EXPECT_EQ(App().currentBuffer->tabWidth, 8);
    EXPECT_EQ(App().currentBuffer->rightMargin, 65);
  });
}

// The numbers sit just outside each range: 0 and 17 around 1-16, 31 and 513 around 32-512. 99999
// is turned down as invalid and does not get the range message.
INSTANTIATE_TEST_SUITE_P(
    Table, BadPreferences,
    ::testing::Values(BadEntry{"TabZero", "0", "65", "Tab spacing must be in the range 1-16."},
                      BadEntry{"Tab17", "17", "65", "Tab spacing must be in the range 1-16."},
                      BadEntry{"TabEmpty", "", "65", "Invalid entry"},
                      BadEntry{"Margin31", "8", "31", "Right margin must be in the range 32-512."},
                      BadEntry{"Margin513", "8", "513",
                               "Right margin must be in the range 32-512."},
                      BadEntry{"MarginLetters", "8", "abc", "Invalid entry"},
                      BadEntry{"MarginHuge", "8", "99999", "Invalid entry"}));

TEST(DocumentPreferences, F4SetsTheDocumentAndOptionallyTheDefaults) {
  PrefsEditor e;
  bool marginAtOpen = true, marginAfterWrap = false;
  auto marginEnabled = [](HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, 1688)) != 0; };
  e.Answer({{Act::Call, 0, "", [&](HWND d) { marginAtOpen = marginEnabled(d); }},
            {Act::Check, 1682},
            {Act::Check, 1681},
            {Act::Check, 1720},
            {Act::Call, 0, "", [&](HWND d) { marginAfterWrap = marginEnabled(d); }},
            {Act::SetText, 1683, "4"},
            {Act::SetText, 1688, "72"},
            {Act::Press, IDOK}});
  e.Press(VK_F4);
  EXPECT_EQ(e.Dialogs(), 1);
  EXPECT_FALSE(marginAtOpen);
  EXPECT_TRUE(marginAfterWrap);
  e.In([] {
    const BUFFERRECORD* b = App().currentBuffer;
    EXPECT_EQ(b->tabWidth, 4);
    EXPECT_EQ(b->rightMargin, 72);
    EXPECT_EQ(b->autoIndent, 1);
    // Auto-indent is kept twice, in its own field and as a flag bit, and both have to follow the
    // dialog.
    EXPECT_EQ(b->optionFlags & (BUFOPT_EXPANDTABS | BUFOPT_AUTOINDENT | BUFOPT_WORDWRAP),
              BUFOPT_EXPANDTABS | BUFOPT_AUTOINDENT | BUFOPT_WORDWRAP);
    // Not saved as the defaults.
    EXPECT_EQ(App().settings.tabWidth, 8);
    EXPECT_EQ(App().settings.rightMargin, 65);
  });

  // Opened again it shows the document's values; switching auto-indent off
  // and saving as the defaults takes all five into the settings.
  std::string tabsShown;
  e.Answer({{Act::Call, 0, "",
             [&](HWND d) {
               char t[8] = {};
               GetDlgItemText(d, 1683, t, sizeof(t));
               tabsShown = t;
             }},
            {Act::Uncheck, 1681},
            {Act::Check, 1698},
            {Act::Press, IDOK}});
  e.In([] { EXPECT_EQ(ShowDocumentPreferences(), 1); });
  EXPECT_EQ(tabsShown, "4");
  e.In([] {
    const SETTINGSDATA& s = App().settings;
    // The tab width and margin were not entered again: 4 and 72 are the document's own values,
    // carried over by the reopened dialog.
    EXPECT_EQ(s.tabWidth, 4);
    EXPECT_EQ(s.rightMargin, 72);
    EXPECT_EQ(s.expandTabs, 1);
    EXPECT_EQ(s.autoIndent, 0);
    EXPECT_EQ(s.wordWrap, 1);
    EXPECT_EQ(App().currentBuffer->autoIndent, 0);
    EXPECT_EQ(App().currentBuffer->optionFlags & BUFOPT_AUTOINDENT, 0);
  });
}

}  // namespace
