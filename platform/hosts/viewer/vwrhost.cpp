// VWRHOST.EXE: a small viewer host. Opens the file named on its command
// line in a display window that fills its frame.
#include <string>

#include "kovvwr7.h"
#include "win16/module.h"

namespace {

constexpr WORD kDisplayId = 100;
HWND g_display = 0;

LRESULT FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (g_display) MoveWindow(g_display, 0, 0, LOWORD(DWORD(lp)), HIWORD(DWORD(lp)), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (g_display) SetFocus(g_display);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

std::string Trimmed(const char* text) {
  std::string s = text ? text : "";
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

// Found by its ELF name when the program starts, so it stays visible.
extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance,
                                                              HINSTANCE previous, LPSTR commandLine,
                                                              int show) {
  if (!previous) {
    WNDCLASS wc{};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = "VwrHostFrame";
    if (!RegisterClass(&wc)) return 1;
  }
  std::string file = Trimmed(commandLine);
  std::string title = "Viewer" + (file.empty() ? std::string() : " - " + file);
  HWND frame = CreateWindow("VwrHostFrame", title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, 560, 400, 0, 0, instance, nullptr);
  if (!frame) return 1;
  VWRINIT(1);
  RECT rc;
  GetClientRect(frame, &rc);
  if (VWRCREATE(frame, &g_display, kDisplayId, 0, 0, rc.right, rc.bottom) != 0) g_display = 0;
  ShowWindow(frame, show);
  UpdateWindow(frame);
  if (g_display && !file.empty()) {
    ATOM path = GlobalAddAtom(file.c_str());
    if (path) SendMessage(g_display, VWRM_OPENFILE, path, 0);
  }
  // The idle loop: between messages the engine posts the ticks that are
  // due. The empty peek yields, so other tasks run and the clock moves.
  MSG m{}, last{};
  for (;;) {
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) break;
      last = m;
      TranslateMessage(&m);
      DispatchMessage(&m);
      continue;
    }
    VWRBACKGROUND(&last);
  }
  VWRINIT(0);
  return int(m.wParam);
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WinMain", WinMain, "nwwsn")
WIN16_EXPORTS_END
