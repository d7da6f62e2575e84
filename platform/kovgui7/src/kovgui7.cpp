// KOVGUI7 stand-in: the library's start, its instance, shared text helpers
// and its export table.
#include "kovgui7.h"

#include <cstring>

#include "internal.h"
#include "win16/module.h"

namespace kovgui {
namespace {

// Gives the library its module handle and length-limited strings, answers version questions and
// lists the exported functions. LibMain stores its handle through SetInstance, and Instance falls
// back on it when the lookup by module name finds nothing. Both version calls read kOwnVersion, so
// the version reported and the one compared agree.
constexpr KOVLIBVERSION kOwnVersion = {7, 0, 60, 52};
// Stays 0 until LibMain runs, so Instance can return 0 when the module lookup fails too.
HINSTANCE g_instance = 0;

}  // namespace

HINSTANCE Instance() {
  // Asked each time: a library that a test program links is adopted without
  // a LibMain call, and a later session in the same process has new handles.
  HINSTANCE loaded = GetModuleHandle("KOVGUI7.DLL");
  return loaded ? loaded : g_instance;
}

void SetInstance(HINSTANCE instance) { g_instance = instance; }

std::string LoadText(HINSTANCE instance, UINT id) {
  char buf[256];
  // Id 0 is answered without a lookup. LoadString counts the NUL in the size it is given, so 256
  // bytes hold 255 characters; on a result of 0 the buffer is not read.
  if (!id || LoadString(instance, id, buf, sizeof buf) <= 0) return std::string();
  return buf;
}

std::string BoundedText(const char* text) {
  // strnlen stops at 255, so a text without a NUL is read no further than that. Of 300 characters
  // the first 255 are kept and the rest is dropped without a sign.
  return text ? std::string(text, strnlen(text, 255)) : std::string();
}

}  // namespace kovgui

KOVGUI7_API void KovGuiGetVersion(KOVLIBVERSION* out) {
  // The caller gets a copy, and a null pointer is ignored.
  if (out) *out = kovgui::kOwnVersion;
}

KOVGUI7_API int16_t KovGuiCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback) {
  const KOVLIBVERSION& own = kovgui::kOwnVersion;
  // Three fields of kOwnVersion take part in the comparison. `given` and the callback are passed
  // on untested, so a null in either is left to KovCompareVersions.
  return KovCompareVersions(given, own.majorVersion, own.minorVersion, own.interfaceLevel,
                            kovgui::Instance(), callback);
}

namespace {

// Hidden, so that no other library's LibMain in the same process takes its
// place in the export table.
int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  kovgui::SetInstance(instance);
  // Zero would tell Windows that the library failed to start.
  return 1;
}

}  // namespace

// The last string of an entry gives the result type and then a letter per parameter, so it must
// change with the function's signature: "iww" for KovGuiCenterDialog stands for the BOOL result,
// the window handle and the WORD.
WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "LibMain", LibMain, "nwwws")
WIN16_EXPORT(24, "KovGuiGetDialogFont", KovGuiGetDialogFont, "wwpii")
WIN16_EXPORT(56, "KovGuiCenterDialog", KovGuiCenterDialog, "iww")
WIN16_EXPORT(400, "KovGuiRunPageDialog", KovGuiRunPageDialog, "ipww")
WIN16_EXPORT(401, "KovGuiGetPageData", KovGuiGetPageData, "pw")
WIN16_EXPORT(403, "KovGuiEndPageDialog", KovGuiEndPageDialog, "iwi")
WIN16_EXPORT(1017, "KovGuiDlg3dNcPaint", KovGuiDlg3dNcPaint, "qwwwq")
WIN16_EXPORT(0, "KovGuiGetVersion", KovGuiGetVersion, "vp")
WIN16_EXPORT(2001, "KovGuiCheckVersion", KovGuiCheckVersion, "ipf")
WIN16_EXPORT(0, "KovGuiDlg3dRegister", KovGuiDlg3dRegister, "iw")
WIN16_EXPORT(0, "KovGuiDlg3dAutoSubclass", KovGuiDlg3dAutoSubclass, "iw")
WIN16_EXPORT(0, "KovGuiDlg3dUnregister", KovGuiDlg3dUnregister, "iw")
WIN16_EXPORT(0, "KovGuiDlg3dColorChange", KovGuiDlg3dColorChange, "i")
WIN16_EXPORT(0, "KovGuiDlg3dSubclass", KovGuiDlg3dSubclass, "iwi")
WIN16_EXPORT(0, "KovGuiDialogSetup", KovGuiDialogSetup, "iwww")
WIN16_EXPORT(0, "KovGuiListSetTextSource", KovGuiListSetTextSource, "iwf")
WIN16_EXPORT(0, "KovGuiSysColorChange", KovGuiSysColorChange, "i")
WIN16_EXPORT(0, "KovGuiRegisterStatusBarClass", KovGuiRegisterStatusBarClass, "i")
WIN16_EXPORT(0, "KovGuiRegisterButtonBarClass", KovGuiRegisterButtonBarClass, "i")
WIN16_EXPORT(0, "KovGuiRegisterTunnelControls", KovGuiRegisterTunnelControls, "i")
WIN16_EXPORT(0, "KovGuiRegisterControls", KovGuiRegisterControls, "i")
WIN16_EXPORT(0, "KovGuiUnregisterControls", KovGuiUnregisterControls, "i")
WIN16_EXPORT(0, "KovGuiMakeDragList", KovGuiMakeDragList, "iwwwww")
WIN16_EXPORT(0, "KovGuiListItemFromPoint", KovGuiListItemFromPoint, "iwd")
WIN16_EXPORT(0, "KovGuiAboutBox", KovGuiAboutBox, "ip")
WIN16_EXPORT(0, "KovGuiSetLongProp", KovGuiSetLongProp, "iwsq")
WIN16_EXPORT(0, "KovGuiGetLongProp", KovGuiGetLongProp, "qws")
WIN16_EXPORT(0, "KovGuiRemoveLongProp", KovGuiRemoveLongProp, "qws")
WIN16_EXPORT(0, "KovGuiMenuHelpStatus", KovGuiMenuHelpStatus, "iwwwwwwp")
WIN16_EXPORT(0, "KovGuiShowSplash", KovGuiShowSplash, "wp")
WIN16_EXPORT(0, "KovGuiCloseSplash", KovGuiCloseSplash, "iw")
WIN16_EXPORT(0, "KovGuiRegisterTableColumns", KovGuiRegisterTableColumns, "ispw")
WIN16_EXPORT(0, "KovGuiCreateTableWindow", KovGuiCreateTableWindow, "wwdwwwp")
WIN16_EXPORT(0, "KovGuiTableViewOpen", KovGuiTableViewOpen, "iwsswfwwwwd")
WIN16_EXPORT(0, "KovGuiTableViewOpenFiltered", KovGuiTableViewOpenFiltered, "iwssspwwfwwwwd")
WIN16_EXPORT(0, "KovGuiTableGetCellText", KovGuiTableGetCellText, "iwdwpw")
WIN16_EXPORT(0, "KovGuiDlg3dCtlColor", KovGuiDlg3dCtlColor, "wwwwq")
WIN16_EXPORT(0, "KovGuiBroadcastToTables", KovGuiBroadcastToTables, "iwwwq")
WIN16_EXPORT(0, "KovGuiTableGetLook", KovGuiTableGetLook, "iwp")
WIN16_EXPORTS_END
