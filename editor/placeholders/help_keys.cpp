// The help key functions. Minimum: no help is shown; each returns 0.
#include "wbedit.h"

int editor_help() { return 0; }
int token_help() { return 0; }
