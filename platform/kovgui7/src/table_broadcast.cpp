// A message to every table window below a window, however deep.
#include <vector>

#include "internal.h"

namespace {

BOOL CollectTable(HWND window, LPARAM list) {
  char name[64];
  if (GetClassName(window, name, sizeof name) > 0 && lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS) == 0)
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

KOVGUI7_API int16_t KovGuiBroadcastToTables(HWND below, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (!IsWindow(below)) return 0;
  // Listed first: a message may make or destroy windows.
  std::vector<HWND> tables;
  EnumChildWindows(below, CollectTable, reinterpret_cast<LPARAM>(&tables));
  int16_t reached = 0;
  for (HWND table : tables)
    if (IsWindow(table)) {
      SendMessage(table, message, wParam, lParam);
      ++reached;
    }
  return reached;
}
