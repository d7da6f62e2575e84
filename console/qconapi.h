// QCONAPI: the console module library. Internal declarations of the
// library's own exports; modules see the console through qconcmd.h and the
// exports they import.
#pragma once

#include "qconcmd.h"
#include "windows.h"

#define QCONAPI_EXPORT extern "C" __attribute__((visibility("default")))

// Library entry: keeps the instance; 1.
QCONAPI_EXPORT int LIBMAIN(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
// Library exit: 1.
QCONAPI_EXPORT int16_t WEP(int16_t exitCode);
// The library's instance (0 before the library entry ran).
QCONAPI_EXPORT HINSTANCE QCON_LIBINSTANCE();
