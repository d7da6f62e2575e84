// The run's owner window, never shown. The runtime's message boxes are
// dialogs owned by it: when one waits for its user, the window says its
// caption and text on standard error and presses its default button, as
// the headless session does for message boxes. It also receives the marker
// that a run's first pump dispatches, which tells a started run from one
// that the verifier refused.
#include <cstdio>
#include <string>

#include "basrun.h"

namespace {

constexpr char kClass[] = "BasrunHost";
constexpr UINT kStartMarker = WM_USER + 0x100;

bool g_markerSeen = false;

BOOL CollectStatic(HWND child, LPARAM lParam) {
  char cls[16] = "";
  GetClassName(child, cls, sizeof cls);
  char text[300] = "";
  // An icon's text names its resource, not anything the box says.
  bool icon = (GetWindowLong(child, GWL_STYLE) & 0x0F) == SS_ICON;
  if (lstrcmpi(cls, "STATIC") == 0 && !icon && GetWindowText(child, text, sizeof text) > 0) {
    auto* out = reinterpret_cast<std::string*>(lParam);
    if (!out->empty()) *out += ' ';
    *out += text;
  }
  return TRUE;
}

// Says the box and presses its default button. The press is sent, so that
// the box has ended before its loop asks the session what to do with it; a
// box that a press does not end is ended by the session's own policy.
void AnswerBox(HWND dialog) {
  if (!IsWindow(dialog)) return;
  char caption[128] = "";
  GetWindowText(dialog, caption, sizeof caption);
  std::string text;
  EnumChildWindows(dialog, CollectStatic, LPARAM(reinterpret_cast<intptr_t>(&text)));
  std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
  std::fflush(stderr);
  LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
  WPARAM id = HIWORD(def) == DC_HASDEFID ? WPARAM(LOWORD(def)) : WPARAM(IDOK);
  SendMessage(dialog, WM_COMMAND, id, 0);
}

LRESULT HostWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ENTERIDLE:
      if (wParam == MSGF_DIALOGBOX) AnswerBox(HWND(LOWORD(lParam)));
      return 0;
    case kStartMarker:
      g_markerSeen = true;
      return 0;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

HWND CreateHostWindow(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClass;
  if (!RegisterClass(&wc)) return 0;
  return CreateWindow(kClass, "BASRUN", WS_POPUP, 0, 0, 0, 0, 0, 0, instance, nullptr);
}

void PostStartMarker(HWND host) {
  g_markerSeen = false;
  PostMessage(host, kStartMarker, 0, 0);
}

bool TakeStartMarker(HWND host) {
  MSG msg;
  while (PeekMessage(&msg, host, kStartMarker, kStartMarker, PM_REMOVE)) {
  }
  bool seen = g_markerSeen;
  g_markerSeen = false;
  return seen;
}
