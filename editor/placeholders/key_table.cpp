// Key assignments. Minimum: no key command is bound, so none runs.
#include "wbedit.h"

int RunKeyCommand(UINT, bool) { return 0; }
