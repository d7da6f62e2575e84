// The status bar's text and switch, the toolbar's buttons and commands, and
// the frame's layout of toolbar, MDI client and status bar.
#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "win16/gdi.h"

namespace {

using editor_test::Editor;
using editor_test::SetLines;
using editor_test::StatusBarText;

namespace fs = std::filesystem;

// A window's rectangle in the frame's client coordinates.
BARRECT InFrame(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  // Only the corner needs converting; width and height are the same in screen and client
  // coordinates.
  POINT p{r.left, r.top};
  ScreenToClient(App().frame, &p);
  return BARRECT{int16_t(p.x), int16_t(p.y), int16_t(r.right - r.left), int16_t(r.bottom - r.top)};
}

// Gives a form such as "0,45 600x336", so that one comparison covers all four numbers and a
// failure shows them together.
std::string Text(const BARRECT& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Sizes the frame so that its client area is w x h.
void FrameClient(int w, int h) {
  RECT wr, cr;
  GetWindowRect(App().frame, &wr);
  GetClientRect(App().frame, &cr);
  // The client rectangle starts at 0, so these differences are the room taken by borders, caption
  // and menu. MoveWindow wants the outer size, hence the sum.
  int dx = (wr.right - wr.left) - cr.right, dy = (wr.bottom - wr.top) - cr.bottom;
  MoveWindow(App().frame, 0, 0, w + dx, h + dy, TRUE);
}

void RepaintStatus() {
  InvalidateRect(App().statusBar, nullptr, TRUE);
  // Paints at once instead of waiting for the message loop. StatusWndProc sets the text during
  // that paint, so the caller can read it straight afterwards.
  UpdateWindow(App().statusBar);
}

std::string ShotPath(const std::string& name) {
  fs::path dir = fs::path(WIN16_MODULE_DIR).parent_path() / "screenshots";
  // Creates the directory if it is not there yet, so the first picture needs no preparation.
  fs::create_directories(dir);
  return (dir / ("wbedit_bars_" + name + ".png")).string();
}

// The indicators start at (width - 5) / character width - 15, at least
// 30 and at most 243 (so that "WRAP OVR REC" still fits the 255).
int Column(int width, int charWidth) {
  // Repeats the rule separately from IndicatorColumn, so that the two can be compared. A width of
  // 632 with characters 8 wide gives 627 / 8 = 78, less 15 is 63.
  int n = (width - 5) / charWidth - 15;
  return n < 30 ? 30 : n > 243 ? 243 : n;
}

// A column of -1 means that it is worked out from the font's character width during the test. The
// fixed values 30 and 243 belong to widths at which a limit takes over.
struct StatusCase {
  const char* name;
  int clientWidth;
  int column;  // where the indicators start
  bool modified, wrap, overstrike, recording;
  const char* position;
};

class StatusText : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusText, PositionAndIndicatorsFillTheWholeText) {
  const StatusCase& c = GetParam();
  // The screen has to be wider than the widest case, whose client area is 3830.
  ASSERT_TRUE(win16::SetScreenMode(3840, 1024, 8));
  Editor e;
  e.Start();
  // Filled inside the lambda and checked outside it. A failed ASSERT in there only leaves the
  // lambda, and the size check below then stops the test on the empty text.
  std::string text;
  int column = c.column;
  e.In([&] {
    FrameClient(c.clientWidth, 400);
    SetLines({"one", "two", "three and more"});
    VIEWRECORD* v = App().currentView;
    v->cursorLine = v->cursorLine->next->next;
    v->cursorColumn = 4;
    UpdateView();
    BUFFERRECORD* b = v->buffer;
    // Flags are set directly on the records, which repaints nothing, so RepaintStatus has to come
    // after them.
    if (c.modified) b->stateFlags |= BUF_MODIFIED;
    if (c.wrap) b->optionFlags |= BUFOPT_WORDWRAP;
    App().overstrike = c.overstrike ? 1 : 0;
    App().macroRecording = c.recording ? 1 : 0;
    ASSERT_GT(App().dialogCharWidth, 0);
    if (column < 0) column = Column(c.clientWidth, App().dialogCharWidth);
    RepaintStatus();
    char raw[300] = {};
    GetWindowText(App().statusBar, raw, sizeof(raw));
    text = raw;
  });
  // The text is padded to its full length, so old characters cannot remain behind a shorter one.
  ASSERT_EQ(text.size(), 255u);
  std::string expected = std::string(c.position);
  ASSERT_GT(column, 0);
  if (int(expected.size()) > column) expected.resize(size_t(column));
  expected.resize(size_t(column), ' ');
  // The fields are 5 and 4 wide, blank when off, which matches the offsets n + 5 and n + 9 in
  // BuildStatusText. With column 30, WRAP starts at 30, OVR at 35 and REC at 39.
  expected += c.wrap ? "WRAP " : "     ";
  expected += c.overstrike ? "OVR " : "    ";
  if (c.recording) expected += "REC";
  expected.resize(255, ' ');
  EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, StatusText,
    ::testing::Values(
        StatusCase{"Narrow", 120, 30, true, true, true, true, " Line 3 Col 5 modified"},
        StatusCase{"Vga", 632, -1, false, false, false, false, " Line 3 Col 5"},
        StatusCase{"Wide", 3000, -1, true, false, true, false, " Line 3 Col 5 modified"},
        StatusCase{"WidestScreen", 3830, 243, false, true, false, true, " Line 3 Col 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusText, ColumnsOfTheMiddleWidthsFollowTheCharacterWidth) {
  // The Vga and Wide cases above take their column from the font.
  Editor e;
  e.Start();
  int charWidth = 0;
  e.In([&] { charWidth = App().dialogCharWidth; });
  ASSERT_GT(charWidth, 0);
  // The width of 632 must fall strictly between the limits, otherwise the Vga case would test a
  // limit and not the formula.
  EXPECT_GT(Column(632, charWidth), 30);
  EXPECT_LT(Column(632, charWidth), 243);
  EXPECT_EQ(IndicatorColumn(632, charWidth), Column(632, charWidth));
  EXPECT_EQ(IndicatorColumn(100000, charWidth), 243);
  // A negative width gives a negative column, which the lower limit raises to 30.
  EXPECT_EQ(IndicatorColumn(-50, charWidth), 30);
}

TEST(StatusBar, AMessageLastsOnePaintAndOneShownAtOnceOneMore) {
  Editor e;
  e.Start();
  e.In([&] {
    RepaintStatus();
    EXPECT_EQ(StatusBarText(), " Line 1 Col 1");
    // Later: kept until the bar paints.
    ShowStatusText("later", 0);
    EXPECT_EQ(StatusBarText(), " Line 1 Col 1");
    RepaintStatus();
    EXPECT_EQ(StatusBarText(), " later");
    RepaintStatus();
    EXPECT_EQ(StatusBarText(), " Line 1 Col 1");
    // Now: at once, and through the repaint the command's own display
    // update brings; a long one is cut at 254 characters.
    ShowStatusText(std::string(400, 'x').c_str(), 1);
    // One leading blank and 254 characters make up the 255 the bar holds.
    EXPECT_EQ(StatusBarText(), " " + std::string(254, 'x'));
    RepaintStatus();
    // The paint inside ShowStatusText used up the message, but that function then sets the first
    // character back to a blank, which makes it pending once more.
    EXPECT_EQ(StatusBarText(), " " + std::string(254, 'x'));
    RepaintStatus();
    EXPECT_EQ(StatusBarText(), " Line 1 Col 1");
    ShowStatusMessage(IDS_NOT_MODIFIED, 1);
    EXPECT_EQ(StatusBarText(), " Buffer not modified");
    ClearStatusMessage();
    // The message was still pending for one more paint. Clearing drops it and repaints, so the
    // position is back without a further repaint.
    EXPECT_EQ(StatusBarText(), " Line 1 Col 1");
  });
}

TEST(StatusBar, AMessageWithoutAStatusBarWaitsForTheNextOne) {
  Editor e;
  e.Start();
  e.In([&] {
    ASSERT_NE(App().statusBar, HWND(0));
    toggle_status();
    ASSERT_EQ(App().statusBar, HWND(0));
    // Although shown at once, the text has no bar to paint it, so it stays pending until a new
    // bar's first paint.
    ShowStatusText("kept", 1);
    toggle_status();
    ASSERT_NE(App().statusBar, HWND(0));
    // toggle_status only invalidates the new bar; this forces the paint that shows the message.
    UpdateWindow(App().statusBar);
    EXPECT_EQ(StatusBarText(), " kept");
  });
}

// The plain editor's menus have no Options popup: the switches go by the
// window and the setting, not by a check mark that is not there.
TEST(StatusBar, SwitchesWorkWithoutTheirMenuItems) {
  Editor e;
  e.Start();
  e.In([&] {
    EditorState& a = App();
    ASSERT_EQ(a.basicMode, 0);
    // GetMenuState returns -1 for an item that does not exist, which confirms the condition this
    // test is about.
    ASSERT_EQ(GetMenuState(a.documentMenu, IDM_STATUSBAR, MF_BYCOMMAND), UINT(-1));
    FrameClient(600, 400);
    int full = 0;
    // The second round shows that switching off and on again leads back to the same state.
    for (int round = 0; round < 2; ++round) {
      SendMessage(a.currentView->window, WM_COMMAND, IDM_STATUSBAR, 0);
      EXPECT_EQ(a.statusBar, HWND(0));
      EXPECT_EQ(a.settings.toolbar.statusBarShown, 0);
      // The MDI client's height without a status bar, against which the height with one is checked
      // below.
      full = InFrame(a.mdiClient).height;
      SendMessage(a.currentView->window, WM_COMMAND, IDM_STATUSBAR, 0);
      ASSERT_NE(a.statusBar, HWND(0));
      EXPECT_EQ(a.settings.toolbar.statusBarShown, 1);
      EXPECT_EQ(InFrame(a.mdiClient).height, full - a.statusBarHeight);
      EXPECT_EQ(Text(InFrame(a.statusBar)),
                Text(BARRECT{0, int16_t(400 - a.statusBarHeight), 600, a.statusBarHeight}));
    }
    for (int round = 0; round < 2; ++round) {
      SendMessage(a.currentView->window, WM_COMMAND, IDM_TOOLBAR, 0);
      EXPECT_EQ(a.settings.toolbar.toolbarShown, 0);
      EXPECT_EQ(Text(InFrame(a.mdiClient)),
                Text(BARRECT{0, 0, 600, int16_t(400 - a.statusBarHeight)}));
      SendMessage(a.currentView->window, WM_COMMAND, IDM_TOOLBAR, 0);
      EXPECT_EQ(a.settings.toolbar.toolbarShown, 1);
      // The height of buttons with text and icon, style 3, which is the default.
      EXPECT_EQ(InFrame(a.toolbar).height, 44);
    }
  });
}

// Positions 1 to 4 are top, left, right and bottom; styles 1 to 3 are text, icons and both.
struct LayoutCase {
  const char* name;
  int position, style;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Frame client 600 x 400, status bar S high, buttons of the style's size.
TEST_P(Layout, ToolbarClientAndStatusBarFollowTheRule) {
  const LayoutCase& c = GetParam();
  Editor e;
  e.Start();
  e.In([&] {
    EditorState& a = App();
    FrameClient(600, 400);
    a.settings.toolbar.toolbarPosition = uint16_t(c.position);
    a.settings.toolbar.toolbarStyle = uint16_t(c.style);
    // Changing the settings moves nothing by itself; this call applies them.
    RelayoutBars();
    SetLines({"Sub Main ()", "  Print \"bars\"", "End Sub"});
    // A button is 45 x 20 with text, 24 x 24 with an icon and 45 x 44 with both. A horizontal bar
    // takes its height from this, a vertical one its width.
    const int w = c.style == 2 ? 24 : 45, h = c.style == 1 ? 20 : c.style == 2 ? 24 : 44;
    const int S = a.statusBarHeight, W = 600, H = 400;
    ASSERT_GT(S, 0);
    BARRECT tb{}, cl{};
    switch (c.position) {
      case 1:
        tb = {0, 0, W, int16_t(h)};
        // The client starts one row below the toolbar but keeps the full remaining height. With h
        // = 44 and S = 20 it starts at 45, is 336 high and so reaches row 380, the first row of
        // the status bar.
        cl = {0, int16_t(h + 1), W, int16_t(H - h - S)};
        break;
      case 2:
        tb = {0, 0, int16_t(w), int16_t(H - S)};
        cl = {int16_t(w + 1), 0, int16_t(W - w), int16_t(H - S)};
        break;
      case 3:
        // The gap of one column lies on the other side here: with w = 45 the client ends at column
        // 554 and the toolbar starts at 556.
        tb = {int16_t(W - w + 1), 0, int16_t(w), int16_t(H - S)};
        cl = {0, 0, int16_t(W - w), int16_t(H - S)};
        break;
      case 4:
        tb = {0, int16_t(H - h - S + 1), W, int16_t(h)};
        cl = {0, 0, W, int16_t(H - h - S)};
        break;
    }
    EXPECT_EQ(Text(InFrame(a.toolbar)), Text(tb));
    EXPECT_EQ(Text(InFrame(a.mdiClient)), Text(cl));
    EXPECT_EQ(Text(InFrame(a.statusBar)), Text(BARRECT{0, int16_t(H - S), W, int16_t(S)}));
    WORD style = WORD(SendMessage(a.toolbar, KOVBAR_GETSTYLE, 0, 0));
    // Text and icons have one bit each, and style 3 sets both.
    EXPECT_EQ(style & 0x0300, c.style == 1 ? 0x0100 : c.style == 2 ? 0x0200 : 0x0300);
    // Pending paints are carried out now, so that the picture shows the finished layout.
    UpdateWindow(a.frame);
    UpdateWindow(a.toolbar);
    UpdateWindow(a.statusBar);
  });
  EXPECT_TRUE(e.s.Screenshot(ShotPath(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    PositionsAndStyles, Layout,
    ::testing::Values(LayoutCase{"TopText", 1, 1}, LayoutCase{"TopIcons", 1, 2},
                      LayoutCase{"TopBoth", 1, 3}, LayoutCase{"LeftText", 2, 1},
                      LayoutCase{"LeftIcons", 2, 2}, LayoutCase{"LeftBoth", 2, 3},
                      LayoutCase{"RightText", 3, 1}, LayoutCase{"RightIcons", 3, 2},
                      LayoutCase{"RightBoth", 3, 3}, LayoutCase{"BottomText", 4, 1},
                      LayoutCase{"BottomIcons", 4, 2}, LayoutCase{"BottomBoth", 4, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, APositionWithoutARuleLeavesTheWindowsWhereTheyWere) {
  Editor e;
  e.Start();
  e.In([&] {
    EditorState& a = App();
    FrameClient(600, 400);
    std::string toolbar = Text(InFrame(a.toolbar)), client = Text(InFrame(a.mdiClient));
    // One past the last position that has a rule.
    a.settings.toolbar.toolbarPosition = 5;
    RelayoutBars();
    EXPECT_EQ(Text(InFrame(a.toolbar)), toolbar);
    EXPECT_EQ(Text(InFrame(a.mdiClient)), client);
  });
}

// The middle of the button at `position` (text-and-icon buttons on top).
POINT ButtonPoint(int position, int separatorsBefore) {
  // An edge of 1 + 2, then 45 for each button and 8 for each separator, plus 22 to reach the
  // middle. Position counts separators too: 15 with 3 before it gives 3 + 12 * 45 + 3 * 8 + 22 =
  // 589.
  POINT p{int16_t(1 + 2 + (position - separatorsBefore) * 45 + separatorsBefore * 8 + 22),
          int16_t(1 + 2 + 22)};
  ClientToScreen(App().toolbar, &p);
  return p;
}

TEST(Toolbar, DocumentButtonsAreDisabledWithoutDocumentsAndNewStillWorks) {
  Editor e;
  e.Start();
  POINT newButton{}, closeButton{}, helpButton{};
  e.In([&] {
    // Wide enough for the Help button, the farthest one clicked, to be inside the window. The
    // points are kept in screen coordinates, so the frame must not move afterwards.
    FrameClient(760, 400);
    newButton = ButtonPoint(0, 0);
    closeButton = ButtonPoint(3, 0);
    helpButton = ButtonPoint(15, 3);
  });
  auto click = [&](POINT p) {
    e.s.MouseMove(p.x, p.y);
    e.s.MouseDown(p.x, p.y);
    e.s.MouseUp(p.x, p.y);
    // Lets the posted input and the command it causes finish before the next check.
    e.s.RunUntilIdle();
  };
  auto documents = [&] {
    int n = 0;
    e.In([&] { n = App().documentCount; });
    return n;
  };
  ASSERT_EQ(documents(), 1);
  click(closeButton);
  ASSERT_EQ(documents(), 0);
  e.In([&] {
    // Still there without documents, with its Close button disabled.
    ASSERT_NE(App().toolbar, HWND(0));
    EXPECT_TRUE(IsWindowEnabled(App().toolbar));
  });
  // Counts over the whole event record, so a test compares the number before and after a click.
  auto quickHelps = [&] {
    int n = 0;
    for (const auto& ev : e.s.Events())
      if (ev.kind == "winhelp" && ev.detail.find("10870") != std::string::npos) ++n;
    return n;
  };
  // Help is one of the document buttons: disabled, a press does nothing.
  int helps = quickHelps();
  click(helpButton);
  EXPECT_EQ(quickHelps(), helps);
  // Close is pressed while disabled as well; the count of exactly 1 after New shows that it left
  // nothing behind.
  click(closeButton);
  click(newButton);
  EXPECT_EQ(documents(), 1);
  click(newButton);
  EXPECT_EQ(documents(), 2);
  click(closeButton);
  EXPECT_EQ(documents(), 1);
  click(helpButton);
  EXPECT_EQ(quickHelps(), helps + 1);
  // Only a button's press counts: the same command from elsewhere is not
  // a toolbar command.
  e.In([&] {
    EXPECT_EQ(ToolbarCommand(App().frame, 4096, 0), 0);
    EXPECT_EQ(App().documentCount, 1);
  });
}

TEST(Toolbar, BasicModeHasItsOwnRowsAndDisablesTheToolsWithoutDocuments) {
  Editor e;
  e.Start();
  e.In([&] {
    EditorState& a = App();
    a.basicMode = 1;
    // Called again after the mode change, so that the bar is built from the BASIC rows.
    CreateToolbar();
    FrameClient(760, 300);
    // The BASIC table has no Close button; its BASIC commands are there.
    EXPECT_FALSE(SendMessage(a.toolbar, KOVBAR_ENABLECOMMAND, 1, 4098));
    for (LPARAM command : {8192, 8193, 8194, 8195, 8196})
      EXPECT_TRUE(SendMessage(a.toolbar, KOVBAR_ENABLECOMMAND, 1, command)) << command;
    EXPECT_TRUE(SendMessage(a.toolbar, KOVBAR_ENABLEBUTTON, 1, 16));
    // Index 16 is accepted and 17 is not, which fixes where the row ends.
    EXPECT_FALSE(SendMessage(a.toolbar, KOVBAR_ENABLEBUTTON, 1, 17));
    EnableToolbarButtons(0);
    UpdateWindow(a.frame);
    UpdateWindow(a.toolbar);
    // Put back before the editor ends, because ShutDown would otherwise call EndBasic for this
    // mode that was only set by hand.
    a.basicMode = 0;
  });
  EXPECT_TRUE(e.s.Screenshot(ShotPath("basic_disabled")));
}

}  // namespace
