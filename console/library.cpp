// The library entry and exit of QCONAPI.DLL, and the library-wide values.
#include "console.h"

QCONLIBRARY qconLibrary = {
    .instance = 0,
    .apiInitCount = 0,
    .networkInitCount = 0,
    .blockAtom = 0,
    .clientAtom = 0,
    .chartMenu = 0,
    .msgCommdlgHelp = 0,
    .msgConvEnded = 0,
    .msgLaunchTermination = 0,
    .msgVwrTblDbHandle = 0,
    .modelessDialog = 0,
    .commonDialogHelpContext = 0,
    .lastSysBoxClick = 0,
    .buttonBarMetric = 0,
    .colours = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                // the message colours' defaults
                0x000000, 0xFF0000, 0x0000FF, 0x800080},
    .help = {},
};

int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  qconLibrary.instance = instance;
  // No console exists yet: the message colours keep their defaults.
  QCON_GETCUSTOMCOLORS();
  return 1;
}

int16_t WEP(int16_t) { return 1; }

HINSTANCE QCON_LIBINSTANCE() { return qconLibrary.instance; }
