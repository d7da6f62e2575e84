// Opcodes 74 and 75 (declared DLL routines) and 90 (inline code).
// Minimum: raise (1, 1) until external routines exist.
#include "../runtime.h"
#include "placeholders.h"

bool OpCallDllRoutine(RunContext* c, const uint16_t*, bool, uint16_t*) { RaiseFatal(c); }

bool OpInlineCode(RunContext* c, const uint16_t*, uint16_t*) { RaiseFatal(c); }
