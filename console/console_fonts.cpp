// The console's four fonts: the font set and its table, the defaults, the
// private copy a print works on, the exports that hand the fonts to
// modules, and the fonts' text form in qadmin.ini.
#include <cstring>

#include "console.h"

namespace {

const char kConsoleSection[] = "Console";
const int16_t kDefaultPointSize = 80;  // tenths of a point
const int kFontTextSize = 256;
const int kFontItems = 15;  // point size, thirteen LOGFONT fields, the face

// A zero far value yields handle 0, so callers test the result before GlobalFree and skip entries
// that never got a block.
HGLOBAL BlockOf(DWORD farValue) {
  return farValue ? GlobalHandleFromSelector(SELECTOROF(farValue)) : 0;
}

// A zero-filled movable block of `size` bytes and its far value.
HGLOBAL NewBlock(DWORD size, DWORD* farValue) {
  *farValue = 0;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!h) return 0;
  void* p = GlobalLock(h);
  *farValue = FarPtrFromPointer(p);
  GlobalUnlock(h);
  // The handle alone is of no use to callers, who store just the far value, so a block without one
  // is freed at once.
  if (!*farValue) {
    GlobalFree(h);
    return 0;
  }
  return h;
}

void DefaultLogFont(LOGFONT* lf, HWND window) {
  memset(lf, 0, sizeof *lf);
  HDC dc = GetDC(window);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(window, dc);
  // A negative height asks GDI for character height rather than cell height. Eight points at 96
  // dpi give MulDiv(8, 96, 72) = 11, so lfHeight is -11; at 120 dpi it is -13.
  lf->lfHeight = int16_t(-MulDiv(8, int16_t(dpi), 72));
  lf->lfWeight = FW_NORMAL;
  lf->lfOutPrecision = 1;
  lf->lfClipPrecision = 2;
  lf->lfQuality = 1;
  lf->lfPitchAndFamily = 0x22;
  // The low word is the version, major in the low byte: 3.0 reads 3.
  lstrcpy(lf->lfFaceName, LOWORD(GetVersion()) > 3 ? "MS Sans Serif" : "Helv");
}

// Fills `set`'s table with new blocks: each entry a copy of `source`'s
// entry (no HFONT), or the defaults with an HFONT when there is no source.
// Nothing is left allocated on failure.
bool FillFontTable(FONTSET* set, const FONTSET* source, HWND window) {
  DWORD tableFar = 0;
  HGLOBAL table = NewBlock(sizeof(QCONFONTENTRY) * QCON_FONT_COUNT, &tableFar);
  if (!table) return false;
  // Set before the loop because both QconFontEntry and ENDPRINTDLG reach the table through the
  // set.
  set->fontTable = tableFar;
  for (int i = 0; i < QCON_FONT_COUNT; ++i) {
    QCONFONTENTRY* entry = QconFontEntry(set, i);
    // Either allocation may fail with earlier entries complete and this one half done. The table
    // started zero-filled, so ENDPRINTDLG frees what exists and skips the zero fields.
    if (!NewBlock(sizeof(CHOOSEFONT), &entry->chooseFont) ||
        !NewBlock(sizeof(LOGFONT), &entry->logFont)) {
      ENDPRINTDLG(set);
      return false;
    }
    CHOOSEFONT* cf = QconEntryChooseFont(entry);
    LOGFONT* lf = QconEntryLogFont(entry);
    const QCONFONTENTRY* from = source ? QconFontEntry(source, i) : nullptr;
    const CHOOSEFONT* fromCf = from ? QconEntryChooseFont(from) : nullptr;
    const LOGFONT* fromLf = from ? QconEntryLogFont(from) : nullptr;
    if (fromCf && fromLf) {
      *cf = *fromCf;
      *lf = *fromLf;
    } else {
      cf->lStructSize = CHOOSEFONT_SIZE;
      cf->iPointSize = kDefaultPointSize;
      DefaultLogFont(lf, window);
    }
    // A copied CHOOSEFONT still points at the source's LOGFONT. Without this line a change made
    // through the copy would reach the console's own font.
    cf->lpLogFont = lf;
    // With a source the font field stays 0, so ENDPRINTDLG on a private copy deletes no HFONT.
    if (!source) entry->font = CreateFontIndirect(lf);
  }
  return true;
}

// The console's font set, locked; null without console or set.
FONTSET* LockConsoleSet(HWND window, HGLOBAL* handle) {
  *handle = 0;
  // When the result is not null the caller owes a GlobalUnlock on *handle; FromConsoleEntry and
  // INITMISC both do this.
  HWND console = window ? QCON_CONSOLEFROMCHILD(window) : 0;
  if (!console) return nullptr;
  ConsoleLock lock(console);
  if (!lock || !lock->fontSet) return nullptr;
  *handle = lock->fontSet;
  return static_cast<FONTSET*>(GlobalLock(*handle));
}

// An entry's CHOOSEFONT or HFONT for the console the window belongs to.
template <typename T, typename F>
T FromConsoleEntry(HWND window, int index, F pick) {
  HGLOBAL handle;
  FONTSET* set = LockConsoleSet(window, &handle);
  if (!set) return T{};
  const QCONFONTENTRY* entry = QconFontEntry(set, index);
  T result = entry ? pick(entry) : T{};
  // The result outlives this lock but still belongs to the console's set. A CHOOSEFONT pointer
  // leads into the entry's own block and is good until ENDPRINTDLG frees it, so callers must not
  // free or delete what they get.
  GlobalUnlock(handle);
  return result;
}

}  // namespace

// Reads an optional sign and stops at the first character that is not a digit, so "-12x" gives -12
// and an empty text gives 0. Nine digits at most are taken, since 999999999 still fits a 32-bit
// int. The text must not be null.
int QconReadDecimal(LPCSTR text) {
  int sign = 1;
  if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1 : 1;
  int value = 0;
  for (int digits = 0; *text >= '0' && *text <= '9' && digits < 9; ++text, ++digits)
    value = value * 10 + (*text - '0');
  return sign * value;
}

QCONFONTENTRY* QconFontEntry(const FONTSET* set, int index) {
  if (!set || index < 0 || index >= QCON_FONT_COUNT) return nullptr;
  auto* table = static_cast<QCONFONTENTRY*>(
      PointerFromFar(set->fontTable, sizeof(QCONFONTENTRY) * QCON_FONT_COUNT));
  return table ? table + index : nullptr;
}

CHOOSEFONT* QconEntryChooseFont(const QCONFONTENTRY* entry) {
  return entry ? static_cast<CHOOSEFONT*>(PointerFromFar(entry->chooseFont, sizeof(CHOOSEFONT)))
               : nullptr;
}

LOGFONT* QconEntryLogFont(const QCONFONTENTRY* entry) {
  return entry ? static_cast<LOGFONT*>(PointerFromFar(entry->logFont, sizeof(LOGFONT))) : nullptr;
}

// The caller provides the block and keeps owning it, also when 0 comes back. It must not hold a
// filled set, because the memset drops the old fontTable without freeing what it refers to.
HGLOBAL QCON_ALLOCMISCFONT(HGLOBAL fontSet, HWND window) {
  if (!fontSet) return 0;
  auto* set = static_cast<FONTSET*>(GlobalLock(fontSet));
  if (!set) return 0;
  memset(set, 0, sizeof *set);
  bool filled = FillFontTable(set, nullptr, window);
  GlobalUnlock(fontSet);
  return filled ? fontSet : 0;
}

// Releases what the set refers to; the fontSet block itself stays allocated and remains the
// caller's to free.
void QCON_FREEMISCFONT(HGLOBAL fontSet) {
  auto* set = fontSet ? static_cast<FONTSET*>(GlobalLock(fontSet)) : nullptr;
  if (!set) return;
  ENDPRINTDLG(set);
  GlobalUnlock(fontSet);
}

// Frees the entries before the table, as the table holds the only far values leading to their
// blocks. Clearing fontTable at the end makes a second call do nothing.
void ENDPRINTDLG(FONTSET* set) {
  if (!set || !set->fontTable) return;
  for (int i = 0; i < QCON_FONT_COUNT; ++i) {
    QCONFONTENTRY* entry = QconFontEntry(set, i);
    if (!entry) break;
    if (entry->font) DeleteObject(entry->font);
    if (HGLOBAL h = BlockOf(entry->chooseFont)) GlobalFree(h);
    if (HGLOBAL h = BlockOf(entry->logFont)) GlobalFree(h);
    *entry = QCONFONTENTRY{};
  }
  if (HGLOBAL h = BlockOf(set->fontTable)) GlobalFree(h);
  set->fontTable = 0;
}

int16_t INITMISC(FONTSET* set, HWND window) {
  if (!set) return 0;
  HGLOBAL handle;
  FONTSET* console = LockConsoleSet(window, &handle);
  if (!console) return 0;
  // If the table's allocation fails, FillFontTable returns without touching fontTable. Clearing it
  // first keeps a later ENDPRINTDLG from following a leftover value.
  set->fontTable = 0;
  bool filled = FillFontTable(set, console, window);
  if (filled) {
    memcpy(set->text, console->text, sizeof set->text);
    set->text[sizeof set->text - 1] = 0;
    set->flags = 0;
  }
  // The console's set stays locked until both the entries and the text are copied, and success and
  // failure alike pass through this unlock.
  GlobalUnlock(handle);
  return filled ? 1 : 0;
}

CHOOSEFONT* QCON_GETHEADERCHOOSEFONT(HWND window) {
  return FromConsoleEntry<CHOOSEFONT*>(window, QCON_FONT_HEADERS, QconEntryChooseFont);
}

CHOOSEFONT* QCON_GETCOLHEADERCHOOSEFONT(HWND window) {
  return FromConsoleEntry<CHOOSEFONT*>(window, QCON_FONT_COLUMNHEADINGS, QconEntryChooseFont);
}

CHOOSEFONT* QCON_GETDATACHOOSEFONT(HWND window) {
  return FromConsoleEntry<CHOOSEFONT*>(window, QCON_FONT_MAINTEXT, QconEntryChooseFont);
}

// Uses the column headings entry, the same one QCON_GETCOLHEADERCHOOSEFONT reads, not the
// QCON_FONT_HEADERS entry.
HFONT QCON_GETTITLEDEFAULTFONT(HWND window) {
  return FromConsoleEntry<HFONT>(window, QCON_FONT_COLUMNHEADINGS,
                                 [](const QCONFONTENTRY* e) { return e->font; });
}

HFONT QCON_GETDATADEFAULTFONT(HWND window) {
  return FromConsoleEntry<HFONT>(window, QCON_FONT_MAINTEXT,
                                 [](const QCONFONTENTRY* e) { return e->font; });
}

int16_t SAVEFONTININI(LPCSTR section, LPCSTR key, const LOGFONT* font, WORD pointSize,
                      LPCSTR file) {
  if (!section || !key || !font || !file) return 0;
  char face[LF_FACESIZE];
  lstrcpyn(face, font->lfFaceName, sizeof face);  // a face without its zero stays bounded
  // The longest text fits: six signed numbers take at most 61 characters, eight byte values 24,
  // the spaces 14 and the face 31, which makes 130 and a closing zero.
  char text[kFontTextSize];
  // The order must match the indexes in LOADFONTININI. The default font at 96 dpi is written as
  // "80 -11 0 0 0 400 0 0 0 0 1 2 1 34 MS Sans Serif".
  wsprintf(text, "%d %d %d %d %d %d %u %u %u %u %u %u %u %u %s", int(int16_t(pointSize)),
           int(font->lfHeight), int(font->lfWidth), int(font->lfEscapement),
           int(font->lfOrientation), int(font->lfWeight), UINT(font->lfItalic),
           UINT(font->lfUnderline), UINT(font->lfStrikeOut), UINT(font->lfCharSet),
           UINT(font->lfOutPrecision), UINT(font->lfClipPrecision), UINT(font->lfQuality),
           UINT(font->lfPitchAndFamily), face);
  return WritePrivateProfileString(section, key, text, file) ? 1 : 0;
}

int16_t LOADFONTININI(LPCSTR section, LPCSTR key, LOGFONT* font, WORD* pointSize, LPCSTR file) {
  if (!section || !key || !font || !pointSize || !file) return 0;
  char text[kFontTextSize] = {};
  // A missing or empty value leaves the outputs untouched and the file unchanged, unlike a
  // malformed one, which is deleted below.
  if (GetPrivateProfileString(section, key, "", text, sizeof text, file) <= 0 || !text[0]) return 0;
  int spaces = 0;
  for (const char* p = text; *p; ++p) spaces += *p == ' ';
  // Split in place; a run of spaces is one separator.
  const char* items[kFontTextSize / 2 + 1];
  // At most 255 characters are read, so there can be no more than 128 items, within the array's
  // 129.
  int count = 0;
  for (char* p = text; *p;) {
    while (*p == ' ') *p++ = 0;
    if (!*p) break;
    items[count++] = p;
    while (*p && *p != ' ') ++p;
  }
  // Too few spaces, or runs of them that leave fewer than fifteen items:
  // the value cannot be a font.
  if (spaces < kFontItems - 1 || count < kFontItems) {
    // A null value makes the profile call delete the key, so the bad text is not met again on the
    // next load.
    WritePrivateProfileString(section, key, nullptr, file);
    return 0;
  }
  int n[kFontItems - 1];
  for (int i = 0; i < kFontItems - 1; ++i) n[i] = QconReadDecimal(items[i]);
  LOGFONT lf{};
  lf.lfHeight = int16_t(n[1]);
  lf.lfWidth = int16_t(n[2]);
  lf.lfEscapement = int16_t(n[3]);
  lf.lfOrientation = int16_t(n[4]);
  lf.lfWeight = int16_t(n[5]);
  lf.lfItalic = BYTE(n[6]);
  lf.lfUnderline = BYTE(n[7]);
  lf.lfStrikeOut = BYTE(n[8]);
  lf.lfCharSet = BYTE(n[9]);
  lf.lfOutPrecision = BYTE(n[10]);
  lf.lfClipPrecision = BYTE(n[11]);
  lf.lfQuality = BYTE(n[12]);
  lf.lfPitchAndFamily = BYTE(n[13]);
  int length = 0;
  // The face may itself contain spaces: "MS Sans Serif" arrives as items 14 to 16 and is joined
  // again with single spaces. Copying stops at 31 characters, and the zeroed LOGFONT supplies the
  // terminator.
  for (int i = kFontItems - 1; i < count; ++i) {
    if (i > kFontItems - 1 && length < LF_FACESIZE - 1) lf.lfFaceName[length++] = ' ';
    for (const char* c = items[i]; *c && length < LF_FACESIZE - 1; ++c)
      lf.lfFaceName[length++] = *c;
  }
  *font = lf;
  *pointSize = WORD(n[0]);
  return 1;
}

void LoadConsoleFonts(HWND frame, CONSOLEBLOCK* block) {
  if (!block) return;
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, QCON_FONTSET_SIZE);
  if (!handle) return;
  // Every entry gets its defaults first, so a key that is absent or rejected in the loop below
  // simply leaves its default in place.
  if (!QCON_ALLOCMISCFONT(handle, frame)) {
    GlobalFree(handle);
    return;
  }
  // From here the console block holds the set, which is where LockConsoleSet finds it. After an
  // earlier return fontSet is left as it was.
  block->fontSet = handle;
  auto* set = static_cast<FONTSET*>(GlobalLock(handle));
  for (int i = 0; set && i < QCON_FONT_COUNT; ++i) {
    char key[16];
    wsprintf(key, "Font%d", i);
    LOGFONT lf;
    WORD pointSize = 0;
    if (!LOADFONTININI(kConsoleSection, key, &lf, &pointSize, QCON_PRINT_INIFILE)) continue;
    QCONFONTENTRY* entry = QconFontEntry(set, i);
    CHOOSEFONT* cf = QconEntryChooseFont(entry);
    LOGFONT* stored = QconEntryLogFont(entry);
    if (!cf || !stored) continue;
    // The entry owns its HFONT, so the default one is deleted before its handle is overwritten;
    // otherwise it would leak.
    if (entry->font) DeleteObject(entry->font);
    entry->font = CreateFontIndirect(&lf);
    *stored = lf;
    cf->lpLogFont = stored;
    if (pointSize == 0) {
      // Only a value without a size takes it from the font's metrics.
      HDC dc = GetDC(frame);
      if (dc) {
        HGDIOBJ old = entry->font ? SelectObject(dc, entry->font) : 0;
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        // Height without internal leading, turned into tenths of a point: 13 - 3 = 10 pixels at 96
        // dpi give 10 * 720 / 96 = 75, that is 7.5 points.
        pointSize = WORD(MulDiv(int16_t(tm.tmHeight - tm.tmInternalLeading), 720,
                                int16_t(GetDeviceCaps(dc, LOGPIXELSY))));
        // The entry's font must be out of the device context before release, since GDI cannot
        // delete a font that is still selected.
        if (old) SelectObject(dc, old);
        ReleaseDC(frame, dc);
      }
    }
    cf->iPointSize = int16_t(pointSize);
  }
  if (set) GlobalUnlock(handle);
}
