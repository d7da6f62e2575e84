// Making documents: New, Open by name, by dialog or dropped, a further
// window on a buffer, Insert File, and the MDI document window itself.
#include <cstring>
#include <new>

#include "wbedit.h"

namespace {

// A new view's place: everything on the first line, the full repaint.
void ResetView(VIEWRECORD* v, BUFFERRECORD* b) {
  // The buffer's firstLine must be set before this, as all line pointers are taken from it. In a
  // reused view they would otherwise still point to lines of the freed buffer.
  v->buffer = b;
  v->topLine = v->cursorLine = v->markLine = b->firstLine;
  v->blockStartLine = v->blockEndLine = b->firstLine;
  v->cursorColumn = v->markColumn = v->blockStartColumn = v->blockEndColumn = 0;
  v->blockMarked = 0;
  v->horizontalOffset = 0;
  v->placement = 0;
  v->dirty = VIEW_NEW_DIRTY;
}

// Null when memory runs out. The callers follow with ResetView to give the view its buffer and
// place.
VIEWRECORD* NewLinkedView() {
  auto* v = new (std::nothrow) VIEWRECORD;
  return v ? LinkView(v) : nullptr;
}

// Takes a view that has no window back out of the list; the buffer goes
// with its last view.
void DropView(VIEWRECORD* v, VIEWRECORD* previous) {
  // Unlinking comes before the delete, and the previous view is made current again because the
  // dropped one already was.
  UnlinkView(v);
  delete v;
  SetCurrentView(previous);
}

// WM_MDIGETACTIVE gives the active child in the low word and its maximised state in the high word;
// with no child the answer is false.
bool CurrentWindowMaximised() {
  EditorState& a = App();
  if (a.mdiClient == 0) return false;
  LRESULT r = SendMessage(a.mdiClient, WM_MDIGETACTIVE, 0, 0);
  return LOWORD(r) != 0 && HIWORD(r) != 0;
}

// WM_MDICREATE is sent, not posted, so the child has been made, or has failed, before mcs goes out
// of scope. 0 means that there is no MDI client or no window.
HWND CreateMdiChild(const char* title, bool maximised) {
  EditorState& a = App();
  if (a.mdiClient == 0) return 0;
  MDICREATESTRUCT mcs;
  mcs.szClass = a.documentClass;
  mcs.szTitle = title;
  mcs.hOwner = a.instance;
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_VSCROLL | WS_HSCROLL | (maximised ? WS_MAXIMIZE : 0);
  mcs.lParam = 0;
  return HWND(SendMessage(a.mdiClient, WM_MDICREATE, 0, LPARAM(&mcs)));
}

UINT ModeFilter() { return App().basicMode ? IDS_FILTER_BASIC : IDS_FILTER_PLAIN; }

}  // namespace

VIEWRECORD* ViewOfWindow(HWND window) {
  // A view whose window is not made yet is nobody's.
  if (window == 0) return nullptr;
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v->window == window) return v;
  return nullptr;
}

// Takes its title from the current view, so SetCurrentView must come first. With documents open
// the new window is maximised when the active one is; the first document follows
// documentMaximised.
HWND CreateDocumentWindow() {
  EditorState& a = App();
  if (a.currentView == nullptr) return 0;
  bool maximised = a.documentCount ? CurrentWindowMaximised() : a.documentMaximised != 0;
  return CreateMdiChild(a.currentView->title, maximised);
}

int new_file() {
  EditorState& a = App();
  // Once the user has asked for a new file, OpenFileByName must no longer replace the Untitled
  // window of the start.
  a.initialUntitled = 0;
  VIEWRECORD* previous = a.currentView;
  BUFFERRECORD* b = AllocBuffer();
  if (b == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  InitBuffer(b);
  LINERECORD* line = NewEmptyLine(b);
  VIEWRECORD* v = line ? NewLinkedView() : nullptr;
  // Reached when either the line or the view could not be had. No view holds the buffer yet, so it
  // is released here; once ResetView has joined them, DropView does that.
  if (v == nullptr) {
    FreeBuffer(b);
    FreeBufferBlock(b);
    OutOfMemoryMessage();
    return 0;
  }
  b->firstLine = line;
  b->lineCount = 1;
  b->viewCount = 1;
  b->untitledNumber = ++a.untitledCounter;
  char format[64];
  lstrcpyn(format, GetResString(IDS_UNTITLED), sizeof(format));
  wsprintf(v->title, format, int(b->untitledNumber));
  ResetView(v, b);
  SetCurrentView(v);
  HWND w = CreateDocumentWindow();
  if (w == 0) {
    DropView(v, previous);
    OutOfMemoryMessage();
    return 0;
  }
  SetFocus(w);
  return 1;
}

int OpenFileByName(const char* path, uint32_t line, uint16_t column) {
  EditorState& a = App();
  OFSTRUCT of;
  // OF_EXIST only tests for the file and leaves nothing open. It also fills in the full path, in
  // the OEM character set, hence the OemToAnsi below.
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) {
    CantOpenMessage(a.frame, path);
    return 0;
  }
  char full[sizeof(of.szPathName)];
  lstrcpyn(full, of.szPathName, sizeof(full));
  OemToAnsi(full, full);
  // A name the buffer cannot hold whole is refused, never cut.
  if (std::strlen(full) >= sizeof(BUFFERRECORD::path)) {
    CantOpenMessage(a.frame, path);
    return 0;
  }
  WaitCursor wait;
  BUFFERRECORD* b = AllocBuffer();
  if (b == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  InitBuffer(b);
  b->viewCount = 1;
  lstrcpyn(b->path, full, sizeof(b->path));
  // On failure only the new buffer has to go; the current view, even an untouched Untitled one, is
  // as it was.
  if (!ReadFile(b, b->path)) {
    FreeBuffer(b);
    FreeBufferBlock(b);
    return 0;
  }
  VIEWRECORD* previous = a.currentView;
  VIEWRECORD* v = nullptr;
  BUFFERRECORD* initial = previous ? previous->buffer : nullptr;
  // The untouched Untitled window of the start is reused, but only while
  // no other view shows its buffer.
  bool reuse = a.initialUntitled && initial && initial->path[0] == 0 &&
               !(initial->stateFlags & BUF_MODIFIED) && initial->viewCount == 1;
  // The old buffer is given up but its view and window stay. ResetView below then points the view
  // at the new buffer.
  if (reuse) {
    ClearUndo(initial);
    FreeBuffer(initial);
    FreeBufferBlock(initial);
    v = previous;
    a.initialUntitled = 0;
  } else {
    v = NewLinkedView();
    if (v == nullptr) {
      FreeBuffer(b);
      FreeBufferBlock(b);
      OutOfMemoryMessage();
      return 0;
    }
  }
  ResetView(v, b);
  lstrcpyn(v->title, b->path, sizeof(v->title));
  // GotoLineNumber is given no view, so the new one has to be current before the cursor is placed.
  SetCurrentView(v);
  AddRecentFile(b->path);
  if (line != 0) GotoLineNumber(line);
  // The column is held to the length of the line: column 80 in a line of 12 characters becomes 12.
  if (v->cursorLine)
    v->cursorColumn = column < v->cursorLine->textLength ? column : v->cursorLine->textLength;
  // The window already exists, so only its title and contents are renewed. The frame is repainted
  // too, since it shows the title of a maximised document.
  if (reuse) {
    SendMessage(v->window, WM_SETTEXT, 0, LPARAM(v->title));
    if (a.frame) PostMessage(a.frame, WM_NCPAINT, 1, 0);
    UpdateView();
    return 1;
  }
  HWND w = CreateDocumentWindow();
  if (w == 0) {
    DropView(v, previous);
    OutOfMemoryMessage();
    return 0;
  }
  // While printing, the window does not take the focus.
  if (!a.printMode) SetFocus(w);
  return 1;
}

// Opens a further view on the current buffer, with its own cursor and block but the same text.
// Gives 0 without a document.
int new_window() {
  EditorState& a = App();
  VIEWRECORD* previous = a.currentView;
  BUFFERRECORD* b = a.currentBuffer;
  if (previous == nullptr || b == nullptr) return 0;
  bool maximised = CurrentWindowMaximised();
  VIEWRECORD* v = NewLinkedView();
  if (v == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  // Counted before the window is tried: DropView gives up the buffer with its last view, so the
  // count must already include this one.
  ++b->viewCount;
  ResetView(v, b);
  SetCurrentView(v);
  UpdateWindowTitles(b);  // the new view's title, with its number
  HWND w = CreateMdiChild(v->title, maximised);
  if (w == 0) {
    DropView(v, previous);
    // The remaining windows get their titles back without the dropped view.
    UpdateWindowTitles(b);
    OutOfMemoryMessage();
    return 0;
  }
  SetFocus(w);
  SetVScrollRange();
  UpdateWindowTitles(b);
  if (a.frame) PostMessage(a.frame, WM_NCPAINT, 1, 0);
  return 1;
}

int open_file() {
  EditorState& a = App();
  KovUtilHelpSetContext(HELP_OPEN, 0);
  // The mode's pattern is only the starting value; one that is already set is kept.
  if (a.openPatternExt[0] == 0)
    lstrcpyn(a.openPatternExt, GetResString(a.basicMode ? IDS_PATTERN_BASIC : IDS_PATTERN_PLAIN),
             sizeof(a.openPatternExt));
  // The field is preset with "*" and the extension, so ".txt" would give "*.txt". The same buffer
  // brings back the chosen name.
  char name[MAX_PATHNAME + 1] = "*";
  lstrcpyn(name + 1, a.openPatternExt, sizeof(name) - 1);
  if (a.lastOpenDir[0]) ChangeDriveDir(a.lastOpenDir);
  char title[64];
  lstrcpyn(title, GetResString(IDS_OPEN_TITLE), sizeof(title));
  FileNameDialog(a.frame, name, title, FND_OPEN, FND_MUSTEXIST, ModeFilter());
  char oem[MAX_PATHNAME + 1];
  AnsiToOem(name, oem);
  // The directory is remembered for the next Open, or forgotten when it cannot be found out.
  if (KovKrnlGetDirectory(oem, a.lastOpenDir, sizeof(a.lastOpenDir)) < 0) a.lastOpenDir[0] = 0;
  OpenOrActivate(name);
  // Tells whether a name was chosen, not whether the file could be opened.
  return name[0] != 0;
}

// A file that is already open is brought to the front, and restored if it is an icon, so it is not
// loaded a second time.
void OpenOrActivate(const char* path) {
  EditorState& a = App();
  if (path == nullptr || path[0] == 0) return;
  // Views are found by the one DOS form of the name, however it came.
  char canonical[MAX_PATHNAME];
  if (!CanonicalPath(path, canonical, sizeof(canonical))) {
    CantOpenMessage(a.frame, path);
    return;
  }
  if (HWND w = FindViewByNameNoCase(canonical)) {
    BringWindowToTop(w);
    if (IsIconic(w)) SendMessage(a.mdiClient, WM_MDIRESTORE, w, 0);
    return;
  }
  OpenFileByName(canonical, 0, 0);
}

void OpenDroppedFiles(HDROP drop) {
  EditorState& a = App();
  // Index 0xFFFF asks for the number of files dropped.
  UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    char name[MAX_PATHNAME + 1];
    // A longer name is refused, never cut into another file's name.
    if (DragQueryFile(drop, i, nullptr, 0) > MAX_PATHNAME) {
      char shown[MAX_PATHNAME + 1];
      // The cut name serves only for the message; the file is skipped and the rest still open.
      DragQueryFile(drop, i, shown, sizeof(shown));
      CantOpenMessage(a.frame, shown);
      continue;
    }
    DragQueryFile(drop, i, name, sizeof(name));
    OpenOrActivate(name);
    UpdateView();
  }
  // Frees the drop data, so the handle must not be used afterwards. Failures above only continue
  // the loop, so this line is always reached.
  DragFinish(drop);
}

int InsertFileDialog() {
  EditorState& a = App();
  if (a.currentView == nullptr) return 0;
  KovUtilHelpSetContext(HELP_INSERTFILE, 0);
  char name[MAX_PATHNAME + 1] = {};
  char title[64];
  lstrcpyn(title, GetResString(IDS_INSERT_TITLE), sizeof(title));
  if (!FileNameDialog(a.frame, name, title, FND_OPEN, FND_MUSTEXIST, ModeFilter())) return 0;
  WaitCursor wait;
  uint32_t count = InsertFileText(name);
  // Line numbers are put right only when the current view is flagged for it, and before the undo
  // step is recorded.
  if (a.currentView && (a.currentView->dirty & VIEW_RENUMBER)) RenumberLines();
  RecordUndo(UNDO_INSERTED_TEXT, nullptr, count);
  // An insertion of nothing does not count as a change for autosave.
  if (count && a.currentBuffer) ++a.currentBuffer->changesSinceAutosave;
  return 1;
}
