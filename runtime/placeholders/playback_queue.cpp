// The run's keystroke and mouse playback queue. Minimum: there is none to free.
#include "placeholders.h"

void FreeRunPlaybackQueue(RUNENV*) {}
