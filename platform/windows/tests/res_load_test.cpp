// Loading resources of a task's module: LoadString truncation and missing
// ids, FindResource/LoadResource, a loaded menu's structure and the menu
// editing calls, and TranslateAccelerator on scripted keys.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../src/internal/hooks.h"
#include "win16/testing.h"
#include "windows.h"

// The resource bytes are linked in from another object and handed to StartTask, which makes them
// the resources of the new task's module. Some tests do their work in a task that then ends
// (RunInNewTask); others keep a task in a message loop and feed it keys, clicks and Press rules
// while its window procedure writes to g_log. Ids, names, texts and counts in the expectations
// mirror those resources, so the two must change together.
extern "C" const unsigned char win16_resources[];
// The array is declared without a bound, so its length has to come separately.
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

// Runs `body` as the WinMain of a task that owns this program's resources.
void RunInNewTask(Session& s, const std::function<void(HINSTANCE)>& body) {
  // The lambda holds body by reference, which works because the task has finished before this
  // function returns.
  HTASK t = s.StartTask(
      "RESLOAD", "C:\\RESLOAD.EXE",
      [&](HINSTANCE inst, HINSTANCE, char*, int) {
        body(inst);
        return 0;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  // A failed ASSERT leaves this helper, not the calling test.
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  // Still running would mean that body is stuck waiting for something, and its checks may not all
  // have been reached.
  EXPECT_FALSE(s.TaskRunning(t));
}

TEST(ResLoadString, CopiesTruncatesAndReportsMissingIds) {
  Session s;
  // size includes the terminator while length, the returned count, does not: "Hello" fits in 6,
  // size 5 leaves "Hell" with length 4, and size 1 leaves room for the terminator alone.
  struct Case {
    UINT id;
    int size;
    int length;
    const char* text;
  } const cases[] = {
      {1, 64, 5, "Hello"},    {1, 6, 5, "Hello"},
      {1, 5, 4, "Hell"},      {1, 1, 0, ""},
      {16, 64, 7, "Sixteen"}, {40, 64, 8, "\x93Quoted\x94"},  // stored as Windows-1252
      {2, 64, 0, ""},                                         // empty slot of an existing block
      {999, 64, 0, ""},                                       // no such block
  };
  RunInNewTask(s, [&](HINSTANCE inst) {
    for (const Case& c : cases) {
      char buf[64];
      // The fill makes a missing terminator or a write beyond size visible.
      std::memset(buf, 'z', sizeof buf);
      EXPECT_EQ(LoadString(inst, c.id, buf, c.size), c.length) << c.id << "/" << c.size;
      EXPECT_STREQ(buf, c.text) << c.id << "/" << c.size;
      // The byte at index size is the first one LoadString must leave alone. With size 64 that
      // index lies outside buf, so there is nothing to look at.
      if (c.size < int(sizeof buf)) {
        EXPECT_EQ(buf[c.size], 'z') << "wrote past the buffer";
      }
    }
    char buf[8] = "keep";
    // With no room at all, not even a terminator is written.
    EXPECT_EQ(LoadString(inst, 1, buf, 0), 0);
    EXPECT_STREQ(buf, "keep");
    // Instance 0 names no module, so id 1 is not found although the task has it.
    EXPECT_EQ(LoadString(0, 1, buf, sizeof buf), 0);
  });
}

TEST(ResFindResource, LoadsACopyOfTheBytes) {
  Session s;
  RunInNewTask(s, [&](HINSTANCE inst) {
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(20), RT_ACCELERATOR);
    ASSERT_NE(r, 0);
    // "#20" is the textual form of the number 20 and must find the same entry.
    EXPECT_EQ(FindResource(inst, "#20", RT_ACCELERATOR), r);
    // Five records of five bytes each, 25 in all, with no padding counted.
    EXPECT_EQ(SizeofResource(inst, r), 5u * 5u);
    HGLOBAL h = LoadResource(inst, r);
    ASSERT_NE(h, 0);
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(h));
    ASSERT_NE(p, nullptr);
    // A record starts with its flag byte, followed by the key, whose low byte is at p[1].
    EXPECT_EQ(p[0], FVIRTKEY | FCONTROL);
    EXPECT_EQ(p[1], 'N');
    // Byte 20 is 4 * 5, the flags of the fifth and last record, where the table's end is marked.
    EXPECT_EQ(p[20] & FLASTENTRY, FLASTENTRY);
    FreeResource(h);
    // Three ways to miss: an unknown id, a known id under another type, and no module.
    EXPECT_EQ(FindResource(inst, MAKEINTRESOURCE(21), RT_ACCELERATOR), 0);
    EXPECT_EQ(FindResource(inst, MAKEINTRESOURCE(20), RT_MENU), 0);
    EXPECT_EQ(FindResource(0, MAKEINTRESOURCE(20), RT_ACCELERATOR), 0);
  });
}

TEST(ResMenu, LoadedMenuHasTheScriptsStructure) {
  Session s;
  RunInNewTask(s, [&](HINSTANCE inst) {
    HMENU m = LoadMenu(inst, MAKEINTRESOURCE(10));
    ASSERT_NE(m, 0);
    ASSERT_EQ(GetMenuItemCount(m), 2);
    HMENU file = GetSubMenu(m, 0);
    ASSERT_NE(file, 0);
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 100);
    EXPECT_EQ(GetMenuItemID(file, 1), 0);       // separator
    EXPECT_EQ(GetMenuItemID(file, 2), 0xFFFF);  // pop-up
    // Item 0 is a plain command, so it has no sub-menu to return.
    EXPECT_EQ(GetSubMenu(file, 0), 0);
    HMENU recent = GetSubMenu(file, 2);
    EXPECT_EQ(GetMenuItemID(recent, 0), 110);
    EXPECT_EQ(GetMenuItemID(file, 9), 0xFFFF);

    char buf[64];
    // The returned length counts the ampersand but not the terminator: "&File" is 5.
    EXPECT_EQ(GetMenuString(m, 0, buf, sizeof buf, MF_BYPOSITION), 5);
    EXPECT_STREQ(buf, "&File");
    // Searching by command goes down into the pop-ups, so the bar's handle is enough. The text
    // counts 8 characters, a tab and 6 more, 15 in all.
    EXPECT_EQ(GetMenuString(m, 100, buf, sizeof buf, MF_BYCOMMAND), 15);
    EXPECT_STREQ(buf, "&Open...\tCtrl+O");
    // A buffer of 6 holds 5 characters and the terminator, which cuts the text after "&Open".
    EXPECT_EQ(GetMenuString(m, 100, buf, 6, MF_BYCOMMAND), 5);
    EXPECT_STREQ(buf, "&Open");
    EXPECT_EQ(GetMenuString(m, 110, buf, sizeof buf, MF_BYCOMMAND), 6);  // nested two deep
    EXPECT_EQ(GetMenuString(m, 999, buf, sizeof buf, MF_BYCOMMAND), 0);

    // For a pop-up the state has the number of its items in the high byte, so the one with a
    // single entry gives 1 << 8 plus MF_POPUP. 0xFFFF means that no such item exists.
    struct State {
      HMENU menu;
      UINT item, by, state;
    } const states[] = {
        {m, 101, MF_BYCOMMAND, MF_GRAYED},
        {m, 200, MF_BYCOMMAND, MF_CHECKED},
        {m, 100, MF_BYCOMMAND, 0},
        {file, 1, MF_BYPOSITION, MF_SEPARATOR},
        {file, 2, MF_BYPOSITION, (1u << 8) | MF_POPUP},
        {m, 999, MF_BYCOMMAND, 0xFFFF},
        {m, 5, MF_BYPOSITION, 0xFFFF},
    };
    for (const State& st : states)
      EXPECT_EQ(GetMenuState(st.menu, st.item, st.by), st.state) << st.item;
    EXPECT_TRUE(DestroyMenu(m));
    // A destroyed handle must be recognised as dead: its count is -1, and destroying it again
    // fails.
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_EQ(GetMenuItemCount(file), -1);  // pop-ups go with their menu
    EXPECT_FALSE(DestroyMenu(m));
  });
}

TEST(ResMenu, EditingCallsChangeItemsAndReportPreviousStates) {
  Session s;
  RunInNewTask(s, [&](HINSTANCE) {
    HMENU bar = CreateMenu();
    HMENU pop = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(pop, MF_STRING, 1, "One"));
    ASSERT_TRUE(AppendMenu(pop, MF_STRING, 3, "Three"));
    ASSERT_TRUE(AppendMenu(bar, MF_POPUP, pop, "&Pop"));
    // The value is not the handle of a menu, so the item must be refused rather than added with a
    // dangling pop-up.
    EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 0x7777, "bad pop-up handle"));

    EXPECT_TRUE(InsertMenu(bar, 3, MF_BYCOMMAND | MF_STRING, 2, "Two"));  // before 3, inside pop
    EXPECT_TRUE(InsertMenu(pop, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(InsertMenu(pop, 0xFFFF, MF_BYPOSITION | MF_STRING, 4, "Four"));  // appends
    // The pop-up grows from 1, 3 to 1, 2, 3, then gets the separator (id 0) in front and 4 at the
    // end.
    const UINT ids[] = {0, 1, 2, 3, 4};
    ASSERT_EQ(GetMenuItemCount(pop), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemID(pop, i), ids[i]);

    // The return value is the state before the call, so the second call reports the graying done
    // by the first. An unknown id gives -1.
    EXPECT_EQ(EnableMenuItem(bar, 2, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 2, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 77, MF_BYCOMMAND | MF_GRAYED), -1);
    // Position 1 and id 1 are the same item here because the separator took position 0, so the
    // next call sees the check mark set by this one.
    EXPECT_EQ(CheckMenuItem(pop, 1, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(pop, 1, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);

    // The change replaces the id as well as text and state: afterwards 33 is found and 3 no longer
    // is.
    EXPECT_TRUE(ModifyMenu(pop, 3, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 33, "Drei"));
    char buf[16];
    GetMenuString(pop, 33, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "Drei");
    EXPECT_EQ(GetMenuState(pop, 33, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(pop, 3, MF_BYCOMMAND), 0xFFFF);

    EXPECT_TRUE(DeleteMenu(bar, 1, MF_BYCOMMAND));  // found inside the pop-up
    EXPECT_EQ(GetMenuItemCount(pop), 4);
    EXPECT_FALSE(DeleteMenu(bar, 1, MF_BYCOMMAND));

    // RemoveMenu keeps the pop-up alive; DeleteMenu destroys it.
    EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
    // The bar is empty but the pop-up still has its 4 items, so it can be attached again and then
    // deleted along with its item.
    EXPECT_EQ(GetMenuItemCount(bar), 0);
    EXPECT_EQ(GetMenuItemCount(pop), 4);
    EXPECT_TRUE(AppendMenu(bar, MF_POPUP, pop, "&Pop"));
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(pop), -1);
    DestroyMenu(bar);
  });
}

// ---- accelerators through a real message loop
std::vector<std::string> g_log;

// Writes one line to g_log per command, menu initialisation or system command, and is shared by
// the accelerator and menu loop tests. Messages it does not log go on to DefWindowProc.
LRESULT CALLBACK AccelWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  char buf[64];
  switch (m) {
    case WM_COMMAND:
      // A high word of 1 in lParam marks a WM_COMMAND that came from an accelerator; one chosen
      // from a menu has 0 there.
      std::snprintf(buf, sizeof buf, "command %d%s", int(w), HIWORD(l) == 1 ? " accel" : "");
      g_log.push_back(buf);
      return 0;
    case WM_INITMENU:
      g_log.push_back("initmenu");
      return 0;
    case WM_SYSCOMMAND:
      // These two must reach DefWindowProc, which starts the menu loop from them; swallowing them
      // would leave the menus dead. The low four bits are masked off because the system uses them
      // itself.
      if ((w & 0xFFF0) == SC_KEYMENU || (w & 0xFFF0) == SC_MOUSEMENU) break;
      std::snprintf(buf, sizeof buf, "syscommand %#x", unsigned(w));
      g_log.push_back(buf);
      // Other system commands stop here, so SC_CLOSE is logged and the window stays open.
      return 0;
    case WM_INITMENUPOPUP:
      // The low word is the position of the pop-up in its parent menu: 0 for File, 1 for Edit.
      std::snprintf(buf, sizeof buf, "initpopup %d", int(LOWORD(l)));
      g_log.push_back(buf);
      return 0;
    default:
      break;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(ResAccelerators, LockResourceGivesTheRecordsAndTouchesNoOtherBlock) {
  Session s;
  RunInNewTask(s, [&](HINSTANCE inst) {
    // Enough blocks that any small handle value names one of them.
    std::vector<HGLOBAL> others;
    for (int i = 0; i < 64; ++i) others.push_back(GlobalAlloc(GMEM_MOVEABLE, 16));
    HACCEL acc = LoadAccelerators(inst, MAKEINTRESOURCE(20));
    ASSERT_NE(acc, 0);
    // Loading the same table twice gives the same handle.
    EXPECT_EQ(LoadAccelerators(inst, MAKEINTRESOURCE(20)), acc) << "loaded once";
    HRSRC r = FindResource(inst, MAKEINTRESOURCE(20), RT_ACCELERATOR);
    // A separate copy of the raw bytes, to compare with what locking the accelerator handle gives.
    HGLOBAL copy = LoadResource(inst, r);
    const void* want = LockResource(copy);
    ASSERT_NE(want, nullptr);
    const auto* got = static_cast<const uint8_t*>(LockResource(acc));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::memcmp(got, want, 5 * sizeof(ACCELENTRY)), 0) << "the 5-byte records";
    EXPECT_TRUE(got[4 * sizeof(ACCELENTRY)] & FLASTENTRY);
    GlobalUnlock(acc);
    for (HGLOBAL h : others) {
      // A lock count left here would mean that locking acc had reached an ordinary memory block
      // with the same number.
      EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u) << "block " << h;
      GlobalFree(h);
    }
    FreeResource(copy);
  });
}

TEST(ResAccelerators, KeysBecomeCommandsWithMenuInitialisation) {
  Session s;
  HWND hwnd = 0;
  HTASK t = s.StartTask(
      "RESLOAD", "C:\\RESLOAD.EXE",
      [&](HINSTANCE inst, HINSTANCE, char*, int) {
        WNDCLASS wc{};
        wc.lpfnWndProc = AccelWndProc;
        wc.hInstance = inst;
        wc.lpszClassName = "AccelTest";
        RegisterClass(&wc);
        // The window needs the menu because TranslateAccelerator looks the command up in it: that
        // decides about the initialisation messages and whether a grayed item blocks the command.
        hwnd = CreateWindow("AccelTest", "Accel", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                            LoadMenu(inst, MAKEINTRESOURCE(10)), inst, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        HACCEL acc = LoadAccelerators(inst, MAKEINTRESOURCE(20));
        EXPECT_NE(acc, 0);
        EXPECT_EQ(LoadAccelerators(inst, MAKEINTRESOURCE(21)), 0);
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
          // The accelerator table gets the first look. A message it takes must go no further,
          // while an untaken key has to be translated, since the WM_CHAR made from it comes back
          // through this loop.
          if (!TranslateAccelerator(hwnd, acc, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
          }
        }
        return 0;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  ASSERT_NE(hwnd, 0);

  struct Key {
    uint16_t vk;
    bool down;
  };
  // The x entry follows the character typed, not the key: X alone types x and gives command 303,
  // Shift+X types another character and gives nothing. For a command on the menu the
  // initialisation messages come first; a grayed one stops after them.
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> log;
  } const cases[] = {
      {"Ctrl+N",
       {{VK_CONTROL, true}, {'N', true}, {'N', false}, {VK_CONTROL, false}},
       {"command 300 accel"}},
      {"N without Ctrl", {{'N', true}, {'N', false}}, {}},
      {"Shift+F4",
       {{VK_SHIFT, true}, {VK_F4, true}, {VK_F4, false}, {VK_SHIFT, false}},
       {"command 301 accel"}},
      {"F4 without Shift", {{VK_F4, true}, {VK_F4, false}}, {}},
      {"character x", {{'X', true}, {'X', false}}, {"command 303 accel"}},
      {"Shift+X types X, not x",
       {{VK_SHIFT, true}, {'X', true}, {'X', false}, {VK_SHIFT, false}},
       {}},
      {"Delete: its command is grayed on the menu",
       {{VK_DELETE, true}, {VK_DELETE, false}},
       {"initmenu", "initpopup 0"}},
      {"Insert: command on the Edit menu",
       {{VK_INSERT, true}, {VK_INSERT, false}},
       {"initmenu", "initpopup 1", "command 200 accel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.clear();
    // The scripts release what they press, so no modifier stays down for the next case.
    for (const Key& k : c.keys) {
      if (k.down)
        s.KeyDown(k.vk);
      else
        s.KeyUp(k.vk);
    }
    s.RunUntilIdle();
    EXPECT_EQ(g_log, c.log);
  }
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace

// ---- menu loops answered by harness rules
constexpr UINT kOpenPopup = WM_USER + 1;

LRESULT CALLBACK MenuLoopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kOpenPopup) {
    // Does not return until the pop-up is closed, so "tracked" marks the end of the menu loop in
    // the log.
    TrackPopupMenu(GetSubMenu(GetMenu(h), 0), TPM_LEFTALIGN, 10, 10, 0, h, nullptr);
    g_log.push_back("tracked");
    return 0;
  }
  // Everything else is handled and logged as in the accelerator tests.
  return AccelWndProc(h, m, w, l);
}

class ResMenuLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    task_ = s_.StartTask(
        "RESLOAD", "C:\\RESLOAD.EXE",
        [this](HINSTANCE inst, HINSTANCE, char*, int) {
          WNDCLASS wc{};
          wc.lpfnWndProc = MenuLoopProc;
          wc.hInstance = inst;
          wc.lpszClassName = "MenuLoop";
          RegisterClass(&wc);
          hwnd_ = CreateWindow("MenuLoop", "Menus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0,
                               LoadMenu(inst, MAKEINTRESOURCE(10)), inst, nullptr);
          ShowWindow(hwnd_, SW_SHOW);
          MSG msg;
          // No accelerators in this loop, so the commands logged by these tests come from menus.
          while (GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
          }
          return 0;
        },
        "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
    s_.RunUntilIdle();
    ASSERT_NE(hwnd_, 0);
  }
  // Queues an answer for a menu loop: the harness will press the item with this id. It has to be
  // added before the menu opens, because the loop looks for a rule while it runs.
  void Press(int id) {
    s_.AddRule(Session::Rule{-1, "", "", false, {{Session::Action::Type::Press, id, ""}}, 1});
  }
  void OpenPopup() {
    // Posted rather than sent, so that RunInTask returns at once and the menu loop runs later from
    // the task's own message loop, under RunUntilIdle.
    s_.RunInTask(task_, [&] { PostMessage(hwnd_, kOpenPopup, 0, 0); });
    s_.RunUntilIdle();
  }
  Session s_;
  HTASK task_ = 0;
  HWND hwnd_ = 0;
};

TEST_F(ResMenuLoop, PopupChoiceIsPostedAsACommand) {
  Press(100);
  OpenPopup();
  // "tracked" stands before the command: the choice is posted and arrives after TrackPopupMenu has
  // returned.
  EXPECT_EQ(g_log, (std::vector<std::string>{"initpopup 0", "tracked", "command 100"}));
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_EQ(s_.ModalsSeen()[0].kind, "menu");
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(ResMenuLoop, GrayedItemOrNoRuleEndsTheLoopWithoutACommand) {
  Press(101);  // Exit is grayed: the press does not choose it
  OpenPopup();
  EXPECT_EQ(g_log, (std::vector<std::string>{"initpopup 0", "tracked"}));
  // The loop that could not be answered is recorded as a failure instead of hanging. The second
  // opening adds another, which makes the 2 below.
  EXPECT_EQ(s_.Failures().size(), 1u);
  g_log.clear();
  OpenPopup();
  EXPECT_EQ(g_log, (std::vector<std::string>{"initpopup 0", "tracked"}));
  EXPECT_EQ(s_.TakeFailures().size(), 2u);
}

TEST_F(ResMenuLoop, AltMnemonicOpensTheMenuBar) {
  Press(200);
  // Alt is held while E is typed, which picks the bar item with that mnemonic; the rule then
  // chooses 200 in the pop-up.
  s_.KeyDown(VK_MENU);
  s_.KeyDown('E');
  s_.KeyUp('E');
  s_.KeyUp(VK_MENU);
  s_.RunUntilIdle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"initmenu", "initpopup 1", "command 200"}));
  EXPECT_TRUE(s_.Failures().empty());
}

TEST(ResImages, IconsCursorsAndBitmapsFromTheModuleAndStock) {
  Session s;
  RunInNewTask(s, [&](HINSTANCE inst) {
    // Names are matched without regard to case: the same resource is called "APPICON" below.
    HICON icon = LoadIcon(inst, "appicon");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(inst, "NOPE"), 0);
    // Without a module only stock images can be found, and this name is not one.
    EXPECT_EQ(LoadIcon(0, "APPICON"), 0);
    EXPECT_NE(LoadCursor(inst, "HAND"), 0);
    EXPECT_EQ(LoadCursor(inst, "APPICON"), 0) << "an icon group is not a cursor";

    // Stock objects are shared and survive DestroyIcon/DestroyCursor.
    HICON hand = LoadIcon(0, IDI_HAND);
    EXPECT_NE(hand, 0);
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand);
    // The number of IDI_HAND written as text gives the same shared icon.
    EXPECT_EQ(LoadIcon(0, "#32513"), hand);
    EXPECT_TRUE(DestroyIcon(hand));
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand);
    const LPCSTR cursors[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT,     IDC_CROSS, IDC_UPARROW,
                              IDC_SIZE,  IDC_ICON,  IDC_SIZENWSE, IDC_SIZENS};
    for (LPCSTR c : cursors) EXPECT_NE(LoadCursor(0, c), 0);
    // An id that names no stock cursor, and next a stock cursor's id asked for as an icon: neither
    // may load.
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(32600)), 0);
    EXPECT_EQ(LoadIcon(0, IDC_SIZE), 0);

    // DrawIcon paints the opaque half and leaves the transparent half.
    HDC dc = GetDC(0);
    RECT r = {100, 100, 140, 140};
    // A white ground, wider than the icon, gives the transparent half a known colour to show.
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIcon(dc, 100, 100, icon));
    // The point 5 to the right of the icon's corner lies in the red half, the one 25 to the right
    // in the transparent half. Quantizing the expected colour allows for the screen's palette.
    EXPECT_EQ(GetPixel(dc, 105, 110), win16::QuantizeScreenColor(RGB(255, 0, 0)));
    EXPECT_EQ(GetPixel(dc, 125, 110), win16::QuantizeScreenColor(RGB(255, 255, 255)));
    ReleaseDC(0, dc);
    // The copy has a life of its own and is still valid after the original is destroyed.
    HICON copy = CopyIcon(inst, icon);
    EXPECT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(GetDC(0), 0, 0, icon));
    EXPECT_TRUE(DestroyIcon(copy));

    // The same icon straight from the resource bytes (ExtractIcon's path),
    // and a hostile image refused.
    EXPECT_EQ(win16::res::IconFromBlob(win16_resources, win16_resources_size, -1), 1);
    HICON fromBlob = win16::res::IconFromBlob(win16_resources, win16_resources_size, 0);
    EXPECT_NE(fromBlob, 0);
    EXPECT_EQ(win16::res::IconFromBlob(win16_resources, win16_resources_size, 1), 0);
    EXPECT_EQ(win16::res::IconFromBlob(win16_resources, 40, 0), 0);
    DestroyIcon(fromBlob);
    // This is the image itself, stored under a number, not the group that LoadIcon looks up by
    // name.
    HRSRC ri = FindResource(inst, MAKEINTRESOURCE(1), RT_ICON);
    ASSERT_NE(ri, 0);
    HGLOBAL hi = LoadResource(inst, ri);
    const uint8_t* dib = static_cast<const uint8_t*>(LockResource(hi));
    DWORD dibSize = SizeofResource(inst, ri);
    HICON fromImage = win16::res::IconFromImage(dib, dibSize);
    EXPECT_NE(fromImage, 0);
    DestroyIcon(fromImage);
    // Worked on as a copy, so the damage done below stays out of the locked resource.
    std::vector<uint8_t> bad(dib, dib + dibSize);
    EXPECT_EQ(win16::res::IconFromImage(bad.data(), 100), 0) << "masks cut off";
    // The width follows the 4-byte header size, so bytes 4 and 5 are its low half. Both set to FF
    // give 65535, far more than the data can hold.
    bad[4] = 0xFF;
    bad[5] = 0xFF;  // width 65535
    EXPECT_EQ(win16::res::IconFromImage(bad.data(), bad.size()), 0);
    FreeResource(hi);

    HBITMAP bmp = LoadBitmap(inst, "SMALL");
    ASSERT_NE(bmp, 0);
    BITMAP bm{};
    ASSERT_GT(GetObject(bmp, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    DeleteObject(bmp);
    EXPECT_EQ(LoadBitmap(inst, "APPICON"), 0);
  });
}

TEST_F(ResMenuLoop, ClickOnTheMenuBarOpensThatItem) {
  Press(200);
  win16::user::FrameLayout layout{};
  RECT wr{};
  s_.RunInTask(task_, [&] {
    // The layout counts from the window's corner, which is why wr is added to get the screen
    // position of the click.
    win16::user::GetFrameLayout(hwnd_, &layout);
    GetWindowRect(hwnd_, &wr);
  });
  ASSERT_GT(layout.menuBar.bottom, layout.menuBar.top);
  // "&File" takes its text width and padding; a point well right of it is
  // on "&Edit" in the System font.
  int x = wr.left + layout.menuBar.left + 70, y = wr.top + layout.menuBar.top + 5;
  // The rule is already waiting when this click opens the pop-up and answers it with 200.
  s_.MouseDown(x, y);
  s_.MouseUp(x, y);
  s_.RunUntilIdle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"initmenu", "initpopup 1", "command 200"}));
  EXPECT_TRUE(s_.Failures().empty());

  s_.Advance(1000);  // not a double click
  // Without a rule: a click on the bar, then on the pop-up's first item
  // (just below the bar item), chooses it.
  g_log.clear();
  s_.MouseDown(x, y);
  s_.MouseUp(x, y);
  // Five below the bar's lower edge falls on the pop-up's first item, at the same x as the click
  // on the bar.
  int itemY = wr.top + layout.menuBar.bottom + 5;
  s_.MouseDown(x, itemY);
  s_.MouseUp(x, itemY);
  s_.RunUntilIdle();
  EXPECT_EQ(g_log, (std::vector<std::string>{"initmenu", "initpopup 1", "command 200"}));
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(ResMenuLoop, SetMenuSwapsTheMenuAndResizesTheClient) {
  RECT with{}, without{};
  HMENU old = 0, after = 0, indirect = 0;
  // Starts as TRUE, so the FALSE checked later must have come from SetMenu.
  BOOL child = TRUE;
  int count = 0;
  s_.RunInTask(task_, [&] {
    GetClientRect(hwnd_, &with);
    old = GetMenu(hwnd_);
    // Taking the menu off the window does not destroy it, so the old handle can be put back.
    EXPECT_TRUE(SetMenu(hwnd_, 0));
    GetClientRect(hwnd_, &without);
    EXPECT_TRUE(SetMenu(hwnd_, old));
    after = GetMenu(hwnd_);
    // For a child window the 5 is its id and not a menu, so giving it one must fail.
    HWND c = CreateWindow("MenuLoop", "", WS_CHILD, 0, 0, 10, 10, hwnd_, HMENU(5), 0, nullptr);
    child = SetMenu(c, old);
    // The same bytes through LoadMenuIndirect.
    HINSTANCE inst = HINSTANCE(GetWindowWord(hwnd_, GWW_HINSTANCE));
    HGLOBAL h = LoadResource(inst, FindResource(inst, MAKEINTRESOURCE(10), RT_MENU));
    // The menu is built from the locked bytes, and its items are counted before the resource is
    // freed.
    indirect = LoadMenuIndirect(LockResource(h));
    count = GetMenuItemCount(GetSubMenu(indirect, 0));
    FreeResource(h);
  });
  EXPECT_NE(old, 0);
  EXPECT_EQ(after, old);
  EXPECT_GT(without.bottom, with.bottom) << "no menu bar: a taller client";
  EXPECT_FALSE(child);
  EXPECT_NE(indirect, 0);
  EXPECT_EQ(count, 4);
}

TEST_F(ResMenuLoop, SystemMenuIsPerWindowAndRevertable) {
  s_.RunInTask(task_, [&] {
    HMENU sys = GetSystemMenu(hwnd_, FALSE);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(GetSystemMenu(hwnd_, FALSE), sys);
    EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
    // The edit applies to this window's own copy of the system menu.
    EXPECT_TRUE(DeleteMenu(sys, SC_CLOSE, MF_BYCOMMAND));
    // TRUE restores the default menu and returns 0, so the menu has to be fetched again before
    // looking at it.
    EXPECT_EQ(GetSystemMenu(hwnd_, TRUE), 0);
    HMENU fresh = GetSystemMenu(hwnd_, FALSE);
    EXPECT_NE(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND), 0xFFFF);
  });
}

TEST_F(ResMenuLoop, KeyboardDrivesTheMenuBar) {
  // Here a key is released before the next goes down, so Alt alone activates the bar and the next
  // keys steer it. No rule is set: the log comes from the keys themselves.
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // pressed and released in turn
    std::vector<std::string> log;
  } const cases[] = {
      {"Alt, E, Down, Enter",
       {VK_MENU, 'E', VK_DOWN, VK_RETURN},
       {"initmenu", "initpopup 1", "command 200"}},
      {"F10, Down opens the first pop-up, Down selects its first item",
       {VK_F10, VK_DOWN, VK_DOWN, VK_RETURN},
       {"initmenu", "initpopup 0", "command 100"}},
      {"Alt, Right, Down opens the second pop-up",
       {VK_MENU, VK_RIGHT, VK_DOWN, VK_ESCAPE},
       {"initmenu", "initpopup 1"}},
      {"Alt, Escape", {VK_MENU, VK_ESCAPE}, {"initmenu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_log.clear();
    for (uint16_t k : c.keys) {
      s_.KeyDown(k);
      s_.KeyUp(k);
    }
    s_.RunUntilIdle();
    s_.Advance(1000);
    EXPECT_EQ(g_log, c.log);
  }
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(ResMenuLoop, AltSpaceOpensTheSystemMenu) {
  Press(SC_CLOSE);
  s_.KeyDown(VK_MENU);
  s_.KeyDown(VK_SPACE);
  s_.KeyUp(VK_SPACE);
  s_.KeyUp(VK_MENU);
  s_.RunUntilIdle();
  // 0xf060 is SC_CLOSE. It arrives as a system command rather than WM_COMMAND because the item
  // belongs to the system menu.
  EXPECT_EQ(g_log, (std::vector<std::string>{"initmenu", "initpopup 0", "syscommand 0xf060"}));
  EXPECT_TRUE(s_.Failures().empty());
}
