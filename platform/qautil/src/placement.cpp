// Centering a window on another one or on the screen.
#include "qautil.h"

QAUTIL_API BOOL QAutilCenterWindow(HWND, HWND) { return FALSE; }
