// A test parser module. Each build is one behaviour of the compile-time
// switches: accepting or refusing, the display module it names, a check
// that fails, entries by ordinal only or a missing check entry. It logs
// what it is told as "vwrparser" events: "<NAME> check <path> accept=<hex>
// name=<viox|zero|hex>", "<NAME> unload", "<NAME> wep".
#include <cstdio>
#include <cstring>
#include <string>

#include "kovvwr7.h"
#include "win16/module.h"
#include "win16/testing.h"

#ifndef VT_DISPLAY
#define VT_DISPLAY "VTDISP.DSP"
#endif

namespace {

void Log(const std::string& what) {
  win16::testing::LogEvent("vwrparser", std::string(VT_NAME) + " " + what);
}

LRESULT VwrPrsFileProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == VWRM_UNLOAD) Log("unload");
  if (msg == WM_USER + 300) return 77;  // a parser message of the tests
  return DefWindowProc(w, msg, wp, lp);
}

[[maybe_unused]] WORD VwrPrsChkFormat(HWND display, LPCSTR path, WORD* accept, LPSTR name) {
  DWORD far;
  std::memcpy(&far, name, 4);
  bool zero = true;
  for (int i = 0; i < 15; ++i) zero = zero && name[i] == 0;
  VwrFILEINFO* r = VWRFILEINFOGETNEW(display, VWRFILEINFO_SIZE);
  char seen[32];
  if (zero)
    std::strcpy(seen, "zero");
  else if (r && PointerFromFar(far, 4) == &r->viox)
    std::strcpy(seen, "viox");
  else
    std::snprintf(seen, sizeof seen, "%08X", unsigned(far));
  char line[300];
  std::snprintf(line, sizeof line, "check %s accept=%04X name=%s", path, unsigned(*accept), seen);
  Log(line);
#ifdef VT_ERROR
  return VT_ERROR;
#else
  *accept = VT_ACCEPT;
#if defined(VT_BAD_NAME)
  std::memcpy(name, VT_BAD_NAME, 15);  // no NUL within the field
#elif defined(VT_CONTROL_NAME)
  std::memset(name, 0, 15);
  std::memcpy(name, "VT\x01DISP.DSP", 11);  // a control character
#else
  // Refusing parsers name their display module too, so that one used as
  // the default viewer still shows the file.
  std::memset(name, 0, 15);
  std::strcpy(name, VT_DISPLAY);
#endif
  return 0;
#endif
}

int16_t WEP(int16_t) {
  Log("wep");
  return 1;
}

}  // namespace

WIN16_EXPORTS_BEGIN
#ifdef VT_ORDINAL_ONLY
WIN16_EXPORT(1, nullptr, VwrPrsFileProc, "qwwwq")
WIN16_EXPORT(2, nullptr, VwrPrsChkFormat, "wwspp")
#else
WIN16_EXPORT(1, "VwrPrsFileProc", VwrPrsFileProc, "qwwwq")
#ifndef VT_NO_CHECK
WIN16_EXPORT(2, "VwrPrsChkFormat", VwrPrsChkFormat, "wwspp")
#endif
#endif
WIN16_EXPORT(0, "WEP", WEP, "ii")
WIN16_EXPORTS_END
