// What the drawing area reads from the window and menu areas.
#include "gdi/bridge.h"

#include "internal/hooks.h"
#include "windows.h"

namespace win16::gdi {

// Answers the drawing area's questions about windows, menus and system settings by forwarding them
// to the window calls. Functions that take a window handle check it with WindowExists first, so a
// zero or stale handle gives false, zero or an empty result.
COLORREF SysColor(int index) { return ::GetSysColor(index); }

int SysMetric(int index) { return ::GetSystemMetrics(index); }

bool WindowExists(HWND hwnd) { return hwnd != 0 && win16::user::IsWindowHandle(hwnd); }

bool WindowScreenRect(HWND hwnd, RECT* r) {
  if (!WindowExists(hwnd)) return false;
  ::GetWindowRect(hwnd, r);
  return true;
}

bool ClientScreenRect(HWND hwnd, RECT* r) {
  if (!WindowExists(hwnd)) return false;
  RECT c{0, 0, 0, 0};
  ::GetClientRect(hwnd, &c);
  // The client rectangle starts at 0,0, so its right and bottom are a size. A 200 by 100 client
  // area at screen 50,80 gives 50,80,250,180.
  POINT p{0, 0};
  ::ClientToScreen(hwnd, &p);
  *r = MakeRect(p.x, p.y, p.x + c.right, p.y + c.bottom);
  return true;
}

void WindowVisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out) {
  // Cleared first, so a dead window leaves no old rectangles behind.
  out->clear();
  if (!WindowExists(hwnd)) return;
  win16::user::VisibleRects(hwnd, clientOnly, out);
}

uint32_t WindowStyle(HWND hwnd) {
  return WindowExists(hwnd) ? uint32_t(::GetWindowLong(hwnd, GWL_STYLE)) : 0;
}
uint32_t WindowExStyle(HWND hwnd) {
  return WindowExists(hwnd) ? uint32_t(::GetWindowLong(hwnd, GWL_EXSTYLE)) : 0;
}

std::string WindowTitle(HWND hwnd) {
  char buf[256] = {0};
  if (WindowExists(hwnd)) {
    int n = ::GetWindowText(hwnd, buf, int(sizeof buf));
    if (n < 0) n = 0;
    // Keeps the terminator inside the buffer; a title is cut at 255 characters.
    if (n >= int(sizeof buf)) n = int(sizeof buf) - 1;
    buf[n] = 0;
  }
  return buf;
}

bool WindowIconic(HWND hwnd) { return WindowExists(hwnd) && ::IsIconic(hwnd); }

bool WindowScroll(HWND hwnd, int bar, int* minPos, int* maxPos, int* pos) {
  *minPos = 0;
  *maxPos = 100;
  *pos = 0;
  // For a missing window the outputs keep the range 0 to 100 and position 0.
  if (!WindowExists(hwnd)) return false;
  int16_t a = 0, b = 0;
  ::GetScrollRange(hwnd, bar, &a, &b);
  *minPos = a;
  *maxPos = b;
  *pos = ::GetScrollPos(hwnd, bar);
  return true;
}

HWND ActiveWindow() { return ::GetActiveWindow(); }

bool HasMenu(HWND hwnd) { return WindowExists(hwnd) && ::GetMenu(hwnd) != 0; }

}  // namespace win16::gdi
