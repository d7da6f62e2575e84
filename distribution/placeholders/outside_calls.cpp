// Placeholders of the calls in outside_calls.h. Minimum: the job editor
// answers OK and leaves the record as it is (so that Add and Modify reach
// the store); the package list opens nothing.
#include "outside_calls.h"

extern "C" {
int16_t QFDINVOKEMODIFY(HWND, QFD_EDITORBLOCK*) { return 1; }
int16_t QFD_PACKAGELIST(HWND, LPVOID, WORD, WORD) { return 0; }
}
