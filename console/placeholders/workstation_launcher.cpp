// PLACEHOLDER for the table-view launcher's start and end, which the
// workstation unit brings; this file goes when it lands.
// Minimum: nothing to clear or close; both answer 0.
#include "console.h"

int16_t QCON_WKSTAINIT() { return 0; }

LRESULT QCON_WKSTADONE() { return 0; }
