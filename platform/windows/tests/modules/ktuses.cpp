// A library that imports one of the KTST* libraries at load time.

#include "win16/module.h"

extern "C" int KtStartValue();

extern "C" int KtUsesValue() { return KtStartValue(); }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtUsesValue", KtUsesValue, "n")
WIN16_EXPORTS_END
