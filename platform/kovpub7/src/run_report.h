// The report of a run's error, shown by the publics library as the
// runtime shows its own.
#pragma once

#include "windows.h"

// A modal box owned by `owner`: the stop icon, `text` and one OK button
// (id 200), its caption the runtime's string 1003 (from KOVRUN7's
// resources, "Kovrant BASIC" when the runtime is not loaded). Button 200
// ends it with 1; "TZABORT" with wParam `idRun` or FFFFh ends it with 0;
// Esc and Close do nothing, as in the runtime's one-button box. -1 when it
// cannot be shown.
int ShowRunReport(HWND owner, LPCSTR text, WORD idRun);
