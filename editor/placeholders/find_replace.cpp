// Find and replace. Minimum: the searches find nothing and show nothing.
#include "wbedit.h"

int find() { return 0; }
int find_again() { return 0; }
int replace() { return 0; }
