// KOVCHRT7 stand-in: the charting kit's dialog registration and its clean-up
// only. Each call is recorded in the session's event log as an event
// "kovchrt7" (detail below) and has no other effect; the callback is never
// called.
#pragma once

#include "windows.h"

#ifndef KOVCHRT7_API
#define KOVCHRT7_API extern "C" __attribute__((visibility("default")))
#endif

// "REGISTERFORDIALOGS <value>" (the console passes 4); 0 for a null
// callback, which is not recorded, else 1.
KOVCHRT7_API int16_t REGISTERFORDIALOGS(FARPROC callback, DWORD value);
// "UNREGISTERFORDIALOGS".
KOVCHRT7_API void UNREGISTERFORDIALOGS();
// "CLEANUP".
KOVCHRT7_API void CLEANUP();
