// Painting: update regions to WM_PAINT, erasing, validation, uncovering,
// visible parts of overlapping windows; the frame layout, hit-testing,
// scroll bars, the caret and system metrics.
#include <cstring>

#include "../src/internal/hooks.h"
#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

// Runs small windows inside a simulated session and checks the messages, update rectangles and
// pixels that result. Except in the metrics test, a Session is opened and InTask runs the body as
// a program; windows made by Popup send their messages through PaintProc, which logs to g_log and
// records each WM_PAINT in g_paints. Both vectors are globals that outlive a test, so a body calls
// Settle to drain and empty them before the step it measures, then Pump to let the paints arrive.
// The layout, hit-test, scroll and caret tests read state or pixels directly instead.
struct Painted {
  HWND hwnd;
  RECT rc;
  BOOL erase;
};
std::vector<Painted> g_paints;

// The message is logged before it is handled, so a WM_ERASEBKGND that BeginPaint sends while
// WM_PAINT is in progress re-enters here and is counted too. That nested message goes on to
// DefWindowProc, which does the erasing.
LRESULT PaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the window; without it the window would stay in need of painting and
    // WM_PAINT would keep coming. It also fills ps, so the record is taken after it.
    BeginPaint(hwnd, &ps);
    g_paints.push_back({hwnd, ps.rcPaint, ps.fErase});
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The style has no border or caption, so the client area is the whole window and a window placed
// at 0,0 has equal client and screen coordinates. The class is registered on the first call; a
// failed registration leaves the flag false, so the next call tries again.
HWND Popup(HINSTANCE hi, int x, int y, int cx, int cy, DWORD extra = 0) {
  static bool registered = false;
  if (!registered) registered = RegisterLogClass(hi, "Paint", 0, 0, PaintProc) != 0;
  return CreateWindow("Paint", "", WS_POPUP | WS_VISIBLE | extra, x, y, cx, cy, 0, 0, hi, nullptr);
}

// A byte comparison is enough because RECT is four integers of one size with no padding between
// them.
bool Same(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Pumping comes first: clearing before it would let the paint of a newly created window land in
// the vectors and be counted by the next check.
void Settle() {
  Pump();
  g_paints.clear();
  g_log.clear();
}

// Counts from the last time g_log was cleared, so the result belongs to the current step just when
// Settle ran before it.
int EraseCount() {
  int n = 0;
  for (const Logged& l : g_log) n += l.msg == WM_ERASEBKGND;
  return n;
}

TEST(UserPaint, InvalidationsMergeIntoOnePaintOfTheirBounds) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 200, 100);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u) << "a new visible window paints";
    EXPECT_TRUE(Same(g_paints[0].rc, RECT{0, 0, 200, 100}));
    Settle();
    RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT u;
    // FALSE asks for no erasing, and the query does not validate, so the paint is still pending
    // for the Pump below. The bounds take the smaller left and top and the larger right and
    // bottom: 10 and 5, then 40 and 20.
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(Same(u, RECT{10, 5, 40, 20}));
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(Same(g_paints[0].rc, RECT{10, 5, 40, 20}));
    EXPECT_EQ(EraseCount(), 0) << "nothing asked for erasing";
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE)) << "BeginPaint validated";

    Settle();
    RECT big{0, 0, 100, 50}, top{0, 0, 100, 25};
    InvalidateRect(w, &big, TRUE);
    // Taking rows 0 to 25 away from 0 to 50 leaves a plain rectangle, rows 25 to 50. The erase
    // request made with the larger rectangle survives for what is left.
    ValidateRect(w, &top);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(Same(g_paints[0].rc, RECT{0, 25, 100, 50}));
    EXPECT_EQ(EraseCount(), 1);
    EXPECT_FALSE(g_paints[0].erase) << "DefWindowProc erased with the class brush";

    Settle();
    RECT off{300, 300, 400, 400};
    // The rectangle starts at 300,300, beyond the 200x100 client, so clipping leaves nothing of
    // it. The next call marks the whole client, and validating with null clears that again before
    // any message is read.
    InvalidateRect(w, &off, TRUE);
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    Pump();
    EXPECT_TRUE(g_paints.empty()) << "outside the client, or validated";
  });
}

TEST(UserPaint, UpdateWindowPaintsAtOnceOnlyWhenNeeded) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 50, 50);
    Settle();
    // Settle has left nothing to update, so this call must not send WM_PAINT.
    UpdateWindow(w);
    EXPECT_TRUE(g_paints.empty());
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    ASSERT_EQ(g_paints.size(), 1u) << "synchronously, before any message is read";
    // The direct paint has validated the window, so the message loop finds no window of this task
    // to paint a second time.
    EXPECT_EQ(win16::user::NextWindowToPaint(GetWindowTask(w)), 0);
  });
}

TEST(UserPaint, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 100, 100);
    Settle();
    HDC dc = GetDC(w);
    RECT mark{10, 50, 20, 60};
    // FillRect takes a system colour index plus one in place of a brush, the one being added so
    // that index 0 is not a null handle. The mark covers rows 50 to 59; scrolled by -10 it covers
    // 40 to 49, so the ink seen at row 55 is found at row 45.
    FillRect(dc, &mark, HBRUSH(COLOR_WINDOWTEXT + 1));
    COLORREF ink = GetPixel(dc, 15, 55);
    ScrollWindow(w, 0, -10, nullptr, nullptr);
    EXPECT_EQ(GetPixel(dc, 15, 45), ink) << "the contents moved up";
    EXPECT_NE(GetPixel(dc, 15, 55), ink);
    ReleaseDC(w, dc);
    RECT u;
    ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
    // Moving up by 10 leaves the last 10 of the 100 rows without contents, and just these are
    // invalid.
    EXPECT_TRUE(Same(u, RECT{0, 90, 100, 100}));
  });
}

TEST(UserPaint, HidingAWindowRepaintsWhatItUncovered) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND low = Popup(hi, 0, 0, 200, 200);
    HWND high = Popup(hi, 50, 60, 100, 100);
    Settle();
    // The hidden window covered 50,60 to 150,160 on the screen. The lower one sits at 0,0 without
    // a frame, so the same numbers are expected in its client coordinates.
    ShowWindow(high, SW_HIDE);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_EQ(g_paints[0].hwnd, low);
    const RECT& r = g_paints[0].rc;
    EXPECT_TRUE(Same(r, RECT{50, 60, 150, 160}))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    Settle();
    MoveWindow(high, 10, 10, 20, 20, TRUE);
    Pump();
    EXPECT_TRUE(g_paints.empty()) << "a hidden window's move shows nothing";
  });
}

// A spot covered by two rectangles counts twice, so the sum is the visible area just when the
// pieces do not overlap.
int Area(const std::vector<RECT>& v) {
  int a = 0;
  for (const RECT& r : v) a += (r.right - r.left) * (r.bottom - r.top);
  return a;
}

TEST(UserPaint, VisibleRectsOfOverlappingWindows) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND low = Popup(hi, 0, 0, 100, 100, WS_CLIPCHILDREN);
    HWND high = Popup(hi, 50, 50, 100, 100);
    HWND kid =
        CreateWindow("Paint", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, low, HMENU(1), hi, nullptr);
    std::vector<RECT> v;
    win16::user::VisibleRects(low, true, &v);
    // The upper window starts at 50,50 and takes a 50x50 corner of the lower one, and the child
    // takes 10x10, which leaves 10000 - 2500 - 100 = 7400.
    EXPECT_EQ(Area(v), 100 * 100 - 50 * 50 - 10 * 10);
    RECT cover{50, 50, 150, 150}, kidRect{0, 0, 10, 10};
    for (const RECT& r : v) {
      RECT i;
      // Intersects the piece with the upper window. Right and bottom edges are exclusive, so a
      // piece that merely touches it gives left equal to right, or top equal to bottom, and
      // passes.
      i.left = std::max(r.left, cover.left);
      i.right = std::min(r.right, cover.right);
      i.top = std::max(r.top, cover.top);
      i.bottom = std::min(r.bottom, cover.bottom);
      EXPECT_TRUE(i.left >= i.right || i.top >= i.bottom) << "never under the upper window";
      // The child fills the top left corner, so a piece clear of it has to start at or beyond its
      // right or bottom edge.
      EXPECT_TRUE(r.left >= kidRect.right || r.top >= kidRect.bottom) << "never under the child";
    }
    win16::user::VisibleRects(high, false, &v);
    EXPECT_EQ(Area(v), 100 * 100);
    win16::user::VisibleRects(kid, false, &v);
    EXPECT_EQ(Area(v), 100);
    ShowWindow(low, SW_HIDE);
    win16::user::VisibleRects(kid, false, &v);
    EXPECT_TRUE(v.empty()) << "a hidden parent hides its children";
  });
}

// The menu flag is used twice: to attach a menu to the window, and as the menu argument of
// AdjustWindowRect.
struct LayoutCase {
  DWORD style;
  bool menu;
  int cx, cy;  // expected client size of a 200x150 window
};

TEST(UserPaint, ClientAreaFollowsTheStyle) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    RegisterLogClass(hi, "Log");
    // A plain border takes 1 pixel a side, a dialog or sizing frame 4. A caption takes 19 rows
    // more, a menu 18, and each scroll bar 17. For the overlapped window that is 200 - 8 = 192 by
    // 150 - 8 - 19 = 123; with the menu 123 - 18 = 105; with both bars 192 - 17 = 175 by 123 - 17
    // = 106.
    const LayoutCase cases[] = {
        {WS_POPUP, false, 200, 150},
        {WS_POPUP | WS_BORDER, false, 198, 148},
        {WS_POPUP | WS_DLGFRAME, false, 192, 142},
        {WS_POPUP | WS_CAPTION, false, 198, 129},
        {WS_OVERLAPPEDWINDOW, false, 192, 123},
        {WS_OVERLAPPEDWINDOW, true, 192, 105},
        {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, false, 175, 106},
    };
    for (const LayoutCase& c : cases) {
      SCOPED_TRACE(c.style);
      HWND w = CreateWindow("Log", "", c.style, 0, 0, 200, 150, 0, 0, hi, nullptr);
      if (c.menu) {
        win16::user::SetWindowMenu(w, 0x4242);
        // SWP_FRAMECHANGED has the frame worked out again now that there is a menu, while the
        // other flags keep place, size and order as they were.
        SetWindowPos(w, 0, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
      }
      RECT r;
      GetClientRect(w, &r);
      EXPECT_EQ(r.right, c.cx);
      EXPECT_EQ(r.bottom, c.cy);
      // AdjustWindowRect is the inverse (scroll bars aside).
      RECT a{0, 0, int16_t(c.cx), int16_t(c.cy)};
      // The scroll-bar bits are masked off because AdjustWindowRect leaves no room for bars. The
      // result is compared just for styles without them: a 198x129 client with a caption has to
      // grow back to 200x150.
      AdjustWindowRect(&a, c.style & ~DWORD(WS_VSCROLL | WS_HSCROLL), c.menu);
      if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
        EXPECT_EQ(a.right - a.left, 200);
        EXPECT_EQ(a.bottom - a.top, 150);
      }
      win16::user::FrameLayout l;
      ASSERT_TRUE(win16::user::GetFrameLayout(w, &l));
      EXPECT_EQ(l.client.right - l.client.left, c.cx);
      DestroyWindow(w);
    }
  });
}

TEST(UserPaint, HitTestCodes) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    RegisterLogClass(hi, "Log");
    HWND w = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 100, 100, 200,
                          150, 0, 0, hi, nullptr);
    // Points are in screen coordinates, and the window spans 100,100 to 300,250. Inside the
    // 4-pixel frame the right end of the caption holds two 18-pixel buttons, at offsets 178 to 196
    // and 160 to 178, so 190 and 172 fall near their middles. The 17-pixel scroll bar spans 179 to
    // 196, so 186 hits it.
    struct {
      int x, y;
      int16_t hit;
    } cases[] = {
        {150, 150, HTCLIENT},
        {100 + 100, 100 + 10, HTCAPTION},
        {100 + 8, 100 + 10, HTSYSMENU},
        {100 + 190, 110, HTMAXBUTTON},
        {100 + 172, 110, HTMINBUTTON},
        {100 + 186, 150, HTVSCROLL},
        {101, 150, HTLEFT},
        {101, 101, HTTOPLEFT},
        {100 + 100, 100 + 148, HTBOTTOM},
        {50, 50, HTNOWHERE},
    };
    for (auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
      EXPECT_EQ(int16_t(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y))), c.hit);
    }
  });
}

TEST(UserPaint, ScrollRangeAndPosition) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    RegisterLogClass(hi, "Log");
    HWND w = CreateWindow("Log", "", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 150,
                          0, 0, hi, nullptr);
    // Neither -1 is an expected answer, so the checks below also show that both values were
    // written.
    int16_t mn = -1, mx = -1;
    GetScrollRange(w, SB_VERT, &mn, &mx);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 40, TRUE), 0);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 500, TRUE), 40) << "returns the old position";
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 100) << "clamped";
    RECT before, after;
    GetClientRect(w, &before);
    // A range with equal ends removes the bar: the client gets its width back and the style bit is
    // cleared.
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    GetClientRect(w, &after);
    EXPECT_EQ(after.right - before.right, GetSystemMetrics(SM_CXVSCROLL)) << "the bar went away";
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    SetScrollRange(w, SB_VERT, 10, 20, FALSE);
    GetClientRect(w, &after);
    EXPECT_EQ(after.right, before.right);
    // The position was 100, fell to 0 with the 0-0 range, and now rises to the new minimum. Had
    // the empty range not pulled it down, clamping 100 would have given 20.
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10) << "kept inside the new range";
    // Bounds a 16-bit position cannot hold, or that overflow when
    // subtracted, leave the range as it was.
    struct {
      int lo, hi;
    } refused[] = {{32760, 32770}, {-32770, -32760}, {-1, 2147483647}, {-2147483647, 5}, {5, 4}};
    for (auto& r : refused) {
      SetScrollRange(w, SB_VERT, r.lo, r.hi, FALSE);
      GetScrollRange(w, SB_VERT, &mn, &mx);
      EXPECT_EQ(mn, 10) << r.lo << ".." << r.hi;
      EXPECT_EQ(mx, 20) << r.lo << ".." << r.hi;
      // The first return value shows that the refused range did not disturb the position. The
      // second call puts 10 back, so the next row starts from the same state.
      EXPECT_EQ(SetScrollPos(w, SB_VERT, 15, FALSE), 10);
      EXPECT_EQ(SetScrollPos(w, SB_VERT, 10, FALSE), 15);
    }

    // Clicks on the bar scroll by line or page, then end the scroll.
    SetScrollPos(w, SB_VERT, 10, FALSE);
    RECT wr;
    GetWindowRect(w, &wr);
    // Steps in over the 4-pixel frame and then 8 more, about the middle of the 17-pixel bar.
    // Below, 23 is the frame plus the 19 caption rows, so 3 more lands in the upper arrow; 30 up
    // from the lower frame edge is past the 17-pixel arrow and in the shaft, below a thumb resting
    // at the minimum.
    int x = wr.right - 4 - 8;
    struct {
      int y;
      WPARAM code;
    } clicks[] = {{wr.top + 23 + 3, SB_LINEUP},
                  {wr.bottom - 4 - 3, SB_LINEDOWN},
                  {wr.bottom - 4 - 30, SB_PAGEDOWN}};
    for (auto& c : clicks) {
      g_log.clear();
      // The press is sent, not posted, and the log is read as soon as it returns, so the scroll
      // code and SB_ENDSCROLL both have to arrive within this call.
      SendMessage(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, c.y));
      std::vector<WPARAM> codes;
      for (const Logged& l : g_log)
        if (l.msg == WM_VSCROLL) codes.push_back(l.wParam);
      EXPECT_EQ(codes, (std::vector<WPARAM>{c.code, SB_ENDSCROLL}));
    }
  });
}

TEST(UserPaint, CaretDrawsOnlyWhenShownAsOftenAsHidden) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 100, 100);
    Pump();
    HDC dc = GetDC(w);
    COLORREF bg = GetPixel(dc, 5, 5);
    // A null bitmap gives a solid caret, here 2 wide and 12 high. At 4,2 it covers columns 4 and 5
    // and rows 2 to 13, so the pixel at 5,5 tells whether it is drawn.
    CreateCaret(w, 0, 2, 12);
    SetCaretPos(4, 2);
    POINT p;
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(GetPixel(dc, 5, 5), bg) << "a new caret is hidden";
    ShowCaret(w);
    EXPECT_NE(GetPixel(dc, 5, 5), bg);
    // Hides add up: a new caret counts as hidden once, the first show brings that to 0, two hides
    // make 2, one show leaves 1 and the caret stays invisible until the next show.
    HideCaret(w);
    HideCaret(w);
    ShowCaret(w);
    EXPECT_EQ(GetPixel(dc, 5, 5), bg) << "hidden twice, shown once";
    ShowCaret(w);
    EXPECT_NE(GetPixel(dc, 5, 5), bg);
    SetCaretPos(50, 50);
    EXPECT_EQ(GetPixel(dc, 5, 5), bg) << "moved away";
    // The caret is visible at 50,50 by now, so destroying it has to restore the pixel under it as
    // well.
    DestroyCaret();
    EXPECT_EQ(GetPixel(dc, 51, 51), bg);
    ReleaseDC(w, dc);
    EXPECT_EQ(GetCaretBlinkTime(), 530);
    SetCaretBlinkTime(300);
    EXPECT_EQ(GetCaretBlinkTime(), 300);
  });
}

TEST(UserPaint, SystemMetricsOfTheVgaScreen) {
  const std::pair<int, int> cases[] = {
      {SM_CXSCREEN, 640}, {SM_CYSCREEN, 480}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17},
      {SM_CYCAPTION, 20}, {SM_CXBORDER, 1},   {SM_CXFRAME, 4},    {SM_CYMENU, 18},
      {SM_CXICON, 32},    {SM_CXSIZE, 18},    {SM_CXMIN, 100},    {SM_MOUSEPRESENT, 1},
  };
  for (auto [index, value] : cases) EXPECT_EQ(GetSystemMetrics(index), value) << index;
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
}

TEST(UserPaint, SetSysColorsTellsTopLevelWindows) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 10, 10);
    // Drops the messages from creating the window, so the log holds just what the colour change
    // brings.
    g_log.clear();
    int16_t which[] = {COLOR_WINDOW};
    COLORREF value[] = {RGB(1, 2, 3)};
    SetSysColors(1, which, value);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    EXPECT_EQ(Seen({WM_SYSCOLORCHANGE}),
              (std::vector<std::pair<HWND, UINT>>{{w, WM_SYSCOLORCHANGE}}));
  });
}

// What a program changes session-wide ends with the session: the next
// session of the process starts with the standard blink time and colours.
TEST(UserPaint, SessionWideSettingsEndWithTheSession) {
  // Declared outside both tasks so that the second one can hand its readings out by reference. The
  // inner block matters: its end destroys the first session before the second one starts.
  UINT blink = 0;
  COLORREF window = 0, highlight = 0;
  {
    Session s;
    InTask(s, "APP", [](HINSTANCE) {
      SetCaretBlinkTime(0);
      int16_t which[] = {COLOR_WINDOW, COLOR_HIGHLIGHT};
      COLORREF value[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
      SetSysColors(2, which, value);
    });
  }
  Session s;
  InTask(s, "APP", [&](HINSTANCE) {
    blink = GetCaretBlinkTime();
    window = GetSysColor(COLOR_WINDOW);
    highlight = GetSysColor(COLOR_HIGHLIGHT);
  });
  EXPECT_EQ(blink, 530u);
  EXPECT_EQ(window, RGB(255, 255, 255));
  EXPECT_EQ(highlight, RGB(0, 0, 128));
}

}  // namespace

namespace {

TEST(UserPaint, RedrawOffKeepsInvalidationsUntilItIsOn) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    HWND w = Popup(hi, 0, 0, 200, 100);
    HWND kid =
        CreateWindow("Paint", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, w, HMENU(1), hi, nullptr);
    Settle();
    SendMessage(w, WM_SETREDRAW, FALSE, 0);
    RECT part{100, 20, 150, 60};
    InvalidateRect(w, &part, TRUE);
    InvalidateRect(kid, nullptr, TRUE);
    Pump();
    // UpdateWindow normally skips the queue, so it is tried as well as Pump.
    UpdateWindow(w);
    EXPECT_TRUE(g_paints.empty()) << "no WM_PAINT while redraw is off, for it or its child";
    // Drawing straight onto the screen is held back too.
    HDC dc = GetDC(kid);
    SetPixel(dc, 5, 5, RGB(255, 0, 0));
    ReleaseDC(kid, dc);
    HDC screen = GetDC(0);
    // The child sits at 10,10 in a window at 0,0, so its pixel 5,5 is 15,15 on the screen.
    EXPECT_NE(GetPixel(screen, 15, 15), RGB(255, 0, 0));
    RECT kept;
    EXPECT_TRUE(GetUpdateRect(w, &kept, FALSE)) << "the invalidation is kept";
    EXPECT_TRUE(Same(kept, part));

    SendMessage(w, WM_SETREDRAW, TRUE, 0);
    Pump();
    // Each window paints its own kept rectangle in its own client coordinates, the parent before
    // the child.
    ASSERT_EQ(g_paints.size(), 2u);
    EXPECT_EQ(g_paints[0].hwnd, w);
    EXPECT_TRUE(Same(g_paints[0].rc, part));
    EXPECT_EQ(g_paints[1].hwnd, kid);
    EXPECT_TRUE(Same(g_paints[1].rc, RECT{0, 0, 50, 50}));
    dc = GetDC(kid);
    SetPixel(dc, 5, 5, RGB(255, 0, 0));
    ReleaseDC(kid, dc);
    EXPECT_EQ(GetPixel(screen, 15, 15), RGB(255, 0, 0));
    ReleaseDC(0, screen);

    // A scroll while redraw is off moves nothing on the screen, so all of
    // the scrolled area paints afterwards, not just the uncovered strip.
    DestroyWindow(kid);
    // Absorbs whatever painting the child's removal causes, so the count below belongs to the
    // scroll alone.
    Settle();
    SendMessage(w, WM_SETREDRAW, FALSE, 0);
    ScrollWindow(w, 0, 10, nullptr, nullptr);
    SendMessage(w, WM_SETREDRAW, TRUE, 0);
    Pump();
    ASSERT_EQ(g_paints.size(), 1u);
    EXPECT_TRUE(Same(g_paints[0].rc, RECT{0, 0, 200, 100}));
  });
}

}  // namespace
