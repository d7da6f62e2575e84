// The progress meter: a modeless window with a text, a bar and Cancel,
// fed by its caller's loop, which lets the queued messages through at each
// update so that Cancel can be pressed.
#include <cstdio>
#include <cstring>

#include "qautil.h"

namespace {

constexpr const char* kClass = "QAutilProgress";
constexpr int kWidth = 320, kHeight = 130, kMargin = 12;
constexpr int kTextTop = 10, kTextHeight = 34, kBarTop = 50, kBarHeight = 20;
constexpr int kButtonTop = 82, kButtonWidth = 80, kButtonHeight = 26;
constexpr int kTextId = 100;

struct Meter {
  DWORD fullScale = 1;
  DWORD done = 0;
  bool cancelled = false;
  bool ownerDisabled = false;  // the meter disabled its owner and gives it back
  HWND owner = 0;
  COLORREF background = 0;
  HBRUSH brush = 0;
};

int32_t g_cancelAt = -1;  // the update (counted down) that answers FALSE

Meter* MeterOf(HWND window) {
  char name[32];
  if (!IsWindow(window) || !GetClassName(window, name, sizeof name) || lstrcmpi(name, kClass) != 0)
    return nullptr;
  return reinterpret_cast<Meter*>(QAutilGetWindowData(window));
}

RECT BarRect(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return RECT{kMargin, kBarTop, int16_t(client.right - kMargin), int16_t(kBarTop + kBarHeight)};
}

void PaintBar(HWND window, HDC dc, const Meter& m) {
  RECT bar = BarRect(window);
  FrameRect(dc, &bar, HBRUSH(GetStockObject(BLACK_BRUSH)));
  bar = RECT{int16_t(bar.left + 1), int16_t(bar.top + 1), int16_t(bar.right - 1),
             int16_t(bar.bottom - 1)};
  int width = bar.right - bar.left;
  int filled = int(uint64_t(width) * m.done / m.fullScale);
  RECT full = bar, rest = bar;
  full.right = int16_t(bar.left + filled);
  rest.left = full.right;
  HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
  FillRect(dc, &full, highlight);
  DeleteObject(highlight);
  FillRect(dc, &rest, m.brush);
  char percent[8];
  snprintf(percent, sizeof percent, "%u%%", unsigned(uint64_t(m.done) * 100 / m.fullScale));
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, percent, -1, &bar, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CALLBACK MeterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Meter* m = reinterpret_cast<Meter*>(QAutilGetWindowData(window));
  switch (message) {
    case WM_ERASEBKGND:
      if (!m) break;
      {
        RECT client;
        GetClientRect(window, &client);
        FillRect(HDC(wParam), &client, m->brush);
      }
      return 1;
    case WM_CTLCOLOR:
      if (!m || HIWORD(lParam) != CTLCOLOR_STATIC) break;
      SetBkColor(HDC(wParam), m->background);
      return LRESULT(m->brush);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (m) PaintBar(window, dc, *m);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_SETFOCUS:  // as a dialog gives it to its control, so the keys reach Cancel
      if (HWND cancel = GetDlgItem(window, IDCANCEL)) SetFocus(cancel);
      return 0;
    case WM_COMMAND:
      if (wParam == IDCANCEL && m) m->cancelled = true;
      return 0;
    case WM_CLOSE:  // closing it is cancelling; the caller destroys it
      if (m) m->cancelled = true;
      return 0;
    case WM_NCDESTROY:
      if (m) {
        QAutilRemoveWindowData(window);
        if (m->ownerDisabled && IsWindow(m->owner)) EnableWindow(m->owner, TRUE);
        DeleteObject(m->brush);
        delete m;
      }
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HINSTANCE Instance() { return GetModuleHandle("QAUTIL.DLL"); }

bool RegisterMeter() {
  WNDCLASS wc;
  if (GetClassInfo(Instance(), kClass, &wc)) return true;
  std::memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = MeterProc;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kClass;
  return RegisterClass(&wc) != 0;
}

}  // namespace

QAUTIL_API HWND QAutilProgressOpen(HWND owner, LPCSTR text, DWORD fullScale,
                                   int16_t backgroundColor) {
  if ((owner && !IsWindow(owner)) || !RegisterMeter()) return 0;
  HWND window = CreateWindow(kClass, "", WS_POPUP | WS_DLGFRAME, 0, 0, kWidth, kHeight, owner, 0,
                             Instance(), nullptr);
  if (!window) return 0;
  Meter* m = new Meter;
  m->fullScale = fullScale ? fullScale : 1;
  m->owner = owner;
  m->background = GetSysColor(backgroundColor);
  m->brush = CreateSolidBrush(m->background);
  QAutilSetWindowData(window, LPARAM(m));
  RECT client;
  GetClientRect(window, &client);
  char shown[256];
  lstrcpyn(shown, text ? text : "", sizeof shown);
  CreateWindow("STATIC", shown, WS_CHILD | WS_VISIBLE | SS_LEFT, kMargin, kTextTop,
               client.right - 2 * kMargin, kTextHeight, window, HMENU(kTextId), Instance(),
               nullptr);
  CreateWindow("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
               (client.right - kButtonWidth) / 2, kButtonTop, kButtonWidth, kButtonHeight, window,
               HMENU(IDCANCEL), Instance(), nullptr);
  QAutilCenterWindow(window, owner);
  // While the work runs only the meter takes input, so the owner's
  // commands cannot start again inside the caller's loop.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    m->ownerDisabled = true;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  SetFocus(GetDlgItem(window, IDCANCEL));
  UpdateWindow(window);
  return window;
}

QAUTIL_API BOOL QAutilProgressUpdate(HWND meter, DWORD done) {
  Meter* m = MeterOf(meter);
  if (!m) return FALSE;
  DWORD shown = done > m->fullScale ? m->fullScale : done;
  if (shown != m->done) {
    m->done = shown;
    RECT bar = BarRect(meter);
    InvalidateRect(meter, &bar, FALSE);
    UpdateWindow(meter);
  }
  // The caller works between updates: its empty poll is a busy one, which
  // lets other tasks run and returns at once.
  win16::BusyPoll();
  MSG msg;
  while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(int(msg.wParam));  // for the caller's own loop
      break;
    }
    // Escape, Enter and Space work the Cancel button as in a dialog.
    if (IsDialogMessage(meter, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  m = MeterOf(meter);  // a message may have destroyed it
  if (!m) return FALSE;
  if (g_cancelAt > 0 && --g_cancelAt == 0) {
    g_cancelAt = -1;
    m->cancelled = true;
  }
  return m->cancelled ? FALSE : TRUE;
}

QAUTIL_API void QAutilProgressClose(HWND meter) {
  Meter* m = MeterOf(meter);
  if (!m) return;
  // The owner is enabled first, so that it is the window that becomes active.
  if (m->ownerDisabled && IsWindow(m->owner)) EnableWindow(m->owner, TRUE);
  m->ownerDisabled = false;
  DestroyWindow(meter);
}

QAUTIL_API void QAutilProgressCancelAtUpdate(int32_t n) { g_cancelAt = n > 0 ? n : -1; }
