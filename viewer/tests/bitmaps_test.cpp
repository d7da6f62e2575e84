// VWRCREATEBMP: DIB headers checked against the data's size, run-length
// data, the 16-colour dither against golden pixels, and the palette path on
// an 8-bpp screen.
#include <cstring>
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using namespace vwrtest;

// A DIB in memory: optional file header, information (or core) header,
// colour table and bits.
struct Dib {
  int width = 4, height = 2, bpp = 8;
  DWORD compression = BI_RGB, clrUsed = 0, sizeImage = 0;
  WORD planes = 1;
  bool fileHeader = false, core = false;
  std::vector<RGBQUAD> table;
  std::vector<uint8_t> bits;
  long bitsOffsetDelta = 0;  // moves the file header's bits offset

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    auto put = [&](const void* p, size_t n) {
      const uint8_t* b = static_cast<const uint8_t*>(p);
      out.insert(out.end(), b, b + n);
    };
    size_t headerSize = core ? 12 : 40;
    size_t tableBytes = table.size() * (core ? 3 : 4);
    if (fileHeader) {
      BITMAPFILEHEADER fh{};
      fh.bfType = 0x4D42;
      fh.bfOffBits = DWORD(long(14 + headerSize + tableBytes) + bitsOffsetDelta);
      put(&fh, sizeof fh);
    }
    if (core) {
      BITMAPCOREHEADER bc{12, WORD(width), WORD(height), planes, WORD(bpp)};
      put(&bc, sizeof bc);
    } else {
      BITMAPINFOHEADER bh{};
      bh.biSize = 40;
      bh.biWidth = width;
      bh.biHeight = height;
      bh.biPlanes = planes;
      bh.biBitCount = WORD(bpp);
      bh.biCompression = compression;
      bh.biSizeImage = sizeImage;
      bh.biClrUsed = clrUsed;
      put(&bh, sizeof bh);
    }
    for (const RGBQUAD& q : table) put(&q, core ? 3 : 4);
    put(bits.data(), bits.size());
    return out;
  }
};

RGBQUAD Q(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

struct Made {
  WORD code = 0xFFFF;
  HBITMAP bitmap = 0;
  HPALETTE palette = 0;
  WORD width = 0, height = 0;
};

Made Create(Host& h, std::vector<uint8_t>& bytes, DWORD size) {
  Made m;
  h.Run([&] {
    m.code = VWRCREATEBMP(bytes.data(), size, &m.bitmap, &m.palette, &m.width, &m.height);
  });
  return m;
}

// Colours of a made bitmap, top row first, read back as 24 bits.
std::vector<COLORREF> Pixels(Host& h, HBITMAP bm, int w, int rows) {
  std::vector<COLORREF> out;
  h.Run([&] {
    BITMAPINFOHEADER bh{};
    bh.biSize = 40;
    bh.biWidth = w;
    bh.biHeight = -rows;
    bh.biPlanes = 1;
    bh.biBitCount = 24;
    int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> bits(size_t(stride) * size_t(rows));
    HDC dc = GetDC(0);
    GetDIBits(dc, bm, 0, UINT(rows), bits.data(), reinterpret_cast<BITMAPINFO*>(&bh),
              DIB_RGB_COLORS);
    ReleaseDC(0, dc);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &bits[size_t(y * stride + x * 3)];
        out.push_back(RGB(p[2], p[1], p[0]));
      }
  });
  return out;
}

TEST(ViewerBitmaps, HeadersAreCheckedAgainstTheData) {
  Session s;
  Host h(s);
  struct Case {
    const char* what;
    Dib dib;
    long sizeDelta;  // bytes given beyond (or short of) the data
    WORD code;
  };
  Dib rgb24;
  rgb24.bpp = 24;
  rgb24.bits.assign(2 * 12, 0x40);  // 4 pixels of 3 bytes, rows of 12
  Dib pal8;
  pal8.table = {Q(255, 0, 0), Q(0, 0, 255)};
  pal8.clrUsed = 2;
  pal8.bits.assign(8, 1);
  auto with = [](Dib d, auto change) {
    change(d);
    return d;
  };
  std::vector<Case> cases = {
      {"24 bits, no file header", rgb24, 0, 0},
      {"one byte short of its rows", rgb24, -1, 47},
      {"file header", with(pal8, [](Dib& d) { d.fileHeader = true; }), 0, 0},
      {"bits offset past the end",
       with(pal8,
            [](Dib& d) {
              d.fileHeader = true;
              d.bitsOffsetDelta = 100;
            }),
       0, 47},
      {"bits offset inside the header",
       with(pal8,
            [](Dib& d) {
              d.fileHeader = true;
              d.bitsOffsetDelta = -30;
            }),
       0, 47},
      {"core header",
       with(pal8,
            [](Dib& d) {
              d.core = true;
              d.table.resize(256);
            }),
       0, 0},
      {"two planes", with(pal8, [](Dib& d) { d.planes = 2; }), 0, 47},
      {"16 bits", with(rgb24, [](Dib& d) { d.bpp = 16; }), 0, 47},
      {"compression 3", with(pal8, [](Dib& d) { d.compression = 3; }), 0, 47},
      {"8-bit runs with 4 bits",
       with(pal8,
            [](Dib& d) {
              d.bpp = 4;
              d.compression = BI_RLE8;
            }),
       0, 47},
      {"width 0", with(pal8, [](Dib& d) { d.width = 0; }), 0, 47},
      {"height 0", with(pal8, [](Dib& d) { d.height = 0; }), 0, 47},
      {"negative width", with(pal8, [](Dib& d) { d.width = -4; }), 0, 47},
      {"more used colours than the depth has", with(pal8, [](Dib& d) { d.clrUsed = 257; }), 0, 47},
      {"rows whose size wraps 32 bits",
       with(rgb24,
            [](Dib& d) {
              d.width = 0x7FFF;
              d.height = 0x7FFF;
            }),
       0, 47},
      {"runs with no data",
       with(pal8,
            [](Dib& d) {
              d.compression = BI_RLE8;
              d.bits.clear();
            }),
       0, 47},
      {"a header cut short", rgb24, -(2 * 12 + 30), 47},
  };
  for (Case& c : cases) {
    std::vector<uint8_t> bytes = c.dib.Bytes();
    Made m = Create(h, bytes, DWORD(long(bytes.size()) + c.sizeDelta));
    EXPECT_EQ(m.code, c.code) << c.what;
    if (c.code == 0) {
      EXPECT_NE(m.bitmap, 0) << c.what;
      EXPECT_EQ(m.width, c.dib.width) << c.what;
      EXPECT_EQ(m.height, c.dib.height) << c.what;
    } else {
      EXPECT_EQ(m.bitmap, 0) << c.what;
    }
    EXPECT_EQ(m.palette, 0) << c.what << ": no palette on a 16-colour screen";
    if (m.bitmap) h.Run([&] { DeleteObject(m.bitmap); });
  }
  std::vector<uint8_t> none;
  EXPECT_EQ(Create(h, none, 0).code, 47);
}

TEST(ViewerBitmaps, RunLengthAndShortTablesGiveTheirColours) {
  Session s;
  Host h(s);
  // 4 bits, used colours 0: 16 entries; bits after them.
  Dib four;
  four.bpp = 4;
  four.width = 2;
  four.height = 1;
  for (int i = 0; i < 16; ++i) four.table.push_back(Q(0, 0, 0));
  four.table[3] = Q(255, 0, 0);
  four.table[15] = Q(0, 255, 0);
  four.bits = {0x3F, 0, 0, 0};
  std::vector<uint8_t> bytes = four.Bytes();
  Made m = Create(h, bytes, DWORD(bytes.size()));
  ASSERT_EQ(m.code, 0);
  EXPECT_EQ(Pixels(h, m.bitmap, 2, 1), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0)}));
  // 4-bit runs behind a file header, the data cut in the middle of a run.
  Dib rle = four;
  rle.compression = BI_RLE4;
  rle.width = 4;
  rle.fileHeader = true;
  rle.bits = {4, 0x3F, 0, 1};
  rle.sizeImage = 99;  // more than there is: the data's end stops the decoder
  bytes = rle.Bytes();
  m = Create(h, bytes, DWORD(bytes.size()));
  ASSERT_EQ(m.code, 0);
  EXPECT_EQ(Pixels(h, m.bitmap, 4, 1), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 255, 0),
                                                              RGB(255, 0, 0), RGB(0, 255, 0)}));
}

TEST(ViewerBitmaps, AnEightBitImageIsDitheredForTheSixteenColourScreen) {
  Session s;
  Host h(s);
  // 8 x 8, colour 0 dark grey (a checkerboard of black and grey), colour 1
  // pure red, colour 2 beyond the 3-entry table that the bits offset cuts
  // from a declared 256.
  Dib d;
  d.width = 8;
  d.height = 8;
  d.fileHeader = true;
  d.table = {Q(64, 64, 64), Q(255, 0, 0), Q(0, 0, 255)};
  d.bits.assign(64, 0);
  for (int x = 4; x < 8; ++x)
    d.bits[size_t(7 * 8 + x)] = 1;  // top row (stored last): right half red
  std::vector<uint8_t> bytes = d.Bytes();
  Made m = Create(h, bytes, DWORD(bytes.size()));
  ASSERT_EQ(m.code, 0);
  // The bits now hold the device's colour numbers, the table the standard
  // colours within its three real entries; the bits after it are intact
  // colour numbers.
  const size_t tableAt = 14 + 40, bitsAt = tableAt + 12;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(tableAt), bytes.begin() + long(bitsAt)),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 128, 0, 0, 128, 0, 0}));
  std::string rows;
  for (int y = 7; y >= 0; --y) {
    for (int x = 0; x < 8; ++x)
      rows += "0123456789abcdef?"[std::min<int>(bytes[bitsAt + size_t(y * 8 + x)], 16)];
    rows += y ? "/" : "";
  }
  // Golden pixels: dark grey is the dither's checkerboard (its row the
  // stored row mod 8, rows stored bottom-up), red stays solid.
  std::string expect;
  for (int y = 7; y >= 0; --y) {
    for (int x = 0; x < 8; ++x) {
      bool grey = ((y + x) % 2) == 0;
      expect += (y == 7 && x >= 4) ? '9' : grey ? '8' : '0';
    }
    expect += y ? "/" : "";
  }
  EXPECT_EQ(rows, expect);
  // On the screen: the same pixels, drawn by the bitmap.
  h.Run([&] {
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, m.bitmap);
    BitBlt(screen, 100, 100, 8, 8, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    std::string shown;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        COLORREF c = GetPixel(screen, 100 + x, 100 + y);
        shown += c == RGB(255, 0, 0) ? '9' : c == RGB(128, 128, 128) ? '8' : c == 0 ? '0' : '?';
      }
      shown += y < 7 ? "/" : "";
    }
    ReleaseDC(0, screen);
    EXPECT_EQ(shown, expect);
  });
  EXPECT_TRUE(s.Screenshot(s.HostPath("C:\\DITHER.PNG")));
}

TEST(ViewerBitmaps, APaletteScreenGetsAPaletteAndIndices) {
  Session s;
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 8));
  Host h(s);
  Dib d;
  d.width = 3;
  d.height = 1;
  d.table = {Q(255, 0, 0), Q(0, 0, 255), Q(51, 102, 153)};
  d.clrUsed = 3;
  d.bits = {2, 1, 0, 0};
  std::vector<uint8_t> bytes = d.Bytes();
  Made m = Create(h, bytes, DWORD(bytes.size()));
  ASSERT_EQ(m.code, 0);
  ASSERT_NE(m.palette, 0);
  h.Run([&] {
    PALETTEENTRY e[4] = {};
    EXPECT_EQ(GetPaletteEntries(m.palette, 0, 4, e), 3u);
    EXPECT_EQ(RGB(e[2].peRed, e[2].peGreen, e[2].peBlue), RGB(51, 102, 153));
  });
  // The table became the palette's 16-bit indices, in place.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 46),
            (std::vector<uint8_t>{0, 0, 1, 0, 2, 0}));
  EXPECT_EQ(Pixels(h, m.bitmap, 3, 1),
            (std::vector<COLORREF>{RGB(51, 102, 153), RGB(0, 0, 255), RGB(255, 0, 0)}));
  // A bitmap that cannot be made (too large for the session) gives 48 and
  // no palette.
  Dib huge = d;
  huge.width = 0x7FFF;
  huge.height = 0x7FFF;
  huge.compression = BI_RLE8;
  huge.bits = {0, 1};
  bytes = huge.Bytes();
  m = Create(h, bytes, DWORD(bytes.size()));
  EXPECT_EQ(m.code, 48);
  EXPECT_EQ(m.palette, 0);
  EXPECT_EQ(m.bitmap, 0);
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 4));
}

}  // namespace
