// The caret's place in the window: its row and column, and the horizontal
// scroll that keeps the cursor's column in view.
#include "wbedit.h"

void CursorScreenPosition() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->cursorLine == nullptr || v->topLine == nullptr) return;
  uint32_t top = v->topLine->index, cursor = v->cursorLine->index;
  if (cursor < top || cursor >= top + uint32_t(v->rows > 0 ? v->rows : 0)) {
    a.caretOutside = 1;
    return;
  }
  a.caretOutside = 0;
  v->caretRow = int16_t(cursor - top);
  int c = a.keepScreenColumn ? v->caretColumn + v->horizontalOffset
                             : ExpandedColumn(v, v->cursorLine, v->cursorColumn);
  int o = v->horizontalOffset, w = v->columns;
  if ((o < c && c < o + w) || (c == 0 && o == 0)) {
    v->caretColumn = int16_t(c - o);
  } else {
    o = c < w ? 0 : (c - w + 16) / 16 * 16;
    if (o > kMaxHorizontalOffset) o = kMaxHorizontalOffset;
    v->horizontalOffset = int16_t(o);
    v->caretColumn = int16_t(c - o);
    v->dirty |= VIEW_HSCROLL | VIEW_REPAINT;
  }
  a.keepScreenColumn = 0;
}
