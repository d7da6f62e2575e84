// Placeholder of the edit dialogs. Minimum: it answers Cancel (0) and
// leaves the action as it is, so a new edit action is not created and the
// type list comes back.
#include "qfd.h"

QFD_EXPORT int16_t QFD_EDITTEXT(HWND, ACTION_EDITTEXTFILE*, BOOL) { return 0; }
