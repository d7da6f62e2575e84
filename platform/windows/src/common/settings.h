// Session-wide settings that tests may change, and injected failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win16 {

struct SessionSettings {
  uint16_t windowsVersion = 0x0A03;  // GetVersion low word: major 3, minor 10
  uint16_t dosVersion = 0x0500;      // GetVersion high word: DOS 5.0 (major in high byte)
  uint32_t winFlags = 0x0001 | 0x0004 | 0x0020 | 0x0400;  // PMODE, 386, ENHANCED, 80x87
  bool traceMessages = false;
  std::string traceFile;  // host path of the message trace
};

SessionSettings& Settings();

// Arms a failure of the named call ("RegisterClass", "CreateWindow",
// "GlobalAlloc", "KovKrnlCheckLibraryVersions", ...). The call fails on its
// n-th attempt from now (1 = the next one) and, when count > 1, on the
// following count-1 attempts too; count 0 means every attempt from then on.
void InjectFailure(std::string_view call, int nth = 1, int count = 1);
void ClearInjectedFailures();
// Called by the implementation of a call that can be made to fail; true
// means "fail this attempt".
bool ShouldFail(std::string_view call);

}  // namespace win16
