// Customize dialog. Minimum: no pages and no icons yet; RunCustomize (and
// the key function `customizing`, which calls it with -1) shows nothing
// and returns 0.
#include "wbedit.h"

int InitCustomizePages() { return 1; }

void DestroyCustomizeIcons() {}

int RunCustomize(int) { return 0; }

int customizing() { return RunCustomize(-1); }
