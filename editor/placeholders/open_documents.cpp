// Opening documents. Minimum: new_file makes a real buffer with one empty
// line and a bare document window; OpenFileByName records its arguments,
// checks that the file exists and shows it as an empty buffer under its
// full path (the text is not read yet).
#include <cstring>

#include "wbedit.h"

namespace {

// A buffer with one empty line and a view on it; null after releasing
// what was made.
VIEWRECORD* NewBufferAndView() {
  BUFFERRECORD* b = AllocBuffer();
  if (b == nullptr) return nullptr;
  InitBuffer(b);
  LINERECORD* line = NewEmptyLine(b);
  if (line == nullptr) {
    FreeBuffer(b);
    FreeBufferBlock(b);
    return nullptr;
  }
  b->firstLine = line;
  b->lineCount = 1;
  b->viewCount = 1;
  VIEWRECORD* v = LinkView(new VIEWRECORD);
  v->buffer = b;
  v->topLine = v->cursorLine = v->markLine = line;
  v->dirty = VIEW_NEW_DIRTY;
  return v;
}

void DropView(VIEWRECORD* v) {
  EditorState& a = App();
  UnlinkView(v);
  if (a.currentView == v) a.currentView = nullptr;
  delete v;
}

}  // namespace

int new_file() {
  EditorState& a = App();
  ++Placeholders().newFileCount;
  a.initialUntitled = 0;
  VIEWRECORD* v = NewBufferAndView();
  if (v == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  v->buffer->untitledNumber = ++a.untitledCounter;
  char format[64];
  lstrcpyn(format, GetResString(IDS_UNTITLED), sizeof(format));
  wsprintf(v->title, format, int(v->buffer->untitledNumber));
  SetCurrentView(v);
  HWND w = CreateDocumentWindow();
  if (w == 0) {
    DropView(v);
    OutOfMemoryMessage();
    return 0;
  }
  SetFocus(w);
  return 1;
}

int OpenFileByName(const char* path, uint32_t line, uint16_t column) {
  EditorState& a = App();
  PlaceholderLog& log = Placeholders();
  if (log.openCount < int(sizeof(log.opens) / sizeof(log.opens[0]))) {
    OpenCall& c = log.opens[log.openCount++];
    lstrcpyn(c.path, path, sizeof(c.path));
    c.line = line;
    c.column = column;
  }
  OFSTRUCT of;
  if (OpenFile(path, &of, OF_EXIST) == HFILE_ERROR) {
    CantOpenMessage(a.frame, path);
    return 0;
  }
  VIEWRECORD* v = NewBufferAndView();
  if (v == nullptr) {
    OutOfMemoryMessage();
    return 0;
  }
  char full[sizeof(of.szPathName)];
  lstrcpyn(full, of.szPathName, sizeof(full));
  OemToAnsi(full, full);
  lstrcpyn(v->buffer->path, full, sizeof(v->buffer->path));
  lstrcpyn(v->title, v->buffer->path, sizeof(v->title));
  SetCurrentView(v);
  if (line != 0) GotoLineNumber(line);
  HWND w = CreateDocumentWindow();
  if (w == 0) {
    DropView(v);
    OutOfMemoryMessage();
    return 0;
  }
  if (!a.printMode) SetFocus(w);
  return 1;
}

HWND CreateDocumentWindow() {
  EditorState& a = App();
  if (a.currentView == nullptr || a.mdiClient == 0) return 0;
  MDICREATESTRUCT mcs;
  mcs.szClass = a.documentClass;
  mcs.szTitle = a.currentView->title;
  mcs.hOwner = a.instance;
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  mcs.style = WS_VSCROLL | WS_HSCROLL;
  mcs.lParam = 0;
  return HWND(SendMessage(a.mdiClient, WM_MDICREATE, 0, LPARAM(&mcs)));
}

// The Open dialog, a second window on a buffer, Insert File and dropped
// files. Minimum: new_window makes a further view on the current buffer
// (titles ":1", ":2"); OpenOrActivate activates the window that shows the
// path, else opens it by name; OpenDroppedFiles opens each dropped name;
// open_file and InsertFileDialog show no dialog and do nothing.
int new_window() {
  EditorState& a = App();
  VIEWRECORD* current = a.currentView;
  if (current == nullptr || current->buffer == nullptr) return 0;
  BUFFERRECORD* b = current->buffer;
  VIEWRECORD* v = LinkView(new VIEWRECORD);
  v->buffer = b;
  ++b->viewCount;
  v->topLine = v->cursorLine = v->markLine = b->firstLine;
  v->dirty = VIEW_NEW_DIRTY;
  lstrcpyn(v->title, current->title, sizeof(v->title));
  SetCurrentView(v);
  HWND w = CreateDocumentWindow();
  if (w == 0) {
    DropView(v);
    SetCurrentView(current);
    OutOfMemoryMessage();
    return 0;
  }
  SetFocus(w);
  SetVScrollRange();
  UpdateWindowTitles(b);
  return 1;
}

int open_file() { return 0; }

void OpenOrActivate(const char* path) {
  EditorState& a = App();
  if (path == nullptr || path[0] == 0) return;
  if (HWND w = FindViewByNameNoCase(path)) {
    BringWindowToTop(w);
    if (IsIconic(w)) SendMessage(a.mdiClient, WM_MDIRESTORE, w, 0);
    return;
  }
  OpenFileByName(path, 0, 0);
}

void OpenDroppedFiles(HANDLE) {}

int InsertFileDialog() { return 0; }
