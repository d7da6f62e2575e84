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
  // Screen columns in 32 bits: a long line of tabs passes 16 bits.
  int32_t c = a.keepScreenColumn ? int32_t(v->caretColumn) + v->horizontalOffset
                                 : ExpandedColumn(v, v->cursorLine, v->cursorColumn);
  int32_t o = v->horizontalOffset, w = v->columns;
  if ((o < c && c < o + w) || (c == 0 && o == 0)) {
    v->caretColumn = int16_t(c - o);
  } else {
    o = c < w ? 0 : (c - w + 16) / 16 * 16;
    if (o > kMaxHorizontalOffset) o = kMaxHorizontalOffset;
    if (o != v->horizontalOffset) v->dirty |= VIEW_HSCROLL | VIEW_REPAINT;
    v->horizontalOffset = int16_t(o);
    // Beyond the offset limit plus the width the caret leaves the text
    // area, as for a line outside the window.
    if (c - o >= w && c > 0) {
      a.caretOutside = 1;
      v->caretColumn = int16_t(w > 0 ? w : 0);
    } else {
      v->caretColumn = int16_t(c - o);
    }
  }
  a.keepScreenColumn = 0;
}
