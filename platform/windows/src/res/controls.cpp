// The standard control classes: BUTTON, STATIC, EDIT, LISTBOX, COMBOBOX and
// SCROLLBAR, and the registration of the system classes. Each control keeps
// its state in a table keyed by its window; the state goes at WM_NCDESTROY.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal/hooks.h"
#include "res/res_internal.h"
#include "windows.h"

namespace win16::res {
namespace {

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

// A DC with the control's font selected; released on scope exit.
struct FontDC {
  HWND hwnd;
  HDC dc;
  HGDIOBJ old;
  FontDC(HWND h, HFONT f) : hwnd(h), dc(GetDC(h)) {
    old = SelectObject(dc, f ? HGDIOBJ(f) : GetStockObject(SYSTEM_FONT));
  }
  ~FontDC() {
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  int Width(const std::string& s) const {
    return s.empty() ? 0 : int(LOWORD(GetTextExtent(dc, s.c_str(), int(s.size()))));
  }
  int Height() const {
    TEXTMETRIC tm{};
    return GetTextMetrics(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 16;
  }
};

void SelectFont(HDC dc, HFONT f) { SelectObject(dc, f ? HGDIOBJ(f) : GetStockObject(SYSTEM_FONT)); }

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
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = UINT(GetDlgCtrlID(h));
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = UINT((s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(h) ? 0 : ODS_DISABLED));
    di.hwndItem = h;
    di.hDC = hdc;
    di.rcItem = rc;
    SendMessage(GetParent(h), WM_DRAWITEM, WPARAM(di.CtlID), LPARAM(&di));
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
  FillRect(hdc, &rc, br);
  if (t == BS_GROUPBOX) {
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

// ---- LISTBOX ---------------------------------------------------------------------------------
struct LbItem {
  std::string text;
  LPARAM data = 0;
  bool sel = false;
};
struct ListState {
  std::vector<LbItem> items;
  int cur = -1;     // selection (single) or caret (multiple)
  int anchor = -1;  // extended selection anchor
  int top = 0;
  int itemHeight = 0;
  HFONT font = 0;
  bool focus = false;
  bool tracking = false;
};
std::map<HWND, ListState> g_lists;

bool HasStrings(HWND h) {
  DWORD st = Style(h);
  return !(st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (st & LBS_HASSTRINGS);
}
bool MultiSel(HWND h) { return Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

int ItemHeightOf(HWND h) {
  ListState& s = g_lists[h];
  if (s.itemHeight > 0) return s.itemHeight;
  FontDC m(h, s.font);
  return m.Height();
}
int VisibleCount(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, (rc.bottom - rc.top) / std::max(1, ItemHeightOf(h)));
}

void ListScrollBar(HWND h) {
  if (!(Style(h) & WS_VSCROLL)) return;
  ListState& s = g_lists[h];
  int maxTop = std::max(0, int(s.items.size()) - VisibleCount(h));
  SetScrollRange(h, SB_VERT, 0, maxTop, FALSE);
  SetScrollPos(h, SB_VERT, s.top, TRUE);
}

void EnsureVisible(HWND h, int index) {
  ListState& s = g_lists[h];
  if (index < 0) return;
  int vis = VisibleCount(h);
  if (index < s.top) s.top = index;
  if (index >= s.top + vis) s.top = index - vis + 1;
  s.top = std::max(0, s.top);
  ListScrollBar(h);
}

void ListRedraw(HWND h) {
  if (!(Style(h) & LBS_NOREDRAW)) InvalidateRect(h, nullptr, TRUE);
}

int FindItem(HWND h, int start, const std::string& key, bool exact, LPARAM data) {
  ListState& s = g_lists[h];
  int n = int(s.items.size());
  if (n == 0) return LB_ERR;
  if (start < -1 || start >= n) start = -1;
  bool strings = HasStrings(h);
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const LbItem& it = s.items[size_t(i)];
    if (!strings) {
      if (it.data == data) return i;
      continue;
    }
    if (exact) {
      if (lstrcmpi(it.text.c_str(), key.c_str()) == 0) return i;
    } else if (it.text.size() >= key.size() &&
               lstrcmpi(it.text.substr(0, key.size()).c_str(), key.c_str()) == 0) {
      return i;
    }
  }
  return LB_ERR;
}

int InsertItem(HWND h, int index, LPARAM lParam, bool sorted) {
  ListState& s = g_lists[h];
  LbItem it;
  if (HasStrings(h)) {
    it.text = TextArg(lParam);
  } else {
    it.data = lParam;
  }
  if (s.items.size() >= 32767) return LB_ERRSPACE;
  int n = int(s.items.size());
  if (sorted && HasStrings(h)) {
    index = 0;
    while (index < n && lstrcmpi(s.items[size_t(index)].text.c_str(), it.text.c_str()) <= 0)
      ++index;
  } else if (index < 0 || index > n) {
    if (index != -1 && index > n) return LB_ERR;
    index = n;
  }
  s.items.insert(s.items.begin() + index, it);
  if (s.cur >= index) ++s.cur;
  if (s.anchor >= index) ++s.anchor;
  ListScrollBar(h);
  ListRedraw(h);
  return index;
}

void SelectOnly(HWND h, int index) {
  ListState& s = g_lists[h];
  for (auto& it : s.items) it.sel = false;
  if (index >= 0 && size_t(index) < s.items.size()) s.items[size_t(index)].sel = true;
  s.cur = index;
}

void ListNotify(HWND h, UINT code) {
  if (Style(h) & LBS_NOTIFY) Notify(h, code);
}

// A user selection (mouse or key) at index, with shift/ctrl as given.
void UserSelect(HWND h, int index, bool shift, bool ctrl, bool toggle) {
  ListState& s = g_lists[h];
  if (index < 0 || size_t(index) >= s.items.size()) return;
  DWORD st = Style(h);
  if (st & LBS_MULTIPLESEL) {
    if (toggle) s.items[size_t(index)].sel = !s.items[size_t(index)].sel;
    s.cur = index;
  } else if (st & LBS_EXTENDEDSEL) {
    if (shift && s.anchor >= 0) {
      if (!ctrl)
        for (auto& it : s.items) it.sel = false;
      int a = std::min(s.anchor, index), b = std::max(s.anchor, index);
      for (int i = a; i <= b; ++i) s.items[size_t(i)].sel = true;
    } else if (ctrl) {
      if (toggle) s.items[size_t(index)].sel = !s.items[size_t(index)].sel;
      s.anchor = index;
    } else {
      SelectOnly(h, index);
      s.anchor = index;
    }
    s.cur = index;
  } else {
    SelectOnly(h, index);
  }
  EnsureVisible(h, index);
  ListRedraw(h);
  ListNotify(h, LBN_SELCHANGE);
}

void PaintList(HWND h, HDC hdc) {
  ListState& s = g_lists[h];
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_LISTBOX);
  FillRect(hdc, &rc, br);
  SelectFont(hdc, s.font);
  SetBkMode(hdc, TRANSPARENT);
  int ih = ItemHeightOf(h);
  bool owner = Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
  for (int i = s.top; i < int(s.items.size()); ++i) {
    int y = (i - s.top) * ih;
    if (y > rc.bottom) break;
    RECT r = {0, int16_t(y), rc.right, int16_t(y + ih)};
    const LbItem& it = s.items[size_t(i)];
    if (owner) {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_LISTBOX;
      di.CtlID = UINT(GetDlgCtrlID(h));
      di.itemID = UINT(i);
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = UINT((it.sel ? ODS_SELECTED : 0) | (s.focus && i == s.cur ? ODS_FOCUS : 0));
      di.hwndItem = h;
      di.hDC = hdc;
      di.rcItem = r;
      di.itemData = it.data;
      SendMessage(GetParent(h), WM_DRAWITEM, WPARAM(di.CtlID), LPARAM(&di));
      continue;
    }
    if (it.sel) {
      FillRect(hdc, &r, HBRUSH(COLOR_HIGHLIGHT + 1));
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    RECT tr = r;
    tr.left = int16_t(tr.left + 2);
    DrawText(hdc, it.text.c_str(), -1, &tr, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (s.focus && i == s.cur) DrawFocusRect(hdc, &r);
  }
}

int ListDir(HWND h, UINT attrs, const char* pattern) {
  if (!pattern) return LB_ERR;
  int last = LB_ERR;
  DOSFINDDATA fd;
  int want = int(attrs & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE));
  if (DosFindFirst(pattern, want, &fd) == 0) {
    do {
      std::string name(fd.name, strnlen(fd.name, sizeof fd.name));
      bool dir = fd.attrib & DDL_DIRECTORY;
      if (name == ".") continue;
      if ((attrs & DDL_EXCLUSIVE) && !(fd.attrib & want)) continue;
      if (dir && !(attrs & DDL_DIRECTORY)) continue;
      std::string shown = dir ? "[" + name + "]" : name;
      last = InsertItem(h, -1, LPARAM(shown.c_str()), (Style(h) & LBS_SORT) != 0);
    } while (DosFindNext(&fd) == 0);
    DosFindClose(&fd);
  }
  if (attrs & DDL_DRIVES) {
    for (int d = 0; d < 26; ++d) {
      if (GetDriveType(d) == 0) continue;
      std::string shown = std::string("[-") + char('a' + d) + "-]";
      last = InsertItem(h, -1, LPARAM(shown.c_str()), false);
    }
  }
  return last;
}

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_lists[h] = ListState();
      if (Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        // The owner gives the item height once (per item for variable
        // heights, which this list treats as fixed).
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = ODT_LISTBOX;
        mi.CtlID = UINT(GetDlgCtrlID(h));
        mi.itemHeight = UINT(ItemHeightOf(h));
        SendMessage(GetParent(h), WM_MEASUREITEM, WPARAM(mi.CtlID), LPARAM(&mi));
        g_lists[h].itemHeight = std::clamp(int(mi.itemHeight), 1, 255);
      }
      ListScrollBar(h);
      return 0;
    case WM_NCDESTROY:
      g_lists.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
      return InsertItem(h, -1, lParam, (Style(h) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
      return InsertItem(h, int16_t(wParam), lParam, false);
    case LB_DELETESTRING: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      s.items.erase(s.items.begin() + i);
      if (s.cur == i)
        s.cur = -1;
      else if (s.cur > i)
        --s.cur;
      if (s.anchor >= i) s.anchor = s.anchor == i ? -1 : s.anchor - 1;
      s.top = std::min(s.top, std::max(0, int(s.items.size()) - 1));
      ListScrollBar(h);
      ListRedraw(h);
      return LRESULT(s.items.size());
    }
    case LB_RESETCONTENT: {
      ListState& s = g_lists[h];
      s.items.clear();
      s.cur = s.anchor = -1;
      s.top = 0;
      ListScrollBar(h);
      ListRedraw(h);
      return 0;
    }
    case LB_GETCOUNT:
      return LRESULT(g_lists[h].items.size());
    case LB_SETCURSEL: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (MultiSel(h)) return LB_ERR;
      if (i < 0 || size_t(i) >= s.items.size()) {
        SelectOnly(h, -1);
        ListRedraw(h);
        return LB_ERR;
      }
      SelectOnly(h, i);
      EnsureVisible(h, i);
      ListRedraw(h);
      return i;
    }
    case LB_GETCURSEL: {
      ListState& s = g_lists[h];
      return s.cur >= 0 && size_t(s.cur) < s.items.size() ? s.cur : LB_ERR;
    }
    case LB_GETTEXT: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size() || !lParam) return LB_ERR;
      char* buf = reinterpret_cast<char*>(lParam);
      if (!HasStrings(h)) {
        std::memcpy(buf, &s.items[size_t(i)].data, sizeof(LPARAM));
        return sizeof(LPARAM);
      }
      const std::string& t = s.items[size_t(i)].text;
      std::memcpy(buf, t.c_str(), t.size() + 1);
      return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      return HasStrings(h) ? LRESULT(s.items[size_t(i)].text.size()) : LRESULT(sizeof(LPARAM));
    }
    case LB_SETITEMDATA: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      s.items[size_t(i)].data = lParam;
      return 0;
    }
    case LB_GETITEMDATA: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      return s.items[size_t(i)].data;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
      std::string key = HasStrings(h) ? TextArg(lParam) : std::string();
      int i = FindItem(h, int16_t(wParam), key, msg == LB_FINDSTRINGEXACT, lParam);
      if (msg == LB_SELECTSTRING && i >= 0) {
        if (MultiSel(h)) return LB_ERR;
        SelectOnly(h, i);
        EnsureVisible(h, i);
        ListRedraw(h);
      }
      return i;
    }
    case LB_SETSEL: {
      ListState& s = g_lists[h];
      if (!MultiSel(h)) return LB_ERR;
      int i = int16_t(LOWORD(lParam));
      if (i == -1) {
        for (auto& it : s.items) it.sel = wParam != 0;
      } else {
        if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
        s.items[size_t(i)].sel = wParam != 0;
        s.cur = i;
      }
      ListRedraw(h);
      return 0;
    }
    case LB_SELITEMRANGE: {
      ListState& s = g_lists[h];
      if (!MultiSel(h)) return LB_ERR;
      int a = LOWORD(lParam), b = HIWORD(lParam);
      if (a > b) std::swap(a, b);
      for (int i = a; i <= b && size_t(i) < s.items.size(); ++i)
        s.items[size_t(i)].sel = wParam != 0;
      ListRedraw(h);
      return 0;
    }
    case LB_GETSEL: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      return s.items[size_t(i)].sel ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(h)) return LB_ERR;
      ListState& s = g_lists[h];
      return LRESULT(
          std::count_if(s.items.begin(), s.items.end(), [](const LbItem& it) { return it.sel; }));
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(h)) return LB_ERR;
      ListState& s = g_lists[h];
      int16_t* out = reinterpret_cast<int16_t*>(lParam);
      if (!out) return LB_ERR;
      int n = 0;
      for (size_t i = 0; i < s.items.size() && n < int(wParam); ++i)
        if (s.items[i].sel) {
          int16_t v = int16_t(i);
          std::memcpy(out + n, &v, sizeof v);
          ++n;
        }
      return n;
    }
    case LB_SETTOPINDEX: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || (size_t(i) >= s.items.size() && !s.items.empty())) return LB_ERR;
      s.top = i;
      ListScrollBar(h);
      ListRedraw(h);
      return 0;
    }
    case LB_GETTOPINDEX:
      return g_lists[h].top;
    case LB_SETCARETINDEX: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      s.cur = i;
      EnsureVisible(h, i);
      ListRedraw(h);
      return 0;
    }
    case LB_GETCARETINDEX:
      return g_lists[h].cur;
    case LB_SETITEMHEIGHT:
      g_lists[h].itemHeight = std::clamp(int(LOWORD(lParam)), 1, 255);
      ListRedraw(h);
      return 0;
    case LB_GETITEMHEIGHT:
      return ItemHeightOf(h);
    case LB_GETITEMRECT: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (!r || i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
      RECT rc;
      GetClientRect(h, &rc);
      int ih = ItemHeightOf(h);
      *r = RECT{0, int16_t((i - s.top) * ih), rc.right, int16_t((i - s.top + 1) * ih)};
      return 0;
    }
    case LB_DIR:
      return ListDir(h, wParam, reinterpret_cast<const char*>(lParam));
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_SETHORIZONTALEXTENT:
    case LB_SETCOLUMNWIDTH:
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      ListState& s = g_lists[h];
      int i = s.top + int16_t(HIWORD(lParam)) / std::max(1, ItemHeightOf(h));
      if (i < 0 || size_t(i) >= s.items.size()) return 0;
      if (msg == WM_LBUTTONDBLCLK) {
        ListNotify(h, LBN_DBLCLK);
        return 0;
      }
      UserSelect(h, i, wParam & MK_SHIFT, wParam & MK_CONTROL, true);
      return 0;
    }
    case WM_KEYDOWN: {
      ListState& s = g_lists[h];
      int n = int(s.items.size());
      if (n == 0) return 0;
      int i = s.cur < 0 ? 0 : s.cur;
      int vis = VisibleCount(h);
      switch (wParam) {
        case VK_UP:
          i = std::max(0, s.cur < 0 ? 0 : i - 1);
          break;
        case VK_DOWN:
          i = std::min(n - 1, s.cur < 0 ? 0 : i + 1);
          break;
        case VK_PRIOR:
          i = std::max(0, i - vis + 1);
          break;
        case VK_NEXT:
          i = std::min(n - 1, i + vis - 1);
          break;
        case VK_HOME:
          i = 0;
          break;
        case VK_END:
          i = n - 1;
          break;
        case VK_SPACE:
          if (Style(h) & LBS_MULTIPLESEL) UserSelect(h, i, false, false, true);
          return 0;
        default:
          return 0;
      }
      bool shift = GetKeyState(VK_SHIFT) < 0;
      if (Style(h) & LBS_MULTIPLESEL) {
        s.cur = i;
        EnsureVisible(h, i);
        ListRedraw(h);
      } else {
        UserSelect(h, i, shift, false, false);
      }
      return 0;
    }
    case WM_CHAR: {
      ListState& s = g_lists[h];
      if (!HasStrings(h) || wParam < 32) return 0;
      int i = FindItem(h, s.cur, std::string(1, char(wParam)), false, 0);
      if (i >= 0) UserSelect(h, i, false, false, false);
      return 0;
    }
    case WM_VSCROLL: {
      ListState& s = g_lists[h];
      int maxTop = std::max(0, int(s.items.size()) - VisibleCount(h));
      int t = s.top;
      switch (wParam) {
        case SB_LINEUP:
          --t;
          break;
        case SB_LINEDOWN:
          ++t;
          break;
        case SB_PAGEUP:
          t -= VisibleCount(h);
          break;
        case SB_PAGEDOWN:
          t += VisibleCount(h);
          break;
        case SB_TOP:
          t = 0;
          break;
        case SB_BOTTOM:
          t = maxTop;
          break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
          t = int16_t(LOWORD(lParam));
          break;
        default:
          break;
      }
      s.top = std::clamp(t, 0, maxTop);
      ListScrollBar(h);
      ListRedraw(h);
      return 0;
    }
    case WM_SETFOCUS:
      g_lists[h].focus = true;
      ListRedraw(h);
      ListNotify(h, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      g_lists[h].focus = false;
      ListRedraw(h);
      ListNotify(h, LBN_KILLFOCUS);
      return 0;
    case WM_SETREDRAW: {
      DWORD st = Style(h);
      SetWindowLong(h, GWL_STYLE, LPARAM(wParam ? (st & ~LBS_NOREDRAW) : (st | LBS_NOREDRAW)));
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFONT:
      g_lists[h].font = HFONT(wParam);
      ListScrollBar(h);
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return g_lists[h].font;
    case WM_SIZE:
      ListScrollBar(h);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return PaintWith(h, PaintList);
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- COMBOBOX -----------------------------------------------------------------------------------
constexpr int kComboEditId = 1001;
constexpr int kComboListId = 1000;

struct ComboState {
  HWND edit = 0;
  HWND list = 0;
  bool dropped = false;
  int fullHeight = 0;
  int editHeight = 0;
  bool extendedUI = false;
  bool focus = false;
  HFONT font = 0;
};
std::map<HWND, ComboState> g_combos;

UINT ComboType(HWND h) { return UINT(Style(h) & 0x03); }

// The text of the list's item i; empty for no item.
std::string ListItemText(HWND list, LRESULT i) {
  std::string t;
  if (i < 0) return t;
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
  t.assign(size_t(std::max<LRESULT>(len, 0)) + 1, '\0');
  SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(t.data()));
  t.resize(size_t(std::max<LRESULT>(len, 0)));
  return t;
}

void ComboSyncEdit(HWND h) {
  ComboState& c = g_combos[h];
  LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
  if (c.edit) {
    std::string t = ListItemText(c.list, i);
    // Keep the edit's notifications quiet: this is not the user's typing.
    HWND e = c.edit;
    c.edit = 0;
    SendMessage(e, WM_SETTEXT, 0, LPARAM(t.c_str()));
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    c.edit = e;
  }
  InvalidateRect(h, nullptr, TRUE);
}

void ComboLayout(HWND h) {
  ComboState& c = g_combos[h];
  RECT rc;
  GetClientRect(h, &rc);
  int button = ComboType(h) == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL);
  if (c.edit) MoveWindow(c.edit, 0, 0, rc.right - button, c.editHeight, TRUE);
  if (c.list) {
    int top = c.editHeight + (ComboType(h) == CBS_SIMPLE ? 2 : 0);
    MoveWindow(c.list, 0, top, rc.right, std::max(0, c.fullHeight - top), TRUE);
  }
}

void ComboDrop(HWND h, bool drop) {
  ComboState& c = g_combos[h];
  if (ComboType(h) == CBS_SIMPLE || c.dropped == drop) return;
  if (drop) Notify(h, CBN_DROPDOWN);
  c.dropped = drop;
  RECT wr;
  GetWindowRect(h, &wr);
  SetWindowPos(h, drop ? HWND_TOP : 0, 0, 0, wr.right - wr.left, drop ? c.fullHeight : c.editHeight,
               SWP_NOMOVE | SWP_NOACTIVATE | (drop ? 0 : SWP_NOZORDER));
  ComboLayout(h);
  ShowWindow(c.list, drop ? SW_SHOWNA : SW_HIDE);
  if (!drop) Notify(h, CBN_CLOSEUP);
}

void ComboStep(HWND h, int dir) {
  ComboState& c = g_combos[h];
  LRESULT n = SendMessage(c.list, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
  LRESULT j = i < 0 ? 0 : std::clamp<LRESULT>(i + dir, 0, n - 1);
  if (j == i) return;
  SendMessage(c.list, LB_SETCURSEL, WPARAM(j), 0);
  ComboSyncEdit(h);
  Notify(h, CBN_SELCHANGE);
}

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      // Scroll bar styles belong to the list, not to the combo's frame.
      SetWindowLong(h, GWL_STYLE, LPARAM(Style(h) & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      ComboState c;
      c.fullHeight = cs ? cs->cy : 100;
      {
        FontDC m(h, 0);
        c.editHeight = m.Height() + 6;
      }
      UINT type = ComboType(h);
      DWORD st = Style(h);
      HINSTANCE inst = cs ? cs->hInstance : 0;
      g_combos[h] = c;
      if (type != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT |
                   ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
        HWND e = CreateWindow("EDIT", "", es, 0, 0, 10, c.editHeight, h, HMENU(kComboEditId), inst,
                              nullptr);
        g_combos[h].edit = e;
        if (e) g_edits[e].inCombo = true;
      }
      DWORD ls = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | ((st & CBS_SORT) ? LBS_SORT : 0) |
                 ((st & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0) |
                 ((st & CBS_OWNERDRAWVARIABLE) ? LBS_OWNERDRAWVARIABLE : 0) |
                 ((st & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) |
                 (type == CBS_SIMPLE ? WS_VISIBLE : 0);
      HWND l = CreateWindow("LISTBOX", "", ls, 0, c.editHeight, 10, 10, h, HMENU(kComboListId),
                            inst, nullptr);
      g_combos[h].list = l;
      if (!l) return -1;
      if (type != CBS_SIMPLE) {
        RECT wr;
        GetWindowRect(h, &wr);
        SetWindowPos(h, 0, 0, 0, wr.right - wr.left, c.editHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      ComboLayout(h);
      return 0;
    }
    case WM_NCDESTROY:
      g_combos.erase(h);
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND: {
      ComboState& c = g_combos[h];
      HWND from = HWND(LOWORD(lParam));
      UINT code = HIWORD(lParam);
      if (from && from == c.edit) {
        if (code == EN_CHANGE)
          Notify(h, CBN_EDITCHANGE);
        else if (code == EN_UPDATE)
          Notify(h, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS)
          Notify(h, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS) {
          ComboDrop(h, false);
          Notify(h, CBN_KILLFOCUS);
        }
      } else if (from && from == c.list) {
        if (code == LBN_SELCHANGE) {
          ComboSyncEdit(h);
          Notify(h, CBN_SELCHANGE);
          if (c.dropped) {
            ComboDrop(h, false);
            Notify(h, CBN_SELENDOK);
            SetFocus(c.edit ? c.edit : h);
          }
        } else if (code == LBN_DBLCLK) {
          Notify(h, CBN_DBLCLK);
        }
      }
      return 0;
    }
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      // The list's owner-draw requests go to the combo's parent as the combo's.
      HWND parent = GetParent(h);
      UINT id = UINT(GetDlgCtrlID(h));
      if (msg == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mi->CtlType = ODT_COMBOBOX;
        mi->CtlID = id;
      } else {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        di->CtlType = ODT_COMBOBOX;
        di->CtlID = id;
        di->hwndItem = h;
      }
      return parent ? SendMessage(parent, msg, WPARAM(id), lParam) : 0;
    }
    case CB_ADDSTRING:
      return SendMessage(g_combos[h].list, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
      return SendMessage(g_combos[h].list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
      return SendMessage(g_combos[h].list, LB_DELETESTRING, wParam, 0);
    case CB_RESETCONTENT: {
      ComboState& c = g_combos[h];
      SendMessage(c.list, LB_RESETCONTENT, 0, 0);
      if (c.edit) ComboSyncEdit(h);
      InvalidateRect(h, nullptr, TRUE);
      return CB_OKAY;
    }
    case CB_GETCOUNT:
      return SendMessage(g_combos[h].list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
      return SendMessage(g_combos[h].list, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
      LRESULT r = SendMessage(g_combos[h].list, LB_SETCURSEL, wParam, 0);
      ComboSyncEdit(h);
      return r;
    }
    case CB_GETLBTEXT:
      return SendMessage(g_combos[h].list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return SendMessage(g_combos[h].list, LB_GETTEXTLEN, wParam, 0);
    case CB_SETITEMDATA:
      return SendMessage(g_combos[h].list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMDATA:
      return SendMessage(g_combos[h].list, LB_GETITEMDATA, wParam, 0);
    case CB_FINDSTRING:
      return SendMessage(g_combos[h].list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
      return SendMessage(g_combos[h].list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT r = SendMessage(g_combos[h].list, LB_SELECTSTRING, wParam, lParam);
      if (r >= 0) ComboSyncEdit(h);
      return r;
    }
    case CB_DIR:
      return SendMessage(g_combos[h].list, LB_DIR, wParam, lParam);
    case CB_LIMITTEXT: {
      ComboState& c = g_combos[h];
      if (!c.edit) return CB_ERR;
      SendMessage(c.edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    }
    case CB_GETEDITSEL: {
      ComboState& c = g_combos[h];
      return c.edit ? SendMessage(c.edit, EM_GETSEL, 0, 0) : CB_ERR;
    }
    case CB_SETEDITSEL: {
      ComboState& c = g_combos[h];
      if (!c.edit) return CB_ERR;
      SendMessage(c.edit, EM_SETSEL, 0, lParam);
      return TRUE;
    }
    case CB_SHOWDROPDOWN:
      ComboDrop(h, wParam != 0);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return g_combos[h].dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return CB_ERR;
      GetWindowRect(h, r);
      r->bottom = int16_t(r->top + g_combos[h].fullHeight);
      return CB_OKAY;
    }
    case CB_SETEXTENDEDUI:
      g_combos[h].extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return g_combos[h].extendedUI;
    case CB_SETITEMHEIGHT:
      return SendMessage(g_combos[h].list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_GETITEMHEIGHT:
      return SendMessage(g_combos[h].list, LB_GETITEMHEIGHT, wParam, 0);
    case WM_SETTEXT: {
      ComboState& c = g_combos[h];
      if (c.edit) return SendMessage(c.edit, WM_SETTEXT, wParam, lParam);
      LRESULT i = SendMessage(c.list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam);
      if (i < 0) return CB_ERR;
      SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      ComboState& c = g_combos[h];
      if (c.edit) return SendMessage(c.edit, msg, wParam, lParam);
      LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
      std::string t = ListItemText(c.list, i);
      if (msg == WM_GETTEXTLENGTH) return LRESULT(t.size());
      return CopyText(t, wParam, lParam);
    }
    case WM_SETFOCUS: {
      ComboState& c = g_combos[h];
      if (c.edit) {
        SetFocus(c.edit);
        SendMessage(c.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
      } else {
        c.focus = true;
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CBN_SETFOCUS);
      }
      return 0;
    }
    case WM_KILLFOCUS: {
      ComboState& c = g_combos[h];
      if (!c.edit) {
        c.focus = false;
        ComboDrop(h, false);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      ComboState& c = g_combos[h];
      if (wParam == VK_F4 || ((wParam == VK_DOWN || wParam == VK_UP) && GetKeyState(VK_MENU) < 0)) {
        ComboDrop(h, !c.dropped);
      } else if (wParam == VK_UP || wParam == VK_DOWN) {
        ComboStep(h, wParam == VK_UP ? -1 : 1);
      } else if (wParam == VK_RETURN && c.dropped) {
        ComboDrop(h, false);
        Notify(h, CBN_SELENDOK);
      } else if (wParam == VK_ESCAPE && c.dropped) {
        ComboDrop(h, false);
        Notify(h, CBN_SELENDCANCEL);
      }
      return 0;
    }
    case WM_CHAR: {
      ComboState& c = g_combos[h];
      if (c.edit || wParam < 32) return 0;
      LRESULT cur = SendMessage(c.list, LB_GETCURSEL, 0, 0);
      char key[2] = {char(wParam), 0};
      LRESULT i = SendMessage(c.list, LB_FINDSTRING, WPARAM(cur), LPARAM(key));
      if (i >= 0 && i != cur) {
        SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
        InvalidateRect(h, nullptr, TRUE);
        Notify(h, CBN_SELCHANGE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      ComboState& c = g_combos[h];
      if (ComboType(h) == CBS_SIMPLE) return 0;
      if (!c.edit && GetFocus() != h) SetFocus(h);
      ComboDrop(h, !c.dropped);
      return 0;
    }
    case WM_SETFONT: {
      ComboState& c = g_combos[h];
      c.font = HFONT(wParam);
      if (c.edit) SendMessage(c.edit, WM_SETFONT, wParam, lParam);
      SendMessage(c.list, WM_SETFONT, wParam, lParam);
      return 0;
    }
    case WM_GETFONT:
      return g_combos[h].font;
    case WM_ENABLE: {
      ComboState& c = g_combos[h];
      if (c.edit) EnableWindow(c.edit, BOOL(wParam));
      EnableWindow(c.list, BOOL(wParam));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(h, &ps);
      ComboState& c = g_combos[h];
      RECT rc;
      GetClientRect(h, &rc);
      rc.bottom = int16_t(std::min<int>(rc.bottom, c.editHeight));
      HBRUSH br = CtlColor(h, hdc, CTLCOLOR_EDIT);
      FillRect(hdc, &rc, br);
      if (ComboType(h) != CBS_SIMPLE) {
        int bw = GetSystemMetrics(SM_CXVSCROLL);
        RECT b = {int16_t(rc.right - bw), rc.top, rc.right, rc.bottom};
        FillRect(hdc, &b, HBRUSH(COLOR_BTNFACE + 1));
        FrameBox(hdc, b, COLOR_WINDOWFRAME);
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        for (int k = 0; k < 4; ++k) {
          MoveTo(hdc, cx - 3 + k, cy - 1 + k);
          LineTo(hdc, cx + 4 - k, cy - 1 + k);
        }
        if (!c.edit) {
          RECT t = {0, 0, int16_t(rc.right - bw), rc.bottom};
          FrameBox(hdc, t, COLOR_WINDOWFRAME);
          char buf[256];
          LRESULT n = SendMessage(h, WM_GETTEXT, sizeof buf, LPARAM(buf));
          SelectFont(hdc, c.font);
          SetBkMode(hdc, TRANSPARENT);
          RECT in = {2, 1, int16_t(t.right - 2), int16_t(t.bottom - 1)};
          if (c.focus) {
            FillRect(hdc, &in, HBRUSH(COLOR_HIGHLIGHT + 1));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
          }
          DrawText(hdc, buf, int(n), &in, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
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

void RegisterSystemClasses() {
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
