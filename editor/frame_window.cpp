// The frame window procedure: the MDI frame over the client, its own
// commands when no document window takes them, the close of the editor
// and the help state of the menus.
#include "wbedit.h"

namespace {

// Settings keep the frame's rectangle while it is neither minimised nor
// maximised.
void KeepFrameRect(HWND hwnd) {
  if (IsIconic(hwnd) || IsZoomed(hwnd)) return;
  EditorState& a = App();
  RECT r;
  GetWindowRect(hwnd, &r);
  a.settings.frameLeft = r.left;
  a.settings.frameTop = r.top;
  // Screen edges become a size: left 100 and right 740 are kept as width 640.
  a.settings.frameWidth = int16_t(r.right - r.left);
  a.settings.frameHeight = int16_t(r.bottom - r.top);
}

void RepaintBars() {
  EditorState& a = App();
  for (HWND bar : {a.toolbar, a.statusBar})
    if (bar) {
      // Invalidating only marks the bar; UpdateWindow paints it at once instead of when the queue
      // runs empty.
      InvalidateRect(bar, nullptr, TRUE);
      UpdateWindow(bar);
    }
}

void OnCreate(HWND hwnd) {
  EditorState& a = App();
  // Without this no WM_DROPFILES reaches FrameWndProc.
  DragAcceptFiles(hwnd, TRUE);
  KOVHELPINFO& h = a.helpInfo;
  // Cleared before it is filled, so fields not set here start at zero. WM_ACTIVATEAPP hands the
  // same record to the help library again.
  h = KOVHELPINFO{};
  lstrcpyn(h.helpFile, a.helpFile, sizeof(h.helpFile));
  h.instance = a.instance;
  h.window = hwnd;
  KovUtilHelpSetDefaultFile(&h);
  // The number is known only at run time, so FrameWndProc compares it before its switch. A failed
  // registration gives 0, which is never matched there.
  a.commdlgHelpMessage = RegisterWindowMessage("commdlg_help");
}

void OnDestroy(HWND hwnd) {
  EditorState& a = App();
  // Set first, so whatever the calls below set off can see that the editor is closing.
  a.shuttingDown = 1;
  // The caret's blink time is shared by the whole system, not owned by this window, so it must be
  // set back before the editor goes.
  SetCaretBlinkTime(a.blinkTime);
  WinHelp(hwnd, GetResString(IDS_HELP_PLAIN), HELP_QUIT, 0);
  WinHelp(hwnd, GetResString(IDS_HELP_BASIC), HELP_QUIT, 0);
  KillTimer(hwnd, 1);
  WriteSettings();
  DeleteAutosaveFiles();
  HMENU shown = GetMenu(hwnd);
  for (HMENU& bar : a.menuBars) {
    // Windows destroys the attached menu together with its window; the bars not attached at this
    // moment would be left over.
    if (bar && bar != shown) DestroyMenu(bar);
    bar = 0;
  }
  a.documentMenu = a.noDocumentMenu = 0;
  KovUtilHelpDone(hwnd);
  PostQuitMessage(0);
}

// WM_QUERYOPEN outside print mode: the first restore of an editor that
// started minimised lays the windows out once.
void OnQueryOpen(HWND hwnd) {
  EditorState& a = App();
  // Posted, so it is handled after this query has been answered and the restore is under way.
  if (a.settings.frameMaximised) PostMessage(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  if (!a.startedMinimised) return;
  // Cleared before any layout, so a later restore skips everything below.
  a.startedMinimised = 0;
  // Sent, so drawing stops at once. The posted messages below run later, in the order posted:
  // cascade first, then the steps of the branch taken.
  SendMessage(a.mdiClient, WM_SETREDRAW, FALSE, 0);
  PostMessage(a.mdiClient, WM_MDICASCADE, 0, 0);
  HWND current = a.currentView ? a.currentView->window : 0;
  // With several documents, drawing is switched on again before the current one is activated and
  // maximised.
  if (a.documentCount > 1) {
    PostMessage(a.mdiClient, WM_SETREDRAW, TRUE, 0);
    PostMessage(hwnd, UM_AFTERRESTORE, 0, 0);
    if (current) {
      PostMessage(a.mdiClient, WM_MDIACTIVATE, current, 0);
      if (a.documentMaximised) {
        PostMessage(a.mdiClient, WM_MDIMAXIMIZE, current, 0);
        PostMessage(current, UM_RECENTRE, 0, 0);
      }
    }
  } else {
    // With one document or none, maximising comes before drawing is switched on, so the cascaded
    // size is not drawn first.
    if (a.documentMaximised && current) PostMessage(a.mdiClient, WM_MDIMAXIMIZE, current, 0);
    PostMessage(a.mdiClient, WM_SETREDRAW, TRUE, 0);
    PostMessage(hwnd, UM_AFTERRESTORE, 0, 0);
    if (current) {
      PostMessage(a.mdiClient, WM_MDIACTIVATE, current, 0);
      PostMessage(current, UM_RECENTRE, 0, 0);
    }
  }
}

void OnAfterRestore() {
  EditorState& a = App();
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    // A record whose window is gone is passed over, and the walk goes on to the next.
    if (!IsWindow(v->window)) continue;
    RefreshViewFields(v);
    // A wParam of 1 asks for the whole window frame to be painted, not just a region of it.
    SendMessage(v->window, WM_NCPAINT, 1, 0);
    InvalidateRect(v->window, nullptr, FALSE);
    UpdateWindow(v->window);
  }
  InvalidateRect(a.mdiClient, nullptr, TRUE);
}

// Commands with no shown document window to take them.
void OnOwnCommand(HWND hwnd, UINT id, LPARAM lParam) {
  EditorState& a = App();
  // The tests run in order and the first match takes the command, so an id in this range never
  // reaches the later ones.
  if (id >= 2000 && id <= 2999) {
    RunKeyCommand(id, true);
    return;
  }
  if (id >= IDM_RECENT1 && id < IDM_RECENT1 + 4) {
    char path[MAX_PATHNAME + 1];
    // The offset is the list index: IDM_RECENT1 + 2 opens recentFiles[2]. The local copy keeps the
    // path steady even if the list changes during the opening.
    lstrcpyn(path, a.settings.recentFiles[id - IDM_RECENT1], sizeof(path));
    OpenOrActivate(path);
    return;
  }
  if (IsToolbarCommand(id)) {
    ToolbarCommand(hwnd, id, lParam);
    return;
  }
  if (HelpMenuCommand(id)) return;
  switch (id) {
    case IDM_NEW:
      new_file();
      break;
    case IDM_OPEN:
      open_file();
      break;
    case IDM_EXIT:
      exit_editor();
      break;
    case IDM_ARRANGE:
      SendMessage(a.mdiClient, WM_MDIICONARRANGE, 0, 0);
      break;
    case IDM_CUSTOMIZE:
      customizing();
      break;
    case IDM_ABOUT:
      about();
      break;
  }
}

LRESULT OnCommand(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  // The flag comes from WM_SIZE; while it is set, commands are dropped, not queued.
  if (a.frameMinimised) return 0;
  HWND active = a.mdiActive;
  // A document that is missing, destroyed or shown as an icon takes no commands; they fall to
  // OnOwnCommand.
  if (CountVisibleDocuments() > 0 && active && IsWindow(active) && !IsIconic(active)) {
    if (wParam == SC_NEXTWINDOW) {
      // Moved once: the default would move on from the window just
      // activated.
      DocumentWndProc(active, WM_COMMAND, IDM_NEXTWINDOW, lParam);
      return 0;
    }
    DocumentWndProc(active, WM_COMMAND, wParam, lParam);
    // The default must see the command as well: it activates a document picked from the window
    // list of the MDI menu.
    return DefFrameProc(hwnd, a.mdiClient, msg, wParam, lParam);
  }
  OnOwnCommand(hwnd, wParam, lParam);
  return 0;
}

}  // namespace

// Returns 1 when the id was a help item and has been dealt with, so OnOwnCommand stops there; 0
// lets it try its own commands.
int HelpMenuCommand(UINT id) {
  HWND frame = App().frame;
  switch (id) {
    case IDM_HELP_INTRO:
      KovUtilHelpShowContext(frame, 10872);
      return 1;
    case IDM_HELP_SEARCH:
      KovUtilHelpMenuCommand(frame, 15368);
      return 1;
    case IDM_HELP_HOWTO:
      KovUtilHelpMenuCommand(frame, 15365);
      return 1;
    case IDM_HELP_CONTENTS:
      KovUtilHelpShowContext(frame, 10871);
      return 1;
    case IDM_HELP_QUICK:
      KovUtilHelpShowContext(frame, 10870);
      return 1;
  }
  return 0;
}

// A case that returns has finished with the message; one that breaks goes on to DefFrameProc,
// which does the standard MDI frame work.
LRESULT FrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  if (msg == UM_OPENCMDLINE) return OnOpenCommandLine(lParam);
  // While the number is still 0 the test must fail, since 0 is itself a valid message, WM_NULL.
  if (a.helpFileMessage != 0 && msg == a.helpFileMessage) return OnTokenHelpFileName(lParam);
  if (a.commdlgHelpMessage != 0 && msg == a.commdlgHelpMessage) {
    KovUtilHelpShow(hwnd, nullptr, nullptr, 0, 0);
    return 0;
  }
  switch (msg) {
    case WM_CREATE:
      OnCreate(hwnd);
      break;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_MOVE:
      KeepFrameRect(hwnd);
      break;
    case WM_SIZE:
      a.frameMinimised = wParam == SIZE_MINIMIZED;
      KeepFrameRect(hwnd);
      // Minimising leaves frameMaximised and the layout alone, so OnQueryOpen can still tell that
      // the frame was maximised.
      if (wParam != SIZE_MINIMIZED) {
        a.settings.frameMaximised = IsZoomed(hwnd) ? 1 : 0;
        RelayoutFrame();
      }
      RepaintBars();
      // DefFrameProc must not see this message: it would stretch the MDI client over the whole
      // frame, under the bars, undoing RelayoutFrame.
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) KovUtilHelpSetContext(10870, 0);
      break;
    case WM_ACTIVATEAPP:
      if (wParam) {
        KovUtilHelpSetFile(hwnd, &a.helpInfo);
        // The focus activates the frame, which tells the task again.
        if (!a.givingFocus && a.currentView && IsWindow(a.currentView->window)) {
          a.givingFocus = 1;
          SetFocus(a.currentView->window);
          a.givingFocus = 0;
        }
      }
      break;
    case WM_CLOSE:
      // While a script runs, the first close only asks the runs to stop and sets the flag. A close
      // arriving with the flag set goes on to the buffers.
      if (a.basicMode && ScriptIsRunning() && !a.frameClosePending) {
        AbortAllRuns();
        a.frameClosePending = 1;
        return 0;
      }
      // The result is kept in closeRefused, so other code can tell whether the close went through.
      a.closeRefused = QueryCloseAllBuffers() ? 0 : 1;
      if (!a.closeRefused) DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      // Windows can end a session without sending WM_DESTROY, so OnDestroy cannot be relied on to
      // write the settings.
      WriteSettings();
      return QueryCloseAllBuffers();
    case WM_QUERYOPEN:
      // Returning 0 refuses the restore and keeps the frame an icon.
      if (a.printMode) return 0;
      OnQueryOpen(hwnd);
      return 1;
    case WM_SYSCOLORCHANGE:
      KovGuiSysColorChange();
      KovGuiDlg3dColorChange();
      RefreshSysColors();
      break;
    case WM_NCLBUTTONDBLCLK: {
      LRESULT active = SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0);
      // The high word is nonzero when the active document is maximised; its system menu box then
      // sits at the left end of the menu bar, and a double click there closes the document.
      if (HIWORD(active) && wParam == HTMENU) {
        // The casts keep the sign, as a point left of or above the main screen has negative
        // coordinates.
        POINT pt = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
        ScreenToClient(hwnd, &pt);
        if (pt.x >= 0 && pt.x < GetSystemMetrics(SM_CXSIZE)) {
          SendMessage(HWND(LOWORD(active)), WM_CLOSE, 0, 0);
          return 0;
        }
      }
      break;
    }
    case WM_COMMAND:
      return OnCommand(hwnd, msg, wParam, lParam);
    case WM_TIMER:
      if (a.mouseDrag) return 0;
      // The tick is passed on only to the current view, and only while it has the focus.
      if (a.currentView && IsWindow(a.currentView->window) && GetFocus() == a.currentView->window)
        SendMessage(a.currentView->window, WM_TIMER, wParam, lParam);
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the system menu, whose items Windows sets itself.
      if (HIWORD(lParam) == 0) EnableMenuItems(HMENU(wParam));
      return 0;
    case WM_MENUSELECT:
      // For system menu items the last help context stays in force.
      if (!(LOWORD(lParam) & MF_SYSMENU)) {
        a.helpInfo.tail.menu.itemId = wParam;
        a.helpInfo.tail.menu.popupFlag = (LOWORD(lParam) & MF_POPUP) ? 16 : 0;
        KovUtilHelpSetContext(MenuHelpContext(wParam), 0);
      }
      break;
    case WM_DROPFILES:
      // An icon is restored first, so the documents open in a frame of normal size.
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      OpenDroppedFiles(HDROP(wParam));
      RepaintBars();
      return 0;
    case UM_AFTERRESTORE:
      OnAfterRestore();
      return 0;
  }
  return DefFrameProc(hwnd, a.mdiClient, msg, wParam, lParam);
}
