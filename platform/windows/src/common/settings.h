// Session-wide settings that tests may change, and injected failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win16/faults.h"

namespace win16 {

struct SessionSettings {
  uint16_t windowsVersion = 0x0A03;  // GetVersion low word: major 3, minor 10
  uint16_t dosVersion = 0x0500;      // GetVersion high word: DOS 5.0 (major in high byte)
  uint32_t winFlags = 0x0001 | 0x0004 | 0x0020 | 0x0400;  // PMODE, 386, ENHANCED, 80x87
  int disketteDrives = 0;                                 // 0..4
  std::string userName = "USER";                          // WNetGetUser
  bool networkInstalled = true;                           // WNetGetCaps
  std::string traceFile;  // host path of the message trace; empty = no trace
};

SessionSettings& Settings();

}  // namespace win16
