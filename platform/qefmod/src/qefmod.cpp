// QEFMOD stand-in: the module database update is only recorded.
#include "qefmod.h"

#include <string>

#include "win16/module.h"
#include "win16/testing.h"

int16_t QEFMOD_UPDATEMODULEDATABASE(WORD code) {
  win16::testing::LogEvent("qefmod", "UPDATEMODULEDATABASE " + std::to_string(code));
  return 0;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "QEFMOD_UPDATEMODULEDATABASE", QEFMOD_UPDATEMODULEDATABASE, "iw")
WIN16_EXPORTS_END
