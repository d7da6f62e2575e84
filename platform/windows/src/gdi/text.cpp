// Text output and measurement: TextOut, ExtTextOut, TabbedTextOut,
// DrawText, GrayString and the extent and metric queries.
#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/gdi_internal.h"
#include "windows.h"

namespace win16::gdi {
namespace {

// Text is measured and drawn with the font and settings of the DC, and string output funnels into
// ExtTextOut, which measures a run, aligns its cell, narrows the clip and passes it to DrawRun.
// Tabbed text is cut into runs at the tabs by one routine that either draws or only measures.
// DrawText splits and wraps a string into lines, measures them with the routines that match its
// drawing path, then places each one. Functions that change DC state for their own use put it back
// before they return.
int Len(LPCSTR text, int count) {
  if (!text) return 0;
  if (count >= 0) return count;
  return int(std::strlen(text));
}

// Width in device pixels of a run, with character extra and justification.
int RunWidth(DC& dc, const FontMetrics& fm, const char* s, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) {
    w += CharAdvance(fm, uint8_t(s[i])) + dc.st.charExtra;
    // The remainder of the division is dropped: an extra of 10 over 3 breaks adds 3 per space, 9
    // in all. DrawRun moves its pen by the same formula, and the two must stay equal or the
    // background and underline will not fit the glyphs.
    if (s[i] == ' ' && dc.st.breakCount > 0) w += dc.st.breakExtra / dc.st.breakCount;
  }
  return w;
}

// Tab stops: none = every 8 average widths; one = every stops[0]; more =
// the positions given (relative to origin), then nothing.
int NextTab(const FontMetrics& fm, int pos, int tabs, const int16_t* stops, int origin) {
  int rel = pos - origin;
  if (tabs <= 0 || !stops) {
    int step = 8 * fm.tm.tmAveCharWidth;
    // The + 1 moves on even from an exact stop: with a step of 40 and origin 0, position 85 goes
    // to 120 and position 80 also to 120.
    return origin + (rel / step + 1) * step;
  }
  if (tabs == 1) {
    // A stop of zero or less becomes 1, so the division below cannot fail.
    int step = std::max<int>(1, stops[0]);
    return origin + (rel / step + 1) * step;
  }
  // Takes the first listed stop beyond the position, so the stops must ascend for this to be the
  // nearest one. Past the last stop a tab is as wide as a space.
  for (int i = 0; i < tabs; ++i)
    if (stops[i] > rel) return origin + stops[i];
  return pos + CharAdvance(fm, ' ');
}

struct TextDraw {
  DC* dc = nullptr;
  Target t;
  bool ok = false;
};

// Draws a run whose cell's top-left is at device (x, y); background per the
// DC's mode; returns the advance.
int DrawRun(DC& dc, Target& t, const FontMetrics& fm, int x, int y, const char* s, int n,
            const int16_t* dx) {
  int w = 0;
  // Explicit advances replace the font's widths, character extra and justification altogether.
  if (dx) {
    for (int i = 0; i < n; ++i) w += dx[i];
  } else {
    w = RunWidth(dc, fm, s, n);
  }
  // The background goes down before the glyphs, or it would cover them.
  if (dc.st.bkMode == OPAQUE) {
    uint32_t v = ColorToValue(t.surface->bpp, ResolveColor(dc.st.bkColor));
    for (int yy = y; yy < y + fm.tm.tmHeight; ++yy) FillSpanValue(t, x, x + w, yy, v, R2_COPYPEN);
  }
  COLORREF color = ResolveColor(dc.st.textColor);
  if (dx) {
    DrawGlyphs(t, fm, x, y, s, n, color, dx, 0);
  } else {
    // Characters are drawn one at a time so that character extra and justification can be added
    // between them.
    int pen = x;
    for (int i = 0; i < n; ++i) {
      DrawGlyphs(t, fm, pen, y, s + i, 1, color, nullptr, 0);
      pen += CharAdvance(fm, uint8_t(s[i])) + dc.st.charExtra;
      if (s[i] == ' ' && dc.st.breakCount > 0) pen += dc.st.breakExtra / dc.st.breakCount;
    }
  }
  uint32_t tv = ColorToValue(t.surface->bpp, color);
  // Both rules span the full advance, spaces included. With an ascent of 13 and an em of 16, the
  // underline is on row 14 of the cell and the strike-out on row 13 - 5 = 8.
  if (fm.underline) FillSpanValue(t, x, x + w, y + fm.tm.tmAscent + 1, tv, R2_COPYPEN);
  if (fm.strikeOut) FillSpanValue(t, x, x + w, y + fm.tm.tmAscent - fm.em / 3, tv, R2_COPYPEN);
  return w;
}

// Origin of the text cell from the reference point and the alignment.
void Align(DC& dc, const FontMetrics& fm, int w, int* x, int* y) {
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider masks
  // are compared in full and first. Left and top are zero and leave the point alone.
  UINT a = dc.st.textAlign;
  if ((a & TA_CENTER) == TA_CENTER)
    *x -= w / 2;
  else if (a & TA_RIGHT)
    *x -= w;
  if ((a & TA_BASELINE) == TA_BASELINE)
    *y -= fm.tm.tmAscent;
  else if (a & TA_BOTTOM)
    *y -= fm.tm.tmHeight;
}

}  // namespace
}  // namespace win16::gdi

using namespace win16;
using namespace win16::gdi;

// Returns FALSE only for an unknown DC; when no target resolves, nothing is drawn but the current
// position still moves. Null text counts as empty, so a call with ETO_OPAQUE and a rectangle still
// fills that rectangle.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count,
                const int16_t* dx) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  int n = text ? int(std::min<UINT>(count, 0x7FFF)) : 0;
  const FontMetrics& fm = DCFont(*dc);
  // With TA_UPDATECP the text starts at the DC's current position and the x and y arguments are
  // ignored.
  bool cp = dc->st.textAlign & TA_UPDATECP;
  int lx = cp ? dc->st.pos.x : x, ly = cp ? dc->st.pos.y : y;
  int w = 0;
  if (dx)
    for (int i = 0; i < n; ++i) w += dx[i];
  else
    w = RunWidth(*dc, fm, text ? text : "", n);
  Target t;
  if (ResolveTarget(*dc, &t)) {
    RECT dr{0, 0, 0, 0};
    if (rc) {
      dr = LogRectToDev(dc->st, rc->left, rc->top, rc->right, rc->bottom);
      dr = MakeRect(dr.left + t.ox, dr.top + t.oy, dr.right + t.ox, dr.bottom + t.oy);
    }
    if (rc && (options & ETO_OPAQUE)) {
      uint32_t v = ColorToValue(t.surface->bpp, ResolveColor(dc->st.bkColor));
      for (int yy = dr.top; yy < dr.bottom; ++yy)
        FillSpanValue(t, dr.left, dr.right, yy, v, R2_COPYPEN);
    }
    if (rc && (options & ETO_CLIPPED)) {
      // Only the local target is narrowed, so the DC's own clipping stays as it was. The box has
      // to follow the clip because Visible tests it first.
      t.clip = RectsAnd(t.clip, {dr});
      t.box = Bounds(t.clip);
    }
    int sx = LogToDevX(dc->st, lx) + t.ox, sy = LogToDevY(dc->st, ly) + t.oy;
    Align(*dc, fm, w, &sx, &sy);
    if (n > 0 && !t.clip.empty()) DrawRun(*dc, t, fm, sx, sy, text, n, dx);
  }
  if (cp) {
    UINT a = dc->st.textAlign;
    // The width is in device pixels and the position in logical units, so it is scaled by window
    // over viewport extent: 100 pixels at 1 to 2 move it by 50. Right-aligned text moves it left
    // and centred text leaves it in place.
    int lw = w * (dc->st.windowExt.cx ? dc->st.windowExt.cx : 1) /
             (dc->st.viewportExt.cx ? dc->st.viewportExt.cx : 1);
    if ((a & TA_CENTER) != TA_CENTER) dc->st.pos.x = int16_t(lx + ((a & TA_RIGHT) ? -lw : lw));
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // A negative count would become a huge unsigned one, which ExtTextOut would cut to 32767
  // characters instead of refusing.
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

namespace {
// Draws (or only measures) a line with tabs at logical (x, y); returns the
// width in logical units.
int TabbedLine(HDC hdc, DC& dc, int x, int y, const char* s, int n, int tabs, const int16_t* stops,
               int origin, bool draw) {
  const FontMetrics& fm = DCFont(dc);
  int pos = x;
  int start = 0;
  // Runs one step past the end so that the text after the last tab is handled as a segment too.
  // With a step of 40 and characters 6 wide, "a", tab, "b" from 0 goes to 6, 40 and 46.
  for (int i = 0; i <= n; ++i) {
    if (i < n && s[i] != '\t') continue;
    int segN = i - start;
    // Each segment is placed at pos, which works only while TA_UPDATECP is off; both callers that
    // draw clear it beforehand.
    if (draw && segN > 0) ExtTextOut(hdc, pos, y, 0, nullptr, s + start, UINT(segN), nullptr);
    pos += RunWidth(dc, fm, s + start, segN);
    if (i < n) {
      int next = NextTab(fm, pos, tabs, stops, origin);
      // ExtTextOut paints background only under the segments, so the gap is filled here to leave
      // no stripe in opaque mode.
      if (draw && dc.st.bkMode == OPAQUE && next > pos) {
        // The gap a tab leaves is background too.
        Target t;
        if (ResolveTarget(dc, &t)) {
          uint32_t v = ColorToValue(t.surface->bpp, ResolveColor(dc.st.bkColor));
          int dx0 = LogToDevX(dc.st, pos) + t.ox, dx1 = LogToDevX(dc.st, next) + t.ox;
          int dy = LogToDevY(dc.st, y) + t.oy;
          for (int yy = dy; yy < dy + fm.tm.tmHeight; ++yy)
            FillSpanValue(t, dx0, dx1, yy, v, R2_COPYPEN);
        }
      }
      pos = next;
    }
    start = i + 1;
  }
  return pos - x;
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR text, int count, int tabs, const int16_t* tabStops,
                   int tabOrigin) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  int n = Len(text, count);
  UINT align = dc->st.textAlign;
  // The current position would otherwise override the place worked out for each segment. The saved
  // alignment is put back after drawing, so the position itself does not move.
  dc->st.textAlign = align & ~UINT(TA_UPDATECP);
  int w = TabbedLine(hdc, *dc, x, y, text ? text : "", n, tabs, tabStops, tabOrigin, true);
  dc->st.textAlign = align;
  return MAKELONG(w, DCFont(*dc).tm.tmHeight);
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR text, int count, int tabs, const int16_t* tabStops) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  int n = Len(text, count);
  // Measures from 0 with the tab origin at 0, so the result fits a later drawing whose tab origin
  // equals its x.
  int w = TabbedLine(hdc, *dc, 0, 0, text ? text : "", n, tabs, tabStops, 0, false);
  return DWORD(MAKELONG(w, DCFont(*dc).tm.tmHeight));
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR text, int count, SIZE* size) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !size || count < 0) return FALSE;
  const FontMetrics& fm = DCFont(*dc);
  // Null text measures as zero width, but the height is still reported.
  int w = RunWidth(*dc, fm, text ? text : "", text ? count : 0);
  // Device pixels back to logical units.
  int lw = int(long(w) * dc->st.windowExt.cx / (dc->st.viewportExt.cx ? dc->st.viewportExt.cx : 1));
  int lh = int(long(fm.tm.tmHeight) * dc->st.windowExt.cy /
               (dc->st.viewportExt.cy ? dc->st.viewportExt.cy : 1));
  // Extents of opposite sign, as with an upward y axis, give a negative result; a size is reported
  // without its sign.
  size->cx = int16_t(lw < 0 ? -lw : lw);
  size->cy = int16_t(lh < 0 ? -lh : lh);
  return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
  SIZE s{0, 0};
  if (!GetTextExtentPoint(hdc, text, count, &s)) return 0;
  return DWORD(MAKELONG(s.cx, s.cy));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !tm) return FALSE;
  *tm = DCFont(*dc).tm;
  return TRUE;
}

int GetTextFace(HDC hdc, int cb, LPSTR face) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  const FontMetrics& fm = DCFont(*dc);
  int len = int(std::strlen(fm.face));
  // Without a buffer the result is the size needed, terminator included; with one it is the number
  // of characters copied, terminator excluded. A buffer of 5 receives 4 characters and returns 4.
  if (!face || cb <= 0) return len + 1;
  int n = std::min(len, cb - 1);
  std::memcpy(face, fm.face, size_t(n));
  face[n] = 0;
  return n;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, int16_t* widths) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !widths || first > last || last > 255) return FALSE;
  const FontMetrics& fm = DCFont(*dc);
  // The caller's array needs last - first + 1 entries. These are the font's own advances, without
  // character extra or justification.
  for (UINT c = first; c <= last; ++c) widths[c - first] = int16_t(CharAdvance(fm, uint8_t(c)));
  return TRUE;
}

// ---- DrawText

namespace {

struct Line {
  std::string text;
  int underline = -1;  // index in text of the '&'-marked character
  int width = 0;
};

// Strips '&' prefixes: "&&" is a literal '&'.
void StripPrefix(const std::string& in, bool prefix, Line* out) {
  out->text.clear();
  out->underline = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    // "&File && E&xit" becomes "File & Exit" with underline 8, the x: a later mark replaces an
    // earlier one. A single '&' at the very end is dropped and marks nothing.
    if (prefix && in[i] == '&') {
      if (i + 1 < in.size() && in[i + 1] == '&') {
        out->text += '&';
        ++i;
        continue;
      }
      if (i + 1 < in.size()) out->underline = int(out->text.size());
      continue;
    }
    out->text += in[i];
  }
}

}  // namespace

// Works in stages: decode the flags, split into lines, strip prefixes and wrap, then either report
// the size or draw. The result is the total height of the lines, or 0 for an unknown DC or a null
// rectangle.
int DrawText(HDC hdc, LPCSTR text, int count, RECT* rc, UINT format) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !rc) return 0;
  int n = Len(text, count);
  std::string all(text ? text : "", size_t(n));
  const FontMetrics& fm = DCFont(*dc);
  // With DT_TABSTOP the high byte is the tab width, not flags.
  int tabChars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
  // DT_NOCLIP, DT_EXTERNALLEADING, DT_CALCRECT and DT_NOPREFIX live in that high byte, so they are
  // off whenever DT_TABSTOP is given: 0x0400 then means four characters, not DT_CALCRECT.
  if (format & DT_TABSTOP) format &= 0xFF;
  bool prefix = !(format & DT_NOPREFIX);
  bool tabs = format & DT_EXPANDTABS;
  int16_t tabStep = int16_t(std::max(1, tabChars) * fm.tm.tmAveCharWidth);
  // Has to follow the same path as the drawing below, with or without tabs, or centring, wrapping
  // and the underline would be off.
  auto measure = [&](const std::string& s) {
    if (tabs) return TabbedLine(hdc, *dc, 0, 0, s.data(), int(s.size()), 1, &tabStep, 0, false);
    return RunWidth(*dc, fm, s.data(), int(s.size()));
  };
  int lineH = fm.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? fm.tm.tmExternalLeading : 0);
  int maxW = rc->right - rc->left;

  // Split into lines.
  std::vector<std::string> raw;
  if (format & DT_SINGLELINE) {
    std::string s;
    // Line ends vanish without a space in their place: "a", CR, LF, "b" becomes "ab".
    for (char c : all)
      if (c != '\r' && c != '\n') s += c;
    raw.push_back(s);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      char c = all[i];
      // CR LF counts as one break, and a lone CR or LF as one each. Text that ends in a break
      // yields a final empty line, which adds to the height.
      if (c == '\r') {
        if (i + 1 < all.size() && all[i + 1] == '\n') ++i;
        raw.push_back(cur);
        cur.clear();
      } else if (c == '\n') {
        raw.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    raw.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& r : raw) {
    Line whole;
    StripPrefix(r, prefix, &whole);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      whole.width = measure(whole.text);
      lines.push_back(whole);
      continue;
    }
    // Word wrap: break after the last space that keeps the line inside.
    std::string s = whole.text;
    int ul = whole.underline;
    // Where s starts within the whole stripped line; it turns the underline index of that line
    // into an index within a wrapped piece.
    size_t offset = 0;
    while (true) {
      size_t end = s.size();
      if (measure(s) > maxW) {
        size_t lastFit = std::string::npos;
        // Each space is tried and the last one that fits wins.
        for (size_t i = 0; i < s.size(); ++i)
          if (s[i] == ' ' && measure(s.substr(0, i)) <= maxW) lastFit = i;
        // A first word wider than the line stands alone on its line.
        if (lastFit == std::string::npos) lastFit = s.find(' ', 1);
        if (lastFit != std::string::npos && lastFit > 0) end = lastFit;
      }
      Line l;
      l.text = s.substr(0, end);
      // Only the piece that contains the marked character gets the underline. A mark at 4 in "aaa
      // bbb", wrapped after "aaa", becomes 0 in the second piece.
      if (ul >= int(offset) && ul < int(offset + end)) l.underline = ul - int(offset);
      l.width = measure(l.text);
      lines.push_back(l);
      if (end >= s.size()) break;
      // The spaces at a break belong to neither line, but offset must count them to keep the
      // underline index right. If only spaces were left, no empty line follows.
      size_t next = end;
      while (next < s.size() && s[next] == ' ') ++next;
      offset += next;
      s = s.substr(next);
      if (s.empty()) break;
    }
  }
  int totalH = lineH * int(lines.size());
  // Only the right and bottom edges change, and the return comes before the DC state is touched or
  // anything is drawn.
  if (format & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    rc->right = int16_t(rc->left + w);
    rc->bottom = int16_t(rc->top + totalH);
    return totalH;
  }
  int y = rc->top;
  // Vertical placement applies to a single line only: a 16-pixel line centred in a height of 20
  // starts 2 below the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rc->top + (rc->bottom - rc->top - lineH) / 2;
    else if (format & DT_BOTTOM)
      y = rc->bottom - lineH;
  }
  int saved = 0;
  if (!(format & DT_NOCLIP)) {
    saved = SaveDC(hdc);
    IntersectClipRect(hdc, rc->left, rc->top, rc->right, rc->bottom);
  }
  UINT align = dc->st.textAlign;
  // The x below is a left edge, so the caller's alignment must not shift it again; this also turns
  // TA_UPDATECP off.
  dc->st.textAlign = TA_LEFT | TA_TOP;
  for (const Line& l : lines) {
    int x = rc->left;
    // A line wider than the rectangle gets a negative offset and hangs over both sides equally.
    if (format & DT_CENTER)
      x = rc->left + (maxW - l.width) / 2;
    else if (format & DT_RIGHT)
      x = rc->right - l.width;
    // The tab origin is the line's own x, so the stops fall where they did when measured from 0.
    if (tabs)
      TabbedLine(hdc, *dc, x, y, l.text.data(), int(l.text.size()), 1, &tabStep, x, true);
    else
      ExtTextOut(hdc, x, y, 0, nullptr, l.text.data(), UINT(l.text.size()), nullptr);
    if (l.underline >= 0) {
      Target t;
      if (ResolveTarget(*dc, &t)) {
        // The mark sits below one character, after the measured width of the text before it, on
        // the row DrawRun uses for an underlined font.
        int ux = x + measure(l.text.substr(0, size_t(l.underline)));
        int uw = CharAdvance(fm, uint8_t(l.text[size_t(l.underline)]));
        int dx = LogToDevX(dc->st, ux) + t.ox, dy = LogToDevY(dc->st, y) + t.oy;
        uint32_t v = ColorToValue(t.surface->bpp, ResolveColor(dc->st.textColor));
        FillSpanValue(t, dx, dx + uw, dy + fm.tm.tmAscent + 1, v, R2_COPYPEN);
      }
    }
    y += lineH;
  }
  // Put back by hand because with DT_NOCLIP there is no saved DC state to restore.
  dc->st.textAlign = align;
  if (saved) RestoreDC(hdc, saved);
  return totalH;
}

BOOL GrayString(HDC hdc, HBRUSH, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y, int,
                int) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  // Covers the text colour, background mode and viewport origin changed below, on both the
  // callback and the plain path.
  int saved = SaveDC(hdc);
  COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
  // A system colour of zero would draw solid black, so medium gray stands in for it.
  if (gray == 0) gray = RGB(128, 128, 128);
  SetTextColor(hdc, gray);
  SetBkMode(hdc, TRANSPARENT);
  BOOL ok = TRUE;
  if (proc) {
    // The callback draws at (0, 0): move the origin to (x, y).
    OffsetViewportOrg(hdc, LogToDevX(dc->st, x) - LogToDevX(dc->st, 0),
                      LogToDevY(dc->st, y) - LogToDevY(dc->st, 0));
    ok = proc(hdc, data, count);
  } else {
    const char* s = reinterpret_cast<const char*>(data);
    // Without a callback, data is the string itself, and a count of 0 means up to its terminator.
    // A negative count makes TextOut return FALSE.
    int n = count == 0 ? (s ? int(std::strlen(s)) : 0) : count;
    ok = TextOut(hdc, x, y, s, n);
  }
  RestoreDC(hdc, saved);
  return ok;
}
