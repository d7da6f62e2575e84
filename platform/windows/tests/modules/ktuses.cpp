// A library that imports one of the KTST* libraries at load time; its own
// start logs after the import's.

#include <string>

#include "win16/module.h"
#include "win16/testing.h"
#include "windows.h"

extern "C" int KtStartValue();

extern "C" int KtUsesValue() { return KtStartValue(); }

extern "C" int KtUsesLibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  win16::testing::LogEvent("libmain", std::string(KT_NAME) + " own=" +
                                          std::to_string(GetModuleHandle(KT_NAME) == instance));
  return 1;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "KtUsesValue", KtUsesValue, "n")
WIN16_EXPORT(2, "LIBMAIN", KtUsesLibMain, "nwwws")
WIN16_EXPORTS_END
