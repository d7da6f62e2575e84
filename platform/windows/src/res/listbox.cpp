// The LISTBOX class: items with text or data, single and multiple
// selection, owner drawing, and the directory listing.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "res/controls_internal.h"
#include "windows.h"

namespace win16::res::ctl {
namespace {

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

}  // namespace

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

}  // namespace win16::res::ctl
