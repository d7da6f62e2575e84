// PLACEHOLDER for File Print Setup (command 1006), which the printer unit
// brings with the print set-up record; this file goes when it lands.
// Minimum: the command does nothing.
#include "console.h"

void QCONPRINTSETUP(HWND) {}
