// Showing, moving and stacking windows; activation, focus and capture;
// hit-testing and the visible parts of windows.
#include <algorithm>

#include "user/internal.h"

namespace win16::user {
// Changes where windows are, whether they show, and which one is active, focused or capturing, and
// answers which window a point or key belongs to. Most geometry changes go through SetWindowPos,
// which ShowWindow and MoveWindow call with different flags; it updates the record, repaints what
// was uncovered and may activate. Activation and focus call each other: SetFocus activates the
// top-level window first, and ActivateWindow drops a focus left outside the new window. Child
// lists run from top to bottom, and their order decides hit-testing and visible parts. Messages
// may destroy windows or change this shared state, so it is checked again after them.
void LinkAt(WindowRec* w, HWND after);

// A candidate must be live, top-level, visible and enabled, and must not lie under exclude.
static bool CanActivate(HWND h, HWND exclude) {
  WindowRec* w = W(h);
  return w && !w->destroying && IsTopLevel(w) && (w->style & WS_VISIBLE) &&
         !(w->style & WS_DISABLED) && !(exclude && IsAncestor(exclude, h));
}

// Picks a successor for the window being hidden or minimized: its owner if that can be activated,
// otherwise the highest suitable top-level window. If none is found, ActivateWindow gets 0 and
// nothing is active.
void ActivateOtherThan(HWND hwnd) {
  WindowRec* w = W(hwnd);
  HWND top = TopLevelOf(hwnd);
  HWND next = 0;
  if (w && W(top) && W(top)->owner && CanActivate(W(top)->owner, top)) next = W(top)->owner;
  if (!next) {
    for (HWND h : W(Desktop())->children) {
      if (h == top || !CanActivate(h, top)) continue;
      // Popups owned by the window being left are no successors to it.
      if (W(h)->owner == top) continue;
      next = h;
      break;
    }
  }
  ActivateWindow(next, WA_ACTIVE);
}

// Deactivates the old window, tells both tasks if the activation crosses between them, records the
// new state, raises the window and only then activates it. A window that is already active gets no
// messages.
void ActivateWindow(HWND hwnd, int how) {
  UserState& s = S();
  if (hwnd && !W(hwnd)) return;
  if (s.active == hwnd) return;
  // The stored handle may belong to a destroyed window, which must not be sent anything; its task
  // is then taken from activeTask.
  HWND old = W(s.active) ? s.active : 0;
  HTASK oldTask = old ? W(old)->task : s.activeTask;
  HTASK newTask = hwnd ? W(hwnd)->task : 0;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old) ? 1 : 0));
  }
  if (oldTask != newTask) {
    // A copy, since the WM_ACTIVATEAPP handlers may create, destroy or reorder top-level windows.
    std::vector<HWND> tops(W(Desktop())->children);
    if (oldTask)
      for (HWND h : tops)
        if (W(h) && W(h)->task == oldTask) Send(h, WM_ACTIVATEAPP, FALSE, MAKELPARAM(newTask, 0));
    if (newTask)
      for (HWND h : tops)
        if (W(h) && W(h)->task == newTask) Send(h, WM_ACTIVATEAPP, TRUE, MAKELPARAM(oldTask, 0));
  }
  s.active = hwnd;
  s.activeTask = newTask;
  WindowRec* w = W(hwnd);
  // Reached with hwnd 0, or when a handler above destroyed the window.
  if (!w) {
    if (s.focus) SetFocus(0);
    return;
  }
  WindowRec* desk = W(Desktop());
  auto& sibs = desk->children;
  auto at = std::find(sibs.begin(), sibs.end(), hwnd);
  if (at != sibs.begin() && at != sibs.end()) {
    // The windows above must be noted before LinkAt reorders the list; afterwards it no longer
    // tells what had covered this one.
    std::vector<HWND> above(sibs.begin(), at);
    LinkAt(w, HWND_TOP);
    RepaintCoveredParts(hwnd, above);
  }
  if (WindowRec* o = W(w->owner)) o->lastActivePopup = hwnd;
  Send(hwnd, WM_NCACTIVATE, TRUE, 0);
  Send(hwnd, WM_ACTIVATE, WPARAM(how), MAKELPARAM(old, IsIconic(hwnd) ? 1 : 0));
  // Keys must not keep going to a window that is no longer active.
  if (s.active == hwnd && s.focus && !IsAncestor(hwnd, s.focus)) SetFocus(0);
}

// Appends the window hit at each level, outermost first; the starting parent is not included. The
// walk ends when the point leaves a client area, so a hit on a child's frame ends the path with
// that child.
static void ChildrenAt(HWND parent, POINT pt, bool skipDisabled, std::vector<HWND>* path) {
  WindowRec* p = W(parent);
  while (p) {
    if (!PtIn(ClientScreenRect(p), pt)) return;
    HWND hit = 0;
    for (HWND h : p->children) {
      WindowRec* c = W(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      if (skipDisabled && (c->style & WS_DISABLED)) continue;
      if (PtIn(WindowScreenRect(c), pt)) {
        hit = h;
        break;
      }
    }
    if (!hit) return;
    path->push_back(hit);
    p = W(hit);
  }
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

// Lets the program adjust the request, applies position, size, order and visibility to the record,
// then repaints, reports the result and settles activation. Coordinates are relative to the
// parent's client area.
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WindowRec* w = W(hwnd);
  if (!w || hwnd == S().desktop) return FALSE;
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  WINDOWPOS wp{hwnd, after, int16_t(x), int16_t(y), int16_t(cx), int16_t(cy), flags};
  Send(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
  if (!(w = W(hwnd))) return FALSE;
  // The WM_WINDOWPOSCHANGING handler may have edited the structure, so flags and geometry are read
  // from it from here on. That is also why the sizes are limited to zero or more a second time.
  flags = wp.flags;
  bool wasVis = IsWindowVisible(hwnd);
  RECT oldScreen = WindowScreenRect(w);
  RECT oldRc = w->rc;
  RECT nr = oldRc;
  // Offset by the difference: with left 10 and right 50, a move to x 30 shifts both by 20, giving
  // 30 and 70.
  if (!(flags & SWP_NOMOVE)) nr = Offset(nr, wp.x - nr.left, wp.y - nr.top);
  if (!(flags & SWP_NOSIZE)) {
    nr.right = int16_t(nr.left + std::max<int>(0, wp.cx));
    nr.bottom = int16_t(nr.top + std::max<int>(0, wp.cy));
  }
  bool moved = nr.left != oldRc.left || nr.top != oldRc.top;
  bool sized = (nr.right - nr.left) != (oldRc.right - oldRc.left) ||
               (nr.bottom - nr.top) != (oldRc.bottom - oldRc.top);
  w->rc = nr;
  RECT oldClient = w->client;
  if (sized || (flags & SWP_FRAMECHANGED)) RecalcClient(w);
  if (!(w = W(hwnd))) return FALSE;
  bool clientMoved = moved || oldClient.left != w->client.left || oldClient.top != w->client.top;
  bool clientSized = (oldClient.right - oldClient.left) != (w->client.right - w->client.left) ||
                     (oldClient.bottom - oldClient.top) != (w->client.bottom - w->client.top);
  bool zChanged = false;
  std::vector<HWND> raisedOver;  // former upper siblings
  if (!(flags & SWP_NOZORDER)) {
    if (wp.hwndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (wp.hwndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~DWORD(WS_EX_TOPMOST);
    WindowRec* p = W(w->parent);
    // Comparing the child list before and after LinkAt shows whether the order really changed.
    std::vector<HWND> before = p ? p->children : std::vector<HWND>{};
    LinkAt(w, wp.hwndInsertAfter);
    zChanged = p && before != p->children;
    if (zChanged) {
      auto at = std::find(before.begin(), before.end(), hwnd);
      if (at != before.end()) raisedOver.assign(before.begin(), at);
    }
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~DWORD(WS_VISIBLE);
  bool nowVis = IsWindowVisible(hwnd);
  bool changed = moved || sized || wasVis != nowVis || (flags & SWP_FRAMECHANGED);
  if (!(flags & SWP_NOREDRAW) && changed) {
    if (wasVis) {
      // Uncovered is the old screen rectangle minus the new one, or all of it when the window is
      // now hidden.
      std::vector<RECT> uncovered{oldScreen};
      if (nowVis) SubtractRect(&uncovered, WindowScreenRect(w));
      for (const RECT& r : uncovered) InvalidateScreenArea(r, hwnd);
    }
    if (nowVis) InvalidateWhole(hwnd, true);
  } else if (!(flags & SWP_NOREDRAW) && zChanged && nowVis) {
    // Only raised: what the windows it now covers had hidden of it. A
    // window lowered uncovers the ones now above it.
    RepaintCoveredParts(hwnd, raisedOver);
    if (WindowRec* p = W(w->parent)) {
      auto& now = p->children;
      auto at = std::find(now.begin(), now.end(), hwnd);
      // Windows now above that were not above before have come out from under this one, so their
      // overlap with it is repainted.
      for (auto it = now.begin(); it != at; ++it)
        if (std::find(raisedOver.begin(), raisedOver.end(), *it) == raisedOver.end())
          RepaintCoveredParts(*it, {hwnd});
    }
  }
  WINDOWPOS done = wp;
  done.x = nr.left;
  done.y = nr.top;
  done.cx = int16_t(nr.right - nr.left);
  done.cy = int16_t(nr.bottom - nr.top);
  done.flags = flags;
  if (!clientMoved) done.flags |= SWP_NOMOVE;
  if (!clientSized && !sized) done.flags |= SWP_NOSIZE;
  if (!(flags & SWP_NOMOVE) && clientMoved) done.flags &= ~UINT(SWP_NOMOVE);
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&done));
  if (!(w = W(hwnd))) return TRUE;
  // A hidden window must not stay active or keep the focus inside it. A hidden child passes the
  // focus to its parent.
  if (wasVis && !nowVis) {
    UserState& s = S();
    if (s.active && IsAncestor(hwnd, s.active)) ActivateOtherThan(hwnd);
    if (s.focus && IsAncestor(hwnd, s.focus) && (w->style & WS_CHILD)) SetFocus(w->parent);
  } else if (nowVis && !(flags & SWP_NOACTIVATE)) {
    if (IsTopLevel(w))
      ActivateWindow(hwnd, WA_ACTIVE);
    else if ((flags & SWP_SHOWWINDOW) || zChanged)
      Send(hwnd, WM_CHILDACTIVATE, 0, 0);
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
  // The insert-after handle is ignored because of SWP_NOZORDER.
  return SetWindowPos(hwnd, 0, x, y, cx, cy,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  // SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

namespace win16::user {

// Icon slots along the bottom of the parent's client area.
RECT IconSlotRect(HWND parent, int slot) {
  // Slots fill rows from the left, starting at the bottom. With a 640 by 480 parent, spacing 75
  // and 32 by 32 icons, 8 fit in a row; slot 9 is column 1 of row 1, so x is 75 + 21 = 96 and y is
  // 480 - 2 * 56 + 4 = 372.
  WindowRec* p = W(parent);
  int pw = p ? p->client.right - p->client.left : S().screenW;
  int ph = p ? p->client.bottom - p->client.top : S().screenH;
  int spacing = GetSystemMetrics(SM_CXICONSPACING);
  int cxi = GetSystemMetrics(SM_CXICON), cyi = GetSystemMetrics(SM_CYICON);
  int perRow = std::max(1, pw / spacing);
  int col = slot % perRow, row = slot / perRow;
  int x = col * spacing + (spacing - cxi) / 2;
  int y = ph - (row + 1) * (cyi + 24) + 4;
  return RECT{int16_t(x), int16_t(y), int16_t(x + cxi), int16_t(y + cyi)};
}

// Finds the first slot that overlaps no minimized sibling. If all 256 are taken it falls back to
// slot 0, on top of another icon.
static RECT IconRect(WindowRec* w) {
  WindowRec* p = W(w->parent);
  std::vector<RECT> used;
  if (p)
    for (HWND h : p->children)
      if (h != w->hwnd && W(h) && (W(h)->style & WS_MINIMIZE)) used.push_back(W(h)->rc);
  for (int slot = 0; slot < 256; ++slot) {
    RECT r = IconSlotRect(w->parent, slot);
    bool taken = false;
    for (const RECT& u : used)
      if (!RectEmpty(Intersect(u, r))) taken = true;
    if (!taken) return r;
  }
  return IconSlotRect(w->parent, 0);
}

// The maximized window exceeds the area by the frame on each side: 640 by 480 with a frame of 4
// gives 648 by 488 at -4,-4.
MINMAXINFO DefaultMinMaxInfo(int cx, int cy, int frame) {
  MINMAXINFO mmi{};
  mmi.ptMaxSize = POINT{int16_t(cx + 2 * frame), int16_t(cy + 2 * frame)};
  mmi.ptMaxPosition = POINT{int16_t(-frame), int16_t(-frame)};
  mmi.ptMinTrackSize =
      POINT{int16_t(GetSystemMetrics(SM_CXMINTRACK)), int16_t(GetSystemMetrics(SM_CYMINTRACK))};
  mmi.ptMaxTrackSize = mmi.ptMaxSize;
  return mmi;
}

// Needs a live window with a live parent, as both records are used unchecked.
RECT MaximizedRectOf(HWND hwnd) {
  WindowRec* w = W(hwnd);
  RECT f{0, 0, 0, 0};
  DWORD style = w->style & ~DWORD(WS_MINIMIZE | WS_MAXIMIZE | WS_VSCROLL | WS_HSCROLL);
  // Adjusting an empty rectangle yields the frame widths themselves, with left and top negative.
  AdjustWindowRectEx(&f, style, w->menu && !(w->style & WS_CHILD), w->exStyle);
  WindowRec* p = W(w->parent);
  int pw = p->client.right - p->client.left, ph = p->client.bottom - p->client.top;
  if (!(w->style & WS_CHILD)) {
    // Top-level: the frame lies outside the screen; the caption stays.
    MINMAXINFO mmi = DefaultMinMaxInfo(pw, ph, -f.left);
    // The program may change the proposed size and position, so the result is built from what it
    // leaves in mmi.
    Send(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y,
                int16_t(mmi.ptMaxPosition.x + mmi.ptMaxSize.x),
                int16_t(mmi.ptMaxPosition.y + mmi.ptMaxSize.y)};
  }
  // Child (MDI): the whole frame and caption lie outside the parent's client.
  return RECT{f.left, f.top, int16_t(pw + f.right), int16_t(ph + f.bottom)};
}

}  // namespace win16::user

// The Z order stays (children keep their tab order); activating a
// top-level window brings it to the top.
BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowRec* w = W(hwnd);
  if (!w || hwnd == S().desktop) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool child = (w->style & WS_CHILD) != 0;
  UINT noact = SWP_NOACTIVATE;
  // Sends WM_SHOWWINDOW only when visibility changes, and reports whether the window survived it.
  auto sendShow = [&](bool show) {
    if (show != wasVisible) Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    return W(hwnd) != nullptr;
  };
  auto setState = [&](DWORD state, const RECT& r, UINT extra) {
    WindowRec* x = W(hwnd);
    if (!x) return;
    // The state bits are replaced before SetWindowPos, so its message handlers already see the new
    // state.
    x->style = (x->style & ~DWORD(WS_MINIMIZE | WS_MAXIMIZE)) | state;
    // A state change must reach WM_SIZE even when the size stays.
    SetWindowPos(hwnd, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOZORDER | extra);
  };
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      if (!sendShow(false)) return TRUE;
      SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: {
      if (!sendShow(true)) return wasVisible;
      w = W(hwnd);
      // The normal rectangle is saved only from the normal state. Minimizing a maximized window
      // must not overwrite it with the maximized one.
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->normal = w->rc;
        w->hasNormal = true;
      }
      bool activate = cmd == SW_SHOWMINIMIZED && !child;
      bool wasMin = w->style & WS_MINIMIZE;
      if (!wasMin) {
        RECT r = IconRect(w);
        setState(WS_MINIMIZE, r, SWP_SHOWWINDOW | (activate ? 0 : noact));
      } else {
        SetWindowPos(
            hwnd, 0, 0, 0, 0, 0,
            SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : noact));
      }
      // SW_MINIMIZE hands activation on, while SW_SHOWMINIMIZED activates the icon itself.
      if (cmd == SW_MINIMIZE && !child && S().active == hwnd) ActivateOtherThan(hwnd);
      // A focused child can no longer be seen inside an icon, so the focus moves to the window
      // itself.
      if (S().focus && IsAncestor(hwnd, S().focus) && S().focus != hwnd) SetFocus(hwnd);
      return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
      if (!sendShow(true)) return wasVisible;
      w = W(hwnd);
      if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->normal = w->rc;
        w->hasNormal = true;
      }
      if (!(w->style & WS_MAXIMIZE)) {
        w->style &= ~DWORD(WS_MINIMIZE);
        RECT r = MaximizedRectOf(hwnd);
        setState(WS_MAXIMIZE, r, SWP_SHOWWINDOW | (child ? noact : 0));
      } else {
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (child ? noact : 0));
      }
      return wasVisible;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWNOACTIVATE: {
      if (!sendShow(true)) return wasVisible;
      w = W(hwnd);
      bool activate = cmd != SW_SHOWNOACTIVATE && !child;
      // Restoring goes straight to the saved normal rectangle, also from a minimized window that
      // had been maximized before.
      if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->hasNormal) {
        RECT r = w->normal;
        setState(0, r, SWP_SHOWWINDOW | (activate ? 0 : noact));
      } else {
        SetWindowPos(
            hwnd, 0, 0, 0, 0, 0,
            SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : noact));
      }
      return wasVisible;
    }
    case SW_SHOW:
    case SW_SHOWNA:
    // Unknown commands show the window without activating it.
    default: {
      if (!sendShow(true)) return wasVisible;
      bool activate = cmd == SW_SHOW && !child;
      SetWindowPos(
          hwnd, 0, 0, 0, 0, 0,
          SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (activate ? 0 : noact));
      return wasVisible;
    }
  }
}

BOOL CloseWindow(HWND hwnd) {
  if (!W(hwnd)) return FALSE;
  // This minimizes; the window is not destroyed.
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

// Returns whether the window was disabled before the call. Asking for the state it already has
// sends no WM_ENABLE.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowRec* w = W(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~DWORD(WS_DISABLED);
  } else {
    w->style |= WS_DISABLED;
    UserState& s = S();
    // A disabled window, or a child in it, may not go on holding the mouse or the keyboard.
    if (s.capture && IsAncestor(hwnd, s.capture)) s.capture = 0;
    if (s.focus && IsAncestor(hwnd, s.focus)) SetFocus(0);
  }
  Send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Returns the focus as it was on entry, or 0 for a bad handle. The top-level window is activated
// first, since the focus belongs inside the active window.
HWND SetFocus(HWND hwnd) {
  UserState& s = S();
  HWND before = W(s.focus) ? s.focus : 0;
  if (!hwnd) {
    if (before) {
      s.focus = 0;
      Send(before, WM_KILLFOCUS, 0, 0);
    }
    s.focus = 0;
    return before;
  }
  WindowRec* w = W(hwnd);
  if (!w || hwnd == s.desktop) return 0;
  HWND top = TopLevelOf(hwnd);
  if (top && top != s.active) {
    ActivateWindow(top, WA_ACTIVE);
    if (!W(hwnd)) return before;
  }
  // Read again, because activation handlers may have moved the focus, perhaps already to hwnd.
  HWND old = W(s.focus) ? s.focus : 0;
  if (old == hwnd) return before;
  // Set before the messages, so that GetFocus called in a handler reports the new window.
  s.focus = hwnd;
  if (old) Send(old, WM_KILLFOCUS, hwnd, 0);
  // The WM_KILLFOCUS handler may have moved the focus on or destroyed the window; then WM_SETFOCUS
  // would be wrong.
  if (s.focus == hwnd && W(hwnd)) Send(hwnd, WM_SETFOCUS, old, 0);
  return before;
}

// A handle whose window is gone reads as no focus.
HWND GetFocus() { return W(S().focus) ? S().focus : 0; }

HWND SetActiveWindow(HWND hwnd) {
  UserState& s = S();
  HWND old = W(s.active) ? s.active : 0;
  HWND top = TopLevelOf(hwnd);
  if (!top) return 0;
  ActivateWindow(top, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return W(S().active) ? S().active : 0; }

HWND SetCapture(HWND hwnd) {
  UserState& s = S();
  HWND old = W(s.capture) ? s.capture : 0;
  // A bad handle leaves the present capture as it is.
  if (W(hwnd)) s.capture = hwnd;
  return old;
}

void ReleaseCapture() { S().capture = 0; }

HWND GetCapture() { return W(S().capture) ? S().capture : 0; }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  WindowRec* w = W(hwnd);
  if (!w) return FALSE;
  BOOL active = S().active == hwnd;
  // Only the drawing of the frame changes: inverting an active window paints it inactive, while
  // the stored activation stays.
  win16::gdi::PaintNonClient(hwnd, invert ? !active : active);
  return active;
}

HWND WindowFromPoint(POINT pt) {
  std::vector<HWND> path;
  // Disabled windows are skipped, so what lies beneath them is found. A point over the bare
  // desktop gives 0.
  ChildrenAt(Desktop(), pt, true, &path);
  return path.empty() ? 0 : path.back();
}

// Looks one level down, with pt in the parent's client coordinates. Hidden and disabled children
// count too; outside the client area the result is 0.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  WindowRec* p = W(parent);
  if (!p) return 0;
  RECT c{0, 0, int16_t(p->client.right - p->client.left),
         int16_t(p->client.bottom - p->client.top)};
  if (!PtIn(c, pt)) return 0;
  for (HWND h : p->children)
    if (W(h) && PtIn(W(h)->rc, pt)) return h;
  return parent;
}

namespace win16::user {

// Without a focus, keys go to the active window.
HWND KeyboardTarget() {
  UserState& s = S();
  if (W(s.focus)) return s.focus;
  return W(s.active) ? s.active : 0;
}

// Capture overrides the position of the mouse. Otherwise the deepest window hit is asked first by
// WM_NCHITTEST, and the answer goes to hitTest, which may be null.
HWND MouseTarget(POINT pt, int16_t* hitTest) {
  UserState& s = S();
  int16_t dummy;
  if (!hitTest) hitTest = &dummy;
  if (W(s.capture)) {
    *hitTest = HTCLIENT;
    return s.capture;
  }
  std::vector<HWND> path;
  ChildrenAt(Desktop(), pt, false, &path);
  *hitTest = HTNOWHERE;
  // One disabled window anywhere on the path blocks the mouse for everything inside it.
  for (HWND h : path)
    if (W(h)->style & WS_DISABLED) {
      *hitTest = HTERROR;
      return 0;
    }
  while (!path.empty()) {
    HWND h = path.back();
    LRESULT hit = Send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (!W(h)) return 0;
    // HTTRANSPARENT passes the question to the parent; the top-level window's answer is final
    // whatever it is.
    if (int16_t(hit) != HTTRANSPARENT || path.size() == 1) {
      *hitTest = int16_t(hit);
      return h;
    }
    path.pop_back();
  }
  return 0;
}

// Computes the screen rectangles where the window can be seen; the result is empty when it is
// hidden or redraw is off. It clips to all ancestors' client areas, then subtracts the windows
// above.
void VisibleRects(HWND hwnd, bool clientOnly, std::vector<RECT>* out) {
  if (!out) return;
  out->clear();
  WindowRec* w = W(hwnd);
  if (!w || !IsWindowVisible(hwnd) || RedrawOff(w)) return;
  RECT base = clientOnly ? ClientScreenRect(w) : WindowScreenRect(w);
  for (WindowRec* a = W(w->parent); a; a = W(a->parent))
    base = Intersect(base, ClientScreenRect(a));
  if (RectEmpty(base)) return;
  std::vector<RECT> list{base};
  for (WindowRec* c = w; c && W(c->parent); c = W(c->parent)) {
    // A child without WS_CLIPSIBLINGS draws over its siblings, as a
    // control inside a group box does; other windows never do.
    if ((c->style & WS_CHILD) && !(c->style & WS_CLIPSIBLINGS)) continue;
    // Done for the window and each ancestor, as a sibling above any of them covers it. The list
    // runs top first, so the loop stops at the window itself. From {0,0,100,100}, a sibling at
    // {50,0,150,100} leaves {0,0,50,100}.
    for (HWND h : W(c->parent)->children) {
      if (h == c->hwnd) break;
      WindowRec* sib = W(h);
      if (sib && (sib->style & WS_VISIBLE)) SubtractRect(&list, WindowScreenRect(sib));
    }
  }
  if (w->style & WS_CLIPCHILDREN)
    for (HWND h : w->children) {
      WindowRec* c = W(h);
      if (c && (c->style & WS_VISIBLE)) SubtractRect(&list, WindowScreenRect(c));
    }
  *out = std::move(list);
}

}  // namespace win16::user
