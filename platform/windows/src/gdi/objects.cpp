// GDI objects: pens, brushes, fonts, bitmaps, regions, palettes, the stock
// objects, and device-independent bitmaps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/handle_table.h"
#include "gdi/gdi_internal.h"

namespace win16::gdi {
namespace {

// Keeps GDI objects in one handle table and implements the calls that create, query, change and
// delete them. Creating calls fill a GdiObject and hand it to AddObject; later calls turn the
// handle back into a record through Object, which builds the stock objects first and can check the
// kind. Bitmaps hold their pixels as colours, so packed rows are converted on the way in and out.
// A DIB header goes through ParseDib before its pixels are read by DibPixel or DecodeDib. Regions
// are lists of rectangles, with ellipses and polygons cut into spans one row high.
HandleTable<GdiObject>& Objects() {
  static HandleTable<GdiObject> t;
  return t;
}

// Indexed by the stock object constants. Slot 9 belongs to no stock object and stays 0, which
// GetStockObject passes on as failure.
HGDIOBJ g_stock[17] = {0};
// A 1 x 1 monochrome bitmap that stands in for bitmaps of zero width or height. It carries the
// stock flag but has no slot in g_stock.
HBITMAP g_defaultBitmap = 0;

// The stock flag makes DeleteObject leave the object in place and makes the calls that write
// pixels or palette entries refuse it. AddObject, unlike Object, does not call EnsureStock, so
// building the set does not re-enter itself.
HGDIOBJ AddStock(GdiObject o) {
  o.stock = true;
  return AddObject(std::move(o));
}

// lbHatch matters for BS_HATCHED, where it holds the hatch style; the other styles made here pass
// 0.
GdiObject MakeBrush(UINT style, COLORREF color, int hatch) {
  GdiObject o;
  o.kind = ObjKind::Brush;
  o.brush.lbStyle = style;
  o.brush.lbColor = color;
  o.brush.lbHatch = int16_t(hatch);
  return o;
}

// The width sits in the x half of a POINT; y is unused and set to 0.
GdiObject MakePen(UINT style, int width, COLORREF color) {
  GdiObject o;
  o.kind = ObjKind::Pen;
  o.pen.lopnStyle = style;
  o.pen.lopnWidth = POINT{int16_t(width), 0};
  o.pen.lopnColor = color;
  return o;
}

GdiObject MakeFont(int height, int width, int weight, BYTE charSet, BYTE pitchFamily,
                   const char* face) {
  GdiObject o;
  o.kind = ObjKind::Font;
  o.font.lfHeight = int16_t(height);
  o.font.lfWidth = int16_t(width);
  o.font.lfWeight = int16_t(weight);
  o.font.lfCharSet = charSet;
  o.font.lfPitchAndFamily = pitchFamily;
  // Stops one short of the field, so the last byte is not written here; a name that fills the rest
  // relies on that byte starting as zero.
  std::strncpy(o.font.lfFaceName, face, LF_FACESIZE - 1);
  return o;
}

void EnsureStock() {
  // The white brush handle doubles as the mark that the set is built, so every later call returns
  // at once.
  if (g_stock[WHITE_BRUSH]) return;
  g_stock[WHITE_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(255, 255, 255), 0));
  g_stock[LTGRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(192, 192, 192), 0));
  g_stock[GRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0));
  g_stock[DKGRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(64, 64, 64), 0));
  g_stock[BLACK_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(0, 0, 0), 0));
  g_stock[NULL_BRUSH] = AddStock(MakeBrush(BS_NULL, 0, 0));
  g_stock[WHITE_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
  g_stock[BLACK_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
  g_stock[NULL_PEN] = AddStock(MakePen(PS_NULL, 1, 0));
  // Fonts by the names the font table knows; heights are cell heights.
  g_stock[OEM_FIXED_FONT] =
      AddStock(MakeFont(12, 8, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"));
  g_stock[ANSI_FIXED_FONT] =
      AddStock(MakeFont(13, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"));
  g_stock[ANSI_VAR_FONT] = AddStock(
      MakeFont(13, 0, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
  g_stock[SYSTEM_FONT] =
      AddStock(MakeFont(16, 0, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
  g_stock[DEVICE_DEFAULT_FONT] =
      AddStock(MakeFont(16, 0, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"));
  {
    GdiObject p;
    p.kind = ObjKind::Palette;
    int n = 0;
    const PALETTEENTRY* e = DefaultPalette(&n);
    // Copies the entries, so the stock palette owns its own table.
    p.palette.assign(e, e + n);
    g_stock[DEFAULT_PALETTE] = AddStock(std::move(p));
  }
  g_stock[SYSTEM_FIXED_FONT] =
      AddStock(MakeFont(16, 8, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"));
  GdiObject bm;
  bm.kind = ObjKind::Bitmap;
  bm.bitmap.Reset(1, 1, 1, RGB(0, 0, 0));
  g_defaultBitmap = AddStock(std::move(bm));
}

// Device-dependent rows are padded to 16 bits: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words,
// or 4 bytes.
int RowBytes(int width, int bpp) { return ((width * bpp + 15) / 16) * 2; }
// DIB rows are padded to 32 bits instead: 3 pixels at 24 bits are 72 bits, which gives 12 bytes,
// where RowBytes gives 10.
int DibRowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// Folds planes and bits into one of the depths a surface uses here, rounding up: 4 planes of 1 bit
// become 4, while 16 or 32 bits become 24. A product of 0 counts as 1.
int BitmapDepth(UINT planes, UINT bitsPerPixel) {
  int d = int(planes) * int(bitsPerPixel);
  if (d <= 1) return 1;
  if (d <= 4) return 4;
  if (d <= 8) return 8;
  return 24;
}

// Both sides must be positive and the area at most 16,777,216 pixels, so 4096 x 4096 passes and
// 4096 x 4097 does not.
bool SizeOk(int w, int h) { return w > 0 && h > 0 && long(w) * h <= 16L * 1024 * 1024; }

// Reads packed device-dependent rows into a surface.
void ReadDdbRows(Surface& s, const uint8_t* bits, size_t cb) {
  int stride = RowBytes(s.width, s.bpp);
  for (int y = 0; y < s.height; ++y) {
    size_t rowOff = size_t(y) * size_t(stride);
    for (int x = 0; x < s.width; ++x) {
      uint32_t v = 0;
      size_t bit = size_t(x) * size_t(s.bpp);
      size_t off = rowOff + bit / 8;
      if (s.bpp == 24) {
        // Data that ends early stops the read, and the pixels not reached keep their colours.
        // SetBitmapBits depends on this for partial buffers.
        if (off + 3 > cb) return;
        s.Put(x, y, RGB(bits[off + 2], bits[off + 1], bits[off]));
        continue;
      }
      if (off >= cb) return;
      // The leftmost pixel is the highest bit: x = 10 is in byte 1 and is shifted down by 7 - 2 =
      // 5.
      if (s.bpp == 1) v = (bits[off] >> (7 - bit % 8)) & 1;
      // bit % 8 is 0 or 4 here, so even pixels come from the high half of the byte and odd ones
      // from the low half.
      if (s.bpp == 4) v = (bit % 8) ? (bits[off] & 15) : (bits[off] >> 4);
      if (s.bpp == 8) v = bits[off];
      s.Put(x, y, ValueToColor(s.bpp, v));
    }
  }
}

// The inverse of ReadDdbRows. The buffer is cleared first because 1-bit and 4-bit pixels are ORed
// into shared bytes; this also leaves the row padding zero.
void WriteDdbRows(const Surface& s, uint8_t* bits, size_t cb) {
  int stride = RowBytes(s.width, s.bpp);
  std::memset(bits, 0, cb);
  for (int y = 0; y < s.height; ++y) {
    size_t rowOff = size_t(y) * size_t(stride);
    for (int x = 0; x < s.width; ++x) {
      size_t bit = size_t(x) * size_t(s.bpp);
      size_t off = rowOff + bit / 8;
      COLORREF c = s.At(x, y);
      if (s.bpp == 24) {
        if (off + 3 > cb) return;
        bits[off] = GetBValue(c);
        bits[off + 1] = GetGValue(c);
        bits[off + 2] = GetRValue(c);
        continue;
      }
      if (off >= cb) return;
      uint32_t v = ColorToValue(s.bpp, c);
      if (s.bpp == 1) bits[off] |= uint8_t(v << (7 - bit % 8));
      if (s.bpp == 4) bits[off] |= uint8_t((bit % 8) ? v : (v << 4));
      if (s.bpp == 8) bits[off] = uint8_t(v);
    }
  }
}

// What ParseDib learns from a header, in one form for both header types. The pixel readers take it
// as already checked: a supported depth, a size within SizeOk, and a stride that matches them.
// colors stays empty at 24 bits.
struct DibLayout {
  int width = 0, height = 0;  // height > 0 always; bottomUp says the order
  bool bottomUp = true;
  int bpp = 0;
  int stride = 0;
  DWORD compression = BI_RGB;
  DWORD imageSize = 0;  // bytes of run-length data
  std::vector<COLORREF> colors;
};

// DIB_PAL_COLORS entries index the palette selected into `hdc` (the default
// palette without a DC).
bool ParseDib(const BITMAPINFO* info, UINT usage, HDC hdc, DibLayout* out) {
  if (!info) return false;
  DWORD size = 0;
  // The first field is the header's own size and decides which of the two header types follows.
  // Copying it out avoids any demand on the alignment of the caller's pointer.
  std::memcpy(&size, info, sizeof size);
  const uint8_t* colorBytes = nullptr;
  int entrySize = 4;
  int clrUsed = 0;
  if (size >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, info, sizeof h);
    // Run-length data is bottom-up, 8 bits for BI_RLE8, 4 for BI_RLE4,
    // and needs its size.
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
      if (h.biBitCount != (h.biCompression == BI_RLE8 ? 8 : 4)) return false;
      if (h.biHeight <= 0 || h.biSizeImage == 0) return false;
    } else if (h.biCompression != BI_RGB) {
      return false;
    }
    out->compression = h.biCompression;
    out->imageSize = h.biSizeImage;
    out->width = int(h.biWidth);
    out->bottomUp = h.biHeight > 0;
    // A negative height means the rows are stored top-down: -200 gives height 200 with bottomUp
    // false. Negating in 64 bits avoids signed overflow for the lowest 32-bit value.
    out->height = int(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
    out->bpp = h.biBitCount;
    // The depth has not been validated yet, so this test keeps the shift in range. The count is
    // capped at what the depth can index: 300 colours at 8 bits become 256.
    if (out->bpp >= 1 && out->bpp <= 8)
      clrUsed = int(std::min<DWORD>(h.biClrUsed, DWORD(1) << out->bpp));
    // Steps by the size the header states, not by the struct's, because longer headers put their
    // colour table after the extra fields.
    colorBytes = reinterpret_cast<const uint8_t*>(info) + size;
  } else if (size == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER h;
    std::memcpy(&h, info, sizeof h);
    out->width = h.bcWidth;
    out->height = h.bcHeight;
    out->bpp = h.bcBitCount;
    colorBytes = reinterpret_cast<const uint8_t*>(info) + size;
    // The core header's table has three-byte entries with no reserved byte. It has no compression
    // field and its rows are bottom-up, so the defaults in DibLayout stand.
    entrySize = 3;
  } else {
    return false;
  }
  if (out->bpp != 1 && out->bpp != 4 && out->bpp != 8 && out->bpp != 24) return false;
  // Also turns away zero sizes and negative widths, before the stride is worked out from them.
  if (!SizeOk(out->width, out->height)) return false;
  out->stride = DibRowBytes(out->width, out->bpp);
  if (out->bpp <= 8) {
    // A count of zero in the header means a full table: 2, 16 or 256 entries.
    int n = clrUsed ? clrUsed : (1 << out->bpp);
    int palN = 0;
    const PALETTEENTRY* pal = DefaultPalette(&palN);
    DC* dc = hdc ? GetDCRecord(hdc) : nullptr;
    // The default palette remains in use when there is no DC, when its palette handle does not
    // resolve, or when that palette is empty. That keeps palN from coming from an empty list,
    // since it is the divisor below.
    if (GdiObject* p = dc ? Object(dc->st.palette, ObjKind::Palette) : nullptr)
      if (!p->palette.empty()) {
        pal = p->palette.data();
        palN = int(p->palette.size());
      }
    for (int i = 0; i < n; ++i) {
      if (usage == DIB_PAL_COLORS) {
        uint16_t idx = 0;
        // With DIB_PAL_COLORS the table holds 16-bit palette indexes instead of colours, so its
        // entries are two bytes apart whatever the header type.
        std::memcpy(&idx, colorBytes + size_t(i) * 2, 2);
        // An index past the palette wraps round: 300 in a palette of 256 entries picks entry 44.
        const PALETTEENTRY& e = pal[idx % palN];
        out->colors.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
      } else {
        const uint8_t* q = colorBytes + size_t(i) * size_t(entrySize);
        // Table entries are stored blue first, hence the reversed order.
        out->colors.push_back(RGB(q[2], q[1], q[0]));
      }
    }
  }
  return true;
}

// row must point at the start of a stored row; the caller has already dealt with row order. At 4
// bits, x = 3 starts at bit 12, so it is the low half of byte 1.
COLORREF DibPixel(const DibLayout& d, const uint8_t* row, int x) {
  size_t bit = size_t(x) * size_t(d.bpp);
  const uint8_t* p = row + bit / 8;
  uint32_t v = 0;
  switch (d.bpp) {
    case 1:
      v = (*p >> (7 - bit % 8)) & 1;
      break;
    case 4:
      v = (bit % 8) ? (*p & 15) : (*p >> 4);
      break;
    case 8:
      v = *p;
      break;
    default:
      return RGB(p[2], p[1], p[0]);
  }
  // The table can be shorter than the depth allows, so a pixel may name a colour that is not
  // there; it reads as black.
  return v < d.colors.size() ? d.colors[v] : RGB(0, 0, 0);
}

COLORREF DibColor(const DibLayout& d, uint32_t v) {
  return v < d.colors.size() ? d.colors[v] : RGB(0, 0, 0);
}

// A whole DIB as colours, top-down; `given` marks the pixels that its data
// sets (run-length data can skip pixels with its delta and end-of-line
// codes). Run-length data is read only within its size and written only
// within the bitmap: whatever lies past either end is dropped.
void DecodeDib(const DibLayout& d, const uint8_t* bits, std::vector<COLORREF>* px,
               std::vector<uint8_t>* given) {
  size_t w = size_t(d.width), h = size_t(d.height);
  // Skipped pixels keep table colour 0. DibToSurface shows them that way, while SetDIBits consults
  // `given` and leaves the target alone there.
  px->assign(w * h, DibColor(d, 0));
  given->assign(w * h, d.compression == BI_RGB ? 1 : 0);
  if (d.compression == BI_RGB) {
    for (size_t y = 0; y < h; ++y) {
      // In a bottom-up DIB of height 4, the top row y = 0 is stored last, as row 3.
      size_t srcRow = d.bottomUp ? h - 1 - y : y;
      const uint8_t* row = bits + srcRow * size_t(d.stride);
      for (size_t x = 0; x < w; ++x) (*px)[y * w + x] = DibPixel(d, row, int(x));
    }
    return;
  }
  const bool four = d.compression == BI_RLE4;
  const size_t end = d.imageSize;
  size_t at = 0, x = 0, row = 0;  // row counts from the bottom
  // x moves on even when the pixel is dropped, so a run that is too long is cut at the right edge
  // and does not spill into the next row.
  auto put = [&](uint32_t v) {
    if (x < w && row < h) {
      size_t i = (h - 1 - row) * w + x;
      (*px)[i] = DibColor(d, v);
      (*given)[i] = 1;
    }
    ++x;
  };
  // Codes come in byte pairs. Decoding ends when no full pair is left, when the row passes the top
  // of the bitmap, or at an explicit end code.
  while (at + 2 <= end && row < h) {
    uint8_t count = bits[at], value = bits[at + 1];
    at += 2;
    if (count) {  // a run
      // At 4 bits the two halves of the value alternate, high half first: count 5 with halves 1
      // and 2 gives 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < count; ++i)
        put(four ? ((i & 1) ? value & 15u : unsigned(value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // The two bytes after the code move the position right and up. Both are unsigned, so a delta
      // cannot move back.
      if (at + 2 > end) break;
      x += bits[at];
      row += bits[at + 1];
      at += 2;
    } else {  // absolute: `value` pixels, padded to a word
      // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, and `at` then advances by 4 to stay on a
      // word boundary. A block that runs past the data is dropped whole and ends decoding.
      size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (at + bytes > end) break;
      for (unsigned i = 0; i < value; ++i) {
        uint8_t b = bits[at + (four ? i / 2 : i)];
        put(four ? ((i & 1) ? b & 15u : unsigned(b >> 4)) : b);
      }
      at += (bytes + 1) & ~size_t(1);
    }
  }
}

}  // namespace

// The table takes ownership of the record; callers keep only the handle, and DeleteObject releases
// it.
HGDIOBJ AddObject(GdiObject obj) {
  return Objects().Add(std::make_unique<GdiObject>(std::move(obj)));
}

// Building the stock set here means that any lookup sees it, even when the program has not yet
// called GetStockObject.
GdiObject* Object(HGDIOBJ h) {
  EnsureStock();
  return Objects().Get(h);
}

// A handle of the wrong kind looks the same as an unknown one. Callers rely on this before they
// touch the fields that belong to one kind.
GdiObject* Object(HGDIOBJ h, ObjKind kind) {
  GdiObject* o = Object(h);
  return o && o->kind == kind ? o : nullptr;
}

HBITMAP DefaultBitmap() {
  EnsureStock();
  return g_defaultBitmap;
}

// Used by the DIB drawing calls.
bool DibToSurface(HDC hdc, const BITMAPINFO* info, UINT usage, const void* bits, Surface* out) {
  DibLayout d;
  if (!bits || !ParseDib(info, usage, hdc, &d)) return false;
  // A 24-bit surface is used whatever the DIB's depth. Reset sets the dimensions, then DecodeDib
  // replaces the pixel list with the same number of colours in top-down order.
  out->Reset(d.width, d.height, 24, 0);
  std::vector<uint8_t> given;
  DecodeDib(d, static_cast<const uint8_t*>(bits), &out->px, &given);
  return true;
}

}  // namespace win16::gdi

using namespace win16;
using namespace win16::gdi;

HGDIOBJ GetStockObject(int index) {
  EnsureStock();
  if (index < 0 || index > SYSTEM_FIXED_FONT) return 0;
  return g_stock[index];
}

BOOL IsGDIObject(HGDIOBJ obj) { return Object(obj) != nullptr; }

BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = Object(obj);
  if (!o) return FALSE;
  // Stock handles are shared, so deleting one reports success but removes nothing.
  if (o->stock) return TRUE;
  // A bitmap that is still selected would leave its DC with a dead handle, so it is refused. Only
  // bitmaps are checked for this.
  if (o->kind == ObjKind::Bitmap && o->selectedInto) return FALSE;
  Objects().Remove(obj);
  return TRUE;
}

// Changes nothing; the result only tells whether the handle is known.
BOOL UnrealizeObject(HGDIOBJ obj) { return Object(obj) != nullptr; }

int GetObject(HGDIOBJ obj, int cbBuffer, void* buffer) {
  GdiObject* o = Object(obj);
  if (!o || cbBuffer < 0) return 0;
  // Without a buffer the result is the full size needed. With one, the copy is cut to cbBuffer and
  // the result is the number of bytes written.
  auto copy = [&](const void* src, int size) {
    if (!buffer) return size;
    int n = std::min(size, cbBuffer);
    std::memcpy(buffer, src, size_t(n));
    return n;
  };
  switch (o->kind) {
    case ObjKind::Pen:
      return copy(&o->pen, sizeof(LOGPEN));
    case ObjKind::Brush:
      return copy(&o->brush, sizeof(LOGBRUSH));
    case ObjKind::Font:
      return copy(&o->font, sizeof(LOGFONT));
    case ObjKind::Bitmap: {
      // Assembled on each call, because the record keeps a surface and not a BITMAP. bmBits stays
      // null since no packed rows exist to point to; GetBitmapBits produces them on request.
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = int16_t(o->bitmap.width);
      bm.bmHeight = int16_t(o->bitmap.height);
      bm.bmWidthBytes = int16_t(RowBytes(o->bitmap.width, o->bitmap.bpp));
      bm.bmPlanes = 1;
      bm.bmBitsPixel = BYTE(o->bitmap.bpp);
      bm.bmBits = nullptr;
      return copy(&bm, sizeof(BITMAP));
    }
    case ObjKind::Palette: {
      // A palette answers with its number of entries, not the entries themselves.
      WORD n = WORD(o->palette.size());
      return copy(&n, sizeof n);
    }
    case ObjKind::Region:
      return 0;
  }
  return 0;
}

// ---- brushes and pens

HBRUSH CreateSolidBrush(COLORREF color) { return AddObject(MakeBrush(BS_SOLID, color, 0)); }

HBRUSH CreateHatchBrush(int style, COLORREF color) {
  if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) return 0;
  return AddObject(MakeBrush(BS_HATCHED, color, style));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  GdiObject* bm = Object(bitmap, ObjKind::Bitmap);
  if (!bm) return 0;
  GdiObject o = MakeBrush(BS_PATTERN, 0, 0);
  // The brush takes its own 8 x 8 copy, so later changes to the bitmap do not reach it. A smaller
  // bitmap is repeated: with width 3, x = 5 reads column 2. A larger one gives only its top left
  // corner.
  o.pattern.Reset(8, 8, bm->bitmap.bpp, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      o.pattern.Put(x, y, bm->bitmap.At(x % bm->bitmap.width, y % bm->bitmap.height));
  return AddObject(std::move(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID:
      return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
      // Returns the shared stock brush and creates nothing; a later DeleteObject on it succeeds
      // without effect.
      return GetStockObject(NULL_BRUSH);
    case BS_HATCHED:
      return CreateHatchBrush(lb->lbHatch, lb->lbColor);
    case BS_PATTERN:
      // For a pattern brush lbHatch carries the bitmap's handle, not a hatch style.
      return CreatePatternBrush(HBITMAP(lb->lbHatch));
    default:
      return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
  // Negative widths become 0.
  return AddObject(MakePen(UINT(style), std::max(0, width), color));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return 0;
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

// ---- fonts

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return 0;
  GdiObject o;
  o.kind = ObjKind::Font;
  o.font = *lf;
  // The caller's name may fill the whole field, so a terminator is forced.
  o.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddObject(std::move(o));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
  // Zeroing the struct first supplies the terminator for the name copy below, and leaves the name
  // empty when face is null.
  LOGFONT lf{};
  lf.lfHeight = int16_t(height);
  lf.lfWidth = int16_t(width);
  lf.lfEscapement = int16_t(escapement);
  lf.lfOrientation = int16_t(orientation);
  lf.lfWeight = int16_t(weight);
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

// ---- bitmaps

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Has to come before SizeOk, which would reject a zero size. The caller gets the shared stock
  // bitmap, which cannot be written through SetBitmapBits or SetDIBits.
  if (width == 0 || height == 0) return DefaultBitmap();
  if (!SizeOk(width, height)) return 0;
  GdiObject o;
  o.kind = ObjKind::Bitmap;
  int depth = BitmapDepth(planes, bitsPerPixel);
  // The surface starts black, and stays so when no bits are given.
  o.bitmap.Reset(width, height, depth, RGB(0, 0, 0));
  if (bits)
    ReadDdbRows(o.bitmap, static_cast<const uint8_t*>(bits),
                size_t(RowBytes(width, depth)) * size_t(height));
  return AddObject(std::move(o));
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return 0;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

namespace win16::gdi {
// A memory DC has the depth of the bitmap selected into it, or 1 if that handle does not resolve.
// Every other case, including an unknown or null DC, takes the screen's depth.
int DCDepth(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return Screen().bpp;
  if (dc->kind == DeviceKind::Memory) {
    GdiObject* bm = Object(dc->st.bitmap, ObjKind::Bitmap);
    return bm ? bm->bitmap.bpp : 1;
  }
  return Screen().bpp;
}
}  // namespace win16::gdi

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (width == 0 || height == 0) return DefaultBitmap();
  // A null DC is allowed and means the screen. Without this test an invalid one would quietly get
  // the screen's depth too.
  if (hdc && !GetDCRecord(hdc)) return 0;
  return CreateBitmap(width, height, 1, UINT(DCDepth(hdc)), nullptr);
}

HBITMAP CreateDiscardableBitmap(HDC hdc, int width, int height) {
  return CreateCompatibleBitmap(hdc, width, height);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG cb, void* bits) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  if (!o || !bits || cb <= 0) return 0;
  size_t total = size_t(RowBytes(o->bitmap.width, o->bitmap.bpp)) * size_t(o->bitmap.height);
  size_t n = std::min(total, size_t(cb));
  // The whole bitmap is packed into a temporary buffer and only the part asked for is copied. A 10
  // x 3 monochrome bitmap packs into 6 bytes, so cb = 4 copies 4 and returns 4.
  std::vector<uint8_t> buf(total);
  WriteDdbRows(o->bitmap, buf.data(), total);
  std::memcpy(bits, buf.data(), n);
  return LONG(n);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD cb, const void* bits) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  if (!o || !bits || o->stock) return 0;
  size_t total = size_t(RowBytes(o->bitmap.width, o->bitmap.bpp)) * size_t(o->bitmap.height);
  size_t n = std::min(total, size_t(cb));
  // Passing the clipped length means a short buffer changes only the pixels it covers.
  ReadDdbRows(o->bitmap, static_cast<const uint8_t*>(bits), n);
  return LONG(n);
}

// Stores a pair of numbers beside the bitmap and returns the previous pair; the pixel size is not
// affected. x goes in the low word and y in the high word, so 100 and 50 become 3276900.
DWORD SetBitmapDimension(HBITMAP bitmap, int x, int y) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  if (!o) return 0;
  DWORD old = o->dimension;
  o->dimension = DWORD(MAKELONG(x, y));
  return old;
}

DWORD GetBitmapDimension(HBITMAP bitmap) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  return o ? o->dimension : 0;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  // header gives the size of the new bitmap, while info describes the layout of bits; the two are
  // read separately.
  if (!header) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, header, sizeof h);
  int w = int(h.biWidth);
  int ht = int(h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight);
  if (!SizeOk(w, ht)) return 0;
  int depth = DCDepth(hdc);
  // A two-colour black-and-white DIB becomes a monochrome bitmap.
  if (h.biBitCount == 1 && info && usage == DIB_RGB_COLORS && h.biSize >= 40) {
    // The first two table entries are the only colours a 1-bit DIB can use. If each is pure black
    // or pure white, in either order, the bitmap is made monochrome whatever the DC's depth.
    const RGBQUAD* q =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
    RGBQUAD c0, c1;
    std::memcpy(&c0, q, sizeof c0);
    std::memcpy(&c1, q + 1, sizeof c1);
    auto bw = [](const RGBQUAD& c) {
      return (c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0) ||
             (c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255);
    };
    if (bw(c0) && bw(c1)) depth = 1;
  }
  HBITMAP hbm = CreateBitmap(w, ht, 1, UINT(depth), nullptr);
  if (!hbm) return 0;
  // The bits go through SetDIBits because they are in DIB layout, which CreateBitmap does not
  // read. Its result is not checked, so data it refuses leaves the bitmap black.
  if ((init & CBM_INIT) && bits && info) SetDIBits(hdc, hbm, 0, UINT(ht), bits, info, usage);
  return hbm;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT startScan, UINT numScans, const void* bits,
              const BITMAPINFO* info, UINT usage) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  DibLayout d;
  if (!o || o->stock || !bits || !ParseDib(info, usage, hdc, &d)) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(bits);
  int done = 0;
  std::vector<COLORREF> px;
  std::vector<uint8_t> given;
  // Run-length data always describes the whole bitmap.
  bool whole = d.compression != BI_RGB;
  // Run-length rows have no fixed offset, so the data is decoded once in full; startScan and
  // numScans then only choose which decoded rows are written.
  if (whole) DecodeDib(d, b, &px, &given);
  for (UINT i = 0; i < numScans; ++i) {
    int dibRow = int(startScan + i);  // counted in the DIB's own order
    if (dibRow >= d.height) break;
    // The row is placed by the DIB's height, not the bitmap's. With a bottom-up DIB of height 10,
    // scan 2 lands on y = 7.
    int y = d.bottomUp ? d.height - 1 - dibRow : dibRow;
    // Skips instead of stopping, because in a bottom-up DIB taller than the bitmap the later scans
    // move up into range. Skipped rows are not counted in the result.
    if (y >= o->bitmap.height) continue;
    // bits begins at scan startScan, so the offset uses i and not dibRow.
    const uint8_t* row = b + size_t(i) * size_t(d.stride);
    for (int x = 0; x < d.width && x < o->bitmap.width; ++x) {
      size_t k = size_t(y) * size_t(d.width) + size_t(x);
      if (whole && !given[k]) continue;
      o->bitmap.Put(x, y, Quantize(o->bitmap.bpp, whole ? px[k] : DibPixel(d, row, x)));
    }
    ++done;
  }
  return done;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT numScans, void* bits, BITMAPINFO* info,
              UINT usage) {
  GdiObject* o = Object(bitmap, ObjKind::Bitmap);
  if (!o || !info) return 0;
  BITMAPINFOHEADER h;
  std::memcpy(&h, info, sizeof h);
  // Only the longer header can take the fields filled in below, so the core header is refused.
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const Surface& s = o->bitmap;
  int bpp = h.biBitCount;
  // A bit count of zero asks for the bitmap's own depth.
  if (bpp == 0) bpp = s.bpp;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return 0;
  // The sign of the caller's height chooses the row order. It is kept when the height is replaced
  // by the bitmap's own.
  bool topDown = h.biHeight < 0;
  h.biWidth = s.width;
  h.biHeight = topDown ? -s.height : s.height;
  h.biPlanes = 1;
  h.biBitCount = WORD(bpp);
  h.biCompression = BI_RGB;
  int stride = DibRowBytes(s.width, bpp);
  // For a 10 x 3 bitmap at 1 bit the stride is 4, so the size is 12 bytes.
  h.biSizeImage = DWORD(stride) * DWORD(s.height);
  h.biClrUsed = 0;
  // The header is written back before bits is looked at, so a call with null bits still reports
  // the size and format.
  std::memcpy(info, &h, sizeof h);
  // A 16-colour bitmap read as 8 bits gives its own colour numbers, with
  // the VGA colours first in the table (the rest black), as the 16-colour
  // driver does.
  const bool vgaNumbers = s.bpp == 4 && bpp == 8;
  // The table and the pixel values below both use this depth, so the numbers stored match the
  // table beside them.
  const int tableBpp = vgaNumbers ? 4 : bpp;
  // The colour table of the requested depth (palette of that mode).
  if (bpp <= 8 && usage == DIB_RGB_COLORS) {
    // All 2^bpp entries are written, so the caller needs room for 1024 bytes after the header at 8
    // bits. With DIB_PAL_COLORS the table is left as it was.
    uint8_t* table = reinterpret_cast<uint8_t*>(info) + sizeof(BITMAPINFOHEADER);
    for (int i = 0; i < (1 << bpp); ++i) {
      COLORREF c = i < (1 << tableBpp) ? ValueToColor(tableBpp, uint32_t(i)) : RGB(0, 0, 0);
      RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
      std::memcpy(table + size_t(i) * 4, &q, 4);
    }
  }
  if (!bits) return s.height;
  uint8_t* out = static_cast<uint8_t*>(bits);
  int done = 0;
  for (UINT i = 0; i < numScans; ++i) {
    int dibRow = int(startScan + i);
    if (dibRow >= s.height) break;
    int y = topDown ? dibRow : s.height - 1 - dibRow;
    uint8_t* row = out + size_t(i) * size_t(stride);
    // Clears the padding and gives the ORs below a zero start.
    std::memset(row, 0, size_t(stride));
    for (int x = 0; x < s.width; ++x) {
      COLORREF c = s.At(x, y);
      size_t bit = size_t(x) * size_t(bpp);
      uint8_t* p = row + bit / 8;
      if (bpp == 24) {
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      } else {
        uint32_t v = ColorToValue(tableBpp, c);
        if (bpp == 1) *p |= uint8_t(v << (7 - bit % 8));
        if (bpp == 4) *p |= uint8_t((bit % 8) ? v : (v << 4));
        if (bpp == 8) *p = uint8_t(v);
      }
    }
    ++done;
  }
  return done;
}

// ---- palettes

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  // An empty palette is refused, so one made here has at least one entry to look up.
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return 0;
  GdiObject o;
  o.kind = ObjKind::Palette;
  o.palette.resize(lp->palNumEntries);
  std::memcpy(o.palette.data(), lp->palPalEntry, sizeof(PALETTEENTRY) * lp->palNumEntries);
  return AddObject(std::move(o));
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
  GdiObject* o = Object(pal, ObjKind::Palette);
  if (!o) return 0;
  // Without a buffer the result is the total number of entries, whatever start and count say.
  if (!entries) return UINT(o->palette.size());
  UINT n = 0;
  // The range is clipped to the palette: start 10 and count 20 on 16 entries copy 6.
  for (UINT i = start; i < o->palette.size() && n < count; ++i) entries[n++] = o->palette[i];
  return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries) {
  GdiObject* o = Object(pal, ObjKind::Palette);
  if (!o || o->stock || !entries) return 0;
  UINT n = 0;
  for (UINT i = start; i < o->palette.size() && n < count; ++i) o->palette[i] = entries[n++];
  return n;
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* entries) {
  int bpp = Screen().bpp;
  // Only the 4-bit and 8-bit screen modes have a palette; at other depths the size is 0 and
  // nothing is copied.
  UINT size = bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  if (!entries) return size;
  UINT n = 0;
  for (UINT i = start; i < size && n < count; ++i) {
    COLORREF c = ValueToColor(bpp, i);
    entries[n++] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
  GdiObject* o = Object(pal, ObjKind::Palette);
  // Returns 0 on failure, which is the same as a match at entry 0.
  if (!o || o->palette.empty()) return 0;
  return NearestEntry(o->palette.data(), int(o->palette.size()), color);
}

// ---- regions

namespace {
// Empty rectangles are dropped, so an empty region is one with no rectangles. It is still a valid
// object with its own handle.
HRGN NewRegion(std::vector<RECT> rects) {
  GdiObject o;
  o.kind = ObjKind::Region;
  for (RECT& r : rects)
    if (!RectEmpty(r)) o.rgn.push_back(r);
  return AddObject(std::move(o));
}
// Swaps reversed edges: 10, 5, 2, 8 becomes left 2, top 5, right 10, bottom 8.
RECT Normal(int l, int t, int r, int b) {
  return MakeRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}
}  // namespace

namespace win16::gdi {
std::vector<RECT> EllipseRows(const RECT& b) {
  std::vector<RECT> rows;
  double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
  double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
  // A box without width or height has no rows, and would divide by zero below.
  if (rx <= 0 || ry <= 0) return rows;
  for (int y = b.top; y < b.bottom; ++y) {
    // Each row is sampled at its middle. For the box 0, 0, 4, 4 and y = 0, dy is -0.75 and half is
    // about 1.32, so the span runs from 1 to 3; at y = 1 it runs from 0 to 4.
    double dy = (y + 0.5 - cy) / ry;
    double k = 1 - dy * dy;
    if (k < 0) continue;
    double half = rx * std::sqrt(k);
    int x0 = int(std::lround(cx - half)), x1 = int(std::lround(cx + half));
    if (x1 > x0) rows.push_back(MakeRect(x0, y, x1, y + 1));
  }
  return rows;
}

std::vector<RECT> PolygonRows(const POINT* pts, int count, int fillMode) {
  std::vector<RECT> rows;
  if (!pts || count < 3) return rows;
  int minY = pts[0].y, maxY = pts[0].y;
  for (int i = 1; i < count; ++i) {
    minY = std::min<int>(minY, pts[i].y);
    maxY = std::max<int>(maxY, pts[i].y);
  }
  struct Cross {
    double x;
    int dir;
  };
  for (int y = minY; y < maxY; ++y) {
    std::vector<Cross> xs;
    double sy = y + 0.5;
    for (int i = 0; i < count; ++i) {
      const POINT& a = pts[i];
      // The remainder joins the last point back to the first, so callers need not repeat it.
      const POINT& b = pts[(i + 1) % count];
      // The sample line lies halfway between whole coordinates, so it never touches a vertex.
      // Horizontal edges do not cross it, which also keeps the divisor from being zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back({a.x + (sy - a.y) * (b.x - a.x) / double(b.y - a.y), b.y > a.y ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Cross& p, const Cross& q) { return p.x < q.x; });
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].dir;
      // Directions 1, 1, -1, -1 sum to 1, 2, 1, so WINDING fills all three spans. The other mode
      // fills every second span, here the first and third, and leaves a hole.
      bool inside = fillMode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      int x0 = int(std::lround(xs[i].x)), x1 = int(std::lround(xs[i + 1].x));
      if (x1 > x0) rows.push_back(MakeRect(x0, y, x1, y + 1));
    }
  }
  return rows;
}
}  // namespace win16::gdi

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion({Normal(left, top, right, bottom)});
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(EllipseRows(Normal(left, top, right, bottom)));
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : 0;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int, int) {
  return CreateRectRgn(left, top, right, bottom);
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  // Fewer than three points give an empty region, not a failure.
  return NewRegion(PolygonRows(pts, count, fillMode));
}

void SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o) return;
  // The region is changed in place and keeps its handle; an empty rectangle leaves it empty.
  o->rgn.clear();
  RECT r = Normal(left, top, right, bottom);
  if (!RectEmpty(r)) o->rgn.push_back(r);
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  GdiObject* d = Object(dest, ObjKind::Region);
  GdiObject* a = Object(src1, ObjKind::Region);
  GdiObject* b = Object(src2, ObjKind::Region);
  // Only RGN_COPY can do without a second source.
  if (!d || !a || (mode != RGN_COPY && !b)) return ERROR;
  // dest may also be one of the sources, so the result is built apart and stored at the end. An
  // unknown mode therefore leaves dest unchanged.
  std::vector<RECT> r;
  switch (mode) {
    case RGN_AND:
      r = RectsAnd(a->rgn, b->rgn);
      break;
    case RGN_OR:
      r = RectsOr(a->rgn, b->rgn);
      break;
    case RGN_XOR:
      r = RectsXor(a->rgn, b->rgn);
      break;
    case RGN_DIFF:
      r = RectsDiff(a->rgn, b->rgn);
      break;
    case RGN_COPY:
      r = a->rgn;
      break;
    default:
      return ERROR;
  }
  d->rgn = std::move(r);
  return RegionKind(d->rgn);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  GdiObject* x = Object(a, ObjKind::Region);
  GdiObject* y = Object(b, ObjKind::Region);
  if (!x || !y) return FALSE;
  // Compares the area covered, not the lists, so one 4 x 2 rectangle equals two 2 x 2 rectangles
  // side by side.
  return RectsXor(x->rgn, y->rgn).empty();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o) return ERROR;
  o->rgn = RectsOffset(std::move(o->rgn), dx, dy);
  return RegionKind(o->rgn);
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o || !rc) return ERROR;
  *rc = Bounds(o->rgn);
  return RegionKind(o->rgn);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o) return FALSE;
  // Right and bottom edges are outside: a rectangle from 0 to 10 contains 9 but not 10.
  for (const RECT& r : o->rgn)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return TRUE;
  return FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o || !rc) return FALSE;
  // Treats the rectangle as a region of one; any overlap that remains counts as a hit.
  return RectsAnd(o->rgn, {*rc}).empty() ? FALSE : TRUE;
}
