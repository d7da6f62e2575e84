// ExitWindows: every top-level window is asked, then told; agreement ends
// every task of the session while the test's process goes on.
#include <gtest/gtest.h>

#include <map>

#include "user_fixture.h"

using usertest::g_log;
using win16::testing::Session;

namespace {

std::map<HWND, BOOL> g_answer;  // WM_QUERYENDSESSION answers (default TRUE)

LRESULT AskProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION || msg == WM_ENDSESSION) g_log.push_back({hwnd, msg, wParam, 0});
  if (msg == WM_QUERYENDSESSION && g_answer.count(hwnd)) return g_answer[hwnd];
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A program with one top-level window that runs until WM_QUIT.
struct App {
  HTASK task = 0;
  HWND window = 0;
};

App StartApp(Session& s, const std::string& name) {
  App a;
  HWND* out = &a.window;
  a.task =
      s.StartTask(name, "C:\\" + name + ".EXE", [out, name](HINSTANCE hi, HINSTANCE, char*, int) {
        usertest::RegisterLogClass(hi, "Ask", 0, 0, AskProc);
        *out = CreateWindow("Ask", name.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, hi,
                            nullptr);
        ShowWindow(*out, SW_SHOW);
        MSG m;
        while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        return 0;
      });
  s.RunUntilIdle();
  return a;
}

std::vector<std::tuple<HWND, UINT, WPARAM>> Protocol() {
  std::vector<std::tuple<HWND, UINT, WPARAM>> out;
  for (const auto& l : g_log)
    out.emplace_back(l.hwnd, l.msg, l.msg == WM_ENDSESSION ? l.wParam : 0);
  return out;
}

// ExitWindows called by `task`: its answer, or -1 when the task ended inside.
BOOL ExitFrom(Session& s, HTASK task, DWORD code) {
  BOOL result = -1;
  s.RunInTask(task, [&] { result = ExitWindows(code, 0); });
  s.RunUntilIdle();
  return result;
}

std::vector<std::string> ExitEvents(const Session& s) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == "exitwindows") out.push_back(e.detail);
  return out;
}

TEST(UserExit, AgreementEndsEveryTaskAfterTellingEachWindow) {
  Session s;
  g_log.clear();
  App a = StartApp(s, "APPA");
  App b = StartApp(s, "APPB");  // on top: asked first
  ASSERT_TRUE(a.window && b.window);
  EXPECT_EQ(ExitFrom(s, a.task, EW_RESTARTWINDOWS), -1) << "the caller's task ends inside the call";
  using P = std::tuple<HWND, UINT, WPARAM>;
  EXPECT_EQ(Protocol(), (std::vector<P>{{b.window, WM_QUERYENDSESSION, 0},
                                        {a.window, WM_QUERYENDSESSION, 0},
                                        {b.window, WM_ENDSESSION, TRUE},
                                        {a.window, WM_ENDSESSION, TRUE}}));
  EXPECT_FALSE(s.TaskRunning(a.task));
  EXPECT_FALSE(s.TaskRunning(b.task));
  EXPECT_FALSE(IsWindow(a.window));
  EXPECT_EQ(ExitEvents(s), std::vector<std::string>{"0x42"});
  // The session itself goes on: a new task still runs.
  bool ran = false;
  usertest::InTask(s, "LATER", [&](HINSTANCE) { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserExit, ARefusalTellsThoseAskedAndKeepsTheTasks) {
  Session s;
  g_log.clear();
  g_answer.clear();
  App a = StartApp(s, "APPA");
  App b = StartApp(s, "APPB");
  App c = StartApp(s, "APPC");  // Z order: c, b, a
  g_answer[b.window] = FALSE;
  EXPECT_EQ(ExitFrom(s, a.task, 0), FALSE);
  using P = std::tuple<HWND, UINT, WPARAM>;
  EXPECT_EQ(Protocol(), (std::vector<P>{{c.window, WM_QUERYENDSESSION, 0},
                                        {b.window, WM_QUERYENDSESSION, 0},
                                        {c.window, WM_ENDSESSION, FALSE},
                                        {b.window, WM_ENDSESSION, FALSE}}))
      << "the window below the refusal is never asked";
  for (const App* x : {&a, &b, &c}) EXPECT_TRUE(s.TaskRunning(x->task));
  EXPECT_EQ(ExitEvents(s), std::vector<std::string>{"0x0"});
  EXPECT_TRUE(s.Failures().empty());
}

LRESULT StallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_QUERYENDSESSION) {
    MSG m;  // never answers: waits here until its session ends
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A session that ends while a window is still being asked leaves no call
// behind it: the next session of the process asks its windows again.
TEST(UserExit, ASessionEndingDuringTheQuestionLeavesNoCallBehind) {
  {
    Session s;
    HTASK staller = s.StartTask("STALL", "C:\\STALL.EXE", [](HINSTANCE hi, HINSTANCE, char*, int) {
      usertest::RegisterLogClass(hi, "Stall", 0, 0, StallProc);
      CreateWindow("Stall", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    App asker = StartApp(s, "ASKER");
    ASSERT_TRUE(s.TaskRunning(staller));
    s.RunInTask(asker.task, [] { ExitWindows(0, 0); });
    s.RunUntilIdle();
    EXPECT_TRUE(s.TaskRunning(asker.task)) << "still waiting for the answer";
    s.TakeFailures();  // the RunInTask that cannot finish
  }
  Session s;
  g_log.clear();
  g_answer.clear();
  App a = StartApp(s, "APPA");
  g_answer[a.window] = FALSE;
  EXPECT_EQ(ExitFrom(s, a.task, 0), FALSE);
  using P = std::tuple<HWND, UINT, WPARAM>;
  EXPECT_EQ(Protocol(),
            (std::vector<P>{{a.window, WM_QUERYENDSESSION, 0}, {a.window, WM_ENDSESSION, FALSE}}));
}

LRESULT ExitOnUserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) ExitWindows(0, 0);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(UserExit, TheMainJobsLoopEndsWithTheSession) {
  Session s;
  App other = StartApp(s, "OTHER");
  HTASK exiter = s.StartTask("EXITER", "C:\\EXITER.EXE", [](HINSTANCE hi, HINSTANCE, char*, int) {
    usertest::RegisterLogClass(hi, "Exiter", 0, 0, ExitOnUserProc);
    HWND w = CreateWindow("Exiter", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    PostMessage(w, WM_USER, 0, 0);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 1;  // never reached: the task ends inside ExitWindows
  });
  int looks = 0;
  s.RunHostLoop([&] { return ++looks < 100; });
  EXPECT_LT(looks, 100) << "the loop ended because no task was left";
  EXPECT_FALSE(s.TaskRunning(other.task));
  EXPECT_FALSE(s.TaskRunning(exiter));
  EXPECT_EQ(s.ExitCode(exiter), 0);
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
