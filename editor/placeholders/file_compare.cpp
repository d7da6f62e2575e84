// File compare (key function). Minimum: nothing is compared; returns 0.
#include "wbedit.h"

int compare() { return 0; }
