// PLACEHOLDER for Help About (command 1706), which the configuration pages
// unit brings; this file goes when it lands.
// Minimum: no box is shown; 0.
#include "console.h"

int16_t QCON_DLGABOUT(HWND) { return 0; }
