// Key Assignments page. Minimum: a page that handles nothing.
#include "wbedit.h"

BOOL KeyAssignmentsPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
