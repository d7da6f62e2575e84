// Printing. Minimum: print records the call; there is no printer set-up
// to free yet.
#include "wbedit.h"

void print() { ++Placeholders().printCount; }

void FreePrinterSetup() {}
