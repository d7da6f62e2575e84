// The Customize dialog's Toolbar page: the toolbar's position and style and
// the status bar, edited in the settings' toolbar page data. A copy of the
// data as it came in, kept as a window property, tells OK whether anything
// changed.
#include <cstring>

#include "wbedit.h"

namespace {

// KovGuiGetPageData yields the address of a slot, not the record itself. A missing slot and a slot
// holding null both come back as null here, and PageOk copes with that.
TOOLBARPAGEDATA* PageData(HWND hwnd) {
  void** data = KovGuiGetPageData(hwnd);
  return data ? static_cast<TOOLBARPAGEDATA*>(*data) : nullptr;
}

bool Has(HWND hwnd, int control) { return GetDlgItem(hwnd, control) != 0; }

// When memory cannot be had no property is set, and DropCopy then answers that the data changed,
// so an edit is not lost for want of the copy.
void KeepCopy(HWND hwnd, const TOOLBARPAGEDATA& data) {
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, sizeof(TOOLBARPAGEDATA));
  void* p = copy ? GlobalLock(copy) : nullptr;
  if (!p) {
    if (copy) GlobalFree(copy);
    return;
  }
  std::memcpy(p, &data, sizeof(data));
  GlobalUnlock(copy);
  // From here the window property owns the block; Windows does not free it with the window, so OK
  // and Cancel both go through DropCopy.
  SetProp(hwnd, TOOLBAR_PROP, copy);
}

// Whether the data differs from the kept copy (or there is none); the copy
// is dropped.
bool DropCopy(HWND hwnd, const TOOLBARPAGEDATA* data) {
  HGLOBAL copy = HGLOBAL(RemoveProp(hwnd, TOOLBAR_PROP));
  bool changed = true;
  if (copy) {
    if (const void* p = GlobalLock(copy)) {
      changed = !data || std::memcmp(p, data, sizeof(TOOLBARPAGEDATA)) != 0;
      GlobalUnlock(copy);
    }
    GlobalFree(copy);
  }
  return changed;
}

void InitPage(HWND hwnd, TOOLBARPAGEDATA* data) {
  if (!data) return;
  // Cleared before the copy is taken, so that the flag itself does not count as a difference at
  // OK.
  data->changed = 0;
  KeepCopy(hwnd, *data);
  int position = IDC_TB_TOP;
  switch (data->toolbarPosition) {
    case 2:
      position = IDC_TB_LEFT;
      break;
    case 3:
      position = IDC_TB_RIGHT;
      break;
    case 4:
      position = IDC_TB_BOTTOM;
      break;
    case 5:
      // Without this button in the dialog, position 5 shows as Top, and OK then stores 1.
      if (Has(hwnd, IDC_TB_FIFTH)) position = IDC_TB_FIFTH;
      break;
  }
  CheckDlgButton(hwnd, position, 1);
  int style = IDC_TB_BOTH;
  // A hidden toolbar shows as None whatever its style is.
  if (!data->toolbarShown)
    style = IDC_TB_NONE;
  else if (data->toolbarStyle == 1)
    style = IDC_TB_TEXT;
  else if (data->toolbarStyle == 2)
    style = IDC_TB_ICONS;
  CheckDlgButton(hwnd, style, 1);
  if (Has(hwnd, IDC_TB_STATUS)) CheckDlgButton(hwnd, IDC_TB_STATUS, data->statusBarShown ? 1 : 0);
}

void PageOk(HWND hwnd, TOOLBARPAGEDATA* data) {
  if (data) {
    if (IsDlgButtonChecked(hwnd, IDC_TB_TOP))
      data->toolbarPosition = 1;
    else if (IsDlgButtonChecked(hwnd, IDC_TB_BOTTOM))
      data->toolbarPosition = 4;
    else if (IsDlgButtonChecked(hwnd, IDC_TB_LEFT))
      data->toolbarPosition = 2;
    else if (IsDlgButtonChecked(hwnd, IDC_TB_RIGHT))
      data->toolbarPosition = 3;
    else
      data->toolbarPosition = 5;
    data->toolbarShown = IsDlgButtonChecked(hwnd, IDC_TB_NONE) ? 0 : 1;
    if (IsDlgButtonChecked(hwnd, IDC_TB_TEXT))
      data->toolbarStyle = 1;
    else if (IsDlgButtonChecked(hwnd, IDC_TB_ICONS))
      data->toolbarStyle = 2;
    else
      data->toolbarStyle = 3;
    // A dialog without the status bar box leaves the stored value as it came in.
    if (Has(hwnd, IDC_TB_STATUS))
      data->statusBarShown = IsDlgButtonChecked(hwnd, IDC_TB_STATUS) ? 1 : 0;
  }
  // The comparison has to wait until the controls are read back, and the flag is set only after
  // it.
  bool changed = DropCopy(hwnd, data);
  if (data && changed) data->changed = 1;
  KovGuiEndPageDialog(hwnd, 1);
}

}  // namespace

BOOL ToolbarPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(hwnd, reinterpret_cast<TOOLBARPAGEDATA*>(lParam));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          PageOk(hwnd, PageData(hwnd));
          break;
        case IDCANCEL:
          // Nothing but PageOk writes the choices into the data, so Cancel has only the copy to
          // free and ignores the answer.
          DropCopy(hwnd, nullptr);
          KovGuiEndPageDialog(hwnd, 0);
          break;
        case IDC_TB_HELP:
          KovUtilHelpShowContext(hwnd, HELP_CUSTOMIZE);
          break;
      }
      break;
  }
  // Reached after WM_COMMAND and after messages not handled above; WM_INITDIALOG has already
  // returned.
  KovUtilHelpSetContext(HELP_CUSTOMIZE, 0);
  return FALSE;
}
