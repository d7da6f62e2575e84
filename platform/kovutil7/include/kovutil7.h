// KOVUTIL7 stand-in: the message box the editor shows its messages with.
// Only what the editor relies on.
#pragma once

#include "kovkrnl7.h"
#include "windows.h"

#ifndef KOVUTIL7_API
#define KOVUTIL7_API extern "C" __attribute__((visibility("default")))
#endif

KOVUTIL7_API void KovUtilGetVersion(KOVLIBVERSION* out);

// Shows `text` under `caption` with the MB_* style through MessageBox and
// returns the button pressed (IDOK, IDYES, ...), 0 when the box could not
// be shown. The four trailing values (help context, help flags and two
// reserved values) are accepted and ignored: callers pass 0.
KOVUTIL7_API int16_t KovUtilShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style,
                                           WORD helpContext, WORD helpFlags, DWORD reserved1,
                                           DWORD reserved2);
