// Printing. Minimum: print records the call and the path of the current
// buffer; there is no printer set-up to free yet.
#include "wbedit.h"

void print() {
  PlaceholderLog& log = Placeholders();
  BUFFERRECORD* b = App().currentBuffer;
  if (log.printCount < 4)
    lstrcpyn(log.printedPaths[log.printCount], b ? b->path : "", MAX_PATHNAME + 1);
  ++log.printCount;
}

void FreePrinterSetup() {}
