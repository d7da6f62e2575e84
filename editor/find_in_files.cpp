// Find in files: the search dialog, the modeless progress window, the
// search over wildcard file masks and the list of found files.
//
// Files the reader refuses (binary, locked, unreadable) are passed over
// without a word. A file mask is searched from inside its own
// directory, so found names never resolve against another one; one whose
// directory cannot be entered is reported and finds nothing.
#include <cstdio>
#include <cstring>

#include "wbedit.h"

namespace {

// This counts the terminating zero, so the dialog limits typing to one character less. The mask
// copies and the directory buffer below use the same size.
constexpr int kOptionChars = sizeof(FINDFILESSTATE::pattern);
// A length below this limit fits in 16 bits and is read with a single `_lread`: 65535 bytes are
// taken whole, 65536 are not.
constexpr uint32_t kWholeFileLimit = 0x10000;

FINDFILESSTATE& State() { return App().findFiles; }

// Folds the ASCII letters alone: 'A' (65) becomes 'a' (97), while accented letters and bytes above
// 127 stay as they are. The search text goes through the same rule beforehand, so a comparison
// folds just the file's side.
uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// Makes `dir` (OEM) the current drive and directory.
bool ChangeToDirectory(const char* dir) {
  // The drive is changed first, since a directory change by itself does not select another drive.
  // Drives count from 0, so "c:" gives 'C' - 'A' = 2. If the directory then fails, the new drive
  // stays current; the search loop goes back to its home directory after each mask.
  if (dir[0] && dir[1] == ':') {
    char drive = dir[0] >= 'a' && dir[0] <= 'z' ? char(dir[0] - 32) : dir[0];
    if (KovKrnlSetCurrentDrive(int16_t(drive - 'A')) != 0) return false;
  }
  return KovKrnlSetCurrentDirectory(dir) == 0;
}

// ---- the dialog
void ShowCurrentDirectory(HWND dialog) {
  char dir[MAX_PATHNAME + 1];
  if (!KovKrnlGetCurrentDirectory(dir, sizeof(dir))) dir[0] = 0;
  // The directory arrives in the OEM set and the control shows ANSI. A failed query has left an
  // empty string, which clears the field.
  OemToAnsi(dir, dir);
  SetDlgItemText(dialog, IDC_FILES_CURDIR, dir);
}

// `dir` serves both ways: it carries the current directory in as the starting point and the chosen
// one back out. The choice becomes the current directory at once, and that is how the search
// learns where relative masks start.
void BrowseDirectory(HWND dialog) {
  char title[64], ok[32], cancel[32];
  lstrcpyn(title, GetResString(IDS_SELECT_DIRECTORY), sizeof(title));
  lstrcpyn(ok, GetResString(IDS_OK_BUTTON), sizeof(ok));
  lstrcpyn(cancel, GetResString(IDS_CANCEL_BUTTON), sizeof(cancel));
  char dir[kFoundPathBytes];
  if (!KovKrnlGetCurrentDirectory(dir, sizeof(dir))) dir[0] = 0;
  KOVBROWSEDIRINFO request{};
  request.size = 36;
  request.owner = dialog;
  request.title = title;
  request.directory = dir;
  request.directorySize = sizeof(dir);
  request.okText = ok;
  request.cancelText = cancel;
  request.helpContext = HELP_BROWSEDIR;
  if (!KovUtilBrowseDirectory(&request)) return;
  // The buffer is closed with a zero before it is used as a string, whatever length was written
  // into it.
  dir[sizeof(dir) - 1] = 0;
  ChangeToDirectory(dir);
  ShowCurrentDirectory(dialog);
}

// Collects the choices and does no searching. Pattern and mask go to the find-in-files state, and
// an empty pattern still ends with IDOK, because the caller reports it. A directory picked here is
// already in force, so Cancel does not take it back.
BOOL CALLBACK FindFilesProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  EditorState& a = App();
  FINDSTATE& f = a.find;
  FINDFILESSTATE& s = State();
  switch (msg) {
    case WM_INITDIALOG: {
      KovUtilHelpSetContext(HELP_FINDFILES, 0);
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, CB_LIMITTEXT, kOptionChars - 1, 0);
      SendDlgItemMessage(dialog, IDC_FILES_SPEC, CB_LIMITTEXT, kOptionChars - 1, 0);
      FillHistoryCombo(dialog, IDC_FIND_TEXT, a.history[2]);
      FillHistoryCombo(dialog, IDC_FILES_SPEC, a.history[4]);
      char text[kOptionChars];
      // The text offered is the marked text of one line, else the last search text, else the
      // newest history entry. In the last case the entry is copied into `f.searchText` itself, so
      // it stays there even after Cancel.
      if (!MarkedLineText(text, sizeof(text))) {
        if (f.searchText[0] == 0 && a.history[2])
          lstrcpyn(f.searchText, HistoryEntry(a.history[2], 0), sizeof(f.searchText));
        lstrcpyn(text, f.searchText, sizeof(text));
      }
      SetDlgItemText(dialog, IDC_FIND_TEXT, text);
      const char* mask = a.history[4] ? HistoryEntry(a.history[4], 0) : "";
      SetDlgItemText(dialog, IDC_FILES_SPEC, mask[0] ? mask : "*.txt");
      ShowCurrentDirectory(dialog);
      // The boxes start from the options kept for this dialog, not from those of Find, which may
      // have changed since.
      CheckDlgButton(dialog, IDC_FILES_CASE, f.filesMatchCase ? 1 : 0);
      CheckDlgButton(dialog, IDC_FILES_PATTERNS, f.filesPatterns ? 1 : 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (wParam) {
        case IDOK:
          GetDlgItemText(dialog, IDC_FIND_TEXT, s.pattern, sizeof(s.pattern));
          GetDlgItemText(dialog, IDC_FILES_SPEC, s.mask, sizeof(s.mask));
          if (s.mask[0]) AddHistoryEntry(a.history[4], s.mask);
          // The options are stored twice: as the ones this dialog shows next time and as the live
          // ones the search reads.
          f.filesMatchCase = f.matchCase = IsDlgButtonChecked(dialog, IDC_FILES_CASE) ? 1 : 0;
          f.filesPatterns = f.patterns = IsDlgButtonChecked(dialog, IDC_FILES_PATTERNS) ? 1 : 0;
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_FILES_DIRECTORY:
          BrowseDirectory(dialog);
          return TRUE;
        case IDC_FIND_HELP:
          KovUtilHelpShowContext(dialog, HELP_FINDFILES);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// ---- the progress window
void ShowShortened(HWND dialog, int control, const char* path) {
  // The path is shortened to the pixel width of the field. The field's own font must be selected
  // first, or the text would be measured with the default font of the device context and could
  // come out too long or too short.
  HWND field = GetDlgItem(dialog, control);
  if (field == 0) return;
  RECT r;
  GetClientRect(field, &r);
  HDC dc = GetDC(field);
  HFONT font = HFONT(SendMessage(field, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  char text[MAX_PATHNAME * 2];
  ShortenPath(dc, path, r.right - r.left, text, sizeof(text));
  // The context gets its former font back before it is released.
  if (old) SelectObject(dc, old);
  ReleaseDC(field, dc);
  SetWindowText(field, text);
}

// Setting `stop` is what ends the search: `PumpProgress` sees it once the message has been
// handled. The stored handles are cleared before the window is destroyed, so the search does not
// send to a dead window.
void CloseProgress(HWND dialog) {
  EditorState& a = App();
  FINDFILESSTATE& s = State();
  s.stop = true;
  if (s.progress == dialog) s.progress = 0;
  if (a.modelessDialog == dialog) a.modelessDialog = 0;
  DestroyWindow(dialog);
}

// The two WM_FILES messages come from `SearchSpec` with a path in `lParam`. They are sent, not
// posted, so the pointer to its local buffer is still good while they are handled.
BOOL CALLBACK ProgressProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  FINDFILESSTATE& s = State();
  switch (msg) {
    case WM_INITDIALOG: {
      RECT frame, own;
      GetWindowRect(App().frame, &frame);
      GetWindowRect(dialog, &own);
      // Centred over the frame: with a frame from 100 to 740 and a window 240 wide, x is 100 +
      // (640 - 240) / 2 = 300.
      int x = frame.left + ((frame.right - frame.left) - (own.right - own.left)) / 2;
      int y = frame.top + ((frame.bottom - frame.top) - (own.bottom - own.top)) / 2;
      SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return TRUE;
    }
    case WM_FILES_SEARCHING:
      ShowShortened(dialog, IDC_PROGRESS_FILE, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_FILES_FOUND:
      // The label is set with the first match of a window; `OpenProgress` resets the flag for the
      // next one.
      if (!s.foundShown) {
        SetDlgItemText(dialog, IDC_PROGRESS_FOUNDLABEL, GetResString(IDS_FOUND_PATTERN_IN));
        s.foundShown = true;
      }
      ShowShortened(dialog, IDC_PROGRESS_FOUND, reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDCANCEL) {
        CloseProgress(dialog);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      CloseProgress(dialog);
      return TRUE;
  }
  return FALSE;
}

// Called for each candidate file, but it creates the window just for the first, so a search whose
// masks fit no file shows none. If the window cannot be created the search goes on without it, and
// the next file tries again.
void OpenProgress() {
  EditorState& a = App();
  FINDFILESSTATE& s = State();
  if (s.progress && IsWindow(s.progress)) return;
  HWND owner = a.currentView && a.currentView->window ? a.currentView->window : a.frame;
  s.foundShown = false;
  s.progress = CreateDialog(a.instance, MAKEINTRESOURCE(IDD_FINDPROGRESS), owner, ProgressProc);
  if (s.progress == 0) return;
  a.modelessDialog = s.progress;
  ShowWindow(s.progress, SW_SHOWNORMAL);
}

// Lets the progress window work; false once its Cancel was pressed.
bool PumpProgress() {
  // Runs between files, so a Cancel takes effect after the file being searched. `stop` is tested
  // before the next message is fetched, which leaves later messages in the queue once the window
  // has been closed.
  FINDFILESSTATE& s = State();
  MSG m;
  while (!s.stop && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    // PeekMessage has taken the quit message off the queue. It is posted again so that the main
    // message loop still receives it, and the search ends.
    if (m.message == WM_QUIT) {
      PostQuitMessage(int(m.wParam));
      s.stop = true;
      break;
    }
    // A message handled here as dialog input must not be dispatched a second time. The handle is
    // tested on each round because a message may have closed the window.
    if (s.progress && IsDialogMessage(s.progress, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return !s.stop;
}

// ---- searching one file
// Case kept and no patterns, a short file (open in `h`, `length` bytes):
// the text as a zero-terminated string, so only up to the file's first
// zero byte.
bool WholeFileContains(HFILE h, uint32_t length, const char* text) {
  // The caller moved to the end of the file to measure it, so reading has to start with a seek
  // back.
  if (_llseek(h, 0, 0) != 0) return false;
  // One byte more than the file, for the zero that `strstr` needs. An empty file therefore still
  // gets a block of one byte.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, DWORD(length) + 1);
  auto* data = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
  bool found = false;
  // A short read counts as no match, as does a failed allocation.
  if (data && _lread(h, data, UINT(length)) == UINT(length)) {
    data[length] = 0;
    found = std::strstr(data, text) != nullptr;
  }
  // Each step is undone just if it succeeded, and the lock is released before the block is freed.
  if (data) GlobalUnlock(block);
  if (block) GlobalFree(block);
  return found;
}

// `text` must hold at least one character and be folded already when case does not matter. The
// line is measured by `textLength`, so no terminating zero is needed and zero bytes inside it do
// no harm.
bool LineContains(const LINERECORD* line, const char* text, size_t n, bool matchCase) {
  // Must come before the subtraction below, which is unsigned and would wrap to a huge value for a
  // short line.
  if (line->textLength < n) return false;
  const auto* t = reinterpret_cast<const uint8_t*>(line->text);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  // The last column where the text still fits: 10 characters and a text of 4 give 6, so columns 0
  // to 6 are tried.
  size_t last = line->textLength - n;
  for (size_t c = 0; c <= last; ++c) {
    if ((matchCase ? t[c] : Fold(t[c])) != p[0]) continue;
    size_t k = 1;
    while (k < n && (matchCase ? t[c + k] : Fold(t[c + k])) == p[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

// A plain search with case kept looks through the raw bytes of a short file; the rest is read into
// a temporary buffer and searched line by line. `f.prepared` and, for patterns, `s.code` must have
// been set up before.
bool FileContains(const char* path) {
  FINDFILESSTATE& s = State();
  const FINDSTATE& f = App().find;
  bool matchCase = f.matchCase != 0;
  if (matchCase && !f.patterns) {
    // A file of 64 KB or more goes through the reader below.
    HFILE h = _lopen(path, OF_READ);
    if (h == HFILE_ERROR) return false;
    // Seeking to the end (origin 2) returns the file's length. A negative result is an error and
    // sends the file to the reader.
    LONG length = _llseek(h, 0, 2);
    bool whole = length >= 0 && uint32_t(length) < kWholeFileLimit;
    bool found = whole && WholeFileContains(h, uint32_t(length), f.searchText);
    _lclose(h);
    // The result is final just for a file taken whole. The handle is already closed here, before
    // the path is read a second way.
    if (whole) return found;
  }
  BUFFERRECORD* b = AllocBuffer();
  if (b == nullptr) return false;
  InitBuffer(b);
  bool found = false;
  if (ReadFileQuietly(b, path)) {
    size_t n = std::strlen(f.prepared);
    // One match is enough, so the walk stops at the first line that has one.
    for (LINERECORD* line = b->firstLine; line && !found; line = line->next) {
      if (f.patterns) {
        uint16_t start = 0;
        found = SearchTextForward(s.code, line->text, line->textLength, 0, matchCase,
                                  line->next == nullptr, &start) >= 0;
      } else {
        // `LineContains` reads the first character of the text, so an empty one must not reach it.
        found = n > 0 && LineContains(line, f.prepared, n, matchCase);
      }
    }
  }
  // The buffer lives for this one file and is released whether or not the reading worked.
  FreeBuffer(b);
  FreeBufferBlock(b);
  return found;
}

// ---- the search over the file masks
bool AlreadyFound(const char* path) {
  // Overlapping masks such as "*.txt a*.*" would otherwise list "a.txt" twice. The comparison is
  // exact, so `path` must already be in lower case and ANSI like the stored entries.
  const FOUNDLIST& l = State().list;
  for (uint16_t k = 0; k < l.found; ++k)
    if (std::strcmp(l.entries[k].path, path) == 0) return true;
  return false;
}

// Enters the directory part of `mask` (OEM), if any; the name part is
// left in `*name`. False when the directory cannot be entered.
bool EnterSpecDirectory(const char* mask, const char** name) {
  // For "C:\SUB\*.TXT" the last separator is at index 6, so n is 7, "C:\SUB\" is cut to "C:\SUB",
  // and the name is "*.TXT". For "C:*.TXT" n is 2 and "C:" is kept as it is.
  const char* last = nullptr;
  for (const char* p = mask; *p; ++p)
    if (*p == '\\' || *p == ':') last = p;
  *name = mask;
  if (last == nullptr) return true;
  *name = last + 1;
  char dir[kOptionChars];
  size_t n = size_t(last - mask) + 1;
  if (n >= sizeof(dir)) return false;
  std::memcpy(dir, mask, n);
  dir[n] = 0;
  // "X:\" and "\" stay roots; "X:\SUB\" loses its last backslash.
  bool root = n == 1 || (n == 3 && dir[1] == ':') || dir[n - 1] == ':';
  if (!root) dir[n - 1] = 0;
  return ChangeToDirectory(dir);
}

// Searches the files of one file mask; false to stop the search
// (cancelled, or a 129th match).
bool SearchSpec(const char* mask, bool* overflow) {
  // Leaves the mask's directory current; the caller goes back. A directory that cannot be entered
  // or a mask that fits no file returns true, so the following masks are still tried.
  FINDFILESSTATE& s = State();
  const char* name = nullptr;
  if (!EnterSpecDirectory(mask, &name)) {
    char ansi[kOptionChars];
    lstrcpyn(ansi, mask, sizeof(ansi));
    // The mask was turned into OEM for the file calls and is turned back for the message.
    OemToAnsi(ansi, ansi);
    PathMessageBox(IDS_NO_DIRECTORY, ansi, IDS_FINDFILES_CAPTION, MB_ICONEXCLAMATION);
    return true;
  }
  KOVFINDDATA fd{};
  int16_t handle = KovKrnlFindFirst(name, 0, &fd);
  if (handle < 0) return true;
  bool go = true;
  do {
    fd.name[sizeof(fd.name) - 1] = 0;
    char path[MAX_PATHNAME * 2];
    // A name that does not fit an entry whole is passed over, never cut.
    if (!KovKrnlFullPath(fd.name, path, int16_t(sizeof(path)))) continue;
    // Converted first, because AnsiLower expects ANSI text. The common lower-case form makes
    // duplicates compare equal.
    OemToAnsi(path, path);
    AnsiLower(path);
    // `continue` goes to the loop condition, so the next file is fetched and not the same one
    // again.
    if (std::strlen(path) >= size_t(kFoundPathBytes) || AlreadyFound(path)) continue;
    OpenProgress();
    if (s.progress) SendMessage(s.progress, WM_FILES_SEARCHING, 0, LPARAM(path));
    if (FileContains(path)) {
      // A full list is not yet an overflow. The search goes on and stops just when one more file
      // matches.
      if (s.list.found >= kFoundFiles) {
        *overflow = true;
        go = false;
        break;
      }
      FOUNDFILE& e = s.list.entries[s.list.found++];
      lstrcpyn(e.path, path, sizeof(e.path));
      // Entries are reused from one search to the next, so the old mark has to be cleared.
      e.opened = 0;
      if (s.progress) SendMessage(s.progress, WM_FILES_FOUND, 0, LPARAM(path));
    }
    if (!PumpProgress()) {
      go = false;
      break;
    }
  } while (KovKrnlFindNext(handle, &fd));
  // The breaks above lead here too, so the find handle is closed after a cancel or an overflow as
  // well.
  KovKrnlFindClose(handle);
  return go;
}

// The block is allocated once and stays locked: later searches find `entries` set and reuse it. If
// locking fails, the block is freed and its handle zeroed, so the next call starts afresh.
bool AllocateList() {
  FINDFILESSTATE& s = State();
  if (s.list.entries) return true;
  s.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(FOUNDFILE) * kFoundFiles);
  s.list.entries = s.block ? static_cast<FOUNDFILE*>(GlobalLock(s.block)) : nullptr;
  if (s.list.entries == nullptr) {
    if (s.block) GlobalFree(s.block);
    s.block = 0;
    return false;
  }
  return true;
}

// ---- the list
BOOL CALLBACK ListFoundProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Files already opened are left out, so a row's position is not its index in the array. Each row
  // carries that index as item data: if entry 1 of three is opened, the row for entry 2 still
  // yields 2.
  FINDFILESSTATE& s = State();
  switch (msg) {
    case WM_INITDIALOG: {
      KovUtilHelpSetContext(HELP_FINDFILES, 0);
      SetDlgItemText(dialog, IDC_LIST_PATTERN, s.pattern);
      SetDlgItemText(dialog, IDC_LIST_FILTER, s.mask);
      for (uint16_t k = 0; k < s.list.found; ++k) {
        if (s.list.entries[k].opened) continue;
        LRESULT at = SendDlgItemMessage(dialog, IDC_LIST_FILES, LB_ADDSTRING, 0,
                                        LPARAM(s.list.entries[k].path));
        if (at >= 0) SendDlgItemMessage(dialog, IDC_LIST_FILES, LB_SETITEMDATA, WPARAM(at), k);
      }
      SendDlgItemMessage(dialog, IDC_LIST_FILES, LB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND:
      // The control id is the whole of `wParam` and the notification is in the high word of
      // `lParam`, the 16-bit layout of WM_COMMAND.
      if (wParam == IDOK || (wParam == IDC_LIST_FILES && HIWORD(lParam) == LBN_DBLCLK)) {
        LRESULT at = SendDlgItemMessage(dialog, IDC_LIST_FILES, LB_GETCURSEL, 0, 0);
        // Without a selected row the dialog stays open.
        if (at < 0) return TRUE;
        s.chosen =
            uint16_t(SendDlgItemMessage(dialog, IDC_LIST_FILES, LB_GETITEMDATA, WPARAM(at), 0));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (wParam == IDC_FIND_HELP) {
        KovUtilHelpShowContext(dialog, HELP_FINDFILES);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The find-in-files options become the live find state.
void UseFilesOptions() {
  // Runs before the search and again before a listed file is shown, since Find may have put other
  // text and options there in between.
  FINDFILESSTATE& s = State();
  FINDSTATE& f = App().find;
  lstrcpyn(f.searchText, s.pattern, sizeof(f.searchText));
  f.matchCase = f.filesMatchCase;
  f.patterns = f.filesPatterns;
}

}  // namespace

const FOUNDLIST& FoundFiles() { return State().list; }

int find_files_containing() {
  EditorState& a = App();
  FINDFILESSTATE& s = State();
  FINDSTATE& f = a.find;
  CloseModelessDialog();
  // Done before the dialog, so that a lack of memory shows before anything has been typed.
  if (!AllocateList()) {
    OutOfMemoryMessage();
    return 0;
  }
  if (RunModalDialog(MAKEINTRESOURCE(IDD_FINDFILES), FindFilesProc, a.frame) != IDOK) return 0;
  if (s.pattern[0] == 0) {
    MessageBoxById(IDS_NO_PATTERN, IDS_FINDFILES_CAPTION, MB_ICONEXCLAMATION);
    return 0;
  }
  AddHistoryEntry(a.history[2], s.pattern);
  UseFilesOptions();
  // The compiled pattern lives on this stack frame. `s.code` points to it just for the search and
  // is cleared afterwards.
  PATTERNCODE code;
  if (f.patterns && !CompilePattern(f.searchText, &code)) {
    BadPatternMessage();
    return 0;
  }
  s.code = &code;
  // The plain text folded once, by the rule Find uses.
  lstrcpyn(f.prepared, f.searchText, sizeof(f.prepared));
  if (!f.matchCase)
    for (char* p = f.prepared; *p; ++p) *p = char(Fold(uint8_t(*p)));

  // From here on the previous result is gone, even if this search is cancelled.
  s.list.found = 0;
  s.list.opened = 0;
  s.stop = false;
  bool overflow = false;
  {
    WaitCursor wait;
    // `PumpProgress` dispatches messages during the search, so the windows are disabled first to
    // keep commands and typing out of it.
    EnableAllWindows(FALSE);
    char home[MAX_PATHNAME + 1];
    if (!KovKrnlGetCurrentDirectory(home, sizeof(home))) home[0] = 0;
    char masks[kOptionChars];
    lstrcpyn(masks, s.mask, sizeof(masks));
    // The file calls take OEM names. `s.mask` itself stays ANSI for the list dialog.
    AnsiToOem(masks, masks);
    for (char* p = masks; *p;) {
      while (*p == ' ') ++p;
      if (*p == 0) break;
      char* end = p;
      while (*end && *end != ' ') ++end;
      // Noted before the zero is written over the space. After the last mask, `end + 1` would lie
      // beyond the string, so the loop must stop there.
      bool last = *end == 0;
      *end = 0;
      bool go = SearchSpec(p, &overflow);
      // The next mask may be relative and has to start from the home directory again.
      if (home[0]) ChangeToDirectory(home);
      if (!go || last) break;
      p = end + 1;
    }
    if (home[0]) ChangeToDirectory(home);
    // Enabled before the progress window is destroyed; with the other windows disabled, Windows
    // could activate another program.
    EnableAllWindows(TRUE);
    if (s.progress) CloseModelessDialog();
    s.progress = 0;
  }
  s.code = nullptr;
  if (overflow) {
    char text[160];
    std::snprintf(text, sizeof(text), GetResString(IDS_TOO_MANY_FOUND), kFoundFiles);
    char caption[64];
    lstrcpyn(caption, GetResString(IDS_FINDFILES_CAPTION), sizeof(caption));
    KovUtilShowMessageBox(a.frame, text, caption, MB_ICONEXCLAMATION | MB_OK, 0, 0, 0, 0);
  }
  // Also reached after a cancel or an overflow, so the files found until then are offered.
  return list_files_containing();
}

int list_files_containing() {
  EditorState& a = App();
  FINDFILESSTATE& s = State();
  // The order matters: without any match both counts are 0, and the last test alone would claim
  // that all files had been opened.
  UINT problem = s.pattern[0] == 0               ? IDS_NO_PATTERN
                 : s.list.found == 0             ? IDS_PATTERN_NOT_FOUND
                 : s.list.opened >= s.list.found ? IDS_ALL_OPENED
                                                 : 0;
  if (problem) {
    MessageBoxById(problem, IDS_LISTFOUND_CAPTION, MB_ICONEXCLAMATION);
    return 0;
  }
  if (RunModalDialog(MAKEINTRESOURCE(IDD_LISTFOUND), ListFoundProc, a.frame) != IDOK) return 0;
  if (s.chosen >= s.list.found) return 0;
  FOUNDFILE& e = s.list.entries[s.chosen];
  // If the file gets no window, its entry stays unopened and is offered again next time.
  if (WindowFor(e.path) == 0) return 0;
  if (!e.opened) {
    e.opened = 1;
    ++s.list.opened;
  }
  VIEWRECORD* v = a.currentView;
  if (v == nullptr || v->buffer == nullptr) return 0;
  DropBlock(v);
  // The search starts at the top of the file, so it shows the first occurrence.
  v->cursorLine = v->buffer->firstLine;
  v->cursorColumn = 0;
  UseFilesOptions();
  int found = SearchFromCursor(false);
  if (found < 0) BadPatternMessage();
  v->dirty |= VIEW_SHOWCURSOR | VIEW_REPAINT;
  UpdateView();
  return 1;
}
