// Activation and focus: the message order of a switch, focus moves on
// disable and destroy, activation between tasks, and input routing.
#include "../src/internal/hooks.h"
#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

// WS_VISIBLE makes creation itself show and activate the window, so the window from the latest
// call is the active one. The class "Log" must already be registered by the caller.
HWND Top(HINSTANCE hi, int x = 10) {
  return CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 10, 200, 150, 0, 0, hi,
                      nullptr);
}

// Filter for Seen(): painting, sizing and other traffic of a switch is dropped, so only the
// relative order of these four messages is compared.
const std::vector<UINT> kActivation{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS};

TEST(UserFocus, SwitchingActiveWindowsSendsTheSequence) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND a = Top(hi);
    EXPECT_EQ(GetActiveWindow(), a) << "a shown top-level window is activated";
    EXPECT_EQ(GetFocus(), a);
    // Created without WS_VISIBLE, so b does not take the activation here and the explicit
    // SetActiveWindow below has a switch to make.
    HWND b = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW, 30, 30, 100, 100, 0, 0, hi, nullptr);
    g_log.clear();
    EXPECT_EQ(SetActiveWindow(b), a);
    // The old window gets both of its deactivation messages before the new one hears anything, and
    // the focus moves only after the activation is complete.
    std::vector<std::pair<HWND, UINT>> want{{a, WM_NCACTIVATE}, {a, WM_ACTIVATE},
                                            {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
                                            {a, WM_KILLFOCUS},  {b, WM_SETFOCUS}};
    EXPECT_EQ(Seen(kActivation), want);
    for (const Logged& l : g_log) {
      if (l.msg == WM_ACTIVATE && l.hwnd == a) {
        EXPECT_EQ(l.wParam, WA_INACTIVE);
        EXPECT_EQ(LOWORD(l.lParam), b) << "the other window";
      }
      if (l.msg == WM_ACTIVATE && l.hwnd == b) {
        EXPECT_EQ(LOWORD(l.lParam), a);
      }
      if (l.msg == WM_KILLFOCUS) {
        EXPECT_EQ(l.wParam, b);
      }
      if (l.msg == WM_SETFOCUS) {
        EXPECT_EQ(l.wParam, a);
      }
    }
    EXPECT_EQ(GetTopWindow(0), b) << "activation raises the window";
    g_log.clear();
    EXPECT_EQ(SetActiveWindow(b), b);
    EXPECT_TRUE(g_log.empty()) << "activating the active window does nothing";
  });
}

TEST(UserFocus, SetFocusReturnsPreviousAndActivatesTheTopLevel) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND a = Top(hi);
    // b is created last and so is active, while the child belongs to a. SetFocus(child) therefore
    // has to move the activation from b back to a, and it returns b, the previous focus.
    HWND b = Top(hi, 50);
    HWND child =
        CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, a, HMENU(1), hi, nullptr);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(SetFocus(child), b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(win16::user::KeyboardTarget(), child);
    // Disabling the focus window takes the focus away from it.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_NE(GetFocus(), child);
    EXPECT_EQ(win16::user::KeyboardTarget(), a) << "keys go to the active window";
    EXPECT_TRUE(EnableWindow(child, TRUE)) << "was disabled";
    // The disable above took the focus away, so it is put back on the child. Otherwise destroying
    // the child would not have to move it.
    SetFocus(child);
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), a) << "focus goes to the parent of a destroyed child";
    DestroyWindow(a);
    EXPECT_EQ(GetActiveWindow(), b) << "another window is activated";
    EXPECT_EQ(GetFocus(), b);
  });
}

TEST(UserFocus, ActivateAppBetweenTasks) {
  Session s;
  HWND first = 0;
  // Task ONE stays in its message loop so that its window still exists to be deactivated when TWO
  // starts and reactivated when TWO ends.
  HTASK t1 = s.StartTask("ONE", "C:\\ONE.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    RegisterLogClass(hi, "Log");
    first = Top(hi);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 0;
  });
  s.RunUntilIdle();
  ASSERT_NE(first, 0);
  HWND second = 0;
  auto appMessages = [] {
    std::vector<std::pair<HWND, WPARAM>> apps;
    for (const Logged& l : g_log)
      if (l.msg == WM_ACTIVATEAPP) apps.push_back({l.hwnd, l.wParam});
    return apps;
  };
  std::vector<std::pair<HWND, WPARAM>> onStart;
  s.StartTask("TWO", "C:\\TWO.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    RegisterLogClass(hi, "Log");
    // Cleared just before the creation so that onStart holds only the switch to TWO. The second
    // clear further down leaves the log to what the end of the task causes.
    g_log.clear();
    second = Top(hi);
    onStart = appMessages();
    for (const Logged& l : g_log)
      if (l.msg == WM_ACTIVATEAPP) {
        // Each side is told the task of the opposite side: ONE's window gets the task now running,
        // TWO's window gets t1.
        EXPECT_EQ(LOWORD(l.lParam), l.hwnd == first ? GetCurrentTask() : t1) << "the other task";
      }
    g_log.clear();
    return 0;
  });
  s.RunUntilIdle();
  using Apps = std::vector<std::pair<HWND, WPARAM>>;
  EXPECT_EQ(onStart, (Apps{{first, FALSE}, {second, TRUE}}));
  // The second task ended: its window is gone and the first is active again.
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(appMessages(), (Apps{{second, FALSE}, {first, TRUE}}));
}

TEST(UserFocus, MouseTargetSkipsNothingButDisabledWindows) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    // A popup without a border has its client origin at (100,100), so the kid at (10,10) covers
    // screen points 110 to 159. (120,120) hits the kid, (180,180) only the parent.
    HWND a = CreateWindow("Log", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, 0, 0, hi, nullptr);
    HWND kid =
        CreateWindow("Log", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, a, HMENU(1), hi, nullptr);
    int16_t hit = 0;
    EXPECT_EQ(win16::user::MouseTarget(POINT{120, 120}, &hit), kid);
    EXPECT_EQ(hit, HTCLIENT);
    EXPECT_EQ(win16::user::MouseTarget(POINT{180, 180}, &hit), a);
    EXPECT_EQ(win16::user::MouseTarget(POINT{5, 5}, &hit), 0) << "the desktop";
    EnableWindow(kid, FALSE);
    // A disabled window blocks mouse input at its place: the result is 0, not the parent beneath
    // it.
    EXPECT_EQ(win16::user::MouseTarget(POINT{120, 120}, &hit), 0);
    EXPECT_EQ(WindowFromPoint(POINT{120, 120}), a) << "disabled children are skipped";
    // This call takes client coordinates of a, so (20,20) is the same spot as screen (120,120).
    EXPECT_EQ(ChildWindowFromPoint(a, POINT{20, 20}), kid) << "but not here";
    // Capture overrides the hit test: (5,5) gave 0 before and now gives a.
    SetCapture(a);
    EXPECT_EQ(win16::user::MouseTarget(POINT{5, 5}, &hit), a);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
  });
}

}  // namespace
