// Tasks and the baton: one thread per task, exactly one thread runs session
// code at a time. Control always returns to the harness thread, which picks
// the next ready task round-robin in creation order, so a run gives the same
// result every time.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "common/settings.h"
#include "sched/state.h"

namespace win16::sched {
namespace {

std::unique_ptr<State> g_state;
thread_local Task* tl_task = nullptr;
thread_local bool tl_harness = false;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}
// The virtual clock's epoch: 1994-06-15 09:00:00 session local time.
constexpr int64_t kEpochMs = (DaysFromCivil(1994, 6, 15) * 86400 + 9 * 3600) * int64_t(1000);

bool TaskHasWork(Task& t) { return !t.sentIn.empty() || HasMessage(t, Filter{}); }

bool Ready(Task& t) {
  if (t.dead) return false;
  if (t.unwind || !t.sentIn.empty()) return true;
  switch (t.wait) {
    case Wait::None:
      return true;
    case Wait::Get:
      return HasMessage(t, t.filter);
    case Wait::Poll:
      // A busy poll that parked waits for the clock alone: its cost is time.
      if (t.busyParked) return S()->timeStep != t.lastPoll.timeStep;
      // The stamp of the empty poll it waits in (see YieldOnce).
      return S()->epoch != t.lastPoll.epoch || S()->timeStep != t.lastPoll.timeStep ||
             TaskHasWork(t);
    case Wait::Reply:
      return t.waitingFor == nullptr || t.waitingFor->done;
  }
  return false;
}

Task* PickReady() {
  State& s = *S();
  if (s.directed) {
    Task* d = FindTask(s.directed);
    if (d && Ready(*d)) return d;
  }
  if (s.order.empty()) return nullptr;
  size_t start = 0;
  auto it = std::find(s.order.begin(), s.order.end(), s.lastRun);
  if (it != s.order.end()) start = size_t(it - s.order.begin()) + 1;
  for (size_t i = 0; i < s.order.size(); ++i) {
    Task* t = FindTask(s.order[(start + i) % s.order.size()]);
    if (t && Ready(*t)) return t;
  }
  return nullptr;
}

void Reap(Task& t) {
  State& s = *S();
  HTASK h = t.handle;
  if (t.thread.joinable()) t.thread.join();
  s.order.erase(std::remove(s.order.begin(), s.order.end(), h), s.order.end());
  if (s.directed == h) s.directed = 0;
  s.tasks.Remove(h);
}

// Harness side: hands the baton to `t` and waits until it comes back.
void Resume(Task& t) {
  State& s = *S();
  // A poll that wakes only because others ran or time moved does not count
  // as activity, so two polling tasks cannot keep each other awake.
  bool pollOnly = t.wait == Wait::Poll && !TaskHasWork(t);
  if (!pollOnly) ++s.epoch;
  s.lastRun = t.handle;
  if (s.directed == t.handle) s.directed = 0;
  s.owner = t.handle;
  s.cv.notify_all();
  s.cv.wait(*s.harnessLock, [&] { return s.owner == 0; });
  if (t.dead) Reap(t);
}

void EndTask(Task& t, int code) {
  State& s = *S();
  t.ending = true;
  bool last = true;
  for (HTASK h : s.order) {
    Task* o = FindTask(h);
    if (o && o != &t && !o->dead && o->start.module == t.start.module) last = false;
  }
  // Nothing a clean-up hook throws may leave the task's thread.
  try {
    user::OnTaskEnded(t.handle, t.start.module, last);
  } catch (...) {
  }
  try {
    kernel::OnTaskEnded(t.handle);
  } catch (...) {
  }
  try {
    files::OnTaskEnded(t.handle);
  } catch (...) {
  }
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& tm) { return tm.task == t.handle; }),
                 s.timers.end());
  // Whoever still waits for this task's answer goes on with 0.
  for (SentMsg* m : t.sentIn) m->done = true;
  t.sentIn.clear();
  for (SentMsg* m : t.serving)
    if (m) m->done = true;
  t.serving.clear();
  t.posted.clear();
  s.exitCodes[t.handle] = code;
  t.dead = true;
}

void TaskMain(Task* t) {
  State& s = *S();
  std::unique_lock<std::mutex> lk(s.mu);
  t->lock = &lk;
  s.cv.wait(lk, [&] { return s.owner == t->handle; });
  tl_task = t;
  int code = 0;
  if (!t->unwind) {
    try {
      std::vector<char> cmd(t->start.commandLine.begin(), t->start.commandLine.end());
      cmd.push_back('\0');
      code = t->start.entry(t->start.instance, t->start.prevInstance, cmd.data(),
                            t->start.showCommand);
    } catch (const TaskUnwind&) {
      code = 0;
    } catch (const TaskExit& e) {
      code = e.code;
    } catch (...) {
      code = -1;
      RecordFailure("task " + std::to_string(t->handle) + " ended by an exception");
    }
  }
  t->unwinding = t->unwinding || t->unwind;
  EndTask(*t, code);
  tl_task = nullptr;
  t->lock = nullptr;
  s.owner = 0;
  s.cv.notify_all();
}

}  // namespace

State* S() { return g_state.get(); }
void CreateState() { g_state = std::make_unique<State>(); }
void DestroyState() { g_state.reset(); }
Task* Self() { return tl_task; }
Task* FindTask(HTASK h) { return g_state ? g_state->tasks.Get(h) : nullptr; }

HarnessScope::HarnessScope() {
  if (tl_harness || tl_task || !g_state) return;
  lock_ = std::unique_lock<std::mutex>(g_state->mu);
  g_state->harnessLock = &lock_;
  tl_harness = true;
  owns_ = true;
}

HarnessScope::~HarnessScope() {
  if (!owns_) return;
  tl_harness = false;
  if (g_state) g_state->harnessLock = nullptr;
}

void SwitchOut(Task& t) {
  State& s = *S();
  if (t.unwinding) return;
  if (!t.unwind) {
    s.owner = 0;
    s.cv.notify_all();
    s.cv.wait(*t.lock, [&] { return s.owner == t.handle; });
  }
  if (t.unwind) {
    // From now on blocking calls return at once; a task already ending
    // finishes its clean-up instead of unwinding.
    t.unwinding = true;
    if (!t.ending) throw TaskUnwind{};
  }
}

namespace {

bool OthersReady(Task& t) {
  for (HTASK h : S()->order) {
    Task* o = FindTask(h);
    if (o && o != &t && Ready(*o)) return true;
  }
  return false;
}

// A poll that follows the task's own work: it lets ready tasks run and
// otherwise returns at once. It parks the task as polling only when the
// harness is due: on the virtual clock once its polls have cost a
// millisecond (so a runaway task still meets a deadline, the same way on
// every run), on the host clock every kHostLookMs.
void BusyPollOnce(Task& t) {
  State& s = *S();
  if (t.unwind) {
    SwitchOut(t);  // the session is ending: unwinds
    return;
  }
  bool park;
  if (s.hostClock) {
    uint64_t now = Elapsed();
    if (!t.busyLookMs) t.busyLookMs = now;
    park = now - t.busyLookMs >= kHostLookMs;
  } else {
    t.busyCostUs += kBusyPollCostUs;
    park = t.busyCostUs >= 1000;
    if (park) t.busyCostUs -= 1000;
  }
  if (park) {
    t.lastPoll = PollStamp{t.activity, s.epoch, s.timeStep, true};
    t.wait = Wait::Poll;
    t.busyParked = true;
    SwitchOut(t);
    t.busyParked = false;
    t.busyLookMs = Elapsed();
  } else if (OthersReady(t)) {
    t.wait = Wait::None;
    SwitchOut(t);
  }
  t.lastPoll = PollStamp{t.activity, s.epoch, s.timeStep, true};
}

}  // namespace

void YieldOnce(Task& t) {
  State& s = *S();
  if (t.busyNext) {
    t.busyNext = false;
    BusyPollOnce(t);
    return;
  }
  bool othersReady = OthersReady(t);
  // A task that yields to ready tasks is busy and comes back after them.
  if (othersReady) {
    t.wait = Wait::None;
    SwitchOut(t);
    t.lastPoll = PollStamp{t.activity, s.epoch, s.timeStep, true};
    return;
  }
  // Alone, the first empty poll returns at once (the caller may act on
  // it, as a modal loop does); a poll that finds the world unchanged since
  // the last one waits until time moves or another task acts.
  PollStamp now{t.activity, s.epoch, s.timeStep, true};
  if (!(now == t.lastPoll)) {
    t.lastPoll = now;
    return;
  }
  t.wait = Wait::Poll;
  SwitchOut(t);
  t.lastPoll = PollStamp{t.activity, s.epoch, s.timeStep, true};
}

void NoteActivity() {
  if (tl_task) ++tl_task->activity;
}

bool RunOne() {
  // Only the harness thread schedules; a task that asks is ignored.
  if (!S() || !S()->harnessLock || tl_task) return false;
  Task* t = PickReady();
  if (!t) return false;
  Resume(*t);
  return true;
}

void RunUntilIdleLocked() {
  while (RunOne()) {
  }
}

bool AnyPolling() {
  for (HTASK h : S()->order) {
    Task* t = FindTask(h);
    if (t && !t->dead && t->wait == Wait::Poll) return true;
  }
  return false;
}

bool AnyBusyParked() {
  for (HTASK h : S()->order) {
    Task* t = FindTask(h);
    if (t && !t->dead && t->wait == Wait::Poll && t->busyParked) return true;
  }
  return false;
}

bool AnyLiveTask() {
  for (HTASK h : S()->order) {
    Task* t = FindTask(h);
    if (t && !t->dead) return true;
  }
  return false;
}

uint64_t NextTimerDue() {
  uint64_t next = UINT64_MAX;
  for (const Timer& tm : S()->timers) next = std::min(next, tm.base + tm.interval);
  return next;
}

bool RunSpan(uint64_t ms, bool pollSteps, const std::function<bool()>* done) {
  State& s = *S();
  if (tl_task) {
    RecordFailure("the session was run from inside a task");
    return false;
  }
  uint64_t deadline = Elapsed() + ms;
  RunUntilIdleLocked();
  for (;;) {
    if (done && (*done)()) return true;
    uint64_t now = Elapsed();
    if (now >= deadline) return false;
    uint64_t next = deadline;
    if (pollSteps && AnyPolling()) {
      next = now + 1;
    } else {
      uint64_t due = NextTimerDue();
      if (due < next) next = std::max(due, now + 1);
    }
    s.virtualMs = next;
    ++s.timeStep;
    RunUntilIdleLocked();
  }
}

void TeardownTasks() {
  State& s = *S();
  for (;;) {
    Task* victim = nullptr;
    for (HTASK h : s.order) {
      Task* t = FindTask(h);
      if (t && !t->dead) {
        victim = t;
        break;
      }
    }
    if (!victim) break;
    victim->unwind = true;
    HTASK h = victim->handle;
    while (Task* t = FindTask(h)) Resume(*t);
  }
  for (HTASK h : std::vector<HTASK>(s.order))
    if (Task* t = FindTask(h)) Reap(*t);
}

uint64_t Elapsed() {
  State* s = S();
  if (!s) return 0;
  if (s->hostClock)
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - s->bootTime)
                        .count());
  return s->virtualMs;
}

// ---- hooks ----------------------------------------------------------------

[[noreturn]] void EndCurrentTask(int exitCode) {
  if (!tl_task) std::abort();  // only a task can end itself
  throw TaskExit{exitCode};
}

HTASK CurrentTask() { return tl_task ? tl_task->handle : 0; }

HINSTANCE TaskInstance(HTASK task) {
  Task* t = FindTask(task);
  return t && !t->dead ? t->start.instance : 0;
}

HMODULE TaskModule(HTASK task) {
  Task* t = FindTask(task);
  return t && !t->dead ? t->start.module : 0;
}

bool IsTask(HTASK task) {
  Task* t = FindTask(task);
  return t && !t->dead;
}

HTASK CreateTask(TaskStart start) {
  State* s = S();
  if (!s || !start.entry || ShouldFail("CreateTask")) return 0;
  auto owned = std::make_unique<Task>();
  Task* t = owned.get();
  HTASK h = s->tasks.Add(std::move(owned));
  if (!h) return 0;
  t->handle = h;
  t->parent = CurrentTask();
  t->start = std::move(start);
  s->order.push_back(h);
  s->exitCodes.erase(h);
  // The directories are the parent's as they are now, as a DOS program
  // start copies them, not as they are when the task first runs.
  files::OnTaskCreated(h, t->parent);
  try {
    t->thread = std::thread(TaskMain, t);
  } catch (...) {
    files::OnTaskEnded(h);
    s->order.pop_back();
    s->tasks.Remove(h);
    return 0;
  }
  return h;
}

uint32_t Ticks() {
  State* s = S();
  if (!s) return 0;
  return s->startTick + uint32_t(Elapsed());
}

int64_t LocalTimeMs() {
  State* s = S();
  int64_t offset = s ? s->localOffsetMs : 0;
  if (s && s->hostClock) {
    auto now = std::chrono::system_clock::now();
    int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t secs = std::time_t(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return ms + int64_t(local.tm_gmtoff) * 1000 + offset;
  }
  return kEpochMs + int64_t(Elapsed()) + offset;
}

void MoveLocalTime(int64_t deltaMs) {
  if (State* s = S()) s->localOffsetMs += deltaMs;
}

void WakeForPaint(HTASK task) {
  if (Task* t = FindTask(task)) t->qsNew |= QS_PAINT;
}

void OnWindowDestroyed(HWND hwnd) {
  State* s = S();
  if (!s || !hwnd) return;
  s->timers.erase(std::remove_if(s->timers.begin(), s->timers.end(),
                                 [&](const Timer& tm) { return tm.hwnd == hwnd; }),
                  s->timers.end());
  s->tasks.ForEach([&](uint16_t, Task& t) {
    t.posted.erase(std::remove_if(t.posted.begin(), t.posted.end(),
                                  [&](const MSG& m) { return m.hwnd == hwnd; }),
                   t.posted.end());
  });
  s->rulesApplied.erase(hwnd);
  if (s->lastClick.hwnd == hwnd) s->lastClick.valid = false;
}

}  // namespace win16::sched

// ---- public API -------------------------------------------------------------

using namespace win16;

HTASK GetCurrentTask() { return sched::CurrentTask(); }
BOOL IsTask(HTASK htask) { return sched::IsTask(htask) ? TRUE : FALSE; }

UINT GetNumTasks() {
  sched::State* s = sched::S();
  if (!s) return 0;
  UINT n = 0;
  for (HTASK h : s->order)
    if (sched::IsTask(h)) ++n;
  return n;
}

void win16::BusyPoll() {
  if (sched::Task* t = sched::Self()) t->busyNext = true;
}

DWORD GetTickCount() { return sched::Ticks(); }
DWORD GetCurrentTime() { return sched::Ticks(); }
