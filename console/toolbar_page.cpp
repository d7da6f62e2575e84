// The Toolbar configuration page (dialog 120): whether the bar shows, its
// place and look, and the status bar; OK applies them to the first console
// and lays it out again.
#include "console_frame.h"

namespace {

const int kIdShowToolbar = 113;
// Ids 114 to 119 must stay consecutive: the radio groups are the ranges 114 to 117 and 118 to 119,
// and one loop enables all six.
const int kIdTop = 114;
const int kIdBottom = 115;
const int kIdLeft = 116;
const int kIdRight = 117;
const int kIdNoText = 118;
const int kIdNormal = 119;
const int kIdShowStatusbar = 112;

// The place buttons by setting value (1 top, 2 left, 3 right, 4 bottom).
struct Place {
  WORD value;
  int button;
};
// Top has no row because it is the default in both directions: a value not listed here, such as 0,
// checks Top, and no listed button checked reads back as Top.
const Place kPlaces[] = {{QCON_TOOLBARPOS_LEFT, kIdLeft},
                         {QCON_TOOLBARPOS_RIGHT, kIdRight},
                         {QCON_TOOLBARPOS_BOTTOM, kIdBottom}};

void ShowSettings(HWND page, const QCONBARSETTINGS& s) {
  int place = kIdTop;
  for (const Place& p : kPlaces)
    if (s.toolbarPos == p.value) place = p.button;
  CheckRadioButton(page, kIdTop, kIdRight, place);
  CheckRadioButton(page, kIdNoText, kIdNormal,
                   s.toolbarSize == QCON_TOOLBARSIZE_NOTEXT ? kIdNoText : kIdNormal);
  CheckDlgButton(page, kIdShowToolbar, s.toolbar == 1);
  CheckDlgButton(page, kIdShowStatusbar, s.statusbar == 1);
}

QCONBARSETTINGS ReadSettings(HWND page) {
  QCONBARSETTINGS s;
  s.toolbar = IsDlgButtonChecked(page, kIdShowToolbar) ? 1 : 0;
  s.statusbar = IsDlgButtonChecked(page, kIdShowStatusbar) ? 1 : 0;
  s.toolbarSize =
      IsDlgButtonChecked(page, kIdNormal) ? QCON_TOOLBARSIZE_NORMAL : QCON_TOOLBARSIZE_NOTEXT;
  s.toolbarPos = QCON_TOOLBARPOS_TOP;
  for (const Place& p : kPlaces)
    if (IsDlgButtonChecked(page, p.button)) s.toolbarPos = p.value;
  return s;
}

void ApplySettings(const QCONBARSETTINGS& s) {
  HWND console = QCON_GETCONSOLEWINDOW();
  QCON_BBAPPLYSETTINGS(console, &s);
  QCON_BBSAVECONFIG(&s);
  // Without a console window the settings are still saved; only the layout is skipped.
  if (!console) return;
  RECT rc;
  GetClientRect(console, &rc);
  // The window's size has not changed, so Windows would send no WM_SIZE; this one makes the
  // console place its bars again.
  SendMessage(console, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

}  // namespace

BOOL QCON_CONFIGBUTTONBARPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      KovGuiCenterDialog(page, 0);
      QCONBARSETTINGS s;
      QCON_BBLOADCONFIG(&s);
      ShowSettings(page, s);
      // Runs the check box handler once, so the buttons start out enabled or greyed to match the
      // loaded setting.
      PostMessage(page, WM_COMMAND, kIdShowToolbar, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case kIdShowToolbar: {
          BOOL on = IsDlgButtonChecked(page, kIdShowToolbar) != 0;
          // Greyed buttons keep their checks, so OK still saves the place and look while the bar
          // is hidden.
          for (int id = kIdTop; id <= kIdNormal; ++id) EnableWindow(GetDlgItem(page, id), on);
          return TRUE;
        }
        case IDOK:
          ApplySettings(ReadSettings(page));
          KovGuiEndPageDialog(page, 1);
          return TRUE;
      }
      break;
  }
  return QconPageCommon(page, message, wParam, QCON_PAGE_TOOLBAR);
}
