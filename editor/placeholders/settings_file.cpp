// Settings file and session. Minimum: ReadSettings takes the defaults
// without reading the file; WriteSettings writes nothing; RestoreFiles
// finds no session.
#include "wbedit.h"

void ReadSettings() { DefaultSettings(); }

void WriteSettings() {}

int RestoreFiles() { return 0; }
