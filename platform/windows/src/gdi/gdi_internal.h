// Internal records of the drawing area: pixel surfaces, GDI objects, device
// contexts and the resolved drawing target of a DC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win16/gdi.h"

namespace win16::gdi {

// ---- Pixel surfaces. Pixels are kept as RGB; `bpp` fixes the palette that
// colours are quantised to (1: black/white, 4: VGA, 8: 256 colours, 24: any).
// Raster operations work on "values": palette indices for 1/4/8 bpp (so an
// inversion done twice restores the pixel), the RGB value for 24 bpp.
struct Surface {
  int width = 1;
  int height = 1;
  int bpp = 1;
  std::vector<COLORREF> px;

  void Reset(int w, int h, int bitsPerPixel, COLORREF fill);
  COLORREF At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
  void Put(int x, int y, COLORREF rgb) { px[size_t(y) * size_t(width) + size_t(x)] = rgb; }
};

uint32_t ColorToValue(int bpp, COLORREF rgb);  // nearest palette entry
COLORREF ValueToColor(int bpp, uint32_t value);
// Index of the entry nearest to a colour (first of equals).
uint32_t NearestEntry(const PALETTEENTRY* pal, int n, COLORREF rgb);
uint32_t ValueMask(int bpp);
inline COLORREF Quantize(int bpp, COLORREF rgb) {
  return ValueToColor(bpp, ColorToValue(bpp, rgb));
}
// The VGA value at (x, y) of the fixed 8 x 8 ordered dither that a solid
// brush of `rgb` paints on a 16-colour surface (x and y taken modulo 8 from
// the brush origin). A VGA colour comes back solid.
uint32_t DitherValue(COLORREF rgb, int x, int y);
// A COLORREF as an application gives it (PALETTEINDEX / PALETTERGB forms).
COLORREF ResolveColor(COLORREF c);
const PALETTEENTRY* DefaultPalette(int* count);

Surface& Screen();

// ---- Rectangles (local helpers; the rect API belongs to another area).
inline RECT MakeRect(int l, int t, int r, int b) {
  return RECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}
inline bool RectEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool Intersect(const RECT& a, const RECT& b, RECT* out);
RECT Bounds(const std::vector<RECT>& rects);
// Set operations on lists of non-overlapping rectangles.
std::vector<RECT> RectsAnd(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> RectsDiff(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> RectsOr(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> RectsXor(const std::vector<RECT>& a, const std::vector<RECT>& b);
std::vector<RECT> RectsOffset(std::vector<RECT> a, int dx, int dy);
int RegionKind(const std::vector<RECT>& rects);
// One rectangle per pixel row of a filled ellipse / polygon.
std::vector<RECT> EllipseRows(const RECT& bounds);
std::vector<RECT> PolygonRows(const POINT* pts, int count, int fillMode);

// ---- GDI objects (one handle table for every kind, so SelectObject knows
// the kind from the handle).
enum class ObjKind { Pen, Brush, Font, Bitmap, Region, Palette };

struct GdiObject {
  ObjKind kind = ObjKind::Pen;
  bool stock = false;
  LOGPEN pen{};
  LOGBRUSH brush{};
  Surface pattern;  // pattern brushes: 8x8 copy of the bitmap
  LOGFONT font{};
  Surface bitmap;
  DWORD dimension = 0;
  HDC selectedInto = 0;
  std::vector<RECT> rgn;
  std::vector<PALETTEENTRY> palette;
};

GdiObject* Object(HGDIOBJ h);
GdiObject* Object(HGDIOBJ h, ObjKind kind);
HGDIOBJ AddObject(GdiObject obj);
HBITMAP DefaultBitmap();  // the stock 1x1 monochrome bitmap of memory DCs
int DCDepth(HDC hdc);     // bits per pixel of what the DC draws on
// Decodes a DIB (BI_RGB, 1/4/8/24 bpp) into a top-down 24-bit surface.
// DIB_PAL_COLORS entries index the palette selected into `hdc`.
bool DibToSurface(HDC hdc, const BITMAPINFO* info, UINT usage, const void* bits, Surface* out);

// ---- Device contexts. The device kind decides where drawing goes. A
// printer DC has no surface: its drawing is accepted and clipped to the
// page, and nothing lands anywhere yet.
enum class DeviceKind { Display, Memory, Info, Printer };

// The page of a printer DC, as its driver's settings give it.
struct PrinterPage {
  HINSTANCE driver = 0;  // loaded for the DC's life
  int width = 0;         // device pixels, in the page's orientation
  int height = 0;
  int dpi = 0;
  DEVMODE devMode{};
};
// Loads the driver ("PDFPRN" or "PDFPRN.DRV"), merges `initData` (a
// DEVMODE, or null) into its current settings through ExtDeviceMode and
// lays out the page. False when the driver cannot be loaded, has no
// ExtDeviceMode or refuses the record.
bool OpenPrinterPage(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData,
                     PrinterPage* out);
void ClosePrinterPage(PrinterPage& page);
// GetDeviceCaps of a printer DC.
int PrinterDeviceCaps(const PrinterPage& page, int index);

struct DCState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HPALETTE palette = 0;
  HBITMAP bitmap = 0;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int mapMode = MM_TEXT;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int charExtra = 0;
  int breakExtra = 0;
  int breakCount = 0;
  UINT textAlign = TA_LEFT | TA_TOP;
  POINT windowOrg{0, 0};
  POINT viewportOrg{0, 0};
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  POINT pos{0, 0};
  POINT brushOrg{0, 0};
  bool hasClip = false;
  std::vector<RECT> clip;  // device coordinates of the DC
};

struct DC {
  DeviceKind kind = DeviceKind::Display;
  HWND hwnd = 0;
  bool windowDC = false;  // GetWindowDC: origin at the window's corner
  bool cached = false;    // from GetDC/GetWindowDC: ReleaseDC frees it
  DCState st;
  std::vector<DCState> saved;
  PrinterPage printer;  // DeviceKind::Printer only
};

DC* GetDCRecord(HDC hdc);
// The curve, line, polygon, text, clip and raster capabilities that the
// drawing code gives every device (GetDeviceCaps); 0 for other indices.
int DrawingCaps(int index);

// Where a DC's drawing lands: a surface, the device origin on it and the
// clip rectangles in surface coordinates (already cut to the surface).
struct Target {
  Surface* surface = nullptr;
  int ox = 0;
  int oy = 0;
  std::vector<RECT> clip;
  RECT box{0, 0, 0, 0};
  bool Visible(int x, int y) const;  // surface coordinates
};
bool ResolveTarget(DC& dc, Target* t);
// The device rectangle of the DC's whole drawing surface (before clipping),
// in device coordinates.
RECT DeviceExtent(DC& dc);

// Coordinates.
int LogToDevX(const DCState& s, int x);
int LogToDevY(const DCState& s, int y);
int LogToDevW(const DCState& s, int w);
int LogToDevH(const DCState& s, int h);
int DevToLogX(const DCState& s, int x);
int DevToLogY(const DCState& s, int y);
RECT LogRectToDev(const DCState& s, int l, int t, int r, int b);  // normalised

// Drawing primitives (surface coordinates, clipped by the target).
void PutValue(Target& t, int x, int y, uint32_t v, int rop2);
void FillSpanValue(Target& t, int x0, int x1, int y, uint32_t v, int rop2);
// Paints a rectangle (surface coordinates) with a brush and ROP2.
void FillWithBrush(Target& t, DC& dc, const RECT& r, HBRUSH brush, int rop2);
// The brush's colour at device pixel (sx, sy) of a surface of `bpp` bits.
bool BrushPixel(DC& dc, GdiObject* brush, int bpp, int sx, int sy, COLORREF* out);
uint32_t RopBits(uint32_t index, uint32_t p, uint32_t s, uint32_t d);

// ---- Fonts
struct FontMetrics {
  TEXTMETRIC tm{};
  char face[LF_FACESIZE]{};
  int em = 13;                       // character height in pixels (glyph size)
  int style = 0;                     // index of the DejaVu file family: 0 sans, 1 serif, 2 mono
  const uint16_t* widths = nullptr;  // per-char widths in 1/1000 em for chars 32..126; null = fixed
  double widthScale = 0;             // pixels per width unit
  int fixedWidth = 0;
  bool underline = false;
  bool strikeOut = false;
  bool oem = false;
};
// The realised font of a LOGFONT (table lookup; never fails).
void RealizeFont(const LOGFONT& lf, FontMetrics* out);
const FontMetrics& DCFont(DC& dc);
int CharAdvance(const FontMetrics& fm, uint8_t ch);
// Draws one string at a device position (top-left of the cell) with no
// background; returns the advance.
int DrawGlyphs(Target& t, const FontMetrics& fm, int x, int y, const char* text, int count,
               COLORREF color, const int16_t* dx, int charExtra);

}  // namespace win16::gdi
