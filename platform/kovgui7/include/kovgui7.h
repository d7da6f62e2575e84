// KOVGUI7 stand-in: dialog look registration, the control classes the
// editor registers at start, and the standard dialog font. Only what the
// editor relies on.
#pragma once

#include "kovkrnl7.h"
#include "windows.h"

#ifndef KOVGUI7_API
#define KOVGUI7_API extern "C" __attribute__((visibility("default")))
#endif

// Class names of the controls registered below.
#define KOVGUI_STATUSBAR_CLASS "QGStatusBar:7:WIN"
#define KOVGUI_BUTTONBAR_CLASS "QGButtonBar:7:WIN"
#define KOVGUI_TUNNEL_CLASS "QGTunnel:7:WIN"
#define KOVGUI_TUNNELFRAME_CLASS "QGTunnelFrame:7:WIN"

KOVGUI7_API void KovGuiGetVersion(KOVLIBVERSION* out);

// Dialog look: the calls succeed (return 1) and change nothing; dialogs
// keep the session's own look, nothing is subclassed.
KOVGUI7_API BOOL KovGuiDlg3dRegister(HINSTANCE instance);
KOVGUI7_API BOOL KovGuiDlg3dAutoSubclass(HINSTANCE instance);
KOVGUI7_API BOOL KovGuiDlg3dUnregister(HINSTANCE instance);

// Class-only: each registers its class(es) once as a system-wide class
// (CS_GLOBALCLASS, owned by no task) whose procedure is DefWindowProc.
// Windows of these classes draw and do nothing of their own yet. A repeat
// call succeeds without registering again. TRUE on success.
KOVGUI7_API BOOL KovGuiRegisterStatusBarClass();
KOVGUI7_API BOOL KovGuiRegisterButtonBarClass();
KOVGUI7_API BOOL KovGuiRegisterTunnelControls();

// The standard dialog font: "MS Sans Serif" of the given weight (400 when
// 0) and point size (8 when 0 or negative), ANSI character set, sized for
// the screen of `window`'s device (LOGPIXELSY). The font is stored in
// *font when `font` is not null and returned; 0 on failure. The caller
// owns it and deletes it with DeleteObject.
KOVGUI7_API HFONT KovGuiGetDialogFont(HWND window, HFONT* font, int16_t weight, int16_t pointSize);
