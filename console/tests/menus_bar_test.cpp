// The modules' Tools and Configure items, their commands reaching the
// owning module, the button bar's buttons numbered from 1, the console's
// own buttons, and the layout the four bar settings give.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using contest::Console;
using contest::FakeModule;
using Items = std::vector<std::string>;

// Makes a module that registers under `id` and offers nothing until a test fills its lists. The
// instance is just a number here, and the same number later finds the module again through
// con.Module().
FakeModule Module(HINSTANCE instance, WORD id) {
  FakeModule m;
  m.instance = instance;
  m.id = id;
  return m;
}

// Keeps the log's order and whole pairs, so that a comparison shows the second word (the module's
// own command) and also how often and in what order it came.
std::vector<std::pair<WORD, WORD>> CommandsOf(const FakeModule& m, WORD command) {
  std::vector<std::pair<WORD, WORD>> out;
  for (auto e : m.log)
    if (e.first == command) out.push_back(e);
  return out;
}

// The ids run on from one module to the next: a's two tools take 1410 and 1411, so b's starts at
// 1412. The leading "-" of a is dropped because the Tools menu is still empty, and "-", "-", ""
// between Alpha and Beta leave one separator. b's trailing "-" stays.
TEST(ModuleMenus, ItemsAreNumberedInTableOrderWithSeparatorsCollapsed) {
  FakeModule a = Module(0x7100, 10), b = Module(0x7200, 20);
  a.tools = {{0, "-"}, {501, "&Alpha"}, {0, "-"}, {0, "-"}, {0, ""}, {502, "&Beta"}};
  b.tools = {{0, "-"}, {601, "&Gamma"}, {0, "-"}};
  a.configure = {{0, "-"}, {503, "Set up &A"}};
  b.configure = {{602, "Set up &B"}};
  Console con({a, b});
  HMENU bar = GetMenu(con.frame());
  EXPECT_EQ(con.Items(GetSubMenu(bar, 4)),
            (Items{"&Alpha=1410", "-", "&Beta=1411", "-", "&Gamma=1412", "-"}));
  // Here a's leading "-" is kept, since the console's own item already stands above it.
  EXPECT_EQ(con.Items(GetSubMenu(bar, 3)),
            (Items{"&Console...=1301", "-", "Set up &A=1310", "Set up &B=1311"}));

  // Each console id reaches its module as the module's own command.
  con.Run([&] {
    // 1411 is a's second tool (502), 1412 is b's first (601) and 1311 is b's configure item (602),
    // so a hears one command and b two.
    for (UINT id : {1411, 1412, 1311}) SendMessage(con.frame(), WM_COMMAND, id, 0);
  });
  EXPECT_EQ(CommandsOf(con.Module(0x7100), QNL_CMD_COMMAND),
            (std::vector<std::pair<WORD, WORD>>{{QNL_CMD_COMMAND, 502}}));
  EXPECT_EQ(CommandsOf(con.Module(0x7200), QNL_CMD_COMMAND),
            (std::vector<std::pair<WORD, WORD>>{{QNL_CMD_COMMAND, 601}, {QNL_CMD_COMMAND, 602}}));

  // The command word is both input and output: 1410 goes in, and 501 comes out together with the
  // owner's instance.
  WORD command = 1410;
  HINSTANCE module = 0;
  EXPECT_EQ(QCON_MENUTRANSLATECOMMANDID(con.frame(), &command, &module), 0);
  EXPECT_EQ(command, 501);
  EXPECT_EQ(module, 0x7100);
  // One past the last tool, 1412. The call fails and must leave the word as it was, so that a
  // caller can go on with the original command.
  command = 1413;
  EXPECT_EQ(QCON_MENUTRANSLATECOMMANDID(con.frame(), &command, &module), -1);
  EXPECT_EQ(command, 1413);
}

TEST(ModuleMenus, NoMoreThanNinetyItemsAMenuAndOneDebugLine) {
  FakeModule a = Module(0x7100, 10);
  for (WORD i = 0; i < 95; ++i) a.tools.push_back({WORD(700 + i), "Tool " + std::to_string(i)});
  a.configure = {{800, "&Only"}};
  Console con({a});
  HMENU tools = GetSubMenu(GetMenu(con.frame()), 4);
  // Stops the test on a wrong count, because the check of the last id below relies on that
  // position existing.
  ASSERT_EQ(GetMenuItemCount(tools), QCON_MODULE_ITEMS_MAX);
  EXPECT_EQ(GetMenuItemID(tools, 0), QCON_TOOLS_BASE);
  EXPECT_EQ(GetMenuItemID(tools, QCON_MODULE_ITEMS_MAX - 1), QCON_TOOLS_LAST);
  // The items left out share a single debug line; they do not get one each.
  EXPECT_EQ(con.EventsOf("debug").size(), 1u);
  // The next range starts untouched.
  EXPECT_EQ(con.Items(GetSubMenu(GetMenu(con.frame()), 3)),
            (Items{"&Console...=1301", "-", "&Only=1310"}));
  // Every item asked, the ones past the range only asked.
  EXPECT_EQ(CommandsOf(con.Module(0x7100), QNL_CMD_GETTOOLSITEM).size(), 95u);
}

TEST(ModuleMenus, FreeingTheMapLeavesTheItemsDoingNothing) {
  FakeModule a = Module(0x7100, 10);
  a.tools = {{501, "&Alpha"}};
  Console con({a});
  // Only the map is freed; the command is then sent as if the item had still been picked. With
  // nothing to translate 1410, the module must not be called.
  con.Run([&] {
    EXPECT_EQ(QCON_MENUFREEMENUS(con.frame()), 0);
    SendMessage(con.frame(), WM_COMMAND, 1410, 0);
  });
  EXPECT_TRUE(CommandsOf(con.Module(0x7100), QNL_CMD_COMMAND).empty());
}

// ---- button bar --------------------------------------------------------------------

TEST(ButtonBar, ModuleButtonsAreNumberedFromOneAndReachTheirModule) {
  FakeModule a = Module(0x7100, 10), b = Module(0x7200, 20);
  a.buttons = {{41, "Jobs"}, {42, "Logs"}};
  b.buttons = {{51, "Scan"}};
  Console con({a, b});
  HWND bar;
  {
    ConsoleLock lock(con.frame());
    ASSERT_TRUE(lock);
    bar = lock->buttonBar;
    // Three buttons took the numbers 1 to 3, so 4 is the next one free.
    EXPECT_EQ(lock->nextButton, 4);
  }
  // The data of a button packs its owner's instance in the low word and the module's own command
  // in the high word, which is all that is needed to route a press.
  EXPECT_EQ(SendMessage(bar, KOVBAR_GETDATA, 1, 0), MAKELPARAM(0x7100, 41));
  EXPECT_EQ(SendMessage(bar, KOVBAR_GETDATA, 2, 0), MAKELPARAM(0x7100, 42));
  EXPECT_EQ(SendMessage(bar, KOVBAR_GETDATA, 3, 0), MAKELPARAM(0x7200, 51));
  // The console's own buttons carry its menu commands.
  for (WORD command : {QCON_IDM_PRINT, QCON_IDM_CHART, QCON_IDM_CONTENTS})
    EXPECT_TRUE(SendMessage(bar, KOVBAR_ENABLECOMMAND, 1, command)) << command;

  // A press arrives as a plain WM_COMMAND with the button's number: 3 is b's first button, and b
  // hears 51.
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, 3, 0); });
  EXPECT_EQ(CommandsOf(con.Module(0x7200), QNL_CMD_COMMAND),
            (std::vector<std::pair<WORD, WORD>>{{QNL_CMD_COMMAND, 51}}));
  EXPECT_TRUE(CommandsOf(con.Module(0x7100), QNL_CMD_COMMAND).empty());
}

TEST(ButtonBar, TheHelpButtonAndF1ReachWinHelp) {
  Console con;
  HWND bar;
  {
    ConsoleLock lock(con.frame());
    bar = lock->buttonBar;
  }
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_CONTENTS, MAKELPARAM(bar, 6)); });
  // Keystrokes go to the window with the focus, so the frame must have it before F1 is pressed.
  con.Run([&] { SetFocus(con.frame()); });
  con.s.KeyDown(VK_F1);
  con.s.KeyUp(VK_F1);
  con.s.RunUntilIdle();
  con.Run([&] {
    SendMessage(con.frame(), WM_COMMAND, QCON_IDM_SEARCHHELP, 0);
    SendMessage(con.frame(), WM_COMMAND, QCON_IDM_HOWTOUSEHELP, 0);
  });
  EXPECT_EQ(con.EventsOf("winhelp"),
            (std::vector<std::string>{
                "QADMIN.HLP HELP_CONTEXT 20054", "QADMIN.HLP HELP_CONTEXT 20054",
                "QADMIN.HLP HELP_PARTIALKEY \"\"", "WINHELP.HLP HELP_HELPONHELP 0"}));
}

// ---- the console's own commands --------------------------------------------------------

TEST(ConsoleCommands, AConvertedFileGoesToTheModuleThatAskedAndItsAtomGoes) {
  FakeModule a = Module(0x7100, 10), b = Module(0x7200, 20);
  Console con({a, b});
  ATOM atom = 0;
  con.Run([&] {
    atom = GlobalAddAtom("C:\\DATA\\SITE.DST");
    // Registering the same text gives the same message number in every task, which is how the test
    // and the console agree on it.
    UINT ended = RegisterWindowMessage("qaconv_ended");
    // wParam is the atom holding the path and the low word of lParam is the id of the module that
    // asked, here 20 for b. The frame uses up the atom, so the name can no longer be found
    // afterwards.
    EXPECT_EQ(SendMessage(con.frame(), ended, atom, MAKELPARAM(20, 0)), 1);
    EXPECT_EQ(GlobalFindAtom("C:\\DATA\\SITE.DST"), 0);
    // Without an atom there is no file to open: the message is still answered with 1, but b's
    // count of opened files stays at one.
    EXPECT_EQ(SendMessage(con.frame(), ended, 0, MAKELPARAM(20, 0)), 1);
  });
  EXPECT_EQ(CommandsOf(con.Module(0x7200), QNL_CMD_OPENFILE).size(), 1u);
  EXPECT_TRUE(CommandsOf(con.Module(0x7100), QNL_CMD_OPENFILE).empty());
}

TEST(ConsoleCommands, ReadMeStartsTheEditorOnTheConsolesReadMe) {
  Console con;
  char directory[QCON_DIRBUFFER_SIZE] = {};
  // The expected command line is built from the directory the console itself reports, which comes
  // without a trailing backslash.
  QCON_DIRGETCONSOLEEX(con.frame(), sizeof directory, directory, 0, 0);
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_README, 0); });
  std::string dir = directory;
  EXPECT_EQ(con.EventsOf("winexec"),
            (std::vector<std::string>{dir + "\\WBEDIT.EXE " + dir + "\\README.TXT"}));
}

TEST(ConsoleCommands, AModuleButtonAnsweredWithZeroFallsThroughAsAPlainCommand) {
  FakeModule a = Module(0x7100, 10);
  a.buttons = {{41, "Jobs"}};
  // A zero answer means the module did not take the command, so the frame carries on with it.
  a.buttonAnswer = 0;
  Console con({a});
  // Button 1 is not a console command either: it reaches the frame's
  // default procedure, and the module was asked once.
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, 1, 0); });
  EXPECT_EQ(CommandsOf(con.Module(0x7100), QNL_CMD_COMMAND).size(), 1u);
}

TEST(ConsoleCommands, TileCascadeAndNextReachTheClient) {
  Console con;
  HWND a = con.View("A"), b = con.View("B");
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_NEXTCHILD, 0); });
  // B was created last and so was active; moving on from it wraps round to A.
  HWND active = HWND(LOWORD(SendMessage(con.client(), WM_MDIGETACTIVE, 0, 0)));
  EXPECT_EQ(active, a);
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_TILE, 0); });
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  // Tiled: side by side or one above the other, never overlapping.
  int across = std::min(ra.right, rb.right) - std::max(ra.left, rb.left);
  // Each value is the length of the shared stretch on one axis, zero or less when there is none.
  // Views at 0-100 and 100-200 give 0 across. Only a shared stretch on both axes is an overlap,
  // and one pixel of common border is allowed.
  int down = std::min(ra.bottom, rb.bottom) - std::max(ra.top, rb.top);
  EXPECT_FALSE(across > 1 && down > 1);
}

// ---- layout ------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // The values as written to the configuration file. In the table, size 1 is the bar without text
  // and 2 the normal one; positions 1 to 4 are top, left, right and bottom.
  int toolbar, size, pos, statusbar;
  // Expected rectangles, relative to the frame's client width W and height
  // H: {left, top, right, bottom} with W and H written as -1 and -2 and
  // offsets from them added.
  RECT bar, client;
  // When false, only the visibility of that window is checked; the bar's rectangle in the row is
  // then not compared.
  bool barShown, trayShown;
};

// Turns a coded edge into pixels: H(-28) is -2028 and gives h - 28, W(-52) is -1052 and gives w -
// 52, and anything above -500 is taken as it stands. The height must be tested first, since its
// codes also pass the width's test. Offsets for W must stay above -500 and not exceed 500.
int Resolve(int v, int w, int h) {
  if (v <= -1500) return h + (v + 2000);
  if (v <= -500) return w + (v + 1000);
  return v;
}
#define W(x) (-1000 + (x))
#define H(x) (-2000 + (x))

// A normal bar is 45 high when it lies along the top or bottom and 52 wide at a side; without text
// it is 33 either way. The tray takes 28 at the bottom, so BottomNormal puts the bar from h - 73
// to h - 28 and the client ends where the bar begins.
const LayoutCase kLayouts[] = {
    {"TopNormal", 1, 2, 1, 1, {0, 0, W(0), 45}, {0, 45, W(0), H(-28)}, true, true},
    {"BottomNormal", 1, 2, 4, 1, {0, H(-73), W(0), H(-28)}, {0, 0, W(0), H(-73)}, true, true},
    {"LeftNoText", 1, 1, 2, 1, {0, 0, 33, H(-28)}, {33, 0, W(0), H(-28)}, true, true},
    {"RightNormal", 1, 2, 3, 0, {W(-52), 0, W(0), H(0)}, {0, 0, W(-52), H(0)}, true, false},
    {"TopNoTextNoTray", 1, 1, 1, 0, {0, 0, W(0), 33}, {0, 33, W(0), H(0)}, true, false},
    {"BarHiddenTakesNoRoom", 0, 2, 1, 1, {0, 0, 0, 0}, {0, 0, W(0), H(-28)}, false, true},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, TheSettingsPlaceBarTrayAndClient) {
  const LayoutCase& c = GetParam();
  Console con({}, false, [&](contest::Session& s) {  // written before the console starts
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the console reads it.
    std::ofstream(s.HostPath("C:\\QORVIN\\qadmin.cfg"))
        << "[Console]\r\nToolbar=" << c.toolbar << "\r\nToolbarSize=" << c.size
        << "\r\nToolbarPos=" << c.pos << "\r\nStatusbar=" << c.statusbar << "\r\n";
  });
  // IsWindowVisible is true only if the parents are visible too, so the frame has to be shown
  // before the bar and the tray can be checked.
  con.Run([&] { ShowWindow(con.frame(), SW_SHOWNORMAL); });
  HWND bar, tray;
  {
    ConsoleLock lock(con.frame());
    bar = lock->buttonBar;
    tray = lock->statusTray;
  }
  RECT fc;
  GetClientRect(con.frame(), &fc);
  int w = fc.right, h = fc.bottom;
  // Window rectangles come in screen coordinates; both corners are moved into the frame's client
  // area to compare with the table wherever the frame stands.
  auto placed = [&](HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(con.frame(), &tl);
    ScreenToClient(con.frame(), &br);
    return std::vector<int>{tl.x, tl.y, br.x, br.y};
  };
  auto expect = [&](const RECT& r) {
    return std::vector<int>{Resolve(r.left, w, h), Resolve(r.top, w, h), Resolve(r.right, w, h),
                            Resolve(r.bottom, w, h)};
  };
  EXPECT_EQ(IsWindowVisible(bar) != 0, c.barShown);
  EXPECT_EQ(IsWindowVisible(tray) != 0, c.trayShown);
  if (c.barShown) {
    EXPECT_EQ(placed(bar), expect(c.bar));
  }
  // Checked in every case, because a hidden bar or tray must give its room back to the client.
  EXPECT_EQ(placed(con.client()), expect(c.client));
  if (c.trayShown) {
    EXPECT_EQ(placed(tray), (std::vector<int>{0, h - 28, w, h}));
  }
}

// Names each case after its row, so a failure reads as TopNormal and not as an index. The names
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Bar, Layout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
