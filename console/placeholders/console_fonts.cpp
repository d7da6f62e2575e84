// PLACEHOLDER for the console fonts, which the printer and fonts unit
// brings; this file goes when it lands.
// Minimum: a font set is a zero-filled block with no fonts in it; no font
// is read from an INI file; the data and title fonts are one fixed stock
// font (the table window of the distribution module asks for them).
#include "console.h"

HGLOBAL QCON_ALLOCMISCFONT(HGLOBAL fontSet, HWND) { return fontSet; }

void QCON_FREEMISCFONT(HGLOBAL) {}

int16_t LOADFONTININI(LPCSTR, LPCSTR, LOGFONT*, WORD*, LPCSTR) { return 0; }

HFONT QCON_GETDATADEFAULTFONT(HWND) { return HFONT(GetStockObject(ANSI_FIXED_FONT)); }

HFONT QCON_GETTITLEDEFAULTFONT(HWND) { return HFONT(GetStockObject(ANSI_FIXED_FONT)); }

void LoadConsoleFonts(HWND frame, CONSOLEBLOCK* block) {
  if (!block) return;
  HGLOBAL set = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, QCON_FONTSET_SIZE);
  block->fontSet = QCON_ALLOCMISCFONT(set, frame);
}
