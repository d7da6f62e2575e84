// PLACEHOLDER for the configuration pages and the settings sheet (command
// 1301), which the configuration pages unit brings; this file goes when it
// lands.
// Minimum: no built-in page is added and the sheet is not shown; both
// answer 0.
#include "console.h"

int16_t QCON_CPLINITINTERNALS(HWND) { return 0; }

int16_t QCON_CONFIGSETTINGS(HWND, WORD) { return 0; }
