// What the stand-in units were asked to do, for tests (one log per process).
#include "wbedit.h"

PlaceholderLog& Placeholders() {
  static PlaceholderLog log{};
  return log;
}
