// The window that holds a window: a top-level window, or a child with a
// full caption (an MDI child, a captioned dialog inside another window).
// Screen capture and the window, control and menu automation work on it.
#include "runtime.h"

namespace {
// No session nests windows this deep; the bound only guards the walk.
constexpr int kMaxDepth = 1000;
}  // namespace

BOOL IsOwningWindow(HWND window) {
  auto style = DWORD(GetWindowLong(window, GWL_STYLE));
  return (style & WS_CHILD) == 0 || (style & WS_CAPTION) == WS_CAPTION;
}

HWND FindOwningDialog(HWND window) {
  if (window == 0) window = GetActiveWindow();
  for (int depth = 0; window != 0 && depth < kMaxDepth; ++depth) {
    if (!IsWindow(window)) return 0;
    if (IsOwningWindow(window)) return window;
    window = GetParent(window);
  }
  return 0;
}
