// QEFMOD stand-in: the module database of the outside inventory kit.
// What callers may rely on: QEFMOD_UPDATEMODULEDATABASE records its call in
// the session's event log (kind "qefmod", detail "UPDATEMODULEDATABASE
// <code>") and returns 0; it keeps no database.
#pragma once

#include "windows.h"

#ifndef QEFMOD_API
#define QEFMOD_API extern "C" __attribute__((visibility("default")))
#endif

QEFMOD_API int16_t QEFMOD_UPDATEMODULEDATABASE(WORD code);
