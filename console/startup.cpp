// Console start-up: the counted initialisation and termination exports,
// the console block on the frame and its lock, frame creation, the start-up
// sequence and the message loop, and the exports that find a console.
#include <cstring>

#include "console.h"
#include "kovchrt7.h"
#include "kovgui7.h"
#include "kovnet7.h"
#include "kovutil7.h"
#include "qautil.h"

namespace {

// The frame class is registered first, and if that fails FALSE is returned before the chart class
// is tried. Both classes carry CS_GLOBALCLASS, so other modules in the process can create these
// windows without passing this library's instance. The frame's NULL_BRUSH means that Windows
// paints no background for it.
BOOL RegisterConsoleClasses() {
  WNDCLASS frame = {};
  frame.style = CS_GLOBALCLASS;
  frame.lpfnWndProc = QCONFRAMEWNDPROC;
  frame.hInstance = qconLibrary.instance;
  frame.hIcon = LoadIcon(qconLibrary.instance, QCON_ICON_NAME);
  frame.hCursor = LoadCursor(0, IDC_ARROW);
  frame.hbrBackground = (HBRUSH)GetStockObject(NULL_BRUSH);
  frame.lpszMenuName = QCON_MENU_NAME;
  frame.lpszClassName = QCON_FRAME_CLASS;
  if (!RegisterClass(&frame)) return FALSE;

  WNDCLASS chart = {};
  chart.style = CS_GLOBALCLASS;
  chart.lpfnWndProc = QCHART_MDIWNDPROC;
  chart.hInstance = qconLibrary.instance;
  chart.hCursor = LoadCursor(0, IDC_ARROW);
  chart.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
  chart.lpszClassName = QCON_CHART_CLASS;
  RegisterClass(&chart);
  return TRUE;
}

void ShowConsoleBox(HWND console, WORD caption, WORD text) {
  MessageBeep(MB_ICONHAND);
  KovUtilFormatMessageBox(qconLibrary.instance, console, IDS_QCON_FORMAT_R, caption, MB_ICONHAND,
                          int(text));
}

}  // namespace

// ---- library initialisation ---------------------------------------------------------

int16_t QCON_APIINIT() {
  // Only the step from 0 to 1 registers the classes and adds the atoms. After two calls here the
  // first QCON_APIDONE brings the count from 2 to 1 and leaves everything standing; the second one
  // tears it down.
  if (qconLibrary.apiInitCount == 0) {
    RegisterConsoleClasses();
    qconLibrary.clientAtom = GlobalAddAtom(QCON_PROP_CLIENT);
    qconLibrary.blockAtom = GlobalAddAtom(QCON_PROP_BLOCK);
  }
  ++qconLibrary.apiInitCount;
  return 0;
}

int16_t QCON_APIDONE() {
  // A call without a matching QCON_APIINIT is turned away with -1, so the count can't drop below
  // zero.
  if (qconLibrary.apiInitCount == 0) return -1;
  if (--qconLibrary.apiInitCount == 0) {
    GlobalDeleteAtom(qconLibrary.blockAtom);
    GlobalDeleteAtom(qconLibrary.clientAtom);
    qconLibrary.blockAtom = qconLibrary.clientAtom = 0;
    UnregisterClass(QCON_FRAME_CLASS, qconLibrary.instance);
    UnregisterClass(QCON_CHART_CLASS, qconLibrary.instance);
    CLEANUP();
  }
  return 0;
}

// Not counted: every call repeats the registrations and the utility start.
int16_t QCON_CONSOLEAPIINIT() {
  KovGuiRegisterControls();
  REGISTERFORDIALOGS(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&CHARTDIALOGCALLBACK)),
                     4);
  QAutilInit(qconLibrary.instance);
  // The menu is loaded once and kept, so repeated calls don't pile up menu handles.
  // QCON_CONSOLEAPIDONE sets the handle back to 0, which lets a later call load it again.
  if (!qconLibrary.chartMenu)
    qconLibrary.chartMenu = LoadMenu(qconLibrary.instance, QCON_CHARTMENU_NAME);
  return 0;
}

int16_t QCON_CONSOLEAPIDONE() {
  UNREGISTERFORDIALOGS();
  KovGuiUnregisterControls();
  if (qconLibrary.chartMenu) DestroyMenu(qconLibrary.chartMenu);
  qconLibrary.chartMenu = 0;
  QAutilDone();
  return 0;
}

int16_t QCON_NETWORKAPIINIT(HWND console) {
  if (qconLibrary.networkInitCount == 0) {
    char dataDir[QCON_DIRBUFFER_SIZE] = "";
    // If the directory can't be found the buffer is reset, so that KovNetStartup gets an empty
    // string and not whatever the failed call left there.
    if (QCON_GETCOMMONDIREX(console, sizeof dataDir, dataDir, 0, 0) != 0) dataDir[0] = '\0';
    KovNetStartup(0, 0, 0, 0, 0, dataDir);
  }
  ++qconLibrary.networkInitCount;
  return 0;
}

int16_t QCON_NETWORKAPIDONE() {
  if (qconLibrary.networkInitCount == 0) return -1;
  if (--qconLibrary.networkInitCount == 0) KovNetShutdown(0);
  return 0;
}

// ---- the frame ------------------------------------------------------------------------

HWND QCON_CONSOLECREATE(LPCSTR caption, DWORD style, WORD launchFlag) {
  qconLibrary.modelessDialog = 0;
  // The parameters can live on the stack because CreateWindow delivers WM_CREATE before it
  // returns. A window procedure that wants them later has to copy them, not keep the pointer.
  QCONCREATEPARAMS params = {launchFlag, style, caption};
  return CreateWindow(QCON_FRAME_CLASS, caption, style | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                      qconLibrary.instance, &params);
}

WORD QCON_CONSOLEMESSAGELOOP(HWND console) {
  QCON_QNLSORT(console);
  QCON_BBLOADBUTTONBAR(console);
  QCON_MENULOADMENUS(console);
  QCON_EXTLOAD(console);
  HACCEL accelerators = LoadAccelerators(qconLibrary.instance, MAKEINTRESOURCE(QCON_ACCELERATORS));
  QCON_HELPSETCONTEXT(nullptr, nullptr, console, QCON_HELPID_CONSOLE, 0);

  char directory[QCON_DIRBUFFER_SIZE];
  QCON_DIRGETCONSOLE(sizeof directory, directory, 0, 0);
  QCON_CFGSETCONFIGFILE(console, directory);

  // Any result but 1 counts as refused. WM_CLOSE is posted, not sent, so the window is only hidden
  // here, the rest of the start-up still runs, and the close is handled once the loop below
  // fetches it.
  if (QCON_AUTHENTICATETOSITE(console) != 1) {
    ShowWindow(console, SW_HIDE);
    PostMessage(console, WM_CLOSE, 0, 0);
  }
  if (WNetGetCaps(WNNC_NET_TYPE) == 0)
    ShowConsoleBox(console, IDS_QCON_WARNING, IDS_QCON_NONETWORK);
  char dataDir[QCON_DIRBUFFER_SIZE];
  // The visibility test keeps this error from a console that was just hidden for failed
  // authentication, so this check has to stay after that one.
  if (QCON_GETCOMMONDIREX(console, sizeof dataDir, dataDir, 0, 0) != 0 &&
      IsWindowVisible(console)) {
    ShowConsoleBox(console, IDS_QCON_FATALERROR, IDS_QCON_NODATADIR);
    PostMessage(console, WM_COMMAND, QCON_IDM_CONFIGCONSOLE, 0);
  }

  MSG msg = {};
  while (GetMessage(&msg, 0, 0, 0)) {
    // The handle is read again for each message, as dialogs come and go while the loop runs. The
    // dialog gets the message before the accelerators do, so a key it uses doesn't also start a
    // console command.
    HWND dialog = qconLibrary.modelessDialog;
    if (dialog && IsWindow(dialog) && IsDialogMessage(dialog, &msg)) continue;
    if (accelerators && TranslateAccelerator(console, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (qconLibrary.msgLaunchTermination)
    PostMessage(HWND_BROADCAST, qconLibrary.msgLaunchTermination, 0, 0);
  return msg.wParam;
}

// ---- the console block ---------------------------------------------------------------

int16_t QCON_PROPCREATE(HWND console) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(CONSOLEBLOCK));
  if (!block) return -1;
  // The property becomes the owner of the block, so the handle is freed here if it can't be
  // attached; nothing else would know of it.
  if (!SetProp(console, QCON_PROP_BLOCK, block)) {
    GlobalFree(block);
    return -1;
  }
  return 0;
}

int16_t QCON_PROPDESTROY(HWND console) {
  // Taking the property off first makes any later QCON_PROPLOCK on this window return null. The
  // module table is freed next, while the block that holds its handle is still locked, and the
  // block itself goes last.
  HGLOBAL block = RemoveProp(console, QCON_PROP_BLOCK);
  if (!block) return -1;
  if (auto* b = static_cast<CONSOLEBLOCK*>(GlobalLock(block))) {
    QNL_FREE(b->moduleTable);
    b->moduleTable = 0;
    b->moduleCount = 0;
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return 0;
}

// The handle is written even when no block exists, and is then 0. A non-null result leaves the
// block locked until QCON_PROPUNLOCK is called with that handle.
CONSOLEBLOCK* QCON_PROPLOCK(HWND console, HGLOBAL* handle) {
  HGLOBAL block = console ? GetProp(console, QCON_PROP_BLOCK) : 0;
  if (handle) *handle = block;
  if (!block) return nullptr;
  return static_cast<CONSOLEBLOCK*>(GlobalLock(block));
}

BOOL QCON_PROPUNLOCK(HGLOBAL handle) { return GlobalUnlock(handle); }

// A result of 0 can mean that no flag is set or that the window has no block.
DWORD QCON_PROPGETFLAGS(HWND console) {
  ConsoleLock block(console);
  return block ? block->flags : 0;
}

void QCON_PROPSETFLAGS(HWND console, DWORD flags) {
  ConsoleLock block(console);
  if (block) block->flags = flags;
}

// ---- finding a console ---------------------------------------------------------------

HWND QCON_CONSOLEFROMCHILD(HWND window) {
  // GetParent gives the owner of a popup as well as the parent of a child, so the walk also climbs
  // out of owned dialogs. It ends at the topmost window, which isn't checked to be a console
  // frame.
  for (HWND parent; window && (parent = GetParent(window)) != 0;) window = parent;
  return window;
}

HWND QCON_CONSOLEGETCLIENTWINDOW(HWND console) {
  return console ? GetProp(console, QCON_PROP_CLIENT) : 0;
}

HWND QCON_GETCONSOLEWINDOW() { return FindWindow(QCON_FRAME_CLASS, nullptr); }
