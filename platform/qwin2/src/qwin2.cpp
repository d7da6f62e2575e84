// QWIN2.DLL: the owner library. It holds no code, only the installation's
// owner record, stamped behind its tag so that readers find it in the file.
#include "kovutil7.h"

extern "C" __attribute__((visibility("default"), used))
const KOVOWNERSTAMP qwin2_owner_stamp = {{'K', 'O', 'V', 'O', 'W', 'N', 'R', '1'},
                                         {WORD(sizeof(KOVOWNERINFO)), 1, "Kovrant BASIC tools",
                                          "Licensed User", "Licensed Organisation", "000-0000000"}};
