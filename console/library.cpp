// The library entry and exit of QCONAPI.DLL.
#include "qconapi.h"

namespace {
// One copy for every program that uses the library, as its data segment is.
HINSTANCE libraryInstance = 0;
}  // namespace

int LIBMAIN(HINSTANCE instance, WORD, WORD, LPSTR) {
  libraryInstance = instance;
  return 1;
}

int16_t WEP(int16_t) { return 1; }

HINSTANCE QCON_LIBINSTANCE() { return libraryInstance; }
