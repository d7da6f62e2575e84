// Tasks without windows: the task lifecycle, posted messages, WM_QUIT,
// round-robin switching, RunInTask and teardown of blocked tasks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/internal/hooks.h"
#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

// The tests tell these messages apart by wParam, which is what the logs record.
constexpr UINT kPing = WM_USER + 1;

// A task that reads messages until WM_QUIT, logging their wParams.
int LogUntilQuit(std::vector<int>* log) {
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) log->push_back(m.wParam);
  // GetMessage fills m with the WM_QUIT that ends the loop, so wParam is now the exit code and is
  // not logged.
  return int(m.wParam);
}

TEST(SchedTasks, PostedMessagesThenQuitEndTheTaskWithItsCode) {
  Session s;
  std::vector<int> log;
  HTASK t = s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    // With no window given, the message goes to the calling task's own queue.
    PostMessage(0, kPing, 1, 0);
    PostQuitMessage(7);  // WM_QUIT comes only after what was posted
    PostMessage(0, kPing, 2, 0);
    return LogUntilQuit(&log);
  });
  ASSERT_GE(t, 32);
  EXPECT_TRUE(s.TaskRunning(t));
  // StartTask only creates the task; its entry runs under RunUntilIdle. Until it ends, the exit
  // code reads -1.
  EXPECT_EQ(s.ExitCode(t), -1);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
  EXPECT_EQ(s.ExitCode(t), 7);
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_TRUE(s.Failures().empty());
}

TEST(SchedTasks, ArgumentsAndSecondInstance) {
  Session s;
  HINSTANCE inst[2] = {}, prev[2] = {};
  std::string cmd;
  int show = -1;
  auto entry = [&](int i) {
    // i is captured by value because entry has returned, and its parameter is gone, by the time
    // the task runs.
    return [&, i](HINSTANCE hi, HINSTANCE hp, char* line, int sw) {
      inst[i] = hi;
      prev[i] = hp;
      if (i == 0) {
        cmd = line;
        show = sw;
        MSG m;
        GetMessage(&m, 0, 0, 0);  // stays alive while the second starts
      }
      return 0;
    };
  };
  HTASK a = s.StartTask("APP", "C:\\APP.EXE", entry(0), "one two", SW_SHOWMAXIMIZED);
  // The first instance must be blocked in GetMessage before the second is created, so that prev[1]
  // has a living instance to name.
  s.RunUntilIdle();
  HTASK b = s.StartTask("APP", "C:\\APP.EXE", entry(1));
  s.RunUntilIdle();
  EXPECT_NE(a, b);
  EXPECT_EQ(cmd, "one two");
  EXPECT_EQ(show, SW_SHOWMAXIMIZED);
  EXPECT_EQ(prev[0], 0);
  EXPECT_EQ(prev[1], inst[0]);
  EXPECT_NE(inst[1], inst[0]);
}

TEST(SchedTasks, ReadyTasksRunRoundRobinInCreationOrder) {
  Session s;
  std::string trace;
  auto worker = [&](char name) {
    return [&, name](HINSTANCE, HINSTANCE, char*, int) {
      for (int i = 0; i < 3; ++i) {
        trace += name;
        // Gives up control after each letter, so the three tasks interleave; without it each would
        // append its three letters in one go.
        Yield();
      }
      return 0;
    };
  };
  s.StartTask("A", "C:\\A.EXE", worker('a'));
  s.StartTask("B", "C:\\B.EXE", worker('b'));
  s.StartTask("C", "C:\\C.EXE", worker('c'));
  s.RunUntilIdle();
  EXPECT_EQ(trace, "abcabcabc");
  EXPECT_EQ(GetNumTasks(), 0);
}

TEST(SchedTasks, PostAppMessageWakesAnotherTaskAndCurrentTaskIsKnown) {
  Session s;
  std::vector<int> log;
  HTASK seenSelf = 0;
  HTASK reader = s.StartTask("R", "C:\\R.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    seenSelf = GetCurrentTask();
    return LogUntilQuit(&log);
  });
  HTASK writer = s.StartTask("W", "C:\\W.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    EXPECT_TRUE(IsTask(reader));
    EXPECT_EQ(GetNumTasks(), 2);
    // The reader was created first, so by now it is blocked in GetMessage on an empty queue, and
    // these posts are what wake it.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(PostAppMessage(reader, kPing, WPARAM(i), 0));
    // A WM_QUIT posted as a plain message ends the reader's loop too, with 4 as its exit code.
    EXPECT_TRUE(PostAppMessage(reader, WM_QUIT, 4, 0));
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(seenSelf, reader);
  EXPECT_NE(reader, writer);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.ExitCode(reader), 4);
  EXPECT_FALSE(IsTask(reader));
  EXPECT_FALSE(PostAppMessage(reader, kPing, 0, 0));
}

TEST(SchedTasks, QueueSizeLimitsPostingAndSetMessageQueueChangesIt) {
  Session s;
  std::vector<BOOL> results;
  s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    // The default queue holds 8 messages.
    for (int i = 0; i < 9; ++i) results.push_back(PostMessage(0, kPing, 0, 0));
    results.push_back(SetMessageQueue(0));
    results.push_back(SetMessageQueue(121));
    results.push_back(SetMessageQueue(2));
    MSG m;
    // PM_NOYIELD makes the empty peek return at once instead of letting other tasks run.
    results.push_back(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD));  // reset: empty
    for (int i = 0; i < 3; ++i) results.push_back(PostMessage(0, kPing, 0, 0));
    return 0;
  });
  s.RunUntilIdle();
  // Eight posts fit and the ninth fails; sizes 0 and 121 are refused and 2 is accepted; the peek
  // finds nothing; then two posts fit the smaller queue and the third fails.
  std::vector<BOOL> want = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  EXPECT_EQ(results, want);
}

TEST(SchedTasks, PeekMessageFiltersAndRemoval) {
  Session s;
  std::vector<int> got;
  s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    PostMessage(0, kPing, 1, 0);
    PostMessage(0, kPing + 5, 2, 0);
    PostMessage(0, kPing, 3, 0);
    MSG m;
    // Range filter skips the first; NOREMOVE leaves it.
    EXPECT_TRUE(PeekMessage(&m, 0, kPing + 5, kPing + 5, PM_NOREMOVE));
    got.push_back(m.wParam);
    EXPECT_TRUE(PeekMessage(&m, 0, kPing + 5, kPing + 5, PM_REMOVE));
    got.push_back(m.wParam);
    // Messages 1 and 3 are still queued, but the filter hides them; the loop below drains them in
    // posting order.
    EXPECT_FALSE(PeekMessage(&m, 0, kPing + 5, kPing + 5, PM_REMOVE | PM_NOYIELD));
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) got.push_back(m.wParam);
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(got, (std::vector<int>{2, 2, 1, 3}));
}

TEST(SchedTasks, RunInTaskRunsInsideTheWaitingTask) {
  Session s;
  HTASK inside = 0;
  HTASK t = s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
    }
    return int(m.wParam);
  });
  // Lets the task reach GetMessage first, since RunInTask borrows a task that is waiting.
  s.RunUntilIdle();
  s.RunInTask(t, [&] {
    inside = GetCurrentTask();
    // The quit belongs to the task the action runs in, so it ends that task's loop with code 5.
    PostQuitMessage(5);
  });
  EXPECT_EQ(inside, t);
  s.RunUntilIdle();
  EXPECT_EQ(s.ExitCode(t), 5);
  EXPECT_TRUE(s.Failures().empty());
}

// RunInTask may be called from inside another task: the caller waits, as
// for a SendMessage, while the waiting task runs it.
TEST(SchedTasks, RunInTaskFromAnotherTaskRunsInTheTarget) {
  Session s;
  HTASK inside = 0;
  bool ranBeforeReturn = false;
  HTASK target = s.StartTask("APP", "C:\\APP.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
    }
    return int(m.wParam);
  });
  s.RunUntilIdle();
  s.StartTask("CALLER", "C:\\CALLER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    win16::testing::Current()->RunInTask(target, [&] {
      inside = GetCurrentTask();
      PostQuitMessage(6);
    });
    // Read right after RunInTask returns: a nonzero handle proves that the action had finished by
    // then, not merely been queued.
    ranBeforeReturn = inside != 0;
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(inside, target);
  EXPECT_TRUE(ranBeforeReturn);
  EXPECT_EQ(s.ExitCode(target), 6);
  EXPECT_TRUE(s.Failures().empty());
}

// Objects on a blocked task's stack are destroyed on its own thread when
// the session ends, whatever call the task is blocked in.
TEST(SchedTasks, TeardownUnwindsBlockedTasks) {
  struct Guard {
    int* count;
    ~Guard() { ++*count; }
  };
  int unwound = 0;
  {
    // The inner scope ends the session before the counts are checked. G is then blocked in
    // GetMessage and P in an empty peek that waits for the clock, so each guard adds 1. Had N run,
    // the total would be 102.
    Session s;
    s.StartTask("G", "C:\\G.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      Guard g{&unwound};
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) {
      }
      return 0;
    });
    s.StartTask("P", "C:\\P.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      Guard g{&unwound};
      MSG m;
      for (;;) PeekMessage(&m, 0, 0, 0, PM_REMOVE);  // polls forever
      return 0;
    });
    s.RunUntilIdle();
    EXPECT_EQ(unwound, 0);
    s.StartTask("N", "C:\\N.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      unwound += 100;  // never started: must not run at teardown
      return 0;
    });
  }
  EXPECT_EQ(unwound, 2);
  EXPECT_EQ(win16::testing::Current(), nullptr);
}

TEST(SchedTasks, EndCurrentTaskEndsWinMainAtOnce) {
  Session s;
  bool unwound = false, after = false;
  HTASK t = s.StartTask("E", "C:\\E.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    struct Guard {
      bool* flag;
      ~Guard() { *flag = true; }
    } g{&unwound};
    // Does not return: the stack is unwound, so the guard sets its flag, the line below is
    // skipped, and the exit code is 9 rather than the 0 of the return.
    win16::sched::EndCurrentTask(9);
    after = true;
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_EQ(s.ExitCode(t), 9);
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(after);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(SchedTasks, QueueStatusTellsWhatWaitsAndWhatIsNew) {
  Session s;
  std::vector<DWORD> st;
  s.StartTask("Q", "C:\\Q.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    st.push_back(GetQueueStatus(QS_ALLINPUT));
    PostMessage(0, kPing, 0, 0);
    st.push_back(GetQueueStatus(QS_ALLINPUT));  // waiting and new
    st.push_back(GetQueueStatus(QS_ALLINPUT));  // still waiting, no longer new
    st.push_back(GetQueueStatus(QS_TIMER));     // other kinds are masked out
    return 0;
  });
  s.RunUntilIdle();
  // The high word holds the kinds of message waiting, the low word those new since the last call.
  // Asking once clears only the low word, as the third value shows.
  EXPECT_EQ(st, (std::vector<DWORD>{0, MAKELONG(QS_POSTMESSAGE, QS_POSTMESSAGE),
                                    MAKELONG(0, QS_POSTMESSAGE), 0}));
}

// The main job's loop runs on the host clock until the last task ends.
TEST(SchedTasks, HostLoopRunsTimersOnTheHostClockUntilTheTasksEnd) {
  win16::testing::BootOptions o;
  o.hostClock = true;
  Session s(o);
  int fired = 0;
  DWORD start = 0, end = 0;
  s.StartTask("H", "C:\\H.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    start = GetTickCount();
    SetTimer(0, 0, 10, nullptr);
    MSG m;
    // fired is tested before GetMessage, so the task ends right after its third timer instead of
    // blocking for a fourth.
    while (fired < 3 && GetMessage(&m, 0, 0, 0))
      if (m.message == WM_TIMER) ++fired;
    end = GetTickCount();
    return 0;
  });
  // A pause loop polls meanwhile: the loop still gets idle moments.
  bool paused = false;
  s.StartTask("P", "C:\\P.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    DWORD t0 = GetTickCount();
    MSG m;
    while (GetTickCount() - t0 < 20) PeekMessage(&m, 0, 0, 0, PM_NOREMOVE);
    paused = true;
    return 0;
  });
  int idles = 0;
  // The callback counts the idle moments and turns false at the 100000th.
  s.RunHostLoop([&] { return ++idles < 100000; });
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(paused);
  // Three timers of 10 ms take at least 30 ms; the host may add delay, so only the lower bound is
  // checked.
  EXPECT_GE(end - start, 30u);
  EXPECT_GT(idles, 1);
}

}  // namespace
