// Placeholder of the queue window's entry points. Minimum: the window
// class is not registered and no window opens; QFD_MDIEXECUTE logs
// "QFD_MDIEXECUTE <path>" as a debug event.
#include <cstdio>

#include "qfd.h"

QFD_EXPORT void QFD_MDIINIT() {}
QFD_EXPORT void QFD_MDIDONE() {}
QFD_EXPORT void QFD_MDIEXECUTE(HWND, LPCSTR path) {
  char line[300];
  snprintf(line, sizeof line, "QFD_MDIEXECUTE %s", path ? path : "");
  OutputDebugString(line);
}
