// Window records: creation and destruction, the window tree and Z order,
// geometry, window words and longs, properties and text.
#include <algorithm>
#include <cstring>

#include "internal/unwind_steps.h"
#include "user/internal.h"

namespace win16::user {

ClassRec* FindClass(LPCSTR name, HINSTANCE instance);
void UnregisterModuleClasses(HMODULE module);
LPARAM GetLongSlot(const std::vector<uint8_t>& bytes, const std::map<int, LPARAM>& longs,
                   int index);
LPARAM SetLongSlot(std::vector<uint8_t>& bytes, std::map<int, LPARAM>& longs, int index,
                   LPARAM value);

// Built on the first call, so it does not depend on the order in which other static objects are
// set up.
UserState& S() {
  static UserState s;
  return s;
}

// The central handle lookup; null means no such window. Any message may run code that destroys
// windows, so a record pointer must be looked up again after each Send before it is used.
WindowRec* W(HWND hwnd) { return hwnd ? S().windows.Get(hwnd) : nullptr; }

static LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    // WM_ERASEBKGND carries the DC in wParam, and a system colour number plus one stands in for a
    // brush.
    FillRect(HDC(wParam), &r, HBRUSH(COLOR_BACKGROUND + 1));
    return 1;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Creates the desktop record on the first call and returns the same handle while that record
// lives. It is the root of the window tree, and its children are the top-level windows.
HWND Desktop() {
  UserState& s = S();
  if (s.desktop && W(s.desktop)) return s.desktop;
  if (HDC dc = GetDC(0)) {
    int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    // Coordinates are 16-bit, so a display size that does not fit is ignored and the size already
    // in the state stays.
    if (w > 0 && h > 0 && w < 32768 && h < 32768) {
      s.screenW = int16_t(w);
      s.screenH = int16_t(h);
    }
    ReleaseDC(0, dc);
  }
  // Static because the desktop record keeps a plain pointer to it.
  static ClassRec desktopClass;
  desktopClass.name = "#32769";
  desktopClass.global = true;
  desktopClass.wc.lpfnWndProc = DesktopProc;
  desktopClass.wc.lpszClassName = desktopClass.name.c_str();
  desktopClass.wc.hbrBackground = COLOR_BACKGROUND + 1;
  auto w = std::make_unique<WindowRec>();
  w->cls = &desktopClass;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  w->rc = RECT{0, 0, s.screenW, s.screenH};
  w->client = w->rc;
  w->proc = DesktopProc;
  w->created = true;
  WindowRec* rec = w.get();
  // The handle is stored before the classes are registered, so a nested call to Desktop() returns
  // at once and does not build a second desktop.
  s.desktop = s.windows.Add(std::move(w));
  rec->hwnd = s.desktop;
  RegisterMdiClient();
  // The dialog class and the controls exist before any program asks.
  win16::res::RegisterSystemClasses();
  return s.desktop;
}

bool IsTopLevel(const WindowRec* w) { return w && w->parent == S().desktop; }

// Follows parents, not owners, until the next one up is the desktop. The desktop itself and a dead
// handle give 0.
HWND TopLevelOf(HWND hwnd) {
  WindowRec* w = W(hwnd);
  while (w && w->parent && w->parent != S().desktop) w = W(w->parent);
  return (w && w->hwnd != S().desktop) ? w->hwnd : 0;
}

// A window counts as its own ancestor. The destruction code and SetParent depend on that.
bool IsAncestor(HWND ancestor, HWND hwnd) {
  for (WindowRec* w = W(hwnd); w; w = W(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A dead window answers 0, so callers that treat 0 as a refusal need no separate test.
  if (!W(hwnd)) return 0;
  return ::SendMessage(hwnd, msg, wParam, lParam);
}

// ---- rects ----------------------------------------------------------------

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Every empty result becomes the same zero rectangle, so no inverted edges get out.
  if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
  return r;
}

RECT Offset(RECT r, int dx, int dy) {
  return RECT{int16_t(r.left + dx), int16_t(r.top + dy), int16_t(r.right + dx),
              int16_t(r.bottom + dy)};
}

// Right and bottom edges are outside, so a point on the border of two adjoining rectangles belongs
// to one only.
bool PtIn(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Replaces each rectangle by what is left around the cut, as up to four pieces that do not
// overlap. Cutting (20,30,60,70) out of (0,0,100,100) leaves (0,0,100,30) above, (0,70,100,100)
// below, (0,30,20,70) left and (60,30,100,70) right.
void SubtractRect(std::vector<RECT>* list, const RECT& cut) {
  if (RectEmpty(cut)) return;
  std::vector<RECT> out;
  for (const RECT& r : *list) {
    RECT i = Intersect(r, cut);
    if (RectEmpty(i)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  *list = std::move(out);
}

// ---- geometry -------------------------------------------------------------

POINT ClientOrigin(const WindowRec* w) {
  // The window rectangle is relative to the parent's client area and the client rectangle to the
  // window's own corner, so both are added at each level. A window at (100,50) with its client at
  // (4,23) puts a frameless child at (10,10) on screen at (114,83).
  POINT p{0, 0};
  for (const WindowRec* c = w; c; c = W(c->parent)) {
    p.x = int16_t(p.x + c->rc.left + c->client.left);
    p.y = int16_t(p.y + c->rc.top + c->client.top);
  }
  return p;
}

RECT WindowScreenRect(const WindowRec* w) {
  POINT o{0, 0};
  // Starts from the parent's client origin, since the window's own client offset must not count
  // here.
  if (WindowRec* p = W(w->parent)) o = ClientOrigin(p);
  return Offset(w->rc, o.x, o.y);
}

RECT ClientScreenRect(const WindowRec* w) {
  POINT o = ClientOrigin(w);
  return RECT{o.x, o.y, int16_t(o.x + w->client.right - w->client.left),
              int16_t(o.y + w->client.bottom - w->client.top)};
}

static int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the mask finds a dialog frame without a
  // caption. A plain captioned window falls through to the thin border below.
  if ((style & WS_CAPTION) == WS_DLGFRAME || (exStyle & WS_EX_DLGMODALFRAME))
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Works from the outside in: frame, caption, menu bar, scroll bars, and the rest is the client
// area. All results are relative to the window's corner, whatever the position of the rectangle
// passed in.
static void Layout(DWORD style, DWORD exStyle, bool menu, bool iconic, const RECT& window,
                   FrameLayout* out) {
  *out = FrameLayout{};
  int cx = window.right - window.left, cy = window.bottom - window.top;
  out->window = RECT{0, 0, int16_t(cx), int16_t(cy)};
  // An icon has no frame parts; its client area is the whole window.
  if (iconic) {
    out->client = out->window;
    return;
  }
  int f = FrameWidth(style, exStyle);
  out->frame = int16_t(f);
  // Running top edge of what is still free. With a frame of 4 and a caption it goes to 4 + 19 =
  // 23, and a menu bar of 18 takes it to 41.
  int top = f;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // The caption's top line is the window's top border.
    int h = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    out->caption = RECT{int16_t(f), int16_t(f), int16_t(cx - f), int16_t(f + h)};
    int bw = GetSystemMetrics(SM_CXSIZE), bh = h - 1;
    // Buttons are placed from the right. In a window 200 wide with a frame of 4, the maximize
    // button takes 178 to 196 and the minimize button 160 to 178; without a maximize button the
    // minimize button moves to the right end.
    int right = cx - f;
    if (style & WS_SYSMENU)
      out->sysMenu = RECT{int16_t(f), int16_t(f), int16_t(f + bw), int16_t(f + bh)};
    if (style & WS_MAXIMIZEBOX) {
      out->maxButton = RECT{int16_t(right - bw), int16_t(f), int16_t(right), int16_t(f + bh)};
      right -= bw;
    }
    if (style & WS_MINIMIZEBOX)
      out->minButton = RECT{int16_t(right - bw), int16_t(f), int16_t(right), int16_t(f + bh)};
    top += h;
  }
  if (menu && !(style & WS_CHILD)) {
    int h = GetSystemMetrics(SM_CYMENU);
    out->menuBar = RECT{int16_t(f), int16_t(top), int16_t(cx - f), int16_t(top + h)};
    top += h;
  }
  RECT c{int16_t(f), int16_t(top), int16_t(cx - f), int16_t(cy - f)};
  int sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  bool v = style & WS_VSCROLL, hz = style & WS_HSCROLL;
  if (v) c.right = int16_t(c.right - sv);
  if (hz) c.bottom = int16_t(c.bottom - sh);
  // In a window too small for its frame and bars the client area shrinks to nothing, never to a
  // negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  if (v) out->vScroll = RECT{c.right, int16_t(top), int16_t(c.right + sv), c.bottom};
  if (hz) out->hScroll = RECT{int16_t(f), c.bottom, c.right, int16_t(c.bottom + sh)};
  // The corner between two bars belongs to neither of them.
  if (v && hz)
    out->sizeBox = RECT{c.right, c.bottom, int16_t(c.right + sv), int16_t(c.bottom + sh)};
  out->client = c;
}

void ComputeLayout(const WindowRec* w, const RECT& window, FrameLayout* out) {
  Layout(w->style, w->exStyle, w->menu && !(w->style & WS_CHILD), w->style & WS_MINIMIZE, window,
         out);
}

void RecalcClient(WindowRec* w) {
  RECT r = w->rc;
  HWND h = w->hwnd;
  // The handler gets the window rectangle in the parent's coordinates and shrinks it in place to
  // the client area. Below it is made relative to the window's corner, the form the record keeps.
  Send(h, WM_NCCALCSIZE, FALSE, LPARAM(&r));
  // The handler may have destroyed the window, so the old pointer cannot be used.
  w = W(h);
  if (!w) return;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  w->client = Offset(r, -w->rc.left, -w->rc.top);
}

// ---- tree -----------------------------------------------------------------

static void Unlink(WindowRec* w) {
  // Only the parent's list changes; the window's own parent field stays and the caller sets it if
  // needed.
  if (WindowRec* p = W(w->parent)) {
    auto& v = p->children;
    v.erase(std::remove(v.begin(), v.end(), w->hwnd), v.end());
  }
}

// Places w among its siblings: HWND_TOP, HWND_BOTTOM or after a sibling.
void LinkAt(WindowRec* w, HWND after) {
  WindowRec* p = W(w->parent);
  if (!p) return;
  // Taken out first, so that a window being moved is never listed twice.
  Unlink(w);
  auto& v = p->children;
  if (after == HWND_BOTTOM) {
    v.push_back(w->hwnd);
    return;
  }
  // A sibling that is not in the list falls through to the placing at the top. The two topmost
  // values do so as well, and the window's extended style then decides the place.
  if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
    auto it = std::find(v.begin(), v.end(), after);
    if (it != v.end()) {
      v.insert(it + 1, w->hwnd);
      return;
    }
  }
  // Topmost windows stay above the others.
  auto it = v.begin();
  // The front of the list is the top of the Z order. A normal window goes in behind the leading
  // run of topmost ones.
  if (!(w->exStyle & WS_EX_TOPMOST))
    while (it != v.end() && W(*it) && (W(*it)->exStyle & WS_EX_TOPMOST)) ++it;
  v.insert(it, w->hwnd);
}

// Lists a window before its descendants. DestroyWindow walks the result backwards to free children
// before parents.
static void Collect(HWND hwnd, std::vector<HWND>* out) {
  WindowRec* w = W(hwnd);
  if (!w) return;
  out->push_back(hwnd);
  for (HWND c : std::vector<HWND>(w->children)) Collect(c, out);
}

static void CascadePosition(int16_t* x, int16_t* y) {
  // The step is 20 + 4 = 24, so successive windows start at 0, 24 and so on up to 168, and the
  // ninth is back at 0.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = S().cascade++ % 8;
  *x = int16_t(n * step);
  *y = int16_t(n * step);
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

// ---- creation and destruction ---------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND hwndParent, HMENU hmenu, HINSTANCE instance, void* param) {
  // Comes first because it sets the screen size and registers the system classes that the lookup
  // and the default sizes below need.
  HWND desktop = Desktop();
  if (win16::ShouldFail("CreateWindow")) return 0;
  // A test may also fail the creation of one class's windows only.
  if (className && !IS_INTRESOURCE(className) &&
      win16::ShouldFail("CreateWindow:" + UpperName(className)))
    return 0;
  ClassRec* cls = FindClass(className, instance);
  if (!cls) return 0;
  HWND parent = desktop, owner = 0;
  // A child must have a live parent. Any other window sits under the desktop, and the handle
  // passed in names its owner, raised to the top-level window that contains it.
  if (style & WS_CHILD) {
    if (!W(hwndParent)) return 0;
    parent = hwndParent;
  } else if (hwndParent) {
    if (!W(hwndParent)) return 0;
    owner = hwndParent == desktop ? 0 : TopLevelOf(hwndParent);
  }
  UserState& s = S();
  // Only windows that are neither child nor popup get cascaded positions and default sizes; for
  // the others a default means 0.
  bool overlapped = !(style & (WS_CHILD | WS_POPUP));
  int16_t px = int16_t(x), py = int16_t(y), pcx = int16_t(cx), pcy = int16_t(cy);
  // A default x also replaces y, just as a default width replaces the height below.
  if (x == CW_USEDEFAULT || int16_t(x) == CW_USEDEFAULT) {
    if (overlapped)
      CascadePosition(&px, &py);
    else
      px = py = 0;
  }
  if (cx == CW_USEDEFAULT || int16_t(cx) == CW_USEDEFAULT) {
    if (overlapped) {
      // Three quarters of the screen: 480 by 360 on a 640 by 480 display.
      pcx = int16_t(s.screenW * 3 / 4);
      pcy = int16_t(s.screenH * 3 / 4);
    } else {
      pcx = pcy = 0;
    }
  }
  if (pcx < 0) pcx = 0;
  if (pcy < 0) pcy = 0;

  auto rec = std::make_unique<WindowRec>();
  WindowRec* w = rec.get();
  w->cls = cls;
  w->task = win16::sched::CurrentTask();
  w->instance = instance;
  // These three states are held back, so the window stays hidden while it handles its creation
  // messages. ShowWindow applies them at the end, whereas the CREATESTRUCT carries the style as
  // requested.
  w->style = style & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  if (overlapped) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
  w->exStyle = exStyle;
  w->parent = parent;
  w->owner = owner;
  w->rc = RECT{px, py, int16_t(px + pcx), int16_t(py + pcy)};
  w->proc = cls->wc.lpfnWndProc;
  w->extra.assign(size_t(cls->wc.cbWndExtra), 0);
  // A child keeps its id here; a top-level window without a menu of its
  // own gets the class menu.
  w->menu = hmenu;
  if (!hmenu && !(style & WS_CHILD) && cls->wc.lpszMenuName)
    w->menu = LoadMenu(instance, cls->wc.lpszMenuName);
  if (style & WS_VSCROLL) w->scroll[SB_VERT] = ScrollState{0, 100, 0};
  if (style & WS_HSCROLL) w->scroll[SB_HORZ] = ScrollState{0, 100, 0};
  // The table owns the record from here on. Should no handle be given, the class count and the
  // sibling list are still untouched.
  HWND hwnd = s.windows.Add(std::move(rec));
  if (!hwnd) return 0;
  w->hwnd = hwnd;
  // DestroyWindow takes this back when it frees the record.
  cls->windows++;
  // Children go below their siblings (creation order is tab order),
  // top-level windows on top.
  LinkAt(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = w->menu;
  cs.hwndParent = (style & WS_CHILD) ? parent : owner;
  cs.cx = pcx;
  cs.cy = pcy;
  cs.x = px;
  cs.y = py;
  cs.style = LONG(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  if ((style & WS_THICKFRAME) || overlapped) {
    // An empty rectangle grows by the frame alone, so its negated left edge is the frame width: -4
    // gives 4.
    RECT frameRect{0, 0, 0, 0};
    AdjustWindowRectEx(&frameRect, style, FALSE, exStyle);
    MINMAXINFO mmi = DefaultMinMaxInfo(s.screenW, s.screenH, -frameRect.left);
    Send(hwnd, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (!W(hwnd)) return 0;
  }
  // A refusal here destroys a window not yet marked as created, so it hears WM_NCDESTROY but no
  // WM_DESTROY.
  if (!Send(hwnd, WM_NCCREATE, 0, LPARAM(&cs))) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!(w = W(hwnd))) return 0;
  // From here on destruction also sends WM_DESTROY, even when WM_CREATE is answered with -1.
  w->created = true;
  RecalcClient(w);
  // Repeated after each message, since the handler may have destroyed the window and w would point
  // to freed memory.
  if (!(w = W(hwnd))) return 0;
  if (Send(hwnd, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyWindow(hwnd);
    return 0;
  }
  if (!(w = W(hwnd))) return 0;
  Send(hwnd, WM_SIZE, SIZE_RESTORED,
       MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!(w = W(hwnd))) return 0;
  // WM_MOVE reports the corner of the client area in the parent's coordinates, not the corner of
  // the window.
  POINT org{int16_t(w->rc.left + w->client.left), int16_t(w->rc.top + w->client.top)};
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
  if (!(w = W(hwnd))) return 0;
  // The notification carries the child's id, which a child keeps in its menu field.
  if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY))
    Send(parent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd, w->menu));
  if (!W(hwnd)) return 0;
  // Minimizing wins when both states are asked for. A window created minimized but not visible
  // takes SW_MINIMIZE instead of SW_SHOWMINIMIZED.
  if (style & WS_MINIMIZE)
    ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
  else if (style & WS_MAXIMIZE)
    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE)
    ShowWindow(hwnd, SW_SHOW);
  return W(hwnd) ? hwnd : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int cx, int cy,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, windowName, style, x, y, cx, cy, parent, menu, instance,
                        param);
}

// The parent hears first, then its children. The list is copied because handlers may destroy
// children, and the window is looked up again since its own handler may have ended it.
static void SendDestroy(HWND hwnd) {
  Send(hwnd, WM_DESTROY, 0, 0);
  WindowRec* w = W(hwnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) SendDestroy(c);
}

// The reverse order of SendDestroy: children first, so WM_NCDESTROY reaches a window after its
// descendants.
static void SendNcDestroy(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w) return;
  for (HWND c : std::vector<HWND>(w->children)) SendNcDestroy(c);
  win16::res::OnWindowDestroyed(hwnd);
  Send(hwnd, WM_NCDESTROY, 0, 0);
}

// What a window tree hears when it is destroyed, in order.
static void NotifyDestroy(HWND hwnd, const std::vector<HWND>& tree, bool wasVisible,
                          const RECT& screen) {
  UserState& s = S();
  // DestroyWindow has just checked this handle, so the first lookup is used as it is; later ones
  // follow messages and are tested.
  WindowRec* w = W(hwnd);
  if (w->style & WS_CHILD && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->created)
    Send(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->menu));
  // The style bit goes before the area is invalidated, so the window no longer counts as visible
  // when the windows beneath are repainted.
  if ((w = W(hwnd))) w->style &= ~DWORD(WS_VISIBLE);
  if (wasVisible) InvalidateScreenArea(screen, hwnd);

  if (s.capture && IsAncestor(hwnd, s.capture)) s.capture = 0;
  CaretOnDestroy(hwnd);
  if (s.active && IsAncestor(hwnd, s.active)) ActivateOtherThan(hwnd);
  if (s.focus && IsAncestor(hwnd, s.focus)) {
    // Focus leaves the dying tree: to its parent when it is a child.
    WindowRec* dw = W(hwnd);
    // A child passes the focus to its parent, except when that is the desktop; then, as for a
    // top-level window, nobody gets it.
    HWND to = (dw && (dw->style & WS_CHILD)) ? dw->parent : 0;
    if (to && (IsAncestor(hwnd, to) || to == s.desktop)) to = 0;
    if (to)
      SetFocus(to);
    else
      SetFocus(0);
  }

  // A clipboard owner renders what it promised while it still can.
  for (HWND h : tree) ClipboardOnWindowDestroyed(h);
  // The whole tree hears WM_DESTROY before the first WM_NCDESTROY goes out. A window that never
  // got past WM_NCCREATE skips the first round.
  if (W(hwnd) && W(hwnd)->created) SendDestroy(hwnd);
  if (W(hwnd)) SendNcDestroy(hwnd);
}

// Destroys owned windows, marks the tree, sends the notifications and then frees the records.
// Handlers run during all but the last stage, so handles are looked up again between them.
BOOL DestroyWindow(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w || hwnd == S().desktop) return FALSE;
  // A handler that destroys a window already on its way out gets success, and no second round of
  // messages starts.
  if (w->destroying) return TRUE;
  UserState& s = S();
  // Owned windows go first.
  std::vector<HWND> owned;
  // Handles are gathered first, because destroying a window removes entries from the table being
  // walked.
  s.windows.ForEach([&](uint16_t h, WindowRec& o) {
    if (o.owner == hwnd) owned.push_back(h);
  });
  // A script error raised while the tree hears of its end stops the
  // notifications, never the freeing: the unwind goes on once the windows
  // are gone.
  win16::UnwindSteps steps;
  for (HWND o : owned) steps.Run([&] { DestroyWindow(o); });
  // A handler of an owned window may have destroyed this one already. An error held back so far
  // still has to be passed on.
  if (!(w = W(hwnd))) {
    steps.Finish();
    return TRUE;
  }
  w->destroying = true;
  std::vector<HWND> tree;
  Collect(hwnd, &tree);
  // Marks descendants too, so a handler's call to destroy one of them returns at once and
  // FindWindow passes over them.
  for (HWND h : tree)
    if (WindowRec* t = W(h)) t->destroying = true;

  // Visibility and place are taken now, as the notifications clear the visible bit and may remove
  // the record.
  bool wasVisible = IsWindowVisible(hwnd);
  RECT screen = WindowScreenRect(w);
  bool notified = false;
  steps.Run([&] {
    NotifyDestroy(hwnd, tree, wasVisible, screen);
    notified = true;
  });
  // The notifications stopped part way, so the cleanup that reaches beyond the tree is done here
  // without sending the destroy messages again.
  if (!notified) {
    if ((w = W(hwnd))) w->style &= ~DWORD(WS_VISIBLE);
    if (wasVisible) InvalidateScreenArea(screen, hwnd);
    CaretOnDestroy(hwnd);
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
      ClipboardOnWindowDestroyed(*it, false);
      win16::res::OnWindowDestroyed(*it);
    }
  }
  // A handler may have set focus, activation or capture on a dying window again, so these are
  // cleared directly, without messages.
  for (HWND h : tree) {
    if (s.focus == h) s.focus = 0;
    if (s.active == h) s.active = 0;
    if (s.capture == h) s.capture = 0;
  }
  // Free bottom-up.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    WindowRec* t = W(*it);
    if (!t) continue;
    // The scheduler hears of each window while its record still exists. Going bottom-up also means
    // the parent is still there when Unlink takes the child off its list.
    win16::sched::OnWindowDestroyed(*it);
    Unlink(t);
    if (t->cls) t->cls->windows--;
    s.windows.Remove(*it);
  }
  // Drops references to popups that have just gone, so none can later point at another window
  // should a handle value be used again.
  s.windows.ForEach([&](uint16_t, WindowRec& o) {
    if (o.lastActivePopup && !W(o.lastActivePopup)) o.lastActivePopup = 0;
  });
  // Comes last, because an error held back may leave the function here, and by now nothing is half
  // freed.
  steps.Finish();
  return TRUE;
}

// ---- queries ----------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return W(hwnd) ? TRUE : FALSE; }

// One hidden ancestor is enough to make a window invisible, even if its own style bit is set.
BOOL IsWindowVisible(HWND hwnd) {
  for (WindowRec* w = W(hwnd); w; w = W(w->parent))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return W(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w && (w->style & WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w && (w->style & WS_MAXIMIZE);
}

BOOL IsChild(HWND parent, HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w || !W(parent) || parent == hwnd) return FALSE;
  // Climbs only through child windows, so the search ends at a top-level window and does not cross
  // into the desktop or an owner.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = W(w->parent);
  }
  return FALSE;
}

HTASK GetWindowTask(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w ? w->task : 0;
}

// The answer depends on the style: the parent for a child, the owner for any other window, which
// may be 0.
HWND GetParent(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  if (w->style & WS_CHILD) return w->parent;
  return w->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  WindowRec* w = W(child);
  if (!w || child == S().desktop) return 0;
  if (!newParent) newParent = Desktop();
  // Refuses the window itself and its descendants as the new parent; the tree would otherwise
  // contain a loop and every climb through the parents would never end.
  if (!W(newParent) || IsAncestor(child, newParent)) return 0;
  HWND old = w->parent;
  bool vis = IsWindowVisible(child);
  // Must be taken before the move. The stored rectangle is relative to the parent, so the same
  // numbers mean another place on the screen afterwards.
  RECT before = WindowScreenRect(w);
  Unlink(w);
  w->parent = newParent;
  LinkAt(w, HWND_TOP);
  if (vis) {
    InvalidateScreenArea(before, child);
    InvalidateWhole(child, true);
  }
  // The desktop is reported as 0, so a former top-level window has no old parent.
  return old == S().desktop ? 0 : old;
}

HWND GetDesktopWindow() { return Desktop(); }

HWND GetWindow(HWND hwnd, UINT rel) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  if (rel == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (rel == GW_OWNER) return w->owner;
  // The remaining relations need a sibling list. The desktop has no parent and gets 0 for them.
  WindowRec* p = W(w->parent);
  if (!p) return 0;
  auto& v = p->children;
  auto it = std::find(v.begin(), v.end(), hwnd);
  if (it == v.end()) return 0;
  switch (rel) {
    case GW_HWNDFIRST:
      return v.front();
    case GW_HWNDLAST:
      return v.back();
    case GW_HWNDNEXT:
      // Next means further down the Z order, previous further up; either end gives 0.
      return (it + 1) == v.end() ? 0 : *(it + 1);
    case GW_HWNDPREV:
      return it == v.begin() ? 0 : *(it - 1);
  }
  return 0;
}

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : Desktop(), GW_CHILD); }

HWND GetNextWindow(HWND hwnd, UINT flag) {
  if (flag != GW_HWNDNEXT && flag != GW_HWNDPREV) return 0;
  return GetWindow(hwnd, flag);
}

HWND GetLastActivePopup(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  // A popup that has died or is hidden does not count, and the window itself is the answer.
  if (w->lastActivePopup && W(w->lastActivePopup) && IsWindowVisible(w->lastActivePopup))
    return w->lastActivePopup;
  return hwnd;
}

// Searches top-level windows from the top of the Z order down. A null class or caption matches
// anything; class names ignore case, while the caption must match exactly.
HWND FindWindow(LPCSTR cls, LPCSTR caption) {
  WindowRec* d = W(Desktop());
  for (HWND h : d->children) {
    WindowRec* w = W(h);
    if (!w || w->destroying) continue;
    if (cls) {
      if (IS_INTRESOURCE(cls)) {
        if (w->cls->atom != ATOM(uintptr_t(cls))) continue;
      } else if (lstrcmpi(w->cls->name.c_str(), cls) != 0) {
        continue;
      }
    }
    if (caption && w->text != caption) continue;
    return h;
  }
  return 0;
}

// Walks a list gathered beforehand, because the callback may create or destroy windows. Handles
// that died meanwhile are skipped, new windows are not visited, and the first zero answer ends the
// walk with FALSE.
static BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC fn, LPARAM lParam) {
  for (HWND h : list)
    if (W(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  if (!fn) return FALSE;
  return EnumList(std::vector<HWND>(W(Desktop())->children), fn, lParam);
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
  WindowRec* w = W(parent);
  if (!w || !fn) return FALSE;
  std::vector<HWND> all;
  Collect(parent, &all);
  // Collect puts the parent itself first; only its descendants, at all depths, are to be listed.
  all.erase(all.begin());
  return EnumList(all, fn, lParam);
}

BOOL EnumTaskWindows(HTASK task, WNDENUMPROC fn, LPARAM lParam) {
  if (!fn) return FALSE;
  std::vector<HWND> list;
  for (HWND h : W(Desktop())->children)
    if (W(h) && W(h)->task == task) list.push_back(h);
  return EnumList(list, fn, lParam);
}

// ---- coordinates ----------------------------------------------------------

void GetWindowRect(HWND hwnd, RECT* r) {
  WindowRec* w = W(hwnd);
  if (!r) return;
  *r = w ? WindowScreenRect(w) : RECT{0, 0, 0, 0};
}

void GetClientRect(HWND hwnd, RECT* r) {
  WindowRec* w = W(hwnd);
  if (!r) return;
  *r = w ? RECT{0, 0, int16_t(w->client.right - w->client.left),
                int16_t(w->client.bottom - w->client.top)}
         : RECT{0, 0, 0, 0};
}

void ClientToScreen(HWND hwnd, POINT* p) {
  WindowRec* w = W(hwnd);
  if (!w || !p) return;
  POINT o = ClientOrigin(w);
  p->x = int16_t(p->x + o.x);
  p->y = int16_t(p->y + o.y);
}

void ScreenToClient(HWND hwnd, POINT* p) {
  WindowRec* w = W(hwnd);
  if (!w || !p) return;
  POINT o = ClientOrigin(w);
  p->x = int16_t(p->x - o.x);
  p->y = int16_t(p->y - o.y);
}

// Goes through screen coordinates: adds the origin of one client area and subtracts the other.
// With origins (100,50) and (30,20) the point (5,5) becomes (75,35). A handle without a window
// counts as the screen, origin (0,0).
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT n) {
  if (!pts) return;
  POINT a{0, 0}, b{0, 0};
  if (WindowRec* w = W(from)) a = ClientOrigin(w);
  if (WindowRec* w = W(to)) b = ClientOrigin(w);
  for (UINT i = 0; i < n; ++i) {
    pts[i].x = int16_t(pts[i].x + a.x - b.x);
    pts[i].y = int16_t(pts[i].y + a.y - b.y);
  }
}

void AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD exStyle) {
  if (!r) return;
  FrameLayout l;
  // Lays out a trial window, large enough for every part, and reads the margins off it. A thick
  // frame with a caption and no menu gives 4, 23, 4 and 4, so (0,0,200,100) grows to
  // (-4,-23,204,104).
  RECT big{0, 0, 1000, 1000};
  Layout(style, exStyle, menu && !(style & WS_CHILD), false, big, &l);
  // Scroll bars are not part of the adjustment.
  int dl = l.client.left, dt = l.client.top, dr = 1000 - l.client.right,
      db = 1000 - l.client.bottom;
  if (style & WS_VSCROLL) dr -= GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) db -= GetSystemMetrics(SM_CYHSCROLL);
  r->left = int16_t(r->left - dl);
  r->top = int16_t(r->top - dt);
  r->right = int16_t(r->right + dr);
  r->bottom = int16_t(r->bottom + db);
}

void AdjustWindowRect(RECT* r, DWORD style, BOOL menu) { AdjustWindowRectEx(r, style, menu, 0); }

// ---- words and longs ---------------------------------------------------------

WORD GetWindowWord(HWND hwnd, int off) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  if (off >= 0) {
    // The whole word must lie inside the extra bytes: with 4 of them, offset 2 is the last that
    // works. The copy through memcpy allows odd offsets.
    if (size_t(off) + 2 > w->extra.size()) return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + off, 2);
    return v;
  }
  switch (off) {
    case GWW_HINSTANCE:
      return w->instance;
    case GWW_HWNDPARENT:
      return GetParent(hwnd);
    case GWW_ID:
      // The menu field holds the id for a child and a menu for any other window, so the style must
      // be tested before it is read either way.
      return (w->style & WS_CHILD) ? w->menu : 0;
  }
  return 0;
}

WORD SetWindowWord(HWND hwnd, int off, WORD v) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  WORD old = GetWindowWord(hwnd, off);
  if (off >= 0) {
    if (size_t(off) + 2 > w->extra.size()) return 0;
    std::memcpy(w->extra.data() + off, &v, 2);
    return old;
  }
  switch (off) {
    case GWW_HINSTANCE:
      w->instance = v;
      return old;
    case GWW_HWNDPARENT:
      // A child's parent cannot be changed here, since that also means relinking the tree, as
      // SetParent does. For other windows only the owner is replaced.
      if (w->style & WS_CHILD) return 0;
      w->owner = v;
      return old;
    case GWW_ID:
      if (w->style & WS_CHILD) w->menu = v;
      return old;
  }
  return 0;
}

LPARAM GetWindowLong(HWND hwnd, int off) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  if (off >= 0) return GetLongSlot(w->extra, w->longs, off);
  switch (off) {
    case GWL_WNDPROC:
      return LPARAM(w->proc);
    case GWL_STYLE:
      // Goes through the signed LONG, so a style with the top bit set, such as a popup's, comes
      // back negative. SetWindowLong cuts the value to 32 bits again, so it survives the round
      // trip.
      return LPARAM(LONG(w->style));
    case GWL_EXSTYLE:
      return LPARAM(LONG(w->exStyle));
  }
  return 0;
}

LPARAM SetWindowLong(HWND hwnd, int off, LPARAM v) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  if (off >= 0) return SetLongSlot(w->extra, w->longs, off, v);
  LPARAM old = GetWindowLong(hwnd, off);
  switch (off) {
    case GWL_WNDPROC:
      // A null procedure is refused and the old one stays in place.
      if (!v) return 0;
      w->proc = reinterpret_cast<WNDPROC>(v);
      // The former procedure is returned so that a subclass can pass messages on through
      // CallWindowProc.
      return old;
    case GWL_STYLE:
      // Only the stored bits change; no layout or repaint follows from here.
      w->style = DWORD(uintptr_t(v));
      return old;
    case GWL_EXSTYLE:
      w->exStyle = DWORD(uintptr_t(v));
      return old;
  }
  return 0;
}

// ---- properties -------------------------------------------------------------

static Prop* FindProp(WindowRec* w, LPCSTR key) {
  if (!key) return nullptr;
  for (Prop& p : w->props) {
    if (IS_INTRESOURCE(key)) {
      if (p.name.empty() && p.atom == ATOM(uintptr_t(key))) return &p;
    } else if (!p.name.empty() && lstrcmpi(p.name.c_str(), key) == 0) {
      return &p;
    }
  }
  return nullptr;
}

BOOL SetProp(HWND hwnd, LPCSTR key, HANDLE data) {
  WindowRec* w = W(hwnd);
  if (!w || !key) return FALSE;
  // An existing entry is overwritten, so a key occurs once per window.
  if (Prop* p = FindProp(w, key)) {
    p->data = data;
    return TRUE;
  }
  Prop p;
  if (IS_INTRESOURCE(key))
    p.atom = ATOM(uintptr_t(key));
  else
    p.name = key;
  // A nameless string entry would look like an atom entry to FindProp, so it is refused.
  if (!IS_INTRESOURCE(key) && p.name.empty()) return FALSE;
  p.data = data;
  w->props.push_back(p);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR key) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  Prop* p = FindProp(w, key);
  return p ? p->data : 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR key) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  Prop* p = FindProp(w, key);
  if (!p) return 0;
  HANDLE d = p->data;
  // Turns the pointer from FindProp into an index. Erasing shifts the later entries, so no Prop
  // pointer may be kept across this; the data was read before for that reason.
  w->props.erase(w->props.begin() + (p - w->props.data()));
  return d;
}

// ---- text -------------------------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text) { Send(hwnd, WM_SETTEXT, 0, LPARAM(text ? text : "")); }

int GetWindowText(HWND hwnd, LPSTR buf, int max) {
  if (!buf || max <= 0) return 0;
  // Terminated before the message goes out, so a window that is gone or does not answer leaves an
  // empty string.
  buf[0] = 0;
  return int(Send(hwnd, WM_GETTEXT, WPARAM(std::min(max, 0xFFFF)), LPARAM(buf)));
}

int GetWindowTextLength(HWND hwnd) { return int(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

// ---- hooks ------------------------------------------------------------------

namespace win16::user {

bool IsWindowHandle(HWND hwnd) { return W(hwnd) != nullptr; }

HTASK WindowTask(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return w ? w->task : 0;
}

// Reads the procedure from the record at each call, so a replacement by SetWindowLong takes effect
// with the next message.
LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = W(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

// Destroys a finished task's windows, then drops its other claims. The handles are gathered first
// because destruction changes the table.
void OnTaskEnded(HTASK task, HMODULE module, bool lastInstance) {
  UserState& s = S();
  std::vector<HWND> mine;
  s.windows.ForEach([&](uint16_t h, WindowRec& w) {
    if (w.task == task && h != s.desktop) mine.push_back(h);
  });
  // Top-level windows first; their children go with them.
  for (HWND h : mine)
    if (W(h) && IsTopLevel(W(h))) DestroyWindow(h);
  // What remains are windows under a parent that did not go in the first pass, such as a child
  // placed in another task's window.
  for (HWND h : mine)
    if (W(h)) DestroyWindow(h);
  if (s.activeTask == task) s.activeTask = 0;
  ClipboardOnTaskEnded(task);
  // Comes after the windows are gone, because their records point at the classes. Other running
  // instances still need them, hence the condition.
  if (lastInstance) UnregisterModuleClasses(module);
}

// A child's field holds its id, so it is not handed out as a menu.
HMENU GetWindowMenu(HWND hwnd) {
  WindowRec* w = W(hwnd);
  return (w && !(w->style & WS_CHILD)) ? w->menu : 0;
}

// Stores the handle only; neither the former menu nor the client area is touched here.
bool SetWindowMenu(HWND hwnd, HMENU menu) {
  WindowRec* w = W(hwnd);
  if (!w || (w->style & WS_CHILD)) return false;
  w->menu = menu;
  return true;
}

bool GetFrameLayout(HWND hwnd, FrameLayout* out) {
  WindowRec* w = W(hwnd);
  if (!w || !out) return false;
  // Gives parts relative to the window's corner. The client area computed here is then replaced by
  // the stored one, as a handler may have chosen a different one.
  ComputeLayout(w, w->rc, out);
  out->client = w->client;  // as the window's WM_NCCALCSIZE answered
  return true;
}

}  // namespace win16::user
