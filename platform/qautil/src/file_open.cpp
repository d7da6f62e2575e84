// Opening files with the C runtime's open flags and a sharing mode.
#include "qautil.h"

QAUTIL_API HFILE QAutilFileOpenShared(LPCSTR, WORD, WORD, WORD) { return HFILE_ERROR; }
