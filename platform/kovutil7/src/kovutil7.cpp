// KOVUTIL7 stand-in.
#include "kovutil7.h"

#include "win16/module.h"

namespace {
// KovUtilGetVersion hands out all four numbers, while KovUtilCheckVersion compares only the three
// fields it names.
constexpr KOVLIBVERSION kOwnVersion = {7, 0, 40, 52};
}

// Copies the whole structure into the caller's storage; a null pointer is ignored and nothing is
// reported back.
KOVUTIL7_API void KovUtilGetVersion(KOVLIBVERSION* out) {
  if (out) *out = kOwnVersion;
}

// The result is whatever KovCompareVersions returns. Neither the record nor the callback is
// checked here, so both reach it as the caller gave them.
KOVUTIL7_API int16_t KovUtilCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback) {
  const KOVLIBVERSION& own = kOwnVersion;
  // The handle is looked up by name, so this text has to match the name the library is loaded
  // under.
  return KovCompareVersions(given, own.majorVersion, own.minorVersion, own.interfaceLevel,
                            GetModuleHandle("KOVUTIL7.DLL"), callback);
}

// The four unnamed parameters are ignored but must stay: the export row's "iwsswwwdd" describes a
// result and eight arguments.
KOVUTIL7_API int16_t KovUtilShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style,
                                           WORD, WORD, DWORD, DWORD) {
  // A null text becomes an empty one, while a null caption is passed on and gives the box its
  // default title.
  return int16_t(MessageBox(owner, text ? text : "", caption, style));
}

// In a row's last string the first letter is the result and the others are the arguments in order:
// "pdw" for KovUtilListAddItem is a pointer result, a DWORD and a WORD. A changed signature needs
// its string changed too.
WIN16_EXPORTS_BEGIN
// The owner record.
WIN16_EXPORT(0, "KovUtilReadOwnerInfo", KovUtilReadOwnerInfo, "isp")

WIN16_EXPORT(21, "KovUtilBrowseDirectory", KovUtilBrowseDirectory, "ip")
WIN16_EXPORT(102, "KovUtilHelpShowContext", KovUtilHelpShowContext, "iww")
WIN16_EXPORT(107, "KovUtilHelpSetContext", KovUtilHelpSetContext, "www")
WIN16_EXPORT(0, "KovUtilHelpSetDefaultFile", KovUtilHelpSetDefaultFile, "vp")
WIN16_EXPORT(0, "KovUtilHelpSetFile", KovUtilHelpSetFile, "vwp")
WIN16_EXPORT(0, "KovUtilHelpShow", KovUtilHelpShow, "iwspww")
WIN16_EXPORT(0, "KovUtilHelpMenuCommand", KovUtilHelpMenuCommand, "iww")
WIN16_EXPORT(0, "KovUtilHelpDone", KovUtilHelpDone, "vw")
WIN16_EXPORT(0, "KovUtilHelpGetCurrent", KovUtilHelpGetCurrent, "wpip")
WIN16_EXPORT(0, "KovUtilGetVersion", KovUtilGetVersion, "vp")
WIN16_EXPORT(2001, "KovUtilCheckVersion", KovUtilCheckVersion, "ipf")
WIN16_EXPORT(0, "KovUtilShowMessageBox", KovUtilShowMessageBox, "iwsswwwdd")
// The inserts are variable: no descriptor, so foreign calls refuse it.
WIN16_EXPORT(0, "KovUtilFormatMessageBox", KovUtilFormatMessageBox, "")
// The error service.
WIN16_EXPORT(63, "KovUtilReportError", KovUtilReportError, "iwwwwwwwisss")
WIN16_EXPORT(0, "KovUtilListCreate", KovUtilListCreate, "dw")
WIN16_EXPORT(0, "KovUtilListDestroy", KovUtilListDestroy, "id")
WIN16_EXPORT(0, "KovUtilListAddItem", KovUtilListAddItem, "pdw")
WIN16_EXPORT(0, "KovUtilListCount", KovUtilListCount, "id")
WIN16_EXPORT(0, "KovUtilListGetItem", KovUtilListGetItem, "pdw")
WIN16_EXPORT(0, "KovUtilListNextItem", KovUtilListNextItem, "pdp")
WIN16_EXPORTS_END
