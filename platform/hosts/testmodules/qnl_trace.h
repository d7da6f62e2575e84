// What the test modules share: every command they hear goes into the
// session's event log as a "debug" event "<MODULE> <command> <wParam>", so
// that a test reads the order in which the console talks to its modules.
#pragma once

#include <cstdio>

#include "windows.h"

inline void TraceCommand(const char* module, WORD command, WORD wParam) {
  char line[64];
  snprintf(line, sizeof line, "%s %u %u", module, unsigned(command), unsigned(wParam));
  OutputDebugString(line);
}

// The module's INI settings: section [<MODULE>] of WIN.INI, which the test
// writes.
inline int Setting(const char* module, const char* key, int fallback) {
  return int16_t(GetProfileInt(module, key, fallback));
}
