// Placeholder of QEFMOD's module-database call. Minimum: returns 0.
#include "qfd.h"

extern "C" WORD QEFMOD_UPDATEMODULEDATABASE(WORD) { return 0; }
