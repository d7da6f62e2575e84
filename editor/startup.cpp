// Editor start-up, command line, hand-off to a running copy, the message
// loop and shut-down.
#include <cstring>

#include "wbedit.h"

namespace {

// The library-check table: the names block stands in for the data segment
// the name offsets point into.
const char kLibraryNames[] = "KOVGUI7\0KOVKRNL7\0KOVUTIL7";
// The first number of each row is an offset into kLibraryNames: "KOVGUI7" and its NUL take 8
// bytes, and "KOVKRNL7" with its NUL takes 9 more, hence 0, 8 and 17. A changed name shifts the
// offsets after it.
const KOVLIBCHECK kLibraryChecks[3] = {
    {0, 60, 7, 0, 0, 52, 0, 0},
    {8, 76, 7, 0, 0, 52, 0, 0},
    {17, 0xFFFF, 7, 0, 0, 52, 0, 0},
};

// The letter after a switch character, in lower case (NUL for none).
char SwitchLetter(const char* token) {
  // AnsiLower works in place on a terminated string, so the single letter is wrapped in one.
  char letter[2] = {token[1], 0};
  AnsiLower(letter);
  return letter[0];
}

bool IsSwitch(const char* token, char letter) {
  // The token has to be the bare switch: "/p" and "-P" both match 'p', but "/pfile" does not.
  return (token[0] == '/' || token[0] == '-') && SwitchLetter(token) == letter && token[2] == 0;
}

// "Unable to open" for a name (OEM) from the command line.
void CantOpenOem(const char* name) {
  char shown[MAX_PATHNAME + 1];
  lstrcpyn(shown, name, sizeof(shown));
  OemToAnsi(shown, shown);
  CantOpenMessage(App().frame, shown);
}

void ChooseClassNames(EditorState& a) {
  // Print mode outranks BASIC mode. The frame, document and status names of a mode have
  // consecutive string ids, so that order must hold in the resources. RunEditor also looks for a
  // running copy by the frame name chosen here.
  UINT frame = a.printMode ? IDS_FRAME_PRINT : a.basicMode ? IDS_FRAME_BASIC : IDS_FRAME_PLAIN;
  lstrcpyn(a.frameClass, GetResString(frame), sizeof(a.frameClass));
  lstrcpyn(a.documentClass, GetResString(frame + 1), sizeof(a.documentClass));
  lstrcpyn(a.statusClass, GetResString(frame + 2), sizeof(a.statusClass));
}

bool RegisterOne(const WNDCLASS& wc, bool alreadyOursIsFine) {
  if (RegisterClass(&wc)) return true;
  WNDCLASS existing;
  // GetClassInfo serves only as a test that the class exists; what it fills in is dropped.
  return alreadyOursIsFine && GetClassInfo(wc.hInstance, wc.lpszClassName, &existing);
}

// Opens one name (OEM) from the command line.
void OpenCommandLineName(const char* name, bool checkOpen, HWND* first) {
  EditorState& a = App();
  char full[MAX_PATHNAME + 1];
  // A relative name is resolved against the current directory, which OpenMatches has set to the
  // token's own directory when it calls here.
  if (!KovKrnlFullPath(name, full, sizeof(full))) {
    CantOpenOem(name);
    return;
  }
  OemToAnsi(full, full);
  if (a.printMode) {
    if (OpenFileByName(full, 0, 0)) {
      // The window is noted before printing, so that the one closed is the one just opened even if
      // the current view changes meanwhile.
      HWND w = a.currentView ? a.currentView->window : 0;
      print();
      close_window(w);
    }
    return;
  }
  if (checkOpen) {
    HWND w = FindViewByNameNoCase(full);
    if (w) {
      BringWindowToTop(w);
      // After /r, a file that is already open is brought forward and reloaded only if the user
      // agrees. Without /r its view is merely updated.
      if (MessageBoxById(IDS_REPLACE_BUFFER, 0, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        RevertBuffer(w);
        UpdateView();
      }
      return;
    }
  } else if (VIEWRECORD* v = FindViewByName(full)) {
    VIEWRECORD* current = a.currentView;
    // The open file's view is made current just for the update, then the previous one is put back.
    SetCurrentView(v);
    UpdateView();
    SetCurrentView(current);
    return;
  }
  // Keeps the first window newly opened, for ProcessCommandLine to give the focus to. Files that
  // were already open have returned above and do not count.
  if (OpenFileByName(full, 0, 0) && *first == 0 && a.currentView) *first = a.currentView->window;
}

// Opens every file a wildcard token (OEM) matches, from the token's own
// directory; the current drive and directory are put back afterwards.
void OpenMatches(const char* token, bool checkOpen, HWND* first) {
  EditorState& a = App();
  char saved[MAX_PATHNAME + 1];
  bool haveSaved = KovKrnlGetCurrentDirectory(saved, sizeof(saved)) != 0;
  // As long as the token, so that a long directory part is never taken
  // for none (and the search run in the current directory).
  char dir[MAX_CMDLINE + 1];
  // The search returns bare names, so the token's directory has to be current while they are
  // opened. A token without a directory part searches where it is.
  if (DirectoryPart(token, dir, sizeof(dir)) > 0 && !ChangeDriveDir(dir)) {
    CantOpenOem(token);
    if (haveSaved) ChangeDriveDir(saved);
    return;
  }
  KOVFINDDATA find;
  int16_t h = KovKrnlFindFirst(FileNamePart(token), 0, &find);
  if (h != -1) {
    do {
      OpenCommandLineName(find.name, checkOpen, first);
      // The flag stays set here, so that the loop in ProcessCommandLine stops as well; that
      // function clears it.
      if (a.outOfMemory) break;
    } while (KovKrnlFindNext(h, &find));
    KovKrnlFindClose(h);
  }
  if (haveSaved) ChangeDriveDir(saved);
}

void GotoFromSwitch(const char* number) {
  EditorState& a = App();
  int32_t n = ParseSignedNumber(number);
  // The switch counts lines from 1 and GotoLineNumber from 0, so "/g12" passes 11. Zero and
  // negative numbers go to the first line.
  GotoLineNumber(n > 0 ? uint32_t(n - 1) : 0);
  VIEWRECORD* v = a.currentView;
  if (v == nullptr) return;
  v->dirty |= VIEW_REPAINT;
  v->placement = int16_t(-v->rows);
  UpdateView();
}

void ShutDown(EditorState& a) {
  if (a.basicMode) EndBasic();
  FreePrinterSetup();
  // The editor's windows must be gone by now, since a class that still has windows cannot be
  // unregistered.
  UnregisterEditorClasses();
  KovGuiDlg3dUnregister(a.instance);
  DestroyCustomizeIcons();
  if (a.dialogFont) DeleteObject(a.dialogFont);
  a.dialogFont = 0;
  FreeHistoryLists();
}

int RunEditor(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow) {
  EditorState& a = App();
  a.instance = hInstance;  // strings are needed for the first message already
  SetErrorMode(SEM_FAILCRITICALERRORS);
  if (KovKrnlCheckLibraryVersions(0, 3, kLibraryChecks, kLibraryNames, sizeof(kLibraryNames)) == -1)
    return 0;
  char cmdLine[MAX_CMDLINE + 1];
  lstrcpyn(cmdLine, lpCmdLine, sizeof(cmdLine));

  DWORD flags = GetWinFlags();
  // Refuses real mode, where neither flag is set, and Windows below major version 3, which is the
  // low byte of the low word.
  if (!(flags & (WF_STANDARD | WF_ENHANCED)) || LOBYTE(LOWORD(GetVersion())) < 3) {
    MessageBoxById(IDS_NEED_WINDOWS3, IDS_TITLE_PLAIN, MB_ICONEXCLAMATION);
    return 0;
  }
  a.helpFileMessage = RegisterWindowMessage(HELP_FILENAME_MESSAGE);

  if (cmdLine[0]) {
    char copy[MAX_CMDLINE + 1];
    // Splitting writes NULs into the text, so this look at the first token uses a copy and leaves
    // cmdLine whole for the hand-off and for ProcessCommandLine.
    std::memcpy(copy, cmdLine, sizeof(copy));
    char* tokens[1];
    if (SplitCommandLine(copy, tokens, 1) > 0) a.printMode = IsSwitch(tokens[0], 'p');
  }

  // The mode decides class names, icons, title and help file, so it is settled before
  // ChooseClassNames. If BASIC does not start, the editor goes on as the plain one.
  a.basicMode = 1;
  if (!StartBasic(0)) {
    a.basicMode = 0;
    // The title is not chosen yet: the plain title is the caption.
    MessageBoxById(IDS_BASIC_MISSING, IDS_TITLE_PLAIN, MB_ICONEXCLAMATION);
  }
  ChooseClassNames(a);

  if (hPrevInstance) {
    HWND other = FindWindow(a.frameClass, nullptr);
    if (other) {
      if (a.printMode) {
        MSG msg;
        // A print copy waits until the earlier frame of its class is gone. PeekMessage also yields
        // to other tasks, without which the earlier copy could not finish.
        while (FindWindow(a.frameClass, nullptr)) {
          if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
      } else {
        if (IsIconic(other))
          ShowWindow(other, SW_SHOWNORMAL);
        else
          SetActiveWindow(other);
        // SendMessage returns only after the other copy has handled the text, so the buffer on
        // this stack stays valid while it is read.
        SendMessage(other, UM_OPENCMDLINE, 0, LPARAM(cmdLine));
        if (a.basicMode) EndBasic();
        return 0;
      }
    }
  }

  // SetMessageQueue deletes the old queue before making the new one, so a failure leaves the task
  // with none and a smaller size has to be tried. This must come before any window is created.
  if (!SetMessageQueue(64) && !SetMessageQueue(32)) SetMessageQueue(16);
  KovGuiDlg3dRegister(hInstance);
  KovGuiDlg3dAutoSubclass(hInstance);
  KovGuiRegisterStatusBarClass();
  KovGuiRegisterButtonBarClass();
  KovGuiRegisterTunnelControls();

  // The way out for failures and for print mode from here on. It does not destroy the frame: a
  // caller that has one does so first, or its class could not be unregistered.
  auto quit = [&]() {
    if (a.basicMode) EndBasic();
    UnregisterEditorClasses();
    KovGuiDlg3dUnregister(hInstance);
    if (a.dialogFont) DeleteObject(a.dialogFont);
    a.dialogFont = 0;
    FreeHistoryLists();
    return 0;
  };
  if (!RegisterEditorClasses()) return quit();

  char module[MAX_PATHNAME + 48];
  int16_t len = GetModuleFileName(hInstance, module, sizeof(module));
  // A length that fills the buffer may mean a truncated path, so it is refused too.
  if (len <= 0 || size_t(len) >= sizeof(module)) return quit();
  module[len] = 0;
  char* lastSlash = std::strrchr(module, '\\');
  if (lastSlash == nullptr || size_t(lastSlash - module + 1) > MAX_PATHNAME) return quit();
  // Keeps the backslash, so that a file name can be appended directly. The length test above
  // counts it as well.
  lastSlash[1] = 0;
  OemToAnsi(module, module);
  lstrcpyn(a.programDir, module, sizeof(a.programDir));
  if (!AllocHistoryLists()) return quit();
  a.blinkTime = GetCaretBlinkTime();
  if (LoadString(hInstance, IDS_WORD_CHARS, a.wordChars, sizeof(a.wordChars)) <= 0) return quit();
  a.tokenHelpFile[0] = 0;

  // Comes before the frame is created, because its position and size are taken from the settings.
  ReadSettings();
  a.titleId = a.basicMode ? IDS_TITLE_BASIC : IDS_TITLE_PLAIN;
  lstrcpyn(a.helpFile, GetResString(a.basicMode ? IDS_HELP_BASIC : IDS_HELP_PLAIN),
           sizeof(a.helpFile));

  char title[128];
  lstrcpyn(title, GetResString(a.titleId), sizeof(title));
  const SETTINGSDATA& s = a.settings;
  a.frame = CreateWindow(a.frameClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, s.frameLeft,
                         s.frameTop, s.frameWidth, s.frameHeight, 0, 0, hInstance, nullptr);
  if (a.frame == 0) return quit();

  if (a.printMode) nCmdShow = SW_SHOWMINNOACTIVE;
  if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)
    a.startedMinimised = 1;
  // The saved maximised state applies only to a normal start; a minimised start or print mode
  // takes precedence.
  if (s.frameMaximised && nCmdShow == SW_SHOWNORMAL) nCmdShow = SW_SHOWMAXIMIZED;
  ShowWindow(a.frame, nCmdShow);
  UpdateWindow(a.frame);

  a.waitCursor = LoadCursor(0, IDC_WAIT);
  static const int kFonts[3] = {SYSTEM_FIXED_FONT, ANSI_FIXED_FONT, OEM_FIXED_FONT};
  // A screenFont of 3 or more falls back to the system fixed font instead of reading past the
  // table.
  a.editorFont = HFONT(GetStockObject(kFonts[s.screenFont < 3 ? s.screenFont : 0]));
  KovGuiGetDialogFont(a.frame, &a.dialogFont, 400, 8);
  MeasureFonts();
  a.autosaveTimer = SetTimer(a.frame, 1, 10000, nullptr);
  SetHandleCount(40);
  RefreshSysColors();

  RECT rc;
  GetClientRect(a.frame, &rc);
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = 0;
  // MDI children are numbered upwards from this id, so menu commands must stay clear of that
  // range.
  ccs.idFirstChild = 1300;
  char mdiClass[32];
  lstrcpyn(mdiClass, GetResString(IDS_MDICLIENT), sizeof(mdiClass));
  a.mdiClient =
      CreateWindow(mdiClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VISIBLE, 0,
                   0, rc.right - rc.left, rc.bottom - rc.top, a.frame, HMENU(1), hInstance, &ccs);
  if (a.mdiClient == 0) {
    DestroyWindow(a.frame);
    a.frame = 0;
    return quit();
  }
  InitCustomizePages();
  LoadMenus();

  if (cmdLine[0]) ProcessCommandLine(cmdLine);

  // The printing was done inside ProcessCommandLine, so a print copy ends without reaching the
  // message loop.
  if (a.printMode) {
    DestroyWindow(a.frame);
    a.frame = 0;
    return quit();
  }
  if (s.keyboardFile[0]) {
    char path[129];
    lstrcpyn(path, s.keyboardFile, sizeof(path));
    // Menus, accelerators and key names follow what the file set.
    if (ReadKeyboardFile(path, 0)) LoadMenus();
  }
  // The last session returns only if the command line opened nothing, and an untitled document is
  // made only if there is still none.
  if (a.documentCount == 0 && s.restoreSession) RestoreFiles();

  WPARAM quitCode = 0;
  bool loop = true;
  if (a.documentCount == 0) {
    if (!new_file())
      loop = false;
    else
      a.initialUntitled = 1;
  }
  if (loop) {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // The first step that takes a message ends its handling. Dialogs come before the
      // accelerators so that they get their own keys, and stale repeats are dropped before they
      // can trigger a command.
      if (a.modelessDialog && IsDialogMessage(a.modelessDialog, &msg)) continue;
      if (a.referenceDialog && IsDialogMessage(a.referenceDialog, &msg)) continue;
      if (IsStaleKeyRepeat(msg)) continue;
      if (a.accelerators && TranslateAccelerator(a.frame, a.accelerators, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    quitCode = msg.wParam;
  } else {
    // No loop ran: the frame goes now, while this task's state is still
    // there for its WM_DESTROY (which gives the blink time back).
    DestroyWindow(a.frame);
    a.frame = 0;
  }
  ShutDown(a);
  return quitCode;
}

}  // namespace

// Splits in place: tokens point into text, which must outlive them. Only blanks separate and
// quotes mean nothing, so a name containing a blank becomes two tokens. Once maxTokens is reached
// the rest is left unsplit.
int SplitCommandLine(char* text, char** tokens, int maxTokens) {
  int n = 0;
  char* p = text;
  while (*p && n < maxTokens) {
    while (*p == ' ') ++p;
    if (*p == 0) break;
    tokens[n++] = p;
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = 0;
  }
  return n;
}

bool IsStaleKeyRepeat(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Bit 30 tells that the key was already down, so a first press is never stale. A repeat is stale
  // if the key is up by now, which keeps queued repeats from running on after release.
  if ((uintptr_t(msg.lParam) & 0x40000000u) == 0) return false;
  return (GetAsyncKeyState(msg.wParam) & 0x8000) == 0;
}

void ProcessCommandLine(const char* text) {
  EditorState& a = App();
  // The text may lie in another task's memory: split a bounded copy.
  char line[MAX_CMDLINE + 1];
  lstrcpyn(line, text, sizeof(line));
  // Tokens need a blank between them, so this always suffices: 5 characters hold at most "a b c",
  // and 5 / 2 + 1 is 3.
  char* tokens[MAX_CMDLINE / 2 + 1];
  int count = SplitCommandLine(line, tokens, int(sizeof(tokens) / sizeof(tokens[0])));
  int i = 0;
  // The mode switch is skipped here because in print mode the loop takes every token as a file
  // name, even one that starts with a slash.
  if (count > 0 && (IsSwitch(tokens[0], 'p') || IsSwitch(tokens[0], 'b'))) i = 1;
  bool checkOpen = false;
  HWND first = 0;
  for (; i < count; ++i) {
    const char* t = tokens[i];
    if ((t[0] == '/' || t[0] == '-') && !a.printMode) {
      char letter = SwitchLetter(t);
      if (letter == 'g') {
        // Acts on the view current at this point, so the switch belongs after its file, with the
        // number joined on: "notes.txt /g12".
        if (a.currentView) GotoFromSwitch(t + 2);
      } else if (letter == 'r') {
        // Affects only the names that follow it.
        checkOpen = true;
      }
      continue;
    }
    char oem[MAX_CMDLINE + 1];
    AnsiToOem(t, oem);
    // A pattern that matches nothing is treated as a literal name.
    if (HasWildcards(oem) && FileMatches(oem))
      OpenMatches(oem, checkOpen, &first);
    else
      OpenCommandLineName(oem, checkOpen, &first);
    if (a.outOfMemory) break;
  }
  a.outOfMemory = 0;
  // The window may have been closed again while later names were handled.
  if (!a.printMode && first && IsWindow(first)) SetFocus(first);
  if (a.documentMaximised && a.toolbar) {
    InvalidateRect(a.toolbar, nullptr, TRUE);
    UpdateWindow(a.toolbar);
  }
}

LRESULT OnOpenCommandLine(LPARAM lParam) {
  ProcessCommandLine(reinterpret_cast<const char*>(lParam));
  return 0;
}

LRESULT OnTokenHelpFileName(LPARAM lParam) {
  EditorState& a = App();
  lstrcpyn(a.tokenHelpFile, reinterpret_cast<const char*>(lParam), sizeof(a.tokenHelpFile));
  return 0;
}

BOOL RegisterEditorClasses() {
  EditorState& a = App();
  WNDCLASS wc;
  // The structure is cleared before each class, so that no field carries over from the one before.
  std::memset(&wc, 0, sizeof(wc));
  wc.hInstance = a.instance;

  wc.lpfnWndProc = FrameWndProc;
  wc.hIcon = LoadIcon(a.instance, MAKEINTRESOURCE(a.basicMode ? IDI_FRAME_BASIC : IDI_FRAME_PLAIN));
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = a.frameClass;
  if (!RegisterOne(wc, false)) return FALSE;

  std::memset(&wc, 0, sizeof(wc));
  wc.hInstance = a.instance;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DocumentWndProc;
  wc.cbWndExtra = 4;
  wc.hIcon =
      LoadIcon(a.instance, MAKEINTRESOURCE(a.basicMode ? IDI_DOCUMENT_BASIC : IDI_DOCUMENT_PLAIN));
  wc.hCursor = LoadCursor(0, IDC_IBEAM);
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  wc.lpszClassName = a.documentClass;
  if (!RegisterOne(wc, false)) {
    // Each failure takes back the classes registered before it.
    UnregisterClass(a.frameClass, a.instance);
    return FALSE;
  }

  std::memset(&wc, 0, sizeof(wc));
  wc.hInstance = a.instance;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = StatusWndProc;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = a.statusClass;
  if (!RegisterOne(wc, false)) {
    UnregisterClass(a.frameClass, a.instance);
    UnregisterClass(a.documentClass, a.instance);
    return FALSE;
  }
  if (!a.basicMode) return TRUE;

  // These two are never unregistered: an earlier instance's registration
  // counts as success.
  char executeClass[32], macroClass[32];
  lstrcpyn(executeClass, GetResString(IDS_EXECUTE_CLASS), sizeof(executeClass));
  lstrcpyn(macroClass, GetResString(IDS_MACRO_CLASS), sizeof(macroClass));
  std::memset(&wc, 0, sizeof(wc));
  wc.hInstance = a.instance;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = executeClass;
  bool ok = RegisterOne(wc, true);
  if (ok) {
    std::memset(&wc, 0, sizeof(wc));
    wc.hInstance = a.instance;
    wc.lpfnWndProc = RecorderWndProc;
    wc.cbWndExtra = 2;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = macroClass;
    ok = RegisterOne(wc, true);
  }
  if (!ok) {
    UnregisterEditorClasses();
    return FALSE;
  }
  return TRUE;
}

void UnregisterEditorClasses() {
  EditorState& a = App();
  // Names not chosen yet are empty and skipped. A second call does no harm, because
  // UnregisterClass just fails for an unknown class; RunEditor relies on this when registration
  // fails.
  for (const char* name : {a.frameClass, a.documentClass, a.statusClass})
    if (name[0]) UnregisterClass(name, a.instance);
}

extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE hInstance,
                                                              HINSTANCE hPrevInstance,
                                                              LPSTR lpCmdLine, int nCmdShow) {
  // The state is reset before anything reads it and dropped only after RunEditor, whose shut-down
  // still uses it.
  App() = EditorState{};
  int result = RunEditor(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
  DropAppState();
  return result;
}
