// The view list and the current view, closing a view, moving between
// windows and scrolling a view.
#include <cstring>

#include "wbedit.h"

namespace {

// The other views in list order, starting after `from`, wrapping around.
VIEWRECORD* NextInList(VIEWRECORD* from) {
  VIEWRECORD* n = from->next;
  return n ? n : App().viewList;
}

// For the first view no link matches, so the walk ends with the last one, which is the wrap: in a
// list A, B, C, A gives C and C gives B.
VIEWRECORD* PreviousInList(VIEWRECORD* from) {
  VIEWRECORD* last = nullptr;
  for (VIEWRECORD* v = App().viewList; v; v = v->next) {
    if (v->next == from) return v;
    last = v;
  }
  return last;
}

// Walks from the current view with `step` to the first other view whose
// window is not minimised, and activates it.
int ActivateNeighbour(VIEWRECORD* (*step)(VIEWRECORD*)) {
  EditorState& a = App();
  VIEWRECORD* current = a.currentView;
  if (current == nullptr) return 0;
  // Coming round to the current view means there is no other to activate.
  for (VIEWRECORD* v = step(current); v && v != current; v = step(v)) {
    if (v->window && IsWindow(v->window) && !IsIconic(v->window)) {
      SendMessage(a.mdiClient, WM_MDIACTIVATE, v->window, 0);
      return 1;
    }
  }
  return 0;
}

// Asks whether to save the modified buffer (named in `window`'s title
// question); `window` gets the focus first when the buffer has no name.
int AskToSave(BUFFERRECORD* buffer, HWND window) {
  EditorState& a = App();
  char text[MAX_PATHNAME + 128];
  if (buffer->path[0]) {
    lstrcpyn(text, buffer->path, MAX_PATHNAME + 1);
  } else {
    // A buffer without a name needs a window for Save As. Answering 0 stops the close and keeps
    // the text.
    if (window == 0) return 0;
    SetFocus(window);
    char format[64];
    lstrcpyn(format, GetResString(IDS_UNTITLED), sizeof(format));
    wsprintf(text, format, int(buffer->untitledNumber));
  }
  size_t len = std::strlen(text);
  lstrcpyn(text + len, GetResString(IDS_CHANGED_SAVE), int(sizeof(text) - len));
  char title[128];
  lstrcpyn(title, GetResString(a.titleId), sizeof(title));
  switch (KovUtilShowMessageBox(GetFocus(), text, title, MB_YESNOCANCEL | MB_ICONQUESTION, 0, 0, 0,
                                0)) {
    case IDYES:
      // The answer is that of the save, so a save that fails or is called off also stops the
      // close.
      return buffer->path[0] ? SaveBuffer(buffer) : SaveBufferAs(window);
    case IDNO:
      // The changes are given up and the close goes on.
      return 1;
    default:
      return 0;
  }
}

// Moves the top line up to n lines forward or back and scrolls the window
// by the lines it moved.
void ScrollLines(int n, bool forward) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->topLine == nullptr) return;
  int moved = 0;
  for (LINERECORD* to; moved < n && (to = forward ? v->topLine->next : v->topLine->previous);
       ++moved)
    v->topLine = to;
  if (moved == 0) return;
  // Text moves against the top line: 3 lines forward at a height of 16 shift the window's contents
  // by -48, that is upward.
  ScrollWindow(v->window, 0, (forward ? -moved : moved) * a.charHeight, nullptr, nullptr);
  SetVScrollRange();
  UpdateWindow(v->window);
}

}  // namespace

void SetCurrentView(VIEWRECORD* view) {
  EditorState& a = App();
  // A null view clears only the view; the current buffer stays as it was.
  a.currentView = view;
  if (view) a.currentBuffer = view->buffer;
}

// Clears the record before linking it, so fields have to be filled in after this call. New views
// go to the end, which keeps the list in order of opening.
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
    // Views share a buffer, and it is freed with the last of them.
    if (b->viewCount) --b->viewCount;
    if (b->viewCount == 0) {
      // No value may go on naming the freed buffer.
      if (a.currentBuffer == b) a.currentBuffer = nullptr;
      FreeBuffer(b);
      FreeBufferBlock(b);
    }
    view->buffer = nullptr;
  }
  // Walking the links and not the views lets the first view be taken out like any other.
  for (VIEWRECORD** link = &a.viewList; *link; link = &(*link)->next) {
    if (*link == view) {
      *link = view->next;
      break;
    }
  }
  view->next = nullptr;
  // No other view takes its place here; that is left to SetCurrentView.
  if (a.currentView == view) a.currentView = nullptr;
}

int CountVisibleDocuments() {
  int n = 0;
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v->window && IsWindow(v->window) && !IsIconic(v->window)) ++n;
  return n;
}

void RefreshViewFields(VIEWRECORD* view) {
  // Without a marked block the four fields keep their old values, so they mean something only
  // while one is marked.
  if (view == nullptr || !view->blockMarked) return;
  bool cursorFirst = view->cursorLine == view->markLine
                         ? view->cursorColumn <= view->markColumn
                         : view->cursorLine->index < view->markLine->index;
  if (cursorFirst) {
    view->blockStartLine = view->cursorLine;
    view->blockStartColumn = view->cursorColumn;
    view->blockEndLine = view->markLine;
    view->blockEndColumn = view->markColumn;
  } else {
    view->blockStartLine = view->markLine;
    view->blockStartColumn = view->markColumn;
    view->blockEndLine = view->cursorLine;
    view->blockEndColumn = view->cursorColumn;
  }
}

// An answer of 1 lets the window close.
int QueryCloseView(HWND window) {
  VIEWRECORD* v = ViewOfWindow(window);
  if (v == nullptr || v->buffer == nullptr) return 1;
  BUFFERRECORD* b = v->buffer;
  // While another view shows the buffer nothing is lost by closing this one, so there is no
  // question.
  if (!(b->stateFlags & BUF_MODIFIED) || b->viewCount != 1) return 1;
  return AskToSave(b, window);
}

int QueryCloseBuffer(BUFFERRECORD* buffer) {
  if (buffer == nullptr || !(buffer->stateFlags & BUF_MODIFIED)) return 1;
  VIEWRECORD* v = FindViewOfBuffer(buffer);
  // A buffer without a view can still be saved if it has a name; AskToSave turns down one without.
  return AskToSave(buffer, v ? v->window : 0);
}

// The first refusal ends the round; buffers saved before it remain saved.
int QueryCloseAllBuffers() {
  for (BUFFERRECORD* b = App().bufferList; b; b = b->nextBuffer)
    if (!QueryCloseBuffer(b)) return 0;
  return 1;
}

int save_file() {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr || !IsWindow(v->window)) return 0;
  return v->buffer->path[0] ? SaveBuffer(v->buffer) : SaveBufferAs(v->window);
}

int next_window() { return ActivateNeighbour(NextInList); }

int prev_window() { return ActivateNeighbour(PreviousInList); }

// Up is the way the text moves, so the top line goes forward.
void ScrollLinesUp(int n) { ScrollLines(n, true); }

void ScrollLinesDown(int n) { ScrollLines(n, false); }

void ScrollColumns(int delta) {
  EditorState& a = App();
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) return;
  int offset = v->horizontalOffset + delta;
  if (offset < 0) offset = 0;
  if (offset > kMaxHorizontalOffset) offset = kMaxHorizontalOffset;
  // The distance after clamping, which can be less than asked: from 5 with a delta of -8 the
  // offset becomes 0 and this is -5.
  int moved = offset - v->horizontalOffset;
  if (moved == 0) return;
  v->horizontalOffset = int16_t(offset);
  // The caret shifts the other way to stay on its character: with -5 moved, column 12 becomes 17.
  v->caretColumn = int16_t(v->caretColumn - moved);
  InvalidateRect(v->window, nullptr, FALSE);
  UpdateWindow(v->window);
  SetHScrollRange(v);
  PlaceCaret(v);
}
