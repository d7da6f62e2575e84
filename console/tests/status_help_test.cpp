// The status tray's panes and each view's saved texts, menu help on
// WM_MENUSELECT (the help line in the main pane and the help context read
// back from the help service), the clock pane with the minute tick, and
// help from dialogs.
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using contest::Console;
using contest::FakeModule;
using contest::Views;
using contest::ViewSettings;

// The file name is copied into a std::string, so it outlives the local buffer that HelpNow reads
// it into.
struct Current {
  std::string file;
  WORD context;
};
// Asks the help service rather than the console, so the tests see what a help request would use at
// that moment. The buffer starts zeroed, so one left unfilled reads as an empty name.
Current HelpNow() {
  char file[QCON_HELPFILE_SIZE] = {};
  WORD second = 0;
  WORD context = KovUtilHelpGetCurrent(file, sizeof file, &second);
  return {file, context};
}

// Sends the message a menu bar sends when a popup is highlighted, in the 16-bit layout: wParam
// holds the popup's handle, the low word of lParam the flags and the high word the menu that owns
// it. Positions count from 0, so they shift whenever something is inserted before them.
void SelectPopup(Console& con, int position) {
  con.Run([&] {
    HMENU bar = GetMenu(con.frame());
    SendMessage(con.frame(), WM_MENUSELECT, WPARAM(GetSubMenu(bar, position)),
                MAKELPARAM(MF_POPUP, bar));
  });
}

// With flags of 0 the message means a plain item, so wParam is its command id. `popup` only
// selects the menu named as the owner, and the id need not exist in that menu.
void SelectItem(Console& con, WORD id, int popup) {
  con.Run([&] {
    HMENU menu = GetSubMenu(GetMenu(con.frame()), popup);
    SendMessage(con.frame(), WM_MENUSELECT, id, MAKELPARAM(0, menu));
  });
}

// Each popup of the bar, with no view popup inserted: the help line and
// the context of its id.
struct PopupCase {
  int position;
  const char* line;
  WORD context;
};
// These positions hold only while no view popup is inserted and no view is maximized; the two
// tests after the suite cover the shifted bars. Position 4 is the one row that has a line but
// expects context 0.
const PopupCase kPopups[] = {
    {0, "Create open, save, export, print databases or quit Qorvin Administrator", 20055},
    {1, "Copy, add, modify and delete", 20064},
    {2, "Fields, filter, sort, refresh and chart", 20070},
    {3, "Configure the console and tools", 20078},
    {4, "Open tool windows", 0},
    {5, "Rearrange and close windows or activate specified window", 20097},
    {6, "Get help and program information", 20102},
};

class PopupHelp : public ::testing::TestWithParam<PopupCase> {};

TEST_P(PopupHelp, ThePopupsIdGivesItsLineAndContext) {
  const PopupCase& c = GetParam();
  Console con;
  SelectPopup(con, c.position);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), c.line);
  Current now = HelpNow();
  EXPECT_EQ(now.file, "QADMIN.HLP");
  EXPECT_EQ(now.context, c.context);
}

// Each case is named by its position, so a position may appear only once in kPopups: the test
// framework refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Bar, PopupHelp, ::testing::ValuesIn(kPopups),
                         [](const auto& info) { return std::to_string(info.param.position); });

TEST(MenuHelp, WithAViewPopupHelpMovesToPositionSevenAndStillGivesHelp) {
  Console con;
  ViewSettings v;
  // The popup has to be filled before View is called, since v carries its handle there.
  con.Run([&] {
    v.popup = CreatePopupMenu();
    AppendMenu(v.popup, MF_STRING, 5, "&Refresh");
  });
  con.View("A", contest::kViewClass, 1, v);
  // The view's popup takes position 5, so the popups after it move up by one: help goes from 6 to
  // 7, yet must keep its line and its context 20102.
  SelectPopup(con, 7);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "Get help and program information");
  EXPECT_EQ(HelpNow().context, 20102);
  // The view's popup is 1500, which has no line.
  SelectPopup(con, 5);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");
}

TEST(MenuHelp, AMaximizedViewsSystemMenuEmptiesTheLineAndFileMovesToOne) {
  Console con;
  HWND view = con.View("A");
  // A maximized MDI child puts its system menu at position 0 of the bar, so File goes from 0 to 1.
  con.Run([&] { SendMessage(con.client(), WM_MDIMAXIMIZE, WPARAM(view), 0); });
  // File comes first so that the pane holds text. The empty pane after position 0 then proves that
  // the line was cleared, not that it was never set.
  SelectPopup(con, 1);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN),
            "Create open, save, export, print databases or quit Qorvin Administrator");
  SelectPopup(con, 0);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");
}

TEST(MenuHelp, AnItemGivesItsOwnLineAndContext) {
  Console con;
  SelectItem(con, QCON_IDM_PRINT, 0);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "Prints the active database view");
  EXPECT_EQ(HelpNow().context, 20061);
  // A command the tables do not hold: its id is the context, no line.
  SelectItem(con, 1234, 0);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");
  EXPECT_EQ(HelpNow().context, 1234);
}

TEST(MenuHelp, AModuleItemShowsTheModulesLineAndSetsItsHelpFile) {
  // A table that names the module's own command, its string in the
  // module's instance (the test's resources stand for it).
  static const STATUSTABLE moduleTable[] = {{77, 802}, {0, 0}};
  // The item is selected by its id in the console's menu, QCON_TOOLS_BASE, while the module's
  // table knows it as 77. The expected line, string 802, appears only if the id is turned back
  // into the module's own command.
  FakeModule m;  // instance 0: the console task's own
  m.id = 10;
  m.tools = {{77, "&Queue"}};
  m.statusTable = moduleTable;
  m.helpContext = 4321;
  m.helpFile = "DIST.HLP";
  Console with({m});
  SelectItem(with, QCON_TOOLS_BASE, 4);
  EXPECT_EQ(with.PaneText(QCON_PANE_MAIN), "Opens an existing database");
  Current now = HelpNow();
  EXPECT_EQ(now.file, "DIST.HLP");
  EXPECT_EQ(now.context, 4321);
  const FakeModule& got = with.Module(QCON_LIBINSTANCE());
  // This has to be an ASSERT: with fewer than two entries, size() - 2 would wrap around or index
  // outside the log. Only the last two entries are compared, so earlier notifications do not
  // matter. The status table must be asked for before the menu help.
  ASSERT_GE(got.log.size(), 2u);
  EXPECT_EQ(got.log[got.log.size() - 2], (std::pair<WORD, WORD>{QNL_CMD_GETSTATUSTABLE, 0}));
  EXPECT_EQ(got.log.back(), (std::pair<WORD, WORD>{QNL_CMD_GETMENUHELP, 1}));
}

TEST(MenuHelp, AViewItemAsksTheView) {
  static const STATUSTABLE viewTable[] = {{2005, 824}, {0, 0}};
  Console con;
  ViewSettings v;
  con.Run([&] {
    v.popup = CreatePopupMenu();
    AppendMenu(v.popup, MF_STRING, 5, "&Refresh");
  });
  v.statusTable = viewTable;
  v.helpContext = 555;
  HWND view = con.View("A", contest::kViewClass, 1, v);
  // Position 5 is where the view's popup sits in the bar. The item was appended with id 5, but the
  // selection and the view's table both use 2005.
  SelectItem(con, 2005, 5);
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "Updates the active database view");
  EXPECT_EQ(HelpNow().context, 555);
  std::vector<uint32_t>& log = Views()[view].log;
  // Only the presence of the message is checked, because the log also holds whatever the view
  // received since it was created.
  EXPECT_NE(std::find(log.begin(), log.end(), uint32_t(QCON_MSG_GETHELPINFO)), log.end());
}

TEST(MenuHelp, ClosingTheMenuTellsTheActiveView) {
  Console con;
  HWND view = con.View("A");
  // Emptied so that the exact comparison below counts only what closing the menu sends.
  Views()[view].log.clear();
  // Flags of 0xFFFF with a null menu are the way Windows reports that a menu was closed.
  con.Run([&] { SendMessage(con.frame(), WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0)); });
  EXPECT_EQ(Views()[view].log, (std::vector<uint32_t>{QCON_MSG_ACTIVATE}));
}

TEST(MenuHelp, ComingBackToTheConsoleTellsTheActiveViewElseResetsHelp) {
  Console con;
  con.Run([&] {
    // Another window's help is the current one until the console is back.
    KOVHELPINFO other{};
    lstrcpyn(other.helpFile, "OTHER.HLP", sizeof other.helpFile);
    KovUtilHelpSetFile(con.client(), &other);
    EXPECT_EQ(HelpNow().file, "OTHER.HLP");
    // No view exists yet, so the console has nobody to tell and must put its own help file back.
    SendMessage(con.frame(), WM_ACTIVATEAPP, TRUE, 0);
  });
  EXPECT_EQ(HelpNow().file, "QADMIN.HLP");
  HWND view = con.View("A");
  Views()[view].log.clear();
  con.Run([&] {
    // Two messages are sent but one log entry is expected: leaving the application tells the view
    // nothing, and only coming back sends QCON_MSG_ACTIVATE.
    SendMessage(con.frame(), WM_ACTIVATEAPP, FALSE, 0);
    SendMessage(con.frame(), WM_ACTIVATEAPP, TRUE, 0);
  });
  EXPECT_EQ(Views()[view].log, (std::vector<uint32_t>{QCON_MSG_ACTIVATE}));
}

TEST(MenuHelp, ACommandEmptiesTheMainPane) {
  Console con;
  // Fills the pane first, as otherwise the empty result would prove nothing.
  SelectItem(con, QCON_IDM_PRINT, 0);
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_TILE, 0); });
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");
}

// ---- views' saved texts ------------------------------------------------------------

TEST(StatusPanes, AViewKeepsItsOwnTextsAndNeverTakesAnothersWhileBehind) {
  Console con;
  HWND a = con.View("A");
  HWND b = con.View("B");  // active
  con.Run([&] {
    QCON_SETSTATUSTRAY(con.frame(), b, QCON_PANE_MAIN, "b main");
    QCON_SETSTATUSTRAY(con.frame(), b, QCON_PANE_VIEW1, "b one");
    // A is behind: nothing shows, only its own pane is kept.
    EXPECT_EQ(QCON_SETSTATUSTRAY(con.frame(), a, QCON_PANE_VIEW1, "a one"), 0);
  });
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW1), "b one");
  // The switch has to save B's panes before A's are shown. A never set a main text, so that pane
  // goes blank instead of keeping "b main", and B gets both its texts back on the next switch.
  con.Run([&] { SendMessage(con.client(), WM_MDIACTIVATE, WPARAM(a), 0); });
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW1), "a one");
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");  // not B's
  con.Run([&] { SendMessage(con.client(), WM_MDIACTIVATE, WPARAM(b), 0); });
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "b main");
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW1), "b one");
}

TEST(StatusPanes, ANewViewStartsWithEmptyViewPanes) {
  Console con;
  HWND a = con.View("A");
  con.Run([&] { QCON_SETSTATUSTRAY(con.frame(), a, QCON_PANE_VIEW1, "12 selected"); });
  HWND b = con.View("B");
  // Creating B activates it, which puts "12 selected" away under A and leaves B with a blank pane.
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW1), "");
  con.Run([&] { QCON_SETSTATUSTRAY(con.frame(), b, QCON_PANE_VIEW2, "b two"); });
  con.Run([&] { SendMessage(con.client(), WM_MDIACTIVATE, WPARAM(a), 0); });
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW1), "12 selected");
  // A never set this pane, so B's "b two" must not stay behind when A returns.
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW2), "");
}

TEST(StatusPanes, TheLastViewGoingEmptiesTheViewPanes) {
  Console con;
  HWND a = con.View("A");
  con.Run([&] {
    QCON_SETSTATUSTRAY(con.frame(), a, QCON_PANE_VIEW2, "counts");
    // The view is destroyed while its text is showing, and no other view takes over to replace it,
    // so the console itself has to blank the pane.
    SendMessage(con.client(), WM_MDIDESTROY, WPARAM(a), 0);
  });
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW2), "");
}

TEST(StatusPanes, SavingAndRestoringByHand) {
  Console con;
  HWND a = con.View("A");
  con.Run([&] {
    // A view of 0 writes to the panes without naming an owner; the texts become A's only through
    // the save below.
    QCON_SETSTATUSTEXT(con.frame(), 0, "main");
    QCON_SETSTATUSTRAY(con.frame(), 0, QCON_PANE_VIEW2, "two");
    EXPECT_EQ(QCON_STATUSSAVE(con.frame(), a, TRUE), 0);
  });
  // The save with TRUE also empties the panes, so the texts seen after the restore can only come
  // from A's saved copy.
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "");
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW2), "");
  con.Run([&] { EXPECT_EQ(QCON_STATUSRESTORE(con.frame(), a), 0); });
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "main");
  EXPECT_EQ(con.PaneText(QCON_PANE_VIEW2), "two");
  con.Run([&] {
    EXPECT_EQ(QCON_STATUSREMOVE(con.frame(), a, FALSE), 0);
    // Once A's saved texts are removed there is nothing to restore, which is reported as -1.
    EXPECT_EQ(QCON_STATUSRESTORE(con.frame(), a), -1);
    // String 808 comes from the instance passed last, here the console library's own.
    QCON_SETSTATUSTEXTFROMID(con.frame(), 0, 808, QCON_LIBINSTANCE());
  });
  EXPECT_EQ(con.PaneText(QCON_PANE_MAIN), "Quits Qorvin Administrator");
}

TEST(StatusPanes, WithoutAConsoleBlockTheSettersRefuse) {
  Console con;
  con.Run([&] {
    // An ordinary window carries none of the console's data, so each of the three calls must
    // answer -1. `text` is not looked at afterwards, because a refused call need not fill it.
    HWND plain = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(QCON_SETSTATUSTRAY(plain, 0, QCON_PANE_MAIN, "x"), -1);
    char text[8];
    EXPECT_EQ(QCON_GETSTATUSTRAY(plain, QCON_PANE_MAIN, text, sizeof text), -1);
    EXPECT_EQ(QCON_INITSTATUSTRAY(plain), -1);
    DestroyWindow(plain);
  });
}

// ---- the clock and the minute tick ------------------------------------------------------

TEST(MinuteTimer, TheClockPaneAndEveryModuleFollowTheMinute) {
  FakeModule m;
  m.instance = 0x7100;
  m.id = 10;
  Console con({m});
  EXPECT_EQ(con.PaneText(QCON_PANE_CLOCK), "06/15/1994 09:00");
  // Drops what the module was told at start, so the comparison below proves that one minute brings
  // exactly one timer notification and nothing else.
  con.Module(0x7100).log.clear();
  // The step is in milliseconds: 60000 is one minute, which takes the pane from 09:00 to 09:01.
  con.s.Advance(60000);
  EXPECT_EQ(con.PaneText(QCON_PANE_CLOCK), "06/15/1994 09:01");
  EXPECT_EQ(con.Module(0x7100).log, (std::vector<std::pair<WORD, WORD>>{{QNL_CMD_TIMER, 0}}));
}

// ---- help from dialogs -----------------------------------------------------------------------

TEST(DialogHelp, ContextsAndTheContentsFallback) {
  Console con;
  con.Run([&] {
    // Context 0 stands for no particular topic and falls back to the contents, 20054. The other
    // two calls show that a help id and a dialog id each lead to a context of their own.
    QCON_HELPFROMDIALOG(nullptr, nullptr, con.frame(), 0);
    QCON_HELPFROMDIALOG(nullptr, nullptr, con.frame(), QCON_HELPID_NEW);
    QCON_DLGHELPFROMCONSOLE(con.frame(), QCON_DLG_SITEREGISTRATION);
  });
  EXPECT_EQ(con.EventsOf("winhelp"), (std::vector<std::string>{"QADMIN.HLP HELP_CONTEXT 20054",
                                                               "QADMIN.HLP HELP_CONTEXT 20109",
                                                               "QADMIN.HLP HELP_CONTEXT 20501"}));
}

TEST(DialogHelp, ACommonDialogsHelpButtonShowsTheContextOfTheCommandThatOpenedIt) {
  Console con;
  con.Run([&] {
    // Common dialogs report their Help button to the owner through this registered message, whose
    // number is known only at run time.
    UINT help = RegisterWindowMessage("commdlg_help");
    // Only while a dialog (a popup) is the active window.
    EXPECT_NE(SendMessage(con.frame(), help, 0, 0), 1);
    HWND dialog = CreateWindow("STATIC", "Open", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100,
                               50, con.frame(), 0, 0, nullptr);
    SetActiveWindow(dialog);
    // The command is sent while the dialog is active and sets the topic for the next help request:
    // Open gives 20110, and Tile, sent next, gives the contents, 20054.
    SendMessage(con.frame(), WM_COMMAND, QCON_IDM_OPEN, 0);
    EXPECT_EQ(SendMessage(con.frame(), help, 0, 0), 1);
    SendMessage(con.frame(), WM_COMMAND, QCON_IDM_TILE, 0);
    EXPECT_EQ(SendMessage(con.frame(), help, 0, 0), 1);
    DestroyWindow(dialog);
  });
  EXPECT_EQ(con.EventsOf("winhelp"), (std::vector<std::string>{"QADMIN.HLP HELP_CONTEXT 20110",
                                                               "QADMIN.HLP HELP_CONTEXT 20054"}));
}

TEST(DialogHelp, ANullFileOrTableFallsBackToTheConsoles) {
  // Static because the library keeps the pointer itself, as the comparison with `own` below shows,
  // so the table must outlive the call.
  static const HELPCONTEXTTABLE own[] = {{1, 2, 0}, {0, 0, 0}};
  Console con;
  con.Run([&] {
    QCON_HELPSETCONTEXTONLY("OWN.HLP", own);
    EXPECT_STREQ(qconLibrary.help.helpFile, "OWN.HLP");
    EXPECT_EQ(qconLibrary.help.contextTable, own);
    // The file and the table are set to other values first, so this shows that null restores the
    // console's defaults and does not just leave the fields alone.
    QCON_HELPSETCONTEXTONLY(nullptr, nullptr);
    EXPECT_STREQ(qconLibrary.help.helpFile, "QADMIN.HLP");
    EXPECT_EQ(qconLibrary.help.contextTable, qconHelpContexts);
  });
}

}  // namespace
