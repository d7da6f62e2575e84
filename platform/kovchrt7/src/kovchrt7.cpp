// KOVCHRT7 stand-in: records what the console asks of the charting kit.
#include "kovchrt7.h"

#include <string>

#include "win16/module.h"
#include "win16/testing.h"

namespace {
// Turns each accepted call into one event in the session's log through Record; the three exports
// share no state, so they may be called in any order.
void Record(const std::string& detail) { win16::testing::LogEvent("kovchrt7", detail); }
}  // namespace

KOVCHRT7_API int16_t REGISTERFORDIALOGS(FARPROC callback, DWORD value) {
  // Returns before Record, so a refused registration leaves no event.
  if (!callback) return 0;
  Record("REGISTERFORDIALOGS " + std::to_string(value));
  return 1;
}

KOVCHRT7_API void UNREGISTERFORDIALOGS() { Record("UNREGISTERFORDIALOGS"); }

KOVCHRT7_API void CLEANUP() { Record("CLEANUP"); }

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(86, "REGISTERFORDIALOGS", REGISTERFORDIALOGS, "ifd")
WIN16_EXPORT(13, "UNREGISTERFORDIALOGS", UNREGISTERFORDIALOGS, "v")
WIN16_EXPORT(0, "CLEANUP", CLEANUP, "v")
WIN16_EXPORTS_END
