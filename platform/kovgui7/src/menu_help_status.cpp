// The help line of a highlighted menu item, shown in a pane of the tray.
#include <string>

#include "internal.h"

namespace {

// The string id the table gives `id`; 0 when it holds none.
WORD StringOf(const KOVSTATUSENTRY* table, WORD id) {
  if (!table || id == 0) return 0;
  for (int i = 0; i < KOVSTATUS_MAX_ENTRIES; ++i) {
    if (table[i].id == 0 && table[i].stringId == 0) break;
    if (table[i].id == id) return table[i].stringId;
  }
  return 0;
}

}  // namespace

KOVGUI7_API BOOL KovGuiMenuHelpStatus(HINSTANCE instance, HWND tray, WORD pane, WORD id, HMENU,
                                      WORD flags, const KOVSTATUSENTRY* table) {
  if (!IsWindow(tray)) return FALSE;
  bool closed = id == 0 && flags == 0xFFFF;
  WORD stringId = closed ? 0 : StringOf(table, id);
  std::string text = stringId ? kovgui::LoadText(instance, stringId) : std::string();
  return SendMessage(tray, KOVTRAY_SETTEXT, pane, LPARAM(text.c_str())) != -1;
}
