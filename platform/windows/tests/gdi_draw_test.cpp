// Drawing on the screen and on memory DCs: palette quantisation, raster
// operations, block transfers, shapes, clipping, mapping modes and DIBs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "windows.h"

namespace {

// Borrows the screen DC for one scope. The destructor hands it back even when a failed ASSERT
// leaves the test early.
struct Screen {
  HDC dc = GetDC(0);
  ~Screen() { ReleaseDC(0, dc); }
};

// A memory DC together with the bitmap it draws on. It owns both handles and releases them in its
// destructor, so a copy would free them twice; pass it by reference or pointer.
struct MemDC {
  HDC dc = 0;
  HBITMAP bm = 0;
  HGDIOBJ old = 0;
  MemDC(int w, int h, bool mono = false) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen and not with the new DC. A fresh memory DC is
    // monochrome, so asking it for a compatible bitmap would give 1 bit per pixel.
    bm = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bm);
  }
  ~MemDC() {
    // The order matters: DeleteObject refuses a bitmap that is still selected, so the original one
    // goes back in first.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    // Larger than the bitmaps the tests make, so the fill covers them whole and clipping drops the
    // excess.
    RECT r{0, 0, 1000, 1000};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

TEST(GdiDraw, ScreenDeviceCaps) {
  Screen s;
  // The colour entries agree with each other: 4 planes of 1 bit give 2^4 = 16 colours, and a
  // screen of fixed colours has a palette size of 0.
  struct Case {
    int index, value;
  } cases[] = {{HORZRES, 640},   {VERTRES, 480},  {LOGPIXELSX, 96},
               {LOGPIXELSY, 96}, {NUMCOLORS, 16}, {TECHNOLOGY, DT_RASDISPLAY},
               {PLANES, 4},      {BITSPIXEL, 1},  {HORZSIZE, 208},
               {VERTSIZE, 156},  {SIZEPALETTE, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(s.dc, c.index), c.value) << c.index;
  EXPECT_TRUE(GetDeviceCaps(s.dc, RASTERCAPS) & RC_BITBLT);
  EXPECT_TRUE(GetDeviceCaps(s.dc, RASTERCAPS) & RC_STRETCHBLT);
  HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  // Handles start at 32 here, so a smaller value would be a failure.
  ASSERT_GE(ic, 32);
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 640);
  // A context that was created is deleted; ReleaseDC is for those from GetDC.
  DeleteDC(ic);
  EXPECT_EQ(CreateDC("NOSUCH", nullptr, nullptr, nullptr), 0);
}

// Each input goes to the closest of the 16 colours. (100, 100, 100) is 28 away from gray in each
// channel but 100 away from black; (200, 200, 200) is 8 away from silver and 55 from white.
TEST(GdiDraw, FourBitScreenQuantisesToTheVgaPalette) {
  Screen s;
  struct Case {
    COLORREF in, out;
  } cases[] = {
      {RGB(250, 5, 5), RGB(255, 0, 0)},
      {RGB(100, 100, 100), RGB(128, 128, 128)},
      {RGB(200, 200, 200), RGB(192, 192, 192)},
      {RGB(10, 10, 140), RGB(0, 0, 128)},
      {RGB(0, 0, 0), RGB(0, 0, 0)},
      {RGB(255, 255, 230), RGB(255, 255, 255)},
      {RGB(0, 140, 140), RGB(0, 128, 128)},
      {RGB(255, 255, 255), RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    // SetPixel returns the colour that was stored, not the one asked for.
    EXPECT_EQ(SetPixel(s.dc, 3, 3, c.in), c.out);
    EXPECT_EQ(GetPixel(s.dc, 3, 3), c.out);
    EXPECT_EQ(GetNearestColor(s.dc, c.in), c.out);
    // A solid brush off the palette dithers (gdi_dib_test); the cell at
    // (7, 7) of its pattern holds the nearest colour for these.
    HBRUSH b = CreateSolidBrush(c.in);
    RECT r{10, 10, 20, 20};
    FillRect(s.dc, &r, b);
    DeleteObject(b);
    // The pattern repeats every 8 pixels and 15 mod 8 is 7, so this point shows pattern cell (7,
    // 7).
    EXPECT_EQ(GetPixel(s.dc, 15, 15), c.out);
  }
  // Columns run from 0 to 639, so 640 is the first one outside.
  EXPECT_EQ(GetPixel(s.dc, 640, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(s.dc, -1, 0, RGB(1, 2, 3)), CLR_INVALID);
}

// Inversion flips the four bits of the palette index. Flipping RGB would turn silver into (63, 63,
// 63), which is not a VGA colour; flipping the index gives gray, and flipping again gives silver.
TEST(GdiDraw, InversionWorksOnPaletteIndicesAndUndoesItself) {
  Screen s;
  struct Case {
    COLORREF colour, inverted;
  } cases[] = {
      {RGB(192, 192, 192), RGB(128, 128, 128)},  // silver <-> gray, as VGA does
      {RGB(255, 255, 255), RGB(0, 0, 0)},
      {RGB(0, 0, 128), RGB(255, 255, 0)},
  };
  for (const Case& c : cases) {
    SetPixel(s.dc, 50, 50, c.colour);
    // One pixel, as the right and bottom edges are exclusive.
    RECT r{50, 50, 51, 51};
    InvertRect(s.dc, &r);
    EXPECT_EQ(GetPixel(s.dc, 50, 50), c.inverted);
    InvertRect(s.dc, &r);
    EXPECT_EQ(GetPixel(s.dc, 50, 50), c.colour);
  }
  // A focus rectangle drawn twice leaves nothing.
  MemDC m(20, 20);
  m.Fill(RGB(192, 192, 192));
  RECT fr{2, 2, 15, 12};
  DrawFocusRect(m.dc, &fr);
  // The dots fall on alternate pixels: the corner (2, 2) changes and its neighbour (3, 2) does
  // not.
  EXPECT_NE(GetPixel(m.dc, 2, 2), RGB(192, 192, 192));
  EXPECT_EQ(GetPixel(m.dc, 3, 2), RGB(192, 192, 192));  // dotted
  DrawFocusRect(m.dc, &fr);
  // Checks the whole bitmap, since a stray dot could be left on any side. ASSERT stops at the
  // first mismatch rather than reporting up to 400.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(GetPixel(m.dc, x, y), RGB(192, 192, 192));
}

TEST(GdiDraw, FillRectTakesSystemColourBrushValues) {
  Screen s;
  for (int color : {COLOR_WINDOW, COLOR_ACTIVECAPTION, COLOR_BTNSHADOW, COLOR_HIGHLIGHT}) {
    RECT r{100, 100, 110, 105};
    // FillRect takes a system colour index plus one in place of a brush. Without the added one,
    // index 0 would look like a null handle.
    EXPECT_TRUE(FillRect(s.dc, &r, HBRUSH(color + 1)));
    // The system colour may not be one of the 16, so it is compared after the same rounding the
    // screen applies.
    EXPECT_EQ(GetPixel(s.dc, 105, 102), GetNearestColor(s.dc, GetSysColor(color))) << color;
    EXPECT_EQ(GetPixel(s.dc, 109, 104), GetPixel(s.dc, 100, 100));
  }
  // Right and bottom edges are exclusive.
  RECT r{100, 100, 110, 105};
  FillRect(s.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  // Starts at column 110, where the black rectangle ends. The two share an edge number but no
  // pixel, so 109 stays black while 110 turns white.
  RECT r2{110, 100, 111, 106};
  FillRect(s.dc, &r2, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(s.dc, 109, 104), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 110, 104), RGB(255, 255, 255));
}

TEST(GdiDraw, BitBltBetweenMemoryAndScreen) {
  Screen s;
  MemDC m(8, 6);
  m.Fill(RGB(255, 0, 0));
  // Marks the last column and row, so that a copy which is shifted or one pixel short shows up.
  SetPixel(m.dc, 7, 5, RGB(0, 0, 255));
  RECT clear{0, 0, 100, 100};
  FillRect(s.dc, &clear, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(BitBlt(s.dc, 20, 30, 8, 6, m.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(s.dc, 20, 30), RGB(255, 0, 0));
  // The marked pixel (7, 5) lands at (20 + 7, 30 + 5). The next two checks look just outside the
  // block, on the right and on the left.
  EXPECT_EQ(GetPixel(s.dc, 27, 35), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(s.dc, 28, 35), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(s.dc, 19, 30), RGB(255, 255, 255));
  // And back, from an offset of the screen into another bitmap.
  MemDC back(4, 4);
  back.Fill(RGB(0, 0, 0));
  // Reading starts inside the red block, so back (2, 2) is screen (27, 35), the blue mark, and
  // back (3, 3) is (28, 36), already past the block.
  ASSERT_TRUE(BitBlt(back.dc, 0, 0, 4, 4, s.dc, 25, 33, SRCCOPY));
  EXPECT_EQ(GetPixel(back.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(back.dc, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(back.dc, 3, 3), RGB(255, 255, 255));
  // Screen to screen with overlap copies what was there before.
  ASSERT_TRUE(BitBlt(s.dc, 22, 30, 8, 6, s.dc, 20, 30, SRCCOPY));
  EXPECT_EQ(GetPixel(s.dc, 29, 35), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(s.dc, 22, 30), RGB(255, 0, 0));
}

// A source rectangle far larger than its bitmap copies the part on the
// bitmap and leaves the rest of the destination as it was.
TEST(GdiDraw, BitBltFromBeyondTheSourceBitmap) {
  MemDC src(4, 4), dst(16, 16);
  src.Fill(RGB(255, 0, 0));
  dst.Fill(RGB(0, 0, 255));
  // One destination pixel spans 32000 / 16 = 2000 source pixels. Pixels 9 and 14, checked below,
  // map to about 18000 and 28000, far off the 4x4 bitmap, and must stay blue.
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 16, 16, src.dc, -8, -8, 32000, 32000, SRCCOPY));
  // Source -2 goes to destination 8, so bitmap columns 0 to 3 land on 10 to 13. The checks take
  // both sides of each end: 9 and 10, then 13 and 14.
  ASSERT_TRUE(BitBlt(dst.dc, 8, 8, 30000, 30000, src.dc, -2, -2, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 9, 9), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 13, 13), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 14, 14), RGB(0, 0, 255));
}

// Runs one table of source, destination and pattern colours through BitBlt twice, at 24 and at 4
// bits per pixel. The colours have channels of 0 or 255, so each result can be worked out channel
// by channel.
TEST(GdiDraw, RasterOperations) {
  const COLORREF W = RGB(255, 255, 255), K = RGB(0, 0, 0), R = RGB(255, 0, 0), C = RGB(0, 255, 255),
                 Y = RGB(255, 255, 0), G = RGB(0, 255, 0);
  struct Case {
    DWORD rop;
    // The pattern is the brush colour. SRCERASE, for example, is source AND NOT destination:
    // yellow without green leaves red. MERGECOPY is source AND pattern: yellow AND cyan leaves
    // green.
    COLORREF src, dst, pat, out;
  } cases[] = {
      {SRCCOPY, R, W, K, R},
      {SRCPAINT, R, G, K, Y},
      {SRCAND, Y, C, K, G},
      {SRCINVERT, Y, W, K, RGB(0, 0, 255)},
      {NOTSRCCOPY, R, W, K, C},
      {SRCERASE, Y, G, K, R},
      {MERGECOPY, Y, W, C, G},
      {PATCOPY, R, W, C, C},
      {PATINVERT, R, Y, C, RGB(255, 0, 255)},
      {DSTINVERT, R, W, C, K},
      {BLACKNESS, R, W, C, K},
      {WHITENESS, R, K, C, W},
      {NOTSRCERASE, K, K, C, W},
  };
  // Both bitmaps are made inside the call, so they take the format of the screen mode in force at
  // that moment. A failed ASSERT leaves just this lambda, and the remaining cases still run.
  auto run = [](const Case& c) {
    SCOPED_TRACE(c.rop);
    MemDC src(2, 2), dst(2, 2);
    src.Fill(c.src);
    dst.Fill(c.dst);
    HBRUSH b = CreateSolidBrush(c.pat);
    // BitBlt takes its pattern from the brush selected in the destination DC, not from the source
    // DC.
    HGDIOBJ old = SelectObject(dst.dc, b);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 2, src.dc, 0, 0, c.rop));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), c.out);
    // The brush has to leave the DC before it is deleted.
    SelectObject(dst.dc, old);
    DeleteObject(b);
  };
  // Exact bitwise results on RGB at 24 bits per pixel.
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 24));
  for (const Case& c : cases) run(c);
  // At 4 bits per pixel the operations work on VGA palette indices (the
  // bright colours are the dim ones plus an intensity bit).
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 4));
  const COLORREF navy = RGB(0, 0, 128), teal = RGB(0, 128, 128), maroon = RGB(128, 0, 0),
                 silver = RGB(192, 192, 192), gray = RGB(128, 128, 128);
  // Results differ from the RGB ones where the intensity bit cancels. Yellow XOR white clears it
  // and gives navy instead of blue; NOT red clears it and gives teal instead of cyan.
  Case vga[] = {
      {SRCINVERT, Y, W, K, navy},       {NOTSRCCOPY, R, W, K, teal}, {SRCERASE, Y, G, K, maroon},
      {NOTSRCCOPY, silver, W, K, gray}, {SRCPAINT, R, G, K, Y},      {SRCAND, Y, C, K, G},
  };
  for (const Case& c : vga) run(c);
}

TEST(GdiDraw, MonochromeConversionUsesTheDCColours) {
  MemDC mono(4, 1, true);
  mono.Fill(RGB(255, 255, 255));
  // The row now holds one 0 bit followed by three 1 bits.
  SetPixel(mono.dc, 0, 0, RGB(0, 0, 0));
  MemDC colour(4, 1);
  SetTextColor(colour.dc, RGB(255, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 255));
  // For mono to colour, the destination DC supplies the two colours. Red and blue are exact
  // palette entries, so no rounding blurs the result.
  BitBlt(colour.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(colour.dc, 0, 0), RGB(255, 0, 0));  // 0 bits: text colour
  EXPECT_EQ(GetPixel(colour.dc, 1, 0), RGB(0, 0, 255));  // 1 bits: background
  // Colour to mono: the source background colour becomes white.
  SetBkColor(colour.dc, RGB(0, 0, 255));
  // For colour to mono, the source DC's background decides. Pixel 0 is red, differs from the blue
  // background and becomes black; pixel 1 matches it and becomes white.
  BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mono.dc, 1, 0), RGB(255, 255, 255));
}

TEST(GdiDraw, MemoryDCStartsMonochrome) {
  HDC m = CreateCompatibleDC(0);
  // Compatible with the memory DC, whose initial bitmap is monochrome, hence 1 bit per pixel.
  HBITMAP b = CreateCompatibleBitmap(m, 10, 10);
  BITMAP bm{};
  ASSERT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidth, 10);
  // Rows are padded to 16-bit words: 10 pixels of 1 bit need 2 bytes.
  EXPECT_EQ(bm.bmWidthBytes, 2);
  Screen s;
  HBITMAP c = CreateCompatibleBitmap(s.dc, 10, 10);
  GetObject(c, sizeof bm, &bm);
  // The product is tested because four bits may be laid out as four planes or as one packed plane.
  EXPECT_EQ(bm.bmBitsPixel * bm.bmPlanes, 4);
  // A bitmap lives in one DC at a time and is not deleted while selected.
  HGDIOBJ old = SelectObject(m, c);
  EXPECT_NE(old, 0);
  HDC other = CreateCompatibleDC(0);
  // The refused selection returns 0 and leaves the bitmap in the first DC, which is why the delete
  // below still fails.
  EXPECT_EQ(SelectObject(other, c), 0);
  EXPECT_FALSE(DeleteObject(c));
  // Putting the default bitmap back frees the other one for deletion.
  SelectObject(m, old);
  EXPECT_TRUE(DeleteObject(c));
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(other);
  DeleteDC(m);
}

TEST(GdiDraw, ObjectsAndStockObjects) {
  LOGPEN lp{};
  HPEN pen = CreatePen(PS_DASH, 3, RGB(1, 2, 3));
  // GetObject returns the bytes copied: a 2-byte style, a 4-byte POINT and a 4-byte colour.
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), 10);
  EXPECT_EQ(lp.lopnStyle, PS_DASH);
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(COLORREF(lp.lopnColor), RGB(1, 2, 3));  // copied: the field is unaligned
  LOGBRUSH lb{};
  HBRUSH br = CreateHatchBrush(HS_CROSS, RGB(9, 8, 7));
  // 2 bytes of style, 4 of colour and 2 of hatch.
  ASSERT_EQ(GetObject(br, sizeof lb, &lb), 8);
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, HS_CROSS);
  LOGFONT lf{};
  // 18 bytes of numbers and flags followed by a 32-byte face name.
  ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), 50);
  EXPECT_STREQ(lf.lfFaceName, "System");
  // SelectObject hands back the previous object; stock objects survive.
  HDC m = CreateCompatibleDC(0);
  // A new DC starts with the black pen and the white brush, so these are what the first selections
  // return.
  EXPECT_EQ(SelectObject(m, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(m, br), GetStockObject(WHITE_BRUSH));
  // Also takes the pen out of the DC, so that it can be deleted below. The brush stays in and is
  // deleted after the DC is gone.
  EXPECT_EQ(SelectObject(m, GetStockObject(BLACK_PEN)), pen);
  // Deleting a stock object reports success but does nothing, so shared objects outlive careless
  // callers.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(IsGDIObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(IsGDIObject(pen));
  // The handle died with the first delete, so a second one fails.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(m, 0), 0);
  DeleteDC(m);
  DeleteObject(br);
  // 9 is a gap in the stock numbering between the pens and the fonts; 99 lies past its end.
  EXPECT_EQ(GetStockObject(9), 0);
  EXPECT_EQ(GetStockObject(99), 0);
}

TEST(GdiDraw, RectangleAndEllipseUsePenAndBrush) {
  MemDC m(30, 30);
  m.Fill(RGB(255, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH br = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(m.dc, pen);
  SelectObject(m.dc, br);
  // The outline stays inside the box, on columns 2 to 11 and rows 2 to 9.
  Rectangle(m.dc, 2, 2, 12, 10);
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 11, 9), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 12, 9), RGB(255, 255, 255));  // right edge exclusive
  EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(0, 0, 255));
  Ellipse(m.dc, 14, 14, 28, 28);
  EXPECT_EQ(GetPixel(m.dc, 21, 21), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 14, 14), RGB(255, 255, 255));  // corner outside
  EXPECT_EQ(GetPixel(m.dc, 21, 14), RGB(255, 0, 0));      // top of the outline
  // Lines stop short of their end point; MoveTo returns the old position.
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  // Sets a known position, so the next MoveTo has something definite to return.
  MoveTo(m.dc, 0, 29);
  EXPECT_EQ(MoveTo(m.dc, 0, 29), DWORD(MAKELONG(0, 29)));
  // Paints columns 0 to 9 but leaves the current position at 10, so a following line would begin
  // there without painting a pixel twice.
  LineTo(m.dc, 10, 29);
  EXPECT_EQ(GetPixel(m.dc, 9, 29), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 10, 29), RGB(255, 255, 255));
  EXPECT_EQ(GetCurrentPosition(m.dc), DWORD(MAKELONG(10, 29)));
  // R2_NOT inverts what is under the pen.
  SetROP2(m.dc, R2_NOT);
  // The first line moved the position to its end, so it has to go back to cover the same pixels.
  // Black inverted gives white.
  MoveTo(m.dc, 0, 29);
  LineTo(m.dc, 10, 29);
  EXPECT_EQ(GetPixel(m.dc, 5, 29), RGB(255, 255, 255));
  // Stock objects take the place of the pen and brush, which can then be deleted.
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(br);
}

TEST(GdiDraw, PolygonFillModes) {
  MemDC m(40, 40);
  m.Fill(RGB(255, 255, 255));
  // Without a pen just the filled interior is painted, so the checks see the fill rule alone.
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  // Two overlapping squares as one outline: the middle is a hole in
  // alternate mode and filled in winding mode.
  POINT p[] = {{0, 0},   {20, 0},  {20, 20}, {0, 20},  {0, 0},
               {10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}};
  // From (15, 15) to the right the outline is crossed at x = 20 and x = 30. Two is even, so
  // alternate mode, the default, leaves a hole.
  Polygon(m.dc, p, 10);
  EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 15, 15), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 25, 25), RGB(0, 0, 0));
  SetPolyFillMode(m.dc, WINDING);
  // Both crossings run downwards, so they add up to a winding number of 2 instead of cancelling,
  // and the middle is filled.
  Polygon(m.dc, p, 10);
  EXPECT_EQ(GetPixel(m.dc, 15, 15), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 35, 35), RGB(255, 255, 255));
}

TEST(GdiDraw, ClippingAndSavedStates) {
  MemDC m(50, 50);
  m.Fill(RGB(255, 255, 255));
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 50);
  // The state saved here has no clip yet, so restoring it later lifts both clip changes at once.
  int saved = SaveDC(m.dc);
  EXPECT_EQ(IntersectClipRect(m.dc, 10, 10, 30, 30), SIMPLEREGION);
  // Cutting a hole out of the square leaves a ring, which no single rectangle can describe.
  EXPECT_EQ(ExcludeClipRect(m.dc, 15, 15, 20, 20), COMPLEXREGION);
  RECT all{0, 0, 50, 50};
  FillRect(m.dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(m.dc, 5, 5), CLR_INVALID);  // outside the clip
  EXPECT_FALSE(PtVisible(m.dc, 17, 17));
  EXPECT_TRUE(PtVisible(m.dc, 12, 12));
  // The first rectangle lies wholly in the hole. The second meets the ring on 28 to 30 alone, and
  // that is enough to count as visible.
  RECT inside{16, 16, 18, 18}, edge{28, 28, 40, 40};
  EXPECT_FALSE(RectVisible(m.dc, &inside));
  EXPECT_TRUE(RectVisible(m.dc, &edge));
  GetClipBox(m.dc, &box);
  // The box encloses the ring and ignores the hole.
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 30);
  // Pixels outside the clip cannot be read, so it has to go before the checks on what the fill
  // left alone.
  ASSERT_TRUE(RestoreDC(m.dc, saved));
  EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m.dc, 12, 12), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 17, 17), RGB(255, 255, 255));
  EXPECT_FALSE(RestoreDC(m.dc, saved));  // already popped
  // A selected clip region is copied; changing the region later does not
  // change the clip.
  HRGN rgn = CreateRectRgn(0, 0, 5, 5);
  SelectClipRgn(m.dc, rgn);
  SetRectRgn(rgn, 0, 0, 50, 50);
  EXPECT_FALSE(PtVisible(m.dc, 10, 10));
  // A null region removes the clip altogether.
  SelectClipRgn(m.dc, 0);
  EXPECT_TRUE(PtVisible(m.dc, 10, 10));
  DeleteObject(rgn);
}

TEST(GdiDraw, RegionSetOperations) {
  // CombineRgn writes into an existing region, so the destination starts out as an empty one.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15),
       d = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  struct Case {
    int mode, kind;
    RECT box;
    // The outside points are picked to catch a result that is merely the bounding box: (12, 2)
    // lies in the box of the union but in neither square.
    POINT in, out;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    GetRgnBox(d, &box);
    // RECT is four integers without padding, so comparing bytes compares all four edges.
    EXPECT_EQ(std::memcmp(&box, &c.box, sizeof box), 0) << c.mode;
    EXPECT_TRUE(PtInRegion(d, c.in.x, c.in.y)) << c.mode;
    EXPECT_FALSE(PtInRegion(d, c.out.x, c.out.y)) << c.mode;
  }
  // RGN_COPY reads one source, so the second may be null; RGN_AND needs both and reports ERROR
  // below.
  CombineRgn(d, a, 0, RGN_COPY);
  EXPECT_TRUE(EqualRgn(a, d));
  // Moving keeps the shape, but equality also depends on position.
  EXPECT_EQ(OffsetRgn(d, 100, 0), SIMPLEREGION);
  EXPECT_FALSE(EqualRgn(a, d));
  EXPECT_EQ(CombineRgn(d, a, 0, RGN_AND), ERROR);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

TEST(GdiDraw, MappingModes) {
  MemDC m(200, 200);
  struct Case {
    int mode;
    // At 96 pixels an inch, one inch is 100, 1000, 1440, 254 or 2540 units depending on the mode,
    // and each comes to 96. In these modes y points up, so a negative logical y becomes a positive
    // device y.
    POINT logical, device;
  } cases[] = {
      {MM_TEXT, {10, 20}, {10, 20}},          {MM_LOENGLISH, {100, -100}, {96, 96}},
      {MM_HIENGLISH, {1000, -500}, {96, 48}}, {MM_TWIPS, {1440, -720}, {96, 48}},
      {MM_LOMETRIC, {254, -254}, {96, 96}},   {MM_HIMETRIC, {2540, 0}, {96, 0}},
  };
  for (const Case& c : cases) {
    SetMapMode(m.dc, c.mode);
    POINT p = c.logical;
    LPtoDP(m.dc, &p, 1);
    EXPECT_EQ(p.x, c.device.x) << c.mode;
    EXPECT_EQ(p.y, c.device.y) << c.mode;
    // The inputs convert to whole pixels, so the way back gives the same numbers without rounding.
    DPtoLP(m.dc, &p, 1);
    EXPECT_EQ(p.x, c.logical.x) << c.mode;
    EXPECT_EQ(p.y, c.logical.y) << c.mode;
  }
  SetMapMode(m.dc, MM_ANISOTROPIC);
  SetWindowExt(m.dc, 10, 10);
  SetViewportExt(m.dc, 100, 50);
  EXPECT_EQ(SetWindowOrg(m.dc, 5, 5), DWORD(MAKELONG(0, 0)));
  EXPECT_EQ(SetViewportOrg(m.dc, 7, 3), DWORD(MAKELONG(0, 0)));
  EXPECT_EQ(GetWindowOrg(m.dc), DWORD(MAKELONG(5, 5)));
  POINT p{6, 7};
  // Subtract the window origin, scale, add the viewport origin: x = (6 - 5) * 100 / 10 + 7 = 17
  // and y = (7 - 5) * 50 / 10 + 3 = 13.
  LPtoDP(m.dc, &p, 1);
  EXPECT_EQ(p.x, 17);
  EXPECT_EQ(p.y, 13);
  // Isotropic keeps both axes at the same scale.
  SetMapMode(m.dc, MM_ISOTROPIC);
  // The window extent goes first, because the viewport is fitted to its shape. A square window in
  // a 200x50 viewport is held to the shorter side, 50x50.
  SetWindowExt(m.dc, 100, 100);
  SetViewportExt(m.dc, 200, 50);
  EXPECT_EQ(GetViewportExt(m.dc), DWORD(MAKELONG(50, 50)));
  // Drawing follows the mapping.
  SetMapMode(m.dc, MM_TEXT);
  // Clears the origin set above, so that the window origin alone moves the pixel.
  SetViewportOrg(m.dc, 0, 0);
  // Device is logical minus window origin: 0 - (-50) = 50.
  SetWindowOrg(m.dc, -50, -50);
  SetPixel(m.dc, 0, 0, RGB(255, 0, 0));
  SetWindowOrg(m.dc, 0, 0);
  EXPECT_EQ(GetPixel(m.dc, 50, 50), RGB(255, 0, 0));
}

TEST(GdiDraw, DibRoundTripAndOrientation) {
  Screen s;
  // A 2x2 bottom-up 24-bit DIB: first stored row is the bottom one.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  // Pixels are stored blue, green, red. Two of them take 6 bytes, and rows are padded to a
  // multiple of 4, so each row is 8 bytes long.
  uint8_t bits[16] = {0,   0, 255, 0,   255, 0,   0, 0,   // bottom: red, green
                      255, 0, 0,   255, 255, 255, 0, 0};  // top: blue, white
  HBITMAP bm = CreateDIBitmap(s.dc, &bi.bmiHeader, CBM_INIT, bits, &bi, DIB_RGB_COLORS);
  ASSERT_GE(bm, 32);
  HDC m = CreateCompatibleDC(s.dc);
  HGDIOBJ old = SelectObject(m, bm);
  // Row 0 of the bitmap is the top, which is the second row in memory.
  EXPECT_EQ(GetPixel(m, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(m, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m, 1, 1), RGB(0, 255, 0));
  // GetDIBits needs the bitmap to be out of any DC.
  SelectObject(m, old);
  uint8_t out[16] = {0};
  EXPECT_EQ(GetDIBits(s.dc, bm, 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  // The comparison includes the padding bytes, zero on both sides. The four colours are exact
  // palette entries, so they survive the 4-bit bitmap.
  EXPECT_EQ(std::memcmp(out, bits, sizeof bits), 0);
  EXPECT_EQ(bi.bmiHeader.biSizeImage, 16u);
  // A 1-bpp black-and-white DIB makes a monochrome bitmap.
  struct {
    // BITMAPINFO declares room for one palette entry; a 1-bit DIB needs two, hence this struct
    // with the same layout.
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } mono{};
  mono.h.biSize = sizeof(BITMAPINFOHEADER);
  mono.h.biWidth = 8;
  mono.h.biHeight = 1;
  mono.h.biPlanes = 1;
  mono.h.biBitCount = 1;
  mono.c[1] = RGBQUAD{255, 255, 255, 0};
  // Four white pixels, then four black ones, padded to the 4-byte DIB row.
  uint8_t row[4] = {0xF0, 0, 0, 0};
  HBITMAP mb = CreateDIBitmap(s.dc, &mono.h, CBM_INIT, row, reinterpret_cast<BITMAPINFO*>(&mono),
                              DIB_RGB_COLORS);
  BITMAP info{};
  GetObject(mb, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1);
  uint8_t ddb[2] = {0};
  // Device bitmap rows are padded to 2 bytes, not 4. The bits are unchanged because 0 is black and
  // 1 is white in both.
  EXPECT_EQ(GetBitmapBits(mb, 2, ddb), 2);
  EXPECT_EQ(ddb[0], 0xF0);
  // Headers the reader does not know are refused.
  BITMAPINFO bad = bi;
  bad.bmiHeader.biSize = 7;
  EXPECT_EQ(SetDIBits(s.dc, bm, 0, 2, bits, &bad, DIB_RGB_COLORS), 0);
  // Starts again from the good header, so that the compression is the one thing wrong.
  bad = bi;
  bad.bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(SetDIBits(s.dc, bm, 0, 2, bits, &bad, DIB_RGB_COLORS), 0);
  DeleteObject(mb);
  DeleteObject(bm);
  DeleteDC(m);
}

TEST(GdiDraw, StretchBltScalesByNearestPixel) {
  MemDC src(2, 1), dst(6, 2);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 6, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  // Each source pixel covers 6 / 2 = 3 columns. Blending would show up as a third colour near the
  // border.
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 2; ++y)
      EXPECT_EQ(GetPixel(dst.dc, x, y), x < 3 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
}

TEST(GdiDraw, EightAndTwentyFourBitModes) {
  // The mode is changed before the DC is fetched. The same DC is then used across the next change
  // and must report the new mode.
  ASSERT_TRUE(win16::SetScreenMode(800, 600, 24));
  Screen s;
  EXPECT_EQ(GetDeviceCaps(s.dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(s.dc, BITSPIXEL), 24);
  // The last pixel of the larger screen, stored exactly since 24 bits need no palette.
  EXPECT_EQ(SetPixel(s.dc, 799, 599, RGB(1, 2, 3)), RGB(1, 2, 3));
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 8));
  EXPECT_EQ(GetDeviceCaps(s.dc, SIZEPALETTE), 256);
  EXPECT_EQ(SetPixel(s.dc, 0, 0, RGB(192, 192, 192)), RGB(192, 192, 192));
  // Rounded to the nearest multiples of 51 in each channel: 51, 102 and 153. Silver, above, is no
  // such multiple and still comes back exact.
  EXPECT_EQ(SetPixel(s.dc, 0, 0, RGB(50, 100, 150)), RGB(51, 102, 153));
  RECT r{0, 0, 1, 1};
  InvertRect(s.dc, &r);
  InvertRect(s.dc, &r);
  EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(51, 102, 153));
  EXPECT_FALSE(win16::SetScreenMode(640, 480, 5));
  // Returns to the 16-colour screen that other tests here rely on.
  ASSERT_TRUE(win16::SetScreenMode(640, 480, 4));
}

}  // namespace
