// PLACEHOLDER for the frame and client window procedures, which the frame
// window unit brings; this file goes when it lands.
// Minimum: WM_CREATE hangs the console block and the MDI client on the
// frame and sends the first minute tick; WM_TIMER sends QNL_CMD_TIMER to
// every module; WM_SIZE fills the frame with the client; WM_CLOSE destroys
// the client with the modules' views, unloads the modules, frees the block
// and destroys the frame; WM_DESTROY ends the loop. No test asserts any of
// it.
#include "console.h"

LRESULT QCONFRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(frame);
  switch (message) {
    case WM_CREATE: {
      CLIENTCREATESTRUCT ccs = {GetSubMenu(GetMenu(frame), 5), QCON_MDI_FIRSTCHILD};
      client = CreateWindow("mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 0,
                            0, frame, HMENU(QCON_MDICLIENT_ID), qconLibrary.instance, &ccs);
      SetProp(frame, QCON_PROP_CLIENT, client);
      QCON_PROPCREATE(frame);
      SetTimer(frame, 1, 60000, nullptr);
      SendMessage(frame, WM_TIMER, 1, 0);
      return 0;
    }
    case WM_TIMER:
      QCON_SENDCOMMANDALL(frame, QNL_CMD_TIMER, 0, QNL_TIMER_LPARAM);
      return 0;
    case WM_SIZE:
      if (client) MoveWindow(client, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_CLOSE:
      RemoveProp(frame, QCON_PROP_CLIENT);
      if (client) DestroyWindow(client);
      QCON_EXTFREEALL(frame);
      QCON_UNLOADALL(frame);
      QCON_PROPDESTROY(frame);
      DestroyWindow(frame);
      return 0;
    case WM_DESTROY:
      KillTimer(frame, 1);
      PostQuitMessage(0);
      return 0;
  }
  return DefFrameProc(frame, client, message, wParam, lParam);
}

LRESULT QCONCLIENTWNDPROC(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(client, message, wParam, lParam);
}
