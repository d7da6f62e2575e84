// KOVDOC7.PRS, the default viewer: takes every file as text and names its
// display module, KOVDOCV.DSP.
#include <cstring>

#include "kovvwr7.h"
#include "win16/module.h"

namespace {

LRESULT VwrPrsFileProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProc(w, msg, wp, lp);
}

WORD VwrPrsChkFormat(HWND, LPCSTR, WORD* accept, LPSTR name) {
  *accept = 1;
  std::memset(name, 0, 15);
  std::strcpy(name, "KOVDOCV.DSP");
  return 0;
}

}  // namespace

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "VwrPrsFileProc", VwrPrsFileProc, "qwwwq")
WIN16_EXPORT(2, "VwrPrsChkFormat", VwrPrsChkFormat, "wwspp")
WIN16_EXPORTS_END
