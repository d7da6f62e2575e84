// The Customize dialog: the page sheet's records, made once at start-up,
// and the run that applies font, menus, status bar and toolbar afterwards.
#include <cstring>

#include "wbedit.h"

namespace {

// Prepares the records for a three-page settings sheet, runs it, and brings the rest of the editor
// in line with the settings afterwards. InitCustomizePages must run before RunCustomize, which
// passes the same page records to the sheet each time. The pages' icons are loaded once and kept
// between runs until DestroyCustomizeIcons releases them.
struct PageSpec {
  DLGPROC proc;
  uint16_t icon, templateId, nameId;
};

}  // namespace

int InitCustomizePages() {
  EditorState& a = App();
  CUSTOMIZESTATE& c = a.customize;
  std::memset(c.pages, 0, sizeof(c.pages));
  c.header = KOVPAGEHEADER{};
  c.header.owner = a.frame;
  c.header.instance = a.instance;
  c.header.listLabelId = 192;
  c.header.listWidth = 112;
  c.header.pageCount = kCustomizePages;
  c.header.pages = c.pages;
  c.header.listRows = 3;
  c.header.startPage = 0;
  const PageSpec table[kCustomizePages] = {
      {EditorPageProc, IDI_FRAME_PLAIN, IDD_EDITOR_PAGE, IDS_PAGE_EDITOR},
      {KeyAssignmentsPageProc, IDI_PAGE_KEYS, IDD_KEYS_PAGE, IDS_PAGE_KEYS},
      {ToolbarPageProc, IDI_PAGE_TOOLBAR, IDD_TOOLBAR_PAGE, IDS_PAGE_TOOLBAR},
  };
  for (int i = 0; i < kCustomizePages; ++i) {
    KOVPAGE& p = c.pages[i];
    p.proc = table[i].proc;
    p.icon = LoadIcon(a.instance, MAKEINTRESOURCE(table[i].icon));
    p.templateId = table[i].templateId;
    p.titleId = IDS_CUSTOMIZE;
    p.shortNameId = table[i].nameId;
  }
  // The toolbar page gets a pointer to the live settings, not a copy.
  c.pages[2].data = &a.settings.toolbar;
  return 1;
}

void DestroyCustomizeIcons() {
  for (KOVPAGE& p : App().customize.pages) {
    if (p.icon) DestroyIcon(p.icon);
    // Clearing the handle makes a second call harmless.
    p.icon = 0;
  }
}

void RunCustomize(int page) {
  EditorState& a = App();
  CUSTOMIZESTATE& c = a.customize;
  // A negative page turns into a huge unsigned value and fails the test, so -1 keeps the start
  // page already in the header.
  if (unsigned(page) < unsigned(kCustomizePages)) c.header.startPage = WORD(page);
  // Remembered so that the windows are measured again only if the font changed.
  uint16_t font = a.settings.screenFont;
  // A copy of the key table as it was before the dialog (kept unused).
  const size_t tableBytes = sizeof(KEYENTRY) * kKeyEntries;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, tableBytes);
  void* bytes = copy ? GlobalLock(copy) : nullptr;
  if (!bytes) {
    if (copy) GlobalFree(copy);
    OutOfMemoryMessage();
    return;
  }
  std::memcpy(bytes, KeyTable(), tableBytes);
  GlobalUnlock(copy);

  c.header.owner = a.frame;
  c.header.pageCount = kCustomizePages;
  c.header.pages = c.pages;
  // The result is not looked at, so menus, font and bars are brought up to date however the sheet
  // was closed.
  KovGuiRunPageDialog(&c.header, 0, 0);
  GlobalFree(copy);

  LoadMenus();
  static const int kFonts[3] = {SYSTEM_FIXED_FONT, ANSI_FIXED_FONT, OEM_FIXED_FONT};
  uint16_t now = a.settings.screenFont;
  // Values above 2 fall back to the first font. Stock fonts belong to the system, so the old one
  // needs no deleting.
  a.editorFont = HFONT(GetStockObject(kFonts[now < 3 ? now : 0]));
  // Measured at once, so that a window shown later gets the new metrics.
  if (now != font) {
    MeasureFonts();
    for (VIEWRECORD* v = a.viewList; v; v = v->next) {
      if (!v->window || !IsWindow(v->window)) continue;
      RECT rc;
      GetClientRect(v->window, &rc);
      // The test guards the division. Only whole rows count: a height of 330 with 16-pixel
      // characters gives 20.
      if (a.charHeight > 0) v->rows = int16_t((rc.bottom - rc.top) / a.charHeight);
      if (a.charWidth > 0) v->columns = int16_t((rc.right - rc.left) / a.charWidth);
      InvalidateRect(v->window, nullptr, TRUE);
    }
  }
  SyncStatusBar();
  EnableToolbarButtons(CountVisibleDocuments() > 0 ? 1 : 0);
  RelayoutBars();
}

int customizing() {
  RunCustomize(-1);
  return 1;
}
