// The run's message window. Minimum: a run has none to destroy.
#include "placeholders.h"

void DestroyRunMessageWindow(RUNENV*) {}
