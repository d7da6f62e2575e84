// KOVGUI7 stand-in.
#include "kovgui7.h"

#include <cstring>

#include "win16/module.h"

namespace {

constexpr KOVLIBVERSION kOwnVersion = {7, 0, 60, 52};

BOOL RegisterPlainClass(const char* name) {
  WNDCLASS existing;
  if (GetClassInfo(0, name, &existing)) return TRUE;
  WNDCLASS wc;
  std::memset(&wc, 0, sizeof(wc));
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = 0;  // system-wide: survives the task that asked for it
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

}  // namespace

KOVGUI7_API void KovGuiGetVersion(KOVLIBVERSION* out) {
  if (out) *out = kOwnVersion;
}

KOVGUI7_API BOOL KovGuiDlg3dRegister(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dAutoSubclass(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiDlg3dUnregister(HINSTANCE) { return TRUE; }

KOVGUI7_API BOOL KovGuiRegisterStatusBarClass() {
  return RegisterPlainClass(KOVGUI_STATUSBAR_CLASS);
}

KOVGUI7_API BOOL KovGuiRegisterButtonBarClass() {
  return RegisterPlainClass(KOVGUI_BUTTONBAR_CLASS);
}

KOVGUI7_API BOOL KovGuiRegisterTunnelControls() {
  return RegisterPlainClass(KOVGUI_TUNNEL_CLASS) && RegisterPlainClass(KOVGUI_TUNNELFRAME_CLASS);
}

KOVGUI7_API HFONT KovGuiGetDialogFont(HWND window, HFONT* font, int16_t weight, int16_t pointSize) {
  if (weight <= 0) weight = 400;
  if (pointSize <= 0) pointSize = 8;
  HDC dc = GetDC(window);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  if (dpi <= 0) dpi = 96;
  int height = -((pointSize * dpi + 36) / 72);
  HFONT f =
      CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  if (font) *font = f;
  return f;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(24, "KovGuiGetDialogFont", KovGuiGetDialogFont, "wwpii")
WIN16_EXPORT(0, "KovGuiGetVersion", KovGuiGetVersion, "vp")
WIN16_EXPORT(0, "KovGuiDlg3dRegister", KovGuiDlg3dRegister, "iw")
WIN16_EXPORT(0, "KovGuiDlg3dAutoSubclass", KovGuiDlg3dAutoSubclass, "iw")
WIN16_EXPORT(0, "KovGuiDlg3dUnregister", KovGuiDlg3dUnregister, "iw")
WIN16_EXPORT(0, "KovGuiRegisterStatusBarClass", KovGuiRegisterStatusBarClass, "i")
WIN16_EXPORT(0, "KovGuiRegisterButtonBarClass", KovGuiRegisterButtonBarClass, "i")
WIN16_EXPORT(0, "KovGuiRegisterTunnelControls", KovGuiRegisterTunnelControls, "i")
WIN16_EXPORTS_END
