// The export table of KOVDB7.DLL.
#include "kovdb7.h"
#include "win16/module.h"

// Ties names, ordinals and signature strings to the functions; binding_test.cpp repeats those of
// ordinals 1 to 4, so change both together.
WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "DBInit", DBInit, "ip")
WIN16_EXPORT(2, "DBDone", DBDone, "vp")
WIN16_EXPORT(3, "DBRebuild", DBRebuild, "wdsdwf")
WIN16_EXPORT(4, "DBGetHeaderInformation", DBGetHeaderInformation, "isp")
WIN16_EXPORT(0, "KovDbFailNextRebuild", KovDbFailNextRebuild, "vw")
WIN16_EXPORT(0, "KovDbCreateTestDatabase", KovDbCreateTestDatabase, "isdw")
WIN16_EXPORTS_END
