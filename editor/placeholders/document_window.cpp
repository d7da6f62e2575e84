// Document windows and views. Minimum: a bare MDI child on DefMDIChildProc
// that counts document windows and keeps its view in window word 0, runs
// the autosave checks on the timer tick and deletes the autosave file with
// a buffer's last view; the view list and the current view.
#include "wbedit.h"

LRESULT DocumentWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  switch (msg) {
    case WM_CREATE:
      ++a.documentCount;
      if (a.currentView) {
        a.currentView->window = hwnd;
        SetWindowLong(hwnd, 0, LPARAM(a.currentView));
      }
      break;
    case WM_TIMER:
      AutosaveChecks();
      return 0;
    case WM_DESTROY: {
      if (a.documentCount) --a.documentCount;
      auto* view = reinterpret_cast<VIEWRECORD*>(GetWindowLong(hwnd, 0));
      if (view) {
        if (view->buffer && view->buffer->viewCount == 1) DeleteAutosaveFile(view->buffer);
        UnlinkView(view);
        if (a.currentView == view) SetCurrentView(a.viewList);
        delete view;
        SetWindowLong(hwnd, 0, 0);
      }
      break;
    }
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

void SetCurrentView(VIEWRECORD* view) {
  EditorState& a = App();
  a.currentView = view;
  if (view) a.currentBuffer = view->buffer;
}

VIEWRECORD* LinkView(VIEWRECORD* view) {
  *view = VIEWRECORD{};
  VIEWRECORD** link = &App().viewList;
  while (*link) link = &(*link)->next;
  *link = view;
  return view;
}

void UnlinkView(VIEWRECORD* view) {
  EditorState& a = App();
  if (BUFFERRECORD* b = view->buffer) {
    if (b->viewCount) --b->viewCount;
    if (b->viewCount == 0) {
      FreeBuffer(b);
      FreeBufferBlock(b);
    }
    view->buffer = nullptr;
  }
  for (VIEWRECORD** link = &a.viewList; *link; link = &(*link)->next) {
    if (*link == view) {
      *link = view->next;
      break;
    }
  }
}

void close_window(HWND window) {
  EditorState& a = App();
  if (window == 0 || !IsWindow(window)) return;
  SendMessage(a.mdiClient, WM_MDIDESTROY, window, 0);
}
