// Customize dialog. Minimum: no pages and no icons yet.
#include "wbedit.h"

int InitCustomizePages() { return 1; }

void DestroyCustomizeIcons() {}
