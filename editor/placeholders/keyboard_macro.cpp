// Keyboard macro. Minimum: nothing is ever recorded.
#include "wbedit.h"

int MacroRecording() { return 0; }
