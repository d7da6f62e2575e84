// DefWindowProc: the default behaviour every window procedure falls back on.
#include <algorithm>
#include <cstring>

#include "user/internal.h"

namespace win16::user {

// Text from outside is bounded: a caption longer than this is cut.
constexpr size_t kMaxText = 0xFFFE;

// Copies at most kMaxText bytes and never reads past that count, even if no terminator turns up.
// Null or an integer id gives an empty string.
static std::string BoundedText(LPCSTR s) {
  if (!s || IS_INTRESOURCE(s)) return std::string();
  size_t n = 0;
  while (n < kMaxText && s[n]) ++n;
  return std::string(s, n);
}

// Names the part of the window under a screen point. The first match wins, so the inner parts are
// tried before the frame, and the corners before the plain edges.
static int16_t HitTest(WindowRec* w, POINT screen) {
  RECT ws = WindowScreenRect(w);
  if (!PtIn(ws, screen)) return HTNOWHERE;
  // A minimised window is caption all over, so a click anywhere on it takes the caption path in
  // WM_NCLBUTTONDOWN.
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  // The layout's rectangles count from the window's own top left corner, so the point is moved
  // there first.
  POINT p{int16_t(screen.x - ws.left), int16_t(screen.y - ws.top)};
  FrameLayout l;
  GetFrameLayout(w->hwnd, &l);
  if (PtIn(l.client, p)) return HTCLIENT;
  if (PtIn(l.vScroll, p)) return HTVSCROLL;
  if (PtIn(l.hScroll, p)) return HTHSCROLL;
  if (PtIn(l.sizeBox, p)) return (w->style & WS_THICKFRAME) ? HTSIZE : HTNOWHERE;
  if (PtIn(l.menuBar, p)) return HTMENU;
  if (PtIn(l.sysMenu, p)) return HTSYSMENU;
  if (PtIn(l.minButton, p)) return HTMINBUTTON;
  if (PtIn(l.maxButton, p)) return HTMAXBUTTON;
  if (PtIn(l.caption, p)) return HTCAPTION;
  // Without a sizing frame, or when maximised, the frame cannot be dragged and gets no direction
  // codes.
  if (!(w->style & WS_THICKFRAME) || (w->style & WS_MAXIMIZE)) return HTBORDER;
  int cx = l.window.right, cy = l.window.bottom, f = l.frame;
  int corner = GetSystemMetrics(SM_CXSIZE);
  bool left = p.x < f, right = p.x >= cx - f, top = p.y < f, bottom = p.y >= cy - f;
  // Corners reach further along the edges than the frame is thick. With a frame of 4, a corner of
  // 18 and a width of 200, point (10, 2) is HTTOPLEFT while (50, 2) is HTTOP.
  bool nearLeft = p.x < corner, nearRight = p.x >= cx - corner;
  bool nearTop = p.y < corner, nearBottom = p.y >= cy - corner;
  if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
  if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
  if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
  if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTBORDER;
}

// Switches among the desktop's visible, enabled children that have no owner. With fewer than two
// of them nothing happens.
static void NextTopLevel(HWND hwnd, bool previous) {
  HWND top = TopLevelOf(hwnd);
  std::vector<HWND> cands;
  for (HWND h : W(Desktop())->children) {
    WindowRec* c = W(h);
    if (c && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->owner) cands.push_back(h);
  }
  if (cands.size() < 2) return;
  if (previous) {
    SetActiveWindow(cands.back());
  } else {
    // The current one goes to the bottom.
    SetWindowPos(top, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The list was taken before the move. For A, B, C with A current, A goes to the bottom and B
    // is activated; with B current, the choice falls back to A.
    SetActiveWindow(cands[1] == top ? cands[0] : cands[1]);
  }
}

// Leaves the tracking to TrackScrollBar, which gets one callback to read the bar's geometry and
// state and another to send the scroll messages.
LRESULT ScrollBarClick(HWND hwnd, int hit, POINT screen) {
  if (!W(hwnd)) return 0;
  bool vert = hit == HTVSCROLL;
  int bar = vert ? SB_VERT : SB_HORZ;
  UINT msg = vert ? WM_VSCROLL : WM_HSCROLL;
  auto parts = [hwnd, vert, bar](ScrollBarParts* p) {
    // The window is looked up afresh each time, because a scroll message may have destroyed it.
    // False reports that it is gone.
    WindowRec* w = W(hwnd);
    if (!w) return false;
    FrameLayout l;
    ComputeLayout(w, w->rc, &l);
    RECT ws = WindowScreenRect(w);
    const ScrollState& st = w->scroll[bar];
    *p = ScrollBarParts{
        vert,
        Offset(vert ? l.vScroll : l.hScroll, ws.left, ws.top),
        int16_t(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL)),
        int16_t(vert ? GetSystemMetrics(SM_CYVTHUMB) : GetSystemMetrics(SM_CXHTHUMB)),
        int16_t(st.min),
        int16_t(st.max),
        int16_t(st.pos)};
    return true;
  };
  // A window's own bars name no control: the position is all lParam holds.
  auto notify = [hwnd, msg](int code, int pos) {
    Send(hwnd, msg, WPARAM(code), MAKELPARAM(pos, 0));
  };
  TrackScrollBar(hwnd, parts, notify, screen);
  return 0;
}

static void PaintFrame(HWND hwnd) {
  WindowRec* w = W(hwnd);
  if (w && IsWindowVisible(hwnd)) gdi::PaintNonClient(hwnd, w->ncActive);
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

// Many cases send further messages rather than act, so the window's own procedure can step in. A
// handler may destroy the window, so w must not be used after a Send without a new look-up.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRec* w = W(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs) w->text = BoundedText(cs->lpszName);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (!lParam) return 0;
      // A nonzero wParam means lParam points at the larger structure, whose first rectangle is the
      // one to shrink.
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                       : reinterpret_cast<RECT*>(lParam);
      FrameLayout l;
      // The client rectangle comes back relative to the window, so it is shifted by the original
      // corner: a client left of 4 in a window at 100 becomes 104.
      ComputeLayout(w, *r, &l);
      *r = Offset(l.client, r->left, r->top);
      return 0;
    }
    case WM_NCHITTEST: {
      // The casts keep the sign of points left of or above the screen origin: 0xFFFF is -1, not
      // 65535.
      POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      return HitTest(w, pt);
    }
    case WM_NCPAINT:
      PaintFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      // Stored even when the window is hidden and PaintFrame draws nothing, so a later frame paint
      // shows the right state.
      w->ncActive = wParam != 0;
      PaintFrame(hwnd);
      return TRUE;
    case WM_ERASEBKGND: {
      HBRUSH br = w->cls ? w->cls->wc.hbrBackground : 0;
      // Returning 0 says the background was not erased, as for a class without a brush.
      if (!br || !wParam) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(HDC(wParam), &r, br);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair validates the update region. Without it WM_PAINT would keep coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETREDRAW:
      SetRedraw(w, wParam != 0);
      return 0;
    case WM_SETTEXT:
      w->text = BoundedText(reinterpret_cast<LPCSTR>(lParam));
      // WS_CAPTION is made of two style bits, so the whole mask is compared: a window with only a
      // border does not match.
      if ((w->style & WS_CAPTION) == WS_CAPTION) PaintFrame(hwnd);
      return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the terminator too: with room for 5, "Hello" is returned as "Hell" and the
      // result is 4.
      size_t n = std::min(w->text.size(), size_t(wParam) - 1);
      std::memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(w->text.size());
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of the code and must be masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_SHOWMAXIMIZED);
          return 0;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          return 0;
        case SC_CLOSE:
          // Goes through WM_CLOSE rather than destroying directly, so the window can ask the user
          // or refuse.
          Send(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_NEXTWINDOW:
          NextTopLevel(hwnd, false);
          return 0;
        case SC_PREVWINDOW:
          NextTopLevel(hwnd, true);
          return 0;
        case SC_MOUSEMENU:
        case SC_KEYMENU:
          win16::res::TrackMenuBar(hwnd, wParam & 0xFFF0, lParam);
          return 0;
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        // The parent decides first. Only when it answers 0 does the child fall through to plain
        // activation.
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (w->style & WS_CHILD) {
        // A parent that returns TRUE has dealt with the cursor, so the child's class cursor is not
        // set over it.
        if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      }
      if (int16_t(LOWORD(lParam)) == HTCLIENT && w->cls && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      if (int16_t(LOWORD(lParam)) == HTERROR && HIWORD(lParam) == WM_LBUTTONDOWN) MessageBeep(0);
      return FALSE;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_ACTIVATE:
      // A nonzero high word marks a minimised window, which is not given the focus.
      if (wParam != WA_INACTIVE && !HIWORD(lParam)) SetFocus(hwnd);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // A frame change can alter the client area while the outer size stays the same, so it sends
      // WM_SIZE even with SWP_NOSIZE.
      if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
        WPARAM type = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        LPARAM size = (w->style & WS_MINIMIZE) ? 0
                                               : MAKELPARAM(w->client.right - w->client.left,
                                                            w->client.bottom - w->client.top);
        Send(hwnd, WM_SIZE, type, size);
        // The WM_SIZE handler may have destroyed the window, and the move below reads w again.
        if (!(w = W(hwnd))) return 0;
      }
      if (!(wp->flags & SWP_NOMOVE))
        Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rc.left + w->client.left, w->rc.top + w->client.top));
      return 0;
    }
    case WM_NCLBUTTONDOWN: {
      POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      switch (int16_t(wParam)) {
        case HTCAPTION:
          // A child (an MDI document) is raised, which activates it.
          if (IsTopLevel(w))
            SetActiveWindow(hwnd);
          else
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
          return 0;
        case HTMINBUTTON:
          Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam);
          return 0;
        case HTMAXBUTTON:
          // The same button zooms and restores, depending on the current state.
          Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
          return 0;
        case HTSYSMENU:
        case HTMENU:
          Send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
          return 0;
        case HTVSCROLL:
        case HTHSCROLL:
          return ScrollBarClick(hwnd, int16_t(wParam), pt);
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (int16_t(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
        Send(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      else if (int16_t(wParam) == HTSYSMENU)
        Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYDOWN: {
      HWND top = TopLevelOf(hwnd);
      if (wParam == VK_MENU) {
        // Only the first press arms altAlone. Auto-repeat has the previous-state bit set and must
        // not arm it again after another key was used.
        if (!(HIWORD(lParam) & 0x4000)) w->altAlone = true;
        return 0;
      }
      // Another key pressed with Alt disarms the flag, so letting go of Alt afterwards does not
      // open the menu.
      w->altAlone = false;
      // The bit tested says Alt is held. F10 below needs no such test, as it arrives as a system
      // key on its own.
      if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
        if (top) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wParam == VK_F10) {
        if (top) Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    }
    case WM_SYSKEYUP:
      if ((wParam == VK_MENU) && w->altAlone) {
        w->altAlone = false;
        if (HWND top = TopLevelOf(hwnd)) Send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;
      // The character travels in lParam so that the menu tracking can use it; the bare Alt and F10
      // paths pass 0.
      if (HWND top = TopLevelOf(hwnd)) Send(top, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wParam));
      return 0;
    case WM_CTLCOLOR: {
      HDC dc = HDC(wParam);
      if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, RGB(0, 0, 0));
        // A system colour stands in for a brush when 1 is added, which keeps colour index 0 from
        // looking like no brush.
        return LRESULT(COLOR_SCROLLBAR + 1);
      }
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return LRESULT(COLOR_WINDOW + 1);
    }
    case WM_CANCELMODE:
      // Capture is released only if this window holds it, so another window's drag is not broken
      // off.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_QUERYDRAGICON:
      return w->cls ? LRESULT(w->cls->wc.hIcon) : 0;
  }
  return 0;
}
