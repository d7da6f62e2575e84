// Reading files. Minimum: RevertBuffer records the call and succeeds.
#include "wbedit.h"

int RevertBuffer(HWND) {
  ++Placeholders().revertCount;
  return 1;
}
