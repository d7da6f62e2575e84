// The multiple-document interface: the "MDICLIENT" class, DefFrameProc,
// DefMDIChildProc and TranslateMDISysAccel.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "user/internal.h"

namespace win16::user {

// Implements MDI client windows and the default procedures of their frames and children. Each
// client window has an MdiClient record in a map, made on WM_CREATE and erased on WM_NCDESTROY,
// which holds its children, the active child and the menu items it has added. ClientProc turns the
// WM_MDI messages into calls such as Create, Activate and Destroy, while DefMDIChildProc and
// DefFrameProc route child and frame events to the same functions. Sending a message or showing a
// window can run program code that destroys the client, so a record pointer held across such a
// call must be fetched again with ClientOf. ListWindows and SyncMaxItems bring the menus back in
// step after a change.
ATOM RegisterClassImpl(const WNDCLASS* wc);
RECT MaximizedRectOf(HWND hwnd);
RECT IconSlotRect(HWND parent, int slot);

namespace {

// State of one client window. The handles in it may go stale, so users of active check it with W()
// first.
struct MdiClient {
  // Menu that receives the child list; 0 means no list is kept.
  HMENU windowMenu = 0;
  UINT idFirst = 0;
  HWND active = 0;
  std::vector<HWND> kids;  // kids[i] has id idFirst + i
  // Count of default-placed children, from which Create derives the next staircase position;
  // Cascade resets it to the number it placed.
  int cascade = 0;
  size_t listed = 0;       // children listed in the window menu
  bool separator = false;  // the window menu has our separator at its end
  // The maximised child's items in the frame's menu bar: its system menu
  // first, the restore item last.
  HWND maxChild = 0;
  // The bar and system menu as they were when the items went in. They are kept so that the items
  // can be found again after the frame has got another menu.
  HMENU maxBar = 0;
  HMENU maxSys = 0;
};

// A map keeps its elements in place when others are added, so a pointer to a record stays good
// until that client is erased.
std::map<HWND, MdiClient>& Clients() {
  static std::map<HWND, MdiClient> m;
  return m;
}

// Null for a window that is not an MDI client and for a client whose window is gone. Calling it
// again after a Send is how the code here learns that the client survived.
MdiClient* ClientOf(HWND client) {
  auto it = Clients().find(client);
  if (it == Clients().end() || !W(client)) return nullptr;
  return &it->second;
}

// Tests membership only; a handle in the list may still be stale, so callers that need a live
// window also check W().
bool IsKid(MdiClient* st, HWND h) {
  return std::find(st->kids.begin(), st->kids.end(), h) != st->kids.end();
}

// The client's MDI children in Z order, top first.
std::vector<HWND> ZOrdered(HWND client, MdiClient* st) {
  // The order comes from the client's child list, not from kids, which is in id order. Hidden
  // children are left out, so Next, Cascade, Tile and the choice of a successor in Destroy pass
  // over them.
  std::vector<HWND> out;
  for (HWND h : W(client)->children)
    if (IsKid(st, h) && W(h) && (W(h)->style & WS_VISIBLE)) out.push_back(h);
  return out;
}

// The window menu lists the first nine children ("&1 Title"), after a
// separator, with the active one checked.
void ClearWindowMenu(MdiClient* st) {
  if (!st->windowMenu) return;
  // The items are found by id, and ids run without gaps from idFirst: with idFirst 100 and three
  // listed, 100, 101 and 102 go.
  for (size_t i = 0; i < st->listed; ++i)
    DeleteMenu(st->windowMenu, UINT(st->idFirst + i), MF_BYCOMMAND);
  st->listed = 0;
  // The separator has no id of its own to delete it by. Once the children are gone it is the last
  // item, so this step must follow the loop.
  if (st->separator) {
    int n = GetMenuItemCount(st->windowMenu);
    if (n > 0) DeleteMenu(st->windowMenu, UINT(n - 1), MF_BYPOSITION);
  }
  st->separator = false;
}

// Rebuilds the list from scratch, so it can be called after any change to the children, their
// order or the active one. With no children the separator goes too.
void ListWindows(HWND client) {
  MdiClient* st = ClientOf(client);
  if (!st || !st->windowMenu) return;
  ClearWindowMenu(st);
  if (st->kids.empty()) return;
  st->separator = AppendMenu(st->windowMenu, MF_SEPARATOR, 0, nullptr) != 0;
  for (size_t i = 0; i < st->kids.size() && i < 9; ++i) {
    // Longer titles are cut to 63 characters and the terminating zero.
    char title[64] = {};
    GetWindowText(st->kids[i], title, sizeof title);
    std::string text = "&" + std::to_string(i + 1) + " " + title;
    UINT flags = MF_STRING | (st->kids[i] == st->active ? MF_CHECKED : 0);
    // The item's command id equals the child's window id, which lets DefFrameProc turn the command
    // back into an index in kids.
    if (AppendMenu(st->windowMenu, flags, UINT(st->idFirst + i), text.c_str())) st->listed = i + 1;
  }
}

// The pictures of the two bar items, made once: the system-menu box of a
// document and the restore button, each a caption button wide.
HBITMAP BarGlyph(bool restore) {
  // The bitmaps are shared by all clients. GetObject tests whether the cached handle still names a
  // bitmap; if not, it is drawn again.
  static HBITMAP made[2];
  HBITMAP& bm = made[restore ? 1 : 0];
  BITMAP info;
  if (bm && GetObject(bm, sizeof info, &info)) return bm;
  int w = GetSystemMetrics(SM_CXSIZE), h = GetSystemMetrics(SM_CYMENU) - 1;
  HDC screen = GetDC(0);
  bm = CreateCompatibleBitmap(screen, w, h);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  if (!bm || !dc) {
    if (dc) DeleteDC(dc);
    return bm;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, bm);
  RECT all{0, 0, int16_t(w), int16_t(h)};
  FillRect(dc, &all, HBRUSH(COLOR_BTNFACE + 1));
  // With the null pen, Polygon fills the two arrows in black and draws no outline.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  int cx = w / 2, cy = h / 2;
  if (restore) {
    FrameRect(dc, &all, HBRUSH(COLOR_WINDOWFRAME + 1));
    POINT up[3] = {{int16_t(cx - 3), int16_t(cy - 1)},
                   {int16_t(cx + 4), int16_t(cy - 1)},
                   {int16_t(cx), int16_t(cy - 5)}};
    POINT down[3] = {{int16_t(cx - 3), int16_t(cy + 1)},
                     {int16_t(cx + 4), int16_t(cy + 1)},
                     {int16_t(cx), int16_t(cy + 5)}};
    Polygon(dc, up, 3);
    Polygon(dc, down, 3);
  } else {
    RECT bar{3, int16_t(cy - 1), int16_t(w - 3), int16_t(cy + 2)};
    FillRect(dc, &bar, HBRUSH(COLOR_BTNHIGHLIGHT + 1));
    FrameRect(dc, &bar, HBRUSH(COLOR_WINDOWFRAME + 1));
  }
  // The old objects go back before the DC is deleted: the bitmap must not stay selected, since a
  // bitmap selected into one DC cannot be used in another.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return bm;
}

// With MF_BITMAP the menu functions take the bitmap handle in the place of the item text.
LPCSTR BitmapItem(HBITMAP bm) { return reinterpret_cast<LPCSTR>(uintptr_t(bm)); }

void RemoveMaxItems(HWND client, MdiClient* st) {
  // The record is cleared first, so each early return below leaves it saying that no items are in
  // place.
  HMENU bar = st->maxBar, sys = st->maxSys;
  st->maxBar = 0;
  st->maxSys = 0;
  st->maxChild = 0;
  int n = GetMenuItemCount(bar);
  if (n <= 0) return;
  // Only our own items: they may have been taken out already.
  if (GetMenuItemID(bar, n - 1) == SC_RESTORE &&
      (GetMenuState(bar, UINT(n - 1), MF_BYPOSITION) & MF_BITMAP))
    RemoveMenu(bar, UINT(n - 1), MF_BYPOSITION);
  // RemoveMenu detaches the popup without destroying it, as DeleteMenu would: the system menu
  // still belongs to the child.
  if (sys && GetSubMenu(bar, 0) == sys) RemoveMenu(bar, 0, MF_BYPOSITION);
  HWND frame = GetParent(client);
  // No redraw when the frame has already switched to another menu.
  if (GetMenu(frame) == bar) DrawMenuBar(frame);
}

// Nothing is recorded unless the system menu went in, so after a failure, or with a frame that has
// no menu bar, the next SyncMaxItems tries again.
void AddMaxItems(HWND client, MdiClient* st, HWND child) {
  HWND frame = GetParent(client);
  HMENU bar = GetMenu(frame);
  HMENU sys = bar ? GetSystemMenu(child, FALSE) : 0;
  if (!sys) return;
  if (!InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, UINT(sys),
                  BitmapItem(BarGlyph(false))))
    return;
  // Choosing this item sends the frame WM_COMMAND with SC_RESTORE (0xF120), which DefFrameProc
  // hands to the active child as a system command. MF_HELP puts the item at the right end of the
  // bar.
  AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE, BitmapItem(BarGlyph(true)));
  st->maxChild = child;
  st->maxBar = bar;
  st->maxSys = sys;
  DrawMenuBar(frame);
}

// The maximised child, the active one first (only it can be, but a
// program may maximise another with ShowWindow).
HWND ZoomedKid(MdiClient* st) {
  // A child marked as being destroyed does not count, so its system menu is not put into the bar.
  auto zoomed = [](HWND h) { return W(h) && !W(h)->destroying && IsZoomed(h); };
  if (IsKid(st, st->active) && zoomed(st->active)) return st->active;
  for (HWND h : st->kids)
    if (zoomed(h)) return h;
  return 0;
}

// Puts the frame's menu bar in step with the maximised state.
void SyncMaxItems(HWND client) {
  MdiClient* st = ClientOf(client);
  if (!st) return;
  HWND want = ZoomedKid(st);
  HMENU bar = want ? GetMenu(GetParent(client)) : 0;
  // Nothing to do when child and bar are unchanged and the system menu is still the first item.
  // The last test catches a program that has altered the bar itself.
  if (want == st->maxChild && bar == st->maxBar && (!bar || GetSubMenu(bar, 0) == st->maxSys))
    return;
  RemoveMaxItems(client, st);
  if (want) AddMaxItems(client, st, want);
}

// Makes child the active one; a child of 0 just deactivates the current one. The early return for
// the child already active also ends the recursion when the calls below lead back here through
// WM_CHILDACTIVATE or WM_SETFOCUS.
void Activate(HWND client, HWND child) {
  MdiClient* st = ClientOf(client);
  if (!st || child == st->active) return;
  if (child && !IsKid(st, child)) return;
  HWND old = W(st->active) ? st->active : 0;
  bool wasMax = old && IsZoomed(old);
  if (old) {
    // The old child hears of the change while it is still recorded as active. In lParam the low
    // word is the child gaining activation and the high word the one losing it.
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
  }
  if (!(st = ClientOf(client))) return;
  // Set before the windows are shown and raised, so that handlers running meanwhile, such as
  // SyncMaxItems on WM_SIZE, see the new active child.
  st->active = child;
  if (!W(child)) return;
  if (wasMax && W(old)) {
    // The maximised state passes to the newly active child.
    ShowWindow(old, SW_RESTORE);
    ShowWindow(child, SW_SHOWMAXIMIZED);
  }
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Send(child, WM_NCACTIVATE, TRUE, 0);
  Send(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
  ListWindows(client);
  SyncMaxItems(client);
  HWND top = TopLevelOf(client);
  // The focus moves only when the client's top-level window is the active window; otherwise a
  // background frame would take the keyboard.
  if (W(child) && top && top == GetActiveWindow()) SetFocus(child);
}

// Creates the window without its minimised or maximised state, enters it in kids, then shows it in
// the wanted state and activates it. Returns 0 if the child or the client did not survive.
HWND Create(HWND client, const MDICREATESTRUCT* mcs) {
  MdiClient* st = ClientOf(client);
  if (!st || !mcs) return 0;
  // The class's own bits (the low word) stay: callers mark their windows
  // with them.
  DWORD kept = 0xFFFF | WS_HSCROLL | WS_VSCROLL | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                WS_MINIMIZEBOX | WS_MAXIMIZEBOX | (DWORD(mcs->style) & kept);
  // With this client style the caller's bits are taken as they are, except WS_POPUP, which
  // contradicts WS_CHILD.
  if (W(client)->style & MDIS_ALLCHILDSTYLES)
    style = WS_CHILD | WS_CLIPSIBLINGS | (DWORD(mcs->style) & ~DWORD(WS_POPUP));
  RECT cr;
  GetClientRect(client, &cr);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  if (mcs->x == CW_USEDEFAULT) {
    // Default positions run down a staircase of eight steps: with a step of 24 the children land
    // at 0, 24, 48 up to 168, and the ninth is at 0 again. A default x also overrides the given y,
    // as a default cx below does cy.
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int n = st->cascade++ % 8;
    x = y = n * step;
  }
  if (mcs->cx == CW_USEDEFAULT) {
    cx = cr.right * 3 / 4;
    cy = cr.bottom * 3 / 4;
  }
  UINT id = UINT(st->idFirst + st->kids.size());
  // While this call runs the child is not yet in kids, so DefMDIChildProc passes its creation
  // messages straight to DefWindowProc.
  HWND child =
      CreateWindowEx(0, mcs->szClass, mcs->szTitle, style & ~DWORD(WS_MAXIMIZE | WS_MINIMIZE), x, y,
                     cx, cy, client, HMENU(id), mcs->hOwner, const_cast<MDICREATESTRUCT*>(mcs));
  if (!child || !(st = ClientOf(client))) return 0;
  st->kids.push_back(child);
  bool max = (DWORD(mcs->style) & WS_MAXIMIZE) != 0;
  if (DWORD(mcs->style) & WS_MINIMIZE)
    ShowWindow(child, SW_SHOWMINNOACTIVE);
  else if (max && !(W(st->active) && IsZoomed(st->active)))
    ShowWindow(child, SW_SHOWMAXIMIZED);
  else
    ShowWindow(child, SW_SHOWNA);
  if (W(child)) Activate(client, child);
  SyncMaxItems(client);
  return W(child) ? child : 0;
}

void Destroy(HWND client, HWND child) {
  MdiClient* st = ClientOf(client);
  if (!st || !IsKid(st, child)) return;
  if (st->active == child) {
    HWND next = 0;
    // The successor is the topmost other visible child.
    for (HWND h : ZOrdered(client, st))
      if (h != child) {
        next = h;
        break;
      }
    if (next) {
      Activate(client, next);
    } else {
      // With no successor, the child gets the deactivation messages that Activate would have sent,
      // and the 0 in the low word says that nobody takes over.
      Send(child, WM_NCACTIVATE, FALSE, 0);
      Send(child, WM_MDIACTIVATE, FALSE, MAKELPARAM(0, child));
      if ((st = ClientOf(client))) st->active = 0;
    }
  }
  if ((st = ClientOf(client))) ClearWindowMenu(st);
  if (!(st = ClientOf(client))) return;
  // Ids stay contiguous: the last child takes the freed id.
  auto it = std::find(st->kids.begin(), st->kids.end(), child);
  if (it != st->kids.end()) {
    size_t k = size_t(it - st->kids.begin());
    if (k + 1 != st->kids.size()) {
      // With idFirst 100 and kids A, B, C, D, destroying B moves D to index 1 and gives it id 101,
      // leaving A, D, C.
      st->kids[k] = st->kids.back();
      SetWindowWord(st->kids[k], GWW_ID, WORD(st->idFirst + k));
    }
    st->kids.pop_back();
  }
  // Its system menu goes with it: out of the menu bar first.
  SyncMaxItems(client);
  // By now the child is out of kids, so DefMDIChildProc treats its last messages as those of an
  // ordinary window.
  DestroyWindow(child);
  ListWindows(client);
}

// Steps through the Z order. With A, B, C from the top and A active, next raises B and sends A to
// the bottom, giving B, C, A; previous then activates the bottom one, A, and restores A, B, C.
void Next(HWND client, HWND child, bool previous) {
  MdiClient* st = ClientOf(client);
  if (!st) return;
  if (!child) child = st->active;
  std::vector<HWND> z = ZOrdered(client, st);
  if (z.size() < 2 || !IsKid(st, child)) return;
  if (previous) {
    Activate(client, z.back());
    return;
  }
  auto it = std::find(z.begin(), z.end(), child);
  HWND next = (it == z.end() || it + 1 == z.end()) ? z.front() : *(it + 1);
  if (next == child) return;
  Activate(client, next);
  SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Minimised children keep their places; disabled ones are passed over only when the flags ask for
// it.
std::vector<HWND> Arrangeable(HWND client, MdiClient* st, UINT flags) {
  std::vector<HWND> out;
  for (HWND h : ZOrdered(client, st)) {
    if (IsIconic(h)) continue;
    if ((flags & MDITILE_SKIPDISABLED) && !IsWindowEnabled(h)) continue;
    out.push_back(h);
  }
  return out;
}

void RestoreMaximized(MdiClient* st) {
  if (W(st->active) && IsZoomed(st->active)) ShowWindow(st->active, SW_RESTORE);
}

void Cascade(HWND client, MdiClient* st) {
  RestoreMaximized(st);
  SyncMaxItems(client);
  if (!(st = ClientOf(client))) return;
  std::vector<HWND> list = Arrangeable(client, st, 0);
  RECT cr;
  GetClientRect(client, &cr);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = int(list.size());
  // The size shrinks just enough for the staircase to fit, but not below three quarters. With a
  // width of 640 and a step of 24, three children get 640 - 48 = 592; ten would get 424, so 480 is
  // used.
  int cx = std::max(cr.right * 3 / 4, cr.right - step * (n - 1));
  int cy = std::max(cr.bottom * 3 / 4, cr.bottom - step * (n - 1));
  // Bottom of the Z order first so that the active child ends up in front.
  int k = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it, ++k)
    SetWindowPos(*it, 0, k * step, k * step, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  st->cascade = k;
}

void Tile(HWND client, MdiClient* st, UINT how) {
  RestoreMaximized(st);
  SyncMaxItems(client);
  if (!(st = ClientOf(client))) return;
  std::vector<HWND> list = Arrangeable(client, st, how);
  if (list.empty()) return;
  RECT cr;
  GetClientRect(client, &cr);
  int n = int(list.size());
  // Five children make ceil(2.24) = 3 columns of up to 2 rows, filled 2, 2 and 1. With
  // MDITILE_HORIZONTAL there is one column, so each child spans the full width.
  int cols = (how & MDITILE_HORIZONTAL) ? 1 : int(std::ceil(std::sqrt(double(n))));
  int rows = (n + cols - 1) / cols;
  int i = 0;
  for (int c = 0; c < cols; ++c) {
    int inCol = (c == cols - 1) ? n - i : rows;
    // Both edges come from the same formula, so neighbours meet without gaps despite the rounding:
    // a width of 640 in three columns is cut at 0, 213, 426 and 640.
    int x0 = cr.right * c / cols, x1 = cr.right * (c + 1) / cols;
    for (int r = 0; r < inCol && i < n; ++r, ++i) {
      int y0 = cr.bottom * r / inCol, y1 = cr.bottom * (r + 1) / inCol;
      SetWindowPos(list[size_t(i)], 0, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

LRESULT ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* st = ClientOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      MdiClient fresh;
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        fresh.windowMenu = ccs->hWindowMenu;
        fresh.idFirst = ccs->idFirstChild;
      }
      Clients()[hwnd] = fresh;
      return 0;
    }
    case WM_DESTROY:
      // Done here rather than on WM_NCDESTROY, while the client can still reach its frame's menu
      // bar.
      if (st) RemoveMaxItems(hwnd, st);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
      Clients().erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MDICREATE:
      return LRESULT(Create(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY:
      Destroy(hwnd, HWND(wParam));
      return 0;
    case WM_MDIACTIVATE:
      Activate(hwnd, HWND(wParam));
      return 0;
    case WM_MDIGETACTIVE:
      if (!st || !W(st->active)) return 0;
      // Low word: the active child; high word: 1 if it is maximised.
      return MAKELRESULT(st->active, IsZoomed(st->active) ? 1 : 0);
    case WM_MDINEXT:
      Next(hwnd, HWND(wParam), lParam != 0);
      return 0;
    case WM_MDIMAXIMIZE:
      if (st && IsKid(st, HWND(wParam))) {
        // Only one child should be maximised at a time. With the old one restored here, Activate
        // finds no maximised state to pass on.
        if (W(st->active) && st->active != HWND(wParam) && IsZoomed(st->active))
          ShowWindow(st->active, SW_RESTORE);
        ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED);
        Activate(hwnd, HWND(wParam));
        SyncMaxItems(hwnd);
      }
      return 0;
    case WM_MDIRESTORE:
      if (st && IsKid(st, HWND(wParam))) {
        ShowWindow(HWND(wParam), SW_RESTORE);
        SyncMaxItems(hwnd);
      }
      return 0;
    case WM_MDICASCADE:
      if (st) Cascade(hwnd, st);
      return TRUE;
    case WM_MDITILE:
      if (st) Tile(hwnd, st, wParam);
      return TRUE;
    case WM_MDIICONARRANGE:
      ArrangeIconicWindows(hwnd);
      return 0;
    case WM_MDISETMENU: {
      if (!st) return 0;
      HWND frame = GetParent(hwnd);
      HMENU old = GetWindowMenu(frame);
      if (wParam) return old;  // refresh only
      // lParam carries the new frame menu in its low word and the new window menu in its high
      // word; either may be 0 to keep the present one.
      HMENU frameMenu = LOWORD(lParam), windowMenu = HIWORD(lParam);
      if (frameMenu && W(frame)) {
        // The maximised child's items leave the old bar for the new one.
        if (frameMenu != old) RemoveMaxItems(hwnd, st);
        ::SetMenu(frame, frameMenu);
      }
      if ((st = ClientOf(hwnd)) && windowMenu && windowMenu != st->windowMenu) {
        // The list must leave the old menu before windowMenu changes, since ClearWindowMenu works
        // on the menu recorded there.
        ClearWindowMenu(st);
        st->windowMenu = windowMenu;
        ListWindows(hwnd);
      }
      SyncMaxItems(hwnd);
      return LRESULT(old);
    }
    case WM_SIZE:
      if (st && W(st->active) && IsZoomed(st->active)) {
        // A maximised child keeps filling the client when the client's size changes.
        RECT r = MaximizedRectOf(st->active);
        SetWindowPos(st->active, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
      // The client passes the focus on to its active child and keeps it itself when that child is
      // minimised.
      if (st && W(st->active) && !IsIconic(st->active)) SetFocus(st->active);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterMdiClient() {
  WNDCLASS wc{};
  // A global class can be found by every module, not just by the one that registered it.
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = ClientProc;
  wc.hbrBackground = COLOR_APPWORKSPACE + 1;
  wc.lpszClassName = "MDICLIENT";
  RegisterClassImpl(&wc);
}

static HWND ActiveChild(HWND client) {
  MdiClient* st = ClientOf(client);
  return (st && W(st->active)) ? st->active : 0;
}

// Returns the record only if child is listed in it; null also covers a child still being created
// or already taken out by Destroy.
static MdiClient* ClientOfChild(HWND child, HWND* client) {
  *client = GetParent(child);
  MdiClient* st = ClientOf(*client);
  return (st && IsKid(st, child)) ? st : nullptr;
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

LRESULT DefFrameProc(HWND hwnd, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      // The client is made to fill the frame's whole client area. A frame that places its client
      // otherwise must not pass WM_SIZE on to here.
      if (W(client) && wParam != SIZE_MINIMIZED) {
        RECT r;
        GetClientRect(hwnd, &r);
        MoveWindow(client, 0, 0, r.right, r.bottom, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
      if (W(client)) {
        HWND a = ActiveChild(client);
        SetFocus((a && !IsIconic(a)) ? a : client);
      }
      return 0;
    case WM_COMMAND: {
      MdiClient* st = ClientOf(client);
      // Commands from the window menu: with idFirst 100 and three children, 101 selects kids[1].
      // This range is tested before the system commands below, so the ids must stay below 0xF000.
      if (st && wParam >= st->idFirst && wParam < st->idFirst + st->kids.size()) {
        HWND child = st->kids[wParam - st->idFirst];
        if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
        Activate(client, child);
        return 0;
      }
      if (st && (wParam & 0xF000) == 0xF000 && W(st->active)) {
        // System commands from a maximised child's menu.
        return Send(st->active, WM_SYSCOMMAND, wParam, lParam);
      }
      break;
    }
    case WM_NCACTIVATE:
      // The active child's caption is drawn active or inactive along with the frame's.
      if (HWND a = ActiveChild(client)) Send(a, WM_NCACTIVATE, wParam, 0);
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = 0;
  MdiClient* st = ClientOfChild(hwnd, &client);
  if (!st) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_SETFOCUS:
      if (st->active != hwnd) Activate(client, hwnd);
      return 0;
    case WM_CHILDACTIVATE:
      Activate(client, hwnd);
      return 0;
    case WM_MOUSEACTIVATE: {
      // The frame answers first (through the client); a press activates
      // the child unless the frame refused activation.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      if (r != MA_NOACTIVATE && W(hwnd)) Activate(client, hwnd);
      return r;
    }
    case WM_CLOSE:
      // Closing goes through the client, so that Destroy can pick a successor and update the ids
      // and menus before the window goes.
      Send(client, WM_MDIDESTROY, hwnd, 0);
      return 0;
    case WM_SIZE:
    case WM_DESTROY:
      // The frame's menu bar follows the maximised state.
      SyncMaxItems(client);
      break;
    case WM_MENUCHAR:
      // A menu key that found no match is offered to the frame, whose menu bar may have it.
      return Send(GetParent(client), WM_MENUCHAR, wParam, lParam);
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by Windows itself and must be masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
          Send(client, WM_MDINEXT, hwnd, 0);
          return 0;
        case SC_PREVWINDOW:
          Send(client, WM_MDINEXT, hwnd, 1);
          return 0;
        case SC_MAXIMIZE:
          Send(client, WM_MDIMAXIMIZE, hwnd, 0);
          return 0;
        case SC_RESTORE:
          Send(client, WM_MDIRESTORE, hwnd, 0);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
          return 0;
        case SC_CLOSE:
          // Sent to the child's own procedure, so a program can handle WM_CLOSE and keep the
          // document open.
          Send(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
          return Send(TopLevelOf(hwnd), WM_SYSCOMMAND, wParam, lParam);
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  HWND active = ActiveChild(client);
  // GetKeyState is negative while a key is down: Ctrl must be down and Alt up. TRUE tells the
  // message loop that the key has been used and must not be dispatched.
  if (!active || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  if (msg->wParam == VK_F4) {
    Send(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == VK_F6) {
    Send(active, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }
  return FALSE;
}

UINT ArrangeIconicWindows(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  int slot = 0;
  // Works on a copy of the child list, since moving a window can run code that changes the list.
  for (HWND h : std::vector<HWND>(w->children)) {
    if (!IsIconic(h)) continue;
    RECT r = IconSlotRect(hwnd, slot++);
    SetWindowPos(h, 0, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return slot ? UINT(GetSystemMetrics(SM_CYICON) + 24) : 0;
}
