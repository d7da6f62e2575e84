// The LISTBOX class: items with text or data, single and multiple
// selection, owner drawing, horizontal scrolling and the directory listing.
// An owner-drawn list keeps its owner informed: WM_MEASUREITEM once at
// creation, WM_DRAWITEM (the whole item when painted, ODA_SELECT or ODA_FOCUS
// when only its selection or focus changes), WM_COMPAREITEM to place new
// items of a sorted list without strings, and WM_DELETEITEM once for every
// item it loses.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "res/controls_internal.h"
#include "windows.h"

namespace win16::res::ctl {
namespace {

// Runs a list box window from the messages that ListProc receives, keeping the items, selection,
// caret and scroll position of each window in one map entry keyed by its handle. WM_CREATE makes
// the entry, WM_DESTROY empties it and WM_NCDESTROY drops it. A change of selection or focus takes
// a snapshot with LookOf, alters the state, scrolls if needed and passes the snapshot to
// ShowChanges, which repaints the difference. Messages to the owner are sent synchronously and may
// come back here to alter or destroy the list, so code that runs after one looks the state up
// again.
struct LbItem {
  std::string text;
  LPARAM data = 0;
  bool sel = false;
};
struct ListState {
  std::vector<LbItem> items;
  int cur = -1;     // selection (single) or caret (multiple)
  int anchor = -1;  // extended selection anchor
  // Index of the item drawn in the first row; row positions and hit tests count from it.
  int top = 0;
  // Height in pixels that all rows share; 0 means the height of the current font is used instead.
  int itemHeight = 0;
  HFONT font = 0;
  bool focus = false;
  bool tracking = false;
  // Scroll bars asked for at creation; a bar hides while it has no range.
  bool wantV = false, wantH = false;
  int extent = 0;  // LB_SETHORIZONTALEXTENT, in pixels
  int left = 0;    // horizontal scroll position, in pixels
};
// References into a std::map survive inserting or erasing other windows, so handlers can hold one
// across calls. The [] operator creates a missing entry, so it cannot tell whether a list still
// exists; Live can.
std::map<HWND, ListState> g_lists;

// The list's state while it lives (an owner's answer may destroy it).
ListState* Live(HWND h) {
  auto f = g_lists.find(h);
  return f == g_lists.end() ? nullptr : &f->second;
}

// Both owner-draw styles are handled alike, because the list keeps a single row height.
bool OwnerDrawn(HWND h) { return Style(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }

// Gates the messages that make sense for one kind of list: LB_SETCURSEL refuses a
// multiple-selection list, while LB_SETSEL and LB_GETSELCOUNT refuse a single-selection one.
bool MultiSel(HWND h) { return Style(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }

// A height that was set wins; otherwise the font is measured on each call, so a new font takes
// effect without any cached value to refresh.
int ItemHeightOf(HWND h) {
  ListState& s = g_lists[h];
  if (s.itemHeight > 0) return s.itemHeight;
  FontDC m(h, s.font);
  return m.Height();
}
// Counts whole rows, so a partly visible last row is left out: a client height of 100 with rows of
// 16 gives 6. The result is at least 1, which keeps paging and scrolling arithmetic usable in a
// tiny window.
int VisibleCount(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(1, (rc.bottom - rc.top) / std::max(1, ItemHeightOf(h)));
}

// The furthest horizontal position that still fills the client width: an extent of 500 in a client
// 200 wide gives 300, and an extent that fits gives 0.
int MaxLeft(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return std::max(0, g_lists[h].extent - rc.right);
}

// Showing or hiding a bar resizes the client area, which comes back here
// through WM_SIZE; the ranges settle on the final size.
void ListScrollBar(HWND h) {
  ListState& s = g_lists[h];
  if (s.wantV) {
    // The last top index that still fills the window: 20 items with 6 visible rows give 14.
    int maxTop = std::max(0, int(s.items.size()) - VisibleCount(h));
    SetScrollRange(h, SB_VERT, 0, maxTop, FALSE);
    SetScrollPos(h, SB_VERT, s.top, TRUE);
  }
  if (s.wantH) {
    int maxLeft = MaxLeft(h);
    // The extent may have shrunk or the window grown since the position was set, so it is brought
    // back into range before the bar shows it.
    s.left = std::clamp(s.left, 0, maxLeft);
    SetScrollRange(h, SB_HORZ, 0, maxLeft, FALSE);
    SetScrollPos(h, SB_HORZ, s.left, TRUE);
  }
}

// Scrolls by the least amount that brings the item into view. With top 0 and 6 visible rows, item
// 9 moves top to 9 - 6 + 1 = 4, so rows 4 to 9 show. A negative index leaves the position alone.
void EnsureVisible(HWND h, int index) {
  ListState& s = g_lists[h];
  if (index < 0) return;
  int vis = VisibleCount(h);
  if (index < s.top) s.top = index;
  if (index >= s.top + vis) s.top = index - vis + 1;
  s.top = std::max(0, s.top);
  ListScrollBar(h);
}

// While LBS_NOREDRAW is set nothing is invalidated; WM_SETREDRAW repaints the whole list when it
// clears the style.
void ListRedraw(HWND h) {
  if (!(Style(h) & LBS_NOREDRAW)) InvalidateRect(h, nullptr, TRUE);
}

// An item's rectangle in client coordinates; with a horizontal scroll bar
// it spans the horizontal extent, shifted by the scroll position.
RECT ItemRect(HWND h, int i) {
  ListState& s = g_lists[h];
  RECT rc;
  GetClientRect(h, &rc);
  int ih = ItemHeightOf(h);
  int width = s.wantH ? std::max<int>(rc.right, s.extent) : rc.right;
  int x = s.wantH ? s.left : 0;
  // RECT holds 16-bit coordinates, hence the casts. With top 2 and rows of 16, item 5 spans 48 to
  // 64; an item above top gets a negative position.
  return RECT{int16_t(-x), int16_t((i - s.top) * ih), int16_t(width - x),
              int16_t((i - s.top + 1) * ih)};
}

// The item that shows the focus rectangle; -1 for none.
int FocusItem(const ListState& s) {
  return s.focus && s.cur >= 0 && size_t(s.cur) < s.items.size() ? s.cur : -1;
}

// Builds the ODS_ flags from the state at the moment of drawing. The index is checked here because
// an earlier answer from the owner may have shortened the list since the caller chose it.
void DrawOwnerItem(HWND h, HDC hdc, int i, UINT action) {
  ListState& s = g_lists[h];
  if (i < 0 || size_t(i) >= s.items.size()) return;
  UINT state = UINT((s.items[size_t(i)].sel ? ODS_SELECTED : 0) |
                    (FocusItem(s) == i ? ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED));
  OwnerDraw(h, ODT_LISTBOX, UINT(i), action, state, hdc, ItemRect(h, i), s.items[size_t(i)].data);
}

// What the items show of selection and focus before a change, so that an
// owner-drawn list redraws only what the change touched.
struct Look {
  std::vector<bool> sel;
  int focus = -1;
  int top = 0;
};
// Must be called before the change it is meant to reveal. It copies the flags rather than pointing
// at the items, so the snapshot stays valid whatever happens to the list.
Look LookOf(HWND h) {
  ListState& s = g_lists[h];
  Look l;
  for (const LbItem& it : s.items) l.sel.push_back(it.sel);
  l.focus = FocusItem(s);
  l.top = s.top;
  return l;
}

// Owner-drawn: ODA_FOCUS for the item that lost the focus, ODA_SELECT for
// each item whose selection changed, ODA_FOCUS for the item that gained it,
// in that order and only for visible items. A scrolled list is painted
// whole; so is every list that its owner does not draw.
void ShowChanges(HWND h, const Look& before) {
  if (!OwnerDrawn(h)) {
    ListRedraw(h);
    return;
  }
  if ((Style(h) & LBS_NOREDRAW) || !IsWindowVisible(h)) return;
  ListState& s = g_lists[h];
  // Rows have moved or the item count differs, so comparing index by index would be meaningless
  // and could read past the end of the snapshot.
  if (s.top != before.top || before.sel.size() != s.items.size()) {
    ListRedraw(h);
    return;
  }
  int focus = FocusItem(s);
  // The whole set of draws is worked out before the first message goes, since an owner's answer
  // may alter the flags being compared. Moving a focused single selection from 2 to 5 gives focus
  // 2, select 2, select 5, focus 5.
  std::vector<std::pair<int, UINT>> draws;
  if (before.focus >= 0 && before.focus != focus) draws.push_back({before.focus, ODA_FOCUS});
  for (size_t i = 0; i < s.items.size(); ++i)
    if (before.sel[i] != s.items[i].sel) draws.push_back({int(i), ODA_SELECT});
  if (focus >= 0 && focus != before.focus) draws.push_back({focus, ODA_FOCUS});
  if (draws.empty()) return;
  RECT client;
  GetClientRect(h, &client);
  FontDC dc(h, s.font);
  for (auto [i, action] : draws) {
    // The owner may have destroyed the list in answer to the previous draw.
    if (!Live(h)) break;
    int top = g_lists[h].top;
    // Top is read again for each draw because the owner may have scrolled. A row that is cut off
    // by the bottom edge still counts as visible.
    if (i >= top && (i - top) * ItemHeightOf(h) < client.bottom) DrawOwnerItem(h, dc.dc, i, action);
  }
}

// The owner of an owner-drawn list hears of each item that leaves it, once:
// the item is out of the list before the message goes, so a delete nested
// in the owner's answer cannot reach it again.
void DeleteNotify(HWND h, int index, LPARAM data) {
  HWND parent = GetParent(h);
  if (!OwnerDrawn(h) || !parent || !IsWindow(parent)) return;
  DELETEITEMSTRUCT di{};
  di.CtlType = ODT_LISTBOX;
  di.CtlID = UINT(GetDlgCtrlID(h));
  di.itemID = UINT(index);
  di.hwndItem = h;
  di.itemData = data;
  SendMessage(parent, WM_DELETEITEM, WPARAM(di.CtlID), LPARAM(&di));
}

// Empties the list, then tells the owner of each item, the last first.
void RemoveAll(HWND h) {
  ListState& s = g_lists[h];
  std::vector<LbItem> gone;
  // After the swap the list is already empty when the owner hears of the first item, so a nested
  // LB_GETCOUNT answers 0.
  gone.swap(s.items);
  s.cur = s.anchor = -1;
  s.top = s.left = 0;
  for (size_t i = gone.size(); i-- > 0;) DeleteNotify(h, int(i), gone[i].data);
}

// Where a new item of a sorted list without strings goes: the owner
// compares (WM_COMPAREITEM, -1/0/1) each probed item (item 1) with the new
// one (item 2, id -1); the new item follows the items it equals. The owner
// may change the list while it answers, so the bounds are taken again;
// -1 when it destroyed the list.
int ComparedPosition(HWND h, LPARAM data) {
  HWND parent = GetParent(h);
  int lo = 0, hi = int(g_lists[h].items.size());
  // With no parent to ask, the item goes to the end.
  if (!parent) return hi;
  UINT id = UINT(GetDlgCtrlID(h));
  // Binary search for the first item greater than the new one. With data 10, 20, 20, 30 and a new
  // 20, the probe at 2 is equal and moves lo to 3, the probe at 3 is greater and moves hi to 3, so
  // the item goes in at 3.
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    COMPAREITEMSTRUCT ci{};
    ci.CtlType = ODT_LISTBOX;
    ci.CtlID = id;
    ci.hwndItem = h;
    ci.itemID1 = UINT(mid);
    ci.itemData1 = g_lists[h].items[size_t(mid)].data;
    ci.itemID2 = UINT(-1);
    ci.itemData2 = data;
    // The answer counts as a signed 16-bit number, so a low word of 0xFFFF reads as -1.
    int16_t order = int16_t(SendMessage(parent, WM_COMPAREITEM, WPARAM(id), LPARAM(&ci)));
    ListState* s = Live(h);
    if (!s) return -1;
    if (order > 0)
      hi = mid;
    else
      lo = mid + 1;
    // If the owner removed items during the comparison, the range shrinks to what is left, so the
    // next probe stays inside the list.
    hi = std::min(hi, int(s->items.size()));
    lo = std::min(lo, hi);
  }
  return lo;
}

// Searches circularly from the item after start, and tries start itself last: with 4 items and
// start 2 the order is 3, 0, 1, 2. An out-of-range start becomes -1, which begins at item 0. Text
// is compared without regard to case, whole or as a prefix; a list without strings compares the
// item data instead.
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

// Returns the index where the item landed, or LB_ERR or LB_ERRSPACE with nothing inserted. When
// sorted is set the index passed in is ignored.
int InsertItem(HWND h, int index, LPARAM lParam, bool sorted) {
  ListState& s = g_lists[h];
  LbItem it;
  if (HasStrings(h)) {
    it.text = TextArg(lParam);
  } else {
    it.data = lParam;
  }
  // Item indices travel as signed 16-bit values in the messages, so 32767 items, with 32766 as the
  // last index, is the limit.
  if (s.items.size() >= 32767) return LB_ERRSPACE;
  int n = int(s.items.size());
  if (sorted && HasStrings(h)) {
    index = 0;
    // Stops at the first item that is greater, so a new item follows those it equals.
    while (index < n && lstrcmpi(s.items[size_t(index)].text.c_str(), it.text.c_str()) <= 0)
      ++index;
  } else if (sorted) {
    index = ComparedPosition(h, it.data);
    if (index < 0) return LB_ERR;
    // The owner may have added items while it compared, so the limit is tested again.
    if (g_lists[h].items.size() >= 32767) return LB_ERRSPACE;
  } else if (index < 0 || index > n) {
    if (index != -1 && index > n) return LB_ERR;
    index = n;
  }
  ListState& into = g_lists[h];
  into.items.insert(into.items.begin() + index, it);
  // Keeps the caret and the anchor on the same items: with the caret on 3, an insertion at 1 moves
  // it to 4. A value of -1 is below any insertion index and stays.
  if (into.cur >= index) ++into.cur;
  if (into.anchor >= index) ++into.anchor;
  ListScrollBar(h);
  ListRedraw(h);
  return index;
}

// An index of -1 clears the selection and leaves no current item. The anchor is not touched;
// UserSelect sets it itself.
void SelectOnly(HWND h, int index) {
  ListState& s = g_lists[h];
  for (auto& it : s.items) it.sel = false;
  if (index >= 0 && size_t(index) < s.items.size()) s.items[size_t(index)].sel = true;
  s.cur = index;
}

// The position a scroll request asks for, within 0..max.
int ScrollTo(WPARAM code, LPARAM lParam, int pos, int line, int page, int max) {
  switch (code) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = max;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The thumb position arrives in the low word of lParam.
      pos = int16_t(LOWORD(lParam));
      break;
    // Other codes keep the position, though it still passes through the clamp below.
    default:
      break;
  }
  return std::clamp(pos, 0, max);
}

void ListNotify(HWND h, UINT code) {
  if (Style(h) & LBS_NOTIFY) Notify(h, code);
}

// A user selection (mouse or key) at index, with shift/ctrl as given.
void UserSelect(HWND h, int index, bool shift, bool ctrl, bool toggle) {
  ListState& s = g_lists[h];
  if (index < 0 || size_t(index) >= s.items.size()) return;
  Look before = LookOf(h);
  DWORD st = Style(h);
  // A multiple-selection list flips the item when toggle is set; otherwise just the caret moves
  // and the flags stay as they are. This style is tested first, so it wins if both multiple styles
  // are set.
  if (st & LBS_MULTIPLESEL) {
    if (toggle) s.items[size_t(index)].sel = !s.items[size_t(index)].sel;
    s.cur = index;
  } else if (st & LBS_EXTENDEDSEL) {
    // Shift selects everything between the anchor and the index, in either direction: anchor 5 and
    // index 2 select 2 to 5. The anchor stays put, so the next shift selection stretches from the
    // same place. Without an anchor, shift has no effect and the branches below apply.
    if (shift && s.anchor >= 0) {
      // Ctrl together with shift adds the range to what is already selected.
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
  // Scrolling comes before ShowChanges, which compares the top index to decide between single
  // draws and a full repaint.
  EnsureVisible(h, index);
  ShowChanges(h, before);
  // Sent for every selection that gets this far, even when the same item is chosen again.
  ListNotify(h, LBN_SELCHANGE);
}

void PaintList(HWND h, HDC hdc) {
  ListState& s = g_lists[h];
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH br = CtlColor(h, hdc, CTLCOLOR_LISTBOX);
  // Fills the whole client area, including the part below the last item, which is why
  // WM_ERASEBKGND has nothing to do.
  FillRect(hdc, &rc, br);
  SelectFont(hdc, s.font);
  SetBkMode(hdc, TRANSPARENT);
  bool owner = OwnerDrawn(h);
  // The owner may change the list while it draws: bounds are taken again.
  for (int i = s.top; Live(h) && i < int(Live(h)->items.size()); ++i) {
    RECT r = ItemRect(h, i);
    if (r.top > rc.bottom) break;
    if (owner) {
      DrawOwnerItem(h, hdc, i, ODA_DRAWENTIRE);
      continue;
    }
    const LbItem& it = s.items[size_t(i)];
    if (it.sel) {
      // FillRect accepts a system colour index plus one in place of a brush handle.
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

// Adds the matching files and then, if asked, the drives. Returns the index of the last item
// inserted, or LB_ERR when nothing was.
int ListDir(HWND h, UINT attrs, const char* pattern) {
  if (!pattern) return LB_ERR;
  int last = LB_ERR;
  DOSFINDDATA fd;
  int want = int(attrs & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE));
  if (DosFindFirst(pattern, want, &fd) == 0) {
    do {
      std::string name(fd.name, strnlen(fd.name, sizeof fd.name));
      bool dir = fd.attrib & DDL_DIRECTORY;
      // A continue in a do-while still evaluates the condition, so a skipped entry moves on to the
      // next one. The parent entry is kept and shows as [..].
      if (name == ".") continue;
      // With DDL_EXCLUSIVE an entry must carry at least one of the requested attributes, which
      // leaves out ordinary files.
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
      // Drive 2 becomes [-c-]. Drives are appended without sorting, so they stay together after
      // the files.
      std::string shown = std::string("[-") + char('a' + d) + "-]";
      last = InsertItem(h, -1, LPARAM(shown.c_str()), false);
    }
  }
  return last;
}

}  // namespace

// A list that draws its own items has strings regardless of LBS_HASSTRINGS. Where this is false,
// lParam of an insert or a search is the item data itself and not a text pointer.
bool HasStrings(HWND h) { return !OwnerDrawn(h) || (Style(h) & LBS_HASSTRINGS); }

LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      ListState fresh;
      fresh.wantV = Style(h) & WS_VSCROLL;
      fresh.wantH = Style(h) & WS_HSCROLL;
      g_lists[h] = fresh;
      if (OwnerDrawn(h)) {
        // The owner gives the item height once (per item for variable
        // heights, which this list treats as fixed).
        MEASUREITEMSTRUCT mi{};
        mi.CtlType = ODT_LISTBOX;
        mi.CtlID = UINT(GetDlgCtrlID(h));
        // Offers the font height as the default, which stands if the owner leaves the field alone.
        mi.itemHeight = UINT(ItemHeightOf(h));
        SendMessage(GetParent(h), WM_MEASUREITEM, WPARAM(mi.CtlID), LPARAM(&mi));
        g_lists[h].itemHeight = std::clamp(int(mi.itemHeight), 1, 255);
      }
      ListScrollBar(h);
      return 0;
    }
    case WM_DESTROY:
      // The items go while the state entry still exists, since the owner's answers may query the
      // list; the entry is erased later, at WM_NCDESTROY.
      RemoveAll(h);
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
      // The data is saved first because the item is gone by the time the owner hears of it.
      LPARAM data = s.items[size_t(i)].data;
      s.items.erase(s.items.begin() + i);
      // Deleting the current item leaves none; deleting an earlier one shifts the index, so a
      // caret on 4 becomes 3 when item 2 goes. The anchor follows the same rule.
      if (s.cur == i)
        s.cur = -1;
      else if (s.cur > i)
        --s.cur;
      if (s.anchor >= i) s.anchor = s.anchor == i ? -1 : s.anchor - 1;
      s.top = std::min(s.top, std::max(0, int(s.items.size()) - 1));
      // The count is taken before the notification, because the owner may change the list in its
      // answer.
      LRESULT left = LRESULT(s.items.size());
      ListScrollBar(h);
      ListRedraw(h);
      DeleteNotify(h, i, data);
      return left;
    }
    case LB_RESETCONTENT:
      RemoveAll(h);
      // The owner may have destroyed the list while it was told of the items.
      if (Live(h)) {
        ListScrollBar(h);
        ListRedraw(h);
      }
      return 0;
    case LB_GETCOUNT:
      return LRESULT(g_lists[h].items.size());
    case LB_SETCURSEL: {
      ListState& s = g_lists[h];
      int i = int16_t(wParam);
      if (MultiSel(h)) return LB_ERR;
      Look before = LookOf(h);
      bool valid = i >= 0 && size_t(i) < s.items.size();
      // An index out of range, such as -1, clears the selection, and the answer is then LB_ERR
      // even though the change was made.
      SelectOnly(h, valid ? i : -1);
      if (valid) EnsureVisible(h, i);
      ShowChanges(h, before);
      return valid ? i : LB_ERR;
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
      // Without strings the caller receives the item data, copied bytewise so that the buffer
      // needs no alignment.
      if (!HasStrings(h)) {
        std::memcpy(buf, &s.items[size_t(i)].data, sizeof(LPARAM));
        return sizeof(LPARAM);
      }
      const std::string& t = s.items[size_t(i)].text;
      // Copies the terminator too, so the caller's buffer needs one byte more than LB_GETTEXTLEN
      // reports.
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
      // The search begins after the item in wParam; for a list without strings lParam is the value
      // sought.
      int i = FindItem(h, int16_t(wParam), key, msg == LB_FINDSTRINGEXACT, lParam);
      if (msg == LB_SELECTSTRING && i >= 0) {
        if (MultiSel(h)) return LB_ERR;
        Look before = LookOf(h);
        SelectOnly(h, i);
        EnsureVisible(h, i);
        ShowChanges(h, before);
      }
      return i;
    }
    case LB_SETSEL: {
      ListState& s = g_lists[h];
      if (!MultiSel(h)) return LB_ERR;
      int i = int16_t(LOWORD(lParam));
      Look before = LookOf(h);
      // An index of -1 sets or clears every item and leaves the caret alone, whereas a single item
      // also takes the caret.
      if (i == -1) {
        for (auto& it : s.items) it.sel = wParam != 0;
      } else {
        if (i < 0 || size_t(i) >= s.items.size()) return LB_ERR;
        s.items[size_t(i)].sel = wParam != 0;
        s.cur = i;
      }
      ShowChanges(h, before);
      return 0;
    }
    case LB_SELITEMRANGE: {
      ListState& s = g_lists[h];
      if (!MultiSel(h)) return LB_ERR;
      int a = LOWORD(lParam), b = HIWORD(lParam);
      // The ends may come in either order: 8 and 3 cover 3 to 8. A range past the last item is cut
      // short.
      if (a > b) std::swap(a, b);
      Look before = LookOf(h);
      for (int i = a; i <= b && size_t(i) < s.items.size(); ++i)
        s.items[size_t(i)].sel = wParam != 0;
      ShowChanges(h, before);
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
      // Writes the selected indices in ascending order as 16-bit values, at most wParam of them,
      // and returns how many were written.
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
      Look before = LookOf(h);
      s.cur = i;
      EnsureVisible(h, i);
      ShowChanges(h, before);
      return 0;
    }
    case LB_GETCARETINDEX:
      return g_lists[h].cur;
    case LB_SETITEMHEIGHT:
      // One height serves the whole list, so the item index in wParam plays no part.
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
      *r = ItemRect(h, i);
      return 0;
    }
    case LB_DIR:
      return ListDir(h, wParam, reinterpret_cast<const char*>(lParam));
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_SETHORIZONTALEXTENT: {
      // Kept with or without a scroll bar; only a list with WS_HSCROLL
      // scrolls across it.
      ListState& s = g_lists[h];
      // Capped at the largest 16-bit coordinate, which is what ItemRect can express.
      int extent = std::min<int>(wParam, 32767);
      if (extent == s.extent) return 0;
      s.extent = extent;
      if (s.wantH) {
        ListScrollBar(h);
        ListRedraw(h);
      }
      return 0;
    }
    case LB_GETHORIZONTALEXTENT:
      return g_lists[h].extent;
    case LB_SETCOLUMNWIDTH:
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // SetFocus delivers WM_SETFOCUS before it returns, so the focus flag is already set when
      // UserSelect takes its snapshot.
      if (GetFocus() != h) SetFocus(h);
      ListState& s = g_lists[h];
      // Turns the y coordinate into a row: with top 3 and rows of 16, y 40 gives 3 + 2 = 5. A
      // click below the last item is ignored.
      int i = s.top + int16_t(HIWORD(lParam)) / std::max(1, ItemHeightOf(h));
      if (i < 0 || size_t(i) >= s.items.size()) return 0;
      // The first press of the double click has already selected the item, and returning here
      // keeps a toggling list from flipping it back.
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
          // With no current item, both up and down land on item 0.
          i = std::max(0, s.cur < 0 ? 0 : i - 1);
          break;
        case VK_DOWN:
          i = std::min(n - 1, s.cur < 0 ? 0 : i + 1);
          break;
        case VK_PRIOR:
          // Paging keeps one row in common with the previous page: with 6 visible rows, item 9
          // goes up to 4 or down to 14.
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
      // In a multiple-selection list the movement keys shift the caret without selecting, so no
      // LBN_SELCHANGE is sent; the space bar does the toggling.
      if (Style(h) & LBS_MULTIPLESEL) {
        Look before = LookOf(h);
        s.cur = i;
        EnsureVisible(h, i);
        ShowChanges(h, before);
      } else {
        UserSelect(h, i, shift, false, false);
      }
      return 0;
    }
    case WM_CHAR: {
      ListState& s = g_lists[h];
      if (!HasStrings(h) || wParam < 32) return 0;
      // The search starts after the current item and wraps, so typing the same letter again steps
      // through the items that begin with it.
      int i = FindItem(h, s.cur, std::string(1, char(wParam)), false, 0);
      if (i >= 0) UserSelect(h, i, false, false, false);
      return 0;
    }
    case WM_VSCROLL: {
      ListState& s = g_lists[h];
      int maxTop = std::max(0, int(s.items.size()) - VisibleCount(h));
      s.top = ScrollTo(wParam, lParam, s.top, 1, VisibleCount(h), maxTop);
      ListScrollBar(h);
      ListRedraw(h);
      return 0;
    }
    case WM_HSCROLL: {
      ListState& s = g_lists[h];
      if (!s.wantH) return 0;
      RECT rc;
      GetClientRect(h, &rc);
      int line;
      {
        FontDC m(h, s.font);
        TEXTMETRIC tm{};
        // One line step is the average character width of the list's font, or 8 pixels when the
        // metrics are not available.
        line = GetTextMetrics(m.dc, &tm) && tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8;
      }
      int left = ScrollTo(wParam, lParam, s.left, line, std::max<int>(1, rc.right), MaxLeft(h));
      // Already at the end in that direction, so a repaint is avoided.
      if (left == s.left) return 0;
      s.left = left;
      ListScrollBar(h);
      ListRedraw(h);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      Look before = LookOf(h);
      // The flag changes between the snapshot and ShowChanges, so an owner-drawn list redraws just
      // the item that gains or loses the focus rectangle.
      g_lists[h].focus = msg == WM_SETFOCUS;
      ShowChanges(h, before);
      ListNotify(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    }
    case WM_SETREDRAW: {
      DWORD st = Style(h);
      // The redraw state is kept in the window style, where ListRedraw and ShowChanges look for
      // it.
      SetWindowLong(h, GWL_STYLE, LPARAM(wParam ? (st & ~LBS_NOREDRAW) : (st | LBS_NOREDRAW)));
      if (wParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_SETFONT:
      g_lists[h].font = HFONT(wParam);
      // Unless a row height was set, the new font changes how many rows fit and so the scroll
      // range.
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
