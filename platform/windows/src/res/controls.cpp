// The standard control classes BUTTON, STATIC, EDIT and SCROLLBAR, the
// helpers every control shares, and the registration of the system classes
// (LISTBOX and COMBOBOX have files of their own). Each control keeps its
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

DWORD Style(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)); }

void Notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (parent) SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(h)), MAKELPARAM(h, code));
}

HBRUSH CtlColor(HWND h, HDC hdc, int type) {
  HWND parent = GetParent(h);
  HBRUSH b =
      parent ? HBRUSH(SendMessage(parent, WM_CTLCOLOR, WPARAM(hdc), MAKELPARAM(h, type))) : 0;
  if (!b) b = HBRUSH((type == CTLCOLOR_BTN ? COLOR_BTNFACE : COLOR_WINDOW) + 1);
  return b;
}

void SelectFont(HDC dc, HFONT f) { SelectObject(dc, f ? HGDIOBJ(f) : GetStockObject(SYSTEM_FONT)); }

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

void Shift(RECT* r, int dx, int dy) {
  r->left = int16_t(r->left + dx);
  r->right = int16_t(r->right + dx);
  r->top = int16_t(r->top + dy);
  r->bottom = int16_t(r->bottom + dy);
}
void Grow(RECT* r, int d) {
  r->left = int16_t(r->left - d);
  r->top = int16_t(r->top - d);
  r->right = int16_t(r->right + d);
  r->bottom = int16_t(r->bottom + d);
}

}  // namespace

void FrameBox(HDC hdc, const RECT& r, int color) { FrameRect(hdc, &r, HBRUSH(color + 1)); }

// WM_PAINT for a control whose painting is one function.
LRESULT PaintWith(HWND h, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(h, &ps);
  paint(h, hdc);
  EndPaint(h, &ps);
  return 0;
}

// WM_SETFONT: keeps the font and redraws when lParam asks.
LRESULT StoreFont(HWND h, HFONT* slot, WPARAM wParam, LPARAM lParam) {
  *slot = HFONT(wParam);
  if (lParam) InvalidateRect(h, nullptr, TRUE);
  return 0;
}

// A string argument of a message, bounded; empty for null.
std::string TextArg(LPARAM lParam) {
  const char* t = reinterpret_cast<const char*>(lParam);
  return t ? std::string(t, strnlen(t, 65535)) : std::string();
}

// WM_GETTEXT from a control's own copy of its text.
LRESULT CopyText(const std::string& t, WPARAM wParam, LPARAM lParam) {
  char* buf = reinterpret_cast<char*>(lParam);
  if (!buf || wParam == 0) return 0;
  size_t n = std::min(t.size(), size_t(wParam - 1));
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return LRESULT(n);
}

// Whether a mouse message's point lies in the client area.
bool InClient(HWND h, LPARAM lParam) {
  RECT rc;
  GetClientRect(h, &rc);
  POINT p = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  return p.x >= rc.left && p.x < rc.right && p.y >= rc.top && p.y < rc.bottom;
}

namespace {

// ---- BUTTON --------------------------------------------------------------------------
struct ButtonState {
  UINT check = 0;
  bool pushed = false;
  bool focus = false;
  bool tracking = false;
  HFONT font = 0;
};
std::map<HWND, ButtonState> g_buttons;

UINT ButtonType(HWND h) { return UINT(Style(h) & 0x0F); }
bool IsCheckType(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE ||
         t == BS_AUTO3STATE || t == BS_AUTORADIOBUTTON;
}

void ButtonClick(HWND h) {
  ButtonState& s = g_buttons[h];
  UINT t = ButtonType(h);
  if (t == BS_AUTOCHECKBOX) {
    s.check = s.check ? 0 : 1;
  } else if (t == BS_AUTO3STATE) {
    s.check = (s.check + 1) % 3;
  } else if (t == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(h);
    // Uncheck the other auto radio buttons of the group.
    HWND c = h;
    for (int k = 0; k < 256; ++k) {
      c = GetNextDlgGroupItem(parent, c, FALSE);
      if (!c || c == h) break;
      if (ButtonType(c) == BS_AUTORADIOBUTTON) SendMessage(c, BM_SETCHECK, 0, 0);
    }
    s.check = 1;
    SetWindowLong(h, GWL_STYLE, LPARAM(Style(h) | WS_TABSTOP));
  }
  InvalidateRect(h, nullptr, FALSE);
  Notify(h, BN_CLICKED);
}

void PaintButton(HWND h, HDC hdc) {
  ButtonState& s = g_buttons[h];
  RECT rc;
  GetClientRect(h, &rc);
  UINT t = ButtonType(h);
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_BTN);
  if (t == BS_OWNERDRAW) {
    OwnerDraw(h, ODT_BUTTON, 0, ODA_DRAWENTIRE,
              UINT((s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(h) ? 0 : ODS_DISABLED)),
              hdc, rc, 0);
    return;
  }
  std::string text(256, '\0');
  text.resize(size_t(std::max(0, GetWindowText(h, text.data(), 256))));
  SelectFont(hdc, s.font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON) {
    FillRect(hdc, &rc, HBRUSH(COLOR_BTNFACE + 1));
    FrameBox(hdc, rc, COLOR_WINDOWFRAME);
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
    RECT fr = {rc.left, int16_t(rc.top + th / 2), rc.right, rc.bottom};
    FrameBox(hdc, fr, COLOR_WINDOWFRAME);
    RECT tr = {int16_t(rc.left + 8), rc.top, rc.right, int16_t(rc.top + th)};
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    DrawText(hdc, text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE);
    return;
  }
  FillRect(hdc, &rc, br);
  int box = 12;
  int top = rc.top + (rc.bottom - rc.top - box) / 2;
  bool left = Style(h) & BS_LEFTTEXT;
  int bx = left ? rc.right - box : rc.left;
  RECT b = {int16_t(bx), int16_t(top), int16_t(bx + box), int16_t(top + box)};
  bool radio = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
  HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  if (radio) {
    Ellipse(hdc, b.left, b.top, b.right, b.bottom);
    if (s.check) {
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      Ellipse(hdc, b.left + 3, b.top + 3, b.right - 3, b.bottom - 3);
    }
  } else {
    Rectangle(hdc, b.left, b.top, b.right, b.bottom);
    if (s.check == 2) {
      RECT g = {int16_t(b.left + 2), int16_t(b.top + 2), int16_t(b.right - 2),
                int16_t(b.bottom - 2)};
      FillRect(hdc, &g, HBRUSH(COLOR_GRAYTEXT + 1));
    } else if (s.check) {
      MoveTo(hdc, b.left, b.top);
      LineTo(hdc, b.right, b.bottom);
      MoveTo(hdc, b.right - 1, b.top);
      LineTo(hdc, b.left - 1, b.bottom);
    }
  }
  SelectObject(hdc, oldBrush);
  RECT tr = rc;
  if (left)
    tr.right = int16_t(bx - 4);
  else
    tr.left = int16_t(bx + box + 4);
  DrawText(hdc, text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (s.focus) {
    RECT f = tr;
    DrawText(hdc, text.c_str(), -1, &f, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_CALCRECT);
    int16_t dy = int16_t((tr.bottom - tr.top - (f.bottom - f.top)) / 2);
    Shift(&f, 0, dy);
    Grow(&f, 1);
    DrawFocusRect(hdc, &f);
  }
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_buttons[h] = ButtonState();
      return 0;
    case WM_NCDESTROY:
      g_buttons.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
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
      UINT v = wParam > 2 ? 1 : wParam;
      if (v == 2 && t != BS_3STATE && t != BS_AUTO3STATE) v = 1;
      ButtonState& s = g_buttons[h];
      if (s.check != v) {
        s.check = v;
        InvalidateRect(h, nullptr, FALSE);
      }
      if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
        DWORD st = Style(h);
        SetWindowLong(h, GWL_STYLE, LPARAM(v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP)));
      }
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState& s = g_buttons[h];
      return LRESULT(s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0));
    }
    case BM_SETSTATE: {
      ButtonState& s = g_buttons[h];
      if (s.pushed != (wParam != 0)) {
        s.pushed = wParam != 0;
        InvalidateRect(h, nullptr, FALSE);
        Notify(h, s.pushed ? BN_HILITE : BN_UNHILITE);
      }
      return 0;
    }
    case BM_SETSTYLE:
      SetWindowLong(h, GWL_STYLE, LPARAM((Style(h) & ~0x0FuL) | (wParam & 0x0F)));
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (ButtonType(h) == BS_GROUPBOX) return 0;
      ButtonState& s = g_buttons[h];
      s.tracking = true;
      s.pushed = true;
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
      s.tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      bool in = InClient(h, lParam);
      s.pushed = false;
      InvalidateRect(h, nullptr, FALSE);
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
      if (s.pushed && !s.tracking) s.pushed = false;
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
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
      LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      return StoreFont(h, &g_buttons[h].font, wParam, lParam);
    case WM_GETFONT:
      return g_buttons[h].font;
    case WM_ERASEBKGND:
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
      if (type == SS_ICON) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        HICON icon = 0;
        if (cs && cs->lpszName && *cs->lpszName) {
          icon = LoadIcon(cs->hInstance, cs->lpszName);
          if (!icon) icon = LoadIcon(0, cs->lpszName);
        }
        g_statics[h].icon = icon;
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
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      StaticState& s = g_statics[h];
      switch (type) {
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT: {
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
          if (!IsWindowEnabled(h)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
          UINT fmt = DT_EXPANDTABS | ((Style(h) & SS_NOPREFIX) ? DT_NOPREFIX : 0);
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
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- EDIT ----------------------------------------------------------------------------------
struct EditState {
  std::string text;
  size_t anchor = 0, caret = 0;
  size_t limit = 30000;
  bool modified = false;
  bool focus = false;
  HFONT font = 0;
  char password = '*';
  size_t firstLine = 0;  // multi-line: first visible line
  size_t scrollX = 0;    // single-line: first visible char
  bool inCombo = false;
  bool tracking = false;
};
std::map<HWND, EditState> g_edits;

bool Multi(HWND h) { return Style(h) & ES_MULTILINE; }

// A single-line edit keeps its text up to the first line end.
void CutAtLineEnd(std::string* t) {
  size_t cut = t->find_first_of("\r\n");
  if (cut != std::string::npos) t->resize(cut);
}

// Line starts of a multi-line text (lines end at "\r\n").
std::vector<size_t> LineStarts(const std::string& t) {
  std::vector<size_t> v{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '\r' && t[i + 1] == '\n') v.push_back(i + 2);
  return v;
}
size_t LineOf(const std::vector<size_t>& starts, size_t pos) {
  size_t l = 0;
  while (l + 1 < starts.size() && starts[l + 1] <= pos) ++l;
  return l;
}
size_t LineLen(const std::string& t, const std::vector<size_t>& starts, size_t line) {
  size_t end = line + 1 < starts.size() ? starts[line + 1] - 2 : t.size();
  return end - starts[line];
}

std::string Shown(HWND h, const EditState& s, const std::string& t) {
  if ((Style(h) & ES_PASSWORD) && !Multi(h)) return std::string(t.size(), s.password);
  return t;
}

void EditChanged(HWND h) {
  EditState& s = g_edits[h];
  s.modified = true;
  // The window's own text follows, for readers that do not send WM_GETTEXT.
  DefWindowProc(h, WM_SETTEXT, 0, LPARAM(s.text.c_str()));
  Notify(h, EN_UPDATE);
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_CHANGE);
}

void EditCaret(HWND h);

// Replaces the selection by `ins` (already filtered); false when the limit
// or the control's width (single-line without ES_AUTOHSCROLL) refuses it.
bool EditReplace(HWND h, std::string ins) {
  EditState& s = g_edits[h];
  DWORD st = Style(h);
  size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  if (st & ES_UPPERCASE) AnsiUpperBuff(ins.data(), UINT(ins.size()));
  if (st & ES_LOWERCASE) AnsiLowerBuff(ins.data(), UINT(ins.size()));
  if (!Multi(h)) CutAtLineEnd(&ins);
  size_t room = s.limit > s.text.size() - (b - a) ? s.limit - (s.text.size() - (b - a)) : 0;
  bool full = false;
  if (ins.size() > room) {
    ins.resize(room);
    full = true;
  }
  if (!Multi(h) && !(st & ES_AUTOHSCROLL) && !ins.empty()) {
    RECT rc;
    GetClientRect(h, &rc);
    FontDC m(h, s.font);
    std::string next = s.text.substr(0, a) + ins + s.text.substr(b);
    while (!ins.empty() && m.Width(Shown(h, s, next)) > rc.right - rc.left - 2) {
      ins.pop_back();
      next = s.text.substr(0, a) + ins + s.text.substr(b);
      full = true;
    }
  }
  if (full) Notify(h, EN_MAXTEXT);
  if (ins.empty() && a == b) return !full;
  s.text = s.text.substr(0, a) + ins + s.text.substr(b);
  s.anchor = s.caret = a + ins.size();
  EditChanged(h);
  EditCaret(h);
  return !full;
}

size_t PrevPos(const std::string& t, size_t p) {
  if (p >= 2 && t[p - 2] == '\r' && t[p - 1] == '\n') return p - 2;
  return p ? p - 1 : 0;
}
size_t NextPos(const std::string& t, size_t p) {
  if (p + 1 < t.size() && t[p] == '\r' && t[p + 1] == '\n') return p + 2;
  return std::min(t.size(), p + 1);
}

int LineHeight(HWND h) {
  FontDC m(h, g_edits[h].font);
  return m.Height();
}

// Keeps the caret visible and places the system caret.
void EditCaret(HWND h) {
  EditState& s = g_edits[h];
  FontDC m(h, s.font);
  RECT rc;
  GetClientRect(h, &rc);
  int lh = m.Height();
  int x = 0, y = 0;
  if (Multi(h)) {
    auto starts = LineStarts(s.text);
    size_t line = LineOf(starts, s.caret);
    int visible = std::max(1, (rc.bottom - rc.top) / lh);
    if (line < s.firstLine) s.firstLine = line;
    if (line >= s.firstLine + size_t(visible)) s.firstLine = line - size_t(visible) + 1;
    x = 1 + m.Width(s.text.substr(starts[line], s.caret - starts[line]));
    y = int(line - s.firstLine) * lh;
  } else {
    if (s.caret < s.scrollX) s.scrollX = s.caret;
    std::string shown = Shown(h, s, s.text);
    while (s.scrollX < s.caret &&
           m.Width(shown.substr(s.scrollX, s.caret - s.scrollX)) > rc.right - rc.left - 2)
      ++s.scrollX;
    x = 1 + m.Width(shown.substr(s.scrollX, s.caret - s.scrollX));
  }
  if (s.focus) SetCaretPos(x, y);
}

size_t EditPosFromPoint(HWND h, int x, int y) {
  EditState& s = g_edits[h];
  FontDC m(h, s.font);
  size_t start = 0, len = 0;
  std::string line;
  if (Multi(h)) {
    auto starts = LineStarts(s.text);
    size_t l = s.firstLine + size_t(std::max(0, y) / std::max(1, m.Height()));
    l = std::min(l, starts.size() - 1);
    start = starts[l];
    len = LineLen(s.text, starts, l);
    line = s.text.substr(start, len);
  } else {
    start = s.scrollX;
    line = Shown(h, s, s.text).substr(s.scrollX);
    len = line.size();
  }
  size_t best = 0;
  for (size_t k = 0; k <= len; ++k) {
    int w = 1 + m.Width(line.substr(0, k));
    if (w <= x) best = k;
    if (w > x) {
      int prev = 1 + m.Width(line.substr(0, best));
      if (x - prev > w - x) best = k;
      break;
    }
  }
  return start + best;
}

void PaintEdit(HWND h, HDC hdc) {
  EditState& s = g_edits[h];
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_EDIT);
  FillRect(hdc, &rc, br);
  SelectFont(hdc, s.font);
  TEXTMETRIC tm{};
  GetTextMetrics(hdc, &tm);
  int lh = tm.tmHeight > 0 ? tm.tmHeight : 16;
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
  bool showSel = a != b && (s.focus || (Style(h) & ES_NOHIDESEL));
  auto drawRun = [&](int y, const std::string& shown, size_t start, size_t from) {
    // shown = visible text of a line starting at text offset `start`,
    // drawn from character `from` of it.
    int x = 1;
    for (size_t k = from; k < shown.size(); ++k) {
      std::string ch(1, shown[k]);
      int w = int(LOWORD(GetTextExtent(hdc, ch.c_str(), 1)));
      bool sel = showSel && start + k >= a && start + k < b;
      if (sel) {
        RECT r = {int16_t(x), int16_t(y), int16_t(x + w), int16_t(y + lh)};
        FillRect(hdc, &r, HBRUSH(COLOR_HIGHLIGHT + 1));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      if (shown[k] != '\t') TextOut(hdc, x, y, ch.c_str(), 1);
      if (sel) SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
      x += w;
      if (x > rc.right) break;
    }
  };
  if (Multi(h)) {
    auto starts = LineStarts(s.text);
    for (size_t l = s.firstLine; l < starts.size(); ++l) {
      int y = int(l - s.firstLine) * lh;
      if (y > rc.bottom) break;
      drawRun(y, s.text.substr(starts[l], LineLen(s.text, starts, l)), starts[l], 0);
    }
  } else {
    drawRun(0, Shown(h, s, s.text), 0, s.scrollX);
  }
}

void EditKey(HWND h, WPARAM vk) {
  EditState& s = g_edits[h];
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  auto starts = LineStarts(s.text);
  size_t line = LineOf(starts, s.caret);
  size_t p = s.caret;
  switch (vk) {
    case VK_LEFT:
      if (!shift && s.anchor != s.caret)
        p = std::min(s.anchor, s.caret);
      else
        p = PrevPos(s.text, p);
      break;
    case VK_RIGHT:
      if (!shift && s.anchor != s.caret)
        p = std::max(s.anchor, s.caret);
      else
        p = NextPos(s.text, p);
      break;
    case VK_HOME:
      p = (ctrl || !Multi(h)) ? 0 : starts[line];
      break;
    case VK_END:
      p = (ctrl || !Multi(h)) ? s.text.size() : starts[line] + LineLen(s.text, starts, line);
      break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) {
        // Single-line: up/down act as left/right.
        p = vk == VK_UP ? PrevPos(s.text, p) : NextPos(s.text, p);
        break;
      }
      size_t col = p - starts[line];
      if (vk == VK_UP && line == 0) break;
      if (vk == VK_DOWN && line + 1 >= starts.size()) break;
      size_t nl = vk == VK_UP ? line - 1 : line + 1;
      p = starts[nl] + std::min(col, LineLen(s.text, starts, nl));
      break;
    }
    case VK_DELETE:
      if (Style(h) & ES_READONLY) {
        MessageBeep(0);
        return;
      }
      if (s.anchor == s.caret) s.caret = NextPos(s.text, s.caret);
      if (s.anchor != s.caret) EditReplace(h, "");
      return;
    default:
      return;
  }
  s.caret = p;
  if (!shift) s.anchor = p;
  EditCaret(h);
  InvalidateRect(h, nullptr, TRUE);
}

void EditChar(HWND h, WPARAM ch) {
  EditState& s = g_edits[h];
  if (GetKeyState(VK_CONTROL) < 0 && ch < 32 && ch != '\r' && ch != '\b') return;
  if (Style(h) & ES_READONLY) {
    MessageBeep(0);
    return;
  }
  if (ch == '\b') {
    if (s.anchor == s.caret) s.anchor = PrevPos(s.text, s.caret);
    if (s.anchor != s.caret) EditReplace(h, "");
    return;
  }
  if (ch == '\r' || ch == '\n') {
    if (Multi(h)) EditReplace(h, "\r\n");
    return;
  }
  if (ch == '\t' && !Multi(h)) return;
  if (ch < 32 && ch != '\t') return;
  EditReplace(h, std::string(1, char(ch)));
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      EditState s;
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) s.text.assign(cs->lpszName, strnlen(cs->lpszName, 65535));
      if (!(Style(h) & ES_MULTILINE)) CutAtLineEnd(&s.text);
      g_edits[h] = s;
      return 0;
    }
    case WM_NCDESTROY:
      g_edits.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(h) && (Style(h) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      EditState& s = g_edits[h];
      s.text = TextArg(lParam);
      if (!Multi(h)) CutAtLineEnd(&s.text);
      s.anchor = s.caret = 0;
      s.scrollX = s.firstLine = 0;
      DefWindowProc(h, msg, wParam, LPARAM(s.text.c_str()));
      Notify(h, EN_UPDATE);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_CHANGE);
      EditCaret(h);
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyText(g_edits[h].text, wParam, lParam);
    case WM_GETTEXTLENGTH:
      return LRESULT(g_edits[h].text.size());
    case WM_CHAR:
      EditChar(h, wParam);
      return 0;
    case WM_KEYDOWN:
      if (g_edits[h].inCombo && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4)) {
        SendMessage(GetParent(h), WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if (Multi(h) && !(Style(h) & ES_WANTRETURN) && wParam == VK_ESCAPE) {
        PostMessage(GetParent(h), WM_CLOSE, 0, 0);
        return 0;
      }
      EditKey(h, wParam);
      return 0;
    case EM_GETSEL: {
      EditState& s = g_edits[h];
      return MAKELRESULT(std::min(s.anchor, s.caret), std::max(s.anchor, s.caret));
    }
    case EM_SETSEL: {
      EditState& s = g_edits[h];
      WORD a = LOWORD(lParam), b = HIWORD(lParam);
      if (a == 0xFFFF) {
        s.anchor = s.caret;
      } else {
        size_t len = s.text.size();
        size_t start = std::min<size_t>(a, len);
        size_t end = b == 0xFFFF ? len : std::min<size_t>(b, len);
        s.anchor = start;
        s.caret = end;
      }
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_REPLACESEL:
      EditReplace(h, TextArg(lParam));
      return 0;
    case EM_LIMITTEXT: {
      size_t lim = wParam ? wParam : 65535;
      g_edits[h].limit = lim;
      return 0;
    }
    case EM_GETLINECOUNT:
      return Multi(h) ? LRESULT(LineStarts(g_edits[h].text).size()) : 1;
    case EM_LINEINDEX: {
      EditState& s = g_edits[h];
      auto starts = LineStarts(s.text);
      size_t line = wParam == 0xFFFF ? LineOf(starts, s.caret) : wParam;
      if (!Multi(h)) return line == 0 ? 0 : -1;
      return line < starts.size() ? LRESULT(starts[line]) : -1;
    }
    case EM_LINEFROMCHAR: {
      EditState& s = g_edits[h];
      if (!Multi(h)) return 0;
      auto starts = LineStarts(s.text);
      size_t pos = wParam == 0xFFFF ? std::min(s.anchor, s.caret) : wParam;
      return LRESULT(LineOf(starts, std::min(pos, s.text.size())));
    }
    case EM_LINELENGTH: {
      EditState& s = g_edits[h];
      if (!Multi(h)) return LRESULT(s.text.size());
      auto starts = LineStarts(s.text);
      if (wParam == 0xFFFF) {
        // Unselected characters on the lines of the selection.
        size_t a = std::min(s.anchor, s.caret), b = std::max(s.anchor, s.caret);
        size_t la = LineOf(starts, a), lb = LineOf(starts, b);
        size_t endB = starts[lb] + LineLen(s.text, starts, lb);
        return LRESULT((a - starts[la]) + (endB - b));
      }
      return LRESULT(
          LineLen(s.text, starts, LineOf(starts, std::min<size_t>(wParam, s.text.size()))));
    }
    case EM_GETLINE: {
      EditState& s = g_edits[h];
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      WORD max;
      std::memcpy(&max, buf, 2);
      auto starts = LineStarts(s.text);
      size_t line = Multi(h) ? wParam : 0;
      if (line >= starts.size()) return 0;
      size_t n = std::min<size_t>(LineLen(s.text, starts, line), max);
      std::memcpy(buf, s.text.data() + starts[line], n);
      return LRESULT(n);
    }
    case EM_GETMODIFY:
      return g_edits[h].modified;
    case EM_SETMODIFY:
      g_edits[h].modified = wParam != 0;
      return 0;
    case EM_SETREADONLY: {
      DWORD st = Style(h);
      SetWindowLong(h, GWL_STYLE, LPARAM(wParam ? (st | ES_READONLY) : (st & ~ES_READONLY)));
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      g_edits[h].password = char(wParam ? wParam : '*');
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return uint8_t(g_edits[h].password);
    case EM_GETFIRSTVISIBLELINE:
      return Multi(h) ? LRESULT(g_edits[h].firstLine) : 0;
    case EM_LINESCROLL: {
      EditState& s = g_edits[h];
      int lines = int16_t(LOWORD(lParam));
      long n = long(s.firstLine) + lines;
      long maxLine = long(LineStarts(s.text).size()) - 1;
      s.firstLine = size_t(std::clamp(n, 0L, std::max(0L, maxLine)));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETRECT:
      if (lParam) GetClientRect(h, reinterpret_cast<RECT*>(lParam));
      return 0;
    case EM_CANUNDO:
    case EM_UNDO:
      return FALSE;
    case EM_EMPTYUNDOBUFFER:
    case EM_FMTLINES:
    case EM_SETTABSTOPS:
      return TRUE;
    case WM_CLEAR:
      if (!(Style(h) & ES_READONLY)) EditReplace(h, "");
      return 0;
    case WM_SETFOCUS: {
      EditState& s = g_edits[h];
      s.focus = true;
      CreateCaret(h, 0, 1, LineHeight(h));
      EditCaret(h);
      ShowCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS: {
      g_edits[h].focus = false;
      DestroyCaret();
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      EditState& s = g_edits[h];
      size_t p = EditPosFromPoint(h, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      s.caret = p;
      if (!(wParam & MK_SHIFT)) s.anchor = p;
      s.tracking = true;
      SetCapture(h);
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      EditState& s = g_edits[h];
      if (!s.tracking) return 0;
      s.caret = EditPosFromPoint(h, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      EditCaret(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONUP:
      if (g_edits[h].tracking) {
        g_edits[h].tracking = false;
        if (GetCapture() == h) ReleaseCapture();
      }
      return 0;
    case WM_SETFONT:
      return StoreFont(h, &g_edits[h].font, wParam, lParam);
    case WM_GETFONT:
      return g_edits[h].font;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(h, PaintEdit);
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- SCROLLBAR ---------------------------------------------------------------------------------
void ScrollNotify(HWND h, int code) {
  HWND parent = GetParent(h);
  UINT msg = (Style(h) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  int pos = GetScrollPos(h, SB_CTL);
  if (parent) SendMessage(parent, msg, WPARAM(code), MAKELPARAM(pos, h));
}

LRESULT CALLBACK ScrollProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  bool vert = Style(h) & SBS_VERT;
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT rc;
      GetClientRect(h, &rc);
      int len = vert ? rc.bottom : rc.right;
      int at = vert ? int16_t(HIWORD(lParam)) : int16_t(LOWORD(lParam));
      int arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
      int16_t mn = 0, mx = 0;
      GetScrollRange(h, SB_CTL, &mn, &mx);
      int pos = GetScrollPos(h, SB_CTL);
      int track = std::max(1, len - 2 * arrow);
      int thumb = arrow + (mx > mn ? (pos - mn) * (track - arrow) / (mx - mn) : 0);
      int code = at < arrow            ? SB_LINEUP
                 : at >= len - arrow   ? SB_LINEDOWN
                 : at < thumb          ? SB_PAGEUP
                 : at >= thumb + arrow ? SB_PAGEDOWN
                                       : -1;
      if (code >= 0) ScrollNotify(h, code);
      ScrollNotify(h, SB_ENDSCROLL);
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
      if (code >= 0) {
        ScrollNotify(h, code);
        ScrollNotify(h, SB_ENDSCROLL);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(h, &ps);
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(hdc, &rc, CtlColor(h, hdc, CTLCOLOR_SCROLLBAR));
      FrameBox(hdc, rc, COLOR_WINDOWFRAME);
      int16_t mn = 0, mx = 0;
      GetScrollRange(h, SB_CTL, &mn, &mx);
      int pos = GetScrollPos(h, SB_CTL);
      int len = vert ? rc.bottom : rc.right;
      int arrow = vert ? GetSystemMetrics(SM_CYVSCROLL) : GetSystemMetrics(SM_CXHSCROLL);
      int track = std::max(1, len - 3 * arrow);
      int thumb = arrow + (mx > mn ? (pos - mn) * track / (mx - mn) : 0);
      RECT a1 = vert ? RECT{0, 0, rc.right, int16_t(arrow)} : RECT{0, 0, int16_t(arrow), rc.bottom};
      RECT a2 = vert ? RECT{0, int16_t(len - arrow), rc.right, rc.bottom}
                     : RECT{int16_t(len - arrow), 0, rc.right, rc.bottom};
      RECT t = vert ? RECT{0, int16_t(thumb), rc.right, int16_t(thumb + arrow)}
                    : RECT{int16_t(thumb), 0, int16_t(thumb + arrow), rc.bottom};
      for (const RECT* r : {&a1, &a2, &t}) {
        FillRect(hdc, r, HBRUSH(COLOR_BTNFACE + 1));
        FrameBox(hdc, *r, COLOR_WINDOWFRAME);
      }
      EndPaint(h, &ps);
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

bool g_registered = false;

void Register(const char* name, WNDPROC proc, UINT style, int extra, int background) {
  WNDCLASS probe;
  if (GetClassInfo(0, name, &probe)) return;
  WNDCLASS wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = int16_t(extra);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background ? HBRUSH(background) : 0;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void MarkComboEdit(HWND edit) { g_edits[edit].inCombo = true; }

}  // namespace win16::res::ctl

namespace win16::res {

void RegisterSystemClasses() {
  using namespace ctl;
  // user may call this while it sets up its own built-in classes.
  static bool busy = false;
  if (busy) return;
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } guard;
  // Cheap re-check: another session in the process may have torn them down.
  if (g_registered) {
    WNDCLASS probe;
    if (GetClassInfo(0, "#32770", &probe)) return;
  }
  Register("#32770", DefDlgProc, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, COLOR_WINDOW + 1);
  Register("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, 0);
  Register("STATIC", StaticProc, CS_PARENTDC, 0, 0);
  Register("EDIT", EditProc, CS_DBLCLKS, 0, 0);
  Register("LISTBOX", ListProc, CS_DBLCLKS, 0, 0);
  Register("COMBOBOX", ComboProc, CS_DBLCLKS | CS_PARENTDC, 0, 0);
  Register("SCROLLBAR", ScrollProc, 0, 0, 0);
  g_registered = true;
}

}  // namespace win16::res