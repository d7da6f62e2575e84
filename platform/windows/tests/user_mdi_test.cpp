// MDI: the client's create/activate/destroy protocol, child ids, the
// maximised state and DefFrameProc sizing the client.
#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

// Handed to the client in CLIENTCREATESTRUCT. Children get ids counting up from here, and the
// window menu uses the same ids as commands, so the value stays clear of the other menu item ids
// in these tests (1, 10, 20 and 30).
constexpr UINT kFirstChild = 100;
// DefFrameProc needs the client's handle, and a window procedure has no parameter to carry it, so
// MakeFrame and StartMaximised store it here.
HWND g_client;
std::string g_childTitle;  // from the MDICREATESTRUCT seen in WM_CREATE

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam, lParam});
  return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
}

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    // For an MDI child the creation parameter is the MDICREATESTRUCT that was sent with
    // WM_MDICREATE. The title is copied into a string, so it can be checked after that structure
    // is gone.
    auto* mcs = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams);
    g_childTitle = mcs ? mcs->szTitle : "";
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

struct Mdi {
  HWND frame = 0;
  HWND client = 0;
};

// The frame comes first because the client is its child, and g_client is set before ShowWindow so
// that the messages of showing reach DefFrameProc with the right client. The 10 by 10 client size
// does not matter, as DefFrameProc fits the client to the frame. A windowMenu of 0 means that no
// menu lists the children.
Mdi MakeFrame(HINSTANCE hi, HMENU windowMenu = 0) {
  Mdi m;
  RegisterLogClass(hi, "Frame", 0, 0, FrameProc);
  RegisterLogClass(hi, "Doc", 0, 0, ChildProc);
  m.frame = CreateWindow("Frame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600, 400, 0,
                         0, hi, nullptr);
  CLIENTCREATESTRUCT ccs{windowMenu, kFirstChild};
  m.client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 10,
                          10, m.frame, HMENU(1), hi, &ccs);
  g_client = m.client;
  ShowWindow(m.frame, SW_SHOW);
  return m;
}

HWND NewChild(HWND client, HINSTANCE hi, const char* title) {
  // A local structure is enough because SendMessage returns only after the child has been created.
  // The style is 0, so whatever frame and caption the child has was added by the client.
  MDICREATESTRUCT mcs{"Doc",         title, hi, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, 0,     0};
  return HWND(SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs)));
}

TEST(UserMdi, CreateActivateAndGetActive) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    ASSERT_TRUE(m.frame && m.client);
    HWND a = NewChild(m.client, hi, "A");
    ASSERT_NE(a, 0);
    EXPECT_EQ(g_childTitle, "A") << "lpCreateParams points to the MDICREATESTRUCT";
    // Drops the activation of A, so that creating B leaves exactly two WM_MDIACTIVATE messages in
    // the log.
    g_log.clear();
    HWND b = NewChild(m.client, hi, "B");
    ASSERT_NE(b, 0);
    EXPECT_EQ(GetParent(b), m.client);
    EXPECT_EQ(GetWindowWord(a, GWW_ID), kFirstChild);
    EXPECT_EQ(GetWindowWord(b, GWW_ID), kFirstChild + 1);
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & (WS_CHILD | WS_CAPTION | WS_THICKFRAME),
              LPARAM(WS_CHILD | WS_CAPTION | WS_THICKFRAME));
    // The answer packs two values: the active child in the low word and 1 in the high word when
    // that child is maximised.
    LRESULT act = SendMessage(m.client, WM_MDIGETACTIVE, 0, 0);
    EXPECT_EQ(LOWORD(act), b);
    EXPECT_EQ(HIWORD(act), 0);
    EXPECT_EQ(GetFocus(), b);
    // The deactivated child hears first, then the activated one.
    std::vector<Logged> mdi;
    for (const Logged& l : g_log)
      if (l.msg == WM_MDIACTIVATE) mdi.push_back(l);
    ASSERT_EQ(mdi.size(), 2u);
    EXPECT_EQ(mdi[0].hwnd, a);
    EXPECT_EQ(mdi[0].wParam, FALSE);
    EXPECT_EQ(mdi[1].hwnd, b);
    EXPECT_EQ(mdi[1].wParam, TRUE);
    // Both children receive the same lParam, so only wParam tells a child whether it gains or
    // loses the activation.
    for (const Logged& l : mdi) {
      EXPECT_EQ(LOWORD(l.lParam), b) << "activated";
      EXPECT_EQ(HIWORD(l.lParam), a) << "deactivated";
    }

    // Sent to the client, the message carries the child to activate in wParam; sent on to a child,
    // wParam is the TRUE or FALSE flag checked above.
    SendMessage(m.client, WM_MDIACTIVATE, a, 0);
    EXPECT_EQ(LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)), a);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(GetTopWindow(m.client), a);
    SendMessage(m.client, WM_MDINEXT, 0, 0);
    EXPECT_EQ(LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)), b);
    // A click on the inactive child's caption activates it.
    SendMessage(a, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)), a);
  });
}

TEST(UserMdi, MaximiseCarriesOverAndDestroyRenumbers) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    HWND a = NewChild(m.client, hi, "A");
    HWND b = NewChild(m.client, hi, "B");
    HWND c = NewChild(m.client, hi, "C");
    SendMessage(m.client, WM_MDIMAXIMIZE, c, 0);
    LRESULT act = SendMessage(m.client, WM_MDIGETACTIVE, 0, 0);
    EXPECT_EQ(LOWORD(act), c);
    EXPECT_EQ(HIWORD(act), 1) << "maximised";
    RECT cr, wr;
    GetClientRect(c, &cr);
    GetClientRect(m.client, &wr);
    EXPECT_EQ(cr.right, wr.right) << "a maximised child's client fills the MDI client";
    EXPECT_EQ(cr.bottom, wr.bottom);

    // The last child takes a freed id; destroying the active child
    // activates another, which inherits the maximised state.
    SendMessage(m.client, WM_MDIDESTROY, a, 0);
    // Before this a, b and c had the ids 100, 101 and 102. Destroying a frees 100, which c takes,
    // while b keeps 101, so ids stay without gaps.
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(GetWindowWord(c, GWW_ID), kFirstChild);
    EXPECT_EQ(GetWindowWord(b, GWW_ID), kFirstChild + 1);
    SendMessage(m.client, WM_MDIDESTROY, c, 0);
    act = SendMessage(m.client, WM_MDIGETACTIVE, 0, 0);
    EXPECT_EQ(LOWORD(act), b);
    EXPECT_EQ(HIWORD(act), 1);
    EXPECT_TRUE(IsZoomed(b));
    SendMessage(m.client, WM_MDIRESTORE, b, 0);
    EXPECT_FALSE(IsZoomed(b));
    // WM_CLOSE through DefMDIChildProc destroys via the client.
    SendMessage(b, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(b));
    // With no child left the whole answer is 0, not just the handle part.
    EXPECT_EQ(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0), 0);
  });
}

TEST(UserMdi, DefFrameProcSizesClientAndRoutesWindowMenuIds) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    // The size change reaches DefFrameProc through FrameProc, which then makes the client fill the
    // frame's client area.
    MoveWindow(m.frame, 0, 0, 500, 300, TRUE);
    RECT fr, cr;
    GetClientRect(m.frame, &fr);
    GetClientRect(m.client, &cr);
    EXPECT_EQ(cr.right, fr.right);
    EXPECT_EQ(cr.bottom, fr.bottom);
    HWND a = NewChild(m.client, hi, "A");
    NewChild(m.client, hi, "B");
    // A command id from kFirstChild upwards is taken as a choice in the window menu: 100 names a,
    // although b is active at this point.
    SendMessage(m.frame, WM_COMMAND, kFirstChild, 0);
    EXPECT_EQ(LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)), a);
    SetFocus(m.frame);
    EXPECT_EQ(GetFocus(), a) << "the frame hands the focus to the active child";
  });
}

}  // namespace

namespace {

TEST(UserMdi, WindowMenuListsChildrenWithTheActiveChecked) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, 0);
    AppendMenu(menu, MF_STRING, 1, "&Tile");
    Mdi m = MakeFrame(hi, menu);
    HWND a = NewChild(m.client, hi, "Alpha");
    NewChild(m.client, hi, "Beta");
    // The client adds the separator and one item for each child behind the program's own item: 1 +
    // 1 + 2 = 4.
    ASSERT_EQ(GetMenuItemCount(menu), 4) << "Tile, separator, two children";
    char text[32];
    GetMenuString(menu, kFirstChild, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 Alpha");
    GetMenuString(menu, kFirstChild + 1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 Beta");
    EXPECT_TRUE(GetMenuState(menu, kFirstChild + 1, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, kFirstChild, MF_BYCOMMAND) & MF_CHECKED);
    SendMessage(m.client, WM_MDIDESTROY, a, 0);
    // Alpha's item is gone and the separator stays. Beta moves from id 101 to 100, and its number
    // in the text follows.
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    GetMenuString(menu, kFirstChild, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 Beta") << "renumbered";
  });
}

}  // namespace

namespace {

TEST(UserMdi, CtrlF6AndCtrlF4ThroughTranslateMDISysAccel) {
  Session s;
  Mdi m;
  HWND a = 0, b = 0;
  HTASK t = s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    m = MakeFrame(hi);
    a = NewChild(m.client, hi, "A");
    b = NewChild(m.client, hi, "B");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // The accelerators must be tried before translation and dispatch. A message they handled has
      // already done its work and must not go on to a window.
      if (TranslateMDISysAccel(m.client, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return 0;
  });
  s.RunUntilIdle();
  ASSERT_TRUE(a && b);
  // The question is asked from inside the task that owns the windows, and the answer comes back
  // through the captured h.
  auto active = [&] {
    HWND h = 0;
    s.RunInTask(t, [&] { h = LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)); });
    return h;
  };
  EXPECT_EQ(active(), b);
  // Control stays down over both shortcuts and is released only after F4. Ctrl+F6 moves the
  // activation from b to a, then Ctrl+F4 closes a, which leaves b active.
  s.KeyDown(VK_CONTROL);
  s.KeyDown(VK_F6);
  s.KeyUp(VK_F6);
  s.RunUntilIdle();
  EXPECT_EQ(active(), a);
  s.KeyDown(VK_F4);
  s.KeyUp(VK_F4);
  s.KeyUp(VK_CONTROL);
  s.RunUntilIdle();
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(active(), b);
  // PostQuitMessage acts on the calling task, so it has to run inside the task whose loop should
  // end.
  s.RunInTask(t, [] { PostQuitMessage(0); });
  s.RunUntilIdle();
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace

namespace {

// A frame whose bar has File, Window and Help.
struct Bar {
  HMENU bar, file, window, help;
};

Bar MakeBar() {
  Bar b;
  b.bar = CreateMenu();
  b.file = CreatePopupMenu();
  b.window = CreatePopupMenu();
  b.help = CreatePopupMenu();
  AppendMenu(b.file, MF_STRING, 10, "&Open");
  AppendMenu(b.window, MF_STRING, 20, "&Tile");
  AppendMenu(b.help, MF_STRING, 30, "&About");
  // With MF_POPUP the id argument carries the popup's handle. The order of these three calls fixes
  // the positions 0, 1 and 2 that the tests look up.
  AppendMenu(b.bar, MF_POPUP, UINT(b.file), "&File");
  AppendMenu(b.bar, MF_POPUP, UINT(b.window), "&Window");
  AppendMenu(b.bar, MF_POPUP, UINT(b.help), "&Help");
  return b;
}

// True when the first item opens the child's own system menu and the last one is the restore
// command. The check for at least two items makes sure these are different items and keeps n - 1 a
// valid position.
bool CarriesItemsOf(HMENU bar, HWND child) {
  int n = GetMenuItemCount(bar);
  return n >= 2 && GetSubMenu(bar, 0) == GetSystemMenu(child, FALSE) &&
         GetMenuItemID(bar, n - 1) == SC_RESTORE;
}

TEST(UserMdi, MaximisedChildCarriesItsItemsInTheFrameBar) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    Bar b = MakeBar();
    // The low word is the new frame bar, the high word the popup that lists the children.
    // MakeFrame created the frame without a bar.
    SendMessage(m.client, WM_MDISETMENU, 0, MAKELPARAM(b.bar, b.window));
    HWND a = NewChild(m.client, hi, "A");
    HWND c = NewChild(m.client, hi, "C");
    ASSERT_EQ(GetMenuItemCount(b.bar), 3);

    SendMessage(m.client, WM_MDIMAXIMIZE, c, 0);
    // Three popups plus the system menu in front and the restore item at the end.
    EXPECT_EQ(GetMenuItemCount(b.bar), 5);
    EXPECT_TRUE(CarriesItemsOf(b.bar, c));
    EXPECT_EQ(GetSubMenu(b.bar, 1), b.file) << "the bar's own popups move up by one";
    EXPECT_EQ(GetMenuItemID(GetSubMenu(b.bar, 0), 8), UINT(SC_NEXTWINDOW))
        << "a document's system menu";

    // Another child takes over the maximised state, and its items.
    SendMessage(m.client, WM_MDIACTIVATE, a, 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_EQ(GetMenuItemCount(b.bar), 5);
    EXPECT_TRUE(CarriesItemsOf(b.bar, a));

    // A bar set while maximised gets them; the old one is left as it was.
    Bar other = MakeBar();
    // Removes Help, so this bar has two popups and the other three. The counts below then show
    // which bar holds the extra items: 2 + 2 = 4 here, and 3 again on the old bar.
    DeleteMenu(other.bar, 2, MF_BYPOSITION);
    LRESULT old = SendMessage(m.client, WM_MDISETMENU, 0, MAKELPARAM(other.bar, other.window));
    EXPECT_EQ(HMENU(old), b.bar);
    EXPECT_EQ(GetMenu(m.frame), other.bar);
    EXPECT_EQ(GetMenuItemCount(other.bar), 4);
    EXPECT_TRUE(CarriesItemsOf(other.bar, a));
    EXPECT_EQ(GetMenuItemCount(b.bar), 3);
    EXPECT_EQ(GetSubMenu(b.bar, 0), b.file);

    SendMessage(m.client, WM_MDIRESTORE, a, 0);
    EXPECT_EQ(GetMenuItemCount(other.bar), 2) << "restored: the items go";
    EXPECT_EQ(GetSubMenu(other.bar, 0), other.file);

    // Destroying the maximised child hands them to the next; the last one
    // takes them away with it.
    SendMessage(m.client, WM_MDIMAXIMIZE, a, 0);
    SendMessage(m.client, WM_MDIDESTROY, a, 0);
    EXPECT_TRUE(IsZoomed(c));
    EXPECT_TRUE(CarriesItemsOf(other.bar, c));
    SendMessage(m.client, WM_MDIDESTROY, c, 0);
    EXPECT_EQ(GetMenuItemCount(other.bar), 2);
    EXPECT_EQ(GetSubMenu(other.bar, 0), other.file);
    // A window destroys only the menu attached to it. This bar was replaced, so nothing else frees
    // it.
    DestroyMenu(b.bar);
  });
}

TEST(UserMdi, MdiCreateKeepsTheClassStyleBits) {
  // style goes in through the MDICREATESTRUCT. expectSet lists bits the finished window must all
  // have, expectClear bits of which it may have none.
  struct Case {
    LONG style;
    DWORD expectSet, expectClear;
    bool zoomed, iconic;
  };
  // The first case shows that scroll bars are not added unasked. The last one asks for a popup and
  // gets a child with a full caption, as the client replaces the bits that an MDI child cannot
  // have.
  const Case cases[] = {
      {0x0001, 0x0001, WS_VSCROLL, false, false},
      {0x0001 | WS_VSCROLL | WS_HSCROLL, 0x0001 | WS_VSCROLL | WS_HSCROLL, 0, false, false},
      {0x8005 | WS_MAXIMIZE, 0x8005 | WS_MAXIMIZE, 0, true, false},
      {0x0001 | WS_MINIMIZE, 0x0001 | WS_MINIMIZE, 0, false, true},
      {LONG(0x0003 | WS_POPUP | WS_DLGFRAME), 0x0003 | WS_CHILD | WS_CAPTION, WS_POPUP, false,
       false},
  };
  Session s;
  InTask(s, "APP", [&](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.style);
      MDICREATESTRUCT mcs{"Doc",         "V",     hi, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, c.style, 0};
      HWND h = HWND(SendMessage(m.client, WM_MDICREATE, 0, LPARAM(&mcs)));
      ASSERT_NE(h, 0);
      DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
      EXPECT_EQ(style & c.expectSet, c.expectSet);
      EXPECT_EQ(style & c.expectClear, 0u);
      EXPECT_EQ(bool(IsZoomed(h)), c.zoomed);
      EXPECT_EQ(bool(IsIconic(h)), c.iconic);
      // Destroyed before the next case, because a maximised child would pass its state on to the
      // next one and upset the zoomed check.
      SendMessage(m.client, WM_MDIDESTROY, h, 0);
    }
  });
}

// The frame of a running program: it logs what the bar sends it.
LRESULT BarFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
  // before the comparison.
  if (msg == WM_INITMENUPOPUP || msg == WM_MENUSELECT || msg == WM_NCLBUTTONDBLCLK ||
      (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOUSEMENU) || msg == WM_COMMAND)
    g_log.push_back({hwnd, msg, wParam, lParam});
  return DefFrameProc(hwnd, g_client, msg, wParam, lParam);
}

// Outlives a single test, so each test that uses StartMaximised sets it before the frame exists.
bool g_swallowBarClicks = false;

LRESULT SwallowingFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  // Returning here keeps the command from DefFrameProc, so the press opens no menu and a second
  // click can follow. Commands not swallowed are logged by BarFrameProc, so neither path logs one
  // twice.
  if (g_swallowBarClicks && msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOUSEMENU) {
    g_log.push_back({hwnd, msg, wParam, lParam});
    return r;
  }
  return BarFrameProc(hwnd, msg, wParam, lParam);
}

struct Running {
  HTASK task = 0;
  HWND frame = 0, client = 0, child = 0;
  HMENU bar = 0;
};

Running StartMaximised(Session& s) {
  Running r;
  // The task writes through this pointer only before it enters its message loop. RunUntilIdle
  // below lets it get that far, so r is filled before it is returned.
  Running* out = &r;
  r.task = s.StartTask("APP", "C:\\APP.EXE", [out](HINSTANCE hi, HINSTANCE, char*, int) {
    RegisterLogClass(hi, "BarFrame", 0, 0, SwallowingFrameProc);
    RegisterLogClass(hi, "Doc", 0, 0, ChildProc);
    Bar b = MakeBar();
    out->bar = b.bar;
    // The bar is given at creation and the window menu through CLIENTCREATESTRUCT, so no
    // WM_MDISETMENU is needed. Maximising the child then brings the bar from three items to five.
    out->frame = CreateWindow("BarFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 600,
                              400, 0, b.bar, hi, nullptr);
    CLIENTCREATESTRUCT ccs{b.window, kFirstChild};
    out->client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                               10, 10, out->frame, HMENU(1), hi, &ccs);
    g_client = out->client;
    ShowWindow(out->frame, SW_SHOW);
    out->child = NewChild(out->client, hi, "Doc");
    SendMessage(out->client, WM_MDIMAXIMIZE, out->child, 0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return 0;
  });
  s.RunUntilIdle();
  return r;
}

// A point on the frame's menu bar, `x` pixels from the client's left edge
// (negative: from its right edge).
POINT OnBar(Session& s, const Running& r, int x) {
  POINT p{0, 0};
  s.RunInTask(r.task, [&] {
    RECT cr;
    GetClientRect(r.frame, &cr);
    // A negative x counts back from the right edge: -3 gives cr.right - 3. The bar lies directly
    // above the client area, so half a menu height up from y = 0 is the middle of the bar.
    p = POINT{int16_t(x >= 0 ? x : cr.right + x), 0};
    ClientToScreen(r.frame, &p);
    p.y = int16_t(p.y - GetSystemMetrics(SM_CYMENU) / 2);
  });
  return p;
}

void Click(Session& s, POINT p) {
  // Takes screen coordinates, as OnBar returns them. The input is handled by the tasks during
  // RunUntilIdle, so results may be read only after that.
  s.MouseDown(p.x, p.y);
  s.MouseUp(p.x, p.y);
  s.RunUntilIdle();
}

std::vector<Logged> Of(UINT msg, HWND hwnd) {
  // Returns copies in log order, so a result stays usable after g_log is cleared.
  std::vector<Logged> out;
  for (const Logged& l : g_log)
    if (l.msg == msg && l.hwnd == hwnd) out.push_back(l);
  return out;
}

TEST(UserMdi, TheBarItemsReachTheMaximisedChild) {
  Session s;
  g_log.clear();
  g_swallowBarClicks = false;
  Running r = StartMaximised(s);
  ASSERT_TRUE(r.child);
  // The rule must be in place before the click, because the click opens the menu and the rule
  // makes the choice in it. It applies once, so it does not touch the later click.
  Session::Rule choose;
  choose.actions.push_back({Session::Action::Type::Choose, 0, "Minimize"});
  choose.times = 1;
  s.AddRule(choose);
  Click(s, OnBar(s, r, 3));  // the child's system-menu box
  HMENU sys = 0;
  s.RunInTask(r.task, [&] { sys = GetSystemMenu(r.child, FALSE); });
  auto init = Of(WM_INITMENUPOPUP, r.frame);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(HMENU(init[0].wParam), sys);
  EXPECT_EQ(LOWORD(init[0].lParam), 0) << "index 0 of the bar";
  // For an item that opens a popup, wParam holds the popup's handle instead of an id, which the
  // MF_POPUP flag tells. One such message for the system menu is enough.
  bool selected = false;
  for (const Logged& l : Of(WM_MENUSELECT, r.frame))
    selected |= HMENU(l.wParam) == sys && (LOWORD(l.lParam) & MF_POPUP);
  EXPECT_TRUE(selected);
  auto sc = Of(WM_SYSCOMMAND, r.child);
  ASSERT_FALSE(sc.empty());
  // Only the last command counts here, as the log has not been cleared since the program started.
  EXPECT_EQ(sc.back().wParam & 0xFFF0, UINT(SC_MINIMIZE));

  // Maximised again, the restore item at the bar's right end restores.
  s.RunInTask(r.task, [&] { SendMessage(r.client, WM_MDIMAXIMIZE, r.child, 0); });
  int count = 0;
  s.RunInTask(r.task, [&] { count = GetMenuItemCount(r.bar); });
  EXPECT_EQ(count, 5);
  // Cleared so that the click on the restore item must account for exactly one WM_SYSCOMMAND.
  g_log.clear();
  Click(s, OnBar(s, r, -3));
  sc = Of(WM_SYSCOMMAND, r.child);
  ASSERT_EQ(sc.size(), 1u);
  EXPECT_EQ(sc[0].wParam & 0xFFF0, UINT(SC_RESTORE));
  bool zoomed = true;
  s.RunInTask(r.task, [&] {
    zoomed = IsZoomed(r.child);
    count = GetMenuItemCount(r.bar);
  });
  EXPECT_FALSE(zoomed);
  EXPECT_EQ(count, 3);
  s.RunInTask(r.task, [] { PostQuitMessage(0); });
  s.RunUntilIdle();
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserMdi, ClicksOnTheBarStillReachTheFrame) {
  Session s;
  g_log.clear();
  g_swallowBarClicks = true;  // as a frame that reads them does
  Running r = StartMaximised(s);
  POINT p = OnBar(s, r, 3);
  Click(s, p);
  // Moves the session's clock on a little between the clicks, but not so far that the second one
  // stops counting as a double click.
  s.Advance(50);
  Click(s, p);
  auto mouseMenu = Of(WM_SYSCOMMAND, r.frame);
  // At least one, since only the first is examined; its lParam is the clicked point in screen
  // coordinates.
  ASSERT_GE(mouseMenu.size(), 1u);
  EXPECT_EQ(mouseMenu[0].lParam, MAKELPARAM(p.x, p.y));
  auto dbl = Of(WM_NCLBUTTONDBLCLK, r.frame);
  ASSERT_EQ(dbl.size(), 1u);
  // For a nonclient mouse message wParam is the hit test code, here saying that the press landed
  // on the menu bar.
  EXPECT_EQ(int16_t(dbl[0].wParam), HTMENU);
  // The point, in the frame's client coordinates, lies within a caption
  // button's width: on the child's system-menu box.
  POINT c{int16_t(LOWORD(dbl[0].lParam)), int16_t(HIWORD(dbl[0].lParam))};
  int cxSize = 0;
  s.RunInTask(r.task, [&] {
    ScreenToClient(r.frame, &c);
    cxSize = GetSystemMetrics(SM_CXSIZE);
  });
  EXPECT_GE(c.x, 0);
  EXPECT_LT(c.x, cxSize);
  s.RunInTask(r.task, [] { PostQuitMessage(0); });
  s.RunUntilIdle();
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
