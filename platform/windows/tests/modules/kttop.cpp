// A library that imports KTBASE at load time.

#include "ktbase.h"
#include "win16/module.h"
#include "win16/testing.h"

extern "C" int KtTopBump() { return KtBaseBump(); }

extern "C" int WEP(int) {
  win16::testing::LogEvent("wep", "KTTOP");
  return 1;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WEP", WEP, "nn")
WIN16_EXPORT(2, "KtTopBump", KtTopBump, "n")
WIN16_EXPORTS_END
