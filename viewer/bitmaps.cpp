// Device bitmaps from DIBs read out of files: the header checked against
// the data's size, a palette on a palette screen, and the ordered dither
// of 256-colour images on a screen of fewer colours.
#include <vector>

#include "engine.h"

namespace vwr {
namespace {

enum : WORD { kBadHeader = 47, kBadBitmap = 48 };

// What the checks found in the caller's data.
struct Layout {
  uint8_t* header = nullptr;
  bool core = false;         // a 12-byte header, 3-byte colour entries
  uint8_t* table = nullptr;  // colour table
  int entries = 0;           // real entries: as many as the header asks and the data holds
  int entrySize = 4;
  uint8_t* bits = nullptr;
  uint64_t bitsSize = 0;  // bytes from the bits to the end of the data
  int width = 0, height = 0;
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
};

template <typename T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

WORD Check(uint8_t* data, uint64_t size, Layout* l) {
  if (!data || size < 12) return kBadHeader;
  uint64_t headerAt = 0, bitsAt = 0;
  bool fileHeader = data[0] != 0 && data[1] == 'M';
  if (fileHeader) {
    if (size < 14 + 12) return kBadHeader;
    headerAt = 14;
    bitsAt = Get<DWORD>(data + 10);
  }
  uint8_t* h = data + headerAt;
  DWORD headerSize = Get<DWORD>(h);
  uint64_t colours = 0;
  if (headerSize == 40) {
    if (headerAt + 40 > size) return kBadHeader;
    BITMAPINFOHEADER bh = Get<BITMAPINFOHEADER>(h);
    if (bh.biPlanes != 1) return kBadHeader;
    l->bpp = bh.biBitCount;
    l->compression = bh.biCompression;
    if (bh.biWidth <= 0 || bh.biHeight == 0 || bh.biHeight == INT32_MIN) return kBadHeader;
    l->width = int(std::min<LONG>(bh.biWidth, 0x7FFF + 1));
    l->topDown = bh.biHeight < 0;
    l->height = int(std::min<int64_t>(l->topDown ? -int64_t(bh.biHeight) : bh.biHeight, 0x8000));
    if (bh.biWidth > 0x7FFF || (l->topDown ? -int64_t(bh.biHeight) : bh.biHeight) > 0x7FFF)
      return kBadHeader;
    if (l->bpp <= 8) {
      colours = uint64_t(1) << l->bpp;
      if (l->bpp != 1 && bh.biClrUsed) {
        if (bh.biClrUsed > colours) return kBadHeader;
        colours = bh.biClrUsed;
      }
    }
  } else if (headerSize == 12) {
    if (headerAt + 12 > size) return kBadHeader;
    BITMAPCOREHEADER bc = Get<BITMAPCOREHEADER>(h);
    if (bc.bcPlanes != 1) return kBadHeader;
    l->core = true;
    l->entrySize = 3;
    l->bpp = bc.bcBitCount;
    if (bc.bcWidth == 0 || bc.bcHeight == 0 || bc.bcWidth > 0x7FFF || bc.bcHeight > 0x7FFF)
      return kBadHeader;
    l->width = bc.bcWidth;
    l->height = bc.bcHeight;
    if (l->bpp <= 8) colours = uint64_t(1) << l->bpp;
  } else {
    return kBadHeader;
  }
  if (l->bpp != 1 && l->bpp != 4 && l->bpp != 8 && l->bpp != 24) return kBadHeader;
  if (l->compression > BI_RLE4) return kBadHeader;
  if (l->compression == BI_RLE8 && l->bpp != 8) return kBadHeader;
  if (l->compression == BI_RLE4 && l->bpp != 4) return kBadHeader;
  if (l->compression != BI_RGB && l->topDown) return kBadHeader;
  if (l->bpp == 24) colours = 0;
  uint64_t tableAt = headerAt + headerSize;
  uint64_t tableBytes = colours * uint64_t(l->entrySize);
  if (!fileHeader) bitsAt = tableAt + tableBytes;
  if (bitsAt < tableAt || bitsAt > size) return kBadHeader;
  // The table's real entries lie between the header and the bits.
  l->entries = int(std::min<uint64_t>(colours, (bitsAt - tableAt) / uint64_t(l->entrySize)));
  l->header = h;
  l->table = data + tableAt;
  l->bits = data + bitsAt;
  l->bitsSize = size - bitsAt;
  if (l->compression == BI_RGB) {
    uint64_t stride = ((uint64_t(l->bpp) * uint64_t(l->width) + 31) / 32) * 4;
    if (stride * uint64_t(l->height) > l->bitsSize) return kBadHeader;
  } else if (l->bitsSize == 0) {
    return kBadHeader;
  }
  return 0;
}

// The 8-bit image dithered in place for a screen of fewer colours: each
// pixel of colour v takes the pixel of the device's own dither of v. The
// sixteen standard colours go into `standard` in the order of the device's
// colour numbers, as its table gives them (light grey 7, grey 8), so that
// the numbers the dither wrote name the colours the device painted.
bool Dither(HDC screen, const Layout& l, RGBQUAD* standard) {
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP strip = CreateCompatibleBitmap(screen, 2048, 8);
  if (!dc || !strip) {
    if (strip) DeleteObject(strip);
    if (dc) DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, strip);
  // Only the entries the table has are painted.
  for (int i = 0; i < l.entries; ++i) {
    const uint8_t* q = l.table + size_t(i) * 4;
    HBRUSH brush = CreateSolidBrush(PALETTERGB(q[2], q[1], q[0]));
    RECT r{int16_t(8 * i), 0, int16_t(8 * i + 8), 8};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  SelectObject(dc, old);
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFOHEADER bh{};
  bh.biSize = sizeof bh;
  bh.biWidth = 2048;
  bh.biHeight = -8;  // rows as painted
  bh.biPlanes = 1;
  bh.biBitCount = 8;
  std::memcpy(info.data(), &bh, sizeof bh);
  std::vector<uint8_t> pattern(2048 * 8);
  int rows = GetDIBits(dc, strip, 0, 8, pattern.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                       DIB_RGB_COLORS);
  DeleteObject(strip);
  DeleteDC(dc);
  if (rows != 8) return false;
  std::memcpy(standard, info.data() + sizeof bh, 16 * sizeof(RGBQUAD));
  size_t stride = (size_t(l.width) + 3) & ~size_t(3);
  for (int y = 0; y < l.height; ++y) {
    uint8_t* row = l.bits + size_t(y) * stride;
    const uint8_t* pat = pattern.data() + size_t(y % 8) * 2048;
    for (int x = 0; x < l.width;) {
      uint8_t v = row[x];
      int end = x;
      while (end < l.width && row[end] == v) ++end;
      if (v < l.entries)  // a colour without a pattern is left alone
        for (int c = x; c < end; ++c) row[c] = pat[8 * v + (c % 8)];
      x = end;
    }
  }
  // The standard colours into the table, within its real entries.
  for (int i = 0; i < 16 && i < l.entries; ++i)
    std::memcpy(l.table + size_t(i) * 4, &standard[i], 4);
  return true;
}

}  // namespace
}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRCREATEBMP(LPVOID dib, DWORD size, HBITMAP* bitmap, HPALETTE* palette,
                              WORD* width, WORD* height) {
  if (bitmap) *bitmap = 0;
  if (palette) *palette = 0;
  if (width) *width = 0;
  if (height) *height = 0;
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  if (!screen) return kBadHeader;
  struct Release {
    HWND w;
    HDC dc;
    ~Release() { ReleaseDC(w, dc); }
  } release{desktop, screen};

  Layout l;
  if (WORD e = Check(static_cast<uint8_t*>(dib), size, &l)) return e;
  if (width) *width = WORD(l.width);
  if (height) *height = WORD(l.height);

  // The header the bitmap is made from: an information header with a whole
  // table, so that colour numbers past a short table (the dither's 0-15)
  // still name colours.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER bh{};
  if (l.core) {
    bh.biSize = 40;
    bh.biWidth = l.width;
    bh.biHeight = l.height;
    bh.biPlanes = 1;
    bh.biBitCount = WORD(l.bpp);
  } else {
    bh = Get<BITMAPINFOHEADER>(l.header);
  }
  bh.biClrUsed = 0;
  if (l.compression != BI_RGB)
    bh.biSizeImage =
        DWORD(std::min<uint64_t>(bh.biSizeImage ? bh.biSizeImage : l.bitsSize, l.bitsSize));
  uint8_t* table = info.data() + sizeof(BITMAPINFOHEADER);

  HPALETTE made = 0;
  UINT usage = DIB_RGB_COLORS;
  if ((GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) && !l.core && l.entries > 0) {
    std::vector<uint8_t> lp(4 + size_t(l.entries) * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(l.entries);
    for (int i = 0; i < l.entries; ++i) {
      const uint8_t* q = l.table + size_t(i) * 4;
      PALETTEENTRY e{q[2], q[1], q[0], 0};
      std::memcpy(lp.data() + 4 + size_t(i) * 4, &e, 4);
    }
    made = CreatePalette(log);
    if (!made) return kErrNoRecord;
    SelectPalette(screen, made, FALSE);
    RealizePalette(screen);
    // The table becomes the palette's indices, in place and in the copy.
    for (int i = 0; i < l.entries; ++i) {
      WORD index = WORD(i);
      std::memcpy(l.table + size_t(i) * 2, &index, 2);
      std::memcpy(table + size_t(i) * 2, &index, 2);
    }
    usage = DIB_PAL_COLORS;
  } else {
    RGBQUAD standard[16];
    bool dithered = !l.core && l.bpp == 8 && l.compression == BI_RGB &&
                    GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) < 8 &&
                    Dither(screen, l, standard);
    for (int i = 0; i < l.entries; ++i) {
      const uint8_t* q = l.table + size_t(i) * size_t(l.entrySize);
      RGBQUAD c{q[0], q[1], q[2], 0};
      std::memcpy(table + size_t(i) * 4, &c, 4);
    }
    if (dithered)  // a short table still names every colour number
      for (int i = l.entries; i < 16; ++i) std::memcpy(table + size_t(i) * 4, &standard[i], 4);
  }
  std::memcpy(info.data(), &bh, sizeof bh);
  HBITMAP result = CreateDIBitmap(screen, &bh, CBM_INIT, l.bits,
                                  reinterpret_cast<BITMAPINFO*>(info.data()), usage);
  if (!result) {
    if (made) {
      SelectPalette(screen, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
      DeleteObject(made);
    }
    return kBadBitmap;
  }
  if (made) {
    SelectPalette(screen, made, FALSE);
    RealizePalette(screen);
    SelectPalette(screen, HPALETTE(GetStockObject(DEFAULT_PALETTE)), FALSE);
  }
  if (bitmap) *bitmap = result;
  if (palette) *palette = made;
  return 0;
}
