// Find and replace (key functions). Minimum: nothing is searched; each
// returns 0.
#include "wbedit.h"

int find() { return 0; }
int find_again() { return 0; }
int replace() { return 0; }
