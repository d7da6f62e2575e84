// Status bar and toolbar. Minimum: the status window class's procedure is
// DefWindowProc and there is no bar to lay out; a status message is only
// kept (in Placeholders().statusText), with the blank the bar puts first;
// with no toolbar, no toolbar command is carried out; the key function
// `toggle_status` changes nothing and returns 0.
#include "wbedit.h"

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RelayoutBars() {}

void ShowStatusText(const char* text, int) {
  char* out = Placeholders().statusText;
  out[0] = ' ';
  lstrcpyn(out + 1, text ? text : "", 255);
}

void ShowStatusMessage(UINT id, int now) { ShowStatusText(GetResString(id), now); }

void ClearStatusMessage() { Placeholders().statusText[0] = 0; }

int ToolbarCommand(UINT) { return 0; }

int toggle_status() { return 0; }
