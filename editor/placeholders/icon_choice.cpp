// Icon choice. Minimum: the icon-file history is the eighth list, kept in
// the settings file and filled by nothing yet.
#include "wbedit.h"

HISTORYLIST* IconFileHistory() { return App().history[kHistoryLists - 1]; }
