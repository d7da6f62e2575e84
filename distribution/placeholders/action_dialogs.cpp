// Placeholders of the search-definition, execute, delete and edit dialogs. Minimum:
// each answers Cancel (0) and leaves the action as it is, so a new action
// of these types is not created and the type list comes back.
#include "qfd.h"

QFD_EXPORT int16_t QFD_SEARCHDEF(HWND, SEARCHDEF*) { return 0; }
QFD_EXPORT int16_t QFD_COMMANDTOEXECUTE(HWND, ACTION_EXECUTECOMMAND*) { return 0; }
QFD_EXPORT int16_t QFD_DELETEFILE(HWND, ACTION_DELETEFILE*) { return 0; }
QFD_EXPORT int16_t QFD_EDITTEXT(HWND, ACTION_EDITTEXTFILE*, BOOL) { return 0; }
