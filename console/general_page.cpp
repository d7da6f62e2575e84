// The General configuration page (dialog 318): the site id and name, and
// the data source, which OK stores when it changed.
#include "console.h"
#include "kovgui7.h"

BOOL QCON_CONFIGGENERALPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      KovGuiCenterDialog(page, 0);
      // The block's data directory holds 256 characters; a longer text
      // would be cut when stored.
      SendDlgItemMessage(page, QCON_IDC_DATASOURCE, EM_LIMITTEXT, QCON_PATH_SIZE - 1, 0);
      QCON_SITEINIT(page);
      char data[QCON_DIRBUFFER_SIZE] = "";
      GetDlgItemText(page, QCON_IDC_DATASOURCE, data, sizeof data);
      AnsiLower(data);
      SetDlgItemText(page, QCON_IDC_DATASOURCE, data);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case QCON_IDC_DATASOURCE:
          if (HIWORD(lParam) & KOVTUNNEL_BROWSE) QCON_SITEBROWSEDATASOURCE(page);
          return TRUE;
        case IDOK:
          QCON_SITESAVE(page);
          KovGuiEndPageDialog(page, 1);
          return TRUE;
      }
      break;
  }
  return QconPageCommon(page, message, wParam, QCON_PAGE_GENERAL);
}
