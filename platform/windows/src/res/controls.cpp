// The standard control classes BUTTON, STATIC and SCROLLBAR, the helpers
// every control shares, and the registration of the system classes (EDIT,
// LISTBOX and COMBOBOX have files of their own). Each control keeps its
// state in a table keyed by its window; the state goes at WM_NCDESTROY.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "res/controls_internal.h"
#include "res/res_internal.h"
#include "windows.h"

namespace win16::res::ctl {

// The style is read from the window on every call and never cached, so a change made through
// BM_SETSTYLE or SetWindowLong counts from the next message on.
DWORD Style(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

// The parent gets the control id in wParam and, packed in lParam, the window in the low word and
// the code in the high word. SendMessage waits, so the parent's handler has finished when this
// returns. A control without a parent notifies nobody.
void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(h)), MAKELPARAM(h, code));
}

// The parent may answer WM_CTLCOLOR with a brush and may also set colours on hdc, so callers that
// want their own text colour must set it after this call. With no parent, or an answer of 0, a
// system colour is used in the form index + 1, which keeps colour index 0 apart from a null brush.
HBRUSH CtlColor(HWND h, HDC hdc, int type) {
  HWND parent = GetParent(h);
  HBRUSH b =
      parent ? HBRUSH(SendMessage(parent, WM_CTLCOLOR, WPARAM(hdc), MAKELPARAM(h, type))) : 0;
  if (!b) b = HBRUSH((type == CTLCOLOR_BTN ? COLOR_BTNFACE : COLOR_WINDOW) + 1);
  return b;
}

void SelectFont(HDC dc, HFONT f) { SelectObject(dc, f ? HGDIOBJ(f) : GetStockObject(SYSTEM_FONT)); }

// The structure lives on this stack frame, which is enough because SendMessage returns only after
// the parent has handled it. The parent must not keep the pointer.
void OwnerDraw(HWND h, UINT type, UINT itemID, UINT action, UINT state, HDC hdc, const RECT& r,
               LPARAM data) {
  HWND parent = GetParent(h);
  if (!parent) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = UINT(GetDlgCtrlID(h));
  di.itemID = itemID;
  di.itemAction = action;
  di.itemState = state;
  di.hwndItem = h;
  di.hDC = hdc;
  di.rcItem = r;
  di.itemData = data;
  SendMessage(parent, WM_DRAWITEM, WPARAM(di.CtlID), LPARAM(&di));
}

namespace {

// Moves the rectangle without changing its size. The sums are done in int and narrowed back to 16
// bits.
void Shift(RECT* r, int dx, int dy) {
  r->left = int16_t(r->left + dx);
  r->right = int16_t(r->right + dx);
  r->top = int16_t(r->top + dy);
  r->bottom = int16_t(r->bottom + dy);
}
// Each edge moves outward by d, so width and height grow by 2 * d.
void Grow(RECT* r, int d) {
  r->left = int16_t(r->left - d);
  r->top = int16_t(r->top - d);
  r->right = int16_t(r->right + d);
  r->bottom = int16_t(r->bottom + d);
}

}  // namespace

// The colour is a COLOR_ index, not an RGB value; adding 1 turns it into the brush form that
// FrameRect accepts.
void FrameBox(HDC hdc, const RECT& r, int color) { FrameRect(hdc, &r, HBRUSH(color + 1)); }

// WM_PAINT for a control whose painting is one function.
LRESULT PaintWith(HWND h, void (*paint)(HWND, HDC)) {
  PaintScope scope(h);
  paint(h, scope.hdc);
  return 0;
}

// WM_SETFONT: keeps the font and redraws when lParam asks.
LRESULT StoreFont(HWND h, HFONT* slot, WPARAM wParam, LPARAM lParam) {
  *slot = HFONT(wParam);
  // Only the handle is stored. The previous font is not deleted here, so fonts stay with whoever
  // created them.
  if (lParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// A string argument of a message, bounded; empty for null.
std::string TextArg(LPARAM lParam) {
  const char* t = reinterpret_cast<const char*>(lParam);
  // The length limit ends the scan at 65535 bytes if no terminator comes earlier. The result is a
  // copy, so the sender's buffer need not outlive the message.
  return t ? std::string(t, strnlen(t, 65535)) : std::string();
}

// WM_GETTEXT from a control's own copy of its text.
LRESULT CopyText(const std::string& t, WPARAM wParam, LPARAM lParam) {
  char* buf = reinterpret_cast<char*>(lParam);
  // A size of 0 has to be turned away here, because wParam - 1 below would wrap to a huge count.
  if (!buf || wParam == 0) return 0;
  // One byte is kept for the terminator: a text of 10 characters with wParam 5 copies 4, writes
  // the 0 at buf[4] and returns 4.
  size_t n = std::min(t.size(), size_t(wParam - 1));
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return LRESULT(n);
}

// Whether a mouse message's point lies in the client area.
bool InClient(HWND h, LPARAM lParam) {
  RECT rc;
  GetClientRect(h, &rc);
  // The casts restore the sign. While the mouse is captured the point can lie left of or above the
  // window, and 0xFFFF must then read as -1, not 65535.
  POINT p = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  // Right and bottom are exclusive: a client area 50 wide accepts x from 0 to 49.
  return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
}

namespace {

// ---- BUTTON --------------------------------------------------------------------------
struct ButtonState {
  // 0 is unchecked, 1 checked, and 2 the third state, which BM_SETCHECK admits only for the
  // 3-state types.
  UINT check = 0;
  bool pushed = false;
  bool focus = false;
  // True from a mouse press until its release or cancellation. It is separate from pushed, which
  // goes false while the pointer is dragged outside and true again when it returns.
  bool tracking = false;
  HFONT font = 0;
};
// Indexing creates a default entry for a window that has none. References into the map stay valid
// while other windows come and go, and end only when the window's own entry is erased.
std::map<HWND, ButtonState> g_buttons;

// The low four bits hold one type number, to be compared as a whole; flags such as BS_LEFTTEXT lie
// above them.
UINT ButtonType(HWND h) { return UINT(Style(h) & 0x0F); }
bool IsCheckType(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE ||
         t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON;
}

// Mouse and space bar clicks both end here. The auto types change their check before the parent is
// told, so a parent that sends BM_GETCHECK from its BN_CLICKED handler sees the new value. The
// other types leave the check to the parent.
void ButtonClick(HWND h) {
  ButtonState& s = g_buttons[h];
  UINT t = ButtonType(h);
  if (t == BS_AUTOCHECKBOX) {
    s.check = s.check ? 0 : 1;
  } else if (t == BS_AUTO3STATE) {
    // Steps through 0, 1, 2 and back to 0.
    s.check = (s.check + 1) % 3;
  } else if (t == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(h);
    // Uncheck the other auto radio buttons of the group.
    HWND c = h;
    // The walk goes round the group and normally ends on coming back to h. The limit of 256 steps
    // ends it if h is never reached again.
    for (int k = 0; k < 256; ++k) {
      c = GetNextDlgGroupItem(parent, c, FALSE);
      if (!c || c == h) break;
      // Going through BM_SETCHECK also takes WS_TABSTOP off the sibling and repaints it if its
      // check changed.
      if (ButtonType(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
    }
    s.check = 1;
    // The checked button carries the group's tab stop, so Tab enters the group at the current
    // choice.
    SetWindowLong(h, GWL_STYLE, LPARAM(Style(h) | WS_TABSTOP));
  }
  InvalidateRect(h, nullptr, FALSE);
  // This comes last because the parent's handler may destroy the window; neither this function nor
  // its callers touch the button's state afterwards.
  Notify(h, BN_CLICKED);
}

void PaintButton(HWND h, HDC hdc) {
  ButtonState& s = g_buttons[h];
  RECT rc;
  GetClientRect(h, &rc);
  UINT t = ButtonType(h);
  // The parent is asked before the text colour and background mode are set below, so those calls
  // override what it put on the DC. Only the check and radio types fill with the returned brush.
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_BTN);
  if (t == BS_OWNERDRAW) {
    OwnerDraw(h, ODT_BUTTON, 0, ODA_DRAWENTIRE,
              UINT((s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(h) ? 0 : ODS_DISABLED)),
              hdc, rc, 0);
    return;
  }
  std::string text(256, '\0');
  // GetWindowText counts the terminator in its limit, so at most 255 characters are shown. The
  // string is then cut to the returned length, with a negative result taken as 0.
  text.resize(size_t(std::max(0, GetWindowText(h, text.data(), 256))));
  SelectFont(hdc, s.font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON) {
    FillRect(hdc, &rc, HBRUSH(COLOR_BTNFACE + 1));
    FrameBox(hdc, rc, COLOR_WINDOWFRAME);
    // A second frame one pixel inside the first gives the default button its thicker border.
    if (t == BS_DEFPUSHBUTTON) {
      RECT in = {int16_t(rc.left + 1), int16_t(rc.top + 1), int16_t(rc.right - 1),
                 int16_t(rc.bottom - 1)};
      FrameBox(hdc, in, COLOR_WINDOWFRAME);
    }
    if (s.pushed) {
      RECT in = {int16_t(rc.left + 2), int16_t(rc.top + 2), int16_t(rc.right - 2),
                 int16_t(rc.bottom - 2)};
      FrameBox(hdc, in, COLOR_BTNSHADOW);
    }
    RECT tr = rc;
    // The caption moves one pixel right and down along with the shadow frame, so the button looks
    // pressed in.
    if (s.pushed) Shift(&tr, 1, 1);
    DrawText(hdc, text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focus) {
      RECT f = {int16_t(rc.left + 4), int16_t(rc.top + 4), int16_t(rc.right - 4),
                int16_t(rc.bottom - 4)};
      DrawFocusRect(hdc, &f);
    }
    return;
  }
  if (t == BS_GROUPBOX) {
    // Only the frame and the caption: the controls inside show through.
    FontDC m(h, s.font);
    int th = m.Height();
    // The top edge runs through the middle of the caption line: with a font height of 16 the frame
    // starts 8 pixels down.
    RECT fr = {rc.left, int16_t(rc.top + th / 2), rc.right, rc.bottom};
    FrameBox(hdc, fr, COLOR_WINDOWFRAME);
    RECT tr = {int16_t(rc.left + 8), rc.top, rc.right, int16_t(rc.top + th)};
    // The caption is drawn after the frame and with an opaque background, so it covers the piece
    // of the frame line behind it.
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    DrawText(hdc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE);
    return;
  }
  FillRect(hdc, &rc, br);
  int box = 12;
  // Centres the box vertically: in a control 20 high it starts at (20 - 12) / 2 = 4.
  int top = rc.top + (rc.bottom - rc.top - box) / 2;
  bool left = Style(h) & BS_LEFTTEXT;
  int bx = left ? rc.right - box : rc.left;
  RECT b = {int16_t(bx), int16_t(top), int16_t(bx + box), int16_t(top + box)};
  bool radio = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  // The old brush is kept and selected back once the mark is drawn, so the DC is left with the
  // brush it came with.
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  if (radio) {
    Ellipse(hdc, b.left, b.top, b.right, b.bottom);
    if (s.check) {
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      Ellipse(hdc, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3);
    }
  } else {
    Rectangle(hdc, b.left, b.top, b.right, b.bottom);
    // The third state is tested first, since 2 would also pass the plain nonzero test below.
    if (s.check == 2) {
      RECT g = {int16_t(b.left + 2), int16_t(b.top + 2), int16_t(b.right - 2),
                int16_t(b.bottom - 2)};
      FillRect(hdc, &g, HBRUSH(COLOR_GRAYTEXT + 1));
    } else if (s.check) {
      MoveTo(hdc, b.left, b.top);
      LineTo(hdc, b.right, b.bottom);
      // LineTo leaves out its end point, so both diagonals aim one pixel past the box. For a box
      // from 0 to 12 this one runs from (11, 0) to (0, 11).
      MoveTo(hdc, b.right - 1, b.top);
      LineTo(hdc, b.left - 1, b.bottom);
    }
  }
  SelectObject(hdc, oldBrush);
  // The caption gets the room beside the box less a gap of 4 pixels: with the box at 0 to 12 the
  // text starts at 16.
  RECT tr = rc;
  if (left)
    tr.right = int16_t(bx - 4);
  else
    tr.left = int16_t(bx + box + 4);
  DrawText(hdc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (s.focus) {
    RECT f = tr;
    // DT_CALCRECT only measures: f shrinks to the text but stays at the top of tr. The shift by
    // half the spare height then centres it, so text 16 high in 20 moves down by 2.
    DrawText(hdc, text.c_str(), -1, &f, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    int16_t dy = int16_t((tr.bottom - tr.top - (f.bottom - f.top)) / 2);
    Shift(&f, 0, dy);
    Grow(&f, 1);
    DrawFocusRect(hdc, &f);
  }
}

// Handlers update ButtonState and invalidate the window; the drawing itself is done in WM_PAINT.
LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // Assigning, not inserting, also resets an entry that already exists under this handle.
      g_buttons[h] = ButtonState();
      return 0;
    case WM_NCDESTROY:
      g_buttons.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    // The dialog manager uses this answer to move the default button border, to handle radio
    // groups and to pass over group boxes as if they were static text.
    case WM_GETDLGCODE: {
      UINT t = ButtonType(h);
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_USERBUTTON || t == BS_OWNERDRAW)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK:
      return g_buttons[h].check;
    case BM_SETCHECK: {
      UINT t = ButtonType(h);
      if (!IsCheckType(t)) return 0;
      // Values above 2 count as checked, and 2 survives only on the 3-state types: 5 becomes 1,
      // and 2 sent to a plain check box becomes 1 as well.
      UINT v = wParam > 2 ? 1 : wParam;
      if (v == 2 && t != BS_3STATE && t != BS_AUTO3STATE) v = 1;
      ButtonState& s = g_buttons[h];
      if (s.check != v) {
        s.check = v;
        InvalidateRect(h, nullptr, FALSE);
      }
      // The tab stop follows the check even when the value did not change.
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
        DWORD st = Style(h);
        SetWindowLong(h, GWL_STYLE, LPARAM(v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP)));
      }
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState& s = g_buttons[h];
      // The check takes the low two bits, so the pushed and focus flags can be added without
      // overlap.
      return LRESULT(s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0));
    }
    case BM_SETSTATE: {
      ButtonState& s = g_buttons[h];
      // Repeating the current state neither repaints nor notifies. Mouse and keyboard presses set
      // pushed directly and so send no BN_HILITE.
      if (s.pushed != (wParam != 0)) {
        s.pushed = wParam != 0;
        InvalidateRect(h, nullptr, FALSE);
        Notify(h, s.pushed ? BN_HILITE : BN_UNHILITE);
      }
      return 0;
    }
    case BM_SETSTYLE:
      // Only the type bits are replaced; the window's other style bits are kept.
      SetWindowLong(h, GWL_STYLE, LPARAM((Style(h) & ~0x0FuL) | (wParam & 0x0F)));
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click. It
    // is handled as an ordinary press, or fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK: {
      if (ButtonType(h) == BS_GROUPBOX) return 0;
      ButtonState& s = g_buttons[h];
      s.tracking = true;
      s.pushed = true;
      // Capture brings moves and the release here even when the pointer has left the button.
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      ButtonState& s = g_buttons[h];
      if (!s.tracking) return 0;
      bool in = InClient(h, lParam);
      if (in != s.pushed) {
        s.pushed = in;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      ButtonState& s = g_buttons[h];
      if (!s.tracking) return 0;
      // Tracking and capture end before ButtonClick, so a parent that opens a dialog in response
      // does not find the mouse still captured.
      s.tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      bool in = InClient(h, lParam);
      s.pushed = false;
      InvalidateRect(h, nullptr, FALSE);
      // A release outside the button abandons the press without a notification.
      if (in) ButtonClick(h);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && ButtonType(h) != BS_GROUPBOX) {
        g_buttons[h].pushed = true;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_KEYUP:
      // Space clicks only if the button is down, so a key pressed elsewhere and released here does
      // nothing.
      if (wParam == VK_SPACE && g_buttons[h].pushed) {
        g_buttons[h].pushed = false;
        InvalidateRect(h, nullptr, FALSE);
        ButtonClick(h);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      g_buttons[h].focus = true;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS: {
      ButtonState& s = g_buttons[h];
      s.focus = false;
      // A press by keyboard is dropped, since the key release will go to another window. A mouse
      // press goes on, because capture still delivers its release.
      if (s.pushed && !s.tracking) s.pushed = false;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    // Ends the press without a click; with tracking off, a later button release is ignored.
    case WM_CANCELMODE: {
      ButtonState& s = g_buttons[h];
      s.tracking = s.pushed = false;
      if (GetCapture() == h) ReleaseCapture();
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text, which painting later reads back with GetWindowText,
      // so it must run before the repaint.
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      return StoreFont(h, &g_buttons[h].font, wParam, lParam);
    case WM_GETFONT:
      return g_buttons[h].font;
    case WM_ERASEBKGND:
      // Claims the background is done, which avoids flicker; the painting code fills what it
      // needs.
      return 1;
    case WM_PAINT:
      return PaintWith(h, PaintButton);
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- STATIC -------------------------------------------------------------------------------
struct StaticState {
  HFONT font = 0;
  HICON icon = 0;
};
std::map<HWND, StaticState> g_statics;

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  UINT type = UINT(Style(h) & 0x0F);
  switch (msg) {
    case WM_CREATE: {
      g_statics[h] = StaticState();
      // For an icon control the window text names the icon resource.
      if (type == SS_ICON) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        HICON icon = 0;
        if (cs && cs->lpszName && *cs->lpszName) {
          // The creator's own module is searched first, then the predefined system icons under
          // instance 0.
          icon = LoadIcon(cs->hInstance, cs->lpszName);
          if (!icon) icon = LoadIcon(0, cs->lpszName);
        }
        g_statics[h].icon = icon;
        // The control takes the system icon size whatever size it was created with. The zero
        // coordinates are ignored because of SWP_NOMOVE.
        if (icon)
          SetWindowPos(h, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_NCDESTROY:
      g_statics.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON: {
      // The previous icon is handed back to the sender and not destroyed here.
      HICON old = g_statics[h].icon;
      g_statics[h].icon = HICON(wParam);
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case STM_GETICON:
      return g_statics[h].icon;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      return StoreFont(h, &g_statics[h].font, wParam, lParam);
    case WM_GETFONT:
      return g_statics[h].font;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope scope(h);
      HDC hdc = scope.hdc;
      RECT rc;
      GetClientRect(h, &rc);
      StaticState& s = g_statics[h];
      switch (type) {
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT: {
          // These are system colours, not fixed black, gray and white, so the rectangles follow
          // the user's colour scheme.
          int color = type == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                      : type == SS_GRAYRECT ? COLOR_BACKGROUND
                                            : COLOR_WINDOW;
          FillRect(hdc, &rc, HBRUSH(color + 1));
          break;
        }
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: {
          int color = type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                      : type == SS_GRAYFRAME ? COLOR_BACKGROUND
                                             : COLOR_WINDOW;
          FillRect(hdc, &rc, CtlColor(h, hdc, CTLCOLOR_STATIC));
          FrameBox(hdc, rc, color);
          break;
        }
        case SS_ICON:
          FillRect(hdc, &rc, CtlColor(h, hdc, CTLCOLOR_STATIC));
          if (s.icon) DrawIcon(hdc, 0, 0, s.icon);
          break;
        case SS_USERITEM:
          break;
        default: {
          HBRUSH br = CtlColor(h, hdc, CTLCOLOR_STATIC);
          FillRect(hdc, &rc, br);
          std::string text(512, '\0');
          text.resize(size_t(std::max(0, GetWindowText(h, text.data(), 512))));
          SelectFont(hdc, s.font);
          SetBkMode(hdc, TRANSPARENT);
          // An enabled control keeps the text colour the parent may have set during WM_CTLCOLOR; a
          // disabled one overrides it.
          if (!IsWindowEnabled(h)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
          UINT fmt = DT_EXPANDTABS | ((Style(h) & SS_NOPREFIX) ? DT_NOPREFIX : 0);
          // The left, centred and right types wrap at word breaks; the remaining text types stay
          // on one line.
          if (type == SS_CENTER)
            fmt |= DT_CENTER | DT_WORDBREAK;
          else if (type == SS_RIGHT)
            fmt |= DT_RIGHT | DT_WORDBREAK;
          else if (type == SS_LEFT)
            fmt |= DT_LEFT | DT_WORDBREAK;
          else
            fmt |= DT_LEFT | DT_SINGLELINE;
          DrawText(hdc, text.c_str(), -1, &rc, fmt);
          break;
        }
      }
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- SCROLLBAR ---------------------------------------------------------------------------------
void ScrollNotifyAt(HWND h, int code, int pos) {
  HWND parent = GetParent(h);
  UINT msg = (Style(h) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  // The position goes in the low word of lParam and the control's window in the high word, by
  // which the parent can tell this control from its own window scroll bars.
  if (parent) SendMessage(parent, msg, WPARAM(code), MAKELPARAM(pos, h));
}

void ScrollNotify(HWND h, int code) { ScrollNotifyAt(h, code, GetScrollPos(h, SB_CTL)); }

LRESULT CALLBACK ScrollProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool vert = Style(h) & SBS_VERT;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The thumb is as long as an arrow.
      auto parts = [h, vert](user::ScrollBarParts* p) {
        // Geometry, range and position are read afresh on each call, and the call fails once the
        // window is gone, which a parent's handler can bring about during tracking.
        if (!IsWindow(h)) return false;
        RECT rc;
        GetClientRect(h, &rc);
        POINT origin{0, 0};
        // The bar's rectangle is given in screen coordinates, to match the start point converted
        // below.
        ClientToScreen(h, &origin);
        int16_t arrow =
            int16_t(vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL));
        int16_t mn = 0, mx = 0;
        GetScrollRange(h, SB_CTL, &mn, &mx);
        *p = user::ScrollBarParts{
            vert,
            RECT{origin.x, origin.y, int16_t(origin.x + rc.right), int16_t(origin.y + rc.bottom)},
            arrow,
            arrow,
            mn,
            mx,
            int16_t(GetScrollPos(h, SB_CTL))};
        return true;
      };
      auto notify = [h](int code, int pos) {
        // During a thumb drag the position comes from the tracker, as the stored one may lag
        // behind. The other codes report the stored position.
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
          ScrollNotifyAt(h, code, pos);
        else
          ScrollNotify(h, code);
      };
      POINT pt{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      ClientToScreen(h, &pt);
      user::TrackScrollBar(h, parts, notify, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = -1;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          code = SB_LINEUP;
          break;
        case VK_DOWN:
        case VK_RIGHT:
          code = SB_LINEDOWN;
          break;
        case VK_PRIOR:
          code = SB_PAGEUP;
          break;
        case VK_NEXT:
          code = SB_PAGEDOWN;
          break;
        case VK_HOME:
          code = SB_TOP;
          break;
        case VK_END:
          code = SB_BOTTOM;
          break;
        default:
          break;
      }
      // The test must include 0, because SB_LINEUP is 0; -1 marks a key with no scroll meaning.
      if (code >= 0) {
        // The key only reports the request. The bar's position stays as it is until the parent
        // sets it.
        ScrollNotify(h, code);
        ScrollNotify(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope scope(h);
      HDC hdc = scope.hdc;
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(hdc, &rc, CtlColor(h, hdc, CTLCOLOR_SCROLLBAR));
      FrameBox(hdc, rc, COLOR_WINDOWFRAME);
      int16_t mn = 0, mx = 0;
      GetScrollRange(h, SB_CTL, &mn, &mx);
      int pos = GetScrollPos(h, SB_CTL);
      int len = vert ? rc.bottom : rc.right;
      int arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
      // Two arrows and the thumb come off the length, leaving the distance the thumb can travel; a
      // very short bar still gets 1.
      int track = std::max(1, len - 3 * arrow);
      // With length 100, arrow 16 and range 0 to 100, track is 52 and position 50 puts the thumb
      // at 16 + 26 = 42. At 100 it starts at 68 and ends at 84, where the far arrow begins. An
      // empty range parks it at the start and avoids dividing by 0.
      int thumb = arrow + (mx > mn ? (pos - mn) * track / (mx - mn) : 0);
      RECT a1 = vert ? RECT{0, 0, rc.right, int16_t(arrow)} : RECT{0, 0, int16_t(arrow), rc.bottom};
      RECT a2 = vert ? RECT{0, int16_t(len - arrow), rc.right, rc.bottom}
                     : RECT{int16_t(len - arrow), 0, rc.right, rc.bottom};
      RECT t = vert ? RECT{0, int16_t(thumb), rc.right, int16_t(thumb + arrow)}
                    : RECT{int16_t(thumb), 0, int16_t(thumb + arrow), rc.bottom};
      // The thumb is drawn last, so it lies on top if a short bar makes the parts overlap.
      for (const RECT* r : {&a1, &a2, &t}) {
        FillRect(hdc, r, HBRUSH(COLOR_BTNFACE + 1));
        FrameBox(hdc, *r, COLOR_WINDOWFRAME);
      }
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

bool g_registered = false;

void Register(const char* name, WNDPROC proc, UINT style, int extra, int background) {
  WNDCLASS probe;
  // A class that already exists is left alone, so a repeated call adds only those that are absent.
  if (GetClassInfo(0, name, &probe)) return;
  WNDCLASS wc{};
  // CS_GLOBALCLASS makes the class available to every module, not just the one registering it.
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = int16_t(extra);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // Callers pass the colour index with 1 already added; 0 gives the class no background brush.
  wc.hbrBackground = background ? HBRUSH(background) : 0;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

}  // namespace win16::res::ctl

namespace win16::res {

void RegisterSystemClasses() {
  using namespace ctl;
  // user may call this while it sets up its own built-in classes.
  static bool busy = false;
  // A nested call returns at once and leaves the work to the outer one.
  if (busy) return;
  struct Busy {
    Busy() { busy = true; }
    // The destructor clears the flag on every way out, including the early return below.
    ~Busy() { busy = false; }
  } guard;
  // Cheap re-check: another session in the process may have torn them down.
  if (g_registered) {
    WNDCLASS probe;
    // The dialog class stands for the whole set: if it is still there, the others are taken to be
    // as well.
    if (GetClassInfo(0, "#32770", &probe)) return;
  }
  // The extra window bytes are where the dialog manager keeps its data for each dialog.
  Register("#32770", DefDlgProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, COLOR_WINDOW + 1);
  Register("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, 0);
  Register("STATIC", StaticProc, CS_PARENTDC, 0, 0);
  Register("EDIT", EditProc, CS_DBLCLKS, 0, 0);
  Register("LISTBOX", ListProc, CS_DBLCLKS, 0, 0);
  Register("COMBOBOX", ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, 0);
  // Without CS_DBLCLKS, quick repeated presses on the bar arrive as ordinary button-down messages.
  Register("SCROLLBAR", ScrollProc, 0, 0, 0);
  g_registered = true;
}

}  // namespace win16::res
