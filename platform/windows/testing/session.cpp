// The harness: boots a session, starts tasks, runs the scheduler on the
// virtual (or host) clock, scripts input, keeps the event log.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/settings.h"
#include "sched/state.h"

namespace win16::testing {

using sched::HarnessScope;
using sched::S;

namespace {
// Implements the session harness as a layer over one process-wide scheduler state, reached through
// S(). The constructor creates that state and then sets up drives, shares, the program folder,
// system modules and WIN.INI; the destructor takes it down in an order that still lets failures be
// reported. In between, the calls that drive the session enter a HarnessScope and hand tasks,
// input, modal rules and spans of time to the scheduler. Failures gather in one list on the state,
// which TakeFailures empties.
Session* g_current = nullptr;
FailureReporter g_reporter = nullptr;
}  // namespace

struct Session::Impl {
  std::string root;
  // True only when the constructor made a temporary folder itself, so a folder named by the caller
  // is not deleted.
  bool removeRoot = false;
};

Session::Session(BootOptions options) : impl_(std::make_unique<Impl>()) {
  // The state is global, so a live one means another session exists; two would share tasks, clock
  // and failures.
  if (S()) {
    std::fprintf(stderr, "win16: a second session in one process\n");
    std::abort();
  }
  // Comes before the rest of the setup, which records its failures on this state.
  sched::CreateState();
  sched::State& s = *S();
  s.hostClock = options.hostClock;
  s.startTick = options.startTick;
  s.bootTime = std::chrono::steady_clock::now();
  g_current = this;

  std::string root = options.root;
  if (root.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "win16-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable copy with its own NUL.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) {
      root = buf.data();
      impl_->removeRoot = true;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(root) / "C", ec);
  impl_->root = root;

  std::vector<files::Drive> drives;
  for (const DriveMapping& d : options.extraDrives) drives.push_back({d.letter, d.hostPath});
  std::vector<files::Share> shares;
  for (const ShareMapping& m : options.shares) shares.push_back({m.unc, m.letter});
  // When this fails, the shares and system modules are skipped, so the one cause does not show up
  // as a string of failures.
  bool booted = files::Boot(root, drives);
  if (!booted)
    s.failures.push_back("the session's drives could not be set up under " + root);
  else if (!files::SetShares(shares))
    s.failures.push_back("a share names no drive of the session, or is no \\\\SERVER\\SHARE");
  if (!options.programFolder.empty()) {
    std::string host = HostPath(options.programFolder);
    if (!host.empty()) std::filesystem::create_directories(host, ec);
  }
  // The platform's system modules, at every boot.
  for (const std::string& folder : options.systemModuleFolders) {
    std::string why;
    // A folder that fails is recorded and the loop goes on with the next one.
    if (booted && !InstallModules(folder, "C:\\WINDOWS\\SYSTEM", &why)) s.failures.push_back(why);
  }
  std::string winIni = HostPath("C:\\WINDOWS\\WIN.INI");
  // Written only when missing, so a root used again keeps its settings.
  if (!winIni.empty() && !std::filesystem::exists(winIni, ec)) {
    std::filesystem::create_directories(std::filesystem::path(winIni).parent_path(), ec);
    std::ofstream(winIni) << "[windows]\r\n";
  }
  if (!Settings().traceFile.empty()) TraceMessages(Settings().traceFile);
}

Session::~Session() {
  {
    // The inner block ends this scope before TakeFailures opens its own and before the state is
    // destroyed.
    HarnessScope hs;
    // Runs before the reporter loop below, so a failure recorded while the tasks end is still
    // reported.
    sched::TeardownTasks();
    user::ClipboardOnSessionEnded();
    user::SystemOnSessionEnded();
    shell::RegistryOnSessionEnded();
    sched::CloseTrace();
  }
  // What no test took fails the test that leaves it.
  if (g_reporter)
    for (const std::string& f : TakeFailures()) g_reporter(f);
  // The state goes after this and after the reporting, because TakeFailures reads its list through
  // S().
  files::Shutdown();
  g_current = nullptr;
  sched::DestroyState();
  if (impl_->removeRoot) {
    std::error_code ec;
    std::filesystem::remove_all(impl_->root, ec);
  }
}

std::string Session::Root() const { return impl_->root; }

std::string Session::HostPath(const std::string& dosPath) const {
  return files::DosToHostPath(dosPath);
}

HTASK Session::StartTask(const std::string& moduleName, const std::string& dosPath, EntryFn entry,
                         const std::string& commandLine, int showCommand, const uint8_t* resources,
                         size_t resourceSize) {
  HarnessScope hs;
  HINSTANCE instance = 0, prev = 0;
  // Fills in both instance handles; prev is what the new task's WinMain gets as hPrevInstance.
  HMODULE module =
      kernel::RegisterProgramModule(moduleName, dosPath, resources, resourceSize, &instance, &prev);
  if (!module) return 0;
  sched::TaskStart start;
  start.module = module;
  start.instance = instance;
  start.prevInstance = prev;
  start.commandLine = commandLine;
  start.showCommand = uint16_t(showCommand);
  start.entry = std::move(entry);
  return sched::CreateTask(std::move(start));
}

HTASK Session::StartProgram(const std::string& dosPath, const std::string& commandLine,
                            int showCommand) {
  HarnessScope hs;
  return kernel::StartProgram(dosPath, commandLine, uint16_t(showCommand));
}

bool Session::TaskRunning(HTASK task) const { return sched::IsTask(task); }

int Session::ExitCode(HTASK task) const {
  sched::State& s = *S();
  // -1 stands for a running task and also for a handle with no recorded exit code, so TaskRunning
  // is needed to tell them apart.
  if (sched::IsTask(task)) return -1;
  auto it = s.exitCodes.find(task);
  return it == s.exitCodes.end() ? -1 : it->second;
}

void Session::RunInTask(HTASK task, const std::function<void()>& fn) {
  HarnessScope hs;
  sched::Task* t = sched::FindTask(task);
  if (!t || t->dead) {
    sched::RecordFailure("RunInTask: task " + std::to_string(task) + " is not running");
    return;
  }
  // A task that asks for itself runs fn directly, as it cannot wait for itself to answer a sent
  // message.
  if (t == sched::Self()) {
    fn();
    return;
  }
  // Lives on this stack frame; its done flag is read after SendToTask returns and tells whether fn
  // ran.
  sched::SentMsg m;
  m.fn = fn;
  sched::SendToTask(*t, m);
  if (!m.done) sched::RecordFailure("RunInTask: task " + std::to_string(task) + " never ran it");
}

void Session::RunUntilIdle() {
  HarnessScope hs;
  sched::RunUntilIdleLocked();
}

void Session::Advance(uint32_t ms) {
  HarnessScope hs;
  sched::RunSpan(ms, false, nullptr);
}

void Session::RunFor(uint32_t ms) {
  HarnessScope hs;
  sched::RunSpan(ms, true, nullptr);
}

bool Session::RunUntil(const std::function<bool()>& done, uint32_t deadlineMs) {
  HarnessScope hs;
  // Passes the condition by address, where Advance and RunFor pass null and so have nothing to
  // stop them early.
  if (sched::RunSpan(deadlineMs, true, &done)) return true;
  // Recorded as well as returned, so a test that ignores the result still fails.
  sched::RecordFailure("RunUntil: condition not met within " + std::to_string(deadlineMs) + " ms");
  return false;
}

uint32_t Session::Now() const { return sched::Ticks(); }

void Session::RunHostLoop(const std::function<bool()>& keepGoing) {
  // Does nothing when called from inside a task: the loop runs the tasks and so belongs to the
  // harness thread.
  if (sched::Self()) return;
  HarnessScope hs;
  sched::State& s = *S();
  for (;;) {
    sched::RunUntilIdleLocked();
    if (!sched::AnyLiveTask()) return;
    // A null keepGoing leaves the end of the last task as the only way out.
    if (keepGoing && !keepGoing()) return;
    uint64_t now = sched::Elapsed();
    uint64_t wait = sched::kHostLookMs;  // keepGoing gets a look now and then
    if (sched::AnyBusyParked()) {
      wait = 0;  // parked only for this look: no sleep
    } else if (sched::AnyPolling()) {
      wait = 1;
    } else {
      uint64_t due = sched::NextTimerDue();
      // With now at 1000, a timer due at 1005 gives a wait of 5 ms or kHostLookMs, whichever is
      // less. An overdue timer gives 0, which also avoids a wrapped subtraction; with no timer the
      // wait stays kHostLookMs.
      if (due != UINT64_MAX) wait = due > now ? std::min<uint64_t>(due - now, wait) : 0;
    }
    ++s.timeStep;
    if (!s.hostClock) {
      // Moves by at least 1 ms even when the wait is 0, so virtual time advances on each pass.
      s.virtualMs += wait ? wait : 1;
      continue;
    }
    if (wait == 0) continue;
    // Sleep without the baton.
    s.harnessLock->unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    // Taken back before the next pass touches the scheduler's state again.
    s.harnessLock->lock();
  }
}

void Session::KeyDown(uint16_t vk, bool repeat, uint16_t count) {
  HarnessScope hs;
  sched::InjectKey(vk, true, repeat, count);
}

void Session::KeyUp(uint16_t vk) {
  HarnessScope hs;
  sched::InjectKey(vk, false, false, 1);
}

void Session::Char(uint16_t ch) {
  HarnessScope hs;
  sched::InjectChar(ch);
}

void Session::TypeText(const std::string& ansi) {
  HarnessScope hs;
  sched::State& s = *S();
  for (char c : ansi) {
    uint16_t vk;
    bool shift;
    if (!sched::KeyForChar(uint8_t(c), &vk, &shift)) {
      // A character without a key goes in as a bare character. The cast matters where char is
      // signed: 0xE9 stays 0x00E9 instead of widening to 0xFFE9.
      sched::InjectChar(uint8_t(c));
      continue;
    }
    // Bit 0 is the Caps Lock toggle. While it is on, letters need the opposite Shift state to come
    // out as written; digits and punctuation are not affected.
    if (vk >= 'A' && vk <= 'Z' && (s.asyncKeys[VK_CAPITAL] & 0x01)) shift = !shift;
    // Bit 7 means the key is held. Shift is changed around the one key and then put back, so a
    // Shift the test holds down survives: typing an unshifted character then sends Shift up, key
    // down, key up, Shift down.
    bool shiftDown = (s.asyncKeys[VK_SHIFT] & 0x80) != 0;
    if (shift && !shiftDown) sched::InjectKey(VK_SHIFT, true, false, 1);
    if (!shift && shiftDown) sched::InjectKey(VK_SHIFT, false, false, 1);
    sched::InjectKey(vk, true, false, 1);
    sched::InjectKey(vk, false, false, 1);
    if (shift && !shiftDown) sched::InjectKey(VK_SHIFT, false, false, 1);
    if (!shift && shiftDown) sched::InjectKey(VK_SHIFT, true, false, 1);
  }
}

void Session::MouseMove(int x, int y) {
  HarnessScope hs;
  sched::InjectMouse(x, y, WM_MOUSEMOVE);
}

namespace {
UINT ButtonMsg(int button, bool down) {
  switch (button) {
    case 1:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case 2:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    // Any number other than 1 or 2 counts as the left button.
    default:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  }
}
}  // namespace

void Session::MouseDown(int x, int y, int button) {
  HarnessScope hs;
  sched::InjectMouse(x, y, ButtonMsg(button, true));
}

void Session::MouseUp(int x, int y, int button) {
  HarnessScope hs;
  sched::InjectMouse(x, y, ButtonMsg(button, false));
}

void Session::AddRule(Rule rule) {
  HarnessScope hs;
  S()->rules.push_back(sched::ModalRuleState{std::move(rule), 0});
}

void Session::ClearRules() {
  HarnessScope hs;
  S()->rules.clear();
  // Goes together with the rules, so no record of an applied rule outlives them.
  S()->rulesApplied.clear();
}

void Session::AnswerMessageBox(const std::string& textContains, int button) {
  Rule r;
  r.textContains = textContains;
  // Keeps the rule off dialogs whose static text happens to contain the same words. As times stays
  // 0, it answers each matching box, not just the first.
  r.messageBoxOnly = true;
  r.actions.push_back(Action{Action::Type::Press, button, ""});
  AddRule(std::move(r));
}

const std::vector<Session::ModalSeen>& Session::ModalsSeen() const { return S()->modalsSeen; }

void Session::UseDefaultModalPolicy(bool on) { S()->defaultModalPolicy = on; }

const std::vector<Session::Event>& Session::Events() const { return S()->events; }

bool Session::SetClipboardText(const std::string& ansi) {
  HarnessScope hs;
  return user::SeedClipboardText(ansi);
}

std::string Session::ClipboardText() const {
  HarnessScope hs;
  return user::ClipboardTextNow();
}

Session::CaretState Session::Caret() const {
  HarnessScope hs;
  CaretState c{};
  POINT pos{0, 0};
  user::CaretNow(&c.window, &pos, &c.width, &c.height, &c.shown);
  c.x = pos.x;
  c.y = pos.y;
  return c;
}

bool Session::DropFiles(HWND window, const std::vector<std::string>& dosPaths) {
  HarnessScope hs;
  return shell::DropFiles(window, dosPaths);
}

// Refers to the live list: it grows with new failures and is emptied by TakeFailures, so copy it
// to keep it.
const std::vector<std::string>& Session::Failures() const { return S()->failures; }

std::vector<std::string> Session::TakeFailures() {
  HarnessScope hs;
  std::vector<std::string> taken;
  // The swap empties the session's list as it hands it over, so a failure taken when a test ends
  // is not reported again by the destructor.
  taken.swap(S()->failures);
  return taken;
}

bool Session::Screenshot(const std::string& hostPngPath, HWND hwnd) const {
  HarnessScope hs;
  return gdi::SaveScreenshot(hostPngPath, hwnd);
}

void Session::TraceMessages(const std::string& hostPath) {
  HarnessScope hs;
  // Closes the current trace before the path changes, so the old file does not go on under the new
  // setting.
  sched::CloseTrace();
  Settings().traceFile = hostPath;
}

Session* Current() { return g_current; }

void SetFailureReporter(FailureReporter reporter) { g_reporter = reporter; }

void LogEvent(const std::string& kind, const std::string& detail) {
  sched::State* s = S();
  // Without a session the event is dropped, so callers need no check of their own.
  if (!s) return;
  s->events.push_back(Session::Event{sched::Ticks(), kind, detail});
}

}  // namespace win16::testing

namespace win16::sched {
void EndAllTasks() {
  State* s = S();
  if (!s) return;
  Task* self = Self();
  // The same unwind as the session's end; the scheduler runs each of them
  // to its end (a task to unwind counts as ready).
  for (HTASK h : s->order) {
    Task* t = FindTask(h);
    // Only marks the task; the unwinding happens when the scheduler next runs it.
    if (t && t != self && !t->dead) t->unwind = true;
  }
  // The calling task is left out of the loop and ended last, once the others are marked. On the
  // harness thread there is no current task, so the call only marks.
  if (self) EndCurrentTask(0);
}

void RecordFailure(const std::string& what) {
  State* s = S();
  if (!s) return;
  // Stored before the picture is tried, so the failure counts whether or not a screenshot is
  // wanted or succeeds.
  s->failures.push_back(what);
  // A picture of the screen at the moment of the failure, when asked for
  // (./run test sets the folder).
  const char* dir = std::getenv("WIN16_FAILURE_SHOTS");
  if (!dir || !*dir) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Numbered apart from failures(): TakeFailures empties that list.
  static unsigned shots = 0;
  // The process id keeps test programs that share the folder apart: the first shot of process 4711
  // is failure-4711-1.png.
  std::string path = std::string(dir) + "/failure-" + std::to_string(getpid()) + "-" +
                     std::to_string(++shots) + ".png";
  if (gdi::SaveScreenshot(path, 0))
    std::fprintf(stderr, "session failure: %s (screen: %s)\n", what.c_str(), path.c_str());
}
}  // namespace win16::sched
