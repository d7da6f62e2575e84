// Shared pieces of the KOVGUI7 tests: a session with a task that keeps
// running its message loop, and a parent window that logs what its
// controls tell it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kovgui7.h"
#include "win16/testing.h"
#include "windows.h"

namespace kovguitest {

struct Command {
  WORD id;
  WORD code;
  HWND from;
};

inline std::vector<Command> g_commands;

inline LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) {
    g_commands.push_back({w, HIWORD(l), HWND(LOWORD(l))});
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// A task "HOST" whose WinMain makes a visible top-level parent window with
// `proc` and runs its message loop; tests act inside it with Run.
class HostTask {
 public:
  explicit HostTask(win16::testing::Session& s, WNDPROC proc = ParentProc,
                    const uint8_t* resources = nullptr, size_t resourceSize = 0)
      : s_(s) {
    g_commands.clear();
    task_ = s.StartTask(
        "HOST", "C:\\QORVIN\\HOST.EXE",
        [this, proc](HINSTANCE inst, HINSTANCE, char*, int) {
          instance_ = inst;
          WNDCLASS wc{};
          wc.lpfnWndProc = proc;
          wc.hInstance = inst;
          wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
          wc.lpszClassName = "KovHostParent";
          RegisterClass(&wc);
          parent_ = CreateWindow("KovHostParent", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                 500, 300, 0, 0, inst, nullptr);
          MSG m;
          while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
          }
          return 0;
        },
        "", SW_SHOWNORMAL, resources, resourceSize);
    s.RunUntilIdle();
  }
  ~HostTask() {
    if (s_.TaskRunning(task_)) {
      s_.RunInTask(task_, [] { PostQuitMessage(0); });
      s_.RunUntilIdle();
    }
  }
  void Run(const std::function<void()>& fn) {
    s_.RunInTask(task_, fn);
    s_.RunUntilIdle();
  }
  HWND parent() const { return parent_; }
  HINSTANCE instance() const { return instance_; }
  HTASK task() const { return task_; }

 private:
  win16::testing::Session& s_;
  HTASK task_ = 0;
  HWND parent_ = 0;
  HINSTANCE instance_ = 0;
};

// Screen position of a point of a window's client area.
inline POINT OnScreen(HWND h, int x, int y) {
  POINT p = {int16_t(x), int16_t(y)};
  ClientToScreen(h, &p);
  return p;
}

}  // namespace kovguitest

namespace kovguitest {

// Runs `body` as the WinMain of a new task and runs the session until the
// task has ended (modal calls inside it are answered by the session's rules).
inline void InTask(win16::testing::Session& s, const std::function<void(HINSTANCE)>& body,
                   const uint8_t* resources = nullptr, size_t resourceSize = 0) {
  HTASK t = s.StartTask(
      "RUNNER", "C:\\QORVIN\\RUNNER.EXE",
      [&](HINSTANCE hi, HINSTANCE, char*, int) {
        body(hi);
        return 0;
      },
      "", SW_SHOWNORMAL, resources, resourceSize);
  ASSERT_GE(t, 32);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

}  // namespace kovguitest
