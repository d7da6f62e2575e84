// Placeholders of the calls in outside_calls.h. Minimum: the job editor
// answers OK and leaves the record as it is (so that Add and Modify reach
// the store); the status window and the package list open nothing; path
// resolution fails (the path is used as given); no row has a key.
#include "outside_calls.h"

extern "C" {
int16_t QFDINVOKEMODIFY(HWND, QFD_EDITORBLOCK*) { return 1; }
void JOBSTATUSOPEN(HWND, LPCSTR, LPCSTR, DWORD) {}
int16_t QFD_PACKAGELIST(HWND, LPVOID, WORD, WORD) { return 0; }
int16_t QefScalResolvePath(LPCSTR, LPSTR out, WORD size) {
  if (out && size) out[0] = '\0';
  return 1;
}
int16_t QefScalGetRowKey(DWORD, DWORD, LPCSTR, DWORD* key) {
  if (key) *key = 0;
  return 1;
}
}
