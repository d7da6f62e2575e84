// The status bar: the GUI library's status control, subclassed so that each
// paint shows the cursor position and indicators of the current view, or a
// message once; the switch that makes and drops it.
#include <cstring>

#include "wbedit.h"

namespace {

// The frame's client width (0 without a frame).
int FrameClientWidth() {
  RECT rc{};
  if (App().frame) GetClientRect(App().frame, &rc);
  return rc.right - rc.left;
}

void PutAt(char* text, int column, UINT id) {
  const char* s = GetResString(id);
  size_t n = std::strlen(s);
  if (column + int(n) > kStatusChars) n = size_t(kStatusChars - column);
  std::memcpy(text + column, s, n);
}

void RefreshStatusBar(BOOL erase) {
  HWND bar = App().statusBar;
  if (!bar) return;
  InvalidateRect(bar, nullptr, erase);
  UpdateWindow(bar);
}

void SetStatusCheck(UINT state) {
  if (App().documentMenu) CheckMenuItem(App().documentMenu, IDM_STATUSBAR, state);
}

}  // namespace

int IndicatorColumn(int frameWidth, int charWidth) {
  int n = charWidth > 0 ? (frameWidth - 5) / charWidth - 15 : kMinIndicatorColumn;
  if (n < kMinIndicatorColumn) n = kMinIndicatorColumn;
  if (n > kMaxIndicatorColumn) n = kMaxIndicatorColumn;
  return n;
}

void BuildStatusText(char* out) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  std::memset(out, ' ', kStatusChars);
  out[kStatusChars] = 0;
  if (!v || !v->buffer) return;
  char format[64];
  lstrcpyn(format, GetResString(IDS_STATUS_POSITION), sizeof(format));
  char position[kStatusChars + 1];
  uint32_t line = v->cursorLine ? v->cursorLine->index + 1 : 1;
  unsigned column = unsigned(uint16_t(v->caretColumn + v->horizontalOffset + 1));
  wsprintf(position, format, (unsigned long)line, column);
  if (v->buffer->stateFlags & BUF_MODIFIED) {
    size_t len = std::strlen(position);
    lstrcpyn(position + len, GetResString(IDS_STATUS_MODIFIED), int(sizeof(position) - len));
  }
  int n = IndicatorColumn(FrameClientWidth(), a.dialogCharWidth);
  // A position longer than the column loses its tail under the indicators.
  size_t len = std::strlen(position);
  if (len > size_t(n)) len = size_t(n);
  std::memcpy(out, position, len);
  PutAt(out, n, (v->buffer->optionFlags & BUFOPT_WORDWRAP) ? IDS_STATUS_WRAP : IDS_STATUS_NOWRAP);
  PutAt(out, n + 5, a.overstrike ? IDS_STATUS_OVR : IDS_STATUS_INSERT);
  if (a.macroRecording) PutAt(out, n + 9, IDS_STATUS_REC);
}

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  BARSTATE& b = a.bars;
  if (msg == WM_PAINT && a.currentView) {
    char text[kStatusChars + 1];
    if (b.statusText[0] == 0) {
      BuildStatusText(text);
    } else {
      std::memset(text, ' ', kStatusChars);
      text[kStatusChars] = 0;
      size_t len = strnlen(b.statusText, kStatusChars);
      std::memcpy(text, b.statusText, len);
    }
    SendMessage(hwnd, WM_SETFONT, WPARAM(a.dialogFont), MAKELPARAM(TRUE, 0));
    SendMessage(hwnd, WM_SETTEXT, 0, LPARAM(text));
    b.statusText[0] = 0;
  }
  if (b.statusKeptProc) return CallWindowProc(b.statusKeptProc, hwnd, msg, wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A message shown at once stays pending for the next paint too: that is
// the one the command's own display update asks for, and it would
// otherwise replace the message before anyone could read it.
void ShowStatusText(const char* text, int now) {
  char* out = App().bars.statusText;
  out[0] = ' ';
  lstrcpyn(out + 1, text ? text : "", kStatusChars);
  if (now && App().statusBar) {
    RefreshStatusBar(FALSE);
    out[0] = ' ';
  }
}

void ShowStatusMessage(UINT id, int now) { ShowStatusText(GetResString(id), now); }

void ClearStatusMessage() {
  App().bars.statusText[0] = 0;
  RefreshStatusBar(TRUE);
}

HWND CreateStatusBar() {
  EditorState& a = App();
  if (a.statusBar) return a.statusBar;
  if (!a.frame) return 0;
  RECT rc;
  GetClientRect(a.frame, &rc);
  HWND bar = CreateWindow(KOVGUI_STATUSBAR_CLASS, "", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | 0x0B,
                          0, rc.bottom - a.statusBarHeight, rc.right, a.statusBarHeight, a.frame,
                          HMENU(2), a.instance, nullptr);
  if (!bar) return 0;
  a.bars.statusKeptProc = WNDPROC(SetWindowLong(bar, GWL_WNDPROC, LPARAM(StatusWndProc)));
  a.statusBar = bar;
  return bar;
}

void DestroyStatusBar() {
  EditorState& a = App();
  if (!a.statusBar) return;
  DestroyWindow(a.statusBar);
  a.statusBar = 0;
}

// On and off by the window's existence: the plain editor's menu bar has no
// Status Bar item whose check could tell.
int toggle_status() {
  EditorState& a = App();
  if (a.statusBar) {
    SetStatusCheck(MF_UNCHECKED);
    DestroyStatusBar();
    a.settings.toolbar.statusBarShown = 0;
  } else if (HWND bar = CreateStatusBar()) {
    SetStatusCheck(MF_CHECKED);
    a.settings.toolbar.statusBarShown = 1;
    ShowWindow(bar, SW_SHOWNA);
    InvalidateRect(bar, nullptr, TRUE);
  }
  RelayoutBars();
  return 1;
}

void SyncStatusBar() {
  EditorState& a = App();
  if (!a.settings.toolbar.statusBarShown && a.statusBar) {
    SetStatusCheck(MF_UNCHECKED);
    DestroyStatusBar();
    RelayoutBars();
  } else if (a.settings.toolbar.statusBarShown && !a.statusBar && CountVisibleDocuments() > 0) {
    if (HWND bar = CreateStatusBar()) {
      SetStatusCheck(MF_CHECKED);
      ShowWindow(bar, SW_SHOWNA);
      InvalidateRect(bar, nullptr, TRUE);
    }
    RelayoutBars();
  }
}
