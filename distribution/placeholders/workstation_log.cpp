// Placeholder of the workstation log window's start and stop. Minimum:
// nothing.
#include "qfd.h"

QFD_EXPORT void MACHINELOGINIT() {}
QFD_EXPORT void MACHINELOGDONE() {}
