// Icons, cursors and bitmaps from resources, and the stock ones.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "internal/hooks.h"
#include "res/res_internal.h"
#include "windows.h"

namespace win16::res {
namespace {

// A decoded icon or cursor: 0xAARRGGBB-like pixels with alpha 0 or 255,
// top row first.
struct IconImage {
  bool cursor = false;
  // Shared by everyone who loads the same stock picture, so destroying it reports success but
  // leaves it in the table.
  bool stock = false;
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<uint32_t> pixels;  // 0 = transparent, else 0xFF000000 | RGB
};

// Guards the handle table and g_stock. A pointer from Icons().Get() may be used only while this is
// held, since another thread could remove the image.
std::mutex g_lock;
HandleTable<IconImage>& Icons() {
  static HandleTable<IconImage> table(3, 0x4001);
  return table;
}
// Filled on first request, so loading a stock picture again gives the same handle.
HANDLE g_stock[2][16];  // [cursor][index]

uint32_t Rd32(const uint8_t* p) { return resfmt::Get32(p); }
uint16_t Rd16(const uint8_t* p) { return resfmt::Get16(p); }

// Decodes the BITMAPINFOHEADER + XOR + AND form (height counts both masks).
bool DecodeIconDib(const uint8_t* d, size_t n, IconImage* out) {
  // The header fields read below all lie in the first 40 bytes.
  if (n < 40) return false;
  uint32_t hdr = Rd32(d);
  int32_t w = int32_t(Rd32(d + 4)), h2 = int32_t(Rd32(d + 8));
  uint16_t bpp = Rd16(d + 14);
  uint32_t compression = Rd32(d + 16), used = Rd32(d + 32);
  // The limits on width and height also keep the size products below small enough not to overflow.
  if (hdr < 40 || hdr > n || w <= 0 || w > 256 || h2 <= 0 || h2 > 512 || compression != 0)
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  int h = h2 / 2;
  // A count of zero means the full palette for the depth, such as 16 colours at 4 bits.
  size_t colors = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colors > 256) return false;
  size_t palAt = hdr, bitsAt = palAt + colors * 4;
  // Rows are padded to 32 bits: at width 32 and 4 bits a colour row takes 16 bytes and a mask row
  // 4.
  size_t xorStride = ((size_t(w) * bpp + 31) / 32) * 4;
  size_t andStride = ((size_t(w) + 31) / 32) * 4;
  size_t andAt = bitsAt + xorStride * size_t(h);
  if (andAt > n) return false;
  // Missing colour rows are an error, but without a complete mask the image is still taken, with
  // every pixel opaque.
  bool haveAnd = andAt + andStride * size_t(h) <= n;
  out->width = w;
  out->height = h;
  out->pixels.assign(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    // The rows are stored bottom first, so y counts from the last one to put the top row first.
    const uint8_t* row = d + bitsAt + xorStride * size_t(h - 1 - y);
    const uint8_t* mask = haveAnd ? d + andAt + andStride * size_t(h - 1 - y) : nullptr;
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      if (bpp <= 8) {
        size_t bit = size_t(x) * bpp;
        // The leftmost pixel is in the high bits. At 4 bits, x = 0 shifts byte 0 by 4 and x = 1 by
        // 0. An index outside the palette leaves the pixel black.
        uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx < colors) {
          const uint8_t* q = d + palAt + idx * 4;
          // Stored as blue, green, red; red ends in the low byte, as in a COLORREF, so DrawIcon
          // only has to mask off the alpha.
          rgb = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16;
        }
      } else {
        const uint8_t* q = row + size_t(x) * (bpp / 8);
        rgb = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16;
      }
      bool transparent = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      out->pixels[size_t(y) * size_t(w) + size_t(x)] = transparent ? 0 : (0xFF000000u | rgb);
    }
  }
  return true;
}

// Where resources are looked up: a module, or an explicit blob.
struct Source {
  HINSTANCE inst = 0;
  const uint8_t* blob = nullptr;
  size_t size = 0;
  bool Find(LPCSTR type, LPCSTR name, Found* f) const {
    // A blob takes precedence; inst is used only when blob is null.
    return blob ? FindInBlob(blob, size, type, name, f) : FindInModule(inst, type, name, f);
  }
};

// Picks the group member closest to the system icon size with the most
// colours up to 8 bits.
bool LoadFromGroup(const Source& src, LPCSTR name, bool cursor, IconImage* out) {
  Found g;
  if (!src.Find(cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, name, &g)) return false;
  if (g.size < 6 || Rd16(g.data + 2) != (cursor ? 2 : 1)) return false;
  size_t count = Rd16(g.data + 4);
  // Makes sure the whole table of 14-byte members is there before the loop reads it.
  if (count == 0 || 6 + count * 14 > g.size) return false;
  int best = -1, bestScore = -1;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = g.data + 6 + i * 14;
    // An icon's width is one byte, where 0 stands for 256; a cursor's is a word.
    int w = cursor ? Rd16(e) : (e[0] ? e[0] : 256);
    int bpp = Rd16(e + 6);
    // A 32-wide member at 4 bits scores 1004 and a 48-wide one at 8 bits 500 - 16 + 8 = 492.
    // Depths above 8 add nothing, so at equal width a 1-bit member beats a 24-bit one. On a tie
    // the first stays.
    int score = (w == 32 ? 1000 : 500 - std::abs(w - 32)) + (bpp <= 8 ? bpp : 0);
    if (best < 0 || score > bestScore) {  // a width far from 32 scores below zero
      bestScore = score;
      best = int(i);
    }
  }
  uint16_t id = Rd16(g.data + 6 + size_t(best) * 14 + 12);
  Found img;
  if (!src.Find(cursor ? RT_CURSOR : RT_ICON, MAKEINTRESOURCE(id), &img)) return false;
  const uint8_t* d = img.data;
  size_t n = img.size;
  if (cursor) {
    // A cursor image starts with two words for the hot spot. Skipping them leaves the same form as
    // an icon, so one decoder serves both.
    if (n < 4) return false;
    out->hotX = Rd16(d);
    out->hotY = Rd16(d + 2);
    d += 4;
    n -= 4;
  }
  out->cursor = cursor;
  return DecodeIconDib(d, n, out);
}

// Plain stock pictures drawn from a few primitives.
IconImage MakeStock(bool cursor, int index) {
  IconImage im;
  im.cursor = cursor;
  im.stock = true;
  im.width = im.height = 32;
  im.pixels.assign(32 * 32, 0);
  auto put = [&](int x, int y, uint32_t c) {
    if (x >= 0 && y >= 0 && x < 32 && y < 32) im.pixels[size_t(y) * 32 + size_t(x)] = c;
  };
  const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
  if (cursor) {
    if (index == 0) {  // arrow
      // Row y runs to x = y / 2 + y / 4, at most 11. Row 8 is black at 0 and 6 and white between,
      // which makes the sloping edge.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y / 2 + y / 4 && x < 12; ++x)
          put(x, y, x == 0 || x == y / 2 + y / 4 ? black : white);
    } else if (index == 1) {  // I-beam
      im.hotX = 8;
      im.hotY = 8;
      for (int y = 0; y < 16; ++y) put(8, y, black);
      for (int x = 5; x < 12; ++x) put(x, 0, black), put(x, 15, black);
    } else {  // a cross for the rest
      im.hotX = im.hotY = 8;
      for (int k = 0; k < 17; ++k) put(k, 8, black), put(8, k, black);
    }
    return im;
  }
  // Red is in the low byte here too, so 0xFF0000FF is red and 0xFFFF0000 blue.
  static const uint32_t colors[5] = {0xFF808080u, 0xFF0000FFu, 0xFFFF0000u, 0xFF00FFFFu,
                                     0xFFFF0000u};  // app, hand, question, exclamation, asterisk
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int dx = x - 16, dy = y - 16;
      // A disc of radius 15 around (16, 16), with a black rim from radius 14 (196) to 15 (225).
      if (dx * dx + dy * dy <= 225) put(x, y, dx * dx + dy * dy >= 196 ? black : colors[index % 5]);
    }
  for (int y = 8; y < 24; ++y) put(16, y, white), put(15, y, white);
  return im;
}

int StockIndex(LPCSTR name, bool cursor) {
  int v = ResourceIdOf(name);  // MAKEINTRESOURCE or "#32513"
  if (v < 0) return -1;
  if (!cursor) return v >= 32512 && v <= 32516 ? v - 32512 : -1;
  if (v >= 32512 && v <= 32516) return v - 32512;
  // The second range follows the first five, so cursor indexes run from 0 to 10 and stay inside
  // g_stock.
  if (v >= 32640 && v <= 32645) return 5 + v - 32640;
  return -1;
}

HANDLE LoadIconOrCursor(HINSTANCE inst, LPCSTR name, bool cursor) {
  if (!name) return 0;
  if (!inst) {
    int k = StockIndex(name, cursor);
    if (k < 0) return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    HANDLE& h = g_stock[cursor][k];
    // Draws the picture only when there is no live handle for it yet. Check and store happen under
    // one lock, so two threads cannot both add it.
    if (!h || !Icons().Get(h)) h = Icons().Add(std::make_unique<IconImage>(MakeStock(cursor, k)));
    return h;
  }
  auto im = std::make_unique<IconImage>();
  Source src;
  src.inst = inst;
  // Lookup and decoding work on a local image without the lock, which is taken only to add the
  // result.
  if (!LoadFromGroup(src, name, cursor, im.get())) return 0;
  std::lock_guard<std::mutex> guard(g_lock);
  return Icons().Add(std::move(im));
}

BOOL DestroyIconOrCursor(HANDLE h, bool cursor) {
  std::lock_guard<std::mutex> guard(g_lock);
  IconImage* im = Icons().Get(h);
  // The kind must match: DestroyIcon on a cursor handle returns FALSE and removes nothing.
  if (!im || im->cursor != cursor) return FALSE;
  if (im->stock) return TRUE;  // shared stock objects stay
  Icons().Remove(h);
  return TRUE;
}

// Takes g_lock itself, so callers must not hold it; a std::mutex cannot be locked twice by one
// thread.
HICON AddIcon(std::unique_ptr<IconImage> im) {
  std::lock_guard<std::mutex> guard(g_lock);
  return Icons().Add(std::move(im));
}

}  // namespace

HICON IconFromImage(const uint8_t* image, size_t size) {
  auto im = std::make_unique<IconImage>();
  if (!image || !DecodeIconDib(image, size, im.get())) return 0;
  return AddIcon(std::move(im));
}

HICON IconFromBlob(const uint8_t* blob, size_t size, int index) {
  std::vector<resfmt::Entry> entries;
  if (!resfmt::ParseIndex(blob, size, &entries)) return 0;
  int n = 0;
  for (const resfmt::Entry& e : entries) {
    if (!e.type.isId || e.type.id != 14) continue;
    // Counts the groups in blob order up to the wanted one. With index -1 nothing matches, the
    // loop runs to the end and n is the number of groups, which is then returned in place of a
    // handle.
    if (n++ != index) continue;
    Source src;
    src.blob = blob;
    src.size = size;
    // An integer id is written as "#12", so both kinds of name go through the same string lookup.
    std::string name = e.name.isId ? "#" + std::to_string(e.name.id) : e.name.name;
    auto im = std::make_unique<IconImage>();
    if (!LoadFromGroup(src, name.c_str(), false, im.get())) return 0;
    return AddIcon(std::move(im));
  }
  return index == -1 ? HICON(n) : 0;
}

}  // namespace win16::res

using namespace win16;
using namespace win16::res;

HICON LoadIcon(HINSTANCE hInstance, LPCSTR name) {
  return LoadIconOrCursor(hInstance, name, false);
}
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name) {
  return LoadIconOrCursor(hInstance, name, true);
}
BOOL DestroyIcon(HICON hIcon) { return DestroyIconOrCursor(hIcon, false); }
BOOL DestroyCursor(HCURSOR hCursor) { return DestroyIconOrCursor(hCursor, true); }

HICON CopyIcon(HINSTANCE, HICON hIcon) {
  std::lock_guard<std::mutex> guard(g_lock);
  IconImage* im = Icons().Get(hIcon);
  if (!im) return 0;
  auto copy = std::make_unique<IconImage>(*im);
  // The copy belongs to the caller, so destroying it must remove it even when the source was a
  // stock picture.
  copy->stock = false;
  return Icons().Add(std::move(copy));
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
  IconImage im;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    IconImage* p = Icons().Get(hIcon);
    if (!p) return FALSE;
    // Copies the image so that the lock is not held during the many SetPixel calls.
    im = *p;
  }
  for (int row = 0; row < im.height; ++row)
    for (int col = 0; col < im.width; ++col) {
      uint32_t c = im.pixels[size_t(row) * size_t(im.width) + size_t(col)];
      // Zero marks a transparent pixel and leaves the background. Opaque black has its alpha bits
      // set and is drawn.
      if (c) SetPixel(hdc, x + col, y + row, COLORREF(c & 0xFFFFFF));
    }
  return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name) {
  Found f;
  if (!FindInModule(hInstance, RT_BITMAP, name, &f) || f.size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h;
  // Copied because resource data need not be aligned for the structure.
  std::memcpy(&h, f.data, sizeof h);
  if (h.biSize < 40 || h.biSize > f.size || h.biWidth <= 0 || h.biWidth > 8192 || h.biHeight == 0 ||
      h.biHeight > 8192 || h.biHeight < -8192)
    return 0;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return 0;
  size_t colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount)) : 0;
  if (colors > 256) return 0;
  size_t bitsAt = h.biSize + colors * 4;
  size_t stride = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  // A negative height means the top row comes first; the number of rows is its absolute value.
  size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  // The first test keeps the subtraction in the second from wrapping below zero.
  if (bitsAt > f.size || stride * rows > f.size - bitsAt) return 0;
  // An aligned copy of the header and palette for gdi.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  std::memcpy(info.data(), &h, sizeof h);
  // A longer header is cut to the plain one. The size must say so, because the palette is put
  // directly behind it and gdi finds it by this field.
  reinterpret_cast<BITMAPINFOHEADER*>(info.data())->biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data() + sizeof h, f.data + h.biSize, colors * 4);
  std::vector<uint8_t> bits(f.data + bitsAt, f.data + bitsAt + stride * rows);
  HDC screen = GetDC(0);
  HBITMAP bmp =
      CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT,
                     bits.data(), reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return bmp;
}
