// The runtime's built-in table (numbers 0-289). Minimum: every number
// raises 349 "Unable to complete operation", trappable.
#include "../runtime.h"
#include "placeholders.h"

void CallRuntimeBuiltin(RunContext* c, uint16_t) { RaiseRuntimeError(c, 349, 349); }
