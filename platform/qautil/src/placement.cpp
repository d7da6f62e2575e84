// Centering a window on another one or on the screen.
#include "qautil.h"

QAUTIL_API BOOL QAutilCenterWindow(HWND window, HWND over) {
  if (!IsWindow(window) || (over && !IsWindow(over))) return FALSE;
  RECT own, around;
  GetWindowRect(window, &own);
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (over) {
    GetWindowRect(over, &around);
  } else {
    around = RECT{0, 0, int16_t(screenWidth), int16_t(screenHeight)};
  }
  int width = own.right - own.left, height = own.bottom - own.top;
  int x = (around.left + around.right - width) / 2;
  int y = (around.top + around.bottom - height) / 2;
  // Kept on the screen; a window larger than the screen shows its top left.
  if (x + width > screenWidth) x = screenWidth - width;
  if (y + height > screenHeight) y = screenHeight - height;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // A child is placed in its parent's client coordinates.
  POINT at = {int16_t(x), int16_t(y)};
  HWND parent = (GetWindowLong(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : 0;
  if (parent) ScreenToClient(parent, &at);
  return SetWindowPos(window, 0, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
