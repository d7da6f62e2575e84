// Fonts with fixed metrics, text extents and DrawText layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

// A memory DC on a colour bitmap, released at the end of the test.
struct MemDC {
  HDC dc = 0;
  HBITMAP bm = 0;
  HGDIOBJ old = 0;
  MemDC(int w = 200, int h = 100) {
    HDC screen = GetDC(0);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC would give a monochrome bitmap and lose the
    // text colours.
    bm = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    old = SelectObject(dc, bm);
    // The white ground lets the tests take any other colour as drawn by text.
    RECT r{0, 0, int16_t(w), int16_t(h)};
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  }
  ~MemDC() {
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

// The records must be packed as 16-bit programs lay them out. lfCharSet, for instance, follows
// five 2-byte numbers and three flag bytes: 5 * 2 + 3 = 13. Alignment padding would move the later
// fields.
TEST(GdiText, RecordLayoutsMatchWin16) {
  EXPECT_EQ(offsetof(LOGFONT, lfWeight), 8u);
  EXPECT_EQ(offsetof(LOGFONT, lfCharSet), 13u);
  EXPECT_EQ(offsetof(LOGFONT, lfFaceName), 18u);
  EXPECT_EQ(offsetof(TEXTMETRIC, tmItalic), 16u);
  EXPECT_EQ(offsetof(TEXTMETRIC, tmCharSet), 24u);
  EXPECT_EQ(offsetof(TEXTMETRIC, tmOverhang), 25u);
  EXPECT_EQ(offsetof(TEXTMETRIC, tmDigitizedAspectY), 29u);
}

TEST(GdiText, StockFontMetrics) {
  struct Case {
    int stock;
    int height, ave, max;
    bool variable;
    int charset;
    const char* face;
  } cases[] = {
      {SYSTEM_FONT, 16, 7, 14, true, ANSI_CHARSET, "System"},
      {SYSTEM_FIXED_FONT, 16, 8, 8, false, ANSI_CHARSET, "Fixedsys"},
      {ANSI_FIXED_FONT, 13, 8, 8, false, ANSI_CHARSET, "Courier"},
      {OEM_FIXED_FONT, 12, 8, 8, false, OEM_CHARSET, "Terminal"},
      {ANSI_VAR_FONT, 13, 6, 11, true, ANSI_CHARSET, "MS Sans Serif"},
      {DEVICE_DEFAULT_FONT, 16, 7, 14, true, ANSI_CHARSET, "System"},
  };
  MemDC m;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    SelectObject(m.dc, GetStockObject(c.stock));
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(m.dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmAveCharWidth, c.ave);
    EXPECT_EQ(tm.tmMaxCharWidth, c.max);
    // The low bit set means a variable pitch.
    EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0, c.variable);
    EXPECT_EQ(tm.tmCharSet, c.charset);
    char face[LF_FACESIZE];
    GetTextFace(m.dc, sizeof face, face);
    EXPECT_STREQ(face, c.face);
    if (!c.variable) {
      // Narrow and wide letters advance alike in a fixed pitch font: 4 * 8 = 32.
      EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "iiWW", 4)), 4 * c.ave);
    }
  }
  // The default font of a new DC is the System font.
  MemDC fresh;
  TEXTMETRIC tm{};
  GetTextMetrics(fresh.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  // The System font is bold by nature, without being asked.
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(GdiText, CreateFontMapsToTableSizes) {
  struct Case {
    int height;
    int weight;
    BYTE charset, pitchFamily;
    const char* face;
    const char* realFace;
    // A 0 here means that the value is not checked for this case.
    int tmHeight, ave;
  } cases[] = {
      // Raster faces: negative = character height, positive = cell height.
      {-11, FW_NORMAL, ANSI_CHARSET, 0, "MS Sans Serif", "MS Sans Serif", 13, 6},
      {-11, FW_BOLD, ANSI_CHARSET, 0, "MS Sans Serif", "MS Sans Serif", 13, 6},
      {13, FW_NORMAL, ANSI_CHARSET, 0, "Helv", "MS Sans Serif", 13, 6},
      {-13, FW_NORMAL, ANSI_CHARSET, 0, "Helv", "MS Sans Serif", 16, 7},
      {-12, FW_NORMAL, ANSI_CHARSET, 0, "Helv", "MS Sans Serif", 13, 6},  // largest not above
      {-16, FW_NORMAL, ANSI_CHARSET, 0, "Courier", "Courier", 16, 9},
      {-13, FW_NORMAL, ANSI_CHARSET, 0, "Tms Rmn", "MS Serif", 16, 6},
      {0, FW_NORMAL, ANSI_CHARSET, 0, "Courier", "Courier", 13, 8},
      // Fallbacks by family, pitch and charset.
      {-16, FW_NORMAL, ANSI_CHARSET, FF_ROMAN, "NoSuchFace", "Times New Roman", 0, 0},
      {-16, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH, "", "Courier New", 0, 0},
      {-16, FW_NORMAL, OEM_CHARSET, 0, "", "Terminal", 12, 8},
      {0, FW_NORMAL, ANSI_CHARSET, 0, "", "System", 16, 7},
  };
  MemDC m;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
    // The same size can be asked for in two ways: -11 by character height and 13 by cell height
    // both give the 13-pixel face. Asking for -12 falls between two sizes and takes the smaller,
    // while -13 reaches the 16-pixel one.
    HFONT f = CreateFont(c.height, 0, 0, 0, c.weight, 0, 0, 0, c.charset, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, c.pitchFamily, c.face);
    ASSERT_GE(f, 32);
    HGDIOBJ old = SelectObject(m.dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    char face[LF_FACESIZE];
    GetTextFace(m.dc, sizeof face, face);
    EXPECT_STREQ(face, c.realFace);
    if (c.tmHeight) {
      EXPECT_EQ(tm.tmHeight, c.tmHeight);
    }
    if (c.ave) {
      EXPECT_EQ(tm.tmAveCharWidth, c.ave);
    }
    // System stays bold although its case asks for normal weight, so its weight is left out.
    if (std::strcmp(c.realFace, "System") != 0) {
      EXPECT_EQ(tm.tmWeight, c.weight);
    }
    // The font must leave the DC before it is deleted.
    SelectObject(m.dc, old);
    EXPECT_TRUE(DeleteObject(f));
  }
}

TEST(GdiText, ScalableFacesHonourBothHeightForms) {
  MemDC m;
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    for (int h : {-10, -16, -27, 14, 30}) {
      SCOPED_TRACE(std::string(face) + " " + std::to_string(h));
      LOGFONT lf{};
      lf.lfHeight = int16_t(h);
      std::strcpy(lf.lfFaceName, face);
      HFONT f = CreateFontIndirect(&lf);
      HGDIOBJ old = SelectObject(m.dc, f);
      TEXTMETRIC tm{};
      GetTextMetrics(m.dc, &tm);
      // Internal leading is the part of the cell above the characters. A height of -16 fixes the
      // cell without it at 16; a height of 30 fixes the whole cell at 30.
      if (h < 0)
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -h);
      else
        EXPECT_EQ(tm.tmHeight, h);
      EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
      SelectObject(m.dc, old);
      DeleteObject(f);
    }
  }
}

TEST(GdiText, ExtentIsTheSumOfCharWidths) {
  MemDC m;
  for (int stock : {SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT}) {
    SelectObject(m.dc, GetStockObject(stock));
    // Two characters above 127 are included to cover the upper half of the width table.
    const char* s = "Hello, World! \xC4\xE9";
    int n = int(std::strlen(s));
    int16_t w[256];
    // Both ends are included, so this fills all 256 entries.
    ASSERT_TRUE(GetCharWidth(m.dc, 0, 255, w));
    int sum = 0;
    // The cast matters: a plain char above 127 may be negative and would index before the array.
    for (int i = 0; i < n; ++i) sum += w[uint8_t(s[i])];
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    DWORD ext = GetTextExtent(m.dc, s, n);
    EXPECT_EQ(LOWORD(ext), sum);
    EXPECT_EQ(HIWORD(ext), tm.tmHeight);
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint(m.dc, s, n, &sz));
    EXPECT_EQ(sz.cx, sum);
    // Character extra adds to every character.
    SetTextCharacterExtra(m.dc, 2);
    // The last character gets the extra space too, so it is 2 * n and not 2 * (n - 1).
    EXPECT_EQ(LOWORD(GetTextExtent(m.dc, s, n)), sum + 2 * n);
    // Reset, as the next font is measured on the same DC.
    SetTextCharacterExtra(m.dc, 0);
  }
  // Proportional faces really are proportional.
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  EXPECT_LT(LOWORD(GetTextExtent(m.dc, "iiii", 4)), LOWORD(GetTextExtent(m.dc, "WWWW", 4)));
  EXPECT_EQ(LOWORD(GetTextExtent(m.dc, "", 0)), 0);
}

TEST(GdiText, TabbedExtentUsesStops) {
  MemDC m;
  SelectObject(m.dc, GetStockObject(ANSI_FIXED_FONT));  // 8 pixels a character
  int16_t stop = 40;
  // \"ab\" ends at 16, the tab jumps to 40 and \"c\" adds 8, giving 48.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(m.dc, "ab\tc", 4, 1, &stop)), 48);
  int16_t stops[2] = {30, 100};
  // The stops are positions from the start, not distances: 8 to 30, then 38 to 100, plus 8 is 108.
  // Without stops, in the next check, the tab goes to 8 * 8 = 64, and one more character makes 72.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(m.dc, "a\tb\tc", 5, 2, stops)), 108);
  // No stops: every eight average widths.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(m.dc, "a\tb", 3, 0, nullptr)), 72);
}

TEST(GdiText, TextOutDrawsInTheTextColourWithinTheCell) {
  MemDC m;
  SelectObject(m.dc, GetStockObject(ANSI_FIXED_FONT));
  SetTextColor(m.dc, RGB(0, 0, 255));
  SetBkColor(m.dc, RGB(255, 255, 0));
  ASSERT_TRUE(TextOut(m.dc, 10, 20, "HH", 2));
  int text = 0, back = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF c = GetPixel(m.dc, x, y);
      // Two characters of 8 pixels by a height of 13, starting at (10, 20).
      bool inCell = x >= 10 && x < 26 && y >= 20 && y < 33;
      if (c == RGB(0, 0, 255)) {
        ++text;
        EXPECT_TRUE(inCell) << x << "," << y;
      } else if (c == RGB(255, 255, 0)) {
        ++back;
        EXPECT_TRUE(inCell) << x << "," << y;
      }
    }
  EXPECT_GT(text, 10);
  // Each pixel of the cell is either text or background, so the two counts add up to its area.
  EXPECT_EQ(text + back, 16 * 13);  // an opaque cell
  // Transparent mode leaves the background; TA_UPDATECP advances.
  SetBkMode(m.dc, TRANSPARENT);
  SetTextAlign(m.dc, TA_UPDATECP);
  MoveTo(m.dc, 100, 50);
  // With TA_UPDATECP the (0, 0) is ignored. Text starts at the current position and moves it by 3
  // * 8, from 100 to 124.
  TextOut(m.dc, 0, 0, "ABC", 3);
  EXPECT_EQ(LOWORD(GetCurrentPosition(m.dc)), 124);
  EXPECT_EQ(GetPixel(m.dc, 100, 50), RGB(255, 255, 255));
}

TEST(GdiText, DrawTextCalcRect) {
  MemDC m;
  SelectObject(m.dc, GetStockObject(SYSTEM_FONT));
  // Measured rather than written down, because System is proportional.
  int lineW = LOWORD(GetTextExtent(m.dc, "File", 4));
  struct Case {
    const char* text;
    UINT format;
    // A width of 0 leaves the right edge unchecked.
    int width, height;
  } cases[] = {
      {"File", DT_SINGLELINE, lineW, 16},
      {"&File", DT_SINGLELINE, lineW, 16},  // the prefix takes no room
      {"A&&B", DT_SINGLELINE | DT_NOPREFIX, 0, 16},
      {"File\nFile", 0, lineW, 32},
      {"File\r\nFile\r\nFile", 0, lineW, 48},
      {"", DT_SINGLELINE, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RECT r{5, 7, 500, 500};
    // DT_CALCRECT draws nothing. It returns the height and moves the right and bottom edges, while
    // left and top stay put.
    int h = DrawText(m.dc, c.text, -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 7);
    EXPECT_EQ(r.bottom, 7 + c.height);
    if (c.width) {
      EXPECT_EQ(r.right, 5 + c.width);
    }
  }
  RECT r{0, 0, 500, 0};
  DrawText(m.dc, "A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT);
  // The doubled ampersand stands for one that is shown, so it measures like a single one.
  EXPECT_EQ(r.right, LOWORD(GetTextExtent(m.dc, "A&B", 3)));
  // Word breaking wraps at spaces inside the width and never splits words.
  int two = LOWORD(GetTextExtent(m.dc, "word word", 9));
  // Room for two words and 3 pixels more, too little for a third. The right edge then shrinks back
  // to the longest line.
  RECT wr{0, 0, int16_t(two + 3), 0};
  int h = DrawText(m.dc, "word word word word", -1, &wr, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(h, 2 * 16);
  EXPECT_EQ(wr.right, two);
  // One pixel less than two words need, so each of the four words gets its own line.
  wr = RECT{0, 0, int16_t(two - 1), 0};
  EXPECT_EQ(DrawText(m.dc, "word word word word", -1, &wr, DT_WORDBREAK | DT_CALCRECT), 4 * 16);
  // Narrower than either word. They overflow instead of being split, which makes two lines of 16.
  RECT narrow{0, 0, 3, 0};
  EXPECT_EQ(DrawText(m.dc, "long words", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 32);
}

// Horizontal extent of the pixels in the text colour.
void InkColumns(HDC dc, int w, int h, COLORREF ink, int* minX, int* maxX, int* minY, int* maxY) {
  *minX = w, *maxX = -1, *minY = h, *maxY = -1;
  // If no pixel matches, the maxima stay at -1, which callers can test for. Otherwise all four
  // results are inclusive.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(dc, x, y) == ink) {
        *minX = std::min(*minX, x);
        *maxX = std::max(*maxX, x);
        *minY = std::min(*minY, y);
        *maxY = std::max(*maxY, y);
      }
}

TEST(GdiText, DrawTextAlignsWithinTheRectangle) {
  struct Case {
    UINT format;
    // Derived from the rectangle (20, 10) to (180, 90) and a text 40 wide: centred text spans 100
    // - 20 to 100 + 20. Vertically 16 pixels are allowed, slightly more than the 13 of the font.
    // Right and bottom are exclusive.
    int left, right, top, bottom;  // allowed ink box
  } cases[] = {
      {DT_LEFT | DT_TOP | DT_SINGLELINE, 20, 20 + 40, 10, 10 + 16},
      {DT_RIGHT | DT_SINGLELINE, 180 - 40, 180, 10, 10 + 16},
      {DT_CENTER | DT_SINGLELINE, 100 - 20, 100 + 20, 10, 10 + 16},
      {DT_VCENTER | DT_SINGLELINE, 20, 60, 50 - 8, 50 + 8},
      {DT_BOTTOM | DT_SINGLELINE, 20, 60, 90 - 16, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A fresh bitmap for each case, so ink from the one before is not measured again.
    MemDC m;
    SelectObject(m.dc, GetStockObject(ANSI_FIXED_FONT));  // "MMMMM" is 40 wide
    SetTextColor(m.dc, RGB(255, 0, 0));
    SetBkMode(m.dc, TRANSPARENT);
    RECT r{20, 10, 180, 90};
    DrawText(m.dc, "MMMMM", -1, &r, c.format);
    int x0, x1, y0, y1;
    InkColumns(m.dc, 200, 100, RGB(255, 0, 0), &x0, &x1, &y0, &y1);
    // Without any ink the limits below would be compared with meaningless values.
    ASSERT_GE(x1, 0);
    EXPECT_GE(x0, c.left);
    EXPECT_LT(x1, c.right);
    EXPECT_GE(y0, c.top);
    EXPECT_LT(y1, c.bottom);
    // The ink spreads over most of the text cell (not drawn at one edge).
    EXPECT_GT(x1 - x0, 30);
  }
}

TEST(GdiText, DrawTextClipsToItsRectangleAndUnderlinesTheMnemonic) {
  MemDC m;
  SelectObject(m.dc, GetStockObject(ANSI_FIXED_FONT));
  SetTextColor(m.dc, RGB(0, 0, 0));
  SetBkMode(m.dc, TRANSPARENT);
  // The rectangle is 20 wide and the text 10 * 8 = 80, so most of it has to be cut off.
  RECT r{10, 10, 30, 40};
  DrawText(m.dc, "MMMMMMMMMM", -1, &r, DT_SINGLELINE);
  int x0, x1, y0, y1;
  InkColumns(m.dc, 200, 100, RGB(0, 0, 0), &x0, &x1, &y0, &y1);
  EXPECT_GE(x0, 10);
  EXPECT_LT(x1, 30);
  // "&M" underlines the M across its full advance under the baseline.
  MemDC u;
  SelectObject(u.dc, GetStockObject(ANSI_FIXED_FONT));
  SetBkMode(u.dc, TRANSPARENT);
  RECT ur{0, 0, 100, 30};
  DrawText(u.dc, "a&Mb", -1, &ur, DT_SINGLELINE);
  TEXTMETRIC tm{};
  GetTextMetrics(u.dc, &tm);
  int row = tm.tmAscent + 1;
  // \"a\" takes columns 0 to 7, and the ampersand takes none, so the M covers 8 to 15. Column 4,
  // checked last, lies under the \"a\" and must have no line.
  for (int x = 8; x < 16; ++x) EXPECT_EQ(GetPixel(u.dc, x, row), RGB(0, 0, 0)) << x;
  EXPECT_EQ(GetPixel(u.dc, 4, row), RGB(255, 255, 255));
}

// With DT_TABSTOP the high byte is a tab width: a width whose bits match
// DT_NOPREFIX (8) still leaves '&' a mnemonic.
TEST(GdiText, DrawTextTabWidthIsNotTakenForFlags) {
  MemDC plain, tabbed;
  for (MemDC* m : {&plain, &tabbed}) {
    SelectObject(m->dc, GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(m->dc, TRANSPARENT);
  }
  RECT r{0, 0, 100, 30};
  DrawText(plain.dc, "a&Mb", -1, &r, DT_SINGLELINE);
  r = RECT{0, 0, 100, 30};
  // 8 << 8 is the same bit as DT_NOPREFIX. Read as a flag, it would print the ampersand and drop
  // the underline, and the two bitmaps would differ.
  DrawText(tabbed.dc, "a&Mb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (8 << 8));
  int differ = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (GetPixel(plain.dc, x, y) != GetPixel(tabbed.dc, x, y)) ++differ;
  EXPECT_EQ(differ, 0);
}

// GrayString's callback draws at (0, 0), which must land where (x, y) does,
// also in a mapping mode whose y axis points up.
TEST(GdiText, GrayStringCallbackDrawsAtThePoint) {
  struct Case {
    int mode;
    int x, y;
  } cases[] = {{MM_TEXT, 30, 20}, {MM_LOENGLISH, 30, -20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    MemDC m;
    SetMapMode(m.dc, c.mode);
    POINT want{int16_t(c.x), int16_t(c.y)};
    // The expected point is worked out before the call, in the DC's own mapping.
    LPtoDP(m.dc, &want, 1);
    // Starts at a value neither case expects, so a callback that never ran is noticed.
    POINT got{-1, -1};
    // Draws nothing, but notes which device point the logical origin has during the callback. The
    // lambda captures nothing, as it must become a plain function pointer, so the result travels
    // through the data argument.
    GRAYSTRINGPROC origin = [](HDC dc, LPARAM data, int) -> BOOL {
      POINT* p = reinterpret_cast<POINT*>(data);
      *p = POINT{0, 0};
      return LPtoDP(dc, p, 1);
    };
    EXPECT_TRUE(GrayString(m.dc, 0, origin, LPARAM(&got), 0, c.x, c.y, 0, 0));
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
  }
}

}  // namespace
