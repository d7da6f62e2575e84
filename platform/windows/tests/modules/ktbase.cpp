// A library with a global counter, an ordinal export and a WEP that logs.

#include "ktbase.h"

#include "win16/module.h"
#include "win16/testing.h"

namespace {
int counter = 0;
}

int KtBaseBump() { return ++counter; }

extern "C" int KtBaseValue(int x) { return x * 2; }

extern "C" int WEP(int) {
  win16::testing::LogEvent("wep", "KTBASE");
  return 1;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "WEP", WEP, "nn")
WIN16_EXPORT(2, "KtBaseValue", KtBaseValue, "nn")
WIN16_EXPORT(3, "KtBaseBump", KtBaseBump, "n")
WIN16_EXPORTS_END
