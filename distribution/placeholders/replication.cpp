// Placeholder of the replication routines of commands 29, 30 and 32.
// Minimum: each returns 0 and writes nothing.
#include "qfd.h"

QFD_EXPORT int16_t QFD_GETREPTABLEINFOWRITE(HWND, WORD, LPARAM) { return 0; }
QFD_EXPORT int16_t QFD_FANOUTINITWRITE(HWND, LPVOID) { return 0; }
QFD_EXPORT int16_t QFD_LOGWRITETFILE(HWND, LPVOID) { return 0; }
QFD_EXPORT int16_t QFD_LOGHEADERWRITETFILE(HWND, LPVOID) { return 0; }
QFD_EXPORT int16_t QFD_FANOUTINITREAD(HWND, LPVOID) { return 0; }
