// The DDE conversation class "BASICDDE" and the run's conversations.
// Minimum: the class is registered with a DefWindowProc procedure and two
// window words; a run has no conversations to end.
#include "placeholders.h"

extern "C" LRESULT DDEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterDdeClass(HINSTANCE instance) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DDEWNDPROC;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.lpszClassName = "BASICDDE";
  RegisterClass(&wc);
}

void EndRunDdeConversations(RUNENV*) {}
