// A program whose instances report their own global counter and the shared
// library's, and their previous instance.

#include <string>

#include "ktbase.h"
#include "win16/module.h"
#include "win16/testing.h"
#include "windows.h"

namespace {
int ownCounter = 0;
}

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE instance, HINSTANCE prev,
                                                              LPSTR cmdLine, int) {
  ++ownCounter;
  int shared = KtBaseBump();
  char path[128] = {};
  GetModuleFileName(instance, path, sizeof path);
  std::string detail = "own=" + std::to_string(ownCounter) + " shared=" + std::to_string(shared) +
                       " prev=" + std::to_string(prev ? 1 : 0) +
                       " module=" + std::to_string(GetModuleHandle("KTPROG")) + " path=" + path +
                       " cmd=" + (cmdLine ? cmdLine : "");
  win16::testing::LogEvent("ktprog", detail);
  return 0;
}
