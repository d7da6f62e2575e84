// PLACEHOLDER for the status tray and help contexts, which the status and
// help unit brings; this file goes when it lands.
// Minimum: status texts and help contexts are dropped; the console's
// help-context table holds only its end row.
#include "console.h"

HELPCONTEXTTABLE qconHelpContexts[] = {{0, 0, 0}};

void QCON_SETSTATUSTEXT(HWND, WORD, LPCSTR) {}

int16_t QCON_HELPSETCONTEXT(LPCSTR, const HELPCONTEXTTABLE*, HWND, WORD, WORD) { return 1; }

int16_t QCON_HELPWITHPARAMS(LPCSTR, const HELPCONTEXTTABLE*, HWND, WORD, WORD, BOOL) { return 1; }
