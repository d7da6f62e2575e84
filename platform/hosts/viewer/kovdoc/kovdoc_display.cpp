// KOVDOCV.DSP, the default viewer's display module: shows the first 32 KB
// of a file as lines of text in the record's font.
#include <map>
#include <string>

#include "kovvwr7.h"
#include "win16/module.h"

namespace {

// Fits the WORD count that VWRFILEREAD takes and stays distinct from 0xFFFF, which Open treats as
// a failed read.
constexpr WORD kMaxBytes = 32768;

// Text per display window: Open fills it, Paint reads it, VWRM_UNLOAD erases it.
std::map<HWND, std::string>& Texts() {
  static std::map<HWND, std::string> texts;
  return texts;
}

void Open(HWND w, ATOM pathAtom) {
  char path[160] = {};
  GlobalGetAtomName(pathAtom, path, sizeof path);
  VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
  std::string text;
  OFSTRUCT of{};
  HFILE f = r ? VWRFILEOPEN(&r->viox, path, &of, OF_READ | OF_SHARE_DENY_WRITE) : HFILE_ERROR;
  if (f != HFILE_ERROR) {
    text.resize(kMaxBytes);
    WORD n = VWRFILEREAD(&r->viox, f, text.data(), kMaxBytes);
    // Cuts the buffer to the bytes read; a failed read leaves it empty rather than 65535 long.
    text.resize(n == 0xFFFF ? 0 : n);
    VWRFILECLOSE(&r->viox, f);
  }
  // Stored even after a failure, so the window's previous text does not linger.
  Texts()[w] = text;
  InvalidateRect(w, nullptr, TRUE);
}

void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
  HFONT font = r ? CreateFontIndirect(&r->font) : HFONT(0);
  HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int lineHeight = tm.tmHeight + tm.tmExternalLeading;
  // Keeps y advancing when no usable metrics come back; otherwise the lines would overprint each
  // other.
  if (lineHeight <= 0) lineHeight = 16;
  RECT rc;
  GetClientRect(w, &rc);
  const std::string& text = Texts()[w];
  int y = 2;
  for (size_t at = 0; at < text.size() && y < rc.bottom; y += lineHeight) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t n = end - at;
    // For "ab\r\n" at 0, end is 3 and n drops from 3 to 2; the next line starts at 4.
    if (n && text[end - 1] == '\r') --n;
    TabbedTextOut(dc, 4, y, text.c_str() + at, int(n), 0, nullptr, 4);
    at = end + 1;
  }
  if (font) {
    // A font must be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(w, &ps);
}

LRESULT VwrDspClsProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case VWRM_OPENFILE:
      Open(w, ATOM(wp));
      return 1;
    case WM_PAINT:
      Paint(w);
      return 0;
    case VWRM_SETFONT:
      // Repainting is enough, as Paint builds its font from the record each time.
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case VWRM_FONTCAPS:
      return VWRFC_FIXEDPITCH;
    case VWRM_UNLOAD:
      Texts().erase(w);
      return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

}  // namespace

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "VwrDspClsProc", VwrDspClsProc, "qwwwq")
WIN16_EXPORTS_END
