// Shared utilities: string loading, message boxes, number parsing, view
// lookups, file locking, fonts, colours and titles.
#include <cstring>
#include <map>

#include "wbedit.h"

namespace {

// One copy of the application values per task: a second instance of the
// program, even when it runs the same code, keeps its own.
std::map<HTASK, EditorState>& States() {
  // A map keeps its entries in place when others are added or erased, so a reference from App()
  // outlasts another task's coming and going.
  static std::map<HTASK, EditorState> states;
  return states;
}

}  // namespace

// The first call in a task creates its entry with zeroed or default values.
EditorState& App() { return States()[GetCurrentTask()]; }

// References taken from App() earlier are dead after this, and a further call to App() would start
// a fresh entry.
void DropAppState() { States().erase(GetCurrentTask()); }

// The text lies in one buffer per task and lasts until the next call, so callers copy it when they
// need two strings. A string that cannot be loaded comes back empty.
const char* GetResString(UINT id) {
  EditorState& a = App();
  if (LoadString(a.instance, id, a.resString, sizeof(a.resString)) <= 0) a.resString[0] = 0;
  return a.resString;
}

int MessageBoxById(UINT textId, UINT captionId, UINT flags) {
  EditorState& a = App();
  // GetResString has one buffer: take the text out before loading the caption.
  char text[256];
  lstrcpyn(text, GetResString(textId), sizeof(text));
  char caption[256];
  // A caption id of 0 stands for the program's own title.
  lstrcpyn(caption, GetResString(captionId ? captionId : a.titleId), sizeof(caption));
  HWND owner = GetActiveWindow();
  if (owner == 0) owner = a.frame;
  return KovUtilShowMessageBox(owner, text, caption, flags, 0, 0, 0, 0);
}

void OutOfMemoryMessage() {
  EditorState& a = App();
  a.outOfMemory = 1;
  char text[256];
  // Copied out because the caption below is loaded into the same buffer.
  lstrcpyn(text, GetResString(IDS_NO_MEMORY), sizeof(text));
  KovUtilShowMessageBox(GetFocus(), text, GetResString(a.titleId), MB_SYSTEMMODAL | MB_ICONHAND, 0,
                        0, 0, 0);
}

namespace {

int FormattedPathBox(HWND owner, UINT formatId, const char* path, UINT captionId, UINT flags) {
  EditorState& a = App();
  char format[256];
  lstrcpyn(format, GetResString(formatId), sizeof(format));
  char shown[MAX_PATHNAME + 1];
  // A null path is shown as an empty one.
  lstrcpyn(shown, path ? path : "", sizeof(shown));
  char text[400];
  wsprintf(text, format, shown);
  // The caption can stay in the shared buffer, since the format has already been used up.
  return KovUtilShowMessageBox(owner, text, GetResString(captionId ? captionId : a.titleId), flags,
                               0, 0, 0, 0);
}

}  // namespace

void CantOpenMessage(HWND owner, const char* name) {
  FormattedPathBox(owner, IDS_CANT_OPEN, name, 0, MB_ICONEXCLAMATION);
}

int PathMessageBox(UINT formatId, const char* path, UINT captionId, UINT flags) {
  HWND owner = GetActiveWindow();
  if (owner == 0) owner = App().frame;
  return FormattedPathBox(owner, formatId, path, captionId, flags);
}

int RunModalDialog(LPCSTR dialogTemplate, DLGPROC proc, HWND owner) {
  return DialogBox(App().instance, dialogTemplate, owner, proc);
}

// Reads blanks, one sign and digits, and stops at the first other character: " -12ab" gives -12.
// Null or text without digits gives 0.
int32_t ParseSignedNumber(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Accumulate wider than the result and clamp, so that a long number
  // never overflows.
  int64_t value = 0;
  // One more than the largest result, so that the smallest one survives: "-2147483648" comes out
  // whole, while "2147483648" is cut to 2147483647.
  constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return int32_t(value);
}

// Gives the window of the first match in list order, which is 0 if that view has none.
// FindViewByName minds case and gives the view itself.
HWND FindViewByNameNoCase(const char* path) {
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v->buffer && lstrcmpi(v->buffer->path, path) == 0) return v->window;
  return 0;
}

VIEWRECORD* FindViewByName(const char* path) {
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v->buffer && std::strcmp(v->buffer->path, path) == 0) return v;
  return nullptr;
}

VIEWRECORD* FindViewOfBuffer(const BUFFERRECORD* buffer) {
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v->buffer == buffer) return v;
  return nullptr;
}

void EnableAllWindows(BOOL enable) {
  EditorState& a = App();
  for (VIEWRECORD* v = a.viewList; v; v = v->next)
    if (v->window && IsWindow(v->window)) EnableWindow(v->window, enable);
  for (HWND w : {a.frame, a.mdiClient, a.statusBar, a.toolbar})
    if (w && IsWindow(w)) EnableWindow(w, enable);
}

int LockFile(BUFFERRECORD* buffer) {
  // A lock already held is given up first, so that a new name does not
  // leave the old file locked; when it cannot be closed it stays held.
  if (buffer->lockHandle > 0) {
    // A failed close keeps the handle, so the buffer still knows of the lock it holds.
    if (!UnlockFile(buffer)) return 0;
  }
  // The file is kept open for as long as the lock lasts; the exclusive open handle is the lock.
  HFILE h = KovKrnlFileOpen(buffer->path, OF_SHARE_EXCLUSIVE);
  if (h == HFILE_ERROR) {
    buffer->lockHandle = 0;
    return 0;
  }
  buffer->lockHandle = h;
  return 1;
}

// Succeeds when no lock is held, so callers need not ask first.
int UnlockFile(BUFFERRECORD* buffer) {
  if (buffer->lockHandle > 0) {
    if (_lclose(buffer->lockHandle) == HFILE_ERROR) return 0;
  }
  buffer->lockHandle = 0;
  return 1;
}

void MeasureFonts() {
  EditorState& a = App();
  HDC dc = GetDC(a.frame);
  // Without a device context the earlier measurements stay in force.
  if (dc == 0) return;
  TEXTMETRIC tm;
  HGDIOBJ old = SelectObject(dc, a.editorFont);
  // Cleared so that a failed measurement gives zeros and not whatever was on the stack.
  std::memset(&tm, 0, sizeof(tm));
  GetTextMetrics(dc, &tm);
  a.charWidth = tm.tmAveCharWidth;
  a.charHeight = tm.tmHeight;
  a.halfCharHeight = int16_t(tm.tmHeight / 2);
  SelectObject(dc, a.dialogFont);
  std::memset(&tm, 0, sizeof(tm));
  GetTextMetrics(dc, &tm);
  a.dialogCharWidth = tm.tmAveCharWidth;
  a.dialogCharHeight = tm.tmHeight;
  // Five thirds of the font height in whole pixels: 16 gives 80 / 3 = 26.
  a.statusBarHeight = int16_t(tm.tmHeight * 5 / 3);
  // The font found at the start goes back in, so that neither of ours is still selected when the
  // context is released.
  SelectObject(dc, old);
  ReleaseDC(a.frame, dc);
  // These come last, once the new sizes are stored.
  SetButtonSizes();
  RelayoutBars();
}

// The colours are copies and stay as read until the next call.
void RefreshSysColors() {
  EditorState& a = App();
  a.colorWindow = GetSysColor(COLOR_WINDOW);
  a.colorWindowText = GetSysColor(COLOR_WINDOWTEXT);
  a.colorHighlight = GetSysColor(COLOR_HIGHLIGHT);
  a.colorHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
}

void UpdateWindowTitles(BUFFERRECORD* buffer) {
  EditorState& a = App();
  char base[128];
  if (buffer->path[0]) {
    lstrcpyn(base, buffer->path, MAX_PATHNAME + 1);
  } else {
    char format[64];
    lstrcpyn(format, GetResString(IDS_UNTITLED), sizeof(format));
    wsprintf(base, format, int(buffer->untitledNumber));
  }
  char suffixFormat[32];
  lstrcpyn(suffixFormat, GetResString(IDS_VIEW_SUFFIX), sizeof(suffixFormat));
  // Counts the buffer's views in list order, so the numbers run from 1 without gaps and close up
  // when a view goes.
  int n = 0;
  for (VIEWRECORD* v = a.viewList; v; v = v->next) {
    if (v->buffer != buffer) continue;
    ++n;
    lstrcpyn(v->title, base, sizeof(v->title));
    // A lone view shows the name without a number, so a buffer's titles need redoing when it gains
    // or loses a view.
    if (buffer->viewCount > 1) {
      char suffix[32];
      wsprintf(suffix, suffixFormat, n);
      size_t len = std::strlen(v->title);
      // A suffix that does not fit is cut at the end of the title.
      lstrcpyn(v->title + len, suffix, int(sizeof(v->title) - len));
    }
    if (v->window) SendMessage(v->window, WM_SETTEXT, 0, LPARAM(v->title));
  }
}
