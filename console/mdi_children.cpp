// Child views: creation with numbered titles, the views' default window
// procedure (activation merges the view's popup, destruction renumbers the
// rest) and sending or posting to every view.
//
// Numbering. A numbered view carries its number as the property
// "QCONMDI::ChildNumberProperty"; among the visible views of one class and
// base title the numbers are 1..n and the titles "T:1".."T:n" ("T" alone
// when n is 1). A hidden view takes no part: it is neither counted nor
// renumbered and keeps its number and title while hidden. Because a hidden
// view can leave a gap, a new view takes the lowest number that no visible
// view of its kind carries (n + 1 when there is no gap), and when a view
// goes, the visible ones above its number move down only when no visible
// view holds that number, so two visible views never share a title.
#include <cstring>

#include "console_frame.h"

namespace {

const char kNumberProperty[] = QCON_PROP_CHILDNUMBER;
// Set while the title carries its number, so that a title that itself
// ends in ":1" is told from a numbered one.
const char kNumberedProperty[] = "QCONMDI::TitleNumbered";
const int kTitleSize = 256;
const int kClassSize = 128;

WORD ChildNumber(HWND window) { return WORD(GetProp(window, kNumberProperty)); }

// The text with its ":<number>" ending taken off, when it ends so.
void StripNumber(char* text, WORD number) {
  char suffix[8];
  wsprintf(suffix, ":%d", int(number));
  size_t n = strlen(text), k = strlen(suffix);
  if (n >= k && strcmp(text + n - k, suffix) == 0) text[n - k] = 0;
}

// The window's base title: its text without the ":<its number>" that
// numbering added, so a title that itself holds ':' and digits keeps them.
void BaseTitle(HWND window, char* out, int size) {
  GetWindowText(window, out, size);
  if (GetProp(window, kNumberedProperty)) StripNumber(out, ChildNumber(window));
}

// A visible window of the record's class and base title.
bool SameKind(HWND window, const MDITITLERECORD* r) {
  if (!IsWindowVisible(window)) return false;
  char cls[kClassSize] = {};
  GetClassName(window, cls, sizeof cls);
  if (lstrcmpi(cls, r->className) != 0) return false;
  char base[kTitleSize] = {};
  BaseTitle(window, base, sizeof base);
  return strcmp(base, r->baseTitle) == 0;
}

// Titles the window from its base title: numbered unless it is alone.
void Retitle(HWND window, const char* base, WORD number, WORD count) {
  char title[kTitleSize + 8];
  if (count == 1)
    lstrcpyn(title, base, sizeof title);
  else
    wsprintf(title, "%s:%d", base, int(number));
  char text[kTitleSize] = {};
  GetWindowText(window, text, sizeof text);
  SetProp(window, kNumberedProperty, HANDLE(count == 1 ? 0 : 1));
  if (strcmp(title, text) != 0) SetWindowText(window, title);
}

// Visible views of a kind: how many, and which numbers they carry.
struct KindCensus {
  MDITITLERECORD record;
  bool used[QCON_MAX_CHILD_NUMBER + 1];
};

BOOL CensusProc(HWND window, LPARAM lParam) {
  auto* c = reinterpret_cast<KindCensus*>(lParam);
  if (!c) return 0;
  WORD n = ChildNumber(window);
  if (n && SameKind(window, &c->record)) {
    ++c->record.count;
    if (n <= QCON_MAX_CHILD_NUMBER) c->used[n] = true;
  }
  return 1;
}

void EnumerateKind(HWND console, WNDENUMPROC proc, MDITITLERECORD* record) {
  EnumChildWindows(console, proc, LPARAM(record));
}

int16_t SendOrPost(HWND console, UINT message, WPARAM wParam, LPARAM lParam, WORD send) {
  MDISENDRECORD r{console, QCON_CONSOLEGETCLIENTWINDOW(console), message, wParam, lParam, send};
  if (!r.client) return 0;
  return int16_t(EnumChildWindows(r.client, MDI_CHILDSENDPOSTMESSAGEPROC, LPARAM(&r)));
}

void OnActivate(HWND view, BOOL becoming, HWND activated) {
  HWND console = QCON_CONSOLEFROMCHILD(view);
  if (becoming) {
    // A view with no texts of its own yet starts with empty view panes
    // rather than the last view's.
    if (QCON_STATUSRESTORE(console, view) != 0) {
      QCON_SETSTATUSTRAY(console, 0, QCON_PANE_VIEW1, nullptr);
      QCON_SETSTATUSTRAY(console, 0, QCON_PANE_VIEW2, nullptr);
    }
    SendMessage(view, QCON_MSG_ACTIVATE, 0, 0);
    qconLibrary.modelessDialog = 0;
    SendMessage(view, QCON_MSG_GETMODELESS, 0, LPARAM(&qconLibrary.modelessDialog));
    CHILDMENURECORD record;
    memset(&record, 0, sizeof record);
    if (SendMessage(view, QCON_MSG_GETCHILDMENU, 0, LPARAM(&record))) {
      QCON_MENUREMOVE(console, FALSE);
      record.text[sizeof record.text - 1] = 0;
      if (record.menu) QCON_MENUINSERT(console, record.menu, record.text, TRUE);
    } else {
      DrawMenuBar(console);
    }
    return;
  }
  // Losing activation: another view taking over redraws once itself.
  bool another = activated && activated != view && IsWindow(activated);
  QCON_MENUREMOVE(console, another ? FALSE : TRUE);
  qconLibrary.modelessDialog = 0;
}

LRESULT OnDestroy(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND console = QCON_GETCONSOLEWINDOW();
  QCON_MDISENDMESSAGEALL(console, QCON_MSG_CHILDDESTROYED, WPARAM(view), 0);
  HWND active = ActiveView(console);
  bool noneActive = !active || active == view;
  QCON_STATUSREMOVE(console, view, noneActive);

  KindCensus census;
  memset(&census, 0, sizeof census);
  char base[kTitleSize] = {};
  char cls[kClassSize] = {};
  BaseTitle(view, base, sizeof base);
  WORD removed = ChildNumber(view);
  RemoveProp(view, kNumberProperty);
  RemoveProp(view, kNumberedProperty);
  GetClassName(view, cls, sizeof cls);
  census.record.className = cls;
  census.record.baseTitle = base;
  census.record.removed = removed;

  LRESULT result = DefMDIChildProc(view, message, wParam, lParam);

  // The views above the freed number move down, unless a visible view
  // already holds that number (the one going was hidden and had been
  // passed over).
  if (removed && IsWindow(console)) {
    EnumChildWindows(console, CensusProc, LPARAM(&census));
    if (census.record.count) {
      if (removed > QCON_MAX_CHILD_NUMBER || !census.used[removed])
        EnumerateKind(console, MDI_CHILDREMOVEDPROC, &census.record);
      EnumerateKind(console, MDI_UPDATETITLESPROC, &census.record);
    }
  }
  return result;
}

}  // namespace

HWND ActiveView(HWND console, bool* maximized) {
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(console);
  LRESULT answer = client ? SendMessage(client, WM_MDIGETACTIVE, 0, 0) : 0;
  HWND active = IsWindow(HWND(LOWORD(answer))) ? HWND(LOWORD(answer)) : 0;
  if (maximized) *maximized = active && HIWORD(answer);
  return active;
}

BOOL MDI_COUNTCHILDRENPROC(HWND window, LPARAM record) {
  auto* r = reinterpret_cast<MDITITLERECORD*>(record);
  if (!r) return 0;
  if (ChildNumber(window) && SameKind(window, r)) ++r->count;
  return 1;
}

BOOL MDI_UPDATETITLESPROC(HWND window, LPARAM record) {
  auto* r = reinterpret_cast<MDITITLERECORD*>(record);
  if (!r) return 0;
  WORD n = ChildNumber(window);
  if (n && SameKind(window, r)) Retitle(window, r->baseTitle, n, r->count);
  return 1;
}

BOOL MDI_CHILDREMOVEDPROC(HWND window, LPARAM record) {
  auto* r = reinterpret_cast<MDITITLERECORD*>(record);
  if (!r) return 0;
  WORD n = ChildNumber(window);
  if (n > r->removed && SameKind(window, r)) {
    // The title follows at once, so that the base title stays readable.
    SetProp(window, kNumberProperty, HANDLE(n - 1));
    Retitle(window, r->baseTitle, WORD(n - 1), 2);
  }
  return 1;
}

BOOL MDI_CHILDSENDPOSTMESSAGEPROC(HWND window, LPARAM record) {
  auto* r = reinterpret_cast<MDISENDRECORD*>(record);
  if (!r) return 0;
  if (GetParent(window) == r->client && IsWindowVisible(window)) {
    if (r->send)
      SendMessage(window, r->message, r->wParam, r->lParam);
    else
      PostMessage(window, r->message, r->wParam, r->lParam);
  }
  return 1;
}

BOOL QCON_MDISENDMESSAGEALL(HWND console, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendOrPost(console, message, wParam, lParam, 1);
}

BOOL QCON_MDIPOSTMESSAGEALL(HWND console, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendOrPost(console, message, wParam, lParam, 0);
}

HWND QCON_CHILDCREATE(HWND console, LPCSTR className, LPCSTR title, DWORD style, LPVOID parameter) {
  if (!className || !title) return 0;
  if (!(style & QCON_VIEW_STYLE)) {
    HWND window = CreateWindow(className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, console, 0, QCON_LIBINSTANCE(), parameter);
    if (window) {
      ShowWindow(window, (style & QCON_VIEW_HIDDEN) ? SW_HIDE : SW_SHOWNORMAL);
      UpdateWindow(window);
    }
    return window;
  }
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(console);
  if (!client) return 0;

  KindCensus census;
  memset(&census, 0, sizeof census);
  char base[kTitleSize] = {};
  lstrcpyn(base, title, sizeof base);
  census.record.className = className;
  census.record.baseTitle = base;
  EnumChildWindows(console, CensusProc, LPARAM(&census));
  WORD total = WORD(census.record.count + 1);
  WORD number = 1;
  while (number < QCON_MAX_CHILD_NUMBER && census.used[number]) ++number;

  char full[kTitleSize + 8];
  if (total == 1)
    lstrcpyn(full, base, sizeof full);
  else
    wsprintf(full, "%s:%d", base, int(number));
  if (total > 1) {
    census.record.count = total;
    EnumerateKind(console, MDI_UPDATETITLESPROC, &census.record);
  }

  MDICREATESTRUCT mcs;
  memset(&mcs, 0, sizeof mcs);
  mcs.szClass = className;
  mcs.szTitle = full;
  mcs.hOwner = QCON_LIBINSTANCE();
  mcs.x = mcs.y = mcs.cx = mcs.cy = int16_t(CW_USEDEFAULT);
  mcs.style = LONG(style);
  mcs.lParam = LPARAM(parameter);
  HWND view = HWND(SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs)));
  if (view && IsWindow(view)) {
    SetProp(view, kNumberProperty, HANDLE(number));
    SetProp(view, kNumberedProperty, HANDLE(total > 1 ? 1 : 0));
  }
  return IsWindow(view) ? view : 0;
}

LRESULT QCON_CHILDDEFWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsView(window)) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_MDIACTIVATE:
      OnActivate(window, BOOL(wParam), HWND(LOWORD(lParam)));
      return 0;
    case WM_SETFOCUS: {
      LRESULT result = DefMDIChildProc(window, message, wParam, lParam);
      SendMessage(window, QCON_MSG_ACTIVATE, 0, 0);
      return result;
    }
    case WM_DESTROY:
      return OnDestroy(window, message, wParam, lParam);
    default:
      return DefMDIChildProc(window, message, wParam, lParam);
  }
}
