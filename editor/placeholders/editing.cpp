// Editing primitives and typing. Minimum: a typed character changes
// nothing.
#include "wbedit.h"

void TypeCharacter(char) {}
