// List services: measuring items through the list's owner and the
// horizontal extent.
#include <algorithm>

#include "qautil.h"

QAUTIL_API UINT QAutilListMeasureItem(HWND list, int16_t index) {
  if (!IsWindow(list)) return 0;
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  HWND owner = GetParent(list);
  if (!owner || index < 0 || index >= count) return 0;
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = UINT(-1);  // not a control type: the owner knows the request is ours
  mi.CtlID = UINT(GetDlgCtrlID(list));
  mi.itemID = UINT(index);
  mi.itemWidth = 0;
  mi.itemHeight = UINT(std::max<LRESULT>(0, SendMessage(list, LB_GETITEMHEIGHT, WPARAM(index), 0)));
  mi.itemData = SendMessage(list, LB_GETITEMDATA, WPARAM(index), 0);
  SendMessage(owner, WM_MEASUREITEM, WPARAM(mi.CtlID), LPARAM(&mi));
  return mi.itemWidth;
}

QAUTIL_API BOOL QAutilListSetExtent(HWND list, int16_t widest, BOOL redraw) {
  if (!IsWindow(list)) return FALSE;
  SendMessage(list, LB_SETHORIZONTALEXTENT, WPARAM(std::max<int16_t>(widest, 0)), 0);
  if (redraw) InvalidateRect(list, nullptr, TRUE);
  return TRUE;
}
