// The export table of QCONAPI.DLL, under the upper-case names modules and
// the console program import.
#include "qconapi.h"
#include "win16/module.h"

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WEP", WEP, "ii")
WIN16_EXPORT(2, "LIBMAIN", LIBMAIN, "nwwws")
WIN16_EXPORT(3, "QCON_LIBINSTANCE", QCON_LIBINSTANCE, "w")
WIN16_EXPORTS_END
