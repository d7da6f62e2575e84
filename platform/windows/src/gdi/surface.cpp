// Pixel surfaces, the palettes of the display modes, the screen, and the
// rectangle-list set operations that regions and clipping use.
#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "gdi/gdi_internal.h"

namespace win16::gdi {
namespace {

// Colours become pixel values for 1, 4, 8 and 24-bit surfaces, by nearest match in fixed palettes
// at the 4 and 8-bit depths, and values turn back into colours through the same tables. An ordered
// dither mixes two of the sixteen colours below to approximate other shades. The screen is one
// shared surface, built black on first use and again when the mode is set. Regions and clipping
// are rectangle lists with exclusive right and bottom edges; given lists without overlaps, the set
// operations return lists without overlaps, which the area test for simple regions relies on.
constexpr PALETTEENTRY kVga[16] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},   {0, 128, 0, 0},   {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},   {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0}, {0, 255, 255, 0}, {255, 255, 255, 0}};

// 256-colour mode: the first and last ten entries are the static system
// colours, arranged so that index ^ 0xFF is the complement; a 6x6x6 cube and
// a gray ramp fill the middle.
std::array<PALETTEENTRY, 256> Build256() {
  std::array<PALETTEENTRY, 256> p{};
  const PALETTEENTRY low[10] = {{0, 0, 0, 0},      {128, 0, 0, 0},     {0, 128, 0, 0},
                                {128, 128, 0, 0},  {0, 0, 128, 0},     {128, 0, 128, 0},
                                {0, 128, 128, 0},  {192, 192, 192, 0}, {192, 220, 192, 0},
                                {166, 202, 240, 0}};
  const PALETTEENTRY high[10] = {{255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0},
                                 {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                 {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},
                                 {255, 255, 255, 0}};
  // Slots i and 255 - i hold complementary partners, so the order of both lists matters: dark red
  // at 1 pairs with cyan at 254.
  for (int i = 0; i < 10; ++i) {
    p[size_t(i)] = low[i];
    p[size_t(246 + i)] = high[i];
  }
  int n = 10;
  // The cube takes slots 10 to 225, at index 10 + 36r + 6g + b: r=1, g=2, b=3 lands at 61 as (51,
  // 102, 153).
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p[size_t(n++)] = PALETTEENTRY{BYTE(r * 51), BYTE(g * 51), BYTE(b * 51), 0};
  // Slots 226 to 245 remain, so the ramp has 20 grays, from 8 to 8 + 19 * 12 = 236.
  for (int i = 0; n < 246; ++i, ++n) {
    BYTE v = BYTE(8 + i * 12);
    p[size_t(n)] = PALETTEENTRY{v, v, v, 0};
  }
  return p;
}

// Built on the first call and then kept, so pointers into it stay valid while the program runs.
const std::array<PALETTEENTRY, 256>& Palette256() {
  static const std::array<PALETTEENTRY, 256> p = Build256();
  return p;
}

}  // namespace

// Finds the smallest squared RGB distance. Only a strictly smaller distance replaces the best, so
// equal matches go to the lowest index. With n of zero or less the result is 0.
uint32_t NearestEntry(const PALETTEENTRY* pal, int n, COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  uint32_t best = 0;
  long bestD = -1;
  for (int i = 0; i < n; ++i) {
    long dr = r - pal[i].peRed, dg = g - pal[i].peGreen, db = b - pal[i].peBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = uint32_t(i);
      if (d == 0) break;
    }
  }
  return best;
}

namespace {
// The ordered-dither thresholds (8 x 8 Bayer matrix), by row.
constexpr uint8_t kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// The pair of VGA colours and the share of the second (in 64ths) whose mix
// comes nearest to `rgb`.
std::array<uint8_t, 64> BuildDither(COLORREF rgb) {
  // Tries each unordered pair, a colour with itself included, and keeps the first with the
  // smallest error. For (64, 64, 64), black with (128, 128, 128) gives a share of 32 and no error,
  // so each colour fills half the cells.
  long r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
  int bestA = 0, bestB = 0, bestN = 0;
  long bestErr = -1;
  for (int i = 0; i < 16; ++i)
    for (int j = i; j < 16; ++j) {
      const PALETTEENTRY &a = kVga[i], &c = kVga[j];
      long dr = c.peRed - a.peRed, dg = c.peGreen - a.peGreen, db = c.peBlue - a.peBlue;
      long len = dr * dr + dg * dg + db * db;
      long dot = (r - a.peRed) * dr + (g - a.peGreen) * dg + (b - a.peBlue) * db;
      // Projects the wanted colour onto the line from a to c, rounded to 64ths. The clamp keeps
      // the mix between the two colours, and a colour paired with itself has len 0, which must not
      // be a divisor.
      long n = len ? std::clamp((dot * 64 + len / 2) / len, 0L, 64L) : 0;
      // Errors in 64ths, kept integral so that every run picks the same pair.
      long er = r * 64 - (a.peRed * 64 + dr * n), eg = g * 64 - (a.peGreen * 64 + dg * n),
           eb = b * 64 - (a.peBlue * 64 + db * n);
      // Each term is at most 255 * 64 = 16320 in size, so the sum stays below 800 million and fits
      // a 32-bit long.
      long err = er * er + eg * eg + eb * eb;
      if (bestErr < 0 || err < bestErr) {
        bestErr = err;
        bestA = i;
        bestB = j;
        bestN = int(n);
      }
    }
  std::array<uint8_t, 64> cells{};
  // The thresholds hold 0 to 63 once each, so exactly bestN cells get the second colour: 0 gives
  // solid bestA, 64 solid bestB.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      cells[size_t(y * 8 + x)] = uint8_t(kBayer[y][x] < bestN ? bestB : bestA);
  return cells;
}
}  // namespace

// Returns an index into the sixteen-colour table. The tile is anchored to the coordinates passed
// in, so areas dithered in one coordinate system join without a seam.
uint32_t DitherValue(COLORREF rgb, int x, int y) {
  rgb &= 0xFFFFFF;
  static std::mutex lock;
  static std::map<COLORREF, std::array<uint8_t, 64>> cache;
  // Held until the value is read, since another thread's insertion may clear the cache.
  std::lock_guard<std::mutex> hold(lock);
  auto it = cache.find(rgb);
  if (it == cache.end()) {
    // Bounds the cache; the iterator is assigned afresh below, so the clear leaves no stale one in
    // use.
    if (cache.size() >= 4096) cache.clear();
    it = cache.emplace(rgb, BuildDither(rgb)).first;
  }
  return it->second[size_t((y & 7) * 8 + (x & 7))];
}

// Sizes below 1 become 1, so the buffer holds at least one pixel. The depth is stored first
// because the fill is quantized to it.
void Surface::Reset(int w, int h, int bitsPerPixel, COLORREF fill) {
  width = std::max(1, w);
  height = std::max(1, h);
  bpp = bitsPerPixel;
  px.assign(size_t(width) * size_t(height), Quantize(bpp, fill));
}

uint32_t ValueMask(int bpp) {
  switch (bpp) {
    case 1:
      return 1;
    case 4:
      return 15;
    case 8:
      return 255;
    default:
      return 0xFFFFFF;
  }
}

// Drops the top byte, so a palette-index colour must go through ResolveColor first.
uint32_t ColorToValue(int bpp, COLORREF rgb) {
  rgb &= 0xFFFFFF;
  switch (bpp) {
    case 1: {
      // Nearest of black and white by brightness.
      int lum = GetRValue(rgb) * 30 + GetGValue(rgb) * 59 + GetBValue(rgb) * 11;
      // The weights add up to 100, so the limit is brightness 128: gray 128 gives 12800 and turns
      // white, gray 127 gives 12700 and turns black.
      return lum >= 12800 ? 1u : 0u;
    }
    case 4:
      return NearestEntry(kVga, 16, rgb);
    case 8: {
      // Exact system colours first so that they keep their static slots.
      static thread_local COLORREF lastIn = 0xFFFFFFFF;
      static thread_local uint32_t lastOut = 0;
      // One remembered answer per thread saves the 256-entry scan for runs of one colour and needs
      // no lock. The initial key has its top byte set, so no masked colour matches it.
      if (rgb == lastIn) return lastOut;
      lastIn = rgb;
      lastOut = NearestEntry(Palette256().data(), 256, rgb);
      return lastOut;
    }
    default:
      return rgb;
  }
}

// Masks the value to its depth, so stray high bits cannot index past the tables.
COLORREF ValueToColor(int bpp, uint32_t v) {
  switch (bpp) {
    case 1:
      return (v & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    case 4: {
      const PALETTEENTRY& e = kVga[v & 15];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case 8: {
      const PALETTEENTRY& e = Palette256()[v & 255];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    default:
      return v & 0xFFFFFF;
  }
}

COLORREF ResolveColor(COLORREF c) {
  if ((c >> 24) == 0x01) {  // PALETTEINDEX into the default palette
    int n = 0;
    const PALETTEENTRY* p = DefaultPalette(&n);
    // The modulo wraps indexes past the twenty entries: 25 reads entry 5.
    const PALETTEENTRY& e = p[(c & 0xFFFF) % uint32_t(n)];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0xFFFFFF;
}

const PALETTEENTRY* DefaultPalette(int* count) {
  // The stock palette: the twenty static colours.
  static const std::array<PALETTEENTRY, 20> p = [] {
    std::array<PALETTEENTRY, 20> a{};
    for (int i = 0; i < 10; ++i) {
      a[size_t(i)] = Palette256()[size_t(i)];
      a[size_t(10 + i)] = Palette256()[size_t(246 + i)];
    }
    return a;
  }();
  *count = 20;
  return p.data();
}

namespace {
// While ready is false the surface does not yet match the mode, and Screen() must rebuild it.
struct ScreenState {
  Surface surface;
  bool ready = false;
  int width = 640, height = 480, bpp = 4;
};
ScreenState& TheScreen() {
  static ScreenState s;
  return s;
}
}  // namespace

// Returns the same object each time, so a held reference follows a mode change, but its size,
// depth and pixels are replaced.
Surface& Screen() {
  ScreenState& s = TheScreen();
  if (!s.ready) {
    s.surface.Reset(s.width, s.height, s.bpp, RGB(0, 0, 0));
    s.ready = true;
  }
  return s.surface;
}

// ---- rectangles -----------------------------------------------------------

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
  RECT r = MakeRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
  if (RectEmpty(r)) {
    *out = RECT{0, 0, 0, 0};
    return false;
  }
  *out = r;
  return true;
}

RECT Bounds(const std::vector<RECT>& rects) {
  RECT b{0, 0, 0, 0};
  bool first = true;
  for (const RECT& r : rects) {
    // An empty rectangle must not stretch the bounds towards its position.
    if (RectEmpty(r)) continue;
    if (first) {
      b = r;
      first = false;
    } else {
      b = MakeRect(std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
                   std::max(b.bottom, r.bottom));
    }
  }
  return b;
}

namespace {
// a minus one rectangle, as up to four pieces.
void SubtractOne(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT i;
  if (!Intersect(a, b, &i)) {
    out->push_back(a);
    return;
  }
  // The top and bottom strips take a's full width and the side pieces only the height of the
  // overlap, so no two pieces overlap. (0,0,10,10) minus (3,3,6,6) leaves areas 30 + 40 + 9 + 12 =
  // 91.
  if (a.top < i.top) out->push_back(MakeRect(a.left, a.top, a.right, i.top));
  if (i.bottom < a.bottom) out->push_back(MakeRect(a.left, i.bottom, a.right, a.bottom));
  if (a.left < i.left) out->push_back(MakeRect(a.left, i.top, i.left, i.bottom));
  if (i.right < a.right) out->push_back(MakeRect(i.right, i.top, a.right, i.bottom));
}
}  // namespace

std::vector<RECT> RectsAnd(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out;
  for (const RECT& x : a)
    for (const RECT& y : b) {
      RECT i;
      if (Intersect(x, y, &i)) out.push_back(i);
    }
  return out;
}

std::vector<RECT> RectsDiff(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> cur;
  for (const RECT& r : a)
    if (!RectEmpty(r)) cur.push_back(r);
  // Each rectangle of b cuts what the earlier ones left, so the pieces may multiply but end up
  // outside all of b.
  for (const RECT& y : b) {
    if (RectEmpty(y)) continue;
    std::vector<RECT> next;
    for (const RECT& x : cur) SubtractOne(x, y, &next);
    cur.swap(next);
  }
  return cur;
}

std::vector<RECT> RectsOr(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  // Removing b from a before adding b whole keeps shared area from being listed twice.
  std::vector<RECT> out = RectsDiff(a, b);
  for (const RECT& r : b)
    if (!RectEmpty(r)) out.push_back(r);
  return out;
}

std::vector<RECT> RectsXor(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  std::vector<RECT> out = RectsDiff(a, b);
  std::vector<RECT> other = RectsDiff(b, a);
  out.insert(out.end(), other.begin(), other.end());
  return out;
}

std::vector<RECT> RectsOffset(std::vector<RECT> a, int dx, int dy) {
  for (RECT& r : a) r = MakeRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
  return a;
}

int RegionKind(const std::vector<RECT>& rects) {
  int n = 0;
  for (const RECT& r : rects)
    if (!RectEmpty(r)) ++n;
  if (n == 0) return NULLREGION;
  if (n == 1) return SIMPLEREGION;
  // Several pieces that exactly tile their bounds still form one rectangle.
  RECT b = Bounds(rects);
  // Comparing areas is valid only for pieces that do not overlap. (0,0,10,5) with (0,5,10,10)
  // covers 100 of 100 and is simple; (0,0,5,5) with (5,5,10,10) covers 50 of 100 and is complex.
  long area = 0;
  for (const RECT& r : rects)
    if (!RectEmpty(r)) area += long(r.right - r.left) * (r.bottom - r.top);
  return area == long(b.right - b.left) * (b.bottom - b.top) ? SIMPLEREGION : COMPLEXREGION;
}

bool Target::Visible(int x, int y) const {
  // A quick rejection before the list is walked, so box must enclose the clip; code that narrows
  // clip has to update box too. An empty clip shows nothing.
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return false;
  for (const RECT& r : clip)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace win16::gdi

// ---- display settings -----------------------------------------------------

namespace win16 {

bool SetScreenMode(int width, int height, int bitsPerPixel) {
  // Refused values return before the state is touched, so the current mode and its pixels survive.
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return false;
  if (bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) return false;
  gdi::ScreenState& s = gdi::TheScreen();
  s.width = width;
  s.height = height;
  s.bpp = bitsPerPixel;
  // Marks the old surface stale so that the call below rebuilds it at once, in black.
  s.ready = false;
  gdi::Screen();
  return true;
}

int ScreenWidth() { return gdi::Screen().width; }
int ScreenHeight() { return gdi::Screen().height; }
int ScreenBitsPerPixel() { return gdi::Screen().bpp; }
COLORREF QuantizeScreenColor(COLORREF color) {
  return gdi::Quantize(gdi::Screen().bpp, gdi::ResolveColor(color));
}

}  // namespace win16
