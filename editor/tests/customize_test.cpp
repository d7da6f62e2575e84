// The Customize dialog: its pages, answered by rules on their templates,
// change the settings, and OK applies font, status bar and toolbar.
#include <iterator>
#include <string>

#include "editor_fixture.h"

namespace {

using editor_test::Editor;
using Rule = win16::testing::Session::Rule;
using Action = win16::testing::Session::Action;
using Type = Action::Type;

Action Set(int id, const std::string& text) { return Action{Type::SetText, id, text}; }
Action Check(int id) { return Action{Type::Check, id}; }
Action Uncheck(int id) { return Action{Type::Uncheck, id}; }
Action Press(int id) { return Action{Type::Press, id}; }

// Actions run in the order given, on the dialog made from this template. A rule is used once, so a
// test adds one for every time it expects the page to open.
Rule OnPage(int templateId, std::vector<Action> actions) {
  Rule r;
  r.dialogId = templateId;
  r.actions = std::move(actions);
  r.times = 1;
  return r;
}

// Options > Customize..., as the menu sends it.
void Customize(Editor& e) {
  // Posted rather than sent, so this task step returns before the dialog opens. RunUntilIdle then
  // lets the rules answer it, which is why they must be added before this call.
  e.In([&] { PostMessage(App().frame, WM_COMMAND, IDM_CUSTOMIZE, 0); });
  e.s.RunUntilIdle();
}

// Searches the whole event log of the session for a part of the detail text, so a help call made
// earlier in the test counts too.
bool HelpShown(Editor& e, const std::string& context) {
  for (const auto& ev : e.s.Events())
    if (ev.kind == "winhelp" && ev.detail.find(context) != std::string::npos) return true;
  return false;
}

TEST(Customize, EditorPageTakesFontCaretAndAutosaveWithNoDocumentOpen) {
  Editor e;
  e.Start();
  e.In([&] { close_window(App().currentView->window); });
  e.In([&] { ASSERT_EQ(App().documentCount, 0); });
  e.s.AnswerMessageBox("Invalid entry", IDOK);
  // A refused OK leaves the page open and the rule goes on. "abc" fails the first OK; 1000 minutes
  // passes, but "many" fails the second; the third is accepted. That makes the two message boxes
  // counted below.
  e.s.AddRule(OnPage(
      IDD_EDITOR_PAGE,
      {Press(IDC_PAGE_HELP), Set(IDC_AUTOSAVE_MINUTES, "abc"), Press(IDOK),
       Set(IDC_AUTOSAVE_MINUTES, "1000"), Set(IDC_AUTOSAVE_CHANGES, "many"), Press(IDOK),
       Set(IDC_AUTOSAVE_CHANGES, "7"), Check(IDC_FONT_OEM), Check(IDC_CARET_BAR), Press(IDOK)}));
  Customize(e);
  EXPECT_EQ(e.MessageBoxesWith("Invalid entry"), 2);
  EXPECT_TRUE(HelpShown(e, "10862"));
  e.In([&] {
    EditorState& a = App();
    // Minutes are stored as milliseconds: 1000 * 60000 = 60000000, far more than 16 bits can hold.
    EXPECT_EQ(a.settings.autosaveInterval, 60000000u);
    EXPECT_EQ(a.settings.autosaveChanges, 7);
    EXPECT_EQ(a.settings.screenFont, 2);
    EXPECT_EQ(a.settings.caretShape, 2);
    EXPECT_EQ(a.editorFont, HFONT(GetStockObject(OEM_FIXED_FONT)));
    // Measured at once: a window shown later has the new font's metrics.
    HDC dc = GetDC(a.frame);
    HGDIOBJ old = SelectObject(dc, a.editorFont);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The old font goes back before the release, so the DC is not returned with the editor font
    // still selected.
    SelectObject(dc, old);
    ReleaseDC(a.frame, dc);
    EXPECT_EQ(a.charWidth, tm.tmAveCharWidth);
    EXPECT_EQ(a.charHeight, tm.tmHeight);
  });
  // Zero minutes turn time-based autosave off.
  e.s.AddRule(OnPage(IDD_EDITOR_PAGE, {Set(IDC_AUTOSAVE_MINUTES, "0"), Press(IDOK)}));
  Customize(e);
  e.In([&] { EXPECT_EQ(App().settings.autosaveInterval, 0u); });
}

TEST(Customize, AdvancedDialogRefusesUndoLevelsOutOfRange) {
  Editor e;
  e.Start();
  e.s.AnswerMessageBox("Undo levels must be in the range 0-300.", IDOK);
  // 301 lies just above the range and is refused; 0 is the lowest value allowed and is accepted.
  // Two boxes are checked before the refused OK and must keep their state until the second one.
  e.s.AddRule(OnPage(
      IDD_ADVANCED,
      {Set(IDC_UNDO_LEVELS, "301"), Check(IDC_REPLACE_BLOCK), Check(IDC_BACKUPS), Press(IDOK),
       Press(IDC_PAGE_HELP), Set(IDC_UNDO_LEVELS, "0"), Check(IDC_REMOVE_TRAILING),
       Check(IDC_LOCK_FILES), Check(IDC_RESTORE_SESSION), Check(IDC_CUT_LINE), Press(IDOK)}));
  // The Editor page is cancelled after the Advanced dialog closes, so the values checked below
  // show that OK in the inner dialog stores them by itself.
  e.s.AddRule(OnPage(IDD_EDITOR_PAGE, {Press(IDC_ADVANCED), Press(IDCANCEL)}));
  e.In([&] {
    EditorState& a = App();
    // Cleared first, so each 1 found later must come from the dialog and not from a default.
    a.settings.makeBackups = a.settings.removeTrailing = a.settings.lockFiles = 0;
    a.settings.replaceBlock = a.settings.restoreSession = a.settings.cutLineWhenNone = 0;
  });
  Customize(e);
  EXPECT_EQ(e.MessageBoxesWith("Undo levels must be in the range 0-300."), 1);
  EXPECT_TRUE(HelpShown(e, "10864"));
  e.In([&] {
    const SETTINGSDATA& s = App().settings;
    EXPECT_EQ(s.undoLevels, 0);
    EXPECT_EQ(s.replaceBlock, 1);
    EXPECT_EQ(s.makeBackups, 1);
    EXPECT_EQ(s.removeTrailing, 1);
    EXPECT_EQ(s.lockFiles, 1);
    EXPECT_EQ(s.restoreSession, 1);
    EXPECT_EQ(s.cutLineWhenNone, 1);
  });
}

// The client area of the frame, as the MDI client fills it.
std::string ClientRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  POINT p{r.left, r.top};
  // Only the corner needs converting: moving to frame coordinates does not change the size, which
  // is taken from the screen rectangle.
  ScreenToClient(App().frame, &p);
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(r.right - r.left) +
         "x" + std::to_string(r.bottom - r.top);
}

TEST(Customize, ToolbarPageMovesAndHidesTheBars) {
  Editor e;
  e.Start();
  // The sheet opens on the Editor page; the list switches to the toolbar.
  e.s.AddRule(OnPage(IDD_EDITOR_PAGE, {Action{Type::Choose, KOVGUI_PAGELIST_ID, "Toolbar"}}));
  e.s.AddRule(OnPage(IDD_TOOLBAR_PAGE, {Check(IDC_TB_LEFT), Check(IDC_TB_NONE),
                                        Uncheck(IDC_TB_STATUS), Press(IDOK)}));
  Customize(e);
  std::string full;
  e.In([&] {
    EditorState& a = App();
    const TOOLBARPAGEDATA& t = a.settings.toolbar;
    // The position is kept although the toolbar is hidden by the next choice.
    EXPECT_EQ(t.toolbarPosition, 2);
    EXPECT_EQ(t.toolbarShown, 0);
    EXPECT_EQ(t.toolbarStyle, 3);  // No Toolbar stores text and icons
    EXPECT_EQ(t.statusBarShown, 0);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(a.statusBar, HWND(0));
    RECT rc;
    GetClientRect(a.frame, &rc);
    // With both bars hidden, the MDI client must cover the frame's whole client area.
    full = "0,0 " + std::to_string(rc.right) + "x" + std::to_string(rc.bottom);
    EXPECT_EQ(ClientRect(a.mdiClient), full);
  });
  // The next run opens on the page left last.
  e.s.AddRule(OnPage(IDD_TOOLBAR_PAGE, {Check(IDC_TB_BOTTOM), Check(IDC_TB_TEXT),
                                        Check(IDC_TB_STATUS), Press(IDOK)}));
  Customize(e);
  e.In([&] {
    EditorState& a = App();
    const TOOLBARPAGEDATA& t = a.settings.toolbar;
    EXPECT_EQ(t.toolbarPosition, 4);
    EXPECT_EQ(t.toolbarShown, 1);
    EXPECT_EQ(t.toolbarStyle, 1);
    EXPECT_EQ(t.statusBarShown, 1);
    ASSERT_NE(a.statusBar, HWND(0));
    RECT rc;
    GetClientRect(a.frame, &rc);
    // The toolbar is 20 high and sits one pixel lower than plain stacking would put it. With a
    // client height of 400 and a status bar of 20, its top is 400 - 20 - 20 + 1 = 361.
    int top = rc.bottom - 20 - a.statusBarHeight + 1;
    EXPECT_EQ(ClientRect(a.toolbar),
              "0," + std::to_string(top) + " " + std::to_string(rc.right) + "x20");
  });
  // OK without a change, and Cancel, leave the changed word 0.
  e.s.AddRule(OnPage(IDD_TOOLBAR_PAGE, {Press(IDOK)}));
  Customize(e);
  e.In([&] { EXPECT_EQ(App().settings.toolbar.changed, 0); });
  e.s.AddRule(OnPage(IDD_TOOLBAR_PAGE, {Check(IDC_TB_TOP), Press(IDCANCEL)}));
  Customize(e);
  e.In([&] {
    EXPECT_EQ(App().settings.toolbar.changed, 0);
    // Cancel drops the choice of Top, so the position from the second run remains.
    EXPECT_EQ(App().settings.toolbar.toolbarPosition, 4);
  });
  // The settings file keeps the page's words at 812 of the block (256).
  e.In([&] { PostMessage(App().frame, WM_CLOSE, 0, 0); });
  // The file is read only after the program has ended, so what it writes while closing is there.
  ASSERT_TRUE(e.Ended());
  // Binary mode keeps line-end translation from shifting the offsets used below.
  std::ifstream in(e.s.HostPath("C:\\WINDOWS\\texavant.ini"), std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guards the reads below: the highest byte used is 256 + 813 + 10 = 1079.
  ASSERT_GE(file.size(), 256u + 826u);
  auto word = [&](size_t at) {
    // Words are stored low byte first, so word(4) joins bytes 1072 and 1073. The uint8_t cast
    // stops bytes of 0x80 and above from being sign-extended.
    return unsigned(uint8_t(file[256 + 812 + at])) | unsigned(uint8_t(file[256 + 813 + at])) << 8;
  };
  // These are the values of the second run, since the two later runs changed nothing.
  EXPECT_EQ(word(4), 1u);   // shown
  EXPECT_EQ(word(6), 1u);   // text only
  EXPECT_EQ(word(8), 4u);   // bottom
  EXPECT_EQ(word(10), 1u);  // status bar
}

}  // namespace
