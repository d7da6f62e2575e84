// One of several same-named libraries: tells which folder it came from.

#include "win16/module.h"

extern "C" int KtWhere() { return KT_PLACE; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtWhere", KtWhere, "n")
WIN16_EXPORTS_END
