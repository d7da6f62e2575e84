// The Fonts configuration page (dialog 260): the four entries of a font set
// with a sample of each, ChooseFont for the chosen one, and the console's
// table windows taking the fonts when the page closes.
#include "console.h"
#include "kovgui7.h"

namespace {

const int kIdEntryList = 192;
const int kIdSample = 193;
const int kIdChooseFont = 267;
const int kCmdFocusList = 327;
const int kIdOkAlternate = 100;
const UINT kIdsSampleText = 190;
// List box row, font set index and the number in the INI key are one and the same, so these
// strings must stay in the order of the set's entries and the list must not be sorted.
const UINT kIdsEntryNames[QCON_FONT_COUNT] = {187, 188, 189, 191};
const DWORD kChooseFontFlags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT;  // 0x49
const WORD kHelpContext = QCON_PAGE_FONTS;
const char kConsoleSection[] = "Console";

// The set the page shows: one page at a time.
FONTSET* pageSet;

// LB_GETCURSEL gives a negative value when nothing is selected; that and any row outside the set
// become -1, which callers check before they use the index.
int SelectedEntry(HWND dialog) {
  auto index = int(SendDlgItemMessage(dialog, kIdEntryList, LB_GETCURSEL, 0, 0));
  return index >= 0 && index < QCON_FONT_COUNT ? index : -1;
}

void PaintSelectedSample(HWND dialog) {
  int index = SelectedEntry(dialog);
  if (index >= 0) SETSAMPLETEXT(dialog, kIdSample, kIdsSampleText, index, pageSet);
}

// "&Font..." for the selected entry: a new HFONT and its INI value when the
// user takes a font.
void ChooseEntryFont(HWND dialog) {
  int index = SelectedEntry(dialog);
  QCONFONTENTRY* entry = index >= 0 ? QconFontEntry(pageSet, index) : nullptr;
  CHOOSEFONT* cf = QconEntryChooseFont(entry);
  LOGFONT* lf = QconEntryLogFont(entry);
  if (!cf || !lf) return;
  // The structure lives in the entry and keeps its contents between calls. An empty hook marks the
  // first use, so size, flags and hook are filled in once, while the LOGFONT pointer and owner are
  // set before each dialog.
  if (!cf->lpfnHook) {
    cf->lStructSize = CHOOSEFONT_SIZE;
    cf->Flags = kChooseFontFlags;
    cf->lpfnHook = QCONPRINTSETUPDLGPROC;
  }
  cf->lpLogFont = lf;  // the record's own LOGFONT block, whatever it held
  cf->hwndOwner = pageSet->flags & QCON_FONTSET_CONSOLE ? GetParent(dialog) : dialog;
  // On cancel or failure the old font and the INI value both stay.
  if (!ChooseFont(cf)) return;
  HFONT font = CreateFontIndirect(lf);
  if (entry->font) DeleteObject(entry->font);
  // If creation failed this stores null, and SETSAMPLETEXT then tries again from the same LOGFONT.
  entry->font = font;
  char key[16];
  // Entry 2 is saved as "Font2". The iPointSize stored with it is in tenths of a point, so 12
  // points are 120.
  wsprintf(key, "Font%d", index);
  SAVEFONTININI(kConsoleSection, key, lf, WORD(cf->iPointSize), QCON_PRINT_INIFILE);
  PaintSelectedSample(dialog);
}

// OK and Cancel both come through here and differ only in the result. Cancel does not undo a
// chosen font, since ChooseEntryFont has already stored and saved it. EnumChildWindows also visits
// nested windows, so tables inside the views are reached.
void ClosePage(HWND dialog, int16_t result) {
  if (pageSet && (pageSet->flags & QCON_FONTSET_CONSOLE)) {
    HWND console = QCON_CONSOLEFROMCHILD(dialog);
    if (console) EnumChildWindows(console, QCON_ENUMPROC, 0);
  }
  KovGuiEndPageDialog(dialog, result);
}

}  // namespace

// Windows of other classes are passed over. A table gets both fonts first and resets its columns
// once afterwards; returning TRUE keeps the enumeration going.
BOOL QCON_ENUMPROC(HWND window, LPARAM) {
  char name[64] = "";
  GetClassName(window, name, sizeof name);
  if (!lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS)) {
    SendMessage(window, QGTBL_MSG_SETHEADINGFONT, WPARAM(QCON_GETTITLEDEFAULTFONT(window)), 1);
    SendMessage(window, QGTBL_MSG_SETDATAFONT, WPARAM(QCON_GETDATADEFAULTFONT(window)), 1);
    SendMessage(window, QGTBL_MSG_RESETCOLUMNS, 0, 0);
  }
  return TRUE;
}

// Draws directly on the control, so the sample is lost whenever the control repaints, and the
// page's WM_PAINT has to draw it again.
void SETSAMPLETEXT(HWND dialog, int controlId, UINT stringId, int index, FONTSET* set) {
  HWND control = GetDlgItem(dialog, controlId);
  QCONFONTENTRY* entry = QconFontEntry(set, index);
  if (!control || !entry) return;
  // The font is made at first use and stays in the entry, so later samples reuse it.
  if (!entry->font) {
    if (const LOGFONT* lf = QconEntryLogFont(entry)) entry->font = CreateFontIndirect(lf);
  }
  RECT rc;
  GetClientRect(control, &rc);
  // Two pixels on each side stay untouched: a 100 by 40 control is filled from (2,2) to (98,38).
  InflateRect(&rc, -2, -2);
  HDC dc = GetDC(control);
  if (!dc) return;
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &rc, face);
  DeleteObject(face);
  HGDIOBJ old = entry->font ? SelectObject(dc, entry->font) : 0;
  char text[128] = "";
  LoadString(qconLibrary.instance, stringId, text, sizeof text);
  int mode = SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetBkMode(dc, mode);
  // The font must leave the device context before release, because ChooseEntryFont may delete it
  // later.
  if (old) SelectObject(dc, old);
  ReleaseDC(control, dc);
}

void INITPRINTSETUPDLG(HWND dialog, FONTSET* set) {
  SETSAMPLETEXT(dialog, kIdSample, kIdsSampleText, 0, set);
  HWND list = GetDlgItem(dialog, kIdEntryList);
  for (UINT id : kIdsEntryNames) {
    char name[64] = "";
    LoadString(qconLibrary.instance, id, name, sizeof name);
    SendMessage(list, LB_ADDSTRING, 0, LPARAM(name));
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so this draws no sample; the first WM_PAINT does that for
  // the selected row.
  SendMessage(list, LB_SETCURSEL, QCON_FONT_HEADERS, 0);
  SetFocus(list);
}

BOOL QCONPRINTSETUPFONTSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      KovGuiCenterDialog(dialog, 0);
      // Set before the page is filled, as the paint and command handlers find the font set only
      // through this pointer.
      pageSet = reinterpret_cast<FONTSET*>(lParam);
      INITPRINTSETUPDLG(dialog, pageSet);
      return FALSE;  // the focus is on the list
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn between these two calls, but they validate the dialog; without them
      // WM_PAINT would keep coming.
      BeginPaint(dialog, &ps);
      EndPaint(dialog, &ps);
      // The sample goes over the control once it has drawn itself.
      UpdateWindow(GetDlgItem(dialog, kIdSample));
      PaintSelectedSample(dialog);
      return TRUE;
    }
    case WM_ACTIVATE:
      if (wParam != WA_INACTIVE)
        QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, dialog, kHelpContext, 0);
      return FALSE;
    case WM_COMMAND:
      switch (wParam) {
        case kIdEntryList:
          if (HIWORD(lParam) == LBN_SELCHANGE) PaintSelectedSample(dialog);
          if (HIWORD(lParam) == LBN_DBLCLK) ChooseEntryFont(dialog);
          return TRUE;
        case kIdChooseFont:
          ChooseEntryFont(dialog);
          return TRUE;
        case QCON_IDC_HELP:
          QCON_HELPFROMDIALOG(QCON_HELP_FILENAME, qconHelpContexts, dialog, kHelpContext);
          return TRUE;
        case kCmdFocusList:
          SetFocus(GetDlgItem(dialog, kIdEntryList));
          return TRUE;
        case IDOK:
        case kIdOkAlternate:
          ClosePage(dialog, 1);
          return TRUE;
        case IDCANCEL:
          ClosePage(dialog, 0);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      pageSet = nullptr;
      return FALSE;
  }
  return FALSE;
}

// Modal: the set must stay alive until this returns, since the page works on the caller's entries
// directly. The result is -1 if the dialog cannot be created.
int16_t QCONPRINTSETUPFONTS(HWND owner, FONTSET* set) {
  return int16_t(DialogBoxParam(qconLibrary.instance, MAKEINTRESOURCE(QCON_PAGE_FONTS), owner,
                                QCONPRINTSETUPFONTSDLGPROC, LPARAM(set)));
}
