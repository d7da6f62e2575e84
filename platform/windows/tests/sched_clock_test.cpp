// The virtual clock and timers: what each way of running moves, when
// timers fall due, coalescing, TIMERPROC dispatch and polling in 1 ms steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/internal/hooks.h"
#include "win16/testing.h"
#include "windows.h"

using win16::testing::BootOptions;
using win16::testing::Session;

namespace {

constexpr UINT kGo = WM_USER + 7;

// Counts WM_TIMER messages of a window-less timer until WM_QUIT.
struct TimerTask {
  UINT interval = 1000;
  UINT id = 0;
  std::vector<DWORD> fired;  // tick of each WM_TIMER
  int operator()() {
    id = SetTimer(0, 0, interval, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
      if (m.message == WM_TIMER && m.wParam == id) fired.push_back(GetTickCount());
    return 0;
  }
};

TEST(SchedClock, OnlyAdvanceAndRunForMoveTheClock) {
  Session s;
  TimerTask tt;
  s.StartTask("T", "C:\\T.EXE", [&](HINSTANCE, HINSTANCE, char*, int) { return tt(); });
  s.RunUntilIdle();
  EXPECT_EQ(s.Now(), 0u);
  EXPECT_TRUE(tt.fired.empty());
  s.Advance(999);
  EXPECT_TRUE(tt.fired.empty());
  s.Advance(1);
  EXPECT_EQ(tt.fired, (std::vector<DWORD>{1000}));
  // RunFor jumps from timer to timer.
  s.RunFor(3500);
  EXPECT_EQ(s.Now(), 4500u);
  EXPECT_EQ(tt.fired, (std::vector<DWORD>{1000, 2000, 3000, 4000}));
  s.RunUntilIdle();
  EXPECT_EQ(s.Now(), 4500u);
}

TEST(SchedClock, StartTickSetsTheFirstTickAndWraps) {
  BootOptions o;
  o.startTick = 0xFFFFFF00u;
  Session s(o);
  DWORD seen[2] = {};
  s.StartTask("T", "C:\\T.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    seen[0] = GetTickCount();
    UINT id = SetTimer(0, 0, 0x200, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
      if (m.message == WM_TIMER && m.wParam == id) break;
    seen[1] = GetCurrentTime();
    return 0;
  });
  s.RunFor(0x300);
  EXPECT_EQ(seen[0], 0xFFFFFF00u);
  EXPECT_EQ(seen[1], 0x100u);  // wrapped past zero, timer still fired
}

TEST(SchedClock, TimerMessagesCoalesceWhileTheTaskIsBusy) {
  Session s;
  int timers = 0;
  HTASK task = s.StartTask("T", "C:\\T.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    SetTimer(0, 0, 100, nullptr);
    MSG m;
    GetMessage(&m, 0, kGo, kGo);  // does not read timers meanwhile
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD))
      if (m.message == WM_TIMER) ++timers;
    return 0;
  });
  s.RunUntilIdle();
  s.Advance(1000);
  EXPECT_EQ(timers, 0);
  // Posted from the harness thread into the task's queue.
  ASSERT_TRUE(PostAppMessage(task, kGo, 0, 0));
  s.RunUntilIdle();
  EXPECT_EQ(timers, 1);
}

std::vector<std::pair<UINT, DWORD>> g_procCalls;
void CALLBACK RecordTimer(HWND, UINT msg, UINT id, DWORD) {
  ASSERT_EQ(msg, WM_TIMER);
  g_procCalls.push_back({id, GetTickCount()});
}

TEST(SchedClock, TimerProcIsCalledByDispatchAndKillTimerStopsIt) {
  Session s;
  g_procCalls.clear();
  UINT ids[2] = {};
  BOOL killed[2] = {};
  s.StartTask("T", "C:\\T.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    ids[0] = SetTimer(0, 99, 50, RecordTimer);  // the id given is ignored without a window
    ids[1] = SetTimer(0, 99, 70, RecordTimer);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      DispatchMessage(&m);
      if (g_procCalls.size() == 3) {
        killed[0] = KillTimer(0, ids[0]);
        killed[1] = KillTimer(0, ids[0]);
      }
    }
    return 0;
  });
  s.RunFor(300);
  EXPECT_NE(ids[0], 0);
  EXPECT_NE(ids[1], 0);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_TRUE(killed[0]);
  EXPECT_FALSE(killed[1]);
  // 50 (a), 70 (b), 100 (a: killed after it), then b alone: 140, 210, 280.
  std::vector<std::pair<UINT, DWORD>> want = {{ids[0], 50},  {ids[1], 70},  {ids[0], 100},
                                              {ids[1], 140}, {ids[1], 210}, {ids[1], 280}};
  EXPECT_EQ(g_procCalls, want);
}

// A pause loop that polls with PeekMessage: the first empty poll returns
// at once, the next waits for time to move; RunUntilIdle never moves it,
// RunFor moves it 1 ms per wait.
TEST(SchedClock, PollingMovesTheClockInOneMillisecondSteps) {
  Session s;
  std::vector<DWORD> ticks;
  bool done = false;
  s.StartTask("P", "C:\\P.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < 5) {
      ticks.push_back(GetTickCount());
      PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
    }
    done = true;
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(ticks, (std::vector<DWORD>{0, 0}));
  EXPECT_EQ(s.Now(), 0u);
  EXPECT_TRUE(s.RunUntil([&] { return done; }, 100));
  EXPECT_EQ(ticks, (std::vector<DWORD>{0, 0, 1, 2, 3, 4}));
  EXPECT_EQ(s.Now(), 5u);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(SchedClock, RunUntilDeadlineRecordsAFailure) {
  Session s;
  s.StartTask("W", "C:\\W.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
    }
    return 0;
  });
  EXPECT_FALSE(s.RunUntil([] { return false; }, 250));
  EXPECT_EQ(s.Now(), 250u);
  std::vector<std::string> failures = s.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("250"), std::string::npos);
}

// PM_NOYIELD never lets another task in; a plain empty peek does.
TEST(SchedClock, NoYieldPeekKeepsControl) {
  Session s;
  std::string trace;
  s.StartTask("A", "C:\\A.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    trace += 'a';
    PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD);
    trace += 'a';
    PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
    trace += 'a';
    return 0;
  });
  s.StartTask("B", "C:\\B.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    trace += 'b';
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(trace, "aaba");
  EXPECT_EQ(s.Now(), 0u);
}

TEST(SchedClock, LocalTimeHasAFixedEpochAndFollowsTheClock) {
  Session s;
  EXPECT_EQ(win16::sched::LocalTimeMs(), 771670800000LL);  // 1994-06-15 09:00:00
  s.Advance(1500);
  EXPECT_EQ(win16::sched::LocalTimeMs(), 771670801500LL);
}

}  // namespace
