// Update regions (a short list of client rectangles per window plus an
// erase flag and a frame flag), WM_PAINT generation and scrolling.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace win16::user {

// Pending paint work is kept per window as client rectangles plus flags for the background, the
// frame and a forced WM_PAINT, while the desktop is painted at once. Invalidation goes through
// AddUpdate, which merges rectangles and wakes the owning task. NextWindowToPaint then picks a
// window for that task, or UpdateWindow sends WM_PAINT directly. BeginPaint takes the work off the
// record and returns a clipped DC, which EndPaint gives back. Messages can destroy windows, so
// code that goes on using a record after Send looks it up again by handle.
static RECT Bounding(const std::vector<RECT>& list) {
  RECT b{0, 0, 0, 0};
  bool first = true;
  for (const RECT& r : list) {
    if (RectEmpty(r)) continue;
    if (first) {
      b = r;
      first = false;
    } else {
      b.left = std::min(b.left, r.left);
      b.top = std::min(b.top, r.top);
      b.right = std::max(b.right, r.right);
      b.bottom = std::max(b.bottom, r.bottom);
    }
  }
  return b;
}

// The client rectangle is stored relative to the window's own corner; update rectangles need it
// moved to 0,0.
static RECT ClientBox(const WindowRec* w) {
  return RECT{0, 0, int16_t(w->client.right - w->client.left),
              int16_t(w->client.bottom - w->client.top)};
}

static void Wake(WindowRec* w) {
  if (w->task) sched::WakeForPaint(w->task);
}

// Erases the desktop synchronously through its window procedure. The rectangle is cut to the
// desktop's client area and set as the clip, so nothing outside it is drawn.
void PaintDesktopArea(const RECT& screen) {
  HWND d = Desktop();
  RECT r = Intersect(screen, W(d)->client);
  if (RectEmpty(r)) return;
  HDC dc = GetDC(d);
  if (!dc) return;
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  CallWindowProcedure(d, WM_ERASEBKGND, WPARAM(dc), 0);
  ReleaseDC(d, dc);
}

// Adds a client rectangle to the update list, cut to the client area; an empty result changes
// nothing, not even the erase flag.
static void AddUpdate(WindowRec* w, RECT r, bool erase) {
  if (w->hwnd == S().desktop) {
    PaintDesktopArea(r);
    return;
  }
  r = Intersect(r, ClientBox(w));
  if (RectEmpty(r)) return;
  if (erase) w->erase = true;
  // Already covered by a pending rectangle: the intersection equals r, so the list stays and the
  // task is only woken.
  for (const RECT& u : w->update) {
    RECT i = Intersect(u, r);
    if (std::memcmp(&i, &r, sizeof r) == 0) {
      Wake(w);
      return;
    }
  }
  auto& v = w->update;
  // The reverse case: pending rectangles inside r are dropped. With {0,0,10,10} pending, adding
  // {0,0,20,20} leaves only the larger one.
  v.erase(std::remove_if(v.begin(), v.end(),
                         [&](const RECT& u) {
                           RECT i = Intersect(u, r);
                           return std::memcmp(&i, &u, sizeof u) == 0;
                         }),
          v.end());
  v.push_back(r);
  // Past 32 rectangles the list collapses into one bounding box. That may repaint more than was
  // asked, but keeps the list short.
  if (v.size() > 32) v = {Bounding(v)};
  Wake(w);
}

// Invalidates r, in client coordinates of w, and then descends. A positive children forces the
// descent, a negative one stops it, and 0 descends only when the window lacks WS_CLIPCHILDREN.
static void InvalidateTree(WindowRec* w, RECT r, bool erase, int children /* 0 default */) {
  AddUpdate(w, r, erase);
  bool down = children > 0 || (children == 0 && !(w->style & WS_CLIPCHILDREN));
  if (!down) return;
  for (HWND h : std::vector<HWND>(w->children)) {
    WindowRec* c = W(h);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    // Parent client -> child client coordinates.
    RECT cr = Offset(r, -(c->rc.left + c->client.left), -(c->rc.top + c->client.top));
    RECT whole = Offset(c->rc, -c->rc.left, -c->rc.top);
    RECT inWin = Intersect(Offset(r, -c->rc.left, -c->rc.top), whole);
    if (RectEmpty(inWin)) continue;
    // What the area touches of the window but not of its client lies in the frame. So a difference
    // between the two intersections means the frame must be painted too.
    RECT inClient = Intersect(inWin, c->client);
    if (std::memcmp(&inClient, &inWin, sizeof inWin) != 0) {
      c->ncDirty = true;
      Wake(c);
    }
    InvalidateTree(c, cr, erase, children);
  }
}

void InvalidateWhole(HWND hwnd, bool withChildren) {
  WindowRec* w = W(hwnd);
  if (!w) return;
  if (hwnd == S().desktop) {
    PaintDesktopArea(w->client);
    return;
  }
  // A client area that does not fill the window leaves a frame around it, which needs WM_NCPAINT.
  if (w->client.left != 0 || w->client.top != 0 || w->client.right != w->rc.right - w->rc.left ||
      w->client.bottom != w->rc.bottom - w->rc.top)
    w->ncDirty = true;
  AddUpdate(w, ClientBox(w), true);
  // AddUpdate returns without waking when the client area is empty, yet the frame may still need
  // painting.
  Wake(w);
  if (!withChildren) return;
  for (HWND h : std::vector<HWND>(w->children))
    if (W(h) && (W(h)->style & WS_VISIBLE)) InvalidateWhole(h, true);
}

// Invalidates whatever visible windows have inside a screen rectangle, without working out which
// of them is on top there. With onlyTree set the desktop is left alone.
void InvalidateScreenArea(const RECT& screen, HWND skipTree, HWND onlyTree) {
  if (RectEmpty(screen)) return;
  std::vector<HWND> all;
  S().windows.ForEach([&](uint16_t h, WindowRec&) { all.push_back(h); });
  for (HWND h : all) {
    WindowRec* w = W(h);
    if (!w || h == S().desktop || w->destroying) continue;
    if (skipTree && IsAncestor(skipTree, h)) continue;
    if (onlyTree && !IsAncestor(onlyTree, h)) continue;
    if (!IsWindowVisible(h)) continue;
    RECT ws = WindowScreenRect(w);
    RECT i = Intersect(ws, screen);
    if (RectEmpty(i)) continue;
    RECT cs = ClientScreenRect(w);
    RECT ic = Intersect(cs, i);
    if (std::memcmp(&ic, &i, sizeof i) != 0) {
      w->ncDirty = true;
      Wake(w);
    }
    if (!RectEmpty(ic)) AddUpdate(w, Offset(ic, -cs.left, -cs.top), true);
  }
  if (!onlyTree) PaintDesktopArea(screen);
}

// Repaints within hwnd's tree the parts overlapped by the visible windows in above. It works from
// their present rectangles, so it must run after any move.
void RepaintCoveredParts(HWND hwnd, const std::vector<HWND>& above) {
  WindowRec* w = W(hwnd);
  if (!w || !IsWindowVisible(hwnd)) return;
  RECT mine = WindowScreenRect(w);
  for (HWND h : above) {
    WindowRec* o = W(h);
    if (!o || h == hwnd || !(o->style & WS_VISIBLE)) continue;
    InvalidateScreenArea(Intersect(mine, WindowScreenRect(o)), 0, hwnd);
  }
}

// Redraw switched off on an ancestor counts for the window as well.
bool RedrawOff(const WindowRec* w) {
  for (; w; w = W(w->parent))
    if (w->noRedraw) return true;
  return false;
}

static bool HasPaintWork(const WindowRec* w) {
  return !w->update.empty() || w->ncDirty || w->internalPaint;
}

void SetRedraw(WindowRec* w, bool on) {
  w->noRedraw = !on;
  if (!on) return;
  // Paint work gathered while redraw was off was passed over by NextWindowToPaint, so the whole
  // subtree is searched and the tasks woken again.
  std::vector<HWND> stack{w->hwnd};
  while (!stack.empty()) {
    WindowRec* c = W(stack.back());
    stack.pop_back();
    if (!c) continue;
    if (HasPaintWork(c)) Wake(c);
    stack.insert(stack.end(), c->children.begin(), c->children.end());
  }
}

// Returns the first window of the task with paint work, or 0. The work stays on the record: until
// BeginPaint or a validation removes it, the next call finds the same window.
HWND NextWindowToPaint(HTASK task) {
  // Pre-order walk in Z order: parents before children, top first.
  std::vector<HWND> stack;
  WindowRec* d = W(Desktop());
  // Pushed in reverse, so that the topmost child is popped first.
  for (auto it = d->children.rbegin(); it != d->children.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    HWND h = stack.back();
    stack.pop_back();
    WindowRec* w = W(h);
    // A tree with redraw off keeps its paint work for later.
    if (!w || !(w->style & WS_VISIBLE) || w->destroying || w->noRedraw) continue;
    if (w->task == task && HasPaintWork(w)) return h;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
  }
  return 0;
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

void InvalidateRect(HWND hwnd, const RECT* lprc, BOOL erase) {
  // No window means every top-level window and the desktop.
  if (!hwnd) {
    std::vector<HWND> tops(W(Desktop())->children);
    for (HWND h : tops) InvalidateRect(h, nullptr, erase);
    PaintDesktopArea(W(Desktop())->client);
    return;
  }
  WindowRec* w = W(hwnd);
  if (!w) return;
  RECT r = lprc ? *lprc : ClientBox(w);
  InvalidateTree(w, r, erase, 0);
}

void ValidateRect(HWND hwnd, const RECT* lprc) {
  WindowRec* w = W(hwnd);
  if (!w) return;
  // Validating everything also drops the frame and forced-paint flags; a rectangle only cuts the
  // update list.
  if (!lprc) {
    w->update.clear();
    w->ncDirty = false;
    w->internalPaint = false;
  } else {
    SubtractRect(&w->update, *lprc);
  }
  if (w->update.empty()) w->erase = false;
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) {
    InvalidateRect(hwnd, nullptr, erase);
    return;
  }
  RECT r{0, 0, 0, 0};
  // A region is invalidated by its bounding box, so more than its exact shape may be repainted.
  if (GetRgnBox(rgn, &r) && !RectEmpty(r)) InvalidateRect(hwnd, &r, erase);
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) {
    ValidateRect(hwnd, nullptr);
    return;
  }
  RECT r{0, 0, 0, 0};
  if (GetRgnBox(rgn, &r)) ValidateRect(hwnd, &r);
}

BOOL GetUpdateRect(HWND hwnd, RECT* lprc, BOOL erase) {
  WindowRec* w = W(hwnd);
  if (!w) return FALSE;
  RECT b = Bounding(w->update);
  if (lprc) *lprc = b;
  if (RectEmpty(b)) return FALSE;
  if (erase && w->erase) {
    // Cleared before the send, so a later BeginPaint does not erase the same background again. The
    // update list itself stays pending.
    w->erase = false;
    HDC dc = GetDC(hwnd);
    if (dc) {
      IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
      Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0);
      ReleaseDC(hwnd, dc);
    }
  }
  return TRUE;
}

void UpdateWindow(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w || RedrawOff(w)) return;
  if (IsWindowVisible(hwnd) && HasPaintWork(w)) Send(hwnd, WM_PAINT, 0, 0);
  // WM_PAINT may have destroyed the window or changed its children, hence the new lookup and the
  // copied child list.
  if (!(w = W(hwnd))) return;
  for (HWND h : std::vector<HWND>(w->children)) UpdateWindow(h);
}

BOOL RedrawWindow(HWND hwnd, const RECT* lprc, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = Desktop();
  WindowRec* w = W(hwnd);
  if (!w) return FALSE;
  RECT r = ClientBox(w);
  if (lprc)
    r = *lprc;
  else if (rgn)
    GetRgnBox(rgn, &r);
  // Turned into the children argument of InvalidateTree: 1 forces, -1 forbids, 0 leaves it to
  // WS_CLIPCHILDREN.
  int children = (flags & RDW_ALLCHILDREN) ? 1 : (flags & RDW_NOCHILDREN) ? -1 : 0;
  if (flags & RDW_INVALIDATE) {
    InvalidateTree(w, r, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_FRAME) w->ncDirty = true;
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    Wake(w);
  }
  if (flags & RDW_VALIDATE) {
    ValidateRect(hwnd, (lprc || rgn) ? &r : nullptr);
    if (flags & RDW_NOFRAME) w->ncDirty = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  }
  // RDW_UPDATENOW takes precedence; the erase-only path is used without it.
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(hwnd);
  } else if (flags & RDW_ERASENOW) {
    RECT dummy;
    GetUpdateRect(hwnd, &dummy, TRUE);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRec* w = W(hwnd);
  if (!w || !ps) return 0;
  std::memset(ps, 0, sizeof *ps);
  HideCaretForPaint(w);
  // A script error raised by the frame or the background painting gives
  // back what painting took before it goes on.
  HDC dc = 0;
  auto giveBack = [&] {
    if (dc) ReleaseDC(hwnd, dc);
    if (WindowRec* still = W(hwnd)) ShowCaretAfterPaint(still);
  };
  if (w->ncDirty) {
    // Cleared before the message, so a frame invalidated while WM_NCPAINT runs stays pending.
    w->ncDirty = false;
    try {
      Send(hwnd, WM_NCPAINT, 1, 0);
    } catch (const win16::RuntimeUnwind&) {
      giveBack();
      throw;
    }
    if (!(w = W(hwnd))) return 0;
  }
  RECT b = Bounding(w->update);
  bool erase = w->erase;
  // The work is taken off before WM_ERASEBKGND goes out, so anything invalidated by that handler
  // is kept for the next paint.
  w->update.clear();
  w->erase = false;
  w->internalPaint = false;
  dc = GetDC(hwnd);
  if (dc) IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
  ps->hdc = dc;
  ps->rcPaint = b;
  ps->fErase = FALSE;
  if (erase) {
    try {
      // A nonzero answer means the background was erased, so fErase is TRUE only when the program
      // still has to do it.
      ps->fErase = Send(hwnd, WM_ERASEBKGND, WPARAM(dc), 0) ? FALSE : TRUE;
    } catch (const win16::RuntimeUnwind&) {
      giveBack();
      throw;
    }
  }
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  WindowRec* w = W(hwnd);
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  if (w) ShowCaretAfterPaint(w);
}

// Copies the pixels that stay in view, shifts pending updates, invalidates the strip left behind
// and, without a scroll rectangle, moves the children too. The caret is hidden first so that it is
// not copied along.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip) {
  WindowRec* w = W(hwnd);
  if (!w || (dx == 0 && dy == 0)) return;
  RECT box = ClientBox(w);
  RECT area = lprcScroll ? Intersect(*lprcScroll, box) : box;
  RECT clip = lprcClip ? Intersect(*lprcClip, box) : box;
  RECT src = Intersect(area, clip);
  RECT dst = Intersect(Offset(src, dx, dy), clip);
  if (lprcScroll) dst = Intersect(dst, area);
  HideCaretForPaint(w);
  if (!RectEmpty(dst) && IsWindowVisible(hwnd)) {
    HDC dc = GetDC(hwnd);
    if (dc) {
      BitBlt(dc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, dc, dst.left - dx,
             dst.top - dy, SRCCOPY);
      ReleaseDC(hwnd, dc);
    }
  }
  // Pending update moves with the contents.
  for (RECT& u : w->update) {
    RECT i = Intersect(u, area);
    if (std::memcmp(&i, &u, sizeof u) == 0) u = Intersect(Offset(u, dx, dy), box);
  }
  std::vector<RECT> exposed{src};
  // With redraw off nothing moved on the screen: all of it paints later.
  if (!RedrawOff(w)) SubtractRect(&exposed, dst);
  for (const RECT& r : exposed) AddUpdate(w, r, true);
  if (!lprcScroll) {
    for (HWND h : w->children) {
      WindowRec* c = W(h);
      if (c) c->rc = Offset(c->rc, dx, dy);
    }
  }
  ShowCaretAfterPaint(w);
}
