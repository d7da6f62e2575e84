// A library with a start routine, built in several forms: answering 1 or
// 0, exported under "LibMain" or "libmain", or without one. Its start logs
// what it was given and a string of its own resources.

#include <string>

#include "ktbase.h"
#include "win16/module.h"
#include "win16/testing.h"
#include "windows.h"

#ifndef KT_NO_LIBMAIN
extern "C" int KtLibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine) {
  char text[64] = {};
  LoadString(instance, 1, text, sizeof text);
  std::string detail = std::string(KT_NAME) +
                       " own=" + std::to_string(GetModuleHandle(KT_NAME) == instance) +
                       " ds=" + std::to_string(dataSegment) + " heap=" + std::to_string(heapSize) +
                       " cmd=" + (commandLine ? "set" : "null") + " text=" + text;
  win16::testing::LogEvent("libmain", detail);
  KtBaseBump();  // its import has started and can be called
  return KT_ANSWER;
}
#endif

extern "C" __attribute__((visibility("default"))) int KtStartValue() { return 7; }

WIN16_EXPORTS_BEGIN
#ifndef KT_NO_LIBMAIN
WIN16_EXPORT(0, KT_EXPORT_NAME, KtLibMain, "nwwws")
#endif
WIN16_EXPORT(2, "KtStartValue", KtStartValue, "n")
WIN16_EXPORTS_END
