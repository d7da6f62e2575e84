// The COMBOBOX class: an edit field or a static selection field over a list
// box child, which drops down for the drop-down styles.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "res/controls_internal.h"
#include "windows.h"

namespace win16::res::ctl {
namespace {

// Runs a combo box as a window around a list box child and, except in the drop-down list style, an
// edit child. The list holds the items and the selection; ComboProc passes most CB_ messages to it
// as LB_ messages, and turns the children's WM_COMMAND codes into CBN_ notifications for the
// parent. ComboSyncEdit carries the selection into the edit, and ComboDrop opens and closes the
// list by resizing the combo. State sits in g_combos from WM_CREATE, which stores it before making
// the children, until WM_NCDESTROY.
constexpr int kComboEditId = 1001;
constexpr int kComboListId = 1000;

// State of one combo. A zero edit marks the drop-down list style, where the combo itself takes the
// focus and paints the selection; many branches below turn on that test.
struct ComboState {
  HWND edit = 0;
  HWND list = 0;
  bool dropped = false;
  // Height of the combo with its list open, taken from the creation size; editHeight is the height
  // when closed.
  int fullHeight = 0;
  int editHeight = 0;
  bool extendedUI = false;
  bool focus = false;
  HFONT font = 0;
};
// Handlers hold references to entries across SendMessage and Notify. A std::map keeps them valid
// while other combos are added or removed.
std::map<HWND, ComboState> g_combos;

// The low two style bits hold the type: simple 1, drop-down 2, drop-down list 3.
UINT ComboType(HWND h) { return UINT(Style(h) & 0x03); }

// The text of the list's item i; empty for no item, and for a list that
// keeps only item data (whose bytes are no text).
std::string ListItemText(HWND list, LRESULT i) {
  std::string t;
  if (i < 0 || !HasStrings(list)) return t;
  LRESULT len = SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0);
  // One byte more than the length leaves room for the terminator that LB_GETTEXT writes; the
  // resize below takes it off again. A text of 5 uses a buffer of 6, and an error length counts as
  // 0.
  t.assign(size_t(std::max<LRESULT>(len, 0)) + 1, '\0');
  SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(t.data()));
  t.resize(size_t(std::max<LRESULT>(len, 0)));
  return t;
}

// Brings the display in line with the list's selection; with no selection the edit is emptied.
// Sends no CBN_SELCHANGE, so callers acting for the user do that themselves afterwards.
void ComboSyncEdit(HWND h) {
  ComboState& c = g_combos[h];
  LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
  if (c.edit) {
    std::string t = ListItemText(c.list, i);
    // Keep the edit's notifications quiet: this is not the user's typing.
    HWND e = c.edit;
    // While this is zero, the WM_COMMAND branch does not recognise the edit as the sender, so the
    // EN_CHANGE caused by the new text goes no further.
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
    // Sized from fullHeight, not from the current window, so the list is ready even while closed.
    // With fullHeight 100 and editHeight 20, a drop-down list gets top 20 and height 80; a simple
    // one gets top 22 and height 78.
    MoveWindow(c.list, 0, top, rc.right, std::max(0, c.fullHeight - top), TRUE);
  }
}

void ComboDrop(HWND h, bool drop) {
  ComboState& c = g_combos[h];
  // A simple combo's list stays open. Returning when the state already matches also keeps the
  // parent from getting CBN_DROPDOWN or CBN_CLOSEUP twice.
  if (ComboType(h) == CBS_SIMPLE || c.dropped == drop) return;
  // Sent before the list appears, so the parent can still fill it; CB_GETDROPPEDSTATE reports
  // closed at this point.
  if (drop) Notify(h, CBN_DROPDOWN);
  c.dropped = drop;
  RECT wr;
  GetWindowRect(h, &wr);
  // Opening raises the combo so that its list covers sibling controls; closing leaves the order
  // alone. Neither activates the window.
  SetWindowPos(h, drop ? HWND_TOP : 0, 0, 0, wr.right - wr.left, drop ? c.fullHeight : c.editHeight,
               SWP_NOMOVE | SWP_NOACTIVATE | (drop ? 0 : SWP_NOZORDER));
  ComboLayout(h);
  ShowWindow(c.list, drop ? SW_SHOWNA : SW_HIDE);
  if (!drop) Notify(h, CBN_CLOSEUP);
}

// The selection field of a drop-down list. An owner-drawn combo's owner
// draws it (WM_DRAWITEM for the selected item, ODS_SELECTED and ODS_FOCUS
// while the combo has the focus); otherwise it shows the item's text.
void PaintField(HWND h, HDC hdc, RECT t) {
  ComboState& c = g_combos[h];
  FrameBox(hdc, t, COLOR_WINDOWFRAME);
  RECT in = {2, 1, int16_t(t.right - 2), int16_t(t.bottom - 1)};
  SelectFont(hdc, c.font);
  SetBkMode(hdc, TRANSPARENT);
  LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
  bool owner = Style(h) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE);
  // With nothing selected there is no item to hand to the owner, so the code below paints an empty
  // field instead.
  if (owner && i >= 0) {
    UINT state =
        UINT((c.focus ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(h) ? 0 : ODS_DISABLED));
    OwnerDraw(h, ODT_COMBOBOX, UINT(i), ODA_DRAWENTIRE, state, hdc, in,
              SendMessage(c.list, LB_GETITEMDATA, WPARAM(i), 0));
    return;
  }
  if (c.focus) {
    FillRect(hdc, &in, HBRUSH(COLOR_HIGHLIGHT + 1));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  std::string text = ListItemText(c.list, i);
  // DT_NOPREFIX shows an '&' in an item as it stands rather than underlining the next letter.
  DrawText(hdc, text.c_str(), int(text.size()), &in,
           DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void ComboStep(HWND h, int dir) {
  ComboState& c = g_combos[h];
  LRESULT n = SendMessage(c.list, LB_GETCOUNT, 0, 0);
  if (n <= 0) return;
  LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
  // With no selection either direction picks the first item. Otherwise the step stops at the ends:
  // from item 2 of 3, moving down gives 2 again, and the next line returns without a notification.
  LRESULT j = i < 0 ? 0 : std::clamp<LRESULT>(i + dir, 0, n - 1);
  if (j == i) return;
  SendMessage(c.list, LB_SETCURSEL, WPARAM(j), 0);
  ComboSyncEdit(h);
  // LB_SETCURSEL does not make the list report a change, so the parent is told here, after the
  // edit shows the new text.
  Notify(h, CBN_SELCHANGE);
}

}  // namespace

LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      // Scroll bar styles belong to the list, not to the combo's frame.
      SetWindowLong(h, GWL_STYLE, LPARAM(Style(h) & ~(WS_VSCROLL | WS_HSCROLL)));
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      ComboState c;
      // Keep the requested height before a drop-down combo is shrunk to its field below; ComboDrop
      // needs it to open the list.
      c.fullHeight = cs ? cs->cy : 100;
      {
        // The inner scope ends the FontDC as soon as the height is read.
        FontDC m(h, 0);
        c.editHeight = m.Height() + 6;
      }
      UINT type = ComboType(h);
      DWORD st = Style(h);
      HINSTANCE inst = cs ? cs->hInstance : 0;
      // Stored before the children are created, since they can send messages to this procedure
      // during creation. From here on the local c is a stale copy, so handles are written through
      // the map.
      g_combos[h] = c;
      if (type != CBS_DROPDOWNLIST) {
        DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_LEFT |
                   ((st & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                   ((st & CBS_OEMCONVERT) ? ES_OEMCONVERT : 0);
        HWND e = CreateWindow("EDIT", "", es, 0, 0, 10, c.editHeight, h, HMENU(kComboEditId), inst,
                              nullptr);
        g_combos[h].edit = e;
        if (e) MarkComboEdit(e);
      }
      // LBS_NOTIFY makes the list report selections and double clicks, which the WM_COMMAND branch
      // relies on. The sort, owner-draw and string styles pass through, because the list does that
      // work.
      DWORD ls = WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | ((st & CBS_SORT) ? LBS_SORT : 0) |
                 ((st & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0) |
                 ((st & CBS_OWNERDRAWVARIABLE) ? LBS_OWNERDRAWVARIABLE : 0) |
                 ((st & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) |
                 (type == CBS_SIMPLE ? WS_VISIBLE : 0);
      HWND l = CreateWindow("LISTBOX", "", ls, 0, c.editHeight, 10, 10, h, HMENU(kComboListId),
                            inst, nullptr);
      g_combos[h].list = l;
      // Returning -1 makes the window creation fail; a combo cannot work without its list.
      if (!l) return -1;
      // Drop-down combos start closed, at field height.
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
    // Keeps the dialog manager from taking arrow keys and characters meant for the selection.
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND: {
      ComboState& c = g_combos[h];
      HWND from = HWND(LOWORD(lParam));
      UINT code = HIWORD(lParam);
      // The test for zero matters: c.edit is zero for a drop-down list and during ComboSyncEdit,
      // and a missing handle would match it.
      if (from && from == c.edit) {
        if (code == EN_CHANGE)
          Notify(h, CBN_EDITCHANGE);
        else if (code == EN_UPDATE)
          Notify(h, CBN_EDITUPDATE);
        else if (code == EN_SETFOCUS)
          Notify(h, CBN_SETFOCUS);
        else if (code == EN_KILLFOCUS) {
          // Leaving the edit closes the list first, so the parent gets CBN_CLOSEUP before
          // CBN_KILLFOCUS.
          ComboDrop(h, false);
          Notify(h, CBN_KILLFOCUS);
        }
      } else if (from && from == c.list) {
        if (code == LBN_SELCHANGE) {
          // The edit is updated before the parent hears of the change, so a parent that reads the
          // text gets the new item.
          ComboSyncEdit(h);
          Notify(h, CBN_SELCHANGE);
          // A choice in an open list ends the drop: close, report CBN_SELENDOK, then return the
          // focus to the edit, or to the combo where there is none.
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
    // Rewrites the control type, id and, where the structure has one, the window, so the parent
    // sees the combo and not its inner list.
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
      // The list's owner-draw requests go to the combo's parent as the combo's.
      HWND parent = GetParent(h);
      UINT id = UINT(GetDlgCtrlID(h));
      if (!lParam) return 0;
      if (msg == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mi->CtlType = ODT_COMBOBOX;
        mi->CtlID = id;
      } else if (msg == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        di->CtlType = ODT_COMBOBOX;
        di->CtlID = id;
        di->hwndItem = h;
      } else if (msg == WM_DELETEITEM) {
        auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        di->CtlType = ODT_COMBOBOX;
        di->CtlID = id;
        di->hwndItem = h;
      } else {
        auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        ci->CtlType = ODT_COMBOBOX;
        ci->CtlID = id;
        ci->hwndItem = h;
      }
      // The parent's answer goes back to the list, which needs it for the sort order in
      // WM_COMPAREITEM. Without a valid parent the answer is 0.
      return parent && IsWindow(parent) ? SendMessage(parent, msg, WPARAM(id), lParam) : 0;
    }
    // The list's result is returned unchanged here and in the similar cases below; this works
    // because LB_ERR and CB_ERR are both -1.
    case CB_ADDSTRING:
      return SendMessage(g_combos[h].list, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING:
      return SendMessage(g_combos[h].list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
      return SendMessage(g_combos[h].list, LB_DELETESTRING, wParam, 0);
    case CB_RESETCONTENT: {
      ComboState& c = g_combos[h];
      SendMessage(c.list, LB_RESETCONTENT, 0, 0);
      // The reset leaves no selection, so the sync empties the edit.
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
      // Synced whatever the result, because an index of -1 clears the selection and yet returns
      // LB_ERR.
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
      // A failed search leaves the edit's text as it was.
      if (r >= 0) ComboSyncEdit(h);
      return r;
    }
    case CB_DIR:
      return SendMessage(g_combos[h].list, LB_DIR, wParam, lParam);
    case CB_LIMITTEXT: {
      ComboState& c = g_combos[h];
      // A drop-down list has no edit to limit or select in, so the edit messages answer CB_ERR.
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
      // Gives the open size even while the combo is closed: a top of 50 and a fullHeight of 100
      // put the bottom at 150.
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
      // Without an edit, setting the text means selecting the item that matches it in full; -1
      // starts the search at the first item. No match leaves the selection alone and returns
      // CB_ERR.
      LRESULT i = SendMessage(c.list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam);
      if (i < 0) return CB_ERR;
      SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      ComboState& c = g_combos[h];
      // The edit's text may differ from every list item, so it is read from the edit and not from
      // the selection.
      if (c.edit) return SendMessage(c.edit, msg, wParam, lParam);
      LRESULT i = SendMessage(c.list, LB_GETCURSEL, 0, 0);
      std::string t = ListItemText(c.list, i);
      if (msg == WM_GETTEXTLENGTH) return LRESULT(t.size());
      return CopyText(t, wParam, lParam);
    }
    case WM_SETFOCUS: {
      ComboState& c = g_combos[h];
      if (c.edit) {
        // The edit then reports EN_SETFOCUS, which the WM_COMMAND branch turns into CBN_SETFOCUS;
        // the other branch has no edit and notifies directly.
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
      // With an edit, this work is done when EN_KILLFOCUS arrives, so doing it here too would
      // notify the parent twice.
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
      // A negative key state means Alt is down. F4 or Alt with an up or down arrow toggles the
      // list, while a plain arrow moves the selection.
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
      // Typed characters belong to the edit if there is one; codes below 32 are control keys, not
      // text to search for.
      if (c.edit || wParam < 32) return 0;
      LRESULT cur = SendMessage(c.list, LB_GETCURSEL, 0, 0);
      char key[2] = {char(wParam), 0};
      // The search starts after the current item and wraps round, so pressing the same letter
      // again moves on to the next item starting with it. If the current item is the one match,
      // nothing changes and no notification goes out.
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
      // Take the focus before opening, since losing it is what later closes the list.
      if (!c.edit && GetFocus() != h) SetFocus(h);
      ComboDrop(h, !c.dropped);
      return 0;
    }
    case WM_SETFONT: {
      ComboState& c = g_combos[h];
      // Kept for PaintField and WM_GETFONT; the children draw their own text and get the font as
      // well.
      c.font = HFONT(wParam);
      if (c.edit) SendMessage(c.edit, WM_SETFONT, wParam, lParam);
      SendMessage(c.list, WM_SETFONT, wParam, lParam);
      return 0;
    }
    case WM_GETFONT:
      return g_combos[h].font;
    case WM_ENABLE: {
      ComboState& c = g_combos[h];
      // The children are windows of their own and would keep taking input if just the combo were
      // disabled.
      if (c.edit) EnableWindow(c.edit, BOOL(wParam));
      EnableWindow(c.list, BOOL(wParam));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased; WM_PAINT fills the field itself, which avoids a flash
      // before each repaint.
      return 1;
    case WM_PAINT: {
      PaintScope scope(h);
      HDC hdc = scope.hdc;
      ComboState& c = g_combos[h];
      RECT rc;
      GetClientRect(h, &rc);
      // An open combo is taller than its field, and the list child covers the rest, so painting
      // stops at editHeight.
      rc.bottom = int16_t(std::min<int>(rc.bottom, c.editHeight));
      HBRUSH br = CtlColor(h, hdc, CTLCOLOR_EDIT);
      FillRect(hdc, &rc, br);
      if (ComboType(h) != CBS_SIMPLE) {
        int bw = GetSystemMetrics(SM_CXVSCROLL);
        RECT b = {int16_t(rc.right - bw), rc.top, rc.right, rc.bottom};
        FillRect(hdc, &b, HBRUSH(COLOR_BTNFACE + 1));
        FrameBox(hdc, b, COLOR_WINDOWFRAME);
        int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        // Draws a downward arrow in four rows. LineTo leaves out its end point, so with cx at 10
        // the first row covers 7 to 13 and the last just 10: widths 7, 5, 3 and 1.
        for (int k = 0; k < 4; ++k) {
          MoveTo(hdc, cx - 3 + k, cy - 1 + k);
          LineTo(hdc, cx + 4 - k, cy - 1 + k);
        }
        // An edit child paints its own text, so the field is drawn here for the drop-down list
        // style alone.
        if (!c.edit) PaintField(h, hdc, RECT{0, 0, int16_t(rc.right - bw), rc.bottom});
      }
      return 0;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

}  // namespace win16::res::ctl
