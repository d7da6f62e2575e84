// Placeholders of the calls in outside_calls.h. Minimum: the package list
// opens nothing.
#include "outside_calls.h"

extern "C" {
int16_t QFD_PACKAGELIST(HWND, LPVOID, WORD, WORD) { return 0; }
}
