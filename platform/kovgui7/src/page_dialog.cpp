// The page dialog: one modal sheet with a page list on the left and one
// page at a time on the right, each page a child dialog of its own
// template and procedure.
#include <algorithm>
#include <cstring>
#include <vector>

#include "internal.h"
#include "win16/dialog_template.h"

namespace kovgui {
namespace {

// Runs a modal sheet built in memory and makes its pages only when they are first shown.
// KovGuiRunPageDialog puts a Sheet on its stack, lists it in Running() for the length of the modal
// loop and hands it to SheetProc, which fills the list, sizes the sheet from the page templates
// and shows the start page. List changes go through ShowPage and MakePage. Page procedures and the
// exported calls know only a window, so PageOf leads from it back to the sheet and index; that
// works only while the sheet is in Running().
constexpr int kMaxPages = 64;
constexpr int kMargin = 6;
constexpr WORD kDefaultListWidth = 75, kMaxListWidth = 300;  // dialog units
// Layout finds the label by this id; with no label text the item is never added and the lookup
// gives 0.
constexpr WORD kLabelId = 0xFFFF;

// Lives on the stack of KovGuiRunPageDialog, so a pointer to it must not outlast that call. The
// header is the caller's and is written to.
struct Sheet {
  KOVPAGEHEADER* header = nullptr;
  int count = 0;
  HWND window = 0;
  std::vector<HWND> pages;  // 0 until made
  // Stays -1 until a first page could be shown; the caller's startPage is then left alone.
  int shown = -1;
  int creating = -1;  // the page whose WM_INITDIALOG runs
  RECT area{};        // where pages go, sheet client coordinates
  int listTop = 0;
};

// A list, because a page may itself run another page dialog while its own sheet is still open.
std::vector<Sheet*>& Running() {
  static std::vector<Sheet*> sheets;
  return sheets;
}

const KOVPAGE& PageRecord(const Sheet& s, int i) { return s.header->pages[i]; }

// A page without an instance of its own takes its texts and template from the header's.
HINSTANCE PageInstance(const Sheet& s, int i) {
  HINSTANCE inst = PageRecord(s, i).instance;
  return inst ? inst : s.header->instance;
}

std::string Title(const Sheet& s, int i) {
  return LoadText(PageInstance(s, i), PageRecord(s, i).titleId);
}

// Falls back from the short name to the title and then to a number counted from 1, so index 2
// without texts reads "Page 3".
std::string ListText(const Sheet& s, int i) {
  std::string t = LoadText(PageInstance(s, i), PageRecord(s, i).shortNameId);
  if (t.empty()) t = Title(s, i);
  if (t.empty()) t = "Page " + std::to_string(i + 1);
  return t;
}

// The page (sheet and index) a window is; binds the page being made.
bool PageOf(HWND h, Sheet** sheet, int* index) {
  // Pages not made yet are stored as 0, so a null handle would otherwise match the first of them.
  if (!h) return false;
  for (Sheet* s : Running()) {
    for (int i = 0; i < s->count; ++i)
      if (s->pages[size_t(i)] == h) {
        *sheet = s;
        *index = i;
        return true;
      }
    // Messages reach a page's procedure inside CreateDialogParam, before MakePage has the handle.
    // The first unknown window whose parent is the sheet is therefore taken as the page being
    // made; once stored, the slot is no longer 0 and no second window is bound to it.
    if (s->creating >= 0 && !s->pages[size_t(s->creating)] && GetParent(h) == s->window) {
      s->pages[size_t(s->creating)] = h;
      *sheet = s;
      *index = s->creating;
      return true;
    }
  }
  return false;
}

BOOL NoPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The toolbar page's data, when a page without a procedure carries it.
KOVTOOLBARPAGE* ToolbarData(const KOVPAGE& p) {
  // Data counts as a toolbar record only if its leading WORD equals the record's size. Otherwise
  // the result is null and PageProc settles for NoPageProc.
  auto* data = static_cast<KOVTOOLBARPAGE*>(p.data);
  if (p.proc || !data) return nullptr;
  WORD size;
  std::memcpy(&size, data, sizeof size);
  return size == sizeof(KOVTOOLBARPAGE) ? data : nullptr;
}

// Choices count from 1 and the button ids must be consecutive: choice1 = 2 checks KOVTB_TEXT + 1.
// A choice1 outside 1 to 3 shows as 3, a choice2 outside 1 to 4 as 1. With switch1 at 0,
// KOVTB_NONE is checked whatever choice1 holds.
void ShowToolbarData(HWND page, const KOVTOOLBARPAGE& d) {
  WORD look = d.choice1 >= 1 && d.choice1 <= 3 ? d.choice1 : 3;
  WORD place = d.choice2 >= 1 && d.choice2 <= 4 ? d.choice2 : 1;
  CheckRadioButton(page, KOVTB_TEXT, KOVTB_NONE, d.switch1 ? KOVTB_TEXT + look - 1 : KOVTB_NONE);
  CheckRadioButton(page, KOVTB_TOP, KOVTB_RIGHT, KOVTB_TOP + place - 1);
  CheckDlgButton(page, KOVTB_STATUSBAR, d.switch2 ? 1 : 0);
}

// When KOVTB_NONE is checked, no look button is, so choice1 keeps its former value and the look
// returns when the bar is switched on again.
void ReadToolbarData(HWND page, KOVTOOLBARPAGE* d) {
  d->switch1 = IsDlgButtonChecked(page, KOVTB_NONE) ? 0 : 1;
  for (WORD i = 0; i < 3; ++i)
    if (IsDlgButtonChecked(page, KOVTB_TEXT + i)) d->choice1 = i + 1;
  for (WORD i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(page, KOVTB_TOP + i)) d->choice2 = i + 1;
  d->switch2 = IsDlgButtonChecked(page, KOVTB_STATUSBAR) ? 1 : 0;
}

// Takes its record from the sheet through PageOf, not from lParam, so each message finds the same
// data.
BOOL ToolbarPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  Sheet* s = nullptr;
  int i = 0;
  if (!PageOf(page, &s, &i)) return FALSE;
  KOVPAGE& p = s->header->pages[i];
  KOVTOOLBARPAGE* data = ToolbarData(p);
  if (!data) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      ShowToolbarData(page, *data);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        ReadToolbarData(page, data);
        // Set only on OK, after the record is written; Cancel leaves both as they were.
        p.okWord = 1;
        // Ends the sheet, not the page: the page is a modeless child and the modal loop belongs to
        // the sheet.
        EndDialog(s->window, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(s->window, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

DLGPROC PageProc(const KOVPAGE& p) {
  if (p.proc) return p.proc;
  return ToolbarData(p) ? ToolbarPageProc : NoPageProc;
}

// A page template's size in the sheet's dialog units; 0, 0 when unreadable.
SIZE TemplateSize(const Sheet& s, int i) {
  SIZE out = {0, 0};
  HINSTANCE inst = PageInstance(s, i);
  HRSRC r = FindResource(inst, MAKEINTRESOURCE(PageRecord(s, i).templateId), RT_DIALOG);
  HGLOBAL g = r ? LoadResource(inst, r) : 0;
  const BYTE* d = g ? static_cast<const BYTE*>(LockResource(g)) : nullptr;
  // The header is copied only if the resource is long enough to hold one.
  if (d && SizeofResource(inst, r) >= sizeof(DLGTEMPLATEHEADER)) {
    DLGTEMPLATEHEADER h;
    std::memcpy(&h, d, sizeof h);
    // Keeps both sides within 0 to 1000 dialog units: -5 becomes 0 and 1500 becomes 1000.
    out.cx = int16_t(std::clamp<int>(int16_t(h.cx), 0, 1000));
    out.cy = int16_t(std::clamp<int>(int16_t(h.cy), 0, 1000));
  }
  return out;
}

// Sizes the sheet round its list and a page area of at least w x h pixels.
void Layout(Sheet& s, int w, int h) {
  HWND list = GetDlgItem(s.window, KOVGUI_PAGELIST_ID);
  HWND label = GetDlgItem(s.window, kLabelId);
  WORD width =
      s.header->listWidth ? std::min<WORD>(s.header->listWidth, kMaxListWidth) : kDefaultListWidth;
  // The rectangle carries two measures through MapDialogRect: the list's width, and 10 units of
  // height for the label.
  RECT du = {0, 0, int16_t(width), 10};
  MapDialogRect(s.window, &du);
  int listW = std::max(16, int(du.right));
  int labelH = label ? du.bottom : 0;
  int rows = s.header->listRows ? s.header->listRows : s.count;
  int itemH = list ? int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0)) : 16;
  // The height asked for the list: 12 rows of 13 pixels give 12 * 13 + 2 = 158.
  int listH = std::min(rows, kMaxPages) * std::max(1, itemH) + 2;
  // The area only grows. A page 150 wide in an area already 200 wide leaves it at 200, so earlier
  // pages still fit.
  w = std::max<int>(w, s.area.right - s.area.left);
  h = std::max<int>({h, s.area.bottom - s.area.top, labelH + listH});
  s.listTop = kMargin + labelH;
  // Left and top depend on the list's width and the margin, not on w or h, so pages placed before
  // a growth need no move.
  s.area = RECT{int16_t(2 * kMargin + listW), int16_t(kMargin), int16_t(2 * kMargin + listW + w),
                int16_t(kMargin + h)};
  if (label) MoveWindow(label, kMargin, kMargin, listW, labelH, TRUE);
  // With the label's height taken off, the list ends level with the page area, at kMargin + h.
  if (list) MoveWindow(list, kMargin, s.listTop, listW, h - labelH, TRUE);
  // From the wanted client area to the outer size, frame and caption included; the sheet has no
  // menu.
  RECT rc = {0, 0, int16_t(s.area.right + kMargin), int16_t(s.area.bottom + kMargin)};
  AdjustWindowRectEx(&rc, DWORD(GetWindowLong(s.window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLong(s.window, GWL_EXSTYLE)));
  SetWindowPos(s.window, 0, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A page made from a caption or popup template becomes a plain child of
// the sheet, placed in the page area.
void PlaceAsChild(Sheet& s, HWND page) {
  DWORD style = DWORD(GetWindowLong(page, GWL_STYLE));
  // Measured before the caption and frame styles go, so the page keeps the client size its
  // template gave it.
  RECT client;
  GetClientRect(page, &client);
  if (!(style & WS_CHILD)) {
    style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                    WS_MAXIMIZEBOX | DS_MODALFRAME);
    // The style has to say child before SetParent, which does not change it.
    SetWindowLong(page, GWL_STYLE, LPARAM(style | WS_CHILD));
    SetWindowLong(page, GWL_EXSTYLE,
                  GetWindowLong(page, GWL_EXSTYLE) & ~LPARAM(WS_EX_DLGMODALFRAME));
    SetParent(page, s.window);
  }
  // One tab stop of the sheet; the page's own controls follow from there.
  SetWindowLong(page, GWL_STYLE, GetWindowLong(page, GWL_STYLE) | WS_TABSTOP);
  if (client.right > s.area.right - s.area.left || client.bottom > s.area.bottom - s.area.top)
    Layout(s, client.right, client.bottom);
  // Must follow the Layout call above. SWP_FRAMECHANGED makes the window drop the frame whose
  // styles were just cleared.
  SetWindowPos(page, 0, s.area.left, s.area.top, client.right, client.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Creating a popup page can activate it; the sheet takes the activation back.
  if (GetActiveWindow() == page) SetActiveWindow(s.window);
}

HWND MakePage(Sheet& s, int i) {
  const KOVPAGE& p = PageRecord(s, i);
  // Opens the window in which PageOf may bind a new handle; it closes as soon as creation returns.
  s.creating = i;
  HWND page = CreateDialogParam(PageInstance(s, i), MAKEINTRESOURCE(p.templateId), s.window,
                                PageProc(p), reinterpret_cast<LPARAM>(p.data));
  s.creating = -1;
  // Also undoes an early binding when creation failed, as page is then 0.
  s.pages[size_t(i)] = page;
  if (page) PlaceAsChild(s, page);
  return page;
}

bool ShowPage(Sheet& s, int i) {
  // Also catches the -1 of a list without a selection.
  if (i < 0 || i >= s.count) return false;
  if (i == s.shown) return true;
  HWND page = s.pages[size_t(i)];
  // A page that was destroyed meanwhile is made anew.
  if (!page || !IsWindow(page)) page = MakePage(s, i);
  // The page's own start-up code has run by now and may have taken the sheet down.
  if (!page || !IsWindow(s.window)) return false;
  // The old page is hidden only once the new one exists, so a failed change leaves it in view.
  if (s.shown >= 0 && IsWindow(s.pages[size_t(s.shown)]))
    ShowWindow(s.pages[size_t(s.shown)], SW_HIDE);
  ShowWindow(page, SW_SHOWNORMAL);
  if (GetActiveWindow() == page) SetActiveWindow(s.window);
  SetWindowText(s.window, Title(s, i).c_str());
  s.shown = i;
  // A page is a child and never activated itself: a page shown in an
  // active sheet hears it as its own activation (its help context follows).
  if (GetActiveWindow() == s.window)
    SendMessage(page, WM_ACTIVATE, WA_ACTIVE, MAKELPARAM(s.window, 0));
  return true;
}

// Finds nothing before WM_INITDIALOG has stored the window; SheetProc leaves those early messages
// to the default.
Sheet* SheetOf(HWND window) {
  for (Sheet* s : Running())
    if (s->window == window) return s;
  return nullptr;
}

BOOL SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    Sheet& s = *reinterpret_cast<Sheet*>(lParam);
    // Needed first: Layout, and MakePage as the pages' parent, both use it.
    s.window = hwnd;
    HWND list = GetDlgItem(hwnd, KOVGUI_PAGELIST_ID);
    for (int i = 0; i < s.count; ++i)
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ListText(s, i).c_str()));
    // The largest template in each direction sizes the sheet, without making a page. A page that
    // turns out larger makes PlaceAsChild enlarge the sheet later.
    int w = 0, h = 0;
    for (int i = 0; i < s.count; ++i) {
      SIZE du = TemplateSize(s, i);
      RECT r = {0, 0, du.cx, du.cy};
      MapDialogRect(hwnd, &r);
      w = std::max<int>(w, r.right);
      h = std::max<int>(h, r.bottom);
    }
    Layout(s, w, h);
    int start = s.header->startPage < s.count ? s.header->startPage : 0;
    if (!ShowPage(s, start)) {
      EndDialog(hwnd, -1);
      return TRUE;
    }
    // Setting the selection by message sends no LBN_SELCHANGE, so ShowPage does not run again.
    SendMessage(list, LB_SETCURSEL, WPARAM(start), 0);
    KovGuiCenterDialog(hwnd, 0);
    return TRUE;
  }
  Sheet* s = SheetOf(hwnd);
  if (!s) return FALSE;
  switch (msg) {
    case WM_COMMAND:
      if (wParam == KOVGUI_PAGELIST_ID) {
        if (HIWORD(lParam) == LBN_SELCHANGE) {
          HWND list = GetDlgItem(hwnd, KOVGUI_PAGELIST_ID);
          int i = int(SendMessage(list, LB_GETCURSEL, 0, 0));
          // The list has already moved its highlight; put it back on the page still shown.
          if (!ShowPage(*s, i)) SendMessage(list, LB_SETCURSEL, WPARAM(s->shown), 0);
        }
        return TRUE;
      }
      if ((wParam == IDOK || wParam == IDCANCEL) && s->shown >= 0) {
        // Enter and Escape belong to the shown page.
        HWND page = s->pages[size_t(s->shown)];
        // Looks to the page like a click on its own button with that id.
        SendMessage(page, WM_COMMAND, wParam, MAKELPARAM(GetDlgItem(page, wParam), BN_CLICKED));
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      // Closing ends the sheet with 0 without asking the page, unlike Escape, which the page hears
      // as IDCANCEL.
      EndDialog(hwnd, 0);
      return TRUE;
    case WM_ACTIVATE:
      // The sheet's activation and deactivation reach the shown page.
      if (s->shown >= 0 && IsWindow(s->pages[size_t(s->shown)]))
        SendMessage(s->pages[size_t(s->shown)], WM_ACTIVATE, wParam, lParam);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API int16_t KovGuiRunPageDialog(KOVPAGEHEADER* header, WORD, WORD) {
  if (!header || !header->pages || header->pageCount == 0) return -1;
  Sheet s;
  s.header = header;
  // Pages past the 64th are ignored.
  s.count = std::min<int>(header->pageCount, kMaxPages);
  s.pages.assign(size_t(s.count), 0);
  int start = header->startPage < s.count ? header->startPage : 0;
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 100, 60,
                                 Title(s, start), 8, "MS Sans Serif");
  std::string label = LoadText(header->instance, header->listLabelId);
  // Placed in pixels once the sheet exists.
  if (!label.empty())
    t.Item(0, 0, 10, 10, kLabelId, SS_LEFT | SS_NOPREFIX, win16::kDlgStatic, label);
  t.Item(0, 0, 10, 10, KOVGUI_PAGELIST_ID,
         WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
         win16::kDlgListBox, "");
  // Must precede the dialog, as SheetOf and PageOf search this list from its first messages on.
  Running().push_back(&s);
  int result = DialogBoxIndirectParam(header->instance, static_cast<const void*>(t.Data()),
                                      header->owner, SheetProc, reinterpret_cast<LPARAM>(&s));
  Running().erase(std::find(Running().begin(), Running().end(), &s));
  for (HWND page : s.pages)
    if (page && IsWindow(page)) DestroyWindow(page);
  // The next run with this header opens on the page last shown.
  if (s.shown >= 0) header->startPage = WORD(s.shown);
  return int16_t(result);
}

// Accepts a page or the sheet itself; for a page it is the sheet that ends.
KOVGUI7_API BOOL KovGuiEndPageDialog(HWND dialog, int16_t result) {
  Sheet* s = nullptr;
  int i = 0;
  if (PageOf(dialog, &s, &i)) {
    EndDialog(s->window, result);
    return TRUE;
  }
  if (!IsWindow(dialog)) return FALSE;
  EndDialog(dialog, result);
  return TRUE;
}

// Gives the address of the pointer in the caller's page record, so the caller can replace the data
// as well as read it. Null once the sheet has closed.
KOVGUI7_API void** KovGuiGetPageData(HWND page) {
  Sheet* s = nullptr;
  int i = 0;
  if (!PageOf(page, &s, &i)) return nullptr;
  return &s->header->pages[i].data;
}
