// Private state of the scheduler, the queues, the clock, input and the
// harness. Shared by src/sched and testing/ (one library). Exactly one
// thread touches it at a time: the holder of the baton (`mu`).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/handle_table.h"
#include "internal/hooks.h"
#include "win16/testing.h"
#include "windows.h"

namespace win16::sched {

// Thrown inside a blocked task when the session ends; caught at the top of
// the task's own thread.
struct TaskUnwind {};
// Thrown by EndCurrentTask; caught at the top of the task's thread.
struct TaskExit {
  int code;
};

// What a polling task saw at its last empty poll.
struct PollStamp {
  uint64_t activity = 0;
  uint64_t epoch = 0;
  uint64_t timeStep = 0;
  bool valid = false;
  bool operator==(const PollStamp&) const = default;
};

enum class Wait {
  None,   // ready: new, or let others run once
  Get,    // GetMessage / WaitMessage: until a matching message
  Poll,   // empty PeekMessage / Yield: until something changes
  Reply,  // SendMessage to another task: until the reply
};

struct Filter {
  HWND hwnd = 0;
  UINT min = 0;
  UINT max = 0;
};

struct SentMsg {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  HTASK sender = 0;          // 0: the harness
  std::function<void()> fn;  // RunInTask instead of a message
  LRESULT result = 0;
  bool done = false;
};

struct Task {
  HTASK handle = 0;
  HTASK parent = 0;
  TaskStart start;
  std::thread thread;
  std::unique_lock<std::mutex>* lock = nullptr;

  Wait wait = Wait::None;
  Filter filter;
  uint64_t activity = 0;  // messages sent, posted, read, dispatched; timers set
  PollStamp lastPoll;
  SentMsg* waitingFor = nullptr;
  // Busy polls (win16::BusyPoll): the next empty poll follows the task's
  // own work; the virtual time its busy polls have cost since the clock
  // last had to move for them; the host time of the harness's last look.
  bool busyNext = false;
  bool busyParked = false;
  uint32_t busyCostUs = 0;
  uint64_t busyLookMs = 0;

  std::deque<MSG> posted;
  size_t queueSize = 8;
  bool quit = false;
  int quitCode = 0;
  std::deque<SentMsg*> sentIn;
  std::vector<SentMsg*> serving;  // innermost last; null once its sender is gone
  UINT qsNew = 0;

  bool unwind = false;     // session teardown asked the task to end
  bool unwinding = false;  // ... and it is ending: no more switching
  bool ending = false;
  bool dead = false;

  uint8_t keys[256] = {};
  DWORD msgTime = 0;
  POINT msgPos = {0, 0};
};

struct Timer {
  HWND hwnd;
  UINT id;
  HTASK task;
  uint32_t interval;
  uint64_t base;  // set or last delivered (elapsed ms)
  TIMERPROC proc;
  UINT message = WM_TIMER;  // WM_SYSTIMER for the session's own timers
};

struct InputEvent {
  bool mouse = false;
  UINT msg = 0;  // WM_KEYDOWN ... or WM_MOUSEMOVE / WM_xBUTTONDOWN / UP
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  POINT pt = {0, 0};
  DWORD time = 0;
  HTASK forcedTask = 0;    // set once hit-testing has named the reader
  uint8_t keys[256] = {};  // key state right after the event
};

struct ModalRuleState {
  testing::Session::Rule rule;
  int used = 0;
};

struct State {
  std::mutex mu;
  std::condition_variable cv;
  HTASK owner = 0;  // who holds the baton; 0 = the harness
  std::unique_lock<std::mutex>* harnessLock = nullptr;

  HandleTable<Task> tasks{1};
  std::vector<HTASK> order;  // creation order of live tasks
  std::map<HTASK, int> exitCodes;
  HTASK lastRun = 0;
  HTASK directed = 0;
  uint64_t epoch = 0;
  // Set while readiness is worked out: hit-testing may send WM_NCHITTEST,
  // which must then be a plain call, never a task switch.
  int probing = 0;

  bool hostClock = false;
  uint64_t virtualMs = 0;
  // Counts the harness's moves of the clock; a polling task waits for the
  // next one (on the host clock too, where time moves by itself).
  uint64_t timeStep = 0;
  uint32_t startTick = 0;
  // What DOS date and time settings moved the local time by; ticks and
  // timers never see it.
  int64_t localOffsetMs = 0;
  std::chrono::steady_clock::time_point bootTime;

  std::vector<Timer> timers;
  UINT nextTimerId = 1;

  std::deque<InputEvent> input;
  uint8_t asyncKeys[256] = {};
  uint8_t asyncPressed[256] = {};
  uint8_t lastReadKeys[256] = {};
  POINT cursor = {0, 0};
  UINT dblClickTime = 500;
  struct {
    HWND hwnd = 0;
    UINT msg = 0;
    DWORD time = 0;
    POINT pt = {0, 0};
    bool valid = false;
  } lastClick;

  // Harness data.
  std::vector<ModalRuleState> rules;
  std::vector<testing::Session::ModalSeen> modalsSeen;
  // Per modal window: the rules that acted, each with the page it matched
  // by (0: the window itself).
  std::map<HWND, std::set<std::pair<size_t, HWND>>> rulesApplied;
  bool defaultModalPolicy = false;
  std::vector<testing::Session::Event> events;
  std::vector<std::string> failures;
  std::FILE* trace = nullptr;
  bool inTrace = false;
  std::string tracePath;
};

// The live session's state (null when none).
State* S();
void CreateState();
void DestroyState();

// The task of the calling thread (null on the harness thread).
Task* Self();
Task* FindTask(HTASK h);

// Harness side: take the baton for the calling (harness) thread unless it
// has it already.
class HarnessScope {
 public:
  HarnessScope();
  ~HarnessScope();
  HarnessScope(const HarnessScope&) = delete;
  HarnessScope& operator=(const HarnessScope&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  bool owns_ = false;
};

// Scheduler (harness side, baton held): runs one ready task until it gives
// control back; false when none is ready.
bool RunOne();
void RunUntilIdleLocked();
// Runs ms of time: jumping to due timers, and in 1 ms steps while a task
// polls when `pollSteps`. Stops early when `done` returns true.
bool RunSpan(uint64_t ms, bool pollSteps, const std::function<bool()>* done);
bool AnyPolling();
// A task parked by a busy poll only so that the harness gets its look.
bool AnyBusyParked();
bool AnyLiveTask();
uint64_t NextTimerDue();  // UINT64_MAX when none
void TeardownTasks();

// Task side: give the baton back and wait for it.
void SwitchOut(Task& t);
// Empty PeekMessage and Yield: let the others run once.
void YieldOnce(Task& t);
// What a busy poll costs on the virtual clock, and how long the host clock
// lets busy polls run before the harness gets a look.
constexpr uint32_t kBusyPollCostUs = 50;
constexpr uint64_t kHostLookMs = 50;
// The calling task did something a polling loop could be waiting for.
void NoteActivity();

// Clock.
uint64_t Elapsed();

// Queues.
bool HasMessage(Task& t, const Filter& f);
bool ServeSent(Task& t);
// Queues `m` for another task and waits until it has been answered (done).
void SendToTask(Task& receiver, SentMsg& m);
void TraceMessage(const char* kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void CloseTrace();
// Input for `t` at the head of the system queue that matches `f`: with
// `remove` it is read (key state taken, mouse activation done); false when
// none. *eaten tells that a read event produced no message.
bool TakeInput(Task& t, const Filter& f, bool remove, MSG* out, bool* eaten);
bool InputWaiting(Task& t, const Filter& f);

// Scripted input (harness side).
void InjectKey(uint16_t vk, bool down, bool repeat, uint16_t count);
void InjectChar(uint16_t ch);
void InjectMouse(int x, int y, UINT msg);  // WM_MOUSEMOVE, WM_xBUTTONDOWN/UP
// The key and shift state that types `ch` on a US keyboard; false when no
// key does.
bool KeyForChar(uint8_t ch, uint16_t* vk, bool* shift);

// Harness helpers.
void RecordFailure(const std::string& what);

}  // namespace win16::sched

namespace win16::modal {

// The window as a failure describes it: kind, template, caption, text,
// shown pages and every control with its id and text.
std::string Describe(const Info& info);
// Performs one rule action on the modal window (modal_actions.cpp).
void Perform(const Info& info, const testing::Session::Action& action);
// The pages (child dialogs) shown inside a modal window, nearest first.
std::vector<HWND> ShownPages(HWND window);
// The texts of the static controls shown in a window, one per line.
std::string StaticTexts(HWND window);

}  // namespace win16::modal
