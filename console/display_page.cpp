// The Display configuration page (dialog 382): the network address order,
// UNC path names and the table windows' four options; OK writes them and
// hands the new styles to every table window of the first console.
#include "console.h"
#include "kovgui7.h"

namespace {

const int kIdStandard = 385;
const int kIdReverse = 386;
const int kIdUseUnc = 381;
const int kIdSpreadsheet = 407;
const int kIdRowNumbers = 408;
const int kIdGridLines = 409;
const int kIdMarkIndexed = 411;

// The high word of TableViewStyles (the table window's styles): the page
// always writes these two bits.
const WORD kAlwaysSet = 0x0088;

// The options a value shows. A value the page never wrote means the table
// window's defaults (row numbers, grid lines and spreadsheet selection, no
// marks), so OK without changes keeps the tables as they are.
void ShowTableOptions(HWND page, DWORD styles) {
  WORD high = HIWORD(styles);
  if (!(high & KOVTBLSTYLE_GIVEN)) high = kAlwaysSet;
  CheckDlgButton(page, kIdRowNumbers, !(high & KOVTBLSTYLE_NOROWNUMBERS));
  CheckDlgButton(page, kIdGridLines, !(high & KOVTBLSTYLE_NOGRID));
  CheckDlgButton(page, kIdSpreadsheet, !(high & KOVTBLSTYLE_NOSPREADSHEET));
  CheckDlgButton(page, kIdMarkIndexed, (high & KOVTBLSTYLE_MARKINDEXED) != 0);
}

DWORD ReadTableOptions(HWND page) {
  WORD high = kAlwaysSet;
  if (!IsDlgButtonChecked(page, kIdRowNumbers)) high |= KOVTBLSTYLE_NOROWNUMBERS;
  if (!IsDlgButtonChecked(page, kIdGridLines)) high |= KOVTBLSTYLE_NOGRID;
  if (!IsDlgButtonChecked(page, kIdSpreadsheet)) high |= KOVTBLSTYLE_NOSPREADSHEET;
  if (IsDlgButtonChecked(page, kIdMarkIndexed)) high |= KOVTBLSTYLE_MARKINDEXED;
  return MAKELONG(0, high);
}

void SaveSettings(HWND page) {
  QCON_CFGWRITEWORD("Display", "NetAddressFormat", IsDlgButtonChecked(page, kIdReverse) ? 1 : 0);
  QCON_CFGWRITEWORD("Data", "UseUNC", IsDlgButtonChecked(page, kIdUseUnc) ? 1 : 0);
  DWORD styles = ReadTableOptions(page);
  QCON_CFGWRITEDWORD("Display", "TableViewStyles", styles);
  KovGuiBroadcastToTables(QCON_GETCONSOLEWINDOW(), QGTBL_MSG_SETSTYLES, 0, LPARAM(styles));
}

}  // namespace

BOOL QCON_CONFIGDISPLAYPROC(HWND page, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(page, 0);
      CheckRadioButton(page, kIdStandard, kIdReverse,
                       QCON_NETADDRESSFORMAT() == 1 ? kIdReverse : kIdStandard);
      CheckDlgButton(page, kIdUseUnc, QCON_USEUNC());
      ShowTableOptions(page, QCON_GETVWRTBLSTYLE());
      return TRUE;
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          SaveSettings(page);
          KovGuiEndPageDialog(page, 1);
          return TRUE;
      }
      break;
  }
  return QconPageCommon(page, message, wParam, QCON_PAGE_DISPLAY);
}
