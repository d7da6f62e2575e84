// Messages between tasks' windows: cross-task SendMessage (also nested, and
// from the harness), ReplyMessage, the order GetMessage reads messages in,
// mouse routing and activation, broadcasts, window destruction and the
// message trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

// Runs small tasks inside a Session, lets them send, post or click into each other's windows, and
// checks what arrived, in which task and in what order. Most windows come from MakeWindow, which
// files a lambda in g_handlers; TestProc looks it up for each message, and Loop keeps a task
// reading its queue. The test body queues input or moves the clock, then calls RunUntilIdle so the
// tasks can react before it checks. The MDI tests use window procedures of their own and reach
// their state through g_mdi.
constexpr UINT kAsk = WM_USER + 1;
constexpr UINT kBack = WM_USER + 2;
// WM_USER is 0x0400, so this is 0x0403, the number the trace test looks for in the file.
constexpr UINT kPost = WM_USER + 3;
constexpr UINT kGo = WM_USER + 4;

// Per-window handlers; anything a handler does not take goes to
// DefWindowProc.
using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
// Keyed by window handle. An entry stays after its window is destroyed, until TearDown clears the
// map.
std::map<HWND, Handler> g_handlers;

LRESULT CALLBACK TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The iterator stays valid while the handler runs, even if a nested message creates windows:
  // inserting into a std::map moves no existing element.
  auto it = g_handlers.find(h);
  LRESULT r = 0;
  // A handler that returns true without setting r answers 0. DefWindowProc gets the message when
  // the window has no entry yet, when its handler is empty (nullptr was passed), or when the
  // handler returns false.
  if (it != g_handlers.end() && it->second && it->second(h, m, w, l, &r)) return r;
  return DefWindowProc(h, m, w, l);
}

HWND MakeWindow(HINSTANCE inst, DWORD style, int x, int y, int cx, int cy, Handler h,
                UINT classStyle = 0) {
  // The first registration under a name fixes the class style, so windows that want double clicks
  // need a separate name; under a shared one CS_DBLCLKS would depend on which window came first.
  const char* name = classStyle & CS_DBLCLKS ? "SchedTestDbl" : "SchedTest";
  WNDCLASS wc{};
  wc.style = classStyle;
  wc.lpfnWndProc = TestProc;
  wc.hInstance = inst;
  wc.lpszClassName = name;
  RegisterClass(&wc);  // fails harmlessly when the module has it already
  HWND w = CreateWindow(name, "test", style, x, y, cx, cy, 0, 0, inst, nullptr);
  // Filed after CreateWindow returns, so messages sent during creation, such as WM_CREATE, go to
  // DefWindowProc and not to the handler.
  if (w) g_handlers[w] = std::move(h);
  return w;
}

int Loop() {
  MSG m;
  // Ends at WM_QUIT. The tests in this group post none, so a task in here stays until its Session
  // goes.
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return int(m.wParam);
}

class SchedWindows : public ::testing::Test {
 protected:
  // Runs after the test body has returned and its Session is gone, so handlers stay in place while
  // tasks are being ended. Without the clearing, a later test whose window got the same handle
  // value could call a lambda that refers to dead locals.
  void TearDown() override { g_handlers.clear(); }
};

TEST_F(SchedWindows, SendMessageRunsInTheReceiverWhileTheSenderServesSendsToIt) {
  Session s;
  HWND wa = 0, wb = 0;
  HTASK ta = 0, tb = 0, ranAsk = 0, ranBack = 0;
  BOOL inSend[2] = {-1, -1};
  LRESULT result = 0;
  ta = s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    wa = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
      if (m != kAsk) return false;
      ranAsk = GetCurrentTask();
      inSend[0] = InSendMessage();
      // Back to the sender's window while it waits for us.
      *r = LRESULT(w) * 10 + SendMessage(wb, kBack, 0, 0);
      return true;
    });
    return Loop();
  });
  tb = s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    wb = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != kBack) return false;
      ranBack = GetCurrentTask();
      inSend[1] = InSendMessage();
      *r = 5;
      return true;
    });
    // Blocks B until A answers. A computes 4 * 10 plus the answer to its own kBack, and that 5
    // comes from B's window while B is still inside this call, hence 45. If B did not serve sends
    // while waiting, both tasks would hang.
    result = SendMessage(wa, kAsk, 4, 0);
    return Loop();
  });
  s.RunUntilIdle();
  EXPECT_EQ(result, 45);
  EXPECT_EQ(ranAsk, ta);
  EXPECT_EQ(ranBack, tb);
  EXPECT_TRUE(inSend[0]);
  EXPECT_TRUE(inSend[1]);
  // The harness thread sends too: the receiver runs it in its own task.
  ranAsk = 0;
  // The same nested path, with B now waiting in Loop instead of in a send: 7 * 10 + 5 = 75.
  EXPECT_EQ(SendMessage(wa, kAsk, 7, 0), 75);
  EXPECT_EQ(ranAsk, ta);
  EXPECT_EQ(SendMessage(0x7FFF, kAsk, 7, 0), 0);  // no such window
  EXPECT_TRUE(s.Failures().empty());
}

// Session end while B waits for A's answer and A, inside the handler, waits
// for messages of its own: both unwind on their own threads.
TEST_F(SchedWindows, TeardownUnwindsASenderAndItsNestedReceiver) {
  // Counts destructor runs, which shows that a blocked stack was really unwound and not just
  // abandoned. One sits in A's handler, one in B's task function.
  struct Guard {
    int* count;
    ~Guard() { ++*count; }
  };
  int unwound = 0;
  // Both start orders are tried so that the result does not hang on which task is older when the
  // session ends.
  for (bool senderFirst : {false, true}) {
    unwound = 0;
    {
      Session s;
      HWND wa = 0;
      auto receiver = [&](HINSTANCE inst, HINSTANCE, char*, int) {
        wa = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
          if (m != kAsk) return false;
          Guard g{&unwound};
          MSG msg;
          // Takes messages without dispatching them and keeps the handler from returning, so B's
          // send stays unanswered while the session lives.
          while (GetMessage(&msg, 0, 0, 0)) {
          }
          return true;
        });
        return Loop();
      };
      // Yields until A's window exists, because with senderFirst this task may run before A has
      // made it.
      auto sender = [&](HINSTANCE, HINSTANCE, char*, int) {
        Guard g{&unwound};
        while (!wa) Yield();
        SendMessage(wa, kAsk, 0, 0);
        return 0;
      };
      if (senderFirst) {
        s.StartTask("B", "C:\\B.EXE", sender);
        s.StartTask("A", "C:\\A.EXE", receiver);
      } else {
        s.StartTask("A", "C:\\A.EXE", receiver);
        s.StartTask("B", "C:\\B.EXE", sender);
      }
      s.RunUntilIdle();
      // Zero here proves that both tasks are still blocked, so the 2 expected after the block can
      // come only from the end of the session.
      EXPECT_EQ(unwound, 0);
      EXPECT_EQ(GetNumTasks(), 2);
    }
    EXPECT_EQ(unwound, 2) << senderFirst;
  }
}

// A task that ends while its WM_DESTROY handler waits for another task
// that never answers: the session still ends cleanly.
TEST_F(SchedWindows, TeardownFinishesATaskStuckInItsCleanUp) {
  // Lives outside the block because it is read after the Session has been destroyed.
  bool destroyed = false;
  {
    Session s;
    HWND wb = 0;
    s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
      MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_DESTROY) {
          // Blocks A in the middle of destroying its window: B's handler waits in GetMessage and
          // gives no answer. The flag on the next line is set only if this call returns.
          SendMessage(wb, kAsk, 0, 0);
          destroyed = true;
        }
        return false;
      });
      while (!wb) Yield();
      return 0;  // its window goes now
    });
    s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
      wb = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m != kAsk) return false;
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
        }
        return true;
      });
      return Loop();
    });
    s.RunUntilIdle();
    // A has left its task function but still counts as a task, since its window's clean-up has not
    // finished.
    EXPECT_EQ(GetNumTasks(), 2);
    EXPECT_FALSE(destroyed);
  }
  // The send was let go and the handler ran on to its end, unlike the senders above, which are
  // unwound out of their wait.
  EXPECT_TRUE(destroyed);
}

TEST_F(SchedWindows, ReplyMessageLetsTheSenderGoOnFirst) {
  Session s;
  HWND wa = 0;
  std::vector<std::string> trace;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    wa = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != kAsk) return false;
      // Gives B its answer and lets it run before this call returns: the expected trace has B's
      // line ahead of the receiver's next one.
      ReplyMessage(42);
      trace.push_back("receiver goes on");
      *r = 99;  // too late: the reply was given
      return true;
    });
    return Loop();
  });
  s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    trace.push_back("sender got " + std::to_string(SendMessage(wa, kAsk, 0, 0)));
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"sender got 42", "receiver goes on"}));
}

// Sent, then posted, then input, then paint, then timers.
TEST_F(SchedWindows, GetMessageReadsInItsOrder) {
  Session s;
  HWND w = 0;
  std::vector<UINT> order;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    w = MakeWindow(inst, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                   [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
                     if (m == kAsk) order.push_back(m);
                     // A region left invalid would keep producing WM_PAINT ahead of the timer, and
                     // the loop below would not reach WM_TIMER.
                     if (m == WM_PAINT) ValidateRect(h, nullptr);
                     return m == kAsk;
                   });
    // Key input goes to the window with the focus; the validation after it removes the paint owed
    // from creation, so the one paint recorded comes from InvalidateRect.
    SetFocus(w);
    ValidateRect(w, nullptr);
    SetTimer(w, 1, 10, nullptr);
    MSG m;
    // The filter lets nothing but kGo out, so the post, key, paint and timer pile up unread. Sent
    // messages ignore the filter: B's kAsk is handled inside this wait and so comes first in the
    // order.
    GetMessage(&m, 0, kGo, kGo);
    // Records in the order the queue hands messages out. There is no TranslateMessage here, so the
    // key adds no WM_CHAR, and the loop stops at the first WM_TIMER because the timer would come
    // due again.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      order.push_back(m.message);
      DispatchMessage(&m);
      if (m.message == WM_TIMER) break;
    }
    return 0;
  });
  s.RunUntilIdle();
  ASSERT_NE(w, 0);
  s.Advance(20);  // the timer is due; the task only waits for kGo
  // The sources are set up as timer, key, paint, post, send, while the expected reading is send,
  // post, key, paint, timer. A plain first-come queue would therefore fail.
  s.KeyDown('K');
  InvalidateRect(w, nullptr, FALSE);
  PostMessage(w, kPost, 0, 0);
  s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    SendMessage(w, kAsk, 0, 0);
    PostMessage(w, kGo, 0, 0);
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(order, (std::vector<UINT>{kAsk, kPost, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
}

// Writes the mouse messages a window gets as short text lines. The lambda from handler() keeps a
// pointer to this object, so a copy of the log would stay empty. activateAnswer is read when the
// message comes, not when the handler is made.
struct MouseLog {
  std::vector<std::string> lines;
  LRESULT activateAnswer = MA_ACTIVATE;
  Handler handler() {
    return [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
      char buf[64];
      switch (m) {
        case WM_MOUSEACTIVATE:
          lines.push_back("activate");
          *r = activateAnswer;
          return true;
        case WM_SETCURSOR:
          // The low word is the hit-test code, 1 being HTCLIENT; the signed cast keeps codes below
          // zero readable.
          lines.push_back("setcursor " + std::to_string(int16_t(LOWORD(lp))));
          *r = TRUE;
          return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
          // Message number in hex, then signed client coordinates, since a point left of or above
          // the client area is negative, then the MK_ button flags.
          std::snprintf(buf, sizeof buf, "%04X %d,%d mk=%d", m, int16_t(LOWORD(lp)),
                        int16_t(HIWORD(lp)), wp);
          lines.push_back(buf);
          return true;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
          std::snprintf(buf, sizeof buf, "nc %04X hit=%d", m, wp);
          lines.push_back(buf);
          return true;  // no move loop
        default:
          return false;
      }
    };
  }
};

TEST_F(SchedWindows, ClicksActivateAndArriveInClientCoordinates) {
  Session s;
  MouseLog log;
  HWND w = 0;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    w = MakeWindow(inst, WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, log.handler(), CS_DBLCLKS);
    // Takes the activation away from w, so that the first click has an inactive window to
    // activate.
    SetActiveWindow(MakeWindow(inst, WS_POPUP | WS_VISIBLE, 400, 400, 10, 10, nullptr));
    return Loop();
  });
  s.RunUntilIdle();
  // The popup has no border, so its client area starts at (100,100) and this press arrives as
  // 10,20.
  s.MouseDown(110, 120);
  s.MouseUp(110, 120);
  s.RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), w);
  s.Advance(100);
  s.MouseDown(112, 121);  // within the double-click time and distance
  s.RunUntilIdle();
  s.Advance(100);
  s.MouseUp(112, 121);
  s.MouseDown(140, 121, 1);  // right button
  s.RunUntilIdle();
  // Only the click into the inactive window asks WM_MOUSEACTIVATE.
  std::vector<std::string> want = {"activate",        "setcursor 1",     "0201 10,20 mk=1",
                                   "setcursor 1",     "0202 10,20 mk=0", "setcursor 1",
                                   "0203 12,21 mk=1", "setcursor 1",     "0202 12,21 mk=0",
                                   "setcursor 1",     "0204 40,21 mk=2"};
  EXPECT_EQ(log.lines, want);
}

TEST_F(SchedWindows, SlowOrDistantSecondClickIsNoDoubleClick) {
  Session s;
  MouseLog log;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    MakeWindow(inst, WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, log.handler(), CS_DBLCLKS);
    return Loop();
  });
  s.RunUntilIdle();
  s.MouseDown(10, 10);
  s.MouseUp(10, 10);
  s.RunUntilIdle();
  // No time passes beyond this step, so a gap of exactly the double-click time already counts as
  // too late.
  s.Advance(GetDoubleClickTime());  // too late
  s.MouseDown(10, 10);
  s.MouseUp(10, 10);
  // No time has passed since the press before it, so the five pixels alone must rule out a double
  // click.
  s.MouseDown(15, 10);  // too far
  s.RunUntilIdle();
  int downs = 0, doubles = 0;
  for (const std::string& l : log.lines) {
    downs += l.rfind("0201", 0) == 0;
    doubles += l.rfind("0203", 0) == 0;
  }
  EXPECT_EQ(downs, 3);
  EXPECT_EQ(doubles, 0);
}

TEST_F(SchedWindows, MouseActivateCanEatTheClick) {
  Session s;
  MouseLog log;
  log.activateAnswer = MA_ACTIVATEANDEAT;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    MakeWindow(inst, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, log.handler());
    SetActiveWindow(MakeWindow(inst, WS_POPUP | WS_VISIBLE, 400, 400, 10, 10, nullptr));
    return Loop();
  });
  s.RunUntilIdle();
  s.MouseDown(5, 5);
  s.MouseUp(5, 5);
  s.RunUntilIdle();
  // The press still sets the cursor but brings no 0201 line; the release is not eaten.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"activate", "setcursor 1", "setcursor 1", "0202 5,5 mk=0"}));
}

TEST_F(SchedWindows, ClickOutsideTheClientAreaIsANonClientMessage) {
  Session s;
  MouseLog log;
  HWND w = 0;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    w = MakeWindow(inst, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, log.handler());
    return Loop();
  });
  s.RunUntilIdle();
  POINT top{0, 0};
  ClientToScreen(w, &top);
  RECT wr;
  GetWindowRect(w, &wr);
  // The middle of the width keeps clear of the system menu box and the size buttons at the
  // caption's ends.
  int x = (wr.left + wr.right) / 2, y = top.y - 3;  // just above the client: the caption
  s.MouseDown(x, y);
  s.RunUntilIdle();
  ASSERT_FALSE(log.lines.empty());
  // 00A1 is WM_NCLBUTTONDOWN and 2 is HTCAPTION. Just the last line is compared, as activation and
  // cursor lines may come before it.
  EXPECT_EQ(log.lines.back(), "nc 00A1 hit=2");
  // The caption takes double clicks though the class has no CS_DBLCLKS.
  s.MouseUp(x, y);
  s.MouseDown(x, y);
  s.RunUntilIdle();
  EXPECT_EQ(log.lines.back(), "nc 00A3 hit=2");
}

// An MDI frame with two documents side by side; document A starts inactive.
struct MdiClick {
  HWND frame = 0, client = 0, docA = 0, docB = 0;
  LRESULT docAnswer = 0;  // 0: whatever DefMDIChildProc answers
  std::vector<std::string> lines;
};
// Both MDI procedures read this on every message, so it must be set before the first window is
// created. The object it points to is declared before the Session and so outlives the windows.
MdiClick* g_mdi = nullptr;

LRESULT CALLBACK MdiFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSEACTIVATE) g_mdi->lines.push_back("frame activate");
  return DefFrameProc(h, g_mdi->client, m, w, l);
}

LRESULT CALLBACK MdiDocProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // docA is filled in when WM_MDICREATE returns, so A's own creation messages also take this path,
  // as do all of B's.
  if (h != g_mdi->docA) return DefMDIChildProc(h, m, w, l);
  if (m == WM_MOUSEACTIVATE) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "doc activate top=%s hit=%d msg=%04X",
                  w == g_mdi->frame ? "frame" : "other", int16_t(LOWORD(l)), unsigned(HIWORD(l)));
    g_mdi->lines.push_back(buf);
    // Called even when docAnswer replaces the result, because the default passes the question up
    // to the parents; the frame's line is expected in every case.
    LRESULT r = DefMDIChildProc(h, m, w, l);
    return g_mdi->docAnswer ? g_mdi->docAnswer : r;
  }
  if (m == WM_LBUTTONDOWN) g_mdi->lines.push_back("doc down");
  return DefMDIChildProc(h, m, w, l);
}

struct MdiClickCase {
  const char* name;
  bool frameActive;
  LRESULT docAnswer;
  bool seesButtonDown;
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const MdiClickCase& c, std::ostream* os) { *os << c.name; }

class SchedMdiClick : public ::testing::TestWithParam<MdiClickCase> {};

TEST_P(SchedMdiClick, ClickInAnInactiveDocumentActivatesIt) {
  const MdiClickCase& c = GetParam();
  MdiClick mdi;
  Session s;
  mdi.docAnswer = c.docAnswer;
  g_mdi = &mdi;
  POINT click{0, 0};
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = MdiFrameProc;
    wc.hInstance = inst;
    wc.lpszClassName = "SchedFrame";
    RegisterClass(&wc);
    wc.lpfnWndProc = MdiDocProc;
    wc.lpszClassName = "SchedDoc";
    RegisterClass(&wc);
    HWND other =
        c.frameActive ? 0 : MakeWindow(inst, WS_POPUP | WS_VISIBLE, 600, 450, 20, 20, nullptr);
    mdi.frame = CreateWindow("SchedFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                             600, 400, 0, 0, inst, nullptr);
    CLIENTCREATESTRUCT ccs{0, 100};
    mdi.client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                              10, 10, mdi.frame, HMENU(1), inst, &ccs);
    RECT fr;
    GetClientRect(mdi.frame, &fr);
    // The client was made 10 by 10, which would clip the documents away from the click point.
    MoveWindow(mdi.client, 0, 0, fr.right, fr.bottom, FALSE);
    ShowWindow(mdi.frame, SW_SHOW);
    MDICREATESTRUCT a{"SchedDoc", "A", inst, 0, 0, 200, 150, 0, 0};
    mdi.docA = HWND(SendMessage(mdi.client, WM_MDICREATE, 0, LPARAM(&a)));
    MDICREATESTRUCT b{"SchedDoc", "B", inst, 250, 0, 200, 150, 0, 0};
    // Created second, so B becomes the active document and A the inactive one. It starts at x 250,
    // clear of A, which ends at 200.
    mdi.docB = HWND(SendMessage(mdi.client, WM_MDICREATE, 0, LPARAM(&b)));
    // Has to come after the frame is shown and the documents are made, as those steps can activate
    // the frame.
    if (other) SetActiveWindow(other);
    RECT rc;
    GetClientRect(mdi.docA, &rc);
    click = POINT{int16_t(rc.right / 2), int16_t(rc.bottom / 2)};
    ClientToScreen(mdi.docA, &click);
    return Loop();
  });
  s.RunUntilIdle();
  ASSERT_TRUE(mdi.docA && mdi.docB);
  // The low word of the answer is the active document. This and the next check confirm the
  // starting state, without which the later ones would prove nothing.
  ASSERT_EQ(LOWORD(SendMessage(mdi.client, WM_MDIGETACTIVE, 0, 0)), mdi.docB);
  ASSERT_EQ(GetActiveWindow() == mdi.frame, c.frameActive);
  s.MouseDown(click.x, click.y);
  s.MouseUp(click.x, click.y);
  s.RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), mdi.frame);
  EXPECT_EQ(LOWORD(SendMessage(mdi.client, WM_MDIGETACTIVE, 0, 0)), mdi.docA);
  EXPECT_EQ(GetFocus(), mdi.docA);
  // The document asks its frame first; an eaten press never arrives.
  std::vector<std::string> want = {"doc activate top=frame hit=1 msg=0201", "frame activate"};
  if (c.seesButtonDown) want.push_back("doc down");
  EXPECT_EQ(mdi.lines, want);
}

// A docAnswer of 0 keeps the default answer. In the second case one click must activate both the
// frame and the document; in the third the document is activated but sees no press.
const MdiClickCase kMdiClickCases[] = {
    {"FrameActive", true, 0, true},
    {"FrameInactive", false, 0, true},
    {"DocumentEatsTheClick", true, MA_ACTIVATEANDEAT, false},
};
// The case name becomes the end of the test's name, so names must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, SchedMdiClick, ::testing::ValuesIn(kMdiClickCases),
                         [](const ::testing::TestParamInfo<MdiClickCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(SchedWindows, MouseGoesToTheTaskUnderTheCursorOrHoldingTheCapture) {
  Session s;
  std::vector<std::string> got;
  HWND wa = 0;
  auto task = [&](std::string name, int x, HWND* out) {
    // name, x and out are copied because the call that made this lambda has returned by the time
    // the task runs; got is still reached by reference.
    return [&, name, x, out](HINSTANCE inst, HINSTANCE, char*, int) {
      HWND w = MakeWindow(inst, WS_POPUP | WS_VISIBLE, x, 0, 100, 100,
                          [&, name](HWND, UINT m, WPARAM, LPARAM lp, LRESULT*) {
                            if (m == WM_MOUSEMOVE)
                              got.push_back(name + " " + std::to_string(int16_t(LOWORD(lp))) +
                                            " in " + std::to_string(GetCurrentTask()));
                            return false;
                          });
      if (out) *out = w;
      return Loop();
    };
  };
  HTASK ta = s.StartTask("A", "C:\\A.EXE", task("a", 0, &wa));
  HTASK tb = s.StartTask("B", "C:\\B.EXE", task("b", 200, nullptr));
  s.RunUntilIdle();
  s.MouseMove(10, 10);
  s.MouseMove(210, 10);
  s.RunUntilIdle();
  // Run inside A's task, since capture is taken on behalf of the calling task.
  s.RunInTask(ta, [&] { SetCapture(wa); });
  s.MouseMove(220, 10);  // over B, captured by A
  s.RunUntilIdle();
  s.RunInTask(ta, [&] { ReleaseCapture(); });
  std::string a = " in " + std::to_string(ta), b = " in " + std::to_string(tb);
  // Coordinates are relative to the receiving window: 210 is 10 in B, which starts at 200, while
  // the captured 220 stays 220 in A, which starts at 0. The task number shows that the owner's
  // task ran the handler.
  EXPECT_EQ(got, (std::vector<std::string>{"a 10" + a, "b 10" + b, "a 220" + a}));
}

TEST_F(SchedWindows, BroadcastsReachEveryTopLevelWindow) {
  Session s;
  std::vector<std::string> got;
  auto task = [&](std::string name) {
    return [&, name](HINSTANCE inst, HINSTANCE, char*, int) {
      MakeWindow(inst, WS_OVERLAPPED, 0, 0, 10, 10,
                 [&, name](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
                   if (m == kPost || m == kAsk)
                     got.push_back(name + (m == kPost ? " post" : " send"));
                   return false;
                 });
      return Loop();
    };
  };
  s.StartTask("A", "C:\\A.EXE", task("a"));
  s.StartTask("B", "C:\\B.EXE", task("b"));
  s.RunUntilIdle();
  EXPECT_TRUE(PostMessage(HWND_BROADCAST, kPost, 0, 0));
  s.RunUntilIdle();
  // Returns after both windows have handled it, so no RunUntilIdle is needed before the check.
  SendMessage(HWND_BROADCAST, kAsk, 0, 0);
  // Sorted because the order in which the windows are reached is not part of the test.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a post", "a send", "b post", "b send"}));
}

// A window's timer is known by (window, id): setting it again restarts it.
TEST_F(SchedWindows, SettingAWindowTimerAgainRestartsIt) {
  Session s;
  std::vector<std::pair<UINT, DWORD>> fired;
  HWND w = 0;
  UINT ids[2] = {};
  HTASK t = s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    w = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
      if (m == WM_TIMER) fired.push_back({wp, GetTickCount()});
      return m == WM_TIMER;
    });
    ids[0] = SetTimer(w, 5, 100, nullptr);
    ids[1] = SetTimer(w, 6, 250, nullptr);
    return Loop();
  });
  s.RunUntilIdle();
  s.Advance(50);
  s.RunInTask(t, [&] { SetTimer(w, 5, 100, nullptr); });
  s.Advance(200);
  EXPECT_EQ(ids[0], 5);
  EXPECT_EQ(ids[1], 6);
  // The restart at 50 moves timer 5 to 150 and 250; left alone it would have fired at 100 and 200.
  // Timer 6 keeps its own 250.
  EXPECT_EQ(fired, (std::vector<std::pair<UINT, DWORD>>{{5, 150}, {5, 250}, {6, 250}}));
}

TEST_F(SchedWindows, DestroyingAWindowDropsItsTimersAndPostedMessages) {
  Session s;
  std::vector<UINT> left;
  HTASK t = s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    HWND w = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, nullptr);
    SetTimer(w, 3, 10, nullptr);
    PostMessage(w, kPost, 0, 0);
    DestroyWindow(w);
    EXPECT_FALSE(PostMessage(w, kPost, 0, 0));
    MSG m;
    // Holds the task while the clock runs far past the timer's 10 ms. Once kGo lets it go on, a
    // surviving kPost or WM_TIMER would be picked up by the loop below and land in left.
    GetMessage(&m, 0, kGo, kGo);
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) left.push_back(m.message);
    return 0;
  });
  s.RunUntilIdle();
  s.Advance(100);
  ASSERT_TRUE(PostAppMessage(t, kGo, 0, 0));
  s.RunUntilIdle();
  EXPECT_TRUE(left.empty());
}

TEST_F(SchedWindows, TraceWritesSentPostedAndDispatchedMessages) {
  Session s;
  std::string path = s.Root() + "/trace.txt";
  s.TraceMessages(path);
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
    HWND w = MakeWindow(inst, WS_POPUP, 0, 0, 10, 10, nullptr);
    SetWindowText(w, "Hello trace");
    PostMessage(w, kPost, 0x12, 0x345678);
    SendMessage(w, WM_USER + 0x55, 1, 2);
    MSG m;
    // Takes the posted message out by its number, so that the same kPost appears in the trace both
    // as posted and as dispatched.
    PeekMessage(&m, 0, kPost, kPost, PM_REMOVE);
    DispatchMessage(&m);
    return 0;
  });
  s.RunUntilIdle();
  s.TraceMessages("");
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  std::vector<std::string> lines;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  // True if some line starts with the kind and a space and contains the text anywhere after that.
  auto has = [&](const std::string& kind, const std::string& what) {
    for (const std::string& l : lines)
      if (l.rfind(kind + " ", 0) == 0 && l.find(what) != std::string::npos) return true;
    return false;
  };
  const std::string window = "class=\"SchedTest\" text=\"Hello trace\"";
  // Message number, then wParam in four hex digits and lParam in eight: 0x12 is written as 0012.
  // The send below has WM_USER + 0x55, hence 0x0455.
  EXPECT_TRUE(has("post", window + " 0x0403 0012 00345678")) << text;
  EXPECT_TRUE(has("send", window + " 0x0455 0001 00000002")) << text;
  EXPECT_TRUE(has("dispatch", window + " 0x0403 0012 00345678")) << text;
  EXPECT_TRUE(has("send", "WM_SETTEXT")) << text;
  // One format only: no area writes lines of its own.
  for (const std::string& l : lines)
    EXPECT_TRUE(l.rfind("post ", 0) == 0 || l.rfind("send ", 0) == 0 ||
                l.rfind("dispatch ", 0) == 0)
        << l;
}

}  // namespace
