// The headless session harness: boots a session in a folder, starts tasks,
// runs the message loops on a virtual clock, feeds scripted input, answers
// modal windows by rules and takes screenshots. Used by tests and by the
// launcher (which runs the same session on the host clock).
//
// Threading: the harness functions are called from the test's own thread
// (the "harness thread"), never from inside a task, except RunInTask.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace win16::testing {

struct DriveMapping {
  char letter;           // 'D'
  std::string hostPath;  // existing host folder
};

struct BootOptions {
  // Host folder that becomes the session root; empty = a fresh temporary
  // folder that is removed when the session ends.
  std::string root;
  std::vector<DriveMapping> extraDrives;     // C: is always root/C
  bool hostClock = false;                    // main job: real time; tests: virtual
  uint32_t startTick = 0;                    // first GetTickCount value
  std::string programFolder = "C:\\QORVIN";  // where programs are installed
  // Host folders whose module files are installed into C:\WINDOWS\SYSTEM at
  // boot; the default is the platform's own (the build's system-module
  // folder). A test adds a folder of its own test modules here, so that
  // they never mix with the real ones; a test that needs one absent deletes
  // it from C:\WINDOWS\SYSTEM after boot.
  std::vector<std::string> systemModuleFolders = {DefaultSystemModuleFolder()};
};

// One session per process. Boot creates the root layout (C:\WINDOWS,
// C:\WINDOWS\SYSTEM, the program folder, win.ini) when missing and installs
// the system modules. A root that cannot be set up is a failure, and then
// nothing is written (HostPath gives "").
class Session {
 public:
  explicit Session(BootOptions options = {});
  ~Session();  // ends every task, then the session
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Host path of the root and of a DOS path inside the session.
  std::string Root() const;
  std::string HostPath(const std::string& dosPath) const;

  // ---- tasks
  // Starts a task that runs `entry` as its WinMain, as an instance of a
  // program module named `moduleName` whose file is `dosPath` (registered
  // on first use: a second task with the same module name is a second
  // instance, hPrevInstance set). `resources` are the module's compiled
  // resources (may be null). The task is ready; it runs at the next Run*.
  using EntryFn = std::function<int(HINSTANCE, HINSTANCE, char*, int)>;
  HTASK StartTask(const std::string& moduleName, const std::string& dosPath, EntryFn entry,
                  const std::string& commandLine = "", int showCommand = SW_SHOWNORMAL,
                  const uint8_t* resources = nullptr, size_t resourceSize = 0);
  // Starts an installed program file (like WinExec); returns the task or 0.
  HTASK StartProgram(const std::string& dosPath, const std::string& commandLine = "",
                     int showCommand = SW_SHOWNORMAL);
  bool TaskRunning(HTASK task) const;
  // WinMain's result once the task has ended; -1 while it runs.
  int ExitCode(HTASK task) const;
  // Runs `fn` inside the task (between two of its messages, as if sent to
  // it) and returns when it has run. The task must be waiting for messages.
  void RunInTask(HTASK task, const std::function<void()>& fn);

  // ---- running (virtual clock)
  // Runs until no task is ready and no message other than a timer waits.
  // Never moves the clock.
  void RunUntilIdle();
  // Moves the clock by ms, delivering what falls due, then runs until idle.
  void Advance(uint32_t ms);
  // Runs for ms of virtual time: when idle the clock jumps to the next
  // timer; while a task polls it moves in 1 ms steps.
  void RunFor(uint32_t ms);
  // As RunFor until `done` is true; reaching `deadlineMs` fails the test
  // (returns false and records a failure).
  bool RunUntil(const std::function<bool()>& done, uint32_t deadlineMs);
  uint32_t Now() const;  // GetTickCount
  // Main job (host clock): runs until every task has ended or `keepGoing`
  // returns false; `keepGoing` is called each time the session is idle.
  void RunHostLoop(const std::function<bool()>& keepGoing);

  // ---- scripted input (queued as hardware input, routed when read)
  void KeyDown(uint16_t vk, bool repeat = false, uint16_t count = 1);
  void KeyUp(uint16_t vk);
  void Char(uint16_t ch);
  void TypeText(const std::string& ansi);        // WM_KEYDOWN/CHAR/KEYUP per char
  void MouseMove(int x, int y);                  // screen coordinates
  void MouseDown(int x, int y, int button = 0);  // 0 left, 1 right, 2 middle
  void MouseUp(int x, int y, int button = 0);

  // ---- modal rules
  struct Action {
    enum class Type { SetText, Check, Uncheck, Choose, Press } type;
    int controlId = 0;  // Press: the button id (IDOK, IDYES, ...)
    std::string text;   // SetText, Choose (item text)
  };
  struct Rule {
    int dialogId = -1;         // match a dialog template id, -1 = any
    std::string caption;       // match the caption exactly, empty = any
    std::string textContains;  // message box text contains, empty = any
    bool messageBoxOnly = false;
    std::vector<Action> actions;  // performed in order
    int times = 0;                // how often the rule may fire; 0 = always
  };
  void AddRule(Rule rule);
  void ClearRules();
  // Shorthand: a message box whose text contains `text` is answered with
  // `button`.
  void AnswerMessageBox(const std::string& textContains, int button);
  // Every modal window that appeared, in order (for assertions).
  struct ModalSeen {
    std::string kind;  // "dialog", "messagebox", "menu", "commondialog"
    int templateId;
    std::string caption;
    std::string text;
    UINT style;
    bool answered;
  };
  const std::vector<ModalSeen>& ModalsSeen() const;
  // Main job: no rules; message boxes go to standard error and take their
  // default button, dialogs are cancelled.
  void UseDefaultModalPolicy(bool on);

  // ---- event log (what has no screen)
  struct Event {
    uint32_t tick;
    std::string kind;  // "winhelp", "beep", "print", "sound", "exitwindows", "winexec", ...
    std::string detail;
  };
  const std::vector<Event>& Events() const;

  // ---- failures recorded by the session (unanswered modal windows,
  // deadlines); a test asserts that this is empty.
  const std::vector<std::string>& Failures() const;

  // ---- screenshots and trace
  bool Screenshot(const std::string& hostPngPath, HWND hwnd = 0) const;
  void TraceMessages(const std::string& hostPath);  // empty path turns it off

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The session the harness runs (null when none).
Session* Current();

// Appends to the event log; any area may call it.
void LogEvent(const std::string& kind, const std::string& detail);

}  // namespace win16::testing
