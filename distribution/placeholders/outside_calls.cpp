// Placeholders of the calls in outside_calls.h. Minimum: the job editor
// answers OK and leaves the record as it is (so that Add and Modify reach
// the store); the status window and the package list open nothing.
#include "outside_calls.h"

extern "C" {
int16_t QFDINVOKEMODIFY(HWND, QFD_EDITORBLOCK*) { return 1; }
void JOBSTATUSOPEN(HWND, LPCSTR, LPCSTR, DWORD) {}
int16_t QFD_PACKAGELIST(HWND, LPVOID, WORD, WORD) { return 0; }
}
