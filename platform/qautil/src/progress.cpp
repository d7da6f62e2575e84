// The progress meter: a modeless window with a text, a bar and Cancel.
#include "qautil.h"

QAUTIL_API HWND QAutilProgressOpen(HWND, LPCSTR, DWORD, int16_t) { return 0; }
QAUTIL_API BOOL QAutilProgressUpdate(HWND, DWORD) { return FALSE; }
QAUTIL_API void QAutilProgressClose(HWND) {}
QAUTIL_API void QAutilProgressCancelAtUpdate(int32_t) {}
