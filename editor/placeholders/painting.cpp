// Line display and painting. Minimum: UpdateView sets the scroll ranges
// the dirty bits ask for, invalidates on a repaint and clears the bits and
// the one-shot placement.
#include "wbedit.h"

void UpdateView() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->window == 0) return;
  if (v->dirty & VIEW_RENUMBER) RenumberLines();
  if (v->dirty & VIEW_VSCROLL) SetVScrollRange();
  if (v->dirty & VIEW_HSCROLL) SetHScrollRange(v);
  if (v->dirty & VIEW_REPAINT) InvalidateRect(v->window, nullptr, TRUE);
  v->dirty = 0;
  v->placement = 0;
}
