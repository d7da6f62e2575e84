// The settings sheet (Configure Console): the console's three page lists,
// the five built-in pages added at frame creation, the pages others add,
// and the sheet run through the GUI library's page dialog.
#include <cstring>
#include <iterator>

#include "console.h"
#include "kovgui7.h"

namespace {

const WORD kSheetLabel = 129;  // "Categories"
const WORD kSheetListWidth = 75;
const WORD kSheetListRows = 8;

// Any type other than 2 or 3 is the console's own list.
int ListIndex(WORD type) { return type >= 1 && type <= QCON_PAGETYPES ? type - 1 : 0; }

struct BuiltInPage {
  DLGPROC proc;
  const char* icon;
  WORD dialogId, titleId, shortNameId;
};

const BuiltInPage kBuiltInPages[] = {
    {QCON_CONFIGGENERALPROC, "CONFIG_DEFAULTDIR_ICON", QCON_PAGE_GENERAL, 316, 317},
    {QCON_CONFIGBUTTONBARPROC, "CONFIG_BUTTONBAR_ICON", QCON_PAGE_TOOLBAR, 123, 124},
    {QCONPRINTSETUPFONTSDLGPROC, "CONFIG_FONTS_ICON", QCON_PAGE_FONTS, 261, 262},
    {QCON_CONFIGCOLORSPROC, "CONFIG_COLORS_ICON", QCON_PAGE_COLOURS, 127, 128},
    {QCON_CONFIGDISPLAYPROC, "CONFIG_DISPLAYOPTIONS_ICON", QCON_PAGE_DISPLAY, 383, 384},
};
const int kFontsPage = 2;

}  // namespace

int16_t QCON_CPLADD(HWND console, WORD count, const CONFIGPAGE* pages, WORD type) {
  if (!pages || count == 0) return -1;
  ConsoleLock lock(console);
  if (!lock) return -1;
  QCONPAGELIST& list = lock->pageLists[ListIndex(type)];
  DWORD total = DWORD(list.count) + count;
  if (total > 0xFFFF) return -1;  // the count is a word
  DWORD bytes = total * sizeof(CONFIGPAGE);
  // A failed grow leaves the list with its old block and count.
  HGLOBAL block = list.pages ? GlobalReAlloc(list.pages, bytes, GMEM_ZEROINIT)
                             : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) return -1;
  list.pages = block;
  auto* array = static_cast<CONFIGPAGE*>(GlobalLock(block));
  if (!array) return -1;
  memcpy(array + list.count, pages, size_t(count) * sizeof(CONFIGPAGE));
  GlobalUnlock(block);
  list.count = WORD(total);
  return 0;
}

int16_t QCON_CPLINITINTERNALS(HWND console) {
  FONTSET* fonts = nullptr;
  {
    ConsoleLock lock(console);
    if (!lock) return -1;
    // The Fonts page keeps this address: the set stays locked until the
    // close sequence frees it.
    if (lock->fontSet) fonts = static_cast<FONTSET*>(GlobalLock(lock->fontSet));
    // Called again, the set keeps the one lock the close sequence undoes.
    if (fonts && (fonts->flags & QCON_FONTSET_CONSOLE)) GlobalUnlock(lock->fontSet);
    if (fonts) fonts->flags |= QCON_FONTSET_CONSOLE;
  }
  HINSTANCE library = qconLibrary.instance;
  CONFIGPAGE pages[std::size(kBuiltInPages)];
  memset(pages, 0, sizeof pages);
  for (size_t i = 0; i < std::size(kBuiltInPages); ++i) {
    const BuiltInPage& b = kBuiltInPages[i];
    CONFIGPAGE& p = pages[i];
    p.size = QCON_CONFIGPAGE_SIZE;
    p.proc = b.proc;
    p.instance = library;
    p.icon = LoadIcon(library, b.icon);
    p.dialogId = b.dialogId;
    p.titleId = b.titleId;
    p.shortNameId = b.shortNameId;
  }
  pages[kFontsPage].parameter = fonts;
  return QCON_CPLADD(console, WORD(std::size(pages)), pages, QCON_PAGETYPE_CONSOLE);
}

int16_t QCON_CONFIGSETTINGS(HWND console, WORD type) {
  HGLOBAL block;
  WORD count;
  {
    ConsoleLock lock(console);
    if (!lock) return -1;
    const QCONPAGELIST& list = lock->pageLists[ListIndex(type)];
    block = list.pages;
    count = list.count;
  }
  auto* pages = block ? static_cast<CONFIGPAGE*>(GlobalLock(block)) : nullptr;
  CONFIGSHEET sheet;
  memset(&sheet, 0, sizeof sheet);
  sheet.size = QCON_CONFIGSHEET_SIZE;
  sheet.owner = console;
  sheet.instance = qconLibrary.instance;
  sheet.labelId = kSheetLabel;
  sheet.listWidth = kSheetListWidth;
  sheet.pageCount = pages ? count : 0;
  sheet.pages = pages;
  sheet.listRows = kSheetListRows;
  int16_t result = KovGuiRunPageDialog(reinterpret_cast<KOVPAGEHEADER*>(&sheet), 0, 0);
  if (pages) GlobalUnlock(block);
  return result;
}

BOOL QCON_CONFIGFONTSPROC(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

bool QconPageCommon(HWND page, UINT message, WPARAM wParam, WORD dialogId) {
  if (message == WM_ACTIVATE && wParam != WA_INACTIVE) {
    QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, page, dialogId, 0);
    return false;
  }
  if (message != WM_COMMAND) return false;
  if (wParam == QCON_IDC_HELP) {
    QCON_HELPFROMDIALOG(QCON_HELP_FILENAME, qconHelpContexts, page, dialogId);
    return true;
  }
  if (wParam == IDCANCEL) {
    KovGuiEndPageDialog(page, 0);
    return true;
  }
  return false;
}
