// Find in files (key functions). Minimum: no files are searched or listed;
// each returns 0.
#include "wbedit.h"

int find_files_containing() { return 0; }
int list_files_containing() { return 0; }
