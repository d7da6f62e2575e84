// Placeholder of the configuration page procedure (dialog 704). Minimum:
// answers WM_INITDIALOG with TRUE and handles nothing else.
#include "qfd.h"

QFD_EXPORT BOOL QFD_CONFIGDLGPROC(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}
