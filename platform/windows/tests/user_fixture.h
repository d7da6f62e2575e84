// Shared helpers of the window manager tests: a window procedure that logs
// what it receives, and running a body inside a task.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

inline std::vector<Logged> g_log;

inline LRESULT LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam, lParam});
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The messages of `only` that were logged, in order, as (hwnd, msg) pairs.
inline std::vector<std::pair<HWND, UINT>> Seen(const std::vector<UINT>& only) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const Logged& l : g_log)
    for (UINT m : only)
      if (l.msg == m) out.push_back({l.hwnd, l.msg});
  return out;
}

inline ATOM RegisterLogClass(HINSTANCE hi, const char* name, int wndExtra = 0, int clsExtra = 0,
                             WNDPROC proc = LogProc, UINT style = 0) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = int16_t(wndExtra);
  wc.cbClsExtra = int16_t(clsExtra);
  wc.hInstance = hi;
  wc.hbrBackground = COLOR_WINDOW + 1;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

// Runs `body` inside a new task of program `module` and runs the session
// until that task has ended.
inline void InTask(win16::testing::Session& s, const std::string& module,
                   const std::function<void(HINSTANCE)>& body) {
  HTASK t = s.StartTask(module, "C:\\" + module + ".EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    body(hi);
    return 0;
  });
  ASSERT_GE(t, 32);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

// Delivers everything the task has waiting, WM_PAINT included.
inline void Pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
}

}  // namespace usertest
