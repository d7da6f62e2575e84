// A task of the session with a top-level window of a class of its own,
// running its message loop. Tests act in the task with Run, or with
// Command from the window's procedure (as a menu command does), where a
// loop that lets messages through can run; Command returns when that work
// has ended. One such window at a time per test program.
#pragma once

#include <functional>
#include <string>

#include "win16/testing.h"
#include "windows.h"

namespace qautiltest {

class TaskWindow {
 public:
  // `proc` (may be null) answers what the window hears besides commands.
  TaskWindow(win16::testing::Session& s, const char* name, const char* className, RECT at,
             WNDPROC proc = nullptr)
      : s_(s) {
    inner_ = proc;
    std::string exe = std::string("C:\\QORVIN\\") + name + ".EXE";
    task_ = s.StartTask(
        name, exe.c_str(), [this, className, at](HINSTANCE inst, HINSTANCE, char*, int) {
          WNDCLASS wc{};
          wc.lpfnWndProc = Proc;
          wc.hInstance = inst;
          wc.lpszClassName = className;
          RegisterClass(&wc);
          window =
              CreateWindow(className, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, at.left, at.top,
                           at.right - at.left, at.bottom - at.top, 0, 0, inst, nullptr);
          MSG m;
          while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
          }
          return 0;
        });
    s.RunUntilIdle();
  }
  ~TaskWindow() {
    Run([] { PostQuitMessage(0); });
  }
  void Run(const std::function<void()>& fn) {
    s_.RunInTask(task_, fn);
    s_.RunUntilIdle();
  }
  // Runs `fn` as the window's command, to its end: a loop in it that
  // polls busily may leave the session idle for a while before it ends.
  void Command(const std::function<void()>& fn) {
    bool ended = false;
    work_ = [&] {
      fn();
      ended = true;
    };
    Run([this] { PostMessage(window, kCommand, 0, 0); });
    s_.RunUntil([&] { return ended; }, 60000);
    work_ = nullptr;
  }
  HWND window = 0;

 protected:
  win16::testing::Session& s_;

 private:
  static constexpr UINT kCommand = WM_USER + 1;
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kCommand && work_) {
      work_();
      return 0;
    }
    return inner_ ? inner_(h, m, w, l) : DefWindowProc(h, m, w, l);
  }
  static inline std::function<void()> work_;
  static inline WNDPROC inner_ = nullptr;
  HTASK task_ = 0;
};

}  // namespace qautiltest
