// Line display and painting: tab expansion into the display image, the
// marked block in the highlight colours, the update after every command
// and the rules that keep the cursor line in the window.
#include <cstring>

#include "wbedit.h"

namespace {

// The result stays within 1 to 16, with 8 when there is no buffer. The column arithmetic takes
// remainders by it, so it must not reach zero.
int TabOf(const BUFFERRECORD* buffer) {
  int tab = buffer ? buffer->tabWidth : 8;
  if (tab < 1) return 1;
  return tab > 16 ? 16 : tab;
}

// Compares line indexes, so they must be current; UpdateView renumbers first when asked. With the
// top line at index 10 and 20 rows, indexes 10 to 29 count as shown.
bool CursorLineShown(const VIEWRECORD* v) {
  if (v->cursorLine == nullptr || v->topLine == nullptr) return false;
  uint32_t top = v->topLine->index, cursor = v->cursorLine->index;
  return cursor >= top && cursor < top + uint32_t(v->rows > 0 ? v->rows : 0);
}

// Stops at the buffer's first line, so only a null line gives null; a zero or negative n returns
// the line itself.
LINERECORD* MovedBack(LINERECORD* line, int n) {
  while (line && n-- > 0 && line->previous) line = line->previous;
  return line;
}

// Characters per row: the columns that fit and one more, within the image.
int RowChars(const VIEWRECORD* v) {
  int n = v->columns + 1;
  if (n < 0) return 0;
  return n > kDisplayColumns ? kDisplayColumns : n;
}

void SetColours(HDC dc, bool highlighted) {
  EditorState& a = App();
  SetBkColor(dc, highlighted ? a.colorHighlight : a.colorWindow);
  SetTextColor(dc, highlighted ? a.colorHighlightText : a.colorWindowText);
}

// One piece [from, to) of screen columns of the row, in its colours; the
// row shows [offset, offset + count).
void DrawPiece(HDC dc, int y, int from, int to, int offset, int count, bool highlighted) {
  EditorState& a = App();
  // Clipped because from - offset also indexes displayImage. With offset 10 and count 80, the
  // piece [5, 14) becomes [10, 14): four characters from the start of the image.
  if (from < offset) from = offset;
  if (to > offset + count) to = offset + count;
  if (from >= to) return;
  SetColours(dc, highlighted);
  TextOut(dc, a.halfCharHeight + (from - offset) * a.charWidth, y, a.displayImage + (from - offset),
          to - from);
}

// The view's current row of the cursor line, drawn with the block when the
// view is current and has one.
void DrawRow(HDC dc, VIEWRECORD* v, const LINERECORD* line, int row) {
  EditorState& a = App();
  // Fills the shared displayImage that both drawing branches below read. A null line expands to
  // blanks, which clears the rows after the end of the text.
  ExpandLine(line, RowChars(v), v->horizontalOffset, TabOf(v->buffer));
  if (v == a.currentView && v->blockMarked) {
    DrawLineWithBlock(dc, v, line, row);
    return;
  }
  SetColours(dc, false);
  TextOut(dc, a.halfCharHeight, row * a.charHeight, a.displayImage, RowChars(v));
}

}  // namespace

// Turns a text offset into a screen column, taking an offset beyond the text as its end. For a
// letter followed by a tab, with tab width 8, offset 1 gives column 1 and offset 2 gives column 8.
int ExpandedColumn(const VIEWRECORD* view, const LINERECORD* line, int offset) {
  if (line == nullptr) return 0;
  int tab = TabOf(view ? view->buffer : nullptr);
  if (offset > line->textLength) offset = line->textLength;
  int column = 0;
  for (int i = 0; i < offset; ++i)
    column = line->text[i] == '\t' ? column + tab - column % tab : column + 1;
  return column;
}

int ExpandLine(const LINERECORD* line, int width, int firstColumn, int tab) {
  EditorState& a = App();
  if (width < 0) width = 0;
  if (width > kDisplayColumns) width = kDisplayColumns;
  if (firstColumn < 0) firstColumn = 0;
  if (tab < 1) tab = 1;
  if (tab > 16) tab = 16;
  int end = firstColumn + width;
  // Only characters that can reach a column below `end` matter.
  int used = line ? (line->textLength < end ? line->textLength : end) : 0;
  EXPANDCACHE& c = a.expandCache;
  // The key holds a copy of the text, so an expansion is cached only when it ends within
  // kExpandKeyChars columns.
  bool keyed = line != nullptr && end <= kExpandKeyChars;
  // A hit relies on displayImage still holding the last expansion. The text is compared as well,
  // because an edit can leave the line's address and length unchanged.
  if (keyed && c.valid && c.line == line && c.length == line->textLength &&
      c.firstColumn == firstColumn && c.width == width && c.tab == tab &&
      std::memcmp(c.text, line->text, size_t(used)) == 0)
    return c.drawnWidth;

  // With blanks in place first, a tab only has to move the column, and a short line still
  // overwrites old text across the row.
  std::memset(a.displayImage, ' ', size_t(width));
  a.displayImage[width] = 0;
  int column = 0;
  for (int i = 0; i < used && column < end; ++i) {
    char ch = line->text[i];
    if (ch == '\t') {
      // With tab 8, a tab at column 3 moves to column 8; if firstColumn is 5, the next character
      // lands at image index 3.
      column += tab - column % tab;
      continue;
    }
    if (column >= firstColumn) a.displayImage[column - firstColumn] = ch;
    ++column;
  }
  // Twelve columns of text seen from column 5 give 7; a line that ends left of firstColumn would
  // go negative and gives 0.
  int drawn = (column < end ? column : end) - firstColumn;
  if (drawn < 0) drawn = 0;

  // Cleared for an uncached expansion too, since the image no longer matches the old key.
  c.valid = keyed;
  if (keyed) {
    c.line = line;
    c.length = line->textLength;
    c.firstColumn = int16_t(firstColumn);
    c.width = int16_t(width);
    c.tab = int16_t(tab);
    c.drawnWidth = int16_t(drawn);
    std::memcpy(c.text, line->text, size_t(used));
  }
  return drawn;
}

// Expects displayImage to hold this line already, expanded at the view's offset and RowChars
// width, as DrawRow does. It only splits the row into plain and highlighted pieces.
void DrawLineWithBlock(HDC dc, VIEWRECORD* view, const LINERECORD* line, int row) {
  EditorState& a = App();
  int o = view->horizontalOffset, n = RowChars(view);
  int y = row * a.charHeight;
  int all = o + n;
  const LINERECORD* start = view->blockStartLine;
  const LINERECORD* end = view->blockEndLine;
  if (line == nullptr || start == nullptr || end == nullptr || line->index < start->index ||
      line->index > end->index) {
    DrawPiece(dc, y, o, all, o, n, false);
    return;
  }
  // The block's ends are text offsets; the pieces need screen columns, with tabs expanded.
  int s = ExpandedColumn(view, start, view->blockStartColumn);
  int e = ExpandedColumn(view, end, view->blockEndColumn);
  bool hasStart = line == start, hasEnd = line == end;
  if (!hasStart && !hasEnd) {
    DrawPiece(dc, y, o, all, o, n, true);
  } else if (hasStart && hasEnd) {
    if (o < e) {
      if (o < s) DrawPiece(dc, y, o, s, o, n, false);
      // For a block from column 5 to 20 in a row showing [10, 90), [10, 20) is highlighted and
      // [20, 90) plain.
      int from = o > s ? o : s;
      DrawPiece(dc, y, from, e, o, n, true);
      DrawPiece(dc, y, e, all, o, n, false);
    } else {
      DrawPiece(dc, y, o, all, o, n, false);
    }
  } else if (hasStart) {
    if (o < s) {
      DrawPiece(dc, y, o, s, o, n, false);
      // The highlight runs to the right edge, beyond the text, because the block continues on the
      // next line.
      DrawPiece(dc, y, s, all, o, n, true);
    } else {
      DrawPiece(dc, y, o, all, o, n, true);
    }
  } else if (o < e) {
    DrawPiece(dc, y, o, e, o, n, true);
    DrawPiece(dc, y, e, all, o, n, false);
  } else {
    DrawPiece(dc, y, o, all, o, n, false);
  }
}

void PaintView(VIEWRECORD* view) {
  EditorState& a = App();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(view->window, &ps);
  if (dc == 0) return;
  // Text starts half a character height in, so no row covers this strip, and repaints are
  // requested without erasing the background.
  RECT margin = {0, ps.rcPaint.top, a.halfCharHeight, ps.rcPaint.bottom};
  HBRUSH brush = CreateSolidBrush(a.colorWindow);
  FillRect(dc, &margin, brush);
  DeleteObject(brush);
  int h = a.charHeight > 0 ? a.charHeight : 1;
  int first = ps.rcPaint.top / h;
  // Rounded up to include a partly exposed row: with height 16, a rectangle from 20 to 50 paints
  // rows 1 to 3.
  int last = (ps.rcPaint.bottom + h - 1) / h;
  HGDIOBJ oldFont = SelectObject(dc, a.editorFont);
  LINERECORD* line = view->topLine;
  for (int i = 0; i < first && line; ++i) line = line->next;
  if (view == a.currentView && view->blockMarked) RefreshViewFields(view);
  // Goes on with a null line after the last one, so the exposed rows below the text are blanked.
  for (int row = first; row < last; ++row) {
    DrawRow(dc, view, line, row);
    if (line) line = line->next;
  }
  SelectObject(dc, oldFont);
  EndPaint(view->window, &ps);
}

// Draws directly, outside WM_PAINT, so the caller has to hide the caret, as UpdateView does.
void RepaintCursorLine() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || !IsWindow(v->window) || !CursorLineShown(v)) return;
  HDC dc = GetDC(v->window);
  if (dc == 0) return;
  HGDIOBJ oldFont = SelectObject(dc, a.editorFont);
  if (v->blockMarked) RefreshViewFields(v);
  DrawRow(dc, v, v->cursorLine, int(v->cursorLine->index - v->topLine->index));
  SelectObject(dc, oldFont);
  ReleaseDC(v->window, dc);
}

// The expansion cache already skips an unchanged cursor line.
void RepaintCursorLineInBlock() { RepaintCursorLine(); }

// These views are only marked invalid and repaint when their own WM_PAINT arrives.
void InvalidateOtherViews() {
  EditorState& a = App();
  for (VIEWRECORD* v = a.viewList; v; v = v->next)
    if (v != a.currentView && v->buffer == a.currentBuffer && v->window)
      InvalidateRect(v->window, nullptr, FALSE);
}

void PlaceCaret(const VIEWRECORD* v) {
  EditorState& a = App();
  int caretHeight = a.settings.caretShape == 1 ? 2 * GetSystemMetrics(SM_CYBORDER) : a.charHeight;
  int x = a.caretOutside ? (v->columns + 2) * a.charWidth
                         : a.halfCharHeight + v->caretColumn * a.charWidth;
  // Aligns the caret with the bottom of its row: with height 16 and row 2, a caret 2 high goes to
  // y 46, a full one to 32.
  SetCaretPos(x, (v->caretRow + 1) * a.charHeight - caretHeight);
}

void UpdateView() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->window == 0 || !IsWindow(v->window) || v->buffer == nullptr) return;
  // The order matters: KeepCursorVisible compares indexes, and it may add repaint and scroll flags
  // that are tested further down.
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  if (v->dirty & VIEW_SHOWCURSOR) KeepCursorVisible();
  v->placement = 0;
  CursorScreenPosition();
  if (!a.mouseDrag) {
    if (v->blockMarked) {
      // A block whose mark has met the cursor is empty, so it is dropped; a mouse drag may pass
      // through that state and keeps it.
      if (v->markLine == v->cursorLine && v->markColumn == v->cursorColumn) {
        v->blockMarked = 0;
        ShowCaret(v->window);
      }
    } else {
      v->markLine = v->cursorLine;
      v->markColumn = v->cursorColumn;
    }
  }
  if (v->dirty & (VIEW_REPAINT | VIEW_REPAINTLINE)) {
    if (v->dirty & VIEW_REPAINT) {
      InvalidateRect(v->window, nullptr, FALSE);
      UpdateWindow(v->window);
    } else {
      HideCaret(v->window);
      RepaintCursorLine();
      ShowCaret(v->window);
    }
    if (v->buffer->viewCount > 1) InvalidateOtherViews();
  }
  if (v->dirty & VIEW_VSCROLL) SetVScrollRange();
  if (v->dirty & VIEW_HSCROLL) SetHScrollRange(v);
  v->dirty = 0;
  if (!a.mouseDrag) PlaceCaret(v);
  if (!a.scrollBarInUse && a.statusBar) InvalidateRect(a.statusBar, nullptr, FALSE);
}

void KeepCursorVisible() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  a.scrolledByScrollBar = 0;
  if (v == nullptr || CursorLineShown(v) || v->cursorLine == nullptr) return;
  int rows = v->rows, p = v->placement, n;
  // Placement 1 is the top row, -1 the bottom row and 0 the middle. With 20 rows these put 0, 19
  // and 10 lines above the cursor line.
  if (p > 0) {
    n = p - 1;
    if (n > rows - 1) n = rows - 1;
  } else if (p < 0) {
    n = rows + p;
  } else {
    n = rows / 2;
  }
  if (n < 0) n = 0;
  // Near the start of the buffer fewer lines exist, so the cursor line ends up higher than
  // requested.
  v->topLine = MovedBack(v->cursorLine, n);
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
  v->placement = 0;
}

// Moves the top line and sets flags only; the drawing waits for UpdateView.
void CentreView(VIEWRECORD* view) {
  if (view == nullptr || view->cursorLine == nullptr) return;
  view->topLine = MovedBack(view->cursorLine, view->rows / 2);
  view->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
}

int to_center() {
  CentreView(App().currentView);
  return 1;
}

int to_top() {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr) return 0;
  v->topLine = v->cursorLine;
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
  return 1;
}

int to_bottom() {
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr) return 0;
  // With 20 rows, the top line is 19 above the cursor line, which leaves the cursor on the last
  // row.
  v->topLine = MovedBack(v->cursorLine, v->rows - 1);
  v->dirty |= VIEW_VSCROLL | VIEW_REPAINT | VIEW_SHOWCURSOR;
  return 1;
}
