// Opcode 0, the breakpoint trap. Minimum: raises (1, 1) until the debugger
// interface exists.
#include "../runtime.h"
#include "placeholders.h"

bool OpBreakpointTrap(RunContext* c, uint16_t*) { RaiseFatal(c); }
