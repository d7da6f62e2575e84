// Key assignments and keyboard files. Minimum: reading a keyboard file is
// recorded and succeeds without reading.
#include "wbedit.h"

int ReadKeyboardFile(const char*, int) {
  ++Placeholders().keyboardFileReads;
  return 1;
}
