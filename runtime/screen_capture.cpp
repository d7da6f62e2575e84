// CaptureScreen: an area of the screen onto the clipboard as a bitmap, once
// every visible window has painted.
#include "runtime.h"

namespace {

[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

BOOL CALLBACK UpdateVisible(HWND window, LPARAM) {
  if (IsWindowVisible(window)) UpdateWindow(window);
  return TRUE;
}

// Every top-level window, then depth first its children (EnumChildWindows
// walks the whole tree under it).
BOOL CALLBACK UpdateTree(HWND window, LPARAM) {
  UpdateVisible(window, 0);
  EnumChildWindows(window, UpdateVisible, 0);
  return TRUE;
}

// The area in screen coordinates: 0 the screen, 1 and 2 the client area
// and the whole of the top-level window that holds the focus, 3 and 4 those
// of the dialog that holds it. Without a focus window areas 1-4 are 318.
RECT CaptureArea(RunContext* c, int16_t area) {
  RECT r{0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
  if (area == 0) return r;
  HWND focus = GetFocus();
  if (focus == 0) Raise(c, 318);
  HWND window = focus;
  if (area <= 2) {
    for (HWND up = GetParent(window); up != 0; up = GetParent(window)) window = up;
  } else {
    window = FindOwningDialog(focus);
    if (window == 0) Raise(c, 318);
  }
  if (area == 2 || area == 4) {
    GetWindowRect(window, &r);
    return r;
  }
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return RECT{int16_t(r.left + origin.x), int16_t(r.top + origin.y), int16_t(r.right + origin.x),
              int16_t(r.bottom + origin.y)};
}

void CaptureScreen(RunContext* c) {
  int16_t area = GetArgWord(c, -1) >= 1 ? GetArgInt(c, 0) : 0;
  if (area < 0 || area > 4) Raise(c, 310);
  RECT r = CaptureArea(c, area);
  EnumWindows(UpdateTree, 0);
  // An empty area (a minimized window's client) still gives a bitmap.
  int width = r.right - r.left > 0 ? r.right - r.left : 1;
  int height = r.bottom - r.top > 0 ? r.bottom - r.top : 1;
  HDC screen = GetDC(0);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = memory != 0 ? CreateCompatibleBitmap(screen, width, height) : 0;
  if (bitmap != 0) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
  }
  if (memory != 0) DeleteDC(memory);
  ReleaseDC(0, screen);
  if (bitmap == 0) RaiseRuntimeError(c, 301, 1);
  if (!OpenClipboard(c->parent)) {
    DeleteObject(bitmap);
    Raise(c, 345);
  }
  EmptyClipboard();
  SetClipboardData(CF_BITMAP, bitmap);
  CloseClipboard();
}

}  // namespace

void FillScreenCaptureBuiltins(BUILTINPROC* table) { table[102] = CaptureScreen; }
