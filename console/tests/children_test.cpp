// Child views: numbered titles as views come and go (hidden views take no
// part), the view's popup merged into the menu bar on activation, the
// console's private messages reaching the active view, and send/post to
// every view.
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using contest::Console;
using contest::Views;
using contest::ViewSettings;

// Steps: "+T" a view titled T, "+T@B" one of the other class, "-n" closes
// the n-th view made, "hn" hides it. Expected: every view still there, in
// the order made, its title and "(h)" when hidden.
struct NumberingCase {
  // Serves as the suffix of the generated test's name, so it has to be unique in the table and
  // made of letters, digits and underscores.
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> expected;
};

// Traced for ClosingAPassedOverHiddenViewRenumbersNothing: three views get 1, 2 and 3. Hiding the
// first leaves its title alone but frees 1 for the fourth. Closing the hidden one then moves
// nothing, as a visible view already has 1, so the titles read T:2, T:3, T:1 in the order made.
const NumberingCase kNumbering[] = {
    {"ThreeOfAKind", {"+T", "+T", "+T"}, {"T:1", "T:2", "T:3"}},
    {"ClosingTheMiddleOneRenumbers", {"+T", "+T", "+T", "-1"}, {"T:1", "T:2"}},
    {"TheLastOneLeftLosesItsNumber", {"+T", "+T", "+T", "-1", "-0"}, {"T"}},
    {"ClosingTheFirstMovesTheOthersDown", {"+T", "+T", "+T", "-0"}, {"T:1", "T:2"}},
    {"OtherTitlesAreApart", {"+T", "+U", "+T"}, {"T:1", "U", "T:2"}},
    {"OtherClassesAreApart", {"+T", "+T@B", "+T"}, {"T:1", "T", "T:2"}},
    {"ATitleWithItsOwnColonKeepsIt", {"+A:1", "+A:1", "-0"}, {"A:1"}},
    {"ATitleWithItsOwnColonIsNumberedAfterIt", {"+A:1", "+A:1"}, {"A:1:1", "A:1:2"}},
    // A hidden view is not counted: the next one takes the lowest number
    // no visible view has, so visible titles stay apart.
    {"AHiddenViewIsNotCounted", {"+T", "+T", "+T", "h0", "+T"}, {"T:1(h)", "T:2", "T:3", "T:1"}},
    {"AHiddenLastViewLeavesItsNumberFree", {"+T", "+T", "h1", "+T"}, {"T:1", "T:2(h)", "T:2"}},
    // A view going frees its number: the visible ones above it move down,
    // unless a visible view already has it.
    {"ClosingAHiddenViewClosesTheGap", {"+T", "+T", "+T", "h1", "-1"}, {"T:1", "T:2"}},
    {"ClosingAPassedOverHiddenViewRenumbersNothing",
     {"+T", "+T", "+T", "h0", "+T", "-0"},
     {"T:2", "T:3", "T:1"}},
    // A hidden view is not renumbered when a visible one goes.
    {"AHiddenViewIsNotRenumbered", {"+T", "+T", "+T", "h2", "-0"}, {"T", "T:3(h)"}},
};

class Numbering : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(Numbering, TitlesFollowTheVisibleViews) {
  const NumberingCase& c = GetParam();
  Console con;
  std::vector<HWND> made;
  for (const std::string& step : c.steps) {
    if (step[0] == '+') {
      std::string title = step.substr(1);
      const char* cls = contest::kViewClass;
      // "+T@B" arrives here as "T@B", is cut to "T" and made with the other class. The size test
      // keeps a bare "@B" as a plain title.
      if (title.size() > 2 && title.substr(title.size() - 2) == "@B") {
        title = title.substr(0, title.size() - 2);
        cls = contest::kOtherViewClass;
      }
      // Closed views stay in the vector, so the index in a later "-n" or "hn" keeps pointing at
      // the same view.
      made.push_back(con.View(title, cls));
      ASSERT_NE(made.back(), 0) << step;
    } else {
      // Indices count from 0 and the sign is cut off before the conversion: "-1" gives 1, the
      // second view made.
      HWND view = made[std::stoul(step.substr(1))];
      con.Run([&] {
        if (step[0] == '-')
          SendMessage(con.client(), WM_MDIDESTROY, WPARAM(view), 0);
        else
          ShowWindow(view, SW_HIDE);
      });
    }
  }
  std::vector<std::string> titles;
  // Destroyed views drop out through IsWindow, while a hidden one stays with its title as it
  // stands, number included: "T:1(h)".
  for (HWND h : made)
    if (IsWindow(h)) titles.push_back(con.Title(h) + (IsWindowVisible(h) ? "" : "(h)"));
  EXPECT_EQ(titles, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Views, Numbering, ::testing::ValuesIn(kNumbering),
                         [](const auto& info) { return std::string(info.param.name); });

// Both windows share a title and a class, which would number two ordinary views, and still get no
// number.
TEST(ChildCreate, PlainWindowsAreNotNumberedAndMayStartHidden) {
  Console con;
  HWND shown = con.View("Plain", contest::kViewClass, WS_POPUP | WS_CAPTION);
  HWND hidden = con.View("Plain", contest::kViewClass, WS_POPUP | WS_CAPTION | QCON_VIEW_HIDDEN);
  ASSERT_NE(shown, 0);
  ASSERT_NE(hidden, 0);
  EXPECT_EQ(con.Title(shown), "Plain");
  EXPECT_EQ(con.Title(hidden), "Plain");
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_NE(GetParent(shown), con.client());
  EXPECT_EQ(GetProp(shown, "QCONMDI::ChildNumberProperty"), 0);
}

// The unknown class makes the creation fail. Had the failed view been counted, the first would now
// read "T:1".
TEST(ChildCreate, FailedCreationGivesZeroAndNoNumber) {
  Console con;
  HWND first = con.View("T");
  EXPECT_EQ(con.View("T", "NoSuchClass"), 0);
  EXPECT_EQ(con.Title(first), "T");
}

// ---- activation ----------------------------------------------------------------

HMENU MakePopup(const std::vector<std::pair<UINT, const char*>>& items) {
  // An id of 0 marks a separator, for which the text is ignored, so no real item can have id 0.
  HMENU m = CreatePopupMenu();
  for (auto [id, text] : items) AppendMenu(m, id ? MF_STRING : MF_SEPARATOR, id, text);
  return m;
}

// The popup stands at index 5, between Tools and Window, and follows the active view: A's, then
// B's, A's again, and none for C. Its ids in the bar are the view's own plus 2000, in nested menus
// too: 9 turns into 2009.
TEST(ChildActivation, TheActiveViewsPopupStandsAheadOfWindow) {
  Console con;
  ViewSettings a, b;
  con.Run([&] {
    a.popup = MakePopup({{5, "&Refresh"}, {0, nullptr}, {7, "&Details"}});
    a.popupText = "&Jobs";
    HMENU nested = MakePopup({{9, "&Deep"}});
    b.popup = MakePopup({{3, "&One"}});
    // With MF_POPUP the id argument carries the submenu's handle, and the nested menu then belongs
    // to the popup it hangs from.
    AppendMenu(b.popup, MF_POPUP, UINT(nested), "&More");
    b.popupText = "&Logs";
  });
  HWND va = con.View("A", contest::kViewClass, 1, a);
  HMENU bar = GetMenu(con.frame());
  EXPECT_EQ(con.BarTexts(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Configure",
                                                      "&Tools", "&Jobs", "&Window", "&Help"}));
  EXPECT_EQ(con.Items(GetSubMenu(bar, 5)),
            (std::vector<std::string>{"&Refresh=2005", "-", "&Details=2007"}));

  HWND vb = con.View("B", contest::kViewClass, 1, b);
  EXPECT_EQ(con.BarTexts()[5], "&Logs");
  // Seven popups of the console plus one of the view: B's has replaced A's, not joined it.
  EXPECT_EQ(GetMenuItemCount(bar), 8);
  HMENU logs = GetSubMenu(bar, 5);
  EXPECT_EQ(con.Items(logs), (std::vector<std::string>{"&One=2003", "&More=>"}));
  EXPECT_EQ(con.Items(GetSubMenu(logs, 1)), (std::vector<std::string>{"&Deep=2009"}));

  // Back to A: B's popup goes, A's comes back; a view without a popup
  // leaves the bar as the console's own.
  con.Run([&] { SendMessage(con.client(), WM_MDIACTIVATE, WPARAM(va), 0); });
  EXPECT_EQ(con.BarTexts()[5], "&Jobs");
  con.View("C");
  EXPECT_EQ(con.BarTexts(), (std::vector<std::string>{"&File", "&Edit", "&View", "&Configure",
                                                      "&Tools", "&Window", "&Help"}));
  (void)vb;
}

// A maximised MDI child puts its system box ahead of File and its restore box after Help, so the
// view's popup moves from index 5 to 6. TRUE in the calls below stands for that state.
TEST(ChildActivation, WhileMaximizedThePopupGoesInAndOutAtPositionSix) {
  Console con;
  ViewSettings a;
  con.Run([&] { a.popup = MakePopup({{5, "&Refresh"}}); });
  a.popupText = "&Jobs";
  HWND va = con.View("A", contest::kViewClass, 1, a);
  con.Run([&] { SendMessage(con.client(), WM_MDIMAXIMIZE, WPARAM(va), 0); });
  HMENU bar = GetMenu(con.frame());
  con.Run([&] {
    // Reactivation with the view maximised: out and in again.
    QCON_MENUREMOVE(con.frame(), TRUE);
    QCON_MENUINSERT(con.frame(), Views()[va].popup, "&Jobs", TRUE);
  });
  // One system box, seven console popups, the view's popup and one restore box make 10.
  ASSERT_GE(GetMenuItemCount(bar), 10);
  char text[32] = {};
  GetMenuString(bar, 6, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Jobs");
  // 0 reports a popup removed, and -1 further down that there was none. Index 6 is then Window,
  // after the system box and five popups.
  con.Run([&] { EXPECT_EQ(QCON_MENUREMOVE(con.frame(), TRUE), 0); });
  GetMenuString(bar, 6, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Window");
  // Nothing left to remove: the Window popup stays.
  con.Run([&] { EXPECT_EQ(QCON_MENUREMOVE(con.frame(), TRUE), -1); });
  GetMenuString(bar, 6, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Window");
}

TEST(ChildActivation, AZeroPopupAnswerRemovesThePredecessorsAndInsertsNone) {
  Console con;
  ViewSettings a, b;
  con.Run([&] { a.popup = MakePopup({{5, "&Refresh"}}); });
  a.popupText = "&Jobs";
  b.popup = 0;  // answers non-zero with no menu
  con.View("A", contest::kViewClass, 1, a);
  // Activating B must still take A's popup away, which leaves Window at index 5 as on the bare
  // bar.
  con.View("B", contest::kViewClass, 1, b);
  EXPECT_EQ(con.BarTexts()[5], "&Window");
}

TEST(ChildActivation, ActivationAsksTheViewInOrder) {
  Console con;
  HWND v = con.View("A");
  const std::vector<uint32_t>& log = Views()[v].log;
  std::vector<uint32_t> asked;
  for (uint32_t m : log)
    if (m == QCON_MSG_ACTIVATE || m == QCON_MSG_GETMODELESS || m == QCON_MSG_GETCHILDMENU)
      asked.push_back(m);
  // Guards the iterator range below, which would run past the end with fewer than three entries.
  // Later repeats of the questions are ignored.
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(
      std::vector<uint32_t>(asked.begin(), asked.begin() + 3),
      (std::vector<uint32_t>{QCON_MSG_ACTIVATE, QCON_MSG_GETMODELESS, QCON_MSG_GETCHILDMENU}));
}

// ---- private messages ----------------------------------------------------------------

TEST(ChildMessages, PopupItemsReachTheActiveViewWithItsOwnIds) {
  Console con;
  ViewSettings a;
  con.Run([&] { a.popup = MakePopup({{5, "&Refresh"}}); });
  // Made first, so that B is the active view and this one can show that an inactive view does not
  // get the command.
  HWND back = con.View("A");
  HWND v = con.View("B", contest::kViewClass, 1, a);
  con.Run([&] {
    // The bar's 2005 is B's own 5 plus 2000. The log is expected to hold the command as 100005,
    // which is 100000 plus that own id.
    SendMessage(con.frame(), WM_COMMAND, 2005, 0);
    // The popup opening is the view's to set up.
    HMENU copy = GetSubMenu(GetMenu(con.frame()), 5);
    SendMessage(con.frame(), WM_INITMENUPOPUP, WPARAM(copy), MAKELPARAM(5, 0));
  });
  std::vector<uint32_t>& log = Views()[v].log;
  EXPECT_NE(std::find(log.begin(), log.end(), 100005u), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), uint32_t(QCON_MSG_INITCHILDPOPUP)), log.end());
  std::vector<uint32_t>& other = Views()[back].log;
  EXPECT_EQ(std::find(other.begin(), other.end(), 100005u), other.end());
}

// One mask serves three menus. Bit 0 stands for Save As, Copy and Fields, bit 3 for Print, Delete
// and Refresh, so 0x0009 enables two of the tested items in each.
TEST(ChildMessages, TheFileEditAndViewItemsFollowTheActiveViewsMask) {
  Console con;
  ViewSettings a;
  a.enableMask = 0x0009;  // Save As and Print; Copy and Delete; Fields and Refresh
  con.View("A", contest::kViewClass, 1, a);
  HMENU bar = GetMenu(con.frame());
  // GetMenuState gives -1 for an id the menu lacks, which has MF_GRAYED set, so a true answer also
  // shows that the item exists.
  auto enabled = [&](HMENU m, UINT id) { return !(GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED); };
  con.Run([&] {
    // The items are set when their popup opens, so the opening of File, Edit and View is played by
    // hand before the states are read.
    for (int i = 0; i < 3; ++i)
      SendMessage(con.frame(), WM_INITMENUPOPUP, WPARAM(GetSubMenu(bar, i)), MAKELPARAM(i, 0));
  });
  HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1), view = GetSubMenu(bar, 2);
  EXPECT_TRUE(enabled(file, QCON_IDM_SAVEAS));
  EXPECT_TRUE(enabled(file, QCON_IDM_PRINT));
  EXPECT_FALSE(enabled(file, QCON_IDM_EXPORT));
  EXPECT_FALSE(enabled(file, QCON_IDM_SAVETABLEVIEW));
  EXPECT_TRUE(enabled(file, QCON_IDM_NEW));  // never touched
  EXPECT_TRUE(enabled(edit, QCON_IDM_COPY));
  EXPECT_TRUE(enabled(edit, QCON_IDM_DELETE));
  EXPECT_FALSE(enabled(edit, QCON_IDM_ADD));
  EXPECT_TRUE(enabled(view, QCON_IDM_FIELDS));
  EXPECT_TRUE(enabled(view, QCON_IDM_REFRESH));
  EXPECT_FALSE(enabled(view, QCON_IDM_CHART));

  // Without a view the Window items go grey.
  con.Run([&] {
    // WM_MDIGETACTIVE returns the view in the low word and its maximised state in the high word,
    // hence LOWORD.
    SendMessage(con.client(), WM_MDIDESTROY,
                WPARAM(LOWORD(SendMessage(con.client(), WM_MDIGETACTIVE, 0, 0))), 0);
    HMENU window = GetSubMenu(bar, GetMenuItemCount(bar) - 2);
    SendMessage(con.frame(), WM_INITMENUPOPUP, WPARAM(window), MAKELPARAM(5, 0));
  });
  HMENU window = GetSubMenu(bar, GetMenuItemCount(bar) - 2);
  EXPECT_FALSE(enabled(window, QCON_IDM_TILE));
  EXPECT_FALSE(enabled(window, QCON_IDM_CLOSEALL));
}

TEST(ChildMessages, WhileMaximizedThePopupIndicesShiftByOne) {
  Console con;
  ViewSettings a;
  a.enableMask = 0x0008;  // Print; Delete; Refresh
  HWND v = con.View("A", contest::kViewClass, 1, a);
  con.Run([&] { SendMessage(con.client(), WM_MDIMAXIMIZE, WPARAM(v), 0); });
  HMENU bar = GetMenu(con.frame());
  HMENU file = GetSubMenu(bar, 1);
  // The system box is at 0, File to Tools at 1 to 5, Window at 6, Help at 7 and the restore box at
  // 8. With 9 entries, 9 - 3 gives 6, the index sent below.
  HMENU window = GetSubMenu(bar, GetMenuItemCount(bar) - 3);
  con.Run([&] {
    SendMessage(con.frame(), WM_INITMENUPOPUP, WPARAM(file), MAKELPARAM(1, 0));
    SendMessage(con.frame(), WM_INITMENUPOPUP, WPARAM(window), MAKELPARAM(6, 0));
  });
  auto grey = [](HMENU m, UINT id) { return (GetMenuState(m, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  EXPECT_FALSE(grey(file, QCON_IDM_PRINT));
  EXPECT_TRUE(grey(file, QCON_IDM_SAVEAS));
  EXPECT_FALSE(grey(window, QCON_IDM_CASCADE));
  // Window at index 6 must not be taken for a popup of the view's own: no QCON_MSG_INITCHILDPOPUP
  // may follow the mask question.
  EXPECT_EQ(Views()[v].log.back(), uint32_t(QCON_MSG_GETENABLEMASK));
}

TEST(ChildMessages, SendAndPostReachEveryVisibleView) {
  Console con;
  HWND a = con.View("A"), b = con.View("B"), hidden = con.View("C");
  con.Run([&] { ShowWindow(hidden, SW_HIDE); });
  con.Run([&] {
    QCON_MDISENDMESSAGEALL(con.frame(), QCON_MSG_REFRESH, 0, 0);
    QCON_MDIPOSTMESSAGEALL(con.frame(), QCON_MSG_MODULEDATACHANGED, 7, 0);
  });
  // A count of 1 rules out a view left out as well as one reached twice. The posted message is
  // logged when it is dispatched, so the counts are read after Run.
  for (HWND h : {a, b}) {
    std::vector<uint32_t>& log = Views()[h].log;
    EXPECT_EQ(std::count(log.begin(), log.end(), uint32_t(QCON_MSG_REFRESH)), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), uint32_t(QCON_MSG_MODULEDATACHANGED)), 1);
  }
  std::vector<uint32_t>& log = Views()[hidden].log;
  EXPECT_EQ(std::count(log.begin(), log.end(), uint32_t(QCON_MSG_REFRESH)), 0);
}

// The survivor must be told once, not once for each stage of the other view's destruction.
TEST(ChildMessages, EveryViewHearsOfADyingOne) {
  Console con;
  HWND a = con.View("A"), b = con.View("B");
  con.Run([&] { SendMessage(con.client(), WM_MDIDESTROY, WPARAM(b), 0); });
  std::vector<uint32_t>& log = Views()[a].log;
  EXPECT_EQ(std::count(log.begin(), log.end(), uint32_t(QCON_MSG_CHILDDESTROYED)), 1);
}

// The second argument is the record, null here. An enumeration goes on while its procedure returns
// non-zero, so 0 ends it at the first window.
TEST(ChildMessages, TheEnumerationProceduresStopWithoutARecord) {
  EXPECT_EQ(MDI_COUNTCHILDRENPROC(0, 0), 0);
  EXPECT_EQ(MDI_UPDATETITLESPROC(0, 0), 0);
  EXPECT_EQ(MDI_CHILDREMOVEDPROC(0, 0), 0);
  EXPECT_EQ(MDI_CHILDSENDPOSTMESSAGEPROC(0, 0), 0);
}

}  // namespace
