// The export table of WBEDIT.EXE: the loader finds the entry point here.
#include "wbedit.h"
#include "win16/module.h"

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WinMain", WinMain, "nwwsn")
WIN16_EXPORTS_END
