// PLACEHOLDER for File Rebuild (command 1009), which the rebuild unit
// brings; this file goes when it lands.
// Minimum: no dialog is shown; Rebuild answers 0.
#include "console.h"

int16_t QCON_DATABASEREBUILD(HWND) { return 0; }
