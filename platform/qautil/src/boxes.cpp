// The library's question and error boxes, formatted by KOVUTIL7.
#include <cstdarg>

#include "kovutil7.h"
#include "qautil.h"

// Passes the variable arguments as a va_list to the shared formatter, with the window active at
// the time of the call as owner. The two functions differ in how they get their flags.
QAUTIL_API int16_t QAutilQuestionBox(HINSTANCE instance, WORD captionId, WORD textId, ...) {
  va_list args;
  va_start(args, textId);
  int16_t result = KovUtilFormatMessageBoxV(instance, GetActiveWindow(), textId, captionId,
                                            MB_YESNO | MB_ICONQUESTION, args);
  va_end(args);
  return result;
}

QAUTIL_API int16_t QAutilErrorBox(HINSTANCE instance, WORD style, WORD captionId, WORD textId,
                                  ...) {
  // A bare MB_OKCANCEL also has the value 1, so it is taken as the stop box here.
  UINT flags = style == 1 ? MB_OK | MB_ICONHAND : UINT(style);
  va_list args;
  va_start(args, textId);
  int16_t result =
      KovUtilFormatMessageBoxV(instance, GetActiveWindow(), textId, captionId, flags, args);
  va_end(args);
  return result;
}
