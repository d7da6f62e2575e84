// KOVNET7 stand-in: the network library's start, end and path conversion.
// Network names are those of the session's share table (DosMapSharePath).
#pragma once

#include "windows.h"

#ifndef KOVNET7_API
#define KOVNET7_API extern "C" __attribute__((visibility("default")))
#endif

// Starts the library for one user. The five words are reserved (callers
// pass 0); `dataDirectory` is the caller's data directory ("" or null for
// none) and is kept, the last start's, for KovNetGetDataDirectory. Counted:
// 0 and one more user, or non-zero (nothing counted) when a test injects a
// failure of "KovNetStartup".
KOVNET7_API int16_t KovNetStartup(WORD reserved1, WORD reserved2, WORD reserved3, WORD reserved4,
                                  WORD reserved5, LPCSTR dataDirectory);
// Ends one user's start (`reserved` 0): 0, or -1 when the library was not
// started. At the last end the data directory is forgotten.
KOVNET7_API int16_t KovNetShutdown(WORD reserved);
// Read-backs: the number of users started, and the data directory kept
// (cut to fit out[size]; "" when not started).
KOVNET7_API int16_t KovNetStartupCount();
KOVNET7_API void KovNetGetDataDirectory(LPSTR out, int16_t size);

// Converts a network path ("\\SERVER\SHARE\DIR") into the drive path the
// share table maps it to ("D:\DIR", full and upper case) into out[size];
// `out` may be `path`. Returns the length of the drive path. A path that is
// not a network path, or that no share maps, comes back unchanged in `out`
// and the result is 0; so is a result that does not fit, `out` then
// holding "" (unless it is `path`, which is left as it was). `flags` is
// reserved (callers pass 0).
KOVNET7_API int16_t KovNetUncToDrivePath(WORD flags, LPCSTR path, LPSTR out, int16_t size);
