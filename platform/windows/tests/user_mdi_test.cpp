// MDI: the client's create/activate/destroy protocol, child ids, the
// maximised state and DefFrameProc sizing the client.
#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

constexpr UINT kFirstChild = 100;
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
    auto* mcs = static_cast<const MDICREATESTRUCT*>(cs->lpCreateParams);
    g_childTitle = mcs ? mcs->szTitle : "";
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

struct Mdi {
  HWND frame = 0;
  HWND client = 0;
};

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
    g_log.clear();
    HWND b = NewChild(m.client, hi, "B");
    ASSERT_NE(b, 0);
    EXPECT_EQ(GetParent(b), m.client);
    EXPECT_EQ(GetWindowWord(a, GWW_ID), kFirstChild);
    EXPECT_EQ(GetWindowWord(b, GWW_ID), kFirstChild + 1);
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & (WS_CHILD | WS_CAPTION | WS_THICKFRAME),
              LPARAM(WS_CHILD | WS_CAPTION | WS_THICKFRAME));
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
    for (const Logged& l : mdi) {
      EXPECT_EQ(LOWORD(l.lParam), b) << "activated";
      EXPECT_EQ(HIWORD(l.lParam), a) << "deactivated";
    }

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
    EXPECT_EQ(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0), 0);
  });
}

TEST(UserMdi, DefFrameProcSizesClientAndRoutesWindowMenuIds) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    Mdi m = MakeFrame(hi);
    MoveWindow(m.frame, 0, 0, 500, 300, TRUE);
    RECT fr, cr;
    GetClientRect(m.frame, &fr);
    GetClientRect(m.client, &cr);
    EXPECT_EQ(cr.right, fr.right);
    EXPECT_EQ(cr.bottom, fr.bottom);
    HWND a = NewChild(m.client, hi, "A");
    NewChild(m.client, hi, "B");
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
    ASSERT_EQ(GetMenuItemCount(menu), 4) << "Tile, separator, two children";
    char text[32];
    GetMenuString(menu, kFirstChild, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&1 Alpha");
    GetMenuString(menu, kFirstChild + 1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&2 Beta");
    EXPECT_TRUE(GetMenuState(menu, kFirstChild + 1, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, kFirstChild, MF_BYCOMMAND) & MF_CHECKED);
    SendMessage(m.client, WM_MDIDESTROY, a, 0);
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
      if (TranslateMDISysAccel(m.client, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return 0;
  });
  s.RunUntilIdle();
  ASSERT_TRUE(a && b);
  auto active = [&] {
    HWND h = 0;
    s.RunInTask(t, [&] { h = LOWORD(SendMessage(m.client, WM_MDIGETACTIVE, 0, 0)); });
    return h;
  };
  EXPECT_EQ(active(), b);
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
  s.RunInTask(t, [] { PostQuitMessage(0); });
  s.RunUntilIdle();
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
