// Dropped files. Minimum: each dropped name is opened or activated in the
// drop order (a name longer than a path may be is refused with "Unable to
// open"), the current view is updated and the drop block freed.
#include "wbedit.h"

void OpenDroppedFiles(HDROP drop) {
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char name[MAX_PATHNAME + 1];
    if (DragQueryFile(drop, i, nullptr, 0) > MAX_PATHNAME) {
      DragQueryFile(drop, i, name, sizeof(name));
      CantOpenMessage(App().frame, name);
      continue;
    }
    DragQueryFile(drop, i, name, sizeof(name));
    OpenOrActivate(name);
    UpdateView();
  }
  DragFinish(drop);
}
