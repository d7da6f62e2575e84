// Device contexts: creation and release, saved states, selected objects,
// attributes, coordinate mapping, clipping and device capabilities.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/handle_table.h"
#include "gdi/gdi_internal.h"
#include "internal/hooks.h"
#include "win16/testing.h"
#include "windows.h"

namespace win16::gdi {
namespace {

// Keeps all device contexts in one handle table and implements the calls that create, change and
// query them. A DC's settings live in its `st` record, which SaveDC and RestoreDC copy whole.
// Logical coordinates pass through the window and viewport origins and extents to device
// coordinates relative to the DC's own origin, and the clip region is stored in those. For
// drawing, ResolveTarget shifts the clip onto the surface and cuts it to the visible part. A
// bitmap's selectedInto mark names the DC holding it, so selecting, restoring and deleting must
// all keep it current.
HandleTable<DC>& DCs() {
  static HandleTable<DC> t;
  return t;
}

constexpr int kDpi = 96;

// Mapping rounds as MulDiv does, over 32-bit coordinates; an empty extent
// maps to 0.
long MulDivRound(long a, long b, long c) {
  if (c == 0) return 0;
  return long(win16::kernel::MulDivRounded(a, b, c));
}

void InitState(DCState& s) {
  // Resets every field before the stock handles go in; a bitmap is set only by NewDC, for memory
  // DCs.
  s = DCState{};
  s.pen = GetStockObject(BLACK_PEN);
  s.brush = GetStockObject(WHITE_BRUSH);
  s.font = GetStockObject(SYSTEM_FONT);
  s.palette = GetStockObject(DEFAULT_PALETTE);
}

// `windowDC` chooses the whole window over its client area, and `cached` marks the DCs that
// ReleaseDC will accept.
HDC NewDC(DeviceKind kind, HWND hwnd, bool windowDC, bool cached) {
  auto dc = std::make_unique<DC>();
  dc->kind = kind;
  dc->hwnd = hwnd;
  dc->windowDC = windowDC;
  dc->cached = cached;
  InitState(dc->st);
  if (kind == DeviceKind::Memory) {
    dc->st.bitmap = DefaultBitmap();
  }
  return DCs().Add(std::move(dc));
}

// Selection marks of the bitmap held by a state.
void MarkBitmap(HBITMAP bm, HDC hdc) {
  GdiObject* o = Object(bm, ObjKind::Bitmap);
  // A stock bitmap is never marked, so several DCs can hold it at once. A zero hdc clears the
  // mark.
  if (o && !o->stock) o->selectedInto = hdc;
}

void Isotropic(DCState& s) {
  // A zero window extent would be a divisor below.
  if (s.mapMode != MM_ISOTROPIC || s.windowExt.cx == 0 || s.windowExt.cy == 0) return;
  // Equal units on both axes: shrink the larger scale to the smaller.
  double sx = double(s.viewportExt.cx) / s.windowExt.cx;
  double sy = double(s.viewportExt.cy) / s.windowExt.cy;
  // Scales are compared by size, and the sign is put back afterwards so the axis keeps its
  // direction. A window of 100 by 100 with a viewport of 200 by -50 has scales 2 and -0.5, so the
  // viewport becomes 50 by -50.
  double ax = sx < 0 ? -sx : sx, ay = sy < 0 ? -sy : sy;
  if (ax > ay)
    s.viewportExt.cx = int16_t(std::lround(s.windowExt.cx * ay * (sx < 0 ? -1 : 1)));
  else if (ay > ax)
    s.viewportExt.cy = int16_t(std::lround(s.windowExt.cy * ax * (sy < 0 ? -1 : 1)));
}

// x goes into the low word and y into the high word.
DWORD PackPoint(POINT p) { return DWORD(MAKELONG(p.x, p.y)); }
DWORD PackSize(SIZE s) { return DWORD(MAKELONG(s.cx, s.cy)); }

// The display is named by driver, or by device when no driver is given;
// any other driver is a printer driver.
bool IsDisplay(LPCSTR driver, LPCSTR device) {
  LPCSTR name = driver ? driver : device;
  return name && lstrcmpi(name, "DISPLAY") == 0;
}

// The screen rectangle a window's DC covers: the whole window or its
// client area. False for a stale window.
bool WindowDCRect(const DC& dc, RECT* r) {
  if (!win16::user::IsWindowHandle(dc.hwnd)) return false;
  if (dc.windowDC) {
    GetWindowRect(dc.hwnd, r);
    return true;
  }
  RECT c{0, 0, 0, 0};
  GetClientRect(dc.hwnd, &c);
  POINT p{0, 0};
  ClientToScreen(dc.hwnd, &p);
  *r = MakeRect(p.x, p.y, p.x + c.right, p.y + c.bottom);
  return true;
}

// Logical units per inch of the DC's device, for the metric and English
// mapping modes.
int DeviceDpi(const DC& dc) { return dc.kind == DeviceKind::Printer ? dc.printer.dpi : kDpi; }

HDC NewPrinterDC(LPCSTR driver, LPCSTR device, LPCSTR port, const void* initData) {
  PrinterPage page;
  if (!OpenPrinterPage(driver, device, port, initData, &page)) return 0;
  HDC hdc = NewDC(DeviceKind::Printer, 0, false, false);
  DC* dc = DCs().Get(hdc);
  if (!dc) {
    // The page is opened before the DC exists, so it must be closed here if no record can hold it.
    // Once stored in the DC, it is closed by DeleteDC.
    ClosePrinterPage(page);
    return 0;
  }
  dc->printer = page;
  return hdc;
}

// A printer's clip: its page, cut by the DC's own clip region.
std::vector<RECT> PageClip(DC& dc) {
  std::vector<RECT> page{DeviceExtent(dc)};
  return dc.st.hasClip ? RectsAnd(page, dc.st.clip) : page;
}

}  // namespace

// Callers take a null result as a bad handle and return their failure value.
DC* GetDCRecord(HDC hdc) { return DCs().Get(hdc); }

// These bits do not depend on the colour depth; GetDeviceCaps adds the palette bit itself. An
// unknown index gives 0.
int DrawingCaps(int index) {
  switch (index) {
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE;
    case TEXTCAPS:
      return TC_CP_STROKE | TC_RA_ABLE | TC_UA_ABLE | TC_SO_ABLE | TC_IA_ABLE;
    case CLIPCAPS:
      return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
             RC_STRETCHBLT | RC_STRETCHDIB;
    default:
      return 0;
  }
}

// Subtracts the window origin, scales, then adds the viewport origin. With window extent 100,
// viewport extent 96, window origin 10 and viewport origin 20, x = 60 gives 50 * 96 / 100 + 20 =
// 68.
int LogToDevX(const DCState& s, int x) {
  return int(MulDivRound(x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x);
}
int LogToDevY(const DCState& s, int y) {
  return int(MulDivRound(y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y);
}
// A length ignores the origins and loses its sign, so it stays positive on an axis that runs
// backwards.
int LogToDevW(const DCState& s, int w) {
  long v = MulDivRound(w, s.viewportExt.cx, s.windowExt.cx);
  return int(v < 0 ? -v : v);
}
int LogToDevH(const DCState& s, int h) {
  long v = MulDivRound(h, s.viewportExt.cy, s.windowExt.cy);
  return int(v < 0 ? -v : v);
}
// The inverse uses the same extents swapped, but rounding makes it inexact: with extents 100 and
// 96, logical 12 and 13 both fall on pixel 12.
int DevToLogX(const DCState& s, int x) {
  return int(MulDivRound(x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x);
}
int DevToLogY(const DCState& s, int y) {
  return int(MulDivRound(y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y);
}
RECT LogRectToDev(const DCState& s, int l, int t, int r, int b) {
  // A negative extent swaps the edges, so they are sorted again to keep left <= right and top <=
  // bottom.
  int x0 = LogToDevX(s, l), x1 = LogToDevX(s, r), y0 = LogToDevY(s, t), y1 = LogToDevY(s, b);
  return MakeRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

// The result is relative to the DC's own origin, so it starts at 0,0 even for a window.
RECT DeviceExtent(DC& dc) {
  switch (dc.kind) {
    case DeviceKind::Memory: {
      GdiObject* bm = Object(dc.st.bitmap, ObjKind::Bitmap);
      // If the selected handle no longer names a bitmap, one pixel stands in for the extent.
      return bm ? MakeRect(0, 0, bm->bitmap.width, bm->bitmap.height) : MakeRect(0, 0, 1, 1);
    }
    case DeviceKind::Display:
    case DeviceKind::Info: {
      if (dc.hwnd) {
        RECT r{0, 0, 0, 0};
        if (WindowDCRect(dc, &r)) return MakeRect(0, 0, r.right - r.left, r.bottom - r.top);
        // A stale window yields the empty rectangle.
        return r;
      }
      return MakeRect(0, 0, Screen().width, Screen().height);
    }
    case DeviceKind::Printer:
      return MakeRect(0, 0, dc.printer.width, dc.printer.height);
  }
  return RECT{0, 0, 0, 0};
}

// Fills in the surface, the DC's origin on it (ox, oy) and the clip in surface coordinates. False
// means there is nothing to draw on: no surface, a stale window or an empty clip.
bool ResolveTarget(DC& dc, Target* t) {
  *t = Target{};
  std::vector<RECT> vis;
  switch (dc.kind) {
    case DeviceKind::Info:
    case DeviceKind::Printer:
      return false;
    case DeviceKind::Memory: {
      GdiObject* bm = Object(dc.st.bitmap, ObjKind::Bitmap);
      // The surface pointer below needs a bitmap, so the default one replaces a handle that has
      // gone stale.
      if (!bm) bm = Object(DefaultBitmap(), ObjKind::Bitmap);
      t->surface = &bm->bitmap;
      vis.push_back(MakeRect(0, 0, bm->bitmap.width, bm->bitmap.height));
      break;
    }
    case DeviceKind::Display: {
      t->surface = &Screen();
      if (dc.hwnd) {
        RECT r;
        if (!WindowDCRect(dc, &r)) return false;
        // Windows share the screen surface, so the window's corner becomes the DC's origin there.
        t->ox = r.left;
        t->oy = r.top;
        win16::user::VisibleRects(dc.hwnd, !dc.windowDC, &vis);
      } else {
        vis.push_back(MakeRect(0, 0, Screen().width, Screen().height));
      }
      break;
    }
  }
  // The stored clip is relative to the DC. With the origin at 50,80, a clip of 0,0,10,10 becomes
  // 50,80,60,90 before it is cut.
  if (dc.st.hasClip) vis = RectsAnd(vis, RectsOffset(dc.st.clip, t->ox, t->oy));
  // A window may hang over the screen edge, so the clip is limited to pixels the surface has.
  vis = RectsAnd(vis, {MakeRect(0, 0, t->surface->width, t->surface->height)});
  t->clip = std::move(vis);
  t->box = Bounds(t->clip);
  return !t->clip.empty();
}

}  // namespace win16::gdi

using namespace win16;
using namespace win16::gdi;

// ---- creation and release

HDC GetDC(HWND hwnd) {
  // A zero handle means the whole screen; any other must name a live window.
  if (hwnd && !user::IsWindowHandle(hwnd)) return 0;
  return NewDC(DeviceKind::Display, hwnd, false, true);
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd && !user::IsWindowHandle(hwnd)) return 0;
  // The whole screen has no frame, so it is not marked as a window DC.
  return NewDC(DeviceKind::Display, hwnd, hwnd != 0, true);
}

int ReleaseDC(HWND, HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  // Only DCs from GetDC and GetWindowDC are released here; created ones need DeleteDC. No bitmap
  // mark has to be cleared, because SelectObject refuses bitmaps for display DCs.
  if (!dc || !dc->cached) return 0;
  DCs().Remove(hdc);
  return 1;
}

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (IsDisplay(driver, device)) return NewDC(DeviceKind::Display, 0, false, false);
  return NewPrinterDC(driver, device, output, initData);
}

// A printer's information context is a printer DC: neither draws anything.
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData) {
  if (IsDisplay(driver, device)) return NewDC(DeviceKind::Info, 0, false, false);
  return NewPrinterDC(driver, device, output, initData);
}

HDC CreateCompatibleDC(HDC hdc) {
  // The given DC is only checked for validity; the new one takes no settings from it.
  if (hdc && !GetDCRecord(hdc)) return 0;
  return NewDC(DeviceKind::Memory, 0, false, false);
}

BOOL DeleteDC(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  // Frees the bitmap for selection into another DC. The bitmap itself is not deleted.
  MarkBitmap(dc->st.bitmap, 0);
  // Called for each kind of DC, so for other than printers it receives a page that was never
  // opened.
  ClosePrinterPage(dc->printer);
  DCs().Remove(hdc);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->hwnd : 0;
}

DWORD GetDCOrg(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !dc->hwnd) return 0;
  RECT r{0, 0, 0, 0};
  if (WindowDCRect(*dc, &r)) return DWORD(MAKELONG(r.left, r.top));
  return 0;
}

int SaveDC(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  // Saved states are limited to 1000. The returned level counts from 1, which leaves 0 for
  // failure.
  if (!dc || dc->saved.size() >= 1000) return 0;
  dc->saved.push_back(dc->st);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  int n = int(dc->saved.size());
  // Negative values count back from the newest: with three saved states, -1 is level 3 and -2 is
  // level 2. Zero is rejected by the range check.
  int level = saved < 0 ? n + saved + 1 : saved;
  if (level < 1 || level > n) return FALSE;
  HBITMAP before = dc->st.bitmap;
  dc->st = dc->saved[size_t(level - 1)];
  // The restored level is dropped along with those above it, so restoring level 2 of 3 leaves one.
  dc->saved.resize(size_t(level - 1));
  // The state copy moves only the handle, so the marks on the two bitmaps have to follow it.
  if (before != dc->st.bitmap) {
    MarkBitmap(before, 0);
    MarkBitmap(dc->st.bitmap, hdc);
  }
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  // Other kinds, memory DCs included, are described by the screen surface.
  if (dc->kind == DeviceKind::Printer) return PrinterDeviceCaps(dc->printer, index);
  const Surface& s = Screen();
  int bpp = s.bpp;
  switch (index) {
    case DRIVERVERSION:
      return 0x030A;
    case TECHNOLOGY:
      return DT_RASDISPLAY;
    case HORZSIZE:
      return s.width * 13 / 40;  // 0.325 mm per pixel (VGA: 208 mm)
    case VERTSIZE:
      return s.height * 13 / 40;
    case HORZRES:
      return s.width;
    case VERTRES:
      return s.height;
    case BITSPIXEL:
      return bpp == 4 ? 1 : bpp;  // VGA: four planes of one bit
    case PLANES:
      return bpp == 4 ? 4 : 1;
    case NUMBRUSHES:
      return -1;
    case NUMPENS:
      return bpp == 4 ? 80 : -1;
    case NUMMARKERS:
      return 0;
    case NUMFONTS:
      return 0;
    case NUMCOLORS:
      // With 8 bits this is the count of reserved colours, not of palette entries; for depths
      // other than 4 and 8 it is -1.
      return bpp == 4 ? 16 : bpp == 8 ? 20 : -1;
    case PDEVICESIZE:
      return 0x23;
    case RASTERCAPS:
      return DrawingCaps(index) | (bpp == 8 ? RC_PALETTE : 0);
    case ASPECTX:
      return 36;
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of a 36 by 36 pixel: the root of 2592 is about 50.9.
      return 51;
    case LOGPIXELSX:
      return kDpi;
    case LOGPIXELSY:
      return kDpi;
    case SIZEPALETTE:
      return bpp == 8 ? 256 : 0;
    case NUMRESERVED:
      return bpp == 8 ? 20 : 0;
    case COLORRES:
      return bpp == 8 ? 18 : 0;
    default:
      return DrawingCaps(index);
  }
}

// ---- objects

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DC* dc = GetDCRecord(hdc);
  // The object's own kind decides which slot it replaces, so one call serves all types.
  GdiObject* o = Object(obj);
  if (!dc || !o) return 0;
  HGDIOBJ old = 0;
  switch (o->kind) {
    case ObjKind::Pen:
      old = dc->st.pen;
      dc->st.pen = obj;
      break;
    case ObjKind::Brush:
      old = dc->st.brush;
      dc->st.brush = obj;
      break;
    case ObjKind::Font:
      old = dc->st.font;
      dc->st.font = obj;
      break;
    case ObjKind::Palette:
      old = dc->st.palette;
      dc->st.palette = obj;
      break;
    case ObjKind::Region:
      // A region is not held as a selected object; the result is a region kind, not an old handle.
      return HGDIOBJ(SelectClipRgn(hdc, obj));
    case ObjKind::Bitmap:
      if (dc->kind != DeviceKind::Memory) return 0;
      // A bitmap can be in one DC at a time, though selecting it again into the same DC is
      // allowed.
      if (o->selectedInto && o->selectedInto != hdc) return 0;
      // A bitmap goes only into a DC of its own depth (or monochrome).
      if (o->bitmap.bpp != 1 && o->bitmap.bpp != Screen().bpp) return 0;
      old = dc->st.bitmap;
      // The old bitmap is unmarked before the new one is marked. In the other order, reselecting
      // the current bitmap would leave it without a mark.
      MarkBitmap(old, 0);
      dc->st.bitmap = obj;
      MarkBitmap(obj, hdc);
      break;
  }
  return old;
}

// The last argument is ignored, and handles of other kinds are refused.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !Object(pal, ObjKind::Palette)) return 0;
  HPALETTE old = dc->st.palette;
  dc->st.palette = pal;
  return old;
}

// Nothing is remapped, so a valid DC reports zero changed entries.
UINT RealizePalette(HDC hdc) { return GetDCRecord(hdc) ? 0 : GDI_ERROR; }

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
  if (!GetDCRecord(hdc)) return CLR_INVALID;
  return Quantize(DCDepth(hdc), ResolveColor(color));
}

DWORD SetBrushOrg(HDC hdc, int x, int y) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  DWORD old = PackPoint(dc->st.brushOrg);
  // Coordinates are cut to 16 bits, as in the other origin setters.
  dc->st.brushOrg = POINT{int16_t(x), int16_t(y)};
  return old;
}

DWORD GetBrushOrg(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? PackPoint(dc->st.brushOrg) : 0;
}

// ---- attributes

#define DC_ATTR(Type, SetName, GetName, field, invalid) \
  Type SetName(HDC hdc, Type v) {                       \
    DC* dc = GetDCRecord(hdc);                          \
    if (!dc) return invalid;                            \
    Type old = Type(dc->st.field);                      \
    dc->st.field = v;                                   \
    return old;                                         \
  }                                                     \
  Type GetName(HDC hdc) {                               \
    DC* dc = GetDCRecord(hdc);                          \
    return dc ? Type(dc->st.field) : invalid;           \
  }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.textColor;
  dc->st.textColor = color;
  return old;
}
COLORREF GetTextColor(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.bkColor;
  dc->st.bkColor = color;
  return old;
}
COLORREF GetBkColor(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.bkColor : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode) {
  DC* dc = GetDCRecord(hdc);
  // Zero is no valid mode, so it can report failure without being mistaken for an old value.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = dc->st.bkMode;
  dc->st.bkMode = mode;
  return old;
}
int GetBkMode(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.bkMode : 0;
}

int SetROP2(HDC hdc, int rop2) {
  DC* dc = GetDCRecord(hdc);
  // The codes form one unbroken range starting at 1, so two comparisons are enough and 0 means
  // failure.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->st.rop2;
  dc->st.rop2 = rop2;
  return old;
}
int GetROP2(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.rop2 : 0;
}

// These setters store what they get without a range check. Character spacing fails with 0x8000
// because 0 is an ordinary spacing.
DC_ATTR(UINT, SetTextAlign, GetTextAlign, textAlign, 0)
DC_ATTR(int, SetStretchBltMode, GetStretchBltMode, stretchMode, 0)
DC_ATTR(int, SetPolyFillMode, GetPolyFillMode, polyFillMode, 0)
DC_ATTR(int, SetTextCharacterExtra, GetTextCharacterExtra, charExtra, int(0x8000))

int SetTextJustification(HDC hdc, int breakExtra, int breakCount) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  // A count of zero or less switches justification off and clears the extra width as well.
  dc->st.breakExtra = breakCount > 0 ? breakExtra : 0;
  dc->st.breakCount = breakCount > 0 ? breakCount : 0;
  return 1;
}

DWORD SetMapperFlags(HDC hdc, DWORD) { return GetDCRecord(hdc) ? 0 : GDI_ERROR; }

// ---- coordinates

int SetMapMode(HDC hdc, int mode) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  DCState& s = dc->st;
  int old = s.mapMode;
  // Stored before the Isotropic call below, which reads the mode to decide whether to act.
  s.mapMode = mode;
  int units = 0;  // logical units per inch of the metric and English modes
  switch (mode) {
    case MM_TEXT:
      s.windowExt = SIZE{1, 1};
      s.viewportExt = SIZE{1, 1};
      break;
    case MM_LOMETRIC:
      units = 254;
      break;
    case MM_HIMETRIC:
      units = 2540;
      break;
    case MM_LOENGLISH:
      units = 100;
      break;
    case MM_HIENGLISH:
      units = 1000;
      break;
    case MM_TWIPS:
      units = 1440;
      break;
    default:
      break;  // the scalable modes keep the current extents
  }
  if (units) {
    int dpi = DeviceDpi(*dc);
    s.windowExt = SIZE{int16_t(units), int16_t(units)};
    // The negative y extent makes logical y grow upwards. In MM_LOMETRIC at 96 dpi, 254 units are
    // 96 pixels, so y = 254 lands 96 pixels above the origin.
    s.viewportExt = SIZE{int16_t(dpi), int16_t(-dpi)};
  }
  Isotropic(s);
  return old;
}

int GetMapMode(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.windowOrg;
  dc->st.windowOrg = POINT{int16_t(x), int16_t(y)};
  return TRUE;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.viewportOrg;
  dc->st.viewportOrg = POINT{int16_t(x), int16_t(y)};
  return TRUE;
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.windowExt;
  // The other modes have fixed extents: the call succeeds and reports the old size but changes
  // nothing.
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  // Each extent is a divisor in one mapping direction, so zero is refused; `old` has already been
  // filled by then.
  if (x == 0 || y == 0) return FALSE;
  dc->st.windowExt = SIZE{int16_t(x), int16_t(y)};
  // Only the viewport is adjusted, and only made smaller. A program should therefore set the
  // window extent first and the viewport extent after it.
  Isotropic(dc->st);
  return TRUE;
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->st.viewportExt;
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->st.viewportExt = SIZE{int16_t(x), int16_t(y)};
  Isotropic(dc->st);
  return TRUE;
}

// The packed forms return the previous value, so a 0 can mean failure or an old origin of 0,0.
DWORD SetWindowOrg(HDC hdc, int x, int y) {
  POINT p{0, 0};
  return SetWindowOrgEx(hdc, x, y, &p) ? PackPoint(p) : 0;
}
DWORD SetViewportOrg(HDC hdc, int x, int y) {
  POINT p{0, 0};
  return SetViewportOrgEx(hdc, x, y, &p) ? PackPoint(p) : 0;
}
DWORD SetWindowExt(HDC hdc, int x, int y) {
  SIZE s{0, 0};
  return SetWindowExtEx(hdc, x, y, &s) ? PackSize(s) : 0;
}
DWORD SetViewportExt(HDC hdc, int x, int y) {
  SIZE s{0, 0};
  return SetViewportExtEx(hdc, x, y, &s) ? PackSize(s) : 0;
}
DWORD GetWindowOrg(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? PackPoint(dc->st.windowOrg) : 0;
}
DWORD GetViewportOrg(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? PackPoint(dc->st.viewportOrg) : 0;
}
DWORD GetWindowExt(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? PackSize(dc->st.windowExt) : 0;
}
DWORD GetViewportExt(HDC hdc) {
  DC* dc = GetDCRecord(hdc);
  return dc ? PackSize(dc->st.viewportExt) : 0;
}
BOOL GetWindowOrgEx(HDC hdc, POINT* pt) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.windowOrg;
  return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* pt) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !pt) return FALSE;
  *pt = dc->st.viewportOrg;
  return TRUE;
}
BOOL GetWindowExtEx(HDC hdc, SIZE* size) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !size) return FALSE;
  *size = dc->st.windowExt;
  return TRUE;
}
BOOL GetViewportExtEx(HDC hdc, SIZE* size) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !size) return FALSE;
  *size = dc->st.viewportExt;
  return TRUE;
}
DWORD OffsetWindowOrg(HDC hdc, int dx, int dy) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  POINT o = dc->st.windowOrg;
  return SetWindowOrg(hdc, o.x + dx, o.y + dy);
}
DWORD OffsetViewportOrg(HDC hdc, int dx, int dy) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return 0;
  POINT o = dc->st.viewportOrg;
  return SetViewportOrg(hdc, o.x + dx, o.y + dy);
}
DWORD ScaleWindowExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || xDenom == 0 || yDenom == 0) return 0;
  SIZE e = dc->st.windowExt;
  // Multiplies before dividing and drops the fraction: 100 scaled by 1/3 gives 33. A result of 0
  // is refused by SetWindowExtEx, which leaves the extents as they were.
  return SetWindowExt(hdc, e.cx * xNum / xDenom, e.cy * yNum / yDenom);
}
DWORD ScaleViewportExt(HDC hdc, int xNum, int xDenom, int yNum, int yDenom) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || xDenom == 0 || yDenom == 0) return 0;
  SIZE e = dc->st.viewportExt;
  return SetViewportExt(hdc, e.cx * xNum / xDenom, e.cy * yNum / yDenom);
}

BOOL DPtoLP(HDC hdc, POINT* pts, int count) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !pts || count < 0) return FALSE;
  // Converts in place and cuts the results to 16 bits. A count of zero succeeds and touches
  // nothing.
  for (int i = 0; i < count; ++i)
    pts[i] = POINT{int16_t(DevToLogX(dc->st, pts[i].x)), int16_t(DevToLogY(dc->st, pts[i].y))};
  return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* pts, int count) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !pts || count < 0) return FALSE;
  for (int i = 0; i < count; ++i)
    pts[i] = POINT{int16_t(LogToDevX(dc->st, pts[i].x)), int16_t(LogToDevY(dc->st, pts[i].y))};
  return TRUE;
}

// ---- clipping

int SelectClipRgn(HDC hdc, HRGN rgn) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return ERROR;
  // A null region removes the clip, which is different from an empty region, where nothing is
  // visible.
  if (!rgn) {
    dc->st.hasClip = false;
    dc->st.clip.clear();
    return SIMPLEREGION;
  }
  GdiObject* o = Object(rgn, ObjKind::Region);
  if (!o) return ERROR;
  dc->st.hasClip = true;
  // The rectangles are copied in device units without mapping, so later changes to the region do
  // not reach the DC.
  dc->st.clip = o->rgn;
  return RegionKind(dc->st.clip);
}

namespace {
int ChangeClip(HDC hdc, int l, int t, int r, int b, bool exclude) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return ERROR;
  RECT d = LogRectToDev(dc->st, l, t, r, b);
  if (!dc->st.hasClip) {
    // Without a clip there is nothing to cut from, so the DC's full extent comes first. For a 100
    // by 100 DC, excluding 0,0,100,50 in device units leaves 0,50,100,100.
    dc->st.clip = {DeviceExtent(*dc)};
    dc->st.hasClip = true;
  }
  dc->st.clip = exclude ? RectsDiff(dc->st.clip, {d}) : RectsAnd(dc->st.clip, {d});
  return RegionKind(dc->st.clip);
}
}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ChangeClip(hdc, left, top, right, bottom, false);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  return ChangeClip(hdc, left, top, right, bottom, true);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC* dc = GetDCRecord(hdc);
  if (!dc) return ERROR;
  if (!dc->st.hasClip) return SIMPLEREGION;
  // Subtracting the mapped zero cancels both origins and keeps the sign, which LogToDevW would
  // drop.
  int ddx = LogToDevX(dc->st, dx) - LogToDevX(dc->st, 0);
  int ddy = LogToDevY(dc->st, dy) - LogToDevY(dc->st, 0);
  dc->st.clip = RectsOffset(std::move(dc->st.clip), ddx, ddy);
  return RegionKind(dc->st.clip);
}

namespace {
// The clip rectangles of a DC on its surface and the DC's origin there; a
// printer's are its page's, with no surface behind them. False when
// nothing is visible or the DC has no surface.
bool VisibleClip(DC& dc, Target* t) {
  if (dc.kind != DeviceKind::Printer) return ResolveTarget(dc, t);
  *t = Target{};
  t->clip = PageClip(dc);
  t->box = Bounds(t->clip);
  return !t->clip.empty();
}
}  // namespace

int GetClipBox(HDC hdc, RECT* rc) {
  DC* dc = GetDCRecord(hdc);
  if (!dc || !rc) return ERROR;
  Target t;
  if (!VisibleClip(*dc, &t)) {
    // An information DC has no surface, so ResolveTarget fails for it; its whole extent is
    // reported instead of an empty box.
    if (dc->kind == DeviceKind::Info) {
      RECT e = DeviceExtent(*dc);
      *rc = e;
      return SIMPLEREGION;
    }
    *rc = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  RECT b = t.box;
  // The box is in surface coordinates, so the DC's origin comes off before the mapping. The edges
  // are sorted afterwards because an axis may run backwards.
  int x0 = DevToLogX(dc->st, b.left - t.ox), x1 = DevToLogX(dc->st, b.right - t.ox);
  int y0 = DevToLogY(dc->st, b.top - t.oy), y1 = DevToLogY(dc->st, b.bottom - t.oy);
  *rc = MakeRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
  return RegionKind(t.clip);
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = GetDCRecord(hdc);
  Target t;
  if (!dc || !VisibleClip(*dc, &t)) return FALSE;
  // The reverse order of GetClipBox: map to device units first, then add the origin.
  return t.Visible(LogToDevX(dc->st, x) + t.ox, LogToDevY(dc->st, y) + t.oy) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc) {
  DC* dc = GetDCRecord(hdc);
  Target t;
  if (!dc || !rc || !VisibleClip(*dc, &t)) return FALSE;
  RECT d = LogRectToDev(dc->st, rc->left, rc->top, rc->right, rc->bottom);
  d = MakeRect(d.left + t.ox, d.top + t.oy, d.right + t.ox, d.bottom + t.oy);
  // Any overlap with the clip is enough; the rectangle need not be wholly visible.
  return RectsAnd(t.clip, {d}).empty() ? FALSE : TRUE;
}

int Escape(HDC hdc, int escape, int inputSize, LPCSTR input, void* /*output*/) {
  DC* dc = GetDCRecord(hdc);
  // Only the mouse trails escape on a display DC is supported; any other request returns 0.
  if (dc == nullptr || dc->kind != DeviceKind::Display || escape != MOUSETRAILS) return 0;
  int16_t trails = 0;
  // Input that is null or shorter than two bytes counts as 0. Copying the bytes avoids assuming
  // the pointer is aligned for a 16-bit read.
  if (input != nullptr && inputSize >= 2) std::memcpy(&trails, input, 2);
  win16::testing::LogEvent("mousetrails", std::to_string(trails));
  return 1;
}
