// QADMIN.EXE: the console program. It starts the console library, has it
// create the frame, loads every module that the module search finds, makes
// sure the console has a site, runs the message loop and ends the library.
#include "console.h"

namespace {

// Every module found is loaded; the search goes on through all of them.
int16_t LoadFoundModule(HWND console, LPCSTR path) {
  QCON_LOAD(console, path, nullptr);
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE, HINSTANCE, LPSTR,
                                                              int show) {
  QCON_APIINIT();
  QCON_CONSOLEAPIINIT();
  QCON_NETWORKAPIINIT(0);
  char caption[64] = "";
  LoadString(QCON_LIBINSTANCE(), IDS_QCON_TITLE, caption, sizeof caption);
  HWND console = QCON_CONSOLECREATE(caption, 0, 0);
  int result = 1;
  if (console) {
    ShowWindow(console, show);
    UpdateWindow(console);
    QCON_ENUMDIRQNL(console, LoadFoundModule);
    QCON_VALIDATESITEID(console);
    result = QCON_CONSOLEMESSAGELOOP(console);
  }
  QCON_NETWORKAPIDONE();
  QCON_CONSOLEAPIDONE();
  QCON_APIDONE();
  return result;
}
