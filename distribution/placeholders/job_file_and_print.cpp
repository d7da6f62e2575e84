// Placeholders of the job file's load and save and of job printing, which
// the job editor calls. Minimum: each does nothing (printing answers 0).
#include "qfd.h"

QFD_EXPORT void QFD_ACTIONLOADFILE(HWND, JOBINFO*) {}
QFD_EXPORT void QFD_ACTIONSAVEFILE(HWND, JOBINFO*) {}
QFD_EXPORT WORD QFD_PRINTJOB(HWND, JOBINFO*, HWND, HWND) { return 0; }
