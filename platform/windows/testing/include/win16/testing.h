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

struct ShareMapping {
  std::string unc;  // \\SERVER\SHARE, any case
  char letter;      // a drive of the session: 'C' or one of extraDrives
};

struct BootOptions {
  // Host folder that becomes the session root; empty = a fresh temporary
  // folder that is removed when the session ends.
  std::string root;
  std::vector<DriveMapping> extraDrives;     // C: is always root/C
  std::vector<ShareMapping> shares;          // network names of drives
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
  // Actions find their control among the modal window's descendants: on
  // the shown page of a sheet first, then outside the pages, then on a
  // hidden page. Check on an auto radio button clicks it (the rest of its
  // group is cleared); Check and Uncheck click an auto check box until it
  // is in that state; other buttons get the state and BN_CLICKED. Choose
  // takes the list or combo item whose text matches (case-insensitive;
  // exactly, else the first that starts with it): in a list that selects
  // several it is clicked, so that it alone is selected with the caret on
  // it; the control's parent hears LBN_SELCHANGE or CBN_SELCHANGE once.
  // Press sends the button's command to its parent (the modal window when
  // there is no such button). A control or item that is not there records
  // a failure. Call runs `call` inside the modal window's task with the
  // modal window's handle, for what the other actions cannot do.
  struct Action {
    enum class Type { SetText, Check, Uncheck, Choose, Press, Call } type;
    int controlId = 0;                         // Press: the button id (IDOK, IDYES, ...)
    std::string text = "";                     // SetText, Choose (item text)
    std::function<void(HWND)> call = nullptr;  // Call (initialised: brace lists may stop at text)
  };
  // A rule acts once per appearance of its window, or of the page it
  // matched by: a page shown later in the same window is looked at again,
  // so one rule per page answers a sheet.
  struct Rule {
    int dialogId = -1;         // the modal window's template id or that of a page
                               // (a child dialog from a template) shown in it; -1 = any
    std::string caption;       // match the caption exactly, empty = any
    std::string textContains;  // the message box text, or the texts of the
                               // dialog's static controls, contains; empty = any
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
    std::string text;  // message box text; a dialog's static texts, one per line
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

  // ---- clipboard
  // Puts `ansi` on the clipboard as CF_TEXT, as another program would
  // (the owner gets WM_DESTROYCLIPBOARD); false while a task has the
  // clipboard open. ClipboardText gives CF_TEXT up to its NUL or the
  // block's end, empty when there is none.
  bool SetClipboardText(const std::string& ansi);
  std::string ClipboardText() const;

  // ---- caret
  // The session's caret: its window (0 when there is none), position in
  // that window's client coordinates, size, and whether it is shown.
  struct CaretState {
    HWND window;
    int x, y, width, height;
    bool shown;
  };
  CaretState Caret() const;

  // ---- dropped files
  // Drops files on `window` as the file manager does: WM_DROPFILES is
  // posted, with a drop block (win16/shell.h) holding the paths fully
  // qualified and in ANSI, to `window` or its nearest ancestor with
  // WS_EX_ACCEPTFILES; the point is the middle of `window`. False, and
  // nothing posted, when no such window is there or a path cannot be
  // qualified.
  bool DropFiles(HWND window, const std::vector<std::string>& dosPaths);

  // ---- failures recorded by the session: an unanswered modal window, a
  // missed RunUntil deadline, a RunInTask that never ran, a task ended by
  // an exception. Each test program fails the running test for every
  // failure still held when the session ends or the test ends (see
  // SetFailureReporter); a test that provokes one on purpose takes it.
  const std::vector<std::string>& Failures() const;
  // Returns the failures recorded so far and clears them.
  std::vector<std::string> TakeFailures();

  // ---- screenshots and trace
  bool Screenshot(const std::string& hostPngPath, HWND hwnd = 0) const;
  void TraceMessages(const std::string& hostPath);  // empty path turns it off

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The session the harness runs (null when none).
Session* Current();

// Receives each failure that a session still holds when it ends, on the
// harness thread; the test programs' main sets one that fails the running
// test. Null (the launcher) leaves them in Failures() only.
using FailureReporter = void (*)(const std::string& failure);
void SetFailureReporter(FailureReporter reporter);

// Appends to the event log; any area may call it.
void LogEvent(const std::string& kind, const std::string& detail);

}  // namespace win16::testing
