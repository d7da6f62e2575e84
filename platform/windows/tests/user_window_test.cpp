// Windows: the creation and destruction sequences, window words and longs,
// subclassing, properties, the window tree and Z order, lookup and the
// show states.
#include <algorithm>
#include <cstring>

#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

// Drives the window calls from inside a task and compares their results with exact handles,
// rectangles and message sequences. Each test opens a Session, runs its body through InTask, which
// hands it the instance handle, and registers its window class before creating a window. Messages
// reach the tests through the shared g_log, so a test clears it just before the calls it measures
// and then reads it directly or through Seen. Window procedures have no parameter for a test's own
// data, so the procedures here use file-level globals to pass on the creation pointer, the
// previous procedure and a call count.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The class "Log" must already be registered. The default style lacks WS_VISIBLE, so the window
// starts hidden, which the show-state tests rely on.
HWND Top(HINSTANCE hi, const char* title = "", DWORD style = WS_OVERLAPPEDWINDOW) {
  return CreateWindow("Log", title, style, 10, 10, 200, 150, 0, 0, hi, nullptr);
}

TEST(UserWindow, CreationSendsTheSequenceAndCreateStructFields) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    g_log.clear();
    int param = 0;
    HWND w = CreateWindow("Log", "Title", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, 0, 0, hi, &param);
    ASSERT_GE(w, 32);
    std::vector<UINT> order;
    for (const Logged& l : g_log) order.push_back(l.msg);
    // The whole log is compared, so one extra, absent or misplaced message fails the test. No
    // WM_SHOWWINDOW is expected because the style does not ask for a visible window.
    EXPECT_EQ(order, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                        WM_SIZE, WM_MOVE}));
    char text[16];
    // The count leaves out the terminating null, so "Title" gives 5.
    EXPECT_EQ(GetWindowText(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    // Right and bottom are position plus size: 10 + 300 = 310 and 20 + 200 = 220.
    EXPECT_EQ(r.right, 310);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_FALSE(IsWindowVisible(w));
  });
}

void* g_createParams;

// Apart from one titled "refuse", a window of this class must be created at 5, 6 with size 120 by
// 80, or the checks in here fail. Other messages go on to LogProc, which is how the destruction of
// a refused window gets into the log.
LRESULT CreateParamsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
    g_createParams = cs->lpCreateParams;
    // Returning -1 from WM_CREATE makes CreateWindow destroy the window and return 0. The title
    // must not be null, since it is compared here.
    if (std::strcmp(cs->lpszName, "refuse") == 0) return -1;
    EXPECT_EQ(cs->cx, 120);
    EXPECT_EQ(cs->cy, 80);
    EXPECT_EQ(cs->x, 5);
    EXPECT_EQ(cs->y, 6);
  }
  return LogProc(hwnd, msg, wParam, lParam);
}

TEST(UserWindow, CreateRefusedOrInjectedFailureReturnsZero) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "P", 0, 0, CreateParamsProc), 0);
    int param = 0;
    HWND ok = CreateWindow("P", "fine", WS_POPUP, 5, 6, 120, 80, 0, 0, hi, &param);
    EXPECT_NE(ok, 0);
    EXPECT_EQ(g_createParams, &param);
    g_log.clear();
    EXPECT_EQ(CreateWindow("P", "refuse", WS_POPUP, 5, 6, 120, 80, 0, 0, hi, &param), 0);
    auto seen = Seen({WM_DESTROY, WM_NCDESTROY});
    ASSERT_EQ(seen.size(), 2u) << "a refused window is destroyed";
    // CreateWindow returned 0, so the logged message is the only source of the refused window's
    // handle.
    EXPECT_FALSE(IsWindow(seen[0].first));
    EXPECT_EQ(FindWindow("P", "refuse"), 0);
    // The next call repeats the arguments that succeeded at the start, so its failure is due to
    // the injection and not to the arguments.
    win16::InjectFailure("CreateWindow");
    EXPECT_EQ(CreateWindow("P", "fine", WS_POPUP, 5, 6, 120, 80, 0, 0, hi, &param), 0);
    EXPECT_EQ(CreateWindow("Unknown", "", WS_POPUP, 0, 0, 1, 1, 0, 0, hi, nullptr), 0);
    EXPECT_EQ(CreateWindow("P", "", WS_CHILD, 0, 0, 1, 1, 0, 0, hi, nullptr), 0)
        << "a child needs a parent";
  });
}

TEST(UserWindow, DestroyOrderParentFirstThenChildrenFirst) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND top = Top(hi);
    // For a child window the menu argument carries the control ID, which GWW_ID reads back below
    // as 7.
    HWND child = CreateWindow("Log", "", kChild, 0, 0, 50, 50, top, HMENU(7), hi, nullptr);
    HWND grand = CreateWindow("Log", "", kChild, 0, 0, 20, 20, child, HMENU(8), hi, nullptr);
    HWND owned = CreateWindow("Log", "", WS_POPUP, 0, 0, 20, 20, top, 0, hi, nullptr);
    ASSERT_TRUE(top && child && grand && owned);
    EXPECT_EQ(GetParent(grand), child);
    EXPECT_EQ(GetParent(owned), top) << "the owner of a popup";
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 7);
    EXPECT_TRUE(IsChild(top, grand));
    // An owned popup belongs to its owner but is not in its child tree, so IsChild denies it
    // although GetParent names the owner.
    EXPECT_FALSE(IsChild(top, owned));
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(top));
    auto seen = Seen({WM_DESTROY, WM_NCDESTROY});
    // The owned popup is completely gone before top gets its first message. Then WM_DESTROY
    // travels down, top, child, grand, and WM_NCDESTROY comes back up, so a parent can still reach
    // its children while handling WM_DESTROY.
    std::vector<std::pair<HWND, UINT>> want{
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY},     {child, WM_DESTROY},
        {grand, WM_DESTROY}, {grand, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, want);
    for (HWND h : {top, child, grand, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
    HWND again = Top(hi);
    EXPECT_TRUE(again != top && again != child && again != grand && again != owned)
        << "stale handles are not reused at once";
  });
}

TEST(UserWindow, WindowLongKeepsPointerWhileBytesMatch) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    // The 8 is the number of extra bytes per window. A long at offset 2 covers bytes 2 to 5 and
    // fits; one at offset 6 would need bytes 6 to 9 and does not.
    ASSERT_NE(RegisterLogClass(hi, "Log", 8), 0);
    HWND w = Top(hi);
    static int anchor;
    LPARAM ptr = LPARAM(&anchor);
    EXPECT_EQ(SetWindowLong(w, 2, ptr), 0);
    // A pointer may be wider than the four bytes stored, yet the full value must come back as long
    // as those bytes are untouched.
    EXPECT_EQ(GetWindowLong(w, 2), ptr);
    uint32_t low = uint32_t(uintptr_t(ptr));
    EXPECT_EQ(GetWindowWord(w, 2), WORD(low));
    EXPECT_EQ(GetWindowWord(w, 4), WORD(low >> 16));
    // Once the bytes change underneath, the long is what the bytes say.
    SetWindowWord(w, 4, 0x1234);
    // Only the upper word was replaced: low bytes of 0xAABBCCDD would now read as 0x1234CCDD, with
    // nothing left of the wider pointer.
    EXPECT_EQ(GetWindowLong(w, 2), LPARAM(int32_t((low & 0xFFFF) | 0x12340000u)));
    EXPECT_EQ(SetWindowLong(w, 6, 1), 0) << "out of range";
    EXPECT_EQ(GetWindowWord(w, 7), 0);
    EXPECT_EQ(GetWindowWord(w, GWW_HINSTANCE), hi);
    // WS_CAPTION is made of two style bits, so the masked value is compared with the whole mask; a
    // nonzero test would pass with just one of them set.
    EXPECT_EQ(GetWindowLong(w, GWL_STYLE) & WS_CAPTION, LPARAM(WS_CAPTION));
  });
}

WNDPROC g_prev;
int g_subclassed;

// Adding 100 to the previous procedure's answer shows in one number that both procedures ran: 7 +
// 100 = 107.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    ++g_subclassed;
    return CallWindowProc(g_prev, hwnd, msg, wParam, lParam) + 100;
  }
  return CallWindowProc(g_prev, hwnd, msg, wParam, lParam);
}

LRESULT Answer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return 7;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(UserWindow, SubclassingThroughWndProcLong) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "A", 0, 0, Answer), 0);
    HWND w = CreateWindow("A", "", WS_POPUP, 0, 0, 10, 10, 0, 0, hi, nullptr);
    // SetWindowLong returns the procedure it replaces, and Subclass needs it in g_prev before the
    // next message arrives.
    g_prev = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, LPARAM(Subclass)));
    EXPECT_EQ(g_prev, Answer);
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 107);
    EXPECT_EQ(g_subclassed, 1);
    SetWindowLong(w, GWL_WNDPROC, LPARAM(g_prev));
    EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 7);
  });
}

TEST(UserWindow, PropertiesByNameAndAtom) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND w = Top(hi);
    EXPECT_TRUE(SetProp(w, "Owner", 41));
    EXPECT_TRUE(SetProp(w, MAKEINTATOM(0xC123), 42));
    EXPECT_EQ(GetProp(w, "OWNER"), 41);
    EXPECT_EQ(GetProp(w, MAKEINTATOM(0xC123)), 42);
    EXPECT_TRUE(SetProp(w, "owner", 43)) << "replaces";
    // Getting 43 here and 0 from the next lookup shows that the second SetProp overwrote the
    // entry; an added duplicate would leave 41 behind.
    EXPECT_EQ(RemoveProp(w, "Owner"), 43);
    EXPECT_EQ(GetProp(w, "Owner"), 0);
    EXPECT_EQ(RemoveProp(w, "Owner"), 0);
    EXPECT_EQ(GetProp(w, MAKEINTATOM(0xC123)), 42);
  });
}

TEST(UserWindow, ZOrderAndGetWindow) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND p = Top(hi);
    HWND a = CreateWindow("Log", "", kChild, 0, 0, 10, 10, p, HMENU(1), hi, nullptr);
    HWND b = CreateWindow("Log", "", kChild, 0, 0, 10, 10, p, HMENU(2), hi, nullptr);
    HWND c = CreateWindow("Log", "", kChild, 0, 0, 10, 10, p, HMENU(3), hi, nullptr);
    // Children keep creation order (the tab order).
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), 0);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    // The order goes from a, b, c to c, a, b here, back to a, b, c with HWND_BOTTOM, and to b, a,
    // c once a is inserted after b.
    BringWindowToTop(c);
    EXPECT_EQ(GetTopWindow(p), c);
    EXPECT_EQ(GetNextWindow(c, GW_HWNDNEXT), a);
    // The zero position and size are ignored only because of SWP_NOMOVE and SWP_NOSIZE.
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(p, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    // Top-level windows are children of the desktop; newest on top.
    HWND q = Top(hi);
    EXPECT_EQ(GetTopWindow(0), q);
    EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), q);
    RECT d;
    GetWindowRect(GetDesktopWindow(), &d);
    EXPECT_EQ(d.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(d.bottom, GetSystemMetrics(SM_CYSCREEN));
  });
}

// The vector's size decides when to stop, so it must be empty before each enumeration. With one
// window the callback never returns false and the enumeration reports success.
BOOL CollectEnum(HWND hwnd, LPARAM lParam) {
  auto* v = reinterpret_cast<std::vector<HWND>*>(lParam);
  v->push_back(hwnd);
  return v->size() < 2;  // stops after two
}

TEST(UserWindow, FindWindowAndEnumeration) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    ASSERT_NE(RegisterLogClass(hi, "Other"), 0);
    HWND one = Top(hi, "One");
    HWND two = CreateWindow("Other", "Two", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, hi, nullptr);
    HWND kid = CreateWindow("Log", "Kid", kChild, 0, 0, 5, 5, one, HMENU(1), hi, nullptr);
    HWND kid2 = CreateWindow("Log", "Kid2", kChild, 0, 0, 5, 5, kid, HMENU(1), hi, nullptr);
    EXPECT_EQ(FindWindow("log", nullptr), one);
    EXPECT_EQ(FindWindow(nullptr, "Two"), two);
    // Class and title must match on the same window: "Log" belongs to one and "Two" to two.
    EXPECT_EQ(FindWindow("Log", "Two"), 0);
    EXPECT_EQ(FindWindow(nullptr, "Kid"), 0) << "top-level windows only";
    std::vector<HWND> got;
    EXPECT_FALSE(EnumWindows(CollectEnum, LPARAM(&got))) << "the callback stopped it";
    EXPECT_EQ(got.size(), 2u);
    got.clear();
    EXPECT_TRUE(EnumChildWindows(kid, CollectEnum, LPARAM(&got)));
    EXPECT_EQ(got, std::vector<HWND>{kid2});
    got.clear();
    // The result is not checked, because the second descendant already makes the callback return
    // false.
    EnumChildWindows(one, CollectEnum, LPARAM(&got));
    EXPECT_EQ(got, (std::vector<HWND>{kid, kid2})) << "descendants, not only children";
    got.clear();
    EnumTaskWindows(GetWindowTask(one), CollectEnum, LPARAM(&got));
    // Top-level windows come in Z order, so the newer window is first.
    EXPECT_EQ(got, (std::vector<HWND>{two, one}));
  });
}

struct ShowCase {
  int cmd;
  bool visible, iconic, zoomed;
  int sizeType;  // -1: no WM_SIZE
};

TEST(UserWindow, ShowWindowStates) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND w = Top(hi);
    // The rows form one sequence on a single window, each starting from the state the row before
    // left, so their order matters. SW_SHOWNORMAL sends no WM_SIZE in the first row, where the
    // size is unchanged, but SIZE_RESTORED in the fifth, where it ends the minimized state.
    const ShowCase cases[] = {
        {SW_SHOWNORMAL, true, false, false, -1},
        {SW_SHOWMAXIMIZED, true, false, true, SIZE_MAXIMIZED},
        {SW_RESTORE, true, false, false, SIZE_RESTORED},
        {SW_MINIMIZE, true, true, false, SIZE_MINIMIZED},
        {SW_SHOWNORMAL, true, false, false, SIZE_RESTORED},
        {SW_HIDE, false, false, false, -1},
        {SW_SHOWMINNOACTIVE, true, true, false, SIZE_MINIMIZED},
        {SW_RESTORE, true, false, false, SIZE_RESTORED},
    };
    RECT normal;
    GetWindowRect(w, &normal);
    bool visible = false;
    for (const ShowCase& c : cases) {
      SCOPED_TRACE(c.cmd);
      g_log.clear();
      // The expected result is the visibility of the previous row, so it is updated only after
      // this call. A minimized window still counts as visible.
      EXPECT_EQ(bool(ShowWindow(w, c.cmd)), visible) << "returns the previous visibility";
      visible = c.visible;
      EXPECT_EQ(bool(IsWindowVisible(w)), c.visible);
      EXPECT_EQ(bool(IsIconic(w)), c.iconic);
      EXPECT_EQ(bool(IsZoomed(w)), c.zoomed);
      int sizeType = -1;
      for (const Logged& l : g_log)
        if (l.msg == WM_SIZE) sizeType = l.wParam;
      EXPECT_EQ(sizeType, c.sizeType);
      RECT r;
      GetWindowRect(w, &r);
      if (c.iconic) {
        EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXICON));
        EXPECT_GT(r.top, GetSystemMetrics(SM_CYSCREEN) / 2) << "icons sit at the bottom";
      } else if (c.zoomed) {
        // A maximized window may reach past the screen edges to hide its frame, hence bounds
        // instead of exact values.
        EXPECT_LE(r.left, 0);
        EXPECT_GE(r.right, GetSystemMetrics(SM_CXSCREEN));
      } else {
        EXPECT_EQ(std::memcmp(&r, &normal, sizeof r), 0);
      }
    }
  });
}

TEST(UserWindow, ShowWindowSendsShowWindowOnlyOnChange) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Log"), 0);
    HWND w = Top(hi);
    g_log.clear();
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_SHOW);
    ShowWindow(w, SW_HIDE);
    std::vector<WPARAM> shows;
    for (const Logged& l : g_log)
      if (l.msg == WM_SHOWWINDOW) shows.push_back(l.wParam);
    // Three calls give two messages: the second SW_SHOW finds the window already visible and sends
    // none.
    EXPECT_EQ(shows, (std::vector<WPARAM>{TRUE, FALSE}));
    EXPECT_FALSE(ShowWindow(w, SW_HIDE));
  });
}

}  // namespace
