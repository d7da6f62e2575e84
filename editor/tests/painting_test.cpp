// Line display and painting: tab expansion, the expansion cache, the
// marked block in the highlight colours, the horizontal offset, and the
// update rules that place the cursor line and the caret.
#include <cstdlib>

#include "editor_fixture.h"

namespace {

using editor_test::Editor;
using editor_test::SetLines;

LINERECORD LineOf(std::string& text) {
  LINERECORD r{};
  r.text = text.data();
  r.textLength = uint16_t(text.size());
  r.storedLength = uint16_t(text.size());
  return r;
}

TEST(ExpandLine, TabsOffsetsAndWidth) {
  Editor e;
  e.Start();
  struct Case {
    const char* text;  // null: no line
    int width, first, tab;
    std::string image;
    int drawn;
  } cases[] = {
      {"a\tb", 10, 0, 8, "a       b ", 9}, {"a\tb", 6, 0, 3, "a  b  ", 4},
      {"abcdefgh", 4, 3, 8, "defg", 4},    {"\tx", 6, 4, 8, "    x ", 5},
      {"\t\tx", 4, 0, 2, "    ", 4},       {"ab", 5, 4, 8, "     ", 0},
      {nullptr, 3, 0, 8, "   ", 0},
  };
  e.In([&] {
    for (const Case& c : cases) {
      std::string text = c.text ? c.text : "";
      LINERECORD line = LineOf(text);
      int drawn = ExpandLine(c.text ? &line : nullptr, c.width, c.first, c.tab);
      EXPECT_EQ(std::string(App().displayImage, size_t(c.width)), c.image) << text;
      EXPECT_EQ(drawn, c.drawn) << text;
    }
    // The image holds at most 1023 columns.
    std::string wide(2000, 'w');
    LINERECORD line = LineOf(wide);
    EXPECT_EQ(ExpandLine(&line, 5000, 0, 8), kDisplayColumns);
    EXPECT_EQ(App().displayImage[kDisplayColumns], 0);
  });
}

TEST(ExpandLine, EveryChangeOfTheExpansionGivesANewImage) {
  Editor e;
  e.Start();
  e.In([&] {
    std::string text = "a\tbc";
    std::string other = "zz";
    LINERECORD line = LineOf(text), second = LineOf(other);
    auto image = [&](const LINERECORD* l, int width, int first, int tab) {
      ExpandLine(l, width, first, tab);
      return std::string(App().displayImage, size_t(width));
    };
    EXPECT_EQ(image(&line, 8, 0, 4), "a   bc  ");
    // A character changed in place, as overstrike does.
    text[0] = 'q';
    EXPECT_EQ(image(&line, 8, 0, 4), "q   bc  ");
    // A shorter text in the same piece.
    line.textLength = 3;
    EXPECT_EQ(image(&line, 8, 0, 4), "q   b   ");
    EXPECT_EQ(image(&line, 8, 0, 2), "q b     ");
    EXPECT_EQ(image(&line, 8, 2, 2), "b       ");
    EXPECT_EQ(image(&line, 3, 2, 2), "b  ");
    // Another line, and back.
    EXPECT_EQ(image(&second, 3, 0, 2), "zz ");
    EXPECT_EQ(image(&line, 3, 2, 2), "b  ");
  });
}

// Pixels of one character cell of the window, read back from its DC.
struct Cells {
  HWND window;
  int margin, width, height;

  COLORREF Background(int row, int column) const {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, margin + column * width, row * height);
    ReleaseDC(window, dc);
    return c;
  }
  // True when every pixel of the cell has colour `c`.
  bool Plain(int row, int column, COLORREF c) const {
    HDC dc = GetDC(window);
    bool plain = true;
    for (int y = 0; y < height && plain; ++y)
      for (int x = 0; x < width && plain; ++x)
        plain = GetPixel(dc, margin + column * width + x, row * height + y) == c;
    ReleaseDC(window, dc);
    return plain;
  }
};

Cells CellsOfCurrentView() {
  EditorState& a = App();
  return Cells{a.currentView->window, a.halfCharHeight, a.charWidth, a.charHeight};
}

void Repaint() {
  App().currentView->dirty |= VIEW_REPAINT;
  UpdateView();
}

LINERECORD* Line(uint32_t n) { return LineByIndex(n); }

TEST(Painting, TabsShowAtTheTabStopsOfTheBuffer) {
  Editor e;
  e.Start();
  e.In([&] {
    SetLines({"a\tb", "    x"});
    // Cells are read without the caret.
    HideCaret(App().currentView->window);
    Repaint();
    Cells cells = CellsOfCurrentView();
    COLORREF window = App().colorWindow;
    EXPECT_FALSE(cells.Plain(0, 0, window));
    for (int c = 1; c < 8; ++c) EXPECT_TRUE(cells.Plain(0, c, window)) << c;
    EXPECT_FALSE(cells.Plain(0, 8, window));
    App().currentBuffer->tabWidth = 3;
    Repaint();
    EXPECT_TRUE(cells.Plain(0, 2, window));
    EXPECT_FALSE(cells.Plain(0, 3, window));
    EXPECT_TRUE(cells.Plain(0, 8, window));
    // With the offset at 4 the x of the second line is the first cell.
    App().currentView->horizontalOffset = 4;
    App().currentView->cursorLine = Line(1);
    App().currentView->cursorColumn = 5;
    App().keepScreenColumn = 0;
    Repaint();
    EXPECT_EQ(App().currentView->horizontalOffset, 4);
    EXPECT_FALSE(cells.Plain(1, 0, window));
    EXPECT_TRUE(cells.Plain(1, 1, window));
    // The left margin is the window colour.
    HDC dc = GetDC(App().currentView->window);
    EXPECT_EQ(GetPixel(dc, 0, 0), window);
    ReleaseDC(App().currentView->window, dc);
  });
}

TEST(Painting, MarkedBlockInTheHighlightColours) {
  Editor e;
  e.Start();
  std::string blank(10, ' ');
  e.In([&] {
    SetLines({blank, blank, blank, blank, blank});
    VIEWRECORD* v = App().currentView;
    // From the middle of line 2 to the middle of line 4, cursor at the end.
    v->markLine = Line(1);
    v->markColumn = 4;
    v->cursorLine = Line(3);
    v->cursorColumn = 6;
    // As marking a block does, the caret is hidden.
    v->blockMarked = 1;
    HideCaret(v->window);
    Repaint();
    ASSERT_EQ(v->blockMarked, 1);
    Cells cells = CellsOfCurrentView();
    COLORREF normal = App().colorWindow, high = App().colorHighlight;
    ASSERT_NE(normal, high);
    struct Case {
      int row, column;
      COLORREF colour;
    } cases[] = {
        {0, 5, normal}, {1, 3, normal}, {1, 4, high}, {1, 9, high},   {1, 12, high},  {2, 0, high},
        {2, 11, high},  {3, 0, high},   {3, 5, high}, {3, 6, normal}, {4, 5, normal},
    };
    for (const Case& c : cases)
      EXPECT_EQ(cells.Background(c.row, c.column), c.colour) << c.row << "," << c.column;
    // A block on one line, seen from an offset inside it.
    v->markLine = v->cursorLine = Line(2);
    v->markColumn = 2;
    v->cursorColumn = 8;
    v->horizontalOffset = 4;
    App().keepScreenColumn = 1;
    v->caretColumn = 4;
    Repaint();
    EXPECT_EQ(v->horizontalOffset, 4);
    EXPECT_EQ(cells.Background(2, 0), high);
    EXPECT_EQ(cells.Background(2, 3), high);
    EXPECT_EQ(cells.Background(2, 4), normal);
    EXPECT_EQ(cells.Background(1, 0), normal);
    // For a person to look at: text with tabs and a block over two lines.
    SetLines({"Sub Main ()", "\tPrint \"tab\tstop\"", "\tx = 1\t' comment", "End Sub"});
    v->markLine = Line(1);
    v->markColumn = 3;
    v->cursorLine = Line(2);
    v->cursorColumn = 4;
    v->blockMarked = 1;
    Repaint();
  });
  const char* dir = std::getenv("WIN16_FAILURE_SHOTS");
  std::string shot = std::string(dir ? dir : ".") + "/wbedit_painting_block.png";
  EXPECT_TRUE(e.s.Screenshot(shot));
}

TEST(Painting, EmptyBlockIsDroppedAtTheNextUpdate) {
  Editor e;
  e.Start();
  e.In([&] {
    SetLines({"abc"});
    VIEWRECORD* v = App().currentView;
    v->markLine = v->cursorLine;
    v->markColumn = v->cursorColumn = 1;
    v->blockMarked = 1;
    UpdateView();
    EXPECT_EQ(v->blockMarked, 0);
    // Without a block the mark follows the cursor.
    v->cursorColumn = 3;
    UpdateView();
    EXPECT_EQ(v->markColumn, 3);
  });
}

TEST(UpdateView, CursorLineComesIntoViewByThePlacement) {
  Editor e;
  e.Start();
  e.In([&] {
    std::vector<std::string> lines(200, "text");
    SetLines(lines);
    UpdateView();
    VIEWRECORD* v = App().currentView;
    int rows = v->rows;
    ASSERT_GT(rows, 4);
    struct Case {
      int16_t placement;
      uint32_t top;
    } cases[] = {
        {0, 150 - uint32_t(rows / 2)},
        {int16_t(-rows), 150},
        {1, 150},
        {3, 148},
        {int16_t(rows + 5), 150 - uint32_t(rows - 1)},
        {-2, 150 - uint32_t(rows - 2)},
    };
    for (const Case& c : cases) {
      v->topLine = Line(0);
      v->cursorLine = Line(150);
      v->placement = c.placement;
      v->dirty |= VIEW_SHOWCURSOR;
      UpdateView();
      EXPECT_EQ(uint32_t(v->topLine->index), c.top) << c.placement;
      EXPECT_EQ(v->caretRow, int16_t(150 - c.top)) << c.placement;
      EXPECT_EQ(v->placement, 0);
      EXPECT_EQ(v->dirty, 0);
    }
    // A cursor line already shown stays where it is.
    v->topLine = Line(140);
    v->cursorLine = Line(141);
    v->dirty |= VIEW_SHOWCURSOR;
    UpdateView();
    EXPECT_EQ(uint32_t(v->topLine->index), 140u);
    // to_top, to_bottom and to_center move the window, not the cursor.
    to_top();
    UpdateView();
    EXPECT_EQ(uint32_t(v->topLine->index), 141u);
    to_bottom();
    UpdateView();
    EXPECT_EQ(uint32_t(v->topLine->index), 141u - uint32_t(rows - 1));
    to_center();
    UpdateView();
    EXPECT_EQ(uint32_t(v->topLine->index), 141u - uint32_t(rows / 2));
    EXPECT_EQ(uint32_t(v->cursorLine->index), 141u);
  });
}

TEST(UpdateView, CursorBeyondTheColumnsScrollsBySixteens) {
  Editor e;
  e.Start();
  e.In([&] {
    SetLines({std::string(700, 'c')});
    VIEWRECORD* v = App().currentView;
    UpdateView();
    int w = v->columns;
    ASSERT_GT(w, 20);
    struct Case {
      uint16_t column;
      int16_t offset;
      bool outside;
    } cases[] = {
        {10, 0, false},
        {uint16_t(w + 3), int16_t((w + 3 - w + 16) / 16 * 16), false},
        {uint16_t(w + 40), int16_t((40 + 16) / 16 * 16), false},
        {5, 0, false},
        // The offset stops at 512: the far end of a long line is not shown,
        // and a cursor there puts the caret outside the text area.
        {uint16_t(512 + w - 1), 512, false},
        {690, 512, true},
    };
    for (const Case& c : cases) {
      v->cursorColumn = c.column;
      UpdateView();
      EXPECT_EQ(v->horizontalOffset, c.offset) << c.column;
      EXPECT_EQ(App().caretOutside != 0, c.outside) << c.column;
      if (!c.outside) {
        EXPECT_EQ(v->caretColumn, int16_t(c.column - c.offset)) << c.column;
      }
    }
  });
}

}  // namespace
