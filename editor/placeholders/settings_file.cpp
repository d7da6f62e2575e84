// Settings file and session. Minimum: ReadSettings takes the defaults
// without reading the file; RestoreFiles finds no session.
#include "wbedit.h"

void ReadSettings() { DefaultSettings(); }

int RestoreFiles() { return 0; }
