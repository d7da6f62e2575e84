// Registration of the library's control classes: one registration per
// class, shared by the single-class calls (which keep their classes for the
// session) and the counted KovGuiRegisterControls / KovGuiUnregisterControls.
#include <cstring>

#include "internal.h"

namespace kovgui {
namespace {

struct ClassEntry {
  const char* name;
  WNDPROC proc;
  int16_t wndExtra;
  bool console;  // one of the controls KovGuiRegisterControls provides
  bool kept;     // a single-class call keeps it for the session
};

// Extra bytes: the status bar keeps its font, the tunnel button its edit,
// button and font handles.
ClassEntry g_classes[] = {
    {KOVGUI_STATUSBAR_CLASS, StatusBarProc, 2, false, false},
    {KOVGUI_BUTTONBAR_CLASS, ButtonBarProc, 0, true, false},
    {KOVGUI_TUNNELBUTTON_CLASS, TunnelButtonProc, 6, true, false},
    {KOVGUI_TUNNELTUNNELER_CLASS, DefWindowProc, 0, false, false},
    {KOVGUI_TRAY_CLASS, TrayWindowProc, 0, true, false},
    {KOVGUI_TABLEWINDOW_CLASS, TableWindowProc, 0, true, false},
    {KOVGUI_SPINBUTTON_CLASS, SpinButtonProc, 0, true, false},
    {KOVGUI_COLORBOX_CLASS, ColorBoxProc, 0, true, false},
};

int g_controlUsers = 0;

bool Registered(const ClassEntry& c) {
  WNDCLASS existing;
  return GetClassInfo(Instance(), c.name, &existing) != 0;
}

bool Register(const ClassEntry& c) {
  if (Registered(c)) return true;
  WNDCLASS wc;
  std::memset(&wc, 0, sizeof(wc));
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = c.proc;
  wc.cbWndExtra = c.wndExtra;
  wc.hInstance = Instance();
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  wc.lpszClassName = c.name;
  return RegisterClass(&wc) != 0;
}

// The single-class calls: register and keep.
BOOL Keep(const char* name) {
  for (ClassEntry& c : g_classes)
    if (std::strcmp(c.name, name) == 0) {
      if (!Register(c)) return FALSE;
      c.kept = true;
      return TRUE;
    }
  return FALSE;
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API BOOL KovGuiRegisterStatusBarClass() { return Keep(KOVGUI_STATUSBAR_CLASS); }

KOVGUI7_API BOOL KovGuiRegisterButtonBarClass() { return Keep(KOVGUI_BUTTONBAR_CLASS); }

KOVGUI7_API BOOL KovGuiRegisterTunnelControls() {
  return Keep(KOVGUI_TUNNELBUTTON_CLASS) && Keep(KOVGUI_TUNNELTUNNELER_CLASS);
}

KOVGUI7_API BOOL KovGuiRegisterControls() {
  for (const ClassEntry& c : g_classes)
    if (c.console && !Register(c)) {
      // Leave nothing behind that only this call would have registered.
      if (g_controlUsers == 0)
        for (const ClassEntry& d : g_classes)
          if (d.console && !d.kept) UnregisterClass(d.name, Instance());
      return FALSE;
    }
  ++g_controlUsers;
  return TRUE;
}

KOVGUI7_API BOOL KovGuiUnregisterControls() {
  if (g_controlUsers == 0) return FALSE;
  if (--g_controlUsers > 0) return TRUE;
  for (const ClassEntry& c : g_classes)
    if (c.console && !c.kept) UnregisterClass(c.name, Instance());
  return TRUE;
}
