// The menu bar's module items (Tools and Configure) with their map back to
// (module, module command id), and the active view's popup copied into the
// bar with its ids raised by 2000.
#include <cstring>
#include <new>
#include <vector>

#include "console_frame.h"

namespace {

const int kToolsPopup = 4;
const int kConfigurePopup = 3;
const int kChildPopupPosition = 5;  // ahead of Window
const int kMenuTextSize = 257;

struct ModuleMenu {
  int popup;
  WORD base;
  WORD last;
  WORD countCommand;
  WORD itemCommand;
  const char* name;
};

const ModuleMenu kModuleMenus[] = {
    {kToolsPopup, QCON_TOOLS_BASE, QCON_TOOLS_LAST, QNL_CMD_TOOLSCOUNT, QNL_CMD_GETTOOLSITEM,
     "Tools"},
    {kConfigurePopup, QCON_CONFIG_BASE, QCON_CONFIG_LAST, QNL_CMD_CONFIGCOUNT,
     QNL_CMD_GETCONFIGITEM, "Configure"},
};

// Appends one entry to the block's map; false when it cannot grow.
bool AddMapEntry(CONSOLEBLOCK* block, const MENUMAPENTRY& entry) {
  WORD n = block->menuMapCount;
  auto* grown = new (std::nothrow) MENUMAPENTRY[n + 1];
  if (!grown) return false;
  if (n) memcpy(grown, block->menuMap, n * sizeof(MENUMAPENTRY));
  grown[n] = entry;
  delete[] block->menuMap;
  block->menuMap = grown;
  block->menuMapCount = WORD(n + 1);
  return true;
}

void FillModuleMenu(HWND console, const ModuleMenu& m, const std::vector<HINSTANCE>& modules) {
  HMENU popup = GetSubMenu(GetMenu(console), m.popup);
  if (!popup) return;
  WORD next = m.base;
  bool separator = false, anyItem = false, full = false;
  for (HINSTANCE module : modules) {
    WORD n = LOWORD(QCON_SENDCOMMAND(console, module, m.countCommand, 0, 0));
    for (WORD i = 0; i < n; ++i) {
      char text[QCON_MENUTEXT_SIZE];
      memset(text, 0, sizeof text);
      WORD answer = LOWORD(QCON_SENDCOMMAND(console, module, m.itemCommand, i, LPARAM(text)));
      text[sizeof text - 1] = 0;
      if (answer == 0 || full) continue;
      if (answer == QNL_MENUITEM_SEPARATOR) {
        if (!separator && anyItem) AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
        separator = true;
        continue;
      }
      if (next > m.last) {
        // Ids past the range would reach another range's dispatch.
        char line[96];
        wsprintf(line, "QCONAPI: more than %d %s items; the rest are left out",
                 QCON_MODULE_ITEMS_MAX, m.name);
        OutputDebugString(line);
        full = true;
        continue;
      }
      AppendMenu(popup, MF_STRING, next, text);
      separator = false;
      anyItem = true;
      ConsoleLock lock(console);
      if (lock) AddMapEntry(lock.get(), MENUMAPENTRY{m.base, module, answer, next});
      ++next;
    }
  }
}

// Copies `from` into `to`, raising every command id by the child offset.
void CopyPopup(HMENU from, HMENU to, int depth) {
  int count = GetMenuItemCount(from);
  for (int i = 0; i < count; ++i) {
    UINT state = GetMenuState(from, UINT(i), MF_BYPOSITION);
    char text[kMenuTextSize] = {};
    GetMenuString(from, UINT(i), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(from, i)) {
      HMENU copy = CreatePopupMenu();
      if (!copy) continue;
      if (depth < 8) CopyPopup(sub, copy, depth + 1);
      AppendMenu(to, (state & 0xFF) | MF_POPUP, UINT(copy), text);
    } else if (state & MF_SEPARATOR) {
      AppendMenu(to, MF_SEPARATOR, 0, nullptr);
    } else {
      UINT id = GetMenuItemID(from, i);
      AppendMenu(to, (state & 0xFF) | MF_STRING, UINT(id + QCON_CHILD_COMMAND_OFFSET), text);
    }
  }
}

// The bar position of the child popup: one further while a maximised
// child's system menu stands first.
int ChildPopupPosition(HWND console) {
  bool maximized = false;
  ActiveView(console, &maximized);
  return kChildPopupPosition + (maximized ? 1 : 0);
}

void Redraw(HWND console, CONSOLEBLOCK* block, BOOL redraw) {
  if (redraw && !(block->flags & QCON_FLAG_CLOSINGALL)) DrawMenuBar(console);
}

}  // namespace

bool LoadedModules(HWND console, std::vector<HINSTANCE>* out) {
  // The enumeration's two values are 32 bits, too narrow for the list's
  // address; one enumeration runs at a time, so the list is kept here.
  static std::vector<HINSTANCE>* collecting = nullptr;
  collecting = out;
  struct Collector {
    static int16_t Add(HWND, HINSTANCE instance, DWORD, DWORD) {
      collecting->push_back(instance);
      return 0;
    }
  };
  int16_t result = QCON_ENUMLOADEDQNL(console, Collector::Add, 0, 0);
  collecting = nullptr;
  return result == 0;
}

int16_t QCON_MENUINIT(HWND console) {
  if (HMENU tools = GetSubMenu(GetMenu(console), kToolsPopup)) DeleteMenu(tools, 0, MF_BYPOSITION);
  return 0;
}

int16_t QCON_MENUDONE(HWND) { return 0; }

int16_t QCON_MENULOADMENUS(HWND console) {
  std::vector<HINSTANCE> modules;
  if (!LoadedModules(console, &modules)) return -1;
  for (const ModuleMenu& m : kModuleMenus) FillModuleMenu(console, m, modules);
  return 0;
}

int16_t QCON_MENUFREEMENUS(HWND console) {
  ConsoleLock lock(console);
  if (!lock) return -1;
  delete[] lock->menuMap;
  lock->menuMap = nullptr;
  lock->menuMapCount = 0;
  return 0;
}

int16_t QCON_MENUTRANSLATECOMMANDID(HWND console, WORD* command, HINSTANCE* module) {
  if (!command) return -1;
  ConsoleLock lock(console);
  if (!lock) return -1;
  for (WORD i = 0; i < lock->menuMapCount; ++i) {
    const MENUMAPENTRY& e = lock->menuMap[i];
    if (e.consoleId == *command) {
      *command = e.moduleCommand;
      if (module) *module = e.module;
      return 0;
    }
  }
  return -1;
}

int16_t QCON_MENUINSERT(HWND console, HMENU childPopup, LPCSTR text, BOOL redraw) {
  if (!text) return -1;
  HMENU bar = GetMenu(console);
  if (!bar) return -1;
  ConsoleLock lock(console);
  if (!lock) return -1;
  HMENU copy = CreatePopupMenu();
  if (!copy) return -1;
  CopyPopup(childPopup, copy, 0);
  if (!InsertMenu(bar, UINT(ChildPopupPosition(console)), MF_BYPOSITION | MF_POPUP, UINT(copy),
                  text)) {
    DestroyMenu(copy);
    return -1;
  }
  lock->childPopup = copy;
  Redraw(console, lock.get(), redraw);
  return 0;
}

int16_t QCON_MENUREMOVE(HWND console, BOOL redraw) {
  HMENU bar = GetMenu(console);
  if (!bar) return -1;
  ConsoleLock lock(console);
  if (!lock) return -1;
  int16_t result = -1;
  if (HMENU inserted = lock->childPopup) {
    // Found by its handle: the maximised state may have changed since it
    // went in, and the place may now hold the Window popup.
    int position = ChildPopupPosition(console);
    if (GetSubMenu(bar, position) != inserted) {
      position = -1;
      for (int p = 0; p < GetMenuItemCount(bar); ++p)
        if (GetSubMenu(bar, p) == inserted) position = p;
    }
    if (position >= 0) {
      DeleteMenu(bar, UINT(position), MF_BYPOSITION);
      Redraw(console, lock.get(), redraw);
      result = 0;
    } else if (GetMenuItemCount(inserted) >= 0) {
      DestroyMenu(inserted);  // no longer in the bar, still ours
    }
  }
  lock->childPopup = 0;
  return result;
}
