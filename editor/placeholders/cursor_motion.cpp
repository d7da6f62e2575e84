// Cursor motion. Minimum: GotoLineNumber records the line and moves the
// cursor to it (the last line when the buffer is shorter).
#include "wbedit.h"

void GotoLineNumber(uint32_t n) {
  PlaceholderLog& log = Placeholders();
  if (log.gotoCount < int(sizeof(log.gotoLines) / sizeof(log.gotoLines[0])))
    log.gotoLines[log.gotoCount++] = n;
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr) return;
  uint32_t count = RenumberLines();
  LINERECORD* line = LineByIndex(count && n >= count ? count - 1 : n);
  if (line) v->cursorLine = line;
  v->dirty |= VIEW_SHOWCURSOR;
}

// The mouse. Minimum: nothing moves.
void MouseButtonDown(int, int, UINT) {}

void MouseDragTo(int, int) {}

void DoubleClickSelect() {}
