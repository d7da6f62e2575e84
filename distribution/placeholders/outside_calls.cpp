// Placeholders of the calls in outside_calls.h. Minimum: the status window
// and the package list open nothing.
#include "outside_calls.h"

extern "C" {
void JOBSTATUSOPEN(HWND, LPCSTR, LPCSTR, DWORD) {}
int16_t QFD_PACKAGELIST(HWND, LPVOID, WORD, WORD) { return 0; }
}
