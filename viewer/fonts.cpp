// The display font: the default every record starts with, the font dialog
// and the font messages of a display window.
#include "engine.h"
#include "kovgui7.h"

namespace vwr {
namespace {
// The three fonts of the default settings record start empty.
LOGFONT g_settingsFonts[3];
}  // namespace

void ClearDefaultFonts() {
  std::memset(g_settingsFonts, 0, sizeof g_settingsFonts);
  LOGFONT& f = E().defaultFont;
  f = LOGFONT{};
  f.lfHeight = 15;
  f.lfWeight = 400;
  f.lfOutPrecision = 3;
  f.lfClipPrecision = 2;
  f.lfQuality = 1;
  f.lfPitchAndFamily = 0x31;
  std::strcpy(f.lfFaceName, "Courier");
}

void CopyDefaultFont(LOGFONT* out) {
  if (!E().defaultFont.lfFaceName[0]) ClearDefaultFonts();
  *out = E().defaultFont;
}

LRESULT SetFont(HWND window, VwrFILEINFO* record, const LOGFONT* font) {
  WORD caps = WORD(ToDisplayModule(window, VWRM_FONTCAPS, 0, 0));
  if (font) {
    if ((caps & VWRFC_FIXEDPITCH) && !(font->lfPitchAndFamily & 0x01)) return 0;
    record->font = *font;
  } else {
    LOGFONT chosen = record->font;
    HWND parent = GetParent(window);
    CHOOSEFONT cf{};
    cf.lStructSize = CHOOSEFONT_SIZE;
    cf.hwndOwner = IsWindow(parent) ? parent : window;
    cf.lpLogFont = &chosen;
    cf.Flags = DWORD(caps) | CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT |
               CF_LIMITSIZE | CF_FORCEFONTEXIST;
    cf.lpfnHook = reinterpret_cast<LPCFHOOKPROC>(FONTHOOKPROC);
    cf.nFontType = SCREEN_FONTTYPE;
    cf.nSizeMin = 8;
    cf.nSizeMax = 40;
    ToDisplayModule(window, VWRM_BEFOREFONTDIALOG, 0, 0);
    if (!ChooseFont(&cf)) return 0;
    // The dialog may have let another caller grow (move) the record.
    record = Record(window);
    if (!record) return 0;
    record->font = chosen;
  }
  ToDisplayModule(window, VWRM_SETFONT, 0, 0);
  return 0;
}

LRESULT GetFont(HWND window, VwrFILEINFO* record, LOGFONT* out) {
  if (out) *out = record->font;
  return ToDisplayModule(window, VWRM_FONTCAPS, 0, 0);
}

}  // namespace vwr

KOVVWR7_API UINT FONTHOOKPROC(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) KovGuiCenterDialog(dialog, 0);
  return 0;
}
