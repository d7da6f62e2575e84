// Resources only: the page template and strings that the page dialog
// tests take from a second instance.
#include "win16/module.h"

extern "C" int KgPagesPresent() { return 1; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KgPagesPresent", KgPagesPresent, "n")
WIN16_EXPORTS_END
