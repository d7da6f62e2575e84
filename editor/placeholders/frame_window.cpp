// Frame window and menus. Minimum: DefFrameProc plus the command-line
// hand-off, the token-help file name, WM_SIZE (the MDI client's size and
// the minimised flag), WM_TIMER (handed to the current view's window when
// it has the focus) and WM_DESTROY (blink time back, timer 1 killed,
// autosave files deleted, quit posted). LoadMenus loads nothing yet.
#include "wbedit.h"

LRESULT FrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  if (msg == UM_OPENCMDLINE) return OnOpenCommandLine(lParam);
  if (a.helpFileMessage != 0 && msg == a.helpFileMessage) return OnTokenHelpFileName(lParam);
  switch (msg) {
    case WM_SIZE:
      a.frameMinimised = wParam == SIZE_MINIMIZED;
      if (a.mdiClient && wParam != SIZE_MINIMIZED)
        MoveWindow(a.mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_COMMAND:
      if (a.frameMinimised) return 0;
      break;
    case WM_TIMER:
      if (!a.mouseDrag && a.currentView && a.currentView->window &&
          GetFocus() == a.currentView->window)
        SendMessage(a.currentView->window, WM_TIMER, wParam, lParam);
      return 0;
    case WM_DESTROY:
      SetCaretBlinkTime(a.blinkTime);
      KillTimer(hwnd, 1);
      DeleteAutosaveFiles();
      PostQuitMessage(0);
      return 0;
  }
  return DefFrameProc(hwnd, a.mdiClient, msg, wParam, lParam);
}

void LoadMenus() {}
