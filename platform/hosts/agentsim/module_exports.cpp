// The export table of AGENTSIM.EXE: the loader finds the entry point here.
#include "win16/module.h"

extern "C" int WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WinMain", WinMain, "nwwsn")
WIN16_EXPORTS_END
