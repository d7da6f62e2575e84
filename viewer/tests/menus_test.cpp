// The viewer commands in menus: the pop-up for picture, text and table
// modules and the window's style, answered by a menu rule, and the state of
// the commands in a frame's menu.
#include <cstring>

#include "viewer_fixture.h"

namespace {

using namespace vwrtest;
using Type = Session::Action::Type;

// What the owner of the pop-up saw: its items (text, "grey", "check"; "-"
// for a separator) and the command it got.
std::vector<std::string> g_items;
WORD g_command = 0;
bool g_engineProcDuringMenu = false;
// Window whose procedure OwnerProc samples while the menu is open. WM_INITMENUPOPUP carries only
// the menu, so each test stores the viewer's window here before it asks for the pop-up.
HWND g_display = 0;

// The separator test comes first because a separator has no text to read. A greyed and checked
// item would read "text grey check", in that order, so expected strings must be written the same
// way.
std::string ItemText(HMENU menu, int i) {
  UINT state = GetMenuState(menu, i, MF_BYPOSITION);
  if (state & MF_SEPARATOR) return "-";
  char text[64] = {};
  GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
  std::string out = text;
  if (state & MF_GRAYED) out += " grey";
  if (state & MF_CHECKED) out += " check";
  return out;
}

LRESULT OwnerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITMENUPOPUP) {
    auto menu = HMENU(wp);
    // Each opening starts the list afresh, so g_items describes only the menu opened last.
    g_items.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) g_items.push_back(ItemText(menu, i));
    // Sampled while the menu is being set up, the only moment at which a temporary swap of the
    // window procedure can be seen from outside.
    g_engineProcDuringMenu =
        reinterpret_cast<WNDPROC>(GetWindowLong(g_display, GWL_WNDPROC)) == VWRDSPWNDPROC;
    return 0;
  }
  if (msg == WM_COMMAND) {
    // In Win16 wParam of WM_COMMAND is the whole command id, so it is stored without masking.
    g_command = wp;
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

// A host's own procedure in front of the engine's.
LRESULT HostSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Everything goes on to the engine unchanged. Only the address that GetWindowLong returns
  // differs, and that is what the pop-up test looks at.
  return CallWindowProc(VWRDSPWNDPROC, w, msg, wp, lp);
}

// The class and the window are made inside Run, so they belong to the host's task. The handle
// comes out through the captured variable.
HWND MakeOwner(Host& h) {
  HWND owner = 0;
  h.Run([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetWindowWord(h.frame, GWW_HINSTANCE);
    wc.lpszClassName = "VwrMenuOwner";
    RegisterClass(&wc);
    owner = CreateWindow("VwrMenuOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                         wc.hInstance, nullptr);
  });
  return owner;
}

TEST(ViewerPopupMenu, ItemsFollowTheModulesCapabilitiesAndTheStyle) {
  // GetMenuString returns the ampersand and the tab with the shortcut, so the expected items carry
  // them. The rules name an item by its plain words, such as "Copy".
  const std::string copy = "&Copy\tCtrl+C", current = "Set C&urrent Viewer...";
  struct Case {
    const char* file;
    // Bits add or drop items one by one: 0x00080000 brings Table View Options, 0x04000000 Fields
    // and Sort, 0x08000000 Query, and 0x02000000 removes Set Current Viewer. In the text menu 0x10
    // offers Draft Mode, 0x8 checks it and 0x4 checks Column Select Mode.
    DWORD style;
    std::vector<std::string> items;
    const char* choose;
    WORD command;
  } cases[] = {
      // A picture (caps 0x6200): Frame To Image needs style bit 0x1.
      {"A.PIC",
       0x1,
       {"F&rame To Image check", "&Image To Frame", "-", current},
       "Frame To Image",
       1021},
      {"A.PIC", 0, {"&Image To Frame", "-", current}, "Image To Frame", 1020},
      {"A.PIC",
       0x02000000 | 0x00080000 | 0x04000000,
       {"&Image To Frame", "-", "&Table View Options...", "Fi&elds...", "&Sort..."},
       "Sort...",
       1028},
      // A text (caps 0x8C4D): Draft Mode available but off greys Font.
      {"A.TXT",
       0x10,
       {copy, "-", "&Find...", "Find &Next", "Find &Prev grey", "-", "&Goto...", "-",
        "F&ont... grey", "D&raft Mode", "-", "Co&lumn Select Mode", "-", current},
       "Find Next",
       1010},
      {"A.TXT",
       0x10 | 0x8 | 0x4 | 0x02000000,
       {copy, "-", "&Find...", "Find &Next", "Find &Prev grey", "-", "&Goto...", "-", "F&ont...",
        "D&raft Mode check", "-", "Co&lumn Select Mode check", "-"},
       "Draft Mode",
       1016},
      {"A.TXT",
       0,
       {copy, "-", "&Find...", "Find &Next", "Find &Prev grey", "-", "&Goto...", "-", "F&ont...",
        "-", "Co&lumn Select Mode", "-", current},
       "Copy",
       1003},
      // A table (caps 0x1020): the table commands by style.
      {"A.TBL",
       0x00080000 | 0x04000000 | 0x08000000,
       {current, "-", "&Table View Options...", "Fi&elds...", "&Query...", "&Sort..."},
       "Query...",
       1027},
      {"A.TBL",
       0x00080000,
       {current, "-", "&Table View Options..."},
       "Set Current Viewer...",
       1007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.style));
    KindViewer v(c.file, c.style);
    HWND owner = MakeOwner(*v.h);
    g_display = v.w;
    g_items.clear();
    g_command = 0;
    Session::Rule r;
    // The answer must be in place before VWRPOPUPMENU is called, because the menu is modal and the
    // call would otherwise wait for a choice.
    r.actions = {{Type::Choose, 0, c.choose}};
    r.times = 1;
    v.s.AddRule(r);
    WNDPROC host = nullptr;
    v.h->Run([&] {
      // With a foreign procedure in front, the pop-up has something to swap out and put back.
      // Without this line both procedure checks below would hold even if the engine did neither.
      SetWindowLong(v.w, GWL_WNDPROC, LPARAM(&HostSubclass));
      POINT at{10, 10};
      EXPECT_EQ(VWRPOPUPMENU(v.w, owner, &at), 0);
      host = reinterpret_cast<WNDPROC>(GetWindowLong(v.w, GWL_WNDPROC));
    });
    EXPECT_EQ(g_items, c.items);
    EXPECT_EQ(g_command, c.command);
    EXPECT_TRUE(g_engineProcDuringMenu) << "the engine's procedure runs the menu";
    EXPECT_EQ(host, &HostSubclass) << "the host's procedure is put back";
    // An assertion rather than an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(v.s.ModalsSeen().empty());
    EXPECT_EQ(v.s.ModalsSeen().back().kind, "menu");
  }
}

TEST(ViewerPopupMenu, StyleBit0x100BeepsInstead) {
  KindViewer v("A.TXT", 0x100);
  HWND owner = MakeOwner(*v.h);
  g_display = v.w;
  // No rule is added, because no menu may open: the session must have seen no modal, and exactly
  // one beep.
  v.h->Run([&] { VWRPOPUPMENU(v.w, owner, nullptr); });
  EXPECT_TRUE(v.s.ModalsSeen().empty());
  EXPECT_EQ(EventsOf(v.s, "beep").size(), 1u);
}

TEST(ViewerPopupMenu, AWindowWithoutAModuleOffersOnlySetCurrentViewer) {
  KindViewer v;
  HWND owner = MakeOwner(*v.h);
  g_display = v.w;
  Session::Rule r;
  r.actions = {{Type::Choose, 0, "Set Current Viewer..."}};
  r.times = 1;
  v.s.AddRule(r);
  g_items.clear();
  v.h->Run([&] { VWRPOPUPMENU(v.w, owner, nullptr); });
  // The list is exactly one item, so the separators that divide the groups in a fuller menu must
  // go as well.
  EXPECT_EQ(g_items, (std::vector<std::string>{"Set C&urrent Viewer..."}));
  EXPECT_EQ(g_command, 1007);
}

// The frame's menu state of each command: "e"/"g" and, for those that are
// checked, "c"/"-".
std::string MenuState(HMENU menu, UINT id) {
  // A search by command also goes down into submenus, so the menu bar's handle is enough to find
  // items of the pop-up below it.
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  std::string out = (state & MF_GRAYED) ? "g" : "e";
  // Only these five commands have their check mark compared. The others keep the mark the test
  // gave them, and it is left out of the result.
  if (id == 1016 || id == 1004 || id == 1013 || id == 1021 || id == 1020)
    out += (state & MF_CHECKED) ? "c" : "-";
  return out;
}

TEST(ViewerEnableMenuItems, CommandsAreEnabledAndCheckedByCapsAndStyle) {
  // The order fixes the meaning of each column in the cases. The first, 1008, is the one command
  // that stays enabled without a display window.
  const UINT ids[] = {1008, 1007, 1003, 1006, 1009, 1011, 1010,
                      1012, 1014, 1016, 1004, 1013, 1021, 1020};
  struct Case {
    const char* file;  // null: no display window
    DWORD style;
    std::vector<std::string> states;  // in the order of ids
  } cases[] = {
      {nullptr, 0, {"e", "g", "g", "g", "g", "g", "g", "g", "g", "g-", "g-", "g-", "g-", "g-"}},
      {"A.TXT",
       0x10 | 0x8 | 0x4,
       {"e", "e", "e", "g", "e", "g", "e", "e", "e", "ec", "ec", "g-", "g-", "g-"}},
      {"A.TXT", 0x10, {"e", "e", "e", "g", "e", "g", "e", "e", "g", "e-", "e-", "g-", "g-", "g-"}},
      {"A.TXT", 0, {"e", "e", "e", "g", "e", "g", "e", "e", "e", "g-", "e-", "g-", "g-", "g-"}},
      // Option 1013 is checked by the style alone.
      {"A.PIC",
       0x2 | 0x8,
       {"e", "e", "g", "g", "g", "g", "g", "g", "g", "g-", "g-", "gc", "ec", "e-"}},
      {"A.TBL", 0x2, {"e", "e", "g", "e", "g", "g", "g", "g", "g", "g-", "g-", "ec", "g-", "g-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file ? c.file : "none") + " " + std::to_string(c.style));
    // The row without a file still needs a viewer for its host and frame. The call below then gets
    // window 0 in place of the viewer's window.
    KindViewer v(c.file ? c.file : "", c.style);
    std::vector<std::string> states;
    v.h->Run([&] {
      // Every item starts enabled and checked, so each change shows.
      HMENU bar = CreateMenu(), popup = CreatePopupMenu();
      // Starting from enabled and checked, a result of "g-" proves that the engine both greyed the
      // item and took its mark away.
      for (UINT id : ids) AppendMenu(popup, MF_STRING | MF_CHECKED, id, "item");
      AppendMenu(bar, MF_POPUP, UINT(popup), "&View");
      SetMenu(v.h->frame, bar);
      EXPECT_EQ(VWRENABLEMENUITEMS(v.h->frame, c.file ? v.w : HWND(0)), 1);
      for (UINT id : ids) states.push_back(MenuState(bar, id));
    });
    EXPECT_EQ(states, c.states);
  }
  // This viewer's frame never gets a menu, so the answer is 0 where the cases above got 1. A null
  // frame gives 0 too.
  KindViewer v;
  v.h->Run([&] {
    EXPECT_EQ(VWRENABLEMENUITEMS(v.h->frame, v.w), 0) << "a frame without a menu";
    EXPECT_EQ(VWRENABLEMENUITEMS(0, v.w), 0);
  });
}

}  // namespace
