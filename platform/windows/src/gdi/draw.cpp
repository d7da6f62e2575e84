// Drawing: pixels, lines, shapes, rectangle painters, block transfers and
// the DIB drawing calls. Everything lands on a Target (surface + clip).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "gdi/gdi_internal.h"
#include "windows.h"

namespace win16::gdi {

// Builds the result one truth-table row at a time: a set bit i contributes the pixels whose P, S
// and D match i. It works on 32 bits in parallel. For SRCCOPY the index is 0xCC, bits 2, 3, 6 and
// 7, exactly the rows with S set, so the result is s. The inverted inputs also set bits above the
// pixel depth, so the caller must mask the result.
uint32_t RopBits(uint32_t index, uint32_t p, uint32_t s, uint32_t d) {
  // index bit (P<<2 | S<<1 | D) gives the result for that input combination.
  uint32_t r = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    if (!((index >> i) & 1)) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

namespace {

// The two-operand form of RopBits. R2 codes start at 1, so code - 1 is a four-row table indexed by
// P<<1 | D. R2_NOT is 6, giving 0101b, the two rows with D clear, so the result is ~d. Bits above
// the pixel depth can be set here too.
uint32_t Rop2Bits(int code, uint32_t p, uint32_t d) {
  uint32_t idx = uint32_t(code - 1) & 15;
  uint32_t r = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (!((idx >> i) & 1)) continue;
    r |= ((i & 2) ? p : ~p) & ((i & 1) ? d : ~d);
  }
  return r;
}

}  // namespace

// Takes surface coordinates and a raw pixel value in the surface's own format, not a COLORREF. A
// clipped pixel is silently dropped.
void PutValue(Target& t, int x, int y, uint32_t v, int rop2) {
  if (!t.Visible(x, y)) return;
  Surface& s = *t.surface;
  // A plain copy does not depend on the destination, so the read and the raster operation are
  // skipped.
  if (rop2 == R2_COPYPEN) {
    s.Put(x, y, ValueToColor(s.bpp, v));
    return;
  }
  uint32_t d = ColorToValue(s.bpp, s.At(x, y));
  s.Put(x, y, ValueToColor(s.bpp, Rop2Bits(rop2, v, d) & ValueMask(s.bpp)));
}

// Fills the half-open span from x0 up to but not including x1, cut to the clip rectangles. With an
// inverting rop2 the result relies on those rectangles being disjoint: a pixel in two of them
// would be inverted twice and look untouched.
void FillSpanValue(Target& t, int x0, int x1, int y, uint32_t v, int rop2) {
  if (y < t.box.top || y >= t.box.bottom || x0 >= x1) return;
  Surface& s = *t.surface;
  COLORREF c = ValueToColor(s.bpp, v);
  for (const RECT& r : t.clip) {
    if (y < r.top || y >= r.bottom) continue;
    int a = std::max<int>(x0, r.left), b = std::min<int>(x1, r.right);
    for (int x = a; x < b; ++x) {
      if (rop2 == R2_COPYPEN) {
        s.Put(x, y, c);
      } else {
        uint32_t d = ColorToValue(s.bpp, s.At(x, y));
        s.Put(x, y, ValueToColor(s.bpp, Rop2Bits(rop2, v, d) & ValueMask(s.bpp)));
      }
    }
  }
}

// Works out the brush colour for one pixel, with sx and sy relative to the DC's origin, so callers
// subtract the target offset first. False means the brush has nothing to paint there:
// FillWithBrush then leaves the pixel alone, while Blit takes the pattern as 0.
bool BrushPixel(DC& dc, GdiObject* brush, int bpp, int sx, int sy, COLORREF* out) {
  if (!brush) return false;
  const LOGBRUSH& lb = brush->brush;
  // Patterns repeat every 8 pixels. The mask also wraps positions left of or above the brush
  // origin correctly: -1 & 7 is 7.
  int px = (sx - dc.st.brushOrg.x) & 7, py = (sy - dc.st.brushOrg.y) & 7;
  switch (lb.lbStyle) {
    case BS_SOLID:
      *out = ResolveColor(lb.lbColor);
      // A 4-bit surface gets its solid colour dithered by position within the 8x8 cell, so
      // neighbouring pixels may differ.
      if (bpp == 4) *out = ValueToColor(4, DitherValue(*out, px, py));
      return true;
    case BS_HATCHED: {
      bool on = false;
      switch (lb.lbHatch) {
        case HS_HORIZONTAL:
          on = py == 0;
          break;
        case HS_VERTICAL:
          on = px == 0;
          break;
        case HS_FDIAGONAL:
          on = ((px - py) & 7) == 0;
          break;
        case HS_BDIAGONAL:
          // px + py runs from 0 to 14, so only a sum of 7 matches: the diagonal from the cell's
          // bottom left to its top right.
          on = ((px + py) & 7) == 7;
          break;
        case HS_CROSS:
          on = px == 0 || py == 0;
          break;
        case HS_DIAGCROSS:
          on = ((px - py) & 7) == 0 || ((px + py) & 7) == 7;
          break;
      }
      if (on) {
        *out = ResolveColor(lb.lbColor);
        return true;
      }
      // Gaps between hatch lines show the destination in transparent mode and the DC's background
      // colour otherwise.
      if (dc.st.bkMode == TRANSPARENT) return false;
      *out = ResolveColor(dc.st.bkColor);
      return true;
    }
    case BS_PATTERN: {
      COLORREF c = brush->pattern.At(px, py);
      // A monochrome pattern carries no colours of its own: set bits take the DC's background
      // colour and clear bits its text colour, at the time of drawing.
      if (brush->pattern.bpp == 1)
        c = (c & 0xFFFFFF) ? ResolveColor(dc.st.bkColor) : ResolveColor(dc.st.textColor);
      *out = c;
      return true;
    }
    default:
      return false;
  }
}

// Expects r in surface coordinates. Colours that need no dithering go through the span filler;
// hatches, patterns and dithered colours are evaluated pixel by pixel.
void FillWithBrush(Target& t, DC& dc, const RECT& r, HBRUSH hbrush, int rop2) {
  GdiObject* brush = Object(hbrush, ObjKind::Brush);
  if (!brush || brush->brush.lbStyle == BS_NULL) return;
  RECT a;
  if (!Intersect(r, t.box, &a)) return;
  int bpp = t.surface->bpp;
  if (brush->brush.lbStyle == BS_SOLID) {
    COLORREF c = ResolveColor(brush->brush.lbColor);
    // A colour the 16-colour palette has fills solid; others dither.
    if (bpp != 4 || Quantize(4, c) == c) {
      uint32_t v = ColorToValue(bpp, c);
      for (int y = a.top; y < a.bottom; ++y) FillSpanValue(t, a.left, a.right, y, v, rop2);
      return;
    }
  }
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      COLORREF c;
      // Removing the target offset anchors the pattern to the DC rather than to the surface, so it
      // looks the same wherever the DC sits on the surface.
      if (BrushPixel(dc, brush, bpp, x - t.ox, y - t.oy, &c))
        PutValue(t, x, y, ColorToValue(bpp, c), rop2);
    }
}

namespace {

// A brush value 1..21 stands for a system colour (class backgrounds).
struct BrushRef {
  HBRUSH handle = 0;
  // Set only when this object created the brush, and so the only handle it deletes. A handle
  // passed in by the caller stays the caller's.
  HBRUSH temp = 0;
  explicit BrushRef(HBRUSH b) {
    // An existing object with such a small handle wins over the colour meaning. Otherwise the
    // value is the colour index plus one, so 1 becomes GetSysColor(0).
    if (b >= 1 && b <= 21 && !Object(b)) {
      temp = CreateSolidBrush(GetSysColor(b - 1));
      handle = temp;
    } else {
      handle = b;
    }
  }
  ~BrushRef() {
    if (temp) DeleteObject(temp);
  }
  // A copy would delete the same temporary brush a second time.
  BrushRef(const BrushRef&) = delete;
  BrushRef& operator=(const BrushRef&) = delete;
};

// Per-call drawing state. The two failure levels differ: dc is null for a bad handle, while ok is
// also false when a valid DC has no target to draw on. Many of the calls below report failure for
// the first and success without drawing for the second. X, Y and R dereference dc, so they need it
// non-null.
struct Drawing {
  DC* dc = nullptr;
  Target t;
  bool ok = false;
  explicit Drawing(HDC hdc) {
    dc = GetDCRecord(hdc);
    ok = dc && ResolveTarget(*dc, &t);
  }
  // Logical point to surface coordinates.
  int X(int x) const { return LogToDevX(dc->st, x) + t.ox; }
  int Y(int y) const { return LogToDevY(dc->st, y) + t.oy; }
  RECT R(int l, int tp, int r, int b) const {
    RECT d = LogRectToDev(dc->st, l, tp, r, b);
    return MakeRect(d.left + t.ox, d.top + t.oy, d.right + t.ox, d.bottom + t.oy);
  }
};

// Falls back to the stock black pen if the selected handle is not a pen, which is why callers use
// the result without a null check.
GdiObject* CurrentPen(DC& dc) {
  GdiObject* p = Object(dc.st.pen, ObjKind::Pen);
  return p ? p : Object(GetStockObject(BLACK_PEN), ObjKind::Pen);
}

int PenWidth(DC& dc, GdiObject* pen) {
  int w = pen->pen.lopnWidth.x;
  // Widths of 0 and 1 mean one pixel whatever the mapping scale. Wider pens are scaled, but never
  // below one pixel.
  if (w <= 1) return 1;
  return std::max(1, LogToDevW(dc.st, w));
}

// Dash patterns of the styled pens (on/off runs in pixels).
const int* DashPattern(UINT style, int* n) {
  // Runs alternate on, off, starting with on, so an even index is drawn. The tables are static
  // because the caller keeps the returned pointer.
  static const int kDash[] = {18, 6};
  static const int kDot[] = {3, 3};
  static const int kDashDot[] = {9, 6, 3, 6};
  static const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH:
      *n = 2;
      return kDash;
    case PS_DOT:
      *n = 2;
      return kDot;
    case PS_DASHDOT:
      *n = 4;
      return kDashDot;
    case PS_DASHDOTDOT:
      *n = 6;
      return kDashDotDot;
    // Other styles have no pattern, and PenLine draws them unbroken.
    default:
      *n = 0;
      return nullptr;
  }
}

// A pen line in surface coordinates, without its last point.
void PenLine(Drawing& d, int x0, int y0, int x1, int y1) {
  // Leaving out the last point lets joined segments share a vertex without drawing it twice, which
  // matters for inverting raster operations. It also means a line whose ends coincide draws
  // nothing.
  GdiObject* pen = CurrentPen(*d.dc);
  if (pen->pen.lopnStyle == PS_NULL) return;
  int bpp = d.t.surface->bpp;
  uint32_t v = ColorToValue(bpp, ResolveColor(pen->pen.lopnColor));
  uint32_t bk = ColorToValue(bpp, ResolveColor(d.dc->st.bkColor));
  int w = PenWidth(*d.dc, pen);
  int n = 0;
  // Only one-pixel lines are dashed; wider pens ignore the style apart from PS_NULL.
  const int* dash = w == 1 ? DashPattern(pen->pen.lopnStyle, &n) : nullptr;
  int rop = d.dc->st.rop2;
  // Integer line stepping with dy kept negative, so err = dx + dy serves both axes and any
  // direction. From (0,0) to (3,1), dx is 3, dy is -1 and err starts at 2; the loop draws (0,0),
  // (1,0) and (2,1), then stops on reaching (3,1).
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int x = x0, y = y0;
  long step = 0;
  while (!(x == x1 && y == y1)) {
    if (w == 1) {
      bool on = true;
      if (dash) {
        int period = 0;
        for (int i = 0; i < n; ++i) period += dash[i];
        // Finds the run that holds this step. For PS_DASH the period is 24: step 20 passes the
        // first 18 and lands 2 pixels into run 1, a gap. As pos is below the period, i stays
        // inside the table. Counting starts anew with each PenLine call, so the pattern restarts
        // at every vertex.
        int pos = int(step % period), i = 0;
        while (pos >= dash[i]) pos -= dash[i++];
        on = (i % 2) == 0;
      }
      if (on)
        PutValue(d.t, x, y, v, rop);
      else if (d.dc->st.bkMode == OPAQUE)
        PutValue(d.t, x, y, bk, rop);
    } else {
      // A wide pen stamps a w by w square at each point. For w = 4 it covers x-2 to x+1, so even
      // widths lean to the left and top.
      int h = w / 2;
      for (int yy = y - h; yy < y - h + w; ++yy) FillSpanValue(d.t, x - h, x - h + w, yy, v, rop);
    }
    ++step;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void FillRows(Drawing& d, const std::vector<RECT>& rows) {
  for (const RECT& r : rows) FillWithBrush(d.t, *d.dc, r, d.dc->st.brush, d.dc->st.rop2);
}

// Paints outline rows in the plain pen colour, with no dash pattern.
void PenRows(Drawing& d, const std::vector<RECT>& rows) {
  GdiObject* pen = CurrentPen(*d.dc);
  if (pen->pen.lopnStyle == PS_NULL) return;
  uint32_t v = ColorToValue(d.t.surface->bpp, ResolveColor(pen->pen.lopnColor));
  for (const RECT& r : rows)
    for (int y = r.top; y < r.bottom; ++y) FillSpanValue(d.t, r.left, r.right, y, v, d.dc->st.rop2);
}

bool HasPen(DC& dc) { return CurrentPen(dc)->pen.lopnStyle != PS_NULL; }

// A filled shape from its outer rows and the rows inside its outline.
void Shape(Drawing& d, const RECT& box, bool ellipse) {
  // A width of 0 stands for "no pen" here; PenWidth itself returns at least 1.
  int w = HasPen(*d.dc) ? PenWidth(*d.dc, CurrentPen(*d.dc)) : 0;
  if (w == 0) {
    // Without a pen the shape is one pixel smaller on the right and bottom.
    RECT in = MakeRect(box.left, box.top, box.right - 1, box.bottom - 1);
    FillRows(d, ellipse ? EllipseRows(in) : std::vector<RECT>{in});
    return;
  }
  // The outline lies inside the box. With a one-pixel pen, a box from 0 to 10 leaves 1 to 9 for
  // the brush.
  RECT inner = MakeRect(box.left + w, box.top + w, box.right - w, box.bottom - w);
  std::vector<RECT> outer = ellipse ? EllipseRows(box) : std::vector<RECT>{box};
  std::vector<RECT> in;
  // If the outline takes up the whole box, in stays empty: nothing is filled and the pen covers
  // the full shape.
  if (!RectEmpty(inner)) in = ellipse ? EllipseRows(inner) : std::vector<RECT>{inner};
  // The brush gets only the inner rows and the pen only the difference, so these two steps do not
  // touch the same pixel. Overlap would give wrong colours under raster operations that read the
  // destination.
  FillRows(d, in);
  GdiObject* pen = CurrentPen(*d.dc);
  // Rows cannot carry dashes, so a styled one-pixel rectangle is traced as four lines. Each omits
  // its end point, where the next begins, so a corner is not drawn twice.
  if (!ellipse && pen->pen.lopnStyle != PS_SOLID && pen->pen.lopnStyle != PS_INSIDEFRAME &&
      w == 1) {
    int r = box.right - 1, b = box.bottom - 1;
    PenLine(d, box.left, box.top, r, box.top);
    PenLine(d, r, box.top, r, b);
    PenLine(d, r, b, box.left, b);
    PenLine(d, box.left, b, box.left, box.top);
    return;
  }
  PenRows(d, RectsDiff(outer, in));
}

// Points of an arc, counterclockwise from the start radial to the end one.
std::vector<POINT> ArcPoints(const RECT& b, int xs, int ys, int xe, int ye) {
  double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
  // Surface y grows downwards, so it is negated to make increasing angles run counterclockwise on
  // screen.
  double a0 = std::atan2(-(ys - cy), xs - cx), a1 = std::atan2(-(ye - cy), xe - cx);
  // The end angle must lie after the start. Equal radials thus give a full turn, a complete
  // ellipse, rather than nothing.
  if (a1 <= a0) a1 += 2 * M_PI;
  // Roughly one step per two pixels of arc along the larger radius, and at least 8. A quarter turn
  // at radius 100 gives int(78.5), so 78 steps and 79 points.
  int steps = std::max(8, int((a1 - a0) * std::max(rx, ry) / 2));
  std::vector<POINT> pts;
  for (int i = 0; i <= steps; ++i) {
    double a = a0 + (a1 - a0) * i / steps;
    pts.push_back(POINT{int16_t(std::lround(cx + rx * std::cos(a))),
                        int16_t(std::lround(cy - ry * std::sin(a)))});
  }
  return pts;
}

// Takes surface coordinates. The fill comes first so that the outline stays on top of it. An open
// shape leaves its very last point undrawn, following PenLine.
void PolyShape(Drawing& d, const std::vector<POINT>& pts, bool close, bool fill) {
  if (pts.size() < 2) return;
  if (fill) FillRows(d, PolygonRows(pts.data(), int(pts.size()), d.dc->st.polyFillMode));
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    PenLine(d, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
  if (close) PenLine(d, pts.back().x, pts.back().y, pts[0].x, pts[0].y);
}

// ---- block transfers

struct Source {
  // Borrowed, so the surface must outlive the Blit call that reads it.
  const Surface* surface = nullptr;
  int x = 0, y = 0, w = 0, h = 0;  // surface coordinates
  // Used when a colour source goes to a monochrome target: pixels of this colour become 1, the
  // others 0.
  COLORREF bk = RGB(255, 255, 255);
};

// An operation ignores the source if its table is the same for S = 1 and S = 0. The shift lays the
// S = 1 rows over the S = 0 rows: SRCCOPY (0xCC) gives 0x33 against 0, so it reads the source;
// PATCOPY (0xF0) gives 0x30 on both sides, so it does not.
bool UsesSource(uint32_t idx) { return ((idx >> 2) & 0x33) != (idx & 0x33); }
// The same test for P, comparing the upper and lower half of the table: 0xF0 gives 0xF against 0,
// while 0xCC gives 0xC twice.
bool UsesPattern(uint32_t idx) { return ((idx >> 4) & 0x0F) != (idx & 0x0F); }

// Combines pattern, source and destination for the visible pixels of dst, stretching the source if
// the sizes differ. A null src with an operation that reads the source counts as S = 0.
void Blit(Drawing& d, const RECT& dst, const Source* src, DWORD rop) {
  // The third byte of the rop code is the truth table that RopBits expects.
  uint32_t idx = (rop >> 16) & 0xFF;
  RECT a;
  if (!Intersect(dst, d.t.box, &a)) return;
  Surface& ds = *d.t.surface;
  int bpp = ds.bpp;
  uint32_t mask = ValueMask(bpp);
  bool needS = src && src->surface && UsesSource(idx);
  bool needP = UsesPattern(idx);
  GdiObject* brush = needP ? Object(d.dc->st.brush, ObjKind::Brush) : nullptr;
  // Copy the source first: it may be the same surface (screen to screen).
  // Only the part on its surface is kept (the source rectangle comes from
  // the caller); pixels off the surface leave the destination.
  Surface snap;
  int sw = 0, sh = 0, x0 = 0, y0 = 0;
  if (needS) {
    sw = src->w;
    sh = src->h;
    x0 = std::max(src->x, 0);
    y0 = std::max(src->y, 0);
    int x1 = std::min(src->x + sw, src->surface->width);
    int y1 = std::min(src->y + sh, src->surface->height);
    if (x1 <= x0 || y1 <= y0) return;
    snap.Reset(x1 - x0, y1 - y0, src->surface->bpp, 0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) snap.Put(x - x0, y - y0, src->surface->At(x, y));
  }
  uint32_t text = ColorToValue(bpp, ResolveColor(d.dc->st.textColor));
  uint32_t back = ColorToValue(bpp, ResolveColor(d.dc->st.bkColor));
  // Stored source pixels are already limited to that surface's depth, so the background colour is
  // reduced in the same way; otherwise the equality test below could miss it.
  COLORREF srcBk = needS ? Quantize(snap.bpp, ResolveColor(src->bk)) : 0;
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      // The intersection above only used the bounding box, and the clip may be several rectangles.
      if (!d.t.Visible(x, y)) continue;
      uint32_t S = 0, P = 0;
      if (needS) {
        // Picks the source pixel by integer scaling: with 4 source columns over 8 destination
        // columns, column 5 reads 5 * 4 / 8 = 2. Subtracting x0 turns that into a snapshot
        // position. If src->x is -3, column 1 of an unscaled copy gives -2 and is skipped. The
        // divisors cannot be zero, since dst has a non-empty intersection.
        int sx = src->x + int(long(x - dst.left) * sw / dw) - x0;
        int sy = src->y + int(long(y - dst.top) * sh / dh) - y0;
        if (sx < 0 || sy < 0 || sx >= snap.width || sy >= snap.height) continue;
        COLORREF c = snap.At(sx, sy);
        // Monochrome to colour uses the destination DC's colours: set bits become background,
        // clear bits text.
        if (snap.bpp == 1 && bpp != 1)
          S = (c & 0xFFFFFF) ? back : text;
        else if (bpp == 1 && snap.bpp != 1)
          S = c == srcBk ? 1u : 0u;
        else
          S = ColorToValue(bpp, c);
      }
      if (needP) {
        COLORREF c;
        P = BrushPixel(*d.dc, brush, bpp, x - d.t.ox, y - d.t.oy, &c) ? ColorToValue(bpp, c) : 0;
      }
      uint32_t D = ColorToValue(bpp, ds.At(x, y));
      ds.Put(x, y, ValueToColor(bpp, RopBits(idx, P, S, D) & mask));
    }
}

// Resolves a source rectangle to surface coordinates. Only the presence of a surface counts, not
// what ResolveTarget returns, and the source DC's clip plays no part in the copy.
bool SourceOf(HDC hsrc, int x, int y, int w, int h, Source* out) {
  DC* sdc = GetDCRecord(hsrc);
  if (!sdc) return false;
  Target st;
  ResolveTarget(*sdc, &st);
  if (!st.surface) return false;
  RECT r = LogRectToDev(sdc->st, x, y, x + w, y + h);
  out->surface = st.surface;
  out->x = r.left + st.ox;
  out->y = r.top + st.oy;
  out->w = r.right - r.left;
  out->h = r.bottom - r.top;
  out->bk = sdc->st.bkColor;
  return true;
}

}  // namespace
}  // namespace win16::gdi

using namespace win16;
using namespace win16::gdi;

// ---- pixels and lines

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Drawing d(hdc);
  if (!d.ok) return CLR_INVALID;
  int sx = d.X(x), sy = d.Y(y);
  if (!d.t.Visible(sx, sy)) return CLR_INVALID;
  // The colour written, and returned, is the nearest form the surface depth allows, so it may
  // differ from the one asked for. The DC's rop2 is not applied.
  COLORREF c = Quantize(d.t.surface->bpp, ResolveColor(color));
  d.t.surface->Put(sx, sy, c);
  return c;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Drawing d(hdc);
  if (!d.ok) return CLR_INVALID;
  int sx = d.X(x), sy = d.Y(y);
  if (!d.t.Visible(sx, sy)) return CLR_INVALID;
  return d.t.surface->At(sx, sy);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.pos;
  // The position is kept in logical units and cut to 16 bits; a change of mapping before the next
  // LineTo therefore also moves the start of that line.
  dc->st.pos = POINT{int16_t(x), int16_t(y)};
  return TRUE;
}

// Packs the old position with x in the low word and y in the high word. A return of 0 can mean
// failure or an old position of (0, 0).
DWORD MoveTo(HDC hdc, int x, int y) {
  POINT old{0, 0};
  if (!MoveToEx(hdc, x, y, &old)) return 0;
  return DWORD(MAKELONG(old.x, old.y));
}

DWORD GetCurrentPosition(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? DWORD(MAKELONG(dc->st.pos.x, dc->st.pos.y)) : 0;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pt) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.pos;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  Drawing d(hdc);
  if (d.ok) PenLine(d, d.X(dc->st.pos.x), d.Y(dc->st.pos.y), d.X(x), d.Y(y));
  // The position advances even if nothing could be drawn, so a chain of LineTo calls keeps its
  // place on a DC without a target.
  dc->st.pos = POINT{int16_t(x), int16_t(y)};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  Drawing d(hdc);
  if (!d.dc || !pts || count < 2) return FALSE;
  if (!d.ok) return TRUE;
  // The current position is neither used nor changed.
  for (int i = 0; i + 1 < count; ++i)
    PenLine(d, d.X(pts[i].x), d.Y(pts[i].y), d.X(pts[i + 1].x), d.Y(pts[i + 1].y));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  Drawing d(hdc);
  if (!d.dc || !pts || count < 2) return FALSE;
  if (!d.ok) return TRUE;
  std::vector<POINT> p;
  for (int i = 0; i < count; ++i)
    p.push_back(POINT{int16_t(d.X(pts[i].x)), int16_t(d.Y(pts[i].y))});
  PolyShape(d, p, true, true);
  return TRUE;
}

// Polygons are filled and outlined one by one, so the fill mode acts within a polygon, not between
// them. A count below 2 ends the call with failure, after the earlier polygons have been drawn.
BOOL PolyPolygon(HDC hdc, const POINT* pts, const int16_t* counts, int polygons) {
  if (!pts || !counts) return FALSE;
  for (int i = 0; i < polygons; ++i) {
    if (!Polygon(hdc, pts, counts[i])) return FALSE;
    pts += counts[i];
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Drawing d(hdc);
  if (!d.dc) return FALSE;
  if (d.ok) Shape(d, d.R(left, top, right, bottom), false);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int, int) {
  return Rectangle(hdc, left, top, right, bottom);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  Drawing d(hdc);
  if (!d.dc) return FALSE;
  if (d.ok) Shape(d, d.R(left, top, right, bottom), true);
  return TRUE;
}

namespace {
// Shared by the three arc calls. Kind 0 is an open, unfilled curve, 1 closes the curve with a
// straight line, and 2 closes it through the centre.
BOOL ArcShape(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye, int kind) {
  Drawing d(hdc);
  if (!d.dc) return FALSE;
  if (!d.ok) return TRUE;
  RECT box = d.R(l, t, r, b);
  std::vector<POINT> pts = ArcPoints(box, d.X(xs), d.Y(ys), d.X(xe), d.Y(ye));
  if (kind == 0) {
    PolyShape(d, pts, false, false);
  } else {
    // With the centre as first point, the outline runs from centre to arc start, and the closing
    // line from arc end back to the centre.
    if (kind == 2)
      pts.insert(pts.begin(),
                 POINT{int16_t((box.left + box.right) / 2), int16_t((box.top + box.bottom) / 2)});
    PolyShape(d, pts, true, true);
  }
  return TRUE;
}
}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 0);
}
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 1);
}
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ArcShape(hdc, l, t, r, b, xs, ys, xe, ye, 2);
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  Drawing d(hdc);
  if (!d.ok) return FALSE;
  int sx = d.X(x), sy = d.Y(y);
  if (!d.t.Visible(sx, sy)) return FALSE;
  Surface& s = *d.t.surface;
  COLORREF c = Quantize(s.bpp, ResolveColor(color));
  // With FLOODFILLSURFACE the fill spreads over pixels of the given colour; otherwise it spreads
  // until it meets that colour.
  auto fillable = [&](int px, int py) {
    COLORREF v = s.At(px, py);
    return type == FLOODFILLSURFACE ? v == c : v != c;
  };
  if (!fillable(sx, sy)) return FALSE;
  RECT box = d.t.box;
  std::vector<uint8_t> seen(size_t(box.right - box.left) * size_t(box.bottom - box.top), 0);
  std::vector<POINT> pts;
  std::deque<POINT> q{POINT{int16_t(sx), int16_t(sy)}};
  // Returns true at most once per pixel, which keeps the queue finite. The bounds test must come
  // before the index is computed, since neighbours can lie just outside the box.
  auto mark = [&](int px, int py) -> bool {
    if (px < box.left || py < box.top || px >= box.right || py >= box.bottom) return false;
    uint8_t& m = seen[size_t(py - box.top) * size_t(box.right - box.left) + size_t(px - box.left)];
    if (m) return false;
    m = 1;
    return d.t.Visible(px, py) && fillable(px, py);
  };
  mark(sx, sy);
  while (!q.empty()) {
    POINT p = q.front();
    q.pop_front();
    pts.push_back(p);
    // Only the four direct neighbours are tried, so the fill does not slip through a diagonal
    // border line.
    const int nx[4] = {1, -1, 0, 0}, ny[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i)
      if (mark(p.x + nx[i], p.y + ny[i]))
        q.push_back(POINT{int16_t(p.x + nx[i]), int16_t(p.y + ny[i])});
  }
  // Painting waits until the search is over, so the search compares only the colours from before
  // the fill. The DC's rop2 is not used.
  for (const POINT& p : pts)
    FillWithBrush(d.t, *d.dc, MakeRect(p.x, p.y, p.x + 1, p.y + 1), d.dc->st.brush, R2_COPYPEN);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF border) {
  return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER);
}

// ---- rectangle painters

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  Drawing d(hdc);
  if (!d.dc || !rc) return 0;
  // Has to live until the fill is done, as it may own the brush.
  BrushRef b(brush);
  if (d.ok)
    FillWithBrush(d.t, *d.dc, d.R(rc->left, rc->top, rc->right, rc->bottom), b.handle, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  Drawing d(hdc);
  if (!d.dc || !rc) return 0;
  BrushRef b(brush);
  if (!d.ok) return 1;
  RECT r = d.R(rc->left, rc->top, rc->right, rc->bottom);
  if (RectEmpty(r)) return 1;
  // Four strips, one surface pixel thick whatever the mapping. The corners are painted twice,
  // which does no harm with a plain copy.
  FillWithBrush(d.t, *d.dc, MakeRect(r.left, r.top, r.right, r.top + 1), b.handle, R2_COPYPEN);
  FillWithBrush(d.t, *d.dc, MakeRect(r.left, r.bottom - 1, r.right, r.bottom), b.handle,
                R2_COPYPEN);
  FillWithBrush(d.t, *d.dc, MakeRect(r.left, r.top, r.left + 1, r.bottom), b.handle, R2_COPYPEN);
  FillWithBrush(d.t, *d.dc, MakeRect(r.right - 1, r.top, r.right, r.bottom), b.handle, R2_COPYPEN);
  return 1;
}

void InvertRect(HDC hdc, const RECT* rc) {
  Drawing d(hdc);
  if (!d.ok || !rc) return;
  RECT r = d.R(rc->left, rc->top, rc->right, rc->bottom);
  // R2_NOT ignores the pen value, so 0 is just a filler. A second call on the same rectangle
  // restores the pixels.
  for (int y = r.top; y < r.bottom; ++y) FillSpanValue(d.t, r.left, r.right, y, 0, R2_NOT);
}

void DrawFocusRect(HDC hdc, const RECT* rc) {
  Drawing d(hdc);
  if (!d.ok || !rc) return;
  RECT r = d.R(rc->left, rc->top, rc->right, rc->bottom);
  if (RectEmpty(r)) return;
  // Every other pixel of the frame, inverted: drawing it twice removes it.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) PutValue(d.t, x, y, 0, R2_NOT);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    // In a frame one pixel high, top and bottom are the same row; inverting it twice would erase
    // it. The check on the right edge below does the same for a width of one, and the side loop
    // skips the corner rows already done.
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
}

namespace {
// Region rectangles are taken as logical coordinates and mapped like those of other drawing calls.
// An invalid handle gives an empty list.
std::vector<RECT> RegionOnTarget(Drawing& d, HRGN rgn) {
  std::vector<RECT> out;
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o) return out;
  for (const RECT& r : o->rgn) out.push_back(d.R(r.left, r.top, r.right, r.bottom));
  return out;
}
}  // namespace

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  Drawing d(hdc);
  if (!d.dc || !Object(rgn, ObjKind::Region)) return FALSE;
  BrushRef b(brush);
  if (d.ok)
    for (const RECT& r : RegionOnTarget(d, rgn)) FillWithBrush(d.t, *d.dc, r, b.handle, R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  DC* dc = GetDCRecord(hdc);
  return dc ? FillRgn(hdc, rgn, dc->st.brush) : FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  Drawing d(hdc);
  if (!d.dc || !Object(rgn, ObjKind::Region)) return FALSE;
  if (d.ok)
    for (const RECT& r : RegionOnTarget(d, rgn))
      for (int y = r.top; y < r.bottom; ++y) FillSpanValue(d.t, r.left, r.right, y, 0, R2_NOT);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int w, int h) {
  Drawing d(hdc);
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!d.dc || !o) return FALSE;
  BrushRef b(brush);
  if (!d.ok) return TRUE;
  // The region minus itself shrunk: what lies within w/h of its edge.
  std::vector<RECT> rects = RegionOnTarget(d, rgn);
  std::vector<RECT> shrunk = rects;
  // A pixel survives the shrinking only if the region also contains it when shifted by each offset
  // on the rim of the w by h range. With w = h = 1, a square from 0 to 10 shrinks to 1 to 9,
  // leaving a frame one pixel thick. The offsets are surface pixels, not logical units. With both
  // at 0 nothing is removed, so no frame is painted.
  for (int dy = -h; dy <= h; ++dy)
    for (int dx = -w; dx <= w; ++dx)
      if (dx == -w || dx == w || dy == -h || dy == h)
        shrunk = RectsAnd(shrunk, RectsOffset(rects, dx, dy));
  for (const RECT& r : RectsDiff(rects, shrunk)) FillWithBrush(d.t, *d.dc, r, b.handle, R2_COPYPEN);
  return TRUE;
}

// ---- block transfers

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  Drawing d(hdc);
  if (!d.dc) return FALSE;
  if (d.ok) Blit(d, d.R(x, y, x + width, y + height), nullptr, rop);
  return TRUE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
                int widthSrc, int heightSrc, DWORD rop) {
  Drawing d(dest);
  if (!d.dc) return FALSE;
  uint32_t idx = (rop >> 16) & 0xFF;
  Source s;
  // The source DC is looked up only if the operation reads it, so a pattern-only operation
  // succeeds with a null src.
  if (UsesSource(idx) && !SourceOf(src, xSrc, ySrc, widthSrc, heightSrc, &s)) return FALSE;
  if (!d.ok) return TRUE;
  RECT r = d.R(x, y, x + width, y + height);
  // An empty source counts as success with nothing drawn.
  if (UsesSource(idx) && (s.w <= 0 || s.h <= 0)) return TRUE;
  Blit(d, r, UsesSource(idx) ? &s : nullptr, rop);
  return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  DC* sdc = GetDCRecord(src);
  DC* ddc = GetDCRecord(dest);
  if (!ddc) return FALSE;
  // The source extent in source logical units that covers the same pixels.
  int ws = width, hs = height;
  if (sdc) {
    int dw = LogToDevW(ddc->st, width), dh = LogToDevH(ddc->st, height);
    // Converts the destination's pixel size into source units. For 10 pixels with a source window
    // extent of 200 over a viewport extent of 100, ws is 20, which maps back to 10 pixels, so
    // nothing is stretched. Axes that run the other way give a negative size, hence the sign
    // changes below.
    ws = int(long(dw) * sdc->st.windowExt.cx /
             (sdc->st.viewportExt.cx ? sdc->st.viewportExt.cx : 1));
    hs = int(long(dh) * sdc->st.windowExt.cy /
             (sdc->st.viewportExt.cy ? sdc->st.viewportExt.cy : 1));
    if (ws < 0) ws = -ws;
    if (hs < 0) hs = -hs;
  }
  return StretchBlt(dest, x, y, width, height, src, xSrc, ySrc, ws, hs, rop);
}

BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              RECT* updateRect) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  RECT ext = DeviceExtent(*dc);
  RECT area = ext;
  if (scroll) area = LogRectToDev(dc->st, scroll->left, scroll->top, scroll->right, scroll->bottom);
  RECT cl = ext;
  if (clip) cl = LogRectToDev(dc->st, clip->left, clip->top, clip->right, clip->bottom);
  // Subtracting the mapped zero removes the origin offset and leaves the distance alone, scaled
  // and signed.
  int ddx = LogToDevX(dc->st, dx) - LogToDevX(dc->st, 0);
  int ddy = LogToDevY(dc->st, dy) - LogToDevY(dc->st, 0);
  RECT src;
  Intersect(area, cl, &src);
  // The rest works in device coordinates. Scrolling rows 0 to 100 up by 10 moves them to -10 to
  // 90, of which 0 to 90 stay inside the clip; these come from rows 10 to 100, and rows 90 to 100
  // are left uncovered.
  RECT moved = MakeRect(src.left + ddx, src.top + ddy, src.right + ddx, src.bottom + ddy);
  RECT dst;
  bool any = Intersect(moved, cl, &dst);
  Drawing d(hdc);
  if (d.ok && any) {
    Source s;
    s.surface = d.t.surface;
    s.x = dst.left - ddx + d.t.ox;
    s.y = dst.top - ddy + d.t.oy;
    s.w = dst.right - dst.left;
    s.h = dst.bottom - dst.top;
    RECT to =
        MakeRect(dst.left + d.t.ox, dst.top + d.t.oy, dst.right + d.t.ox, dst.bottom + d.t.oy);
    // Source and destination usually overlap on the same surface; this works because Blit takes a
    // snapshot first.
    Blit(d, to, &s, SRCCOPY);
  }
  // If nothing landed inside the clip, the whole source area needs repainting.
  std::vector<RECT> uncovered =
      RectsDiff({src}, any ? std::vector<RECT>{dst} : std::vector<RECT>{});
  if (update) {
    GdiObject* o = Object(update, ObjKind::Region);
    if (o) o->rgn = uncovered;
  }
  if (updateRect) {
    RECT b = Bounds(uncovered);
    // The update region keeps device coordinates, but this rectangle is returned in logical ones.
    // A mapping may flip an axis, so the corners are put back in order.
    int x0 = DevToLogX(dc->st, b.left), x1 = DevToLogX(dc->st, b.right);
    int y0 = DevToLogY(dc->st, b.top), y1 = DevToLogY(dc->st, b.bottom);
    *updateRect = MakeRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  }
  return TRUE;
}

// ---- DIBs onto a device

int StretchDIBits(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Drawing d(hdc);
  if (!d.dc) return 0;
  Surface img;
  if (!DibToSurface(hdc, info, usage, bits, &img)) return 0;
  if (!d.ok) return img.height;
  Source s;
  s.surface = &img;
  s.x = xSrc;
  // Source y counts from the bottom of the DIB, as the DIB stores it.
  s.y = img.height - ySrc - cySrc;
  s.w = cxSrc;
  s.h = cySrc;
  if (s.w <= 0 || s.h <= 0) return 0;
  Blit(d, d.R(x, y, x + cx, y + cy), &s, rop);
  return img.height;
}

int SetDIBitsToDevice(HDC hdc, int x, int y, int cx, int cy, int xSrc, int ySrc, UINT startScan,
                      UINT numScans, const void* bits, const BITMAPINFO* info, UINT usage) {
  // Only whole DIBs are drawn in one call (startScan 0 with every scan).
  (void)startScan;
  (void)numScans;
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  // The device size serves as the source extent and, converted back to logical units, as the
  // destination size. Both then span the same number of pixels, apart from rounding, so the image
  // is copied without stretching.
  int w = LogToDevW(dc->st, cx), h = LogToDevH(dc->st, cy);
  int lw = int(long(w) * dc->st.windowExt.cx / (dc->st.viewportExt.cx ? dc->st.viewportExt.cx : 1));
  int lh = int(long(h) * dc->st.windowExt.cy / (dc->st.viewportExt.cy ? dc->st.viewportExt.cy : 1));
  return StretchDIBits(hdc, x, y, std::abs(lw), std::abs(lh), xSrc, ySrc, w, h, bits, info, usage,
                       SRCCOPY);
}
