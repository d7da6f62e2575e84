// Scroll bars under a held mouse button: arrows and the shaft repeat on the
// session clock, the thumb follows the mouse, for a window's own bars and
// for scroll-bar controls.
#include <gtest/gtest.h>

#include <vector>

#include "internal/hooks.h"
#include "user_fixture.h"

using win16::testing::Session;

namespace {

// Drives scroll bars with simulated mouse input and a simulated clock, and checks which scroll
// messages reach the window. ScrollFixture runs a task owning a window with both bars and a
// scroll-bar control; ScrollingProc appends each scroll message to the global g_heard and moves
// the position, which in turn decides where the thumb is. A test presses, moves or releases at
// screen points, calls RunUntilIdle so that the task handles the input, and Advance for timed
// repeats. Codes and Pos then give the outcome, and SetUp resets the globals for each test.
struct Heard {
  UINT msg;
  int code;
  int pos;    // LOWORD(lParam)
  HWND from;  // HIWORD(lParam): the control, 0 for a window's own bar
  DWORD tick;
};
std::vector<Heard> g_heard;
// Makes ScrollingProc destroy its own window from inside the first SB_LINEDOWN, while the button
// is still held.
bool g_destroyOnLineDown = false;

// Scrolls as a program does: lines by 1, pages by 10, the thumb to where
// it is dragged; the position moves with every code.
LRESULT ScrollingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
    HWND from = HWND(HIWORD(lParam));
    // The low word is read as signed 16 bits, as scroll positions are.
    int code = int(wParam), pos = int16_t(LOWORD(lParam));
    g_heard.push_back({msg, code, pos, from, GetTickCount()});
    // Comes after the recording, so the test still sees this code, and returns before the position
    // of a destroyed window is touched.
    if (g_destroyOnLineDown && code == SB_LINEDOWN) {
      DestroyWindow(hwnd);
      return 0;
    }
    // A control keeps its own position under SB_CTL; a window's bar keeps it in the window under
    // SB_VERT or SB_HORZ.
    HWND target = from ? from : hwnd;
    int bar = from ? SB_CTL : msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    int now = GetScrollPos(target, bar);
    // Indexed by the scroll code, so the order has to stay line up, line down, page up, page down,
    // codes 0 to 3. The test below keeps larger codes out of the array. A page down at 20 asks for
    // 30, and SetScrollPos clamps what goes past the range.
    int delta[] = {-1, 1, -10, 10};
    if (code <= SB_PAGEDOWN) SetScrollPos(target, bar, now + delta[code], TRUE);
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) SetScrollPos(target, bar, pos, TRUE);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<int> Codes() {
  std::vector<int> codes;
  for (const Heard& h : g_heard) codes.push_back(h.code);
  return codes;
}

// A window with both bars (range 0-100) and a vertical scroll-bar control
// (range 0-100, 20 x 150) in it, run by its task's loop until WM_QUIT.
struct ScrollFixture : ::testing::Test {
  Session s;
  HTASK task = 0;
  HWND window = 0, control = 0;
  RECT vBar{}, hBar{};  // screen rectangles of the window's bars
  RECT ctlRect{};

  // The handles are filled in by the task's own body, so window and control may be used just after
  // RunUntilIdle has taken it to its message loop.
  void SetUp() override {
    g_heard.clear();
    g_destroyOnLineDown = false;
    task = s.StartTask("SCROLL", "C:\\SCROLL.EXE", [this](HINSTANCE hi, HINSTANCE, char*, int) {
      usertest::RegisterLogClass(hi, "Scrolling", 0, 0, ScrollingProc);
      window =
          CreateWindow("Scrolling", "S", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE,
                       0, 0, 300, 260, 0, 0, hi, nullptr);
      SetScrollRange(window, SB_VERT, 0, 100, FALSE);
      SetScrollRange(window, SB_HORZ, 0, 100, FALSE);
      control = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 20, 150,
                             window, HMENU(7), hi, nullptr);
      SetScrollRange(control, SB_CTL, 0, 100, FALSE);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s.RunUntilIdle();
    win16::user::FrameLayout l;
    ASSERT_TRUE(win16::user::GetFrameLayout(window, &l));
    RECT wr;
    GetWindowRect(window, &wr);
    // The layout is relative to the window's corner while the mouse calls take screen points,
    // hence the shift by the window's position.
    vBar = Moved(l.vScroll, wr.left, wr.top);
    hBar = Moved(l.hScroll, wr.left, wr.top);
    GetWindowRect(control, &ctlRect);
  }
  // The quit message has to be posted from inside the task to reach that task's queue. Running
  // until idle then lets the loop end before the session is destroyed.
  void TearDown() override {
    s.RunInTask(task, [] { PostQuitMessage(0); });
    s.RunUntilIdle();
  }
  // The sums are int, and the casts bring them back to 16 bits, since braces refuse a narrowing
  // conversion.
  static RECT Moved(RECT r, int dx, int dy) {
    return RECT{int16_t(r.left + dx), int16_t(r.top + dy), int16_t(r.right + dx),
                int16_t(r.bottom + dy)};
  }
  // Reads the position from within the task; the lambda has finished when RunInTask returns, so
  // the captured local is set.
  int Pos(HWND hwnd, int bar) {
    int pos = 0;
    s.RunInTask(task, [&] { pos = GetScrollPos(hwnd, bar); });
    return pos;
  }
};

TEST_F(ScrollFixture, HeldArrowRepeatsAfterTheFirstDelayWhileOverIt) {
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  struct Case {
    const char* what;
    UINT msg;
    bool vertical;
  } cases[] = {{"vertical", WM_VSCROLL, true}, {"horizontal", WM_HSCROLL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_heard.clear();
    RECT bar = c.vertical ? vBar : hBar;
    // The far arrow (line down / right).
    int x = c.vertical ? (bar.left + bar.right) / 2 : bar.right - arrow / 2;
    // Half an arrow in from the far end and centred across the bar, which is well inside the
    // arrow.
    int y = c.vertical ? bar.bottom - arrow / 2 : (bar.top + bar.bottom) / 2;
    s.MouseDown(x, y);
    s.RunUntilIdle();
    DWORD pressed = s.Now();
    ASSERT_EQ(Codes(), std::vector<int>{SB_LINEDOWN});
    // Stops one tick short of the first repeat. The next tick brings it at 200, and later ones
    // follow every 50, at 250 and 300, which with the press makes four messages.
    s.Advance(199);
    EXPECT_EQ(g_heard.size(), 1u) << "nothing before the first delay";
    s.Advance(1);
    s.Advance(50);
    s.Advance(50);
    ASSERT_EQ(g_heard.size(), 4u);
    EXPECT_EQ(g_heard[1].tick - pressed, 200u);
    EXPECT_EQ(g_heard[2].tick - pressed, 250u);
    EXPECT_EQ(g_heard[3].tick - pressed, 300u);
    // Off the arrow it pauses; back on it, it goes on.
    s.MouseMove(x - 100, y - 100);
    // Long enough for four repeats, so an unchanged count shows that leaving the arrow holds them
    // back.
    s.Advance(200);
    EXPECT_EQ(g_heard.size(), 4u);
    s.MouseMove(x, y);
    s.Advance(50);
    EXPECT_EQ(g_heard.size(), 5u);
    s.MouseUp(x, y);
    s.RunUntilIdle();
    s.Advance(500);
    EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN,
                                         SB_LINEDOWN, SB_ENDSCROLL}));
    for (const Heard& h : g_heard) {
      EXPECT_EQ(h.msg, c.msg);
      EXPECT_EQ(h.from, 0);
    }
    // Five line codes of 1 each, starting from 0.
    EXPECT_EQ(Pos(window, c.vertical ? SB_VERT : SB_HORZ), 5);
  }
}

TEST_F(ScrollFixture, HeldShaftStopsWhenTheThumbReachesTheCursor) {
  int x = (vBar.left + vBar.right) / 2;
  int y = vBar.top + (vBar.bottom - vBar.top) * 2 / 3;
  s.MouseDown(x, y);
  s.RunUntilIdle();
  // Time for 37 repeats after the press, while 10 pages would reach 100, so what stops the paging
  // short of the end is the cursor and not the clock.
  s.Advance(2000);
  int pos = Pos(window, SB_VERT);
  EXPECT_GT(pos, 30);
  EXPECT_LT(pos, 100) << "the paging stopped under the cursor, short of the end";
  size_t heard = g_heard.size();
  s.Advance(1000);
  EXPECT_EQ(g_heard.size(), heard);
  s.MouseUp(x, y);
  s.RunUntilIdle();
  std::vector<int> codes = Codes();
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  codes.pop_back();
  for (int code : codes) EXPECT_EQ(code, SB_PAGEDOWN);
}

TEST_F(ScrollFixture, ThumbDragTracksThenSetsThePosition) {
  const int arrow = GetSystemMetrics(SM_CYVSCROLL), thumb = GetSystemMetrics(SM_CYVTHUMB);
  // The distance the thumb can travel: the bar without its two arrows and the thumb itself. An
  // offset of half of it stands for half the range, position 50, give or take 1 for rounding.
  const int room = vBar.bottom - vBar.top - 2 * arrow - thumb;
  int x = (vBar.left + vBar.right) / 2;
  int y = vBar.top + arrow + thumb / 2;  // on the thumb at position 0
  s.MouseDown(x, y);
  s.RunUntilIdle();
  EXPECT_TRUE(g_heard.empty()) << "taking the thumb sends nothing";
  s.MouseMove(x, y + room / 2);
  s.RunUntilIdle();
  s.MouseMove(x + 1, y + room / 2);  // along the bar nothing changed: no new track
  s.RunUntilIdle();
  s.MouseMove(x, y + room * 3);  // past the end: the last position
  s.RunUntilIdle();
  // The position is already clamped at 100, so going further changes nothing and sends no second
  // track code.
  s.MouseMove(x, y + room * 4);
  s.RunUntilIdle();
  s.Advance(1000);  // no repeats for the thumb
  s.MouseUp(x, y + room * 4);
  s.RunUntilIdle();
  ASSERT_EQ(Codes(),
            (std::vector<int>{SB_THUMBTRACK, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_NEAR(g_heard[0].pos, 50, 1);
  EXPECT_EQ(g_heard[1].pos, 100);
  EXPECT_EQ(g_heard[2].pos, 100);
  EXPECT_EQ(Pos(window, SB_VERT), 100);
}

TEST_F(ScrollFixture, ControlTellsItsParentWithItsHandle) {
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  int x = (ctlRect.left + ctlRect.right) / 2;
  // A held down arrow.
  s.MouseDown(x, ctlRect.bottom - arrow / 2);
  s.RunUntilIdle();
  // Repeats fall at 200 and 250, which with the press makes three lines and position 3.
  s.Advance(250);
  s.MouseUp(x, ctlRect.bottom - arrow / 2);
  s.RunUntilIdle();
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(Pos(control, SB_CTL), 3);
  // The thumb (as long as an arrow) dragged to the top.
  g_heard.clear();
  const int room = ctlRect.bottom - ctlRect.top - 3 * arrow;
  // Finds the middle of the thumb at position 3: past the upper arrow, then 3 hundredths of the
  // room, then half a thumb.
  int y = ctlRect.top + arrow + 3 * room / 100 + arrow / 2;
  s.MouseDown(x, y);
  s.RunUntilIdle();
  // This point is above the thumb's travel, so the position is clamped to 0.
  s.MouseMove(x, ctlRect.top);
  s.RunUntilIdle();
  s.MouseUp(x, ctlRect.top);
  s.RunUntilIdle();
  ASSERT_EQ(Codes(), (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(g_heard[0].pos, 0);
  for (const Heard& h : g_heard) {
    EXPECT_EQ(h.msg, UINT(WM_VSCROLL));
    EXPECT_EQ(h.from, control);
  }
  EXPECT_EQ(Pos(control, SB_CTL), 0);
}

TEST_F(ScrollFixture, AClickIsOneCodeAndTheEnd) {
  int x = (vBar.left + vBar.right) / 2;
  int y = vBar.top + GetSystemMetrics(SM_CYVSCROLL) / 2;
  // Starts in mid-range so that a line up has somewhere to go.
  s.RunInTask(task, [this] { SetScrollPos(window, SB_VERT, 50, FALSE); });
  s.MouseDown(x, y);
  // Press and release are both given before the task runs, and even so the press has to yield its
  // one code. The long wait afterwards shows that no repeat is left behind.
  s.MouseUp(x, y);
  s.RunUntilIdle();
  s.Advance(1000);
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
}

TEST_F(ScrollFixture, AWindowDestroyedWhileHeldEndsTheTracking) {
  g_destroyOnLineDown = true;
  int x = (vBar.left + vBar.right) / 2;
  int y = vBar.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2;
  s.MouseDown(x, y);
  s.RunUntilIdle();
  s.Advance(1000);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(Codes(), std::vector<int>{SB_LINEDOWN}) << "nothing more reaches a destroyed window";
  // Capture has to be released although the button is still down, since the window holding it is
  // gone.
  EXPECT_EQ(GetCapture(), 0);
  s.MouseUp(x, y);
  s.RunUntilIdle();
  // ScrollingProc posts no quit message when its window is destroyed, so the task keeps waiting
  // until TearDown ends it.
  EXPECT_TRUE(s.TaskRunning(task)) << "its loop goes on";
}

}  // namespace
