// What the drawing area reads from the window and menu areas. The calls are
// weak so that drawing on memory DCs and the screen works in a session
// built without those areas (a default colour scheme and metrics then).
#include "gdi/bridge.h"

#include "internal/hooks.h"
#include "windows.h"

COLORREF GetSysColor(int nIndex) __attribute__((weak));
int GetSystemMetrics(int nIndex) __attribute__((weak));
void GetWindowRect(HWND hwnd, RECT* lprc) __attribute__((weak));
void GetClientRect(HWND hwnd, RECT* lprc) __attribute__((weak));
void ClientToScreen(HWND hwnd, POINT* lppt) __attribute__((weak));
LPARAM GetWindowLong(HWND hwnd, int nOffset) __attribute__((weak));
int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax) __attribute__((weak));
BOOL IsIconic(HWND hwnd) __attribute__((weak));
BOOL IsWindowVisible(HWND hwnd) __attribute__((weak));
void GetScrollRange(HWND hwnd, int fnBar, LPINT lpnMinPos, LPINT lpnMaxPos) __attribute__((weak));
int GetScrollPos(HWND hwnd, int fnBar) __attribute__((weak));
HWND GetActiveWindow() __attribute__((weak));
HMENU GetMenu(HWND hwnd) __attribute__((weak));
int GetMenuItemCount(HMENU hMenu) __attribute__((weak));
UINT GetMenuState(HMENU hMenu, UINT idItem, UINT flags) __attribute__((weak));
int GetMenuString(HMENU hMenu, UINT idItem, LPSTR buffer, int size, UINT flags)
    __attribute__((weak));

namespace win16::user {
bool IsWindowHandle(HWND hwnd) __attribute__((weak));
void VisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out) __attribute__((weak));
}  // namespace win16::user

namespace win16::gdi {

COLORREF SysColor(int index) {
  // The default scheme, for sessions without the window area.
  static const COLORREF kDefault[21] = {RGB(192, 192, 192), RGB(192, 192, 192), RGB(0, 0, 128),
                                        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                        RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
                                        RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
                                        RGB(192, 192, 192), RGB(0, 0, 128),     RGB(255, 255, 255),
                                        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128),
                                        RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255)};
  if (&::GetSysColor) return ::GetSysColor(index);
  return index >= 0 && index < 21 ? kDefault[index] : RGB(0, 0, 0);
}

int SysMetric(int index) {
  if (&::GetSystemMetrics) return ::GetSystemMetrics(index);
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CYMENU:
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    default:
      return 0;
  }
}

bool WindowExists(HWND hwnd) {
  return hwnd != 0 && &win16::user::IsWindowHandle && win16::user::IsWindowHandle(hwnd) &&
         &::GetWindowRect;
}

bool WindowScreenRect(HWND hwnd, RECT* r) {
  if (!WindowExists(hwnd)) return false;
  ::GetWindowRect(hwnd, r);
  return true;
}

bool ClientScreenRect(HWND hwnd, RECT* r) {
  if (!WindowExists(hwnd) || !&::GetClientRect || !&::ClientToScreen) return false;
  RECT c{0, 0, 0, 0};
  ::GetClientRect(hwnd, &c);
  POINT p{0, 0};
  ::ClientToScreen(hwnd, &p);
  *r = MakeRect(p.x, p.y, p.x + c.right, p.y + c.bottom);
  return true;
}

void WindowVisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out) {
  out->clear();
  if (!WindowExists(hwnd) || !&win16::user::VisibleRects) return;
  win16::user::VisibleRects(hwnd, clientOnly, out);
}

uint32_t WindowStyle(HWND hwnd) {
  return WindowExists(hwnd) && &::GetWindowLong ? uint32_t(::GetWindowLong(hwnd, GWL_STYLE)) : 0;
}
uint32_t WindowExStyle(HWND hwnd) {
  return WindowExists(hwnd) && &::GetWindowLong ? uint32_t(::GetWindowLong(hwnd, GWL_EXSTYLE)) : 0;
}

std::string WindowTitle(HWND hwnd) {
  char buf[256] = {0};
  if (WindowExists(hwnd) && &::GetWindowText) {
    int n = ::GetWindowText(hwnd, buf, int(sizeof buf));
    if (n < 0) n = 0;
    if (n >= int(sizeof buf)) n = int(sizeof buf) - 1;
    buf[n] = 0;
  }
  return buf;
}

bool WindowIconic(HWND hwnd) { return WindowExists(hwnd) && &::IsIconic && ::IsIconic(hwnd); }

bool WindowScroll(HWND hwnd, int bar, int* minPos, int* maxPos, int* pos) {
  *minPos = 0;
  *maxPos = 100;
  *pos = 0;
  if (!WindowExists(hwnd) || !&::GetScrollRange || !&::GetScrollPos) return false;
  int16_t a = 0, b = 0;
  ::GetScrollRange(hwnd, bar, &a, &b);
  *minPos = a;
  *maxPos = b;
  *pos = ::GetScrollPos(hwnd, bar);
  return true;
}

HWND ActiveWindow() { return &::GetActiveWindow ? ::GetActiveWindow() : 0; }

std::vector<MenuBarItem> MenuBarItems(HWND hwnd) {
  std::vector<MenuBarItem> items;
  if (!WindowExists(hwnd) || !&::GetMenu || !&::GetMenuItemCount || !&::GetMenuString ||
      !&::GetMenuState)
    return items;
  HMENU menu = ::GetMenu(hwnd);
  if (!menu) return items;
  int n = ::GetMenuItemCount(menu);
  for (int i = 0; i < n && i < 64; ++i) {
    MenuBarItem it;
    char buf[128] = {0};
    int len = ::GetMenuString(menu, UINT(i), buf, int(sizeof buf), MF_BYPOSITION);
    if (len < 0) len = 0;
    if (len >= int(sizeof buf)) len = int(sizeof buf) - 1;
    buf[len] = 0;
    it.text = buf;
    it.state = ::GetMenuState(menu, UINT(i), MF_BYPOSITION);
    items.push_back(it);
  }
  return items;
}

bool HasMenu(HWND hwnd) { return WindowExists(hwnd) && &::GetMenu && ::GetMenu(hwnd) != 0; }

}  // namespace win16::gdi
