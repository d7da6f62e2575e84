// A program for the launcher's tests: writes its command line, whether the
// test system module KTSYS is found and whether each drive or network path
// among its arguments opens, to C:\CMDLINE.TXT; with "/stay" it shows a
// window and runs until the window is closed.

#include <cstring>
#include <string>

#include "win16/module.h"
#include "windows.h"

namespace {

LRESULT CALLBACK EchoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE,
                                                              LPSTR cmdLine, int show) {
  std::string line = cmdLine ? cmdLine : "";
  HINSTANCE sys = LoadLibrary("KTSYS");
  std::string text = line + "\r\nktsys=" + (sys >= 32 ? "found" : "missing") + "\r\n";
  if (sys >= 32) FreeLibrary(sys);
  // Every argument that is a drive or network path is opened, to show it is
  // reachable.
  for (size_t at = 0; at < line.size();) {
    size_t end = line.find(' ', at);
    std::string token = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    bool network = token.size() > 2 && token[0] == '\\' && token[1] == '\\';
    if (!network && (token.size() < 3 || token[1] != ':')) continue;
    HFILE in = _lopen(token.c_str(), OF_READ);
    text += "open " + token + (in == HFILE_ERROR ? "=failed" : "=ok") + "\r\n";
    if (in != HFILE_ERROR) _lclose(in);
  }
  HFILE f = _lcreat("C:\\CMDLINE.TXT", 0);
  if (f == HFILE_ERROR) return 2;
  _lwrite(f, text.data(), UINT(text.size()));
  _lclose(f);
  if (line.find("/stay") == std::string::npos) return 0;
  WNDCLASS wc = {};
  wc.lpfnWndProc = EchoProc;
  wc.hInstance = instance;
  wc.lpszClassName = "KtEcho";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  if (!RegisterClass(&wc)) return 3;
  HWND hwnd = CreateWindow("KtEcho", "Echo", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, 0, 0, instance,
                           nullptr);
  if (!hwnd) return 4;
  ShowWindow(hwnd, show);
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
