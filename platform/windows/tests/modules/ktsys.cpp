// A system module of the tests: kept in a folder of its own, installed into
// C:\WINDOWS\SYSTEM only by the sessions that ask for it.

#include "win16/module.h"

extern "C" int KtSysValue() { return 31; }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtSysValue", KtSysValue, "n")
WIN16_EXPORTS_END
