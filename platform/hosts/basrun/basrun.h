// BASRUN.EXE: runs one script file in a session and writes what it prints
// to standard output. Shared between its units.
#pragma once

#include <cstdint>

#include "kovrun7.h"
#include "windows.h"

// Exit statuses besides the script's own result (0-255).
enum : int {
  kExitError = 1,     // an unhandled runtime error (its report on standard error)
  kExitAssembly = 2,  // the text does not assemble (the file's line on standard error)
  kExitRejected = 3,  // the runtime's verifier refused the program
  kExitHost = 4,      // no file, no runtime, bad command line
  kExitResultRange = 255,
};

// Host built-ins 290 and up (the table is in README.md).
void HostBuiltin(RunContext* context, WORD number, void* hostData);

// The hidden window that owns the run: it answers the runtime's message
// boxes on standard error and hears the first pump of a run.
HWND CreateHostWindow(HINSTANCE instance);
// Posts the marker that the run's first pump dispatches.
void PostStartMarker(HWND host);
// True once a marker posted before EXECUTE was dispatched; removes a marker
// still queued.
bool TakeStartMarker(HWND host);
