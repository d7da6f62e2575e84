// The options dialog: a sheet of the GUI library's page service with the
// default viewer page, the current viewer page and the toolbar page.
#include <new>

#include "engine.h"
#include "kovgui7.h"

namespace vwr {
namespace {

// Both viewer pages share this template; their icon, short name and data tell them apart.
constexpr WORD kPageDialog = 24301;
constexpr WORD kToolbarDialog = 24302;
constexpr WORD kIconDefault = 1000, kIconCurrent = 1001;
// RunOptions adds at most one page of each kind and does not compare n with this limit, so a new
// kind of page needs a larger value.
constexpr int kMaxPages = 3;

// The header points to the pages and the pages point to the data members, so the block must
// neither move nor be freed until the page dialog has returned.
struct Options {
  KOVPAGEHEADER header{};
  KOVPAGE pages[kMaxPages]{};
  VWRSELECTINFO defaultViewer{};
  VWRSELECTINFO currentViewer{};
  KOVTOOLBARPAGE toolbar{};
  int toolbarPage = -1;
};

KOVPAGE ViewerPage(WORD icon, WORD name, VWRSELECTINFO* info) {
  KOVPAGE p{};
  p.size = 42;
  p.proc = VWRPARSERSELDLGPROC;
  p.icon = LoadIcon(E().instance, MAKEINTRESOURCE(icon));
  p.templateId = kPageDialog;
  p.titleId = kStrCustomize;
  p.shortNameId = name;
  p.data = info;
  return p;
}

// The toolbar page's data from the settings' flags.
KOVTOOLBARPAGE ToolbarFromSettings(const VWRCONFIGRECORD& s) {
  KOVTOOLBARPAGE t{};
  t.size = sizeof t;
  // Inverse of StoreToolbar's packing: choices 2 and 4 are stored as 2 | (4 << 3) = 0x22, and the
  // shift brings the second back to 4.
  WORD first = s.flagsA & VWRCFGA_CHOICE1, second = (s.flagsA & VWRCFGA_CHOICE2) >> 3;
  // Zero is out of range for both choices, so an all-zero record gives 3 here and 1 below.
  t.choice1 = first >= 1 && first <= 3 ? first : 3;
  t.choice2 = second >= 1 && second <= 4 ? second : 1;
  // The stored bits mean "off", so an all-zero record turns both switches on.
  t.switch1 = (s.flagsB & VWRCFGB_NOSWITCH1) ? 0 : 1;
  t.switch2 = (s.flagsB & VWRCFGB_NOSWITCH2) ? 0 : 1;
  return t;
}

WORD StoreToolbar(const KOVTOOLBARPAGE& t) {
  VWRCONFIGRECORD r{};
  r.flagsA = BYTE((t.choice1 & 0x07) | ((t.choice2 & 0x07) << 3));
  r.flagsB = BYTE((t.switch1 ? 0 : VWRCFGB_NOSWITCH1) | (t.switch2 ? 0 : VWRCFGB_NOSWITCH2));
  // The selection flags make VWRCONFIGSET merge just these four settings; the zeroed rest of r
  // never reaches the store.
  return VWRCONFIGSET(&r, VWRCFG_CHOICE2 | VWRCFG_SWITCH1 | VWRCFG_SWITCH2 | VWRCFG_CHOICE1);
}

WORD RunOptions(HWND host, HWND display, DWORD flags) {
  LoadTables();
  // The pages hold far pointers to each other's data: one block for all.
  auto* o = static_cast<Options*>(VWR_MEMALLOC(sizeof(Options)));
  if (!o) return kErrMemory;
  // The allocation is raw memory, so the object is constructed in place and destroyed by hand
  // before the block is freed.
  new (o) Options();
  VWRCONFIGRECORD settings;
  ReadSettings(&settings);  // a store without a record gives the defaults
  int n = 0;
  bool viewers = E().fileMap != 0;
  if (viewers && (flags & VWROPT_DEFAULTVIEWER)) {
    o->defaultViewer = VWRSELECTINFO{0, 0, 0, 2, 1};
    o->pages[n++] = ViewerPage(kIconDefault, kStrSetDefault, &o->defaultViewer);
  }
  // Unlike the default viewer page, this one also needs a live display window to act on.
  if (viewers && (flags & VWROPT_CURRENTVIEWER) && IsWindow(display)) {
    o->currentViewer = VWRSELECTINFO{display, 0, 0, 1, 1};
    o->pages[n++] = ViewerPage(kIconCurrent, kStrSetCurrent, &o->currentViewer);
  }
  if (flags & VWROPT_TOOLBAR) {
    o->toolbar = ToolbarFromSettings(settings);
    KOVPAGE& p = o->pages[n];
    p.size = 42;
    p.templateId = kToolbarDialog;
    p.titleId = kStrCustomize;
    p.data = &o->toolbar;
    p.userWords[0] = 1000;  // the value at 32
    // The index depends on the pages added before it: 0 with no viewer page, 2 with both.
    o->toolbarPage = n++;
  }
  WORD error = 0;
  if (n > 0) {
    KOVPAGEHEADER& h = o->header;
    h.size = 48;
    h.owner = host;
    h.instance = E().instance;
    h.listWidth = 0x70;
    h.pageCount = WORD(n);
    h.pages = o->pages;
    h.listRows = 1;
    KovGuiRunPageDialog(&h, 0, 0);
    // The toolbar data is stored only if its page was added and its okWord is set once the dialog
    // returns.
    if (o->toolbarPage >= 0 && o->pages[o->toolbarPage].okWord) error = StoreToolbar(o->toolbar);
  }
  o->~Options();
  VWR_MEMFREE(o);
  return error;
}

}  // namespace
}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRCUSTOMIZE(HWND host, HWND display, DWORD flags) {
  VWRBROADCASTMSG(host, VWRM_CUSTOMIZE, 1, 0);
  WORD error = 0;
  if (flags != 0 && IsWindow(host)) error = RunOptions(host, display, flags);
  if (error) Report(host, error, 1, 7);
  // Sent on every path, even when no dialog ran, so each broadcast of 1 is followed by one of 0.
  VWRBROADCASTMSG(host, VWRM_CUSTOMIZE, 0, 0);
  return error;
}
