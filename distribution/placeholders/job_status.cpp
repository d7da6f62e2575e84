// Placeholder of the job status window's start and stop. Minimum: nothing.
#include "qfd.h"

QFD_EXPORT void JOBSTATUSINIT() {}
QFD_EXPORT void JOBSTATUSDONE() {}
