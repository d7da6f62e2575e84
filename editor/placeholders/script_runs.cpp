// Script runs of the BASIC mode. Minimum: no script is ever running.
#include "wbedit.h"

int ScriptIsRunning() { return 0; }

void AbortAllRuns() {}
