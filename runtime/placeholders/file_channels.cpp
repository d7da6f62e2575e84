// The run's file channels. Minimum: a run has none to close.
#include "placeholders.h"

void CloseRunFileChannels(RUNENV*) {}
