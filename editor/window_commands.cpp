// The window-menu and exit key functions.
#include "wbedit.h"

namespace {

HWND CurrentWindow() {
  VIEWRECORD* v = App().currentView;
  return v && IsWindow(v->window) ? v->window : 0;
}

// WM_CLOSE to the frame, then ExitWindows, unless the user kept the editor
// open by cancelling a question (a close that a script run holds up goes
// on as the run ends, so it asks Windows to end too).
int CloseThenExitWindows() {
  EditorState& a = App();
  a.closeRefused = 0;
  SendMessage(a.frame, WM_CLOSE, 0, 0);
  if (a.closeRefused) return 0;
  ExitWindows(0, 0);
  return 1;
}

int SaveAllFirst() { return App().documentCount == 0 || SaveAll(); }

}  // namespace

int cascade() {
  EditorState& a = App();
  SendMessage(a.mdiClient, WM_MDICASCADE, 0, 0);
  a.documentMaximised = 0;
  return 1;
}

int tile() {
  EditorState& a = App();
  SendMessage(a.mdiClient, WM_MDITILE, 0, 0);
  a.documentMaximised = 0;
  return 1;
}

int zoom_window() {
  EditorState& a = App();
  HWND w = CurrentWindow();
  if (w == 0) return 0;
  SendMessage(a.mdiClient, WM_MDIMAXIMIZE, w, 0);
  a.documentMaximised = 1;
  return 1;
}

int restore_window() {
  EditorState& a = App();
  if (a.startedMinimised) {
    a.startedMinimised = 0;
    SendMessage(a.mdiClient, WM_MDICASCADE, 0, 0);
  } else if (HWND w = CurrentWindow()) {
    SendMessage(a.mdiClient, WM_MDIRESTORE, w, 0);
  }
  if (a.currentView) a.currentView->dirty |= VIEW_REPAINT;
  a.documentMaximised = 0;
  return 1;
}

void close_window(HWND window) {
  EditorState& a = App();
  if (window == 0 || !IsWindow(window) || ViewOfWindow(window) == nullptr) return;
  if (QueryCloseView(window)) SendMessage(a.mdiClient, WM_MDIDESTROY, window, 0);
}

int save_file_close_window() {
  HWND w = CurrentWindow();
  if (w == 0 || !save_file()) return 0;
  close_window(w);
  return 1;
}

int exit_editor() {
  PostMessage(App().frame, WM_CLOSE, 0, 0);
  return 1;
}

int exit_windows() { return CloseThenExitWindows(); }

int save_all_exit() {
  if (!SaveAllFirst()) return 0;
  return exit_editor();
}

int save_all_exit_windows() {
  if (!SaveAllFirst()) return 0;
  return CloseThenExitWindows();
}
