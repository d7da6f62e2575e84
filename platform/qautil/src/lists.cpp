// List services: measuring items through the list's owner, the
// horizontal extent and copies of a list's item records.
#include <algorithm>
#include <cstring>

#include "qautil.h"

// Works on list boxes purely through window messages and keeps no state of its own. An item's
// width comes from the list's parent, which is sent a measure request and fills in the answer; the
// widest-item search repeats that for the items and passes the maximum on as the horizontal
// extent. Copying duplicates the records that the item data points to. A handle that is not a
// window yields zero or FALSE throughout.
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
  // LB_ERR is negative and would become a huge height once converted to UINT, hence the floor of
  // zero.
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

QAUTIL_API int16_t QAutilListWidestItem(HWND list) {
  if (!IsWindow(list)) return 0;
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  UINT widest = 0;
  // Indexes travel as int16_t, so the loop stops before 0x7FFF.
  for (LRESULT i = 0; i < count && i < 0x7FFF; ++i)
    widest = std::max(widest, QAutilListMeasureItem(list, int16_t(i)));
  int16_t w = int16_t(std::min<UINT>(widest, 0x7FFF));
  QAutilListSetExtent(list, w, FALSE);
  return w;
}

QAUTIL_API int16_t QAutilCopyListBox(HWND destination, HWND source, WORD size) {
  if (!IsWindow(destination) || !IsWindow(source)) return 0;
  LRESULT count = SendMessage(source, LB_GETCOUNT, 0, 0);
  int16_t copied = 0;
  for (LRESULT i = 0; i < count && i < 0x7FFF; ++i) {
    LRESULT data = SendMessage(source, LB_GETITEMDATA, WPARAM(i), 0);
    // Zero means the item has no record; copying from it or from LB_ERR would read an invalid
    // address.
    if (data == 0 || data == LB_ERR) continue;
    void* block = GlobalAllocPtr(GMEM_MOVEABLE, size);
    // Copies already added stay in the destination.
    if (!block) return -1;
    memcpy(block, reinterpret_cast<const void*>(data), size);
    // The destination now holds the block, and its owner must free it when the item is deleted.
    SendMessage(destination, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(block));
    ++copied;
  }
  return copied;
}
