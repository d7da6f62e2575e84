// Menus, the menu bar, pop-up menu loops and accelerator tables.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "common/handle_table.h"
#include "internal/hooks.h"
#include "internal/unwind_steps.h"
#include "res/res_internal.h"
#include "win16/faults.h"
#include "windows.h"

namespace win16::res {
namespace {

// For a pop-up item both id and popup hold the submenu's handle. The data field has a meaning for
// bitmap and owner-draw items, whose text stays empty.
struct Item {
  UINT flags = 0;  // MF_ state and kind bits
  UINT id = 0;
  std::string text;
  HMENU popup = 0;
  LPARAM data = 0;  // MF_BITMAP / MF_OWNERDRAW value
};

// Items refer to submenus by handle, so erasing an item does not free its submenu; DestroyTree
// does that.
struct Menu {
  std::vector<Item> items;
  bool isPopup = false;
};

HandleTable<Menu>& Menus() {
  static HandleTable<Menu> table(5, 37);
  return table;
}
// Holds the menus built by GetSystemMenu. An entry goes away when the menu is reverted or its
// window is destroyed.
std::map<HWND, HMENU>& SystemMenus() {
  static std::map<HWND, HMENU> m;
  return m;
}

Menu* Get(HMENU h) { return Menus().Get(h); }

// Item lookup: by position in `menu`, or by command anywhere below it.
bool Locate(HMENU menu, UINT idItem, UINT flags, HMENU* owner, size_t* index, int depth = 0) {
  Menu* m = Get(menu);
  // AppendMenu does not stop a menu from being attached below itself, so the depth limit is what
  // ends the recursion on such a cycle.
  if (!m || depth > 16) return false;
  if (flags & MF_BYPOSITION) {
    if (idItem >= m->items.size()) return false;
    *owner = menu;
    *index = idItem;
    return true;
  }
  // Commands on this level are tried before any submenu is entered, so a shallow item wins over a
  // deeper one with the same id. Pop-up items are skipped because their id is a handle and could
  // equal a command by chance.
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    if (!(it.flags & MF_POPUP) && it.id == idItem) {
      *owner = menu;
      *index = i;
      return true;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].flags & MF_POPUP)
      if (Locate(m->items[i].popup, idItem, flags, owner, index, depth + 1)) return true;
  return false;
}

// The bits an item may store. Bits that merely steer a call, such as MF_BYPOSITION, are masked
// away so that they never show up in GetMenuState.
const UINT kKeptFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_BITMAP | MF_POPUP |
                        MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_SEPARATOR | MF_HELP |
                        MF_HILITE;

// Fills an item without attaching it, so callers can fail before they touch a menu. It fails when
// a pop-up handle names no menu.
bool MakeItem(UINT flags, UINT idNew, LPCSTR newItem, Item* out) {
  out->flags = flags & kKeptFlags & ~MF_HILITE;
  out->id = idNew;
  if (flags & MF_POPUP) {
    Menu* sub = Get(HMENU(idNew));
    if (!sub) return false;
    // A menu made by CreateMenu becomes a pop-up the moment it is attached to an item.
    sub->isPopup = true;
    out->popup = HMENU(idNew);
  }
  if (flags & MF_SEPARATOR) {
    // A separator drops its id, its text and every state bit; the break bits survive because they
    // affect layout.
    out->flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
    out->id = 0;
  } else if (flags & (MF_BITMAP | MF_OWNERDRAW)) {
    // The value is kept as it is, with no copy of what it may point to, so the caller keeps that
    // memory alive. Plain text below is copied, up to 1024 characters.
    out->data = LPARAM(uintptr_t(newItem));
  } else if (newItem) {
    out->text.assign(newItem, strnlen(newItem, 1024));
  }
  return true;
}

void DestroyTree(HMENU h, int depth = 0) {
  // The menu leaves the table before its children are visited, so a menu that contains itself is
  // already gone the second time round. The local pointer keeps its items alive during the walk.
  std::unique_ptr<Menu> m = Menus().Remove(h);
  if (!m || depth > 16) return;
  for (const Item& it : m->items)
    if (it.flags & MF_POPUP) DestroyTree(it.popup, depth + 1);
}

// Parses one level of a menu template; false when malformed.
bool ParseLevel(const uint8_t* d, size_t n, size_t* pos, HMENU menu, int depth) {
  // Bounds the recursion, so a deeply nested template is refused before it can exhaust the stack.
  if (depth > 16) return false;
  // Each turn reads one item: a flags word, an id word unless it is a pop-up, and a terminated
  // text. A pop-up's children follow its text directly, and the recursive call moves the shared
  // position past them.
  for (;;) {
    if (*pos + 2 > n) return false;
    UINT flags = resfmt::Get16(d + *pos);
    *pos += 2;
    UINT id = 0;
    if (!(flags & MF_POPUP)) {
      if (*pos + 2 > n) return false;
      id = resfmt::Get16(d + *pos);
      *pos += 2;
    }
    const uint8_t* s = d + *pos;
    size_t len = strnlen(reinterpret_cast<const char*>(s), n - *pos);
    // Without a terminator strnlen returns all the bytes left, so this sum reaches n and the
    // template is refused.
    if (*pos + len >= n) return false;
    std::string text(reinterpret_cast<const char*>(s), len);
    *pos += len + 1;
    // A template item is always text: owner-draw and bitmap flags would
    // make AppendMenu keep the temporary text's address as item data.
    UINT itemFlags = flags & ~(MF_END | MF_OWNERDRAW | MF_BITMAP);
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!sub) return false;
      // The submenu is attached after it has parsed completely. Until then nothing else refers to
      // it, so a failure has to destroy it here; each outer level does the same and LoadMenuBytes
      // frees the root.
      if (!ParseLevel(d, n, pos, sub, depth + 1)) {
        DestroyMenu(sub);
        return false;
      }
      AppendMenu(menu, itemFlags, sub, text.c_str());
    } else if (id == 0 && text.empty() && !(itemFlags & ~(MF_MENUBARBREAK | MF_MENUBREAK))) {
      // Templates have no separator flag of their own in this form: zero id, empty text and no
      // flags beyond the break bits stand for one.
      AppendMenu(menu, MF_SEPARATOR | itemFlags, 0, nullptr);
    } else {
      AppendMenu(menu, itemFlags, id, text.c_str());
    }
    // MF_END closes the current level. It is tested on the raw flags, since itemFlags has lost it,
    // and for a pop-up only after its children were read.
    if (flags & MF_END) return true;
  }
}

HMENU LoadMenuBytes(const uint8_t* d, size_t n) {
  if (n < 4) return 0;
  // The header is two words, and the second says how many further bytes precede the first item: 0
  // puts it at byte 4, 6 at byte 10. The length test above makes reading that word possible.
  size_t pos = 4 + size_t(resfmt::Get16(d + 2));
  if (pos >= n) return 0;
  HMENU menu = CreateMenu();
  if (!menu) return 0;
  if (!ParseLevel(d, n, &pos, menu, 0)) {
    DestroyMenu(menu);
    return 0;
  }
  return menu;
}

// Text without '&' markers and without the accelerator part.
std::string PlainText(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\t') break;
    // Stepping past the marker copies the character behind it: "&File" becomes "File", "A&&B"
    // becomes "A&B", and a lone '&' at the end is dropped.
    if (s[i] == '&' && ++i == s.size()) break;  // "&&" keeps one '&'
    out.push_back(s[i]);
  }
  return out;
}

// Pop-up items can pass this test, so code that needs a command checks MF_POPUP as well.
bool Selectable(const Item& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }

// ---- the menu loop -------------------------------------------------------------
struct Loop {
  // The state of one tracking session, kept on the stack of the function that starts it. The owner
  // receives the menu messages and the final command.
  HWND owner = 0;
  HWND window = 0;    // the "#32768" window the harness sees
  HMENU bar = 0;      // the menu bar being tracked, or 0 for a pop-up menu
  int barIndex = -1;  // the open bar item
  HMENU popup = 0;    // the open pop-up
  int sel = -1;       // selected item in the pop-up
  // Ends the loop by itself, as Escape does. A command is posted only when chosen is set too, and
  // Choose sets both.
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool system = false;          // command from a system menu: WM_SYSCOMMAND
  POINT at = {0, 0};            // where a TrackPopupMenu pop-up goes
  std::vector<RECT> barScreen;  // the bar items in screen coordinates
};
// The session now in RunLoop, or null. It lets MenuWndProc, PaintMenuBar and ChooseMenuItem reach
// the state, and while it is set the tracking functions refuse to start another session.
Loop* g_loop = nullptr;

int ItemHeight() { return 18; }

// Shows the open pop-up under its bar item (or at the given point), or
// hides the loop window while only the bar is selected.
void PlacePopup(Loop& L) {
  // TrackMenuBar opens its first item before RunLoop has made the window; RunLoop calls again once
  // it exists.
  if (!L.window) return;
  Menu* m = Get(L.popup);
  if (!m) {
    ShowWindow(L.window, SW_HIDE);
    return;
  }
  POINT at = L.at;
  // The corner under the bar item takes precedence over L.at, which serves pop-ups without a bar.
  if (L.bar && L.barIndex >= 0 && size_t(L.barIndex) < L.barScreen.size()) {
    at.x = L.barScreen[size_t(L.barIndex)].left;
    at.y = L.barScreen[size_t(L.barIndex)].bottom;
  }
  // An empty pop-up is still one row high: no items or one give 18 + 2 = 20 pixels, three give 56.
  int h = std::max<int>(1, int(m->items.size())) * ItemHeight() + 2;
  SetWindowPos(L.window, HWND_TOP, at.x, at.y, 160, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(L.window, nullptr, TRUE);
}

// Reports the selection inside the pop-up; moves along the bar are reported by OpenBarItem.
void SendSelect(Loop& L) {
  if (!L.popup || L.sel < 0) return;
  Menu* m = Get(L.popup);
  if (!m || size_t(L.sel) >= m->items.size()) return;
  const Item& it = m->items[size_t(L.sel)];
  UINT flags = it.flags | MF_HILITE | (L.system ? MF_SYSMENU : 0);
  // A submenu has no command, so its handle is reported in place of an id.
  UINT id = (it.flags & MF_POPUP) ? UINT(it.popup) : it.id;
  SendMessage(L.owner, WM_MENUSELECT, WPARAM(id), MAKELPARAM(flags, L.popup));
}

// Selects a bar item and, when `open`, opens its pop-up.
void OpenBarItem(Loop& L, int index, bool open) {
  Menu* bar = Get(L.bar);
  if (!bar || index < 0 || size_t(index) >= bar->items.size()) return;
  L.barIndex = index;
  const Item& it = bar->items[size_t(index)];
  // With nothing selected, the first Down in the new pop-up lands on item 0.
  L.sel = -1;
  if (open && (it.flags & MF_POPUP)) {
    // The pop-up is recorded before the owner hears of it, so state and messages agree if the
    // handler looks back at the menu.
    L.popup = it.popup;
    SendMessage(L.owner, WM_INITMENUPOPUP, WPARAM(it.popup), MAKELPARAM(index, 0));
    SendMessage(L.owner, WM_MENUSELECT, WPARAM(it.popup), MAKELPARAM(it.flags | MF_HILITE, L.bar));
  } else {
    L.popup = 0;
    UINT id = (it.flags & MF_POPUP) ? UINT(it.popup) : it.id;
    SendMessage(L.owner, WM_MENUSELECT, WPARAM(id), MAKELPARAM(it.flags | MF_HILITE, L.bar));
  }
  // Placement follows WM_INITMENUPOPUP because the handler may add or remove items, and the window
  // height depends on their number.
  PlacePopup(L);
  // The bar highlight is derived from barIndex while painting, so a change of index shows after a
  // redraw.
  DrawMenuBar(L.owner);
}

// The one place that records a command. Grayed items, separators and submenus are ignored and
// leave the loop running.
void Choose(Loop& L, const Item& it) {
  if (!Selectable(it) || (it.flags & MF_POPUP)) return;
  L.done = true;
  L.chosen = true;
  L.command = it.id;
}

void MoveSel(Loop& L, int dir) {
  Menu* m = Get(L.popup);
  if (!m || m->items.empty()) return;
  int n = int(m->items.size());
  int s = L.sel;
  // At most n steps, so a menu made up of separators cannot loop forever. Grayed items do get
  // selected, though Choose will refuse them.
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the remainder from going negative: moving up from item 0 of 3 gives (0 - 1 +
    // 3) % 3 = 2.
    s = (s + dir + n) % n;
    if (!(m->items[size_t(s)].flags & MF_SEPARATOR)) break;
  }
  L.sel = s;
  SendSelect(L);
  if (L.window) InvalidateRect(L.window, nullptr, TRUE);
}

void MoveBar(Loop& L, int dir) {
  Menu* bar = Get(L.bar);
  if (!bar || bar->items.empty()) return;
  int n = int(bar->items.size());
  // The move wraps, so Left from the first of four items reaches index 3. The next pop-up opens
  // only if one is open now; otherwise just the bar selection moves.
  OpenBarItem(L, ((L.barIndex < 0 ? 0 : L.barIndex) + dir + n) % n, L.popup != 0);
}

void KeyInLoop(Loop& L, WPARAM vk) {
  switch (vk) {
    case VK_ESCAPE:
      // Escape ends the whole session, not just the open pop-up, and no command is sent.
      L.done = true;
      break;
    case VK_UP:
      MoveSel(L, -1);
      break;
    case VK_DOWN:
      // While just the bar is selected there is no list to move in, so Down opens the current
      // item.
      if (!L.popup && L.bar)
        OpenBarItem(L, L.barIndex < 0 ? 0 : L.barIndex, true);
      else
        MoveSel(L, +1);
      break;
    case VK_LEFT:
      if (L.bar) MoveBar(L, -1);
      break;
    case VK_RIGHT:
      if (L.bar) MoveBar(L, +1);
      break;
    case VK_RETURN: {
      Menu* m = Get(L.popup);
      // With a pop-up open but nothing selected in it, Enter does nothing, because the bar branch
      // requires that no pop-up is open.
      if (m && L.sel >= 0 && size_t(L.sel) < m->items.size()) {
        Choose(L, m->items[size_t(L.sel)]);
      } else if (!L.popup && L.bar) {
        Menu* bar = Get(L.bar);
        if (bar && L.barIndex >= 0 && size_t(L.barIndex) < bar->items.size()) {
          if (bar->items[size_t(L.barIndex)].flags & MF_POPUP)
            OpenBarItem(L, L.barIndex, true);
          else
            Choose(L, bar->items[size_t(L.barIndex)]);
        }
      }
      break;
    }
    default:
      break;
  }
}

void CharInLoop(Loop& L, WPARAM ch) {
  // MnemonicOf returns upper case, so the typed character has to be raised too before the
  // comparison.
  char c = UpperAnsi(char(ch));
  Menu* m = Get(L.popup);
  if (m) {
    for (const Item& it : m->items)
      if (MnemonicOf(it.text) == c && Selectable(it)) {
        Choose(L, it);
        return;
      }
  }
  // Reached when the open pop-up has no match, so a letter can also switch to another item of the
  // bar.
  Menu* bar = Get(L.bar);
  if (bar)
    for (size_t i = 0; i < bar->items.size(); ++i)
      if (MnemonicOf(bar->items[i].text) == c) {
        OpenBarItem(L, int(i), true);
        // A bar item without a pop-up is a command in itself; opening it merely selects it, and
        // Choose then ends the loop.
        if (!(bar->items[i].flags & MF_POPUP)) Choose(L, bar->items[i]);
        return;
      }
}

// Searches the tracked menus for an item by its text.
const Item* FindByText(HMENU menu, const std::string& text, int depth = 0) {
  Menu* m = Get(menu);
  if (!m || depth > 16) return nullptr;
  for (const Item& it : m->items) {
    // Both texts lose their markers and accelerator part and case is ignored, so "save" finds
    // "&Save\tCtrl+S". The result points into the menu's item list and is valid until that list
    // changes.
    if (!(it.flags & MF_SEPARATOR) &&
        lstrcmpi(PlainText(it.text).c_str(), PlainText(text).c_str()) == 0)
      return &it;
  }
  for (const Item& it : m->items)
    if (it.flags & MF_POPUP)
      if (const Item* f = FindByText(it.popup, text, depth + 1)) return f;
  return nullptr;
}

LRESULT CALLBACK MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Stays null for messages that arrive while the window is being created, as g_loop is set
  // afterwards; the cases below then do no menu work.
  Loop* L = g_loop && g_loop->window == hwnd ? g_loop : nullptr;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      // A system colour index plus one can stand for a brush; the one keeps colour 0 apart from a
      // null handle.
      FillRect(hdc, &rc, HBRUSH(COLOR_MENU + 1));
      if (L && L->popup) {
        if (Menu* m = Get(L->popup)) {
          SetBkMode(hdc, TRANSPARENT);
          for (size_t i = 0; i < m->items.size(); ++i) {
            const Item& it = m->items[i];
            // Rows are stacked without gaps, so item 2 covers 36 to 54. The hit test on button
            // release relies on the same height.
            RECT r = {0, int16_t(i * ItemHeight()), rc.right, int16_t((i + 1) * ItemHeight())};
            if (it.flags & MF_SEPARATOR) {
              RECT line = {2, int16_t(r.top + ItemHeight() / 2), int16_t(rc.right - 2),
                           int16_t(r.top + ItemHeight() / 2 + 1)};
              FillRect(hdc, &line, HBRUSH(COLOR_GRAYTEXT + 1));
              continue;
            }
            bool sel = int(i) == L->sel;
            if (sel) FillRect(hdc, &r, HBRUSH(COLOR_HIGHLIGHT + 1));
            // The gray of an unselectable item takes precedence over the highlight colour, so it
            // still looks unavailable when selected.
            SetTextColor(hdc, GetSysColor(!Selectable(it) ? COLOR_GRAYTEXT
                                          : sel           ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_MENUTEXT));
            std::string t = it.text;
            std::string accel;
            // The tab splits the label from the accelerator text, and both are drawn into the same
            // rectangle, one to the left and one to the right.
            size_t tab = t.find('\t');
            if (tab != std::string::npos) {
              accel = t.substr(tab + 1);
              t.resize(tab);
            }
            RECT tr = r;
            tr.left = int16_t(tr.left + 16);
            tr.right = int16_t(tr.right - 8);
            // The mark sits in the 16-pixel margin left free by the text rectangle, so checked and
            // unchecked labels line up.
            if (it.flags & MF_CHECKED) TextOut(hdc, 4, r.top + 2, "\x95", 1);
            DrawText(hdc, t.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            if (!accel.empty())
              DrawText(hdc, accel.c_str(), -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
          }
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:  // a harness may choose by command id
      if (L) {
        HMENU owner;
        size_t index;
        // Starting at the bar makes commands in pop-ups that are not open reachable as well.
        HMENU root = L->bar ? L->bar : L->popup;
        if (Locate(root, wParam, MF_BYCOMMAND, &owner, &index))
          Choose(*L, Get(owner)->items[index]);
      }
      return 0;
    case WM_KEYDOWN:
      if (L) KeyInLoop(*L, wParam);
      return 0;
    case WM_CHAR:
      if (L) CharInLoop(*L, wParam);
      return 0;
    case WM_LBUTTONUP:
      if (L && L->popup) {
        // A release outside the menu (on the bar that opened it) keeps it open.
        int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The loop holds the mouse capture, so releases elsewhere on the screen arrive here with
        // coordinates outside the client area.
        if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return 0;
        // The inverse of the painting rows: y = 40 falls in row 2.
        int i = y / ItemHeight();
        Menu* m = Get(L->popup);
        if (m && i >= 0 && size_t(i) < m->items.size()) Choose(*L, m->items[size_t(i)]);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterMenuClass() {
  static bool done = false;
  WNDCLASS probe;
  // Having registered once is not proof that the class still exists, so it is looked up again and
  // registered anew if it has gone.
  if (done && GetClassInfo(0, "#32768", &probe)) return;
  WNDCLASS wc{};
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = MenuWndProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_MENU + 1);
  wc.lpszClassName = "#32768";
  RegisterClass(&wc);
  done = true;
}

// The number of idle rounds in a row that may be answered without a message arriving before the
// loop gives up. Any message resets the count.
constexpr int kMaxIdleStreak = 64;

void LoopMessages(Loop& L);

// Runs the modal loop until a choice, Escape, a click outside, or a modal
// rule that does not answer. A script error that unwinds through it ends
// the loop without a command and takes its window with it.
void RunLoop(Loop& L) {
  RegisterMenuClass();
  // Created without WS_VISIBLE and one row high; PlacePopup gives it its real size and shows it if
  // a pop-up is open.
  L.window = CreateWindow("#32768", "", WS_POPUP | WS_BORDER, L.at.x, L.at.y, 160, ItemHeight() + 2,
                          L.owner, 0, 0, nullptr);
  Loop* saved = g_loop;
  g_loop = &L;
  // Code that can raise runs as a step, so the cleanup after it is still reached. Raised then
  // decides whether the closing messages and the command go out.
  UnwindSteps steps;
  steps.Run([&] {
    PlacePopup(L);
    SendMessage(L.owner, WM_ENTERMENULOOP, 0, 0);
    // Capture sends mouse releases to the menu window wherever the pointer is, which MenuWndProc
    // depends on.
    SetCapture(L.window);
    LoopMessages(L);
  });
  // A handler may have moved the capture elsewhere during the loop, and then it is not this loop's
  // to release.
  if (L.window && GetCapture() == L.window) ReleaseCapture();
  // Restored before the closing messages, so their handlers can already start another menu and a
  // redraw no longer highlights the tracked item.
  g_loop = saved;
  if (!steps.Raised()) {
    // Flags of 0xFFFF with no menu tell the owner that the menu has closed, which is its cue to
    // clear any status text.
    steps.Run([&] { SendMessage(L.owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0)); });
    steps.Run([&] { SendMessage(L.owner, WM_EXITMENULOOP, 0, 0); });
  }
  // Runs after a raised error too, so the menu window never outlives its loop.
  if (L.window) steps.Run([&] { DestroyWindow(L.window); });
  L.window = 0;
  if (steps.Raised()) {
    if (L.bar && IsWindow(L.owner)) DrawMenuBar(L.owner);
  } else if (L.chosen && IsWindow(L.owner)) {
    // Posted, not sent, so the owner handles the command after the loop has unwound and its window
    // is gone. Handlers may have destroyed the owner meanwhile, hence the IsWindow test.
    PostMessage(L.owner, L.system ? WM_SYSCOMMAND : WM_COMMAND, WPARAM(L.command), 0);
  }
  // Comes last, when the window, the capture and g_loop have all been put back.
  steps.Finish();
}

void LoopMessages(Loop& L) {
  int idleStreak = 0;
  // Besides the key and mouse code below, a dispatched message can set done through MenuWndProc,
  // and so can ChooseMenuItem.
  while (!L.done) {
    MSG msg;
    if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
      idleStreak = 0;
      if (msg.message == WM_QUIT) {
        // The quit message was taken from the queue here, so it is put back for the application's
        // own message loop.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      // Key presses are consumed whichever window they were meant for, so typing does not reach
      // the focus window while a menu is up.
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        if (msg.wParam == VK_MENU || msg.wParam == VK_F10) {
          L.done = true;
        } else if ((msg.wParam >= 'A' && msg.wParam <= 'Z') ||
                   (msg.wParam >= '0' && msg.wParam <= '9')) {
          // Letters and digits are mnemonics; nothing is translated, so no
          // stray character reaches the window after the loop.
          CharInLoop(L, msg.wParam);
        } else {
          KeyInLoop(L, msg.wParam);
        }
        continue;
      }
      if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        CharInLoop(L, msg.wParam);
        continue;
      }
      if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
          msg.message == WM_NCLBUTTONDOWN) {
        // Client messages carry client coordinates and non-client ones screen coordinates. All are
        // brought to screen coordinates before they meet the window rectangle.
        POINT pt = {int16_t(LOWORD(msg.lParam)), int16_t(HIWORD(msg.lParam))};
        if (msg.message != WM_NCLBUTTONDOWN) ClientToScreen(msg.hwnd, &pt);
        RECT wr{};
        if (L.window) GetWindowRect(L.window, &wr);
        // A press inside the menu is swallowed without choosing; the release picks the item.
        if (!(pt.x >= wr.left && pt.x < wr.right && pt.y >= wr.top && pt.y < wr.bottom))
          L.done = true;
        continue;
      }
      DispatchMessage(&msg);
      continue;
    }
    // The queue is empty, so the harness is told which menu is waiting, with the selected bar
    // item's plain text as its caption.
    modal::Info info;
    info.kind = modal::Kind::Menu;
    info.window = L.window;
    if (L.bar) {
      Menu* bar = Get(L.bar);
      if (bar && L.barIndex >= 0 && size_t(L.barIndex) < bar->items.size())
        info.caption = PlainText(bar->items[size_t(L.barIndex)].text);
    }
    // A rule that acts without ending the loop gets asked again; the
    // harness answers each appearance once, so this ends.
    if (!modal::Idle(info) || ++idleStreak > kMaxIdleStreak) break;
  }
}

// An accelerator handle is the loaded resource, as in Windows 3.1: a global
// block of 5-byte ACCELENTRY records, the last one flagged FLASTENTRY, so
// that LockResource on it gives the records. One block per resource.
std::map<const uint8_t*, HGLOBAL>& LoadedAccels() {
  static std::map<const uint8_t*, HGLOBAL> loaded;
  return loaded;
}

// The records of an accelerator block, up to the one flagged last and never
// past the block.
bool AccelEntries(HACCEL h, std::vector<ACCELENTRY>* out) {
  // A size of 0 covers a bad handle as well, and then no lock is attempted.
  DWORD size = GlobalSize(h);
  const auto* p = static_cast<const uint8_t*>(size ? GlobalLock(h) : nullptr);
  if (!p) return false;
  // Only whole records count: in a 12-byte block those at 0 and 5 are read and the last two bytes
  // are ignored.
  for (DWORD pos = 0; pos + sizeof(ACCELENTRY) <= size; pos += sizeof(ACCELENTRY)) {
    ACCELENTRY e;
    // Records of 5 bytes do not stay aligned, so each is copied out instead of being read in
    // place.
    std::memcpy(&e, p + pos, sizeof e);
    out->push_back(e);
    if (e.flags & FLASTENTRY) break;
  }
  GlobalUnlock(h);
  return !out->empty();
}

// Besides the item's flags this reports the menu that directly holds it, which
// TranslateAccelerator needs to announce the right pop-up.
bool MenuCommandState(HMENU menu, UINT id, UINT* flags, HMENU* owner) {
  size_t index;
  if (!Locate(menu, id, MF_BYCOMMAND, owner, &index)) return false;
  *flags = Get(*owner)->items[index].flags;
  return true;
}

}  // namespace

// Gives a snapshot, with the highlight split off from the other flags. A bad handle leaves the
// output untouched.
bool MenuItems(HMENU menu, std::vector<MenuItemView>* out) {
  Menu* m = Get(menu);
  if (!m) return false;
  out->clear();
  for (const Item& it : m->items)
    out->push_back(MenuItemView{UINT(it.flags & ~MF_HILITE),
                                it.flags & MF_POPUP ? UINT(it.popup) : it.id, it.text,
                                (it.flags & MF_HILITE) != 0});
  return true;
}

// The bitmap of an MF_BITMAP item, when it names one.
static bool ItemBitmap(const Item& it, BITMAP* bm) {
  if (!(it.flags & MF_BITMAP)) return false;
  uintptr_t v = uintptr_t(it.data);
  // A value above 16 bits cannot be a handle. Requiring the full BITMAP size back rejects handles
  // of other object kinds.
  return v && v <= 0xFFFF && GetObject(HGDIOBJ(v), sizeof *bm, bm) == int(sizeof *bm);
}

// The bar's items laid out left to right in window coordinates; from the
// first MF_HELP item on they stand at the right end.
static void BarLayout(HWND hwnd, HDC hdc, const RECT& bar, std::vector<RECT>* rects) {
  // The result holds one rectangle per item in menu order, so callers use the same index for both;
  // without a menu it stays empty.
  rects->clear();
  Menu* m = Get(GetMenu(hwnd));
  if (!m) return;
  // PaintMenuBar draws in this same font; measuring in another would make the text misfit its
  // rectangle.
  HGDIOBJ old = hdc ? SelectObject(hdc, GetStockObject(SYSTEM_FONT)) : 0;
  std::vector<int> widths;
  size_t help = m->items.size();
  for (size_t i = 0; i < m->items.size(); ++i) {
    const Item& it = m->items[i];
    // The item count serves as "none found yet", so later help items do not move the start of the
    // right-hand group.
    if ((it.flags & MF_HELP) && help == m->items.size()) help = i;
    BITMAP bm;
    if (ItemBitmap(it, &bm)) {
      widths.push_back(bm.bmWidth);
      continue;
    }
    std::string t = PlainText(it.text);
    // Padding of 16 pixels around the text. Without a device context 8 pixels per character are
    // assumed, so "File" is 16 + 32 = 48 wide.
    int w = 16;
    if (hdc)
      w += LOWORD(GetTextExtent(hdc, t.c_str(), int(t.size())));
    else
      w += 8 * int(t.size());
    widths.push_back(w);
  }
  int x = bar.left;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i == help) {
      int rest = 0;
      for (size_t k = i; k < widths.size(); ++k) rest += widths[k];
      // With the bar ending at 300 and 60 pixels of items left, the group starts at 240. The
      // maximum keeps it from sliding back over earlier items when space is short.
      x = std::max(x, bar.right - rest);
    }
    // The last pixel row is left out because PaintMenuBar draws the dividing line there.
    rects->push_back(RECT{int16_t(x), bar.top, int16_t(x + widths[i]), int16_t(bar.bottom - 1)});
    x += widths[i];
  }
  if (hdc) SelectObject(hdc, old);
}

void PaintMenuBar(HWND hwnd, HDC hdc, const RECT& bar) {
  FillRect(hdc, &bar, HBRUSH(COLOR_MENU + 1));
  RECT line = {bar.left, int16_t(bar.bottom - 1), bar.right, bar.bottom};
  FillRect(hdc, &line, HBRUSH(COLOR_WINDOWFRAME + 1));
  Menu* m = Get(GetMenu(hwnd));
  if (!m) return;
  std::vector<RECT> rects;
  BarLayout(hwnd, hdc, bar, &rects);
  // The caller's font, colours and background mode are changed below and come back with RestoreDC.
  int saved = SaveDC(hdc);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size() && i < rects.size(); ++i) {
    const Item& it = m->items[i];
    RECT r = rects[i];
    // Two sources light an item: the flag set by HiliteMenuItem, and the running loop's current
    // bar index.
    bool hi = (it.flags & MF_HILITE) ||
              (g_loop && g_loop->bar == GetMenu(hwnd) && g_loop->barIndex == int(i));
    BITMAP bm;
    if (ItemBitmap(it, &bm)) {
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ oldBitmap = mem ? SelectObject(mem, HGDIOBJ(uintptr_t(it.data))) : 0;
      if (mem) BitBlt(hdc, r.left, r.top, bm.bmWidth, r.bottom - r.top, mem, 0, 0, SRCCOPY);
      // The bitmap must be deselected before the memory context is deleted, since it can be
      // selected into just one context at a time and is used again on the next paint.
      if (mem) SelectObject(mem, oldBitmap);
      if (mem) DeleteDC(mem);
      // A filled background would be hidden under the bitmap, so the highlight is shown by
      // inverting it.
      if (hi) PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
      continue;
    }
    if (hi) FillRect(hdc, &r, HBRUSH(COLOR_HIGHLIGHT + 1));
    SetTextColor(hdc, GetSysColor(!Selectable(it) ? COLOR_GRAYTEXT
                                  : hi            ? COLOR_HIGHLIGHTTEXT
                                                  : COLOR_MENUTEXT));
    // The raw text is passed because DrawText itself turns '&' into an underline.
    DrawText(hdc, it.text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  RestoreDC(hdc, saved);
}

// The system menu as a pop-up under the window's system-menu box; its
// choice goes as WM_SYSCOMMAND.
static void TrackSystemMenu(HWND hwnd, const RECT& wr, const user::FrameLayout* layout) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  // No session may start inside another, and a window that yields no system menu has nothing to
  // track.
  if (!sys || g_loop) return;
  Loop L;
  L.owner = hwnd;
  L.popup = sys;
  L.system = true;
  // The window's corner is used when the layout reports no system-menu box; otherwise the pop-up
  // hangs from the box's lower edge.
  L.at = POINT{wr.left, wr.top};
  if (layout && layout->sysMenu.bottom > layout->sysMenu.top)
    L.at = POINT{int16_t(wr.left + layout->sysMenu.left), int16_t(wr.top + layout->sysMenu.bottom)};
  // Both messages precede the loop so that handlers can gray or change items before they are
  // shown. The 1 in the high word marks a system menu.
  SendMessage(hwnd, WM_INITMENU, WPARAM(sys), 0);
  SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(sys), MAKELPARAM(0, 1));
  RunLoop(L);
}

void TrackMenuBar(HWND hwnd, UINT command, LPARAM lParam) {
  // A child window's menu value is its control id, not a menu, so there is no bar to track.
  if (g_loop || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return;
  // The low four bits of a system command are used by Windows itself and have to be masked before
  // comparing.
  bool mouse = (command & 0xFFF0) == SC_MOUSEMENU;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  user::FrameLayout layout{};
  bool haveLayout = user::GetFrameLayout(hwnd, &layout);
  // A click on the system-menu box, or Alt+Space.
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) {
    // The mouse position is in screen coordinates while the layout is relative to the window,
    // hence the subtraction of the window's corner.
    POINT pt = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    const RECT& b = layout.sysMenu;
    bool onBox = mouse && haveLayout && pt.x - wr.left >= b.left && pt.x - wr.left < b.right &&
                 pt.y - wr.top >= b.top && pt.y - wr.top < b.bottom;
    if (onBox || (!mouse && lParam == ' ')) {
      TrackSystemMenu(hwnd, wr, haveLayout ? &layout : nullptr);
      return;
    }
  }
  HMENU bar = GetMenu(hwnd);
  Menu* m = Get(bar);
  if (!m || m->items.empty()) return;
  Loop L;
  L.owner = hwnd;
  L.bar = bar;
  // Sent before the layout is measured, so texts changed by the handler get their proper widths.
  SendMessage(hwnd, WM_INITMENU, WPARAM(bar), 0);
  int index = 0;
  std::vector<RECT> rects;
  if (haveLayout) {
    HDC hdc = GetWindowDC(hwnd);
    BarLayout(hwnd, hdc, layout.menuBar, &rects);
    ReleaseDC(hwnd, hdc);
  }
  if ((command & 0xFFF0) == SC_MOUSEMENU) {
    POINT pt = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
    // Only the horizontal position is compared, and a click beyond the last item opens nothing.
    // Without a layout there are no rectangles, so a mouse command ends here too.
    index = -1;
    for (size_t i = 0; i < rects.size(); ++i)
      if (pt.x - wr.left >= rects[i].left && pt.x - wr.left < rects[i].right) index = int(i);
    if (index < 0) return;
  } else if (lParam) {
    // For the keyboard lParam holds the character typed with Alt; 0 means that the key was pressed
    // alone and leaves the first item selected.
    char c = UpperAnsi(char(lParam));
    index = -1;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (MnemonicOf(m->items[i].text) == c) index = int(i);
    if (index < 0) {
      MessageBeep(0);
      return;
    }
  }
  for (const RECT& r : rects)
    L.barScreen.push_back(RECT{int16_t(wr.left + r.left), int16_t(wr.top + r.top),
                               int16_t(wr.left + r.right), int16_t(wr.top + r.bottom)});
  // Alt or F10 alone selects the first item; a mnemonic or a click opens one.
  bool open = (command & 0xFFF0) == SC_MOUSEMENU || lParam != 0;
  OpenBarItem(L, index, open);
  // A bar item that is itself a command is chosen at once, so the loop and its window are never
  // started.
  if (!(m->items[size_t(index)].flags & MF_POPUP) && open) Choose(L, m->items[size_t(index)]);
  if (!L.done) {
    RunLoop(L);
  } else if (L.chosen) {
    // RunLoop was skipped, so the closing notice and the command it would have sent are issued
    // here.
    SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
    PostMessage(hwnd, WM_COMMAND, WPARAM(L.command), 0);
  }
  // Repaints once g_loop no longer names this bar, which clears the tracking highlight.
  DrawMenuBar(hwnd);
}

// Lets the harness pick by visible text, in the loop that owns the given window. False means that
// nothing changed and the loop goes on waiting.
bool ChooseMenuItem(HWND menuWindow, const std::string& text) {
  if (!g_loop || g_loop->window != menuWindow) return false;
  Loop& L = *g_loop;
  const Item* it = nullptr;
  // The open pop-up is searched first, so its item wins over one with the same text elsewhere on
  // the bar.
  if (L.popup) it = FindByText(L.popup, text);
  if (!it && L.bar) it = FindByText(L.bar, text);
  if (!it || !Selectable(*it) || (it->flags & MF_POPUP)) return false;
  Choose(L, *it);
  return true;
}

void OnWindowDestroyed(HWND hwnd) {
  auto& sys = SystemMenus();
  auto it = sys.find(hwnd);
  if (it != sys.end()) {
    DestroyTree(it->second);
    sys.erase(it);
  }
  // For a child window the menu slot holds a control id, which could equal a live menu handle by
  // chance, so it is left alone.
  if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) {
    HMENU menu = user::GetWindowMenu(hwnd);
    if (menu && Get(menu)) {
      // Detached first, so the window never refers to a menu that has been destroyed.
      user::SetWindowMenu(hwnd, 0);
      DestroyTree(menu);
    }
  }
}

}  // namespace win16::res

using namespace win16;
using namespace win16::res;

HMENU CreateMenu() {
  if (ShouldFail("CreateMenu")) return 0;
  return Menus().Add(std::make_unique<Menu>());
}

HMENU CreatePopupMenu() {
  // Checks the same failure name as CreateMenu, not one of its own.
  if (ShouldFail("CreateMenu")) return 0;
  auto m = std::make_unique<Menu>();
  m->isPopup = true;
  return Menus().Add(std::move(m));
}

BOOL DestroyMenu(HMENU hMenu) {
  if (!Get(hMenu)) return FALSE;
  // Attached submenus are destroyed with it; a submenu that is to live on has to be taken out with
  // RemoveMenu first.
  DestroyTree(hMenu);
  return TRUE;
}

HMENU LoadMenu(HINSTANCE hInstance, LPCSTR name) {
  Found f;
  if (!FindInModule(hInstance, RT_MENU, name, &f)) return 0;
  return LoadMenuBytes(f.data, f.size);
}

HMENU LoadMenuIndirect(const void* menuTemplate) {
  if (!menuTemplate) return 0;
  // No size comes with the template: one 64 KB segment at most.
  const uint8_t* d = static_cast<const uint8_t*>(menuTemplate);
  return LoadMenuBytes(d, 0xFFFF);
}

BOOL AppendMenu(HMENU hMenu, UINT flags, UINT idNewItem, LPCSTR lpNewItem) {
  Menu* m = Get(hMenu);
  Item it;
  if (!m || !MakeItem(flags, idNewItem, lpNewItem, &it)) return FALSE;
  m->items.push_back(it);
  return TRUE;
}

BOOL InsertMenu(HMENU hMenu, UINT idItem, UINT flags, UINT idNewItem, LPCSTR lpNewItem) {
  Menu* m = Get(hMenu);
  Item it;
  if (!m || !MakeItem(flags, idNewItem, lpNewItem, &it)) return FALSE;
  if (flags & MF_BYPOSITION) {
    // A position past the end is clamped, so 0xFFFF appends.
    m->items.insert(m->items.begin() + long(std::min<size_t>(idItem, m->items.size())), it);
    return TRUE;
  }
  HMENU owner;
  size_t index;
  // By command, the new item goes in front of the one found, in whichever submenu holds it, which
  // need not be hMenu.
  if (!Locate(hMenu, idItem, MF_BYCOMMAND, &owner, &index)) return FALSE;
  Menu* om = Get(owner);
  om->items.insert(om->items.begin() + long(index), it);
  return TRUE;
}

// The flags serve twice: they say how idItem is read and give the new item's kind and state. The
// item is replaced whole, so a check mark not passed again is lost.
BOOL ModifyMenu(HMENU hMenu, UINT idItem, UINT flags, UINT idNewItem, LPCSTR lpNewItem) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, flags, &owner, &index)) return FALSE;
  Item it;
  if (!MakeItem(flags, idNewItem, lpNewItem, &it)) return FALSE;
  Get(owner)->items[index] = it;
  return TRUE;
}

static BOOL RemoveItem(HMENU hMenu, UINT idItem, UINT flags, bool destroy) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, flags, &owner, &index)) return FALSE;
  Menu* m = Get(owner);
  // A copy is taken because erasing invalidates a reference, and the submenu handle is still
  // needed. DeleteMenu destroys that submenu, while RemoveMenu leaves it for reuse.
  Item it = m->items[index];
  m->items.erase(m->items.begin() + long(index));
  if (destroy && (it.flags & MF_POPUP)) DestroyTree(it.popup);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT idItem, UINT flags) {
  return RemoveItem(hMenu, idItem, flags, true);
}
BOOL RemoveMenu(HMENU hMenu, UINT idItem, UINT flags) {
  return RemoveItem(hMenu, idItem, flags, false);
}

HMENU GetMenu(HWND hwnd) { return user::GetWindowMenu(hwnd); }

// A null menu takes the bar away. The previous menu is not destroyed and remains the caller's to
// free or set again.
BOOL SetMenu(HWND hwnd, HMENU hMenu) {
  if (!IsWindow(hwnd) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)) return FALSE;
  if (hMenu && !Get(hMenu)) return FALSE;
  if (!user::SetWindowMenu(hwnd, hMenu)) return FALSE;
  // Adding or removing the bar changes the size of the client area, so the frame has to be
  // recalculated, not just repainted.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

void DrawMenuBar(HWND hwnd) {
  // The bar lies outside the client area, so invalidating the client part alone would not repaint
  // it.
  if (IsWindow(hwnd)) RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

HMENU GetSubMenu(HMENU hMenu, int pos) {
  Menu* m = Get(hMenu);
  if (!m || pos < 0 || size_t(pos) >= m->items.size()) return 0;
  const Item& it = m->items[size_t(pos)];
  return (it.flags & MF_POPUP) ? it.popup : 0;
}

int GetMenuItemCount(HMENU hMenu) {
  Menu* m = Get(hMenu);
  return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int pos) {
  Menu* m = Get(hMenu);
  if (!m || pos < 0 || size_t(pos) >= m->items.size()) return 0xFFFF;
  const Item& it = m->items[size_t(pos)];
  // 0xFFFF stands for a submenu as well as for a bad position; a separator gives 0.
  return (it.flags & MF_POPUP) ? 0xFFFF : it.id;
}

UINT GetMenuState(HMENU hMenu, UINT idItem, UINT flags) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, flags, &owner, &index)) return 0xFFFF;
  const Item& it = Get(owner)->items[index];
  if (it.flags & MF_POPUP) {
    Menu* sub = Get(it.popup);
    UINT count = sub ? UINT(sub->items.size()) : 0;
    // For a submenu the high byte carries its item count: five items and the flag MF_POPUP (0x10)
    // give 0x0510.
    return UINT((count << 8) | (it.flags & 0xFF));
  }
  return it.flags;
}

int GetMenuString(HMENU hMenu, UINT idItem, LPSTR buffer, int size, UINT flags) {
  if (buffer && size > 0) buffer[0] = 0;
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, flags, &owner, &index)) return 0;
  const std::string& t = Get(owner)->items[index].text;
  // Without a buffer the full length is returned, so a caller can ask for the size first. The text
  // still has its '&' and tab.
  if (!buffer || size <= 0) return int(t.size());
  size_t n = std::min(t.size(), size_t(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return int(n);
}

BOOL EnableMenuItem(HMENU hMenu, UINT idItem, UINT enable) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, enable, &owner, &index)) return -1;
  Item& it = Get(owner)->items[index];
  UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
  // Only the gray and disabled bits are replaced. The same argument also carries MF_BYPOSITION for
  // the lookup, and that bit must not reach the item.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return BOOL(old);
}

BOOL CheckMenuItem(HMENU hMenu, UINT idItem, UINT check) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, check, &owner, &index)) return -1;
  Item& it = Get(owner)->items[index];
  UINT old = it.flags & MF_CHECKED;
  // Other state is preserved. The old check bit is returned, so 0 means unchecked and -1 that no
  // such item exists.
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return BOOL(old);
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return 0;
  auto& sys = SystemMenus();
  auto it = sys.find(hwnd);
  // Reverting discards the window's own copy and returns 0; the next call without revert builds a
  // fresh standard menu.
  if (revert) {
    if (it != sys.end()) {
      DestroyTree(it->second);
      sys.erase(it);
    }
    return 0;
  }
  // The program may have destroyed the menu itself, so a remembered handle is used only while it
  // still names one.
  if (it != sys.end() && Get(it->second)) return it->second;
  HMENU m = CreatePopupMenu();
  if (!m) return 0;
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  // A child (an MDI document) closes with Ctrl+F4 and moves on to the next
  // document; a top-level window switches tasks.
  bool child = (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) != 0;
  AppendMenu(m, MF_STRING, SC_CLOSE, child ? "&Close\tCtrl+F4" : "&Close\tAlt+F4");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  if (child)
    AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
  else
    AppendMenu(m, MF_STRING, SC_TASKLIST, "S&witch To...\tCtrl+Esc");
  // Remembered so that changes the program makes are kept between calls; OnWindowDestroyed frees
  // it.
  sys[hwnd] = m;
  return m;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU hMenu, UINT idItem, UINT hilite) {
  HMENU owner;
  size_t index;
  if (!Locate(hMenu, idItem, hilite, &owner, &index)) return FALSE;
  Item& it = Get(owner)->items[index];
  it.flags = (it.flags & ~MF_HILITE) | (hilite & MF_HILITE);
  // A highlight inside a submenu does not show on the bar, so no redraw is needed for it.
  if (owner == GetMenu(hwnd)) DrawMenuBar(hwnd);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT, int x, int y, int, HWND hwnd, const RECT*) {
  if (!Get(hMenu) || !IsWindow(hwnd) || g_loop) return FALSE;
  Loop L;
  // No bar is set, so Left and Right do nothing and L.at decides the position. The result is TRUE
  // even if the user cancels; a choice arrives as a posted WM_COMMAND.
  L.owner = hwnd;
  L.popup = hMenu;
  L.at = POINT{int16_t(x), int16_t(y)};
  SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(hMenu), MAKELPARAM(0, 0));
  RunLoop(L);
  return TRUE;
}

// ---- accelerators ---------------------------------------------------------------------
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR name) {
  Found f;
  if (!FindInModule(hInstance, RT_ACCELERATOR, name, &f)) return 0;
  std::vector<uint8_t> records;
  for (size_t pos = 0; pos + sizeof(ACCELENTRY) <= f.size; pos += sizeof(ACCELENTRY)) {
    records.insert(records.end(), f.data + pos, f.data + pos + sizeof(ACCELENTRY));
    // The flags are the first byte of a record, so the end mark is read at the record's own
    // offset.
    if (f.data[pos] & FLASTENTRY) break;
  }
  if (records.empty()) return 0;
  // This is the first byte of the last record: with three records, 15 - 5 = byte 10.
  records[records.size() - sizeof(ACCELENTRY)] |= FLASTENTRY;  // a cut table still ends
  // The same resource gives the same handle while its block holds it.
  auto it = LoadedAccels().find(f.data);
  // The block may have been freed or its handle reused, and the address may hold another resource
  // by now, so size and content are compared before the handle is handed out again.
  if (it != LoadedAccels().end() && GlobalSize(it->second) >= records.size()) {
    const void* p = GlobalLock(it->second);
    bool same = p && std::memcmp(p, records.data(), records.size()) == 0;
    GlobalUnlock(it->second);
    if (same) return it->second;
  }
  // Owned by the module, as resources are, not by the task that asked.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, DWORD(records.size()));
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return 0;
  }
  std::memcpy(p, records.data(), records.size());
  GlobalUnlock(h);
  // Takes the place of an entry that failed the comparison above.
  LoadedAccels()[f.data] = h;
  return h;
}

// A result of 1 means that the keystroke is used up, even when its command was dropped, so the
// caller must not translate or dispatch it.
int TranslateAccelerator(HWND hwnd, HACCEL hAccel, MSG* msg) {
  std::vector<ACCELENTRY> entries;
  if (!msg || !IsWindow(hwnd) || !AccelEntries(hAccel, &entries)) return 0;
  UINT m = msg->message;
  bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  bool chr = m == WM_CHAR || m == WM_SYSCHAR;
  if (!key && !chr) return 0;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Bit 29 of a key message's lParam says that Alt was down when the message was made, which the
  // key state may no longer show.
  bool alt = GetKeyState(VK_MENU) < 0 || ((msg->lParam >> 29) & 1);
  for (const ACCELENTRY& e : entries) {
    bool virt = e.flags & FVIRTKEY;
    // Virtual-key entries pair with key messages and character entries with character messages, so
    // one keystroke does not fire both kinds through the same entry.
    if (virt != key || e.key != msg->wParam) continue;
    if (virt) {
      // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
      if (bool(e.flags & FSHIFT) != shift || bool(e.flags & FCONTROL) != ctrl ||
          bool(e.flags & FALT) != alt)
        continue;
    } else if (bool(e.flags & FALT) != (m == WM_SYSCHAR)) {
      continue;
    }
    // A command on the window's menu gets the menu's initialisation first
    // and is dropped when the item is grayed.
    UINT cmd = e.cmd;
    HMENU bar = GetMenu(hwnd);
    HMENU sys = 0;
    {
      // Looked up directly, because GetSystemMenu would create a menu for a window that never
      // asked for one.
      auto it = SystemMenus().find(hwnd);
      if (it != SystemMenus().end()) sys = it->second;
    }
    UINT flags = 0;
    HMENU owner = 0;
    bool inSys = false;
    bool onMenu = bar && MenuCommandState(bar, cmd, &flags, &owner);
    // The bar is searched first, so a command present on both goes out as WM_COMMAND.
    if (!onMenu && sys && MenuCommandState(sys, cmd, &flags, &owner)) onMenu = inSys = true;
    // For a minimized window, or while the mouse is captured, the menu is not initialised and the
    // command is sent without a look at the item's state.
    if (onMenu && !IsIconic(hwnd) && GetCapture() == 0) {
      HMENU root = inSys ? sys : bar;
      SendMessage(hwnd, WM_INITMENU, WPARAM(root), 0);
      if (owner != root) {
        Menu* rm = Get(root);
        // Stays 0 when the owning pop-up lies deeper than the first level.
        int pos = 0;
        if (rm)
          for (size_t i = 0; i < rm->items.size(); ++i)
            if (rm->items[i].popup == owner) pos = int(i);
        SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(owner), MAKELPARAM(pos, inSys ? 1 : 0));
      }
      // Asked again because the handlers may have grayed, moved or removed the item. If it is
      // gone, the keystroke is consumed and no command is sent.
      if (!MenuCommandState(root, cmd, &flags, &owner)) return 1;
      if (flags & (MF_GRAYED | MF_DISABLED)) return 1;
    }
    // System menu commands have their own message. In the other case the 1 in the high word tells
    // the window that an accelerator sent the command.
    if (inSys)
      SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
    else
      SendMessage(hwnd, WM_COMMAND, cmd, MAKELPARAM(0, 1));
    return 1;
  }
  return 0;
}
