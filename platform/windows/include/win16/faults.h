// Failures injected by tests at a chosen call. Platform code and stand-ins
// ask ShouldFail at the start of a call that can be made to fail.
#pragma once

#include <cstdint>
#include <string_view>

namespace win16 {

// Arms a failure of the named call ("RegisterClass", "CreateWindow",
// "GlobalAlloc", "KovKrnlCheckLibraryVersions", ...). The call fails on its
// n-th attempt from now (1 = the next one) and, when count > 1, on the
// following count-1 attempts too; count 0 means every attempt from then on.
void InjectFailure(std::string_view call, int nth = 1, int count = 1);
void ClearInjectedFailures();
// True means "fail this attempt".
bool ShouldFail(std::string_view call);

// What the session reports to GetVersion and GetWinFlags (tests change it).
void SetReportedWindows(uint16_t windowsVersion, uint32_t winFlags);
// Whether the session reports a network (WNetGetCaps's network type);
// on by default.
void SetReportedNetwork(bool installed);

// The diskette drives of the session's machine: 0 (the default, none) to 4;
// other counts are clamped. BiosEquipmentWord (win16/kernel.h) reports them,
// as the BIOS equipment word does.
void SetReportedDisketteDrives(int count);

// The user name that WNetGetUser reports ("USER" until a test sets it).
void SetSessionUserName(std::string_view name);

}  // namespace win16
