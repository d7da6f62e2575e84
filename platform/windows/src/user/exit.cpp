// ExitWindows: the end-of-session protocol. Every top-level window is asked
// (WM_QUERYENDSESSION) and told the outcome (WM_ENDSESSION); when all
// agree the session's tasks end. The host machine is never touched.
#include <cstdio>
#include <vector>

#include "user/internal.h"
#include "win16/testing.h"

namespace win16::user {
namespace {
bool g_ending = false;  // a call is running: a nested one refuses

// Also undone when the session's end unwinds the caller mid-question.
struct Ending {
  Ending() { g_ending = true; }
  ~Ending() { g_ending = false; }
};
}  // namespace
}  // namespace win16::user

using namespace win16::user;

BOOL ExitWindows(DWORD code, UINT) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(code));
  win16::testing::LogEvent("exitwindows", text);
  if (g_ending) return FALSE;
  bool agreed = true;
  {
    Ending ending;
    std::vector<HWND> tops;
    for (HWND h : W(Desktop())->children)
      if (W(h) && !W(h)->destroying) tops.push_back(h);
    std::vector<HWND> asked;
    for (HWND h : tops) {
      if (!W(h)) continue;  // gone while another answered
      asked.push_back(h);
      if (!Send(h, WM_QUERYENDSESSION, 0, 0)) {
        agreed = false;
        break;
      }
    }
    for (HWND h : asked) Send(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
  }
  if (!agreed) return FALSE;
  win16::sched::EndAllTasks();  // does not return inside a task
  return TRUE;
}
