// Busy polls: a task that pumps after its own work neither sleeps on the
// host clock nor moves the virtual clock a millisecond per pump, stays
// deterministic, and a runaway one still meets deadlines and the host
// loop's looks. A poll that is not marked busy keeps waiting as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

using win16::testing::BootOptions;
using win16::testing::Session;

namespace {

// Pumps after each step of work; `steps` < 0 runs for ever.
int Pump(int steps, bool busy, int* done) {
  MSG m;
  for (int i = 0; steps < 0 || i < steps; ++i) {
    ++*done;
    if (busy) win16::BusyPoll();
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  return 0;
}

HTASK StartPump(Session& s, int steps, bool busy, int* done) {
  return s.StartTask("P", "C:\\P.EXE",
                     [=](HINSTANCE, HINSTANCE, char*, int) { return Pump(steps, busy, done); });
}

// 1,000 pumps: busy ones cost 50 microseconds each of virtual time, plain
// ones wait for the clock to move a millisecond (all but the first).
TEST(SchedBusy, ABusyPollCostsAFixedVirtualTime) {
  struct Case {
    bool busy;
    uint32_t now;
  } const cases[] = {{true, 50}, {false, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.busy);
    Session s;
    int done = 0;
    HTASK t = StartPump(s, 1000, c.busy, &done);
    EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 10000));
    EXPECT_EQ(done, 1000);
    EXPECT_EQ(s.Now(), c.now);
  }
}

// A busy task that exchanges messages with a waiting one and takes timers:
// two runs give the same ticks, the same order and the same end time.
std::vector<std::string> RunExchange(uint32_t* end) {
  std::vector<std::string> log;
  Session s;
  HTASK reader = s.StartTask("R", "C:\\R.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    while (GetMessage(&m, 0, 0, 0))
      log.push_back("r" + std::to_string(m.wParam) + "@" + std::to_string(GetTickCount()));
    return 0;
  });
  s.StartTask("W", "C:\\W.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    UINT timer = SetTimer(0, 0, 3, nullptr);
    MSG m;
    for (int i = 0; i < 400; ++i) {
      if (i % 7 == 0) PostAppMessage(reader, WM_USER, WPARAM(i), 0);
      win16::BusyPoll();
      while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        if (m.message == WM_TIMER) log.push_back("t" + std::to_string(i));
    }
    KillTimer(0, timer);
    PostAppMessage(reader, WM_QUIT, 0, 0);
    return 0;
  });
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(reader); }, 10000));
  *end = s.Now();
  return log;
}

TEST(SchedBusy, PumpingRunsAreDeterministic) {
  uint32_t end1 = 0, end2 = 0;
  std::vector<std::string> first = RunExchange(&end1);
  std::vector<std::string> second = RunExchange(&end2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(end1, end2);
  EXPECT_EQ(end1, 20u);  // 400 busy polls
  EXPECT_GT(first.size(), 400u / 7);
}

TEST(SchedBusy, ARunawayTaskMeetsItsDeadline) {
  Session s;
  int done = 0;
  StartPump(s, -1, true, &done);
  s.RunUntilIdle();  // returns, and never moves the clock
  EXPECT_EQ(s.Now(), 0u);
  EXPECT_EQ(done, 20);
  EXPECT_FALSE(s.RunUntil([] { return false; }, 200));
  EXPECT_EQ(s.Now(), 200u);
  EXPECT_EQ(done, 20 * 201);
  std::vector<std::string> failures = s.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("200 ms"), std::string::npos) << failures[0];
}

// On the host clock a busy poll with no other task ready returns at once:
// the host loop, which looks in each time the session is idle, is not
// woken per pump (a plain poll would sleep 1 ms each time).
TEST(SchedBusy, OnTheHostClockABusyPollDoesNotPark) {
  BootOptions o;
  o.hostClock = true;
  Session s(o);
  int done = 0;
  HTASK t = StartPump(s, 2000, true, &done);
  int looks = 0;
  s.RunHostLoop([&] {
    ++looks;
    return true;
  });
  EXPECT_FALSE(s.TaskRunning(t));
  EXPECT_EQ(done, 2000);
  // One look per 50 ms of host time: a handful at most, never one a pump.
  EXPECT_LT(looks, 100);
}

// ... and a runaway busy task still lets the host loop look in, so that
// Ctrl+C and screenshots work; the session then ends it.
TEST(SchedBusy, OnTheHostClockARunawayTaskLetsTheLoopLookIn) {
  BootOptions o;
  o.hostClock = true;
  Session s(o);
  int done = 0;
  HTASK t = StartPump(s, -1, true, &done);
  int looks = 0;
  s.RunHostLoop([&] { return ++looks < 3; });
  EXPECT_EQ(looks, 3);
  EXPECT_TRUE(s.TaskRunning(t));
  EXPECT_GT(done, 0);
}

}  // namespace
