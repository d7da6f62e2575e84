// PLACEHOLDER for File New, Open (commands 1001, 1002) and Rebuild (1009),
// which the console settings unit brings; this file goes when it lands.
// Minimum: no dialog is shown; New and Open answer -1, Rebuild 0.
#include "console.h"

int16_t QCON_EXTSELECT(HWND, WORD) { return -1; }

int16_t QCON_DATABASEREBUILD(HWND) { return 0; }
