// The document window procedure: one MDI child per view, its messages,
// command dispatch, scrolling and the tail that follows every command.
#include "wbedit.h"

namespace {

// The deferred focus and the autosave checks.
void TimerWork(HWND window) {
  EditorState& a = App();
  // The flag is cleared before the post, so one request yields one IDM_FOCUS. With no window, or
  // one already destroyed, it stays set for a later call.
  if (a.deferredFocus && window && IsWindow(window)) {
    a.deferredFocus = 0;
    PostMessage(window, WM_COMMAND, IDM_FOCUS, 0);
  }
  AutosaveChecks();
}

// After every command: one undo group for what the message did, the
// update and the timer work. Only the current view is used: the window
// the message came to may be gone.
LRESULT Tail() {
  EditorState& a = App();
  // A macro replays as one undo group and one update at its end.
  if (a.currentBuffer && !a.macroPlaying) a.currentBuffer->undoGroup = a.undoGroupCounter++;
  if (a.macroPlaying)
    CursorScreenPosition();
  else
    UpdateView();
  // Consecutive vertical moves keep the goal column.
  a.previousCommandFlags = a.commandFlags;
  a.commandFlags = 0;
  // While the button is held, neither the deferred focus nor the autosave checks run; WM_LBUTTONUP
  // clears mouseDrag before its own tail, which catches up. Without a current view TimerWork gets
  // 0 and still does the autosave checks.
  if (!a.mouseDrag) TimerWork(a.currentView ? a.currentView->window : 0);
  return 0;
}

void OnVScroll(VIEWRECORD* v, UINT code, int position) {
  EditorState& a = App();
  a.scrolledByScrollBar = 1;
  switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
      // The scroll functions are named for the way the text moves: the up arrow shows earlier
      // lines, so the text goes down.
      if (code == SB_LINEUP)
        ScrollLinesDown(a.lineScrollStep);
      else
        ScrollLinesUp(a.lineScrollStep);
      // A held arrow speeds up: after an SB_ENDSCROLL has set the step to 1, the calls scroll by
      // 1, 2, 3, 3 and so on.
      if (a.lineScrollStep < 3) ++a.lineScrollStep;
      a.scrollBarInUse = 1;
      break;
    case SB_PAGEUP:
      ScrollLinesDown(v->rows);
      break;
    case SB_PAGEDOWN:
      ScrollLinesUp(v->rows);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      if (v->topLine == nullptr || v->buffer == nullptr) break;
      uint32_t target = uint16_t(position);
      uint32_t count = v->buffer->lineCount;
      // From 32768 lines on, a signed 16-bit scroll position cannot name each line, so the
      // position is multiplied by the whole quotient of lines and range. With 100000 lines and a
      // maximum of 25000 the factor is 4, and position 100 asks for index 400.
      if (count >= 32768) {
        int16_t minimum = 0, maximum = 0;
        GetScrollRange(v->window, SB_VERT, &minimum, &maximum);
        if (maximum <= 0) break;
        target *= count / uint32_t(maximum);
      }
      // The walk starts at the present top line, so a short drag costs few steps. Both loops rely
      // on index rising along the list.
      LINERECORD* line = v->topLine;
      while (line->index < target && line->next) line = line->next;
      while (line->index > target && line->previous) line = line->previous;
      // A target behind the last line ends the walk early with another index; the view then stays
      // where it is.
      if (line->index != target) break;
      v->topLine = line;
      v->dirty |= VIEW_REPAINT | VIEW_VSCROLL;
      break;
    }
  }
}

void OnHScroll(VIEWRECORD* v, UINT code, int position) {
  switch (code) {
    case SB_LINEUP:
      ScrollColumns(-1);
      break;
    case SB_LINEDOWN:
      ScrollColumns(1);
      break;
    case SB_PAGEUP:
      ScrollColumns(-16);
      break;
    case SB_PAGEDOWN:
      ScrollColumns(16);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // The thumb reports an absolute column, turned here into a distance: at offset 24, position
      // 40 gives 16 and position 10 gives -14.
      ScrollColumns(int16_t(position) - v->horizontalOffset);
      break;
  }
}

// Menu commands of a document window; false for those it leaves to the
// default processing.
bool OnMenuCommand(HWND hwnd, UINT id) {
  EditorState& a = App();
  if (id >= IDM_RECENT1 && id < IDM_RECENT1 + 4) {
    char path[MAX_PATHNAME + 1];
    lstrcpyn(path, a.settings.recentFiles[id - IDM_RECENT1], sizeof(path));
    OpenOrActivate(path);
    return true;
  }
  if (HelpMenuCommand(id)) return true;
  switch (id) {
    case IDM_NEW:
      new_file();
      return true;
    case IDM_OPEN:
      open_file();
      return true;
    case IDM_NEWWINDOW:
      new_window();
      return true;
    case IDM_CLOSE:
      close_window(a.currentView ? a.currentView->window : 0);
      return true;
    case IDM_SAVE:
      save_file();
      return true;
    case IDM_SAVEAS:
      if (a.currentView) SaveBufferAs(a.currentView->window);
      return true;
    case IDM_SAVEALL:
      SaveAll();
      return true;
    case IDM_INSERT:
      InsertFileDialog();
      return true;
    case IDM_REVERT:
      revert();
      return true;
    case IDM_UNDO:
      undo();
      return true;
    case IDM_CUT:
      cut();
      return true;
    case IDM_COPY:
      copy();
      return true;
    case IDM_PASTE:
      paste();
      return true;
    case IDM_DELETE:
      DeleteBlock();
      return true;
    case IDM_SELECTALL:
      select_all();
      return true;
    case IDM_TIMEDATE:
      stamp();
      return true;
    case IDM_WORDWRAP:
      toggle_wordwrap();
      return true;
    case IDM_WRAPPARA:
      wrap_para();
      return true;
    case IDM_GOTOLINE:
      goto_line();
      return true;
    case IDM_WRITEBLOCK:
      WriteBlockDialog();
      return true;
    case IDM_EXIT:
      exit_editor();
      return true;
    case IDM_CASCADE:
      cascade();
      return true;
    case IDM_TILE:
      tile();
      return true;
    case IDM_ARRANGE:
      SendMessage(a.mdiClient, WM_MDIICONARRANGE, 0, 0);
      return true;
    case IDM_NEXTWINDOW:
      next_window();
      return true;
    case IDM_ABOUT:
      about();
      return true;
    case IDM_RECORDMACRO:
      record_macro();
      return true;
    case IDM_PLAYMACRO:
      play_macro();
      return true;
    case IDM_DOCPREFS:
      ShowDocumentPreferences();
      return true;
    case IDM_FOCUS:
      // TimerWork posts this id. The focus goes to the window the message reached, whichever view
      // is current by then.
      SetFocus(hwnd);
      return true;
    case IDM_CUSTOMIZE:
      customizing();
      return true;
    case IDM_STATUSBAR:
      toggle_status();
      return true;
    case IDM_TOOLBAR:
      ToggleToolbar();
      return true;
    case SC_MAXIMIZE:
      zoom_window();
      return true;
    case SC_RESTORE:
      restore_window();
      return true;
  }
  return false;
}

// Ends at the tail, or at the default processing.
LRESULT OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  UINT id = wParam;
  // An icon runs no editor command: everything goes to the default processing, and without the
  // tail.
  if (IsIconic(hwnd)) return DefMDIChildProc(hwnd, WM_COMMAND, wParam, lParam);
  if (id >= 2000 && id <= 2999) {
    // Four ids fall back to typing a character when RunKeyCommand declines: 2490 gives '/', 2491
    // '*', 2492 '+' and 2493 '-'. A declined id outside them types nothing, but the tail still
    // runs.
    if (!RunKeyCommand(id, false) && id >= 2490 && id <= 2493) TypeCharacter("/*+-"[id - 2490]);
    return Tail();
  }
  if (IsToolbarCommand(id)) {
    // The next timer tick gives the document the focus back from the bar.
    if (ToolbarCommand(hwnd, id, lParam) &&
        ((id >= 4099 && id <= 4105) || id == 4107 || id == 8194))
      App().deferredFocus = 1;
    return Tail();
  }
  // Close ends here: its window is gone, the tail is not for it.
  if (id == IDM_CLOSE || id == IDM_HELP_INTRO || (id >= IDM_HELP_SEARCH && id <= IDM_HELP_QUICK)) {
    OnMenuCommand(hwnd, id);
    return 0;
  }
  if (!OnMenuCommand(hwnd, id)) return DefMDIChildProc(hwnd, WM_COMMAND, wParam, lParam);
  return Tail();
}

// Runs before the default processing of WM_DESTROY. The view goes first, then the state that names
// the window, then a new current view is chosen, and last the menus are fitted to what remains,
// since their choice depends on the lowered count.
void OnDestroy(HWND hwnd) {
  EditorState& a = App();
  VIEWRECORD* v = ViewOfWindow(hwnd);
  if (v) {
    BUFFERRECORD* b = v->buffer;
    // Taken while the view is still linked and counted. After UnlinkView the buffer is touched
    // only when another view still holds it.
    bool others = b && b->viewCount > 1;
    if (b && !others) DeleteAutosaveFile(b);
    UnlinkView(v);
    delete v;
    // Slot 0 held the pointer stored at WM_CREATE. Messages still follow WM_DESTROY, such as
    // WM_NCDESTROY, and must not find the deleted view.
    SetWindowLong(hwnd, 0, 0);
    if (others) UpdateWindowTitles(b);
  }
  if (a.mdiActive == hwnd) a.mdiActive = 0;
  if (a.mouseWindow == hwnd) a.mouseWindow = 0;
  if (a.documentCount) --a.documentCount;
  // The focus may pass to no other view: the current one is then that of
  // the MDI-active window, or none.
  if (a.currentView == nullptr) {
    VIEWRECORD* active = ViewOfWindow(HWND(SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0)));
    if (active && active->window != hwnd) SetCurrentView(active);
  }
  if (a.shuttingDown) return;
  if (a.documentCount == 0)
    ShowNoDocumentMenus();
  else if (CountVisibleDocuments() == 0)
    ShowIconsOnlyMenus();
}

void OnSetFocus(HWND hwnd, VIEWRECORD* v) {
  EditorState& a = App();
  VIEWRECORD* old = a.currentView;
  if (old && old != v && old->blockMarked && IsWindow(old->window))
    InvalidateRect(old->window, nullptr, FALSE);
  SetCurrentView(v);
  if (v->cursorLine && v->cursorColumn > v->cursorLine->textLength)
    v->cursorColumn = v->cursorLine->textLength;
  MakeCaret(hwnd);
  v->dirty |= VIEW_REPAINT;
  UpdateView();
  if (!v->blockMarked) ShowCaret(hwnd);
}

}  // namespace

namespace {

LRESULT DocumentMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  // While the stored id is 0 it must not match, because message 0 is WM_NULL.
  if (a.commdlgHelpMessage != 0 && msg == a.commdlgHelpMessage) {
    KovUtilHelpShow(a.frame, nullptr, nullptr, 0, 0);
    return 0;
  }
  if (msg == WM_CREATE) {
    ++a.documentCount;
    ShowDocumentMenus();
    // The view has to be current before its window is created: here the two are tied together, the
    // window's slot 0 to the view and the view to the handle.
    if (a.currentView) {
      SetWindowLong(hwnd, 0, LPARAM(a.currentView));
      a.currentView->window = hwnd;
    }
    return 0;
  }
  VIEWRECORD* v = ViewOfWindow(hwnd);
  if (v == nullptr) return DefMDIChildProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_DESTROY:
      // v is deleted in this call and must not be used after it.
      OnDestroy(hwnd);
      DefMDIChildProc(hwnd, msg, wParam, lParam);
      return 0;
    case WM_SIZE: {
      PostMessage(hwnd, UM_UPDATEBARS, wParam == SIZE_MINIMIZED ? 0 : 1, 0);
      // Whole rows only: a client height of 300 with 16-pixel characters gives 18. The test keeps
      // a character size of 0 from becoming a divisor.
      if (a.charHeight > 0) v->rows = int16_t(HIWORD(lParam) / a.charHeight);
      if (a.charWidth > 0) v->columns = int16_t(LOWORD(lParam) / a.charWidth);
      // The session restores an icon without WM_QUERYOPEN: a window shown
      // again brings the document menus back here.
      if (wParam != SIZE_MINIMIZED && !a.shuttingDown) ShowDocumentMenus();
      break;
    }
    case WM_SETFOCUS:
      OnSetFocus(hwnd, v);
      break;
    case WM_KILLFOCUS:
      HideCaret(hwnd);
      DestroyCaret();
      a.mouseSelection = 0;
      return 0;
    case WM_PAINT: {
      // The low word is the active child, the high word tells whether it is maximised. A maximised
      // child covers the others, whose painting is then left to the default, which also validates
      // them.
      LRESULT active = SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0);
      HWND max = HIWORD(active) ? HWND(LOWORD(active)) : 0;
      if (max && max != hwnd) break;
      PaintView(v);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return LOWORD(lParam) == HTCLIENT && hwnd != a.mouseWindow ? MA_ACTIVATEANDEAT : MA_ACTIVATE;
    case WM_SETCURSOR:
      a.mouseWindow = hwnd;
      break;
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
      // For a null pos this gives 0, which is HWND_TOP, so the assignment below is not reached. A
      // handle that names no window is replaced by that same 0.
      HWND after = pos ? pos->hwndInsertAfter : 0;
      if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST &&
          after != HWND_NOTOPMOST && !IsWindow(after))
        pos->hwndInsertAfter = 0;
      break;
    }
    case WM_CLOSE:
      // While a script runs, the first WM_CLOSE only aborts the runs and notes the pending close.
      // The flag lets the next one through to QueryCloseView, and a refusal there clears it.
      if (a.basicMode && ScriptIsRunning() && !a.documentClosePending) {
        AbortAllRuns();
        a.documentClosePending = 1;
      } else if (QueryCloseView(hwnd)) {
        DefMDIChildProc(hwnd, msg, wParam, lParam);
      } else {
        a.documentClosePending = 0;
      }
      return Tail();
    case WM_QUERYOPEN:
      if (CountVisibleDocuments() == 0) ShowDocumentMenus();
      break;
    case WM_SYSCOLORCHANGE:
      KovGuiDlg3dColorChange();
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          if (CountVisibleDocuments() == 1 && !IsIconic(hwnd)) ShowIconsOnlyMenus();
          PostMessage(hwnd, UM_ICONREPAINT, 0, 0);
          break;
        case SC_MAXIMIZE:
          a.documentMaximised = 1;
          break;
        case SC_RESTORE:
          a.documentMaximised = 0;
          break;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (a.scrollBarInUse) {
        a.scrollBarInUse = 0;
        a.keyboardScrollStep = 1;
        for (HWND bar : {a.statusBar, a.toolbar})
          if (bar) InvalidateRect(bar, nullptr, TRUE);
      }
      if (msg == WM_KEYUP) return 0;
      break;
    case WM_CHAR:
      TypeCharacter(char(wParam));
      return Tail();
    case WM_COMMAND:
      return OnCommand(hwnd, wParam, lParam);
    case WM_TIMER:
      TimerWork(hwnd);
      return 0;
    case WM_HSCROLL:
      OnHScroll(v, wParam, LOWORD(lParam));
      return 0;
    case WM_VSCROLL:
      if (wParam == SB_ENDSCROLL) {
        a.lineScrollStep = 1;
        a.scrollBarInUse = 0;
        return 0;
      }
      OnVScroll(v, wParam, LOWORD(lParam));
      return Tail();
    case WM_MOUSEMOVE:
      // mouseSelection is set by a press, and WM_LBUTTONUP does not clear it, so the button is
      // tested too.
      if ((wParam & MK_LBUTTON) && a.mouseSelection) {
        // Signed, because under capture the mouse may be left of or above the client area: 0xFFFB
        // is -5.
        MouseDragTo(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
        return Tail();
      }
      return 0;
    case WM_LBUTTONDOWN:
      a.mouseDrag = 1;
      // Capture brings the moves and the release here even from outside the window; without the
      // release mouseDrag would stay set and hold up the timer work.
      SetCapture(hwnd);
      a.mouseSelection = 1;
      MouseButtonDown(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)), wParam);
      return Tail();
    case WM_LBUTTONUP:
      ReleaseCapture();
      a.mouseDrag = 0;
      return Tail();
    case WM_LBUTTONDBLCLK:
      DoubleClickSelect();
      return Tail();
    case WM_MDIACTIVATE:
      if (wParam) {
        a.mdiActive = hwnd;
        PostMessage(hwnd, UM_UPDATEBARS, IsIconic(hwnd) ? 0 : 1, 0);
      } else {
        if (a.mdiActive == hwnd) a.mdiActive = 0;
        ValidateRect(hwnd, nullptr);
      }
      return 0;
    case UM_RECENTRE:
      CentreView(v);
      return Tail();
    case UM_EXTINSERT: {
      // Another program's text at the cursor, as one inserted text.
      const char* text = reinterpret_cast<const char*>(lParam);
      // InsertText works on the current view, so a window whose view is not current ignores the
      // text. The whole text is measured first, so one that does not fit is refused before any of
      // it goes in.
      if (text && a.currentView == v && !TextFitsAtCursor(text)) {
        OutOfMemoryMessage();
      } else if (text && a.currentView == v) {
        uint32_t count = InsertText(text);
        RecordUndo(UNDO_INSERTED_TEXT, nullptr, count);
        if (count) ++v->buffer->changesSinceAutosave;
      }
      return Tail();
    }
    case UM_ICONREPAINT:
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateWindow(hwnd);
      return 0;
    case UM_UPDATEBARS:
      if (a.lastBarsWindow != hwnd || a.lastBarsState != wParam) {
        a.lastBarsWindow = hwnd;
        a.lastBarsState = wParam;
        EnableToolbarButtons(wParam ? 1 : 0);
      }
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT DocumentWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorState& a = App();
  // Only the outermost message goes to the macro: what it sends on is
  // replayed by replaying it.
  if (a.macroRecording && a.macroDepth == 0 && (msg < WM_MOUSEMOVE || msg > WM_MBUTTONDBLCLK))
    RecordMacroStep(msg, wParam, lParam);
  ++a.macroDepth;
  LRESULT result = DocumentMessage(hwnd, msg, wParam, lParam);
  // The task's values may be gone once its last window is.
  EditorState& after = App();
  // The state fetched after the message may have a depth of 0 already, which must not be lowered
  // further.
  if (after.macroDepth) --after.macroDepth;
  return result;
}
