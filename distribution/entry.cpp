// The library's entry and exit. Built into the module only: the console
// library has functions of the same names, and a test that links the
// module's units beside it keeps that library's own.
#include "qfd.h"

QFD_EXPORT int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  qfdModule.instance = instance;
  return 1;
}

QFD_EXPORT int16_t WEP(int16_t) { return 1; }
