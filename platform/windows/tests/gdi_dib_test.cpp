// Device-independent bitmaps: run-length data through the one bounded
// decoder, used-colour counts, a 16-colour bitmap read back as 8 bits, and
// the ordered dither of solid brushes on the 16-colour screen.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "windows.h"

namespace {

// A DIB header with its colour table: entry i is the VGA colour i.
struct Dib {
  // Header and colour table lie in one block, as the bitmap calls expect; pixel data is passed
  // separately. The pointers from info() and header() point into it and last as long as this
  // object does.
  std::vector<uint8_t> bytes;
  explicit Dib(int w, int h, int bpp, DWORD compression = BI_RGB, DWORD sizeImage = 0,
               DWORD clrUsed = 0) {
    BITMAPINFOHEADER bh{};
    bh.biSize = 40;
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = WORD(bpp);
    bh.biCompression = compression;
    bh.biSizeImage = sizeImage;
    bh.biClrUsed = clrUsed;
    bytes.resize(40);
    std::memcpy(bytes.data(), &bh, 40);
    const COLORREF vga[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    // A used count of zero means a full table: 16 entries for 4 bits, 256 for 8, and none above 8
    // bits.
    int n = clrUsed ? int(clrUsed) : bpp <= 8 ? 1 << bpp : 0;
    for (int i = 0; i < n; ++i) {
      COLORREF c = vga[i % 16];
      // Table entries are stored blue, green, red and a zero byte, the reverse of the order in a
      // COLORREF.
      bytes.insert(bytes.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
  }
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
  const BITMAPINFOHEADER* header() const {
    return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
  }
};

// The colour numbers of a 4-bpp bitmap read back as an 8-bit DIB, top row
// first, one character per pixel ('0'-'9', 'a'-'f').
std::string Numbers(HBITMAP bm, int w, int h) {
  // GetDIBits writes the colour table behind the header, so there must be room for all 256
  // entries.
  std::vector<uint8_t> info(40 + 256 * 4);
  BITMAPINFOHEADER bh{};
  bh.biSize = 40;
  bh.biWidth = w;
  // A negative height asks for the top row first; a positive one would return the rows bottom up.
  bh.biHeight = -h;
  bh.biPlanes = 1;
  bh.biBitCount = 8;
  std::memcpy(info.data(), &bh, 40);
  // DIB rows are padded to 4 bytes: a width of 5 takes 8.
  int stride = (w + 3) & ~3;
  std::vector<uint8_t> bits(size_t(stride) * size_t(h));
  HDC screen = GetDC(0);
  int rows = GetDIBits(screen, bm, 0, UINT(h), bits.data(),
                       reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  // This text matches no expected picture, so a short read fails the comparison and shows the row
  // count.
  if (rows != h) return "rows " + std::to_string(rows);
  std::string out;
  for (int y = 0; y < h; ++y) {
    if (y) out += '/';
    // A number above 15 prints as "?", so it cannot pass for a valid colour.
    for (int x = 0; x < w; ++x) out += "0123456789abcdef?"[std::min<int>(bits[y * stride + x], 16)];
  }
  return out;
}

// The screen's DC gives the bitmap the screen's own format, which makes the colour numbers
// comparable. The caller must delete the returned bitmap.
HBITMAP Make(const Dib& d, const std::vector<uint8_t>& data) {
  HDC screen = GetDC(0);
  HBITMAP bm = CreateDIBitmap(screen, d.header(), CBM_INIT, data.data(), d.info(), DIB_RGB_COLORS);
  ReleaseDC(0, screen);
  return bm;
}

TEST(GdiDib, RunLengthDataDecodesWithinItsSizeAndTheBitmap) {
  struct Case {
    const char* what;
    DWORD compression;
    // Pairs of count and value, with the bottom row first, so the first encoded row is the last
    // one in the expected text. A zero count starts an escape: 0 ends the line, 1 ends the bitmap,
    // 2 moves right and up by the next two bytes, and 3 or more gives that many literal pixels. In
    // the delta case one pixel is drawn at column 0, then 2 right and 1 up leads to column 3 of
    // the middle row, where the "c" appears.
    std::vector<uint8_t> data;
    // Just one case sets this: with 4 of its 8 bytes allowed, the second run is never read and its
    // row stays black.
    DWORD size;        // 0: the data's own length
    const char* rows;  // 4 x 3 colour numbers, top row first
  } cases[] = {
      {"runs, end of line, end of bitmap",
       BI_RLE8,
       {2, 9, 2, 12, 0, 0, 4, 10, 0, 0, 1, 15, 0, 1},
       0,
       "f000/aaaa/99cc"},
      {"absolute run padded to a word",
       BI_RLE8,
       {0, 3, 1, 2, 3, 0, 1, 4, 0, 1},
       0,
       "0000/0000/1234"},
      {"delta skips pixels, which stay black",
       BI_RLE8,
       {1, 9, 0, 2, 2, 1, 1, 12, 0, 1},
       0,
       "0000/000c/9000"},
      {"a run past the width is cut", BI_RLE8, {9, 11, 0, 0, 1, 14, 0, 1}, 0, "0000/e000/bbbb"},
      {"rows past the height are dropped",
       BI_RLE8,
       {1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4, 0, 0, 1, 5, 0, 1},
       0,
       "3000/2000/1000"},
      {"the data's size stops the decoder",
       BI_RLE8,
       {4, 9, 0, 0, 4, 10, 0, 0},
       4,
       "0000/0000/9999"},
      {"a cut absolute run is dropped", BI_RLE8, {1, 7, 0, 4, 1, 2}, 0, "0000/0000/7000"},
      {"a cut delta is dropped", BI_RLE8, {1, 7, 0, 2, 1}, 0, "0000/0000/7000"},
      {"4-bit runs alternate the two nibbles",
       BI_RLE4,
       {3, 0x9C, 0, 0, 4, 0xAB, 0, 1},
       0,
       "0000/abab/9c90"},
      {"4-bit absolute run", BI_RLE4, {0, 3, 0x12, 0x30, 0, 1}, 0, "0000/0000/1230"},
  };
  for (const Case& c : cases) {
    DWORD size = c.size ? c.size : DWORD(c.data.size());
    Dib d(4, 3, c.compression == BI_RLE8 ? 8 : 4, c.compression, size);
    HBITMAP bm = Make(d, c.data);
    // Cut or overlong data still yields a bitmap; what could be decoded is kept.
    ASSERT_NE(bm, 0) << c.what;
    EXPECT_EQ(Numbers(bm, 4, 3), c.rows) << c.what;
    DeleteObject(bm);
  }
}

TEST(GdiDib, SetDibitsTakesRunLengthDataAndKeepsWhatItSkips) {
  Dib plain(4, 2, 8);
  // Filled with white first, so that skipped pixels can be told from pixels set to black.
  HBITMAP bm = Make(plain, {15, 15, 15, 15, 15, 15, 15, 15});
  ASSERT_NE(bm, 0);
  Dib rle(4, 2, 8, BI_RLE8, 8);
  // The delta moves on without drawing, and the data ends there with no end-of-bitmap mark; the
  // size of 8 in the header stops the decoder.
  const uint8_t data[] = {2, 9, 0, 0, 0, 2, 2, 0};  // bottom row: two red, then a delta
  HDC screen = GetDC(0);
  // Both rows count as set, although the upper one received no pixels.
  EXPECT_EQ(SetDIBits(screen, bm, 0, 2, data, rle.info(), DIB_RGB_COLORS), 2);
  ReleaseDC(0, screen);
  EXPECT_EQ(Numbers(bm, 4, 2), "ffff/99ff");
  DeleteObject(bm);
}

TEST(GdiDib, BadRunLengthHeadersAreRefused) {
  struct Case {
    const char* what;
    int bpp;
    DWORD compression;
    DWORD size;
    int height;
  } cases[] = {
      {"8-bit data with 4 bits", 4, BI_RLE8, 4, 2},
      {"4-bit data with 8 bits", 8, BI_RLE4, 4, 2},
      {"no size", 8, BI_RLE8, 0, 2},
      {"top-down", 8, BI_RLE8, 4, -2},
      {"unknown compression", 8, 3, 4, 2},
  };
  // An end of line and an end of bitmap, valid in themselves, so a refusal can come from the
  // header alone.
  const uint8_t data[] = {0, 0, 0, 1};
  for (const Case& c : cases) {
    Dib d(4, c.height, c.bpp, c.compression, c.size);
    HDC screen = GetDC(0);
    // The bitmap keeps a height of 2 in every case; just the header's height turns negative.
    HBITMAP bm = CreateCompatibleBitmap(screen, 4, 2);
    EXPECT_EQ(SetDIBits(screen, bm, 0, 2, data, d.info(), DIB_RGB_COLORS), 0) << c.what;
    ReleaseDC(0, screen);
    DeleteObject(bm);
  }
}

TEST(GdiDib, UsedColourCountsBoundTheTable) {
  // Two entries: black and dark red; index 3 lies past the table (black).
  Dib d(4, 1, 4, BI_RGB, 0, 2);
  // The first two bytes hold the indices 0, 1, 3 and 0; the two zeros after them pad the row to 4
  // bytes.
  HBITMAP bm = Make(d, {0x01, 0x30, 0, 0});
  ASSERT_NE(bm, 0);
  EXPECT_EQ(Numbers(bm, 4, 1), "0100");
  DeleteObject(bm);
}

TEST(GdiDib, ASixteenColourBitmapReadsBackAsItsColourNumbers) {
  Dib d(16, 1, 4);
  // Each nibble is one pixel, so 8 bytes cover all 16 colours in order.
  HBITMAP bm = Make(d, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
  ASSERT_NE(bm, 0);
  // The filler makes sure that black entries in the table were written by the call and not left
  // over.
  std::vector<uint8_t> info(40 + 256 * 4, 0xEE);
  BITMAPINFOHEADER bh{};
  bh.biSize = 40;
  bh.biWidth = 16;
  bh.biHeight = 1;
  bh.biPlanes = 1;
  bh.biBitCount = 8;
  std::memcpy(info.data(), &bh, 40);
  uint8_t bits[16];
  HDC screen = GetDC(0);
  EXPECT_EQ(
      GetDIBits(screen, bm, 0, 1, bits, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS),
      1);
  ReleaseDC(0, screen);
  // The numbers themselves must survive the change to 8 bits, not just the colours they stand for.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bits[i], i);
  // The table: the VGA colours first (as blue, green, red), black after.
  EXPECT_EQ(std::vector<uint8_t>(info.begin() + 40 + 7 * 4, info.begin() + 40 + 8 * 4),
            (std::vector<uint8_t>{192, 192, 192, 0}));
  // Entry 12 is pure blue, so 255 in the first byte proves the byte order, which the grey entry 7
  // cannot show.
  EXPECT_EQ(std::vector<uint8_t>(info.begin() + 40 + 12 * 4, info.begin() + 40 + 13 * 4),
            (std::vector<uint8_t>{255, 0, 0, 0}));
  for (int i = 16; i < 256; ++i)
    ASSERT_EQ(std::memcmp(&info[size_t(40 + i * 4)], "\0\0\0\0", 4), 0) << i;
  DeleteObject(bm);
}

// Paints an 8 x 8 square of a memory bitmap compatible with the screen with
// a solid brush and reads its colour numbers back.
std::string Painted(COLORREF colour, int orgX = 0, int orgY = 0) {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would have a single bit per pixel.
  HBITMAP bm = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(0, screen);
  HGDIOBJ old = SelectObject(dc, bm);
  // Must be set before the fill, because the dither pattern is aligned to this origin.
  SetBrushOrg(dc, orgX, orgY);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r{0, 0, 8, 8};
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  // Takes the bitmap out of the DC, since GetDIBits needs it unselected and it could not be
  // deleted while selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  std::string out = Numbers(bm, 8, 8);
  DeleteObject(bm);
  return out;
}

TEST(GdiDib, SolidBrushesDitherColoursTheVgaPaletteLacks) {
  // Dark grey is half black, half grey: the ordered dither's checkerboard.
  const std::string checker =
      "80808080/08080808/80808080/08080808/80808080/08080808/80808080/08080808";
  // 64 is the average of 0 and 128, so the two colours share the cells equally.
  EXPECT_EQ(Painted(RGB(64, 64, 64)), checker);
  // The flag in the high byte of a PALETTERGB value must not change the dither.
  EXPECT_EQ(Painted(PALETTERGB(64, 64, 64)), checker);
  EXPECT_EQ(Painted(RGB(64, 64, 64), 1, 0).substr(0, 8), "08080808") << "aligned to the origin";
  // VGA colours stay solid.
  EXPECT_EQ(Painted(RGB(0, 0, 128)),
            "44444444/44444444/44444444/44444444/44444444/44444444/"
            "44444444/44444444");
  // Any other colour mixes two VGA colours whose average comes near it.
  const COLORREF vga[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  for (COLORREF c :
       {RGB(255, 128, 0), RGB(250, 5, 5), RGB(100, 100, 100), RGB(224, 224, 224), RGB(0, 64, 0)}) {
    std::string cells = Painted(c);
    std::set<char> used;
    long r = 0, g = 0, b = 0;
    for (char ch : cells) {
      // Row separators are not cells; without them 64 remain, the divisor used below.
      if (ch == '/') continue;
      used.insert(ch);
      int v = ch <= '9' ? ch - '0' : ch - 'a' + 10;
      r += GetRValue(vga[v]);
      g += GetGValue(vga[v]);
      b += GetBValue(vga[v]);
    }
    // A single colour would mean that no dithering took place, and a third would break the
    // two-colour mix.
    EXPECT_EQ(used.size(), 2u) << std::hex << c << " " << cells;
    EXPECT_NEAR(r / 64.0, GetRValue(c), 6) << std::hex << c << " " << cells;
    // An even split of black and dark green, for example, gives 32 * 128 / 64 = 64 for RGB(0, 64,
    // 0). The tolerance of 6 allows for mixes that cannot be hit exactly with 64 cells.
    EXPECT_NEAR(g / 64.0, GetGValue(c), 6) << std::hex << c << " " << cells;
    EXPECT_NEAR(b / 64.0, GetBValue(c), 6) << std::hex << c << " " << cells;
  }
  // Pens and pixels keep the nearest colour.
  HDC screen = GetDC(0);
  // SetPixel returns the colour really stored. This grey lies 64 from both black and the darker
  // grey in each channel, and the tie goes to black.
  EXPECT_EQ(SetPixel(screen, 5, 5, RGB(64, 64, 64)), RGB(0, 0, 0));
  ReleaseDC(0, screen);
}

}  // namespace
