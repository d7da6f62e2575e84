// The console frame "QorvinNetworkConsole": it builds the console at
// WM_CREATE, lays out the bar, tray and MDI client, keeps the clock pane and
// the modules' minute tick, enables the File, Edit, View and Window items
// from the active view, asks before it exits and runs the close sequence.
#include <cstring>

#include "console_frame.h"

namespace {

const UINT kMinuteTimer = 1;
const UINT kMinute = 60000;
const int kTrayHeight = 28;
const DWORD kFlagClosingAll = QCON_FLAG_CLOSINGALL;
const char kClientProperty[] = QCON_PROP_CLIENT;

HWND ClientOf(HWND frame) { return QCON_CONSOLEGETCLIENTWINDOW(frame); }

// Reads the leading decimal digits of a string resource. A missing string or one that starts with
// something else gives 0, and the limit stops after five significant digits: "123456" gives 12345.
int ResourceNumber(UINT id) {
  char text[16] = {};
  LoadString(QCON_LIBINSTANCE(), id, text, sizeof text);
  int value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9' && value < 10000; ++p)
    value = value * 10 + (*p - '0');
  return value;
}

void ConsoleOnCreate(HWND frame, const CREATESTRUCT* cs) {
  // The registered numbers belong to the library, so another console finds them set and skips the
  // registration.
  if (!qconLibrary.msgCommdlgHelp)
    qconLibrary.msgCommdlgHelp = RegisterWindowMessage(QCON_MSGNAME_COMMDLGHELP);
  if (!qconLibrary.msgConvEnded)
    qconLibrary.msgConvEnded = RegisterWindowMessage(QCON_MSGNAME_CONVENDED);
  QCON_MENUINIT(frame);

  CLIENTCREATESTRUCT ccs;
  memset(&ccs, 0, sizeof ccs);
  // Positions count from 0, so this is the sixth popup, where the MDI client adds its list of open
  // children. It is read after QCON_MENUINIT has run.
  ccs.hWindowMenu = GetSubMenu(GetMenu(frame), 5);
  ccs.idFirstChild = QCON_MDI_FIRSTCHILD;
  HWND client =
      CreateWindow("mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame,
                   HMENU(QCON_MDICLIENT_ID), QCON_LIBINSTANCE(), &ccs);
  // The handle stays in this property until ConsoleOnDestroy removes it and destroys the client.
  SetProp(frame, kClientProperty, client);

  QCON_PROPCREATE(frame);
  {
    ConsoleLock lock(frame);
    if (lock) {
      // Clears the block before anything is stored in it. A zero handle then means "not there",
      // which is what LayoutConsole and ConsoleOnDestroy test for.
      memset(lock.get(), 0, sizeof(CONSOLEBLOCK));
      if (client) {
        // SetWindowLong returns the procedure it replaces, and it is kept in the client's window
        // data.
        WNDPROC own = WNDPROC(SetWindowLong(client, GWL_WNDPROC, LPARAM(QCONCLIENTWNDPROC)));
        QAutilSetWindowData(client, LPARAM(own));
      }
      QCON_BBCREATEBUTTONBAR(frame, lock.get());
      QCON_HELPINIT(frame);
      // Remembers the bar's metric as created. LayoutConsole sets it to 0 for buttons with text
      // and needs this value to go back to buttons without.
      if (lock->buttonBar)
        qconLibrary.buttonBarMetric = WORD(SendMessage(lock->buttonBar, KOVBAR_GETMETRIC, 0, 0));
      QCON_WKSTAINIT();
      LoadConsoleFonts(frame, lock.get());
      lock->printSetup = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, QCON_PRINTSETUP_SIZE);
      QCON_CPLINITINTERNALS(frame);
      QCON_INITSTATUSTRAY(frame);
    }
  }
  if (client) {
    ShowWindow(client, SW_SHOW);
    UpdateWindow(client);
  }
  const auto* params = cs ? static_cast<const QCONCREATEPARAMS*>(cs->lpCreateParams) : nullptr;
  if (params && params->launchFlag)
    qconLibrary.msgLaunchTermination = RegisterWindowMessage(QCON_MSGNAME_LAUNCHTERMINATION);
}

// Takes strips off the window from the outside in: first the tray, then the bar on its side, and
// the MDI client gets the rest. With 640 by 480, a tray of 28 and a top bar of 40, the client
// starts at y = 40 and is 412 high.
void LayoutConsole(HWND frame, int width, int height) {
  // An iconic frame has no room to share out, so the panes keep their last places.
  if (IsIconic(frame)) return;
  ConsoleLock lock(frame);
  if (!lock) return;
  const QCONBARSETTINGS& s = lock->bar;
  RECT area{0, 0, int16_t(width), int16_t(height)};
  HWND tray = lock->statusTray, bar = lock->buttonBar;
  if (s.statusbar && IsWindow(tray)) {
    MoveWindow(tray, 0, height - kTrayHeight, width, kTrayHeight, TRUE);
    area.bottom = int16_t(area.bottom - kTrayHeight);
  }
  int small = ResourceNumber(550), smallHigh = ResourceNumber(551);
  int normal = ResourceNumber(552), normalHigh = ResourceNumber(553);
  bool side = s.toolbarPos == QCON_TOOLBARPOS_LEFT || s.toolbarPos == QCON_TOOLBARPOS_RIGHT;
  // The bar's thickness: button width when it stands at the left or right, height otherwise. It
  // stays 0 when the bar is off, missing or of an unlisted size, and the bar is then left alone
  // and takes no space.
  int t = 0;
  if (s.toolbar && IsWindow(bar)) {
    if (s.toolbarSize == QCON_TOOLBARSIZE_NOTEXT)
      t = (side ? small : smallHigh) + 7;
    else if (s.toolbarSize == QCON_TOOLBARSIZE_NORMAL)
      t = side ? normal : normalHigh;
  }
  if (t) {
    // The current style is read first so that only the text bit changes.
    WORD style = WORD(SendMessage(bar, KOVBAR_GETSTYLE, 0, 0));
    if (s.toolbarSize == QCON_TOOLBARSIZE_NOTEXT) {
      SendMessage(bar, KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(small, smallHigh));
      SendMessage(bar, KOVBAR_SETSTYLE, WORD(style & ~KOVBAR_STYLE_TEXT), 0);
      SendMessage(bar, KOVBAR_SETMETRIC, qconLibrary.buttonBarMetric, 0);
    } else {
      SendMessage(bar, KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(normal, normalHigh));
      SendMessage(bar, KOVBAR_SETSTYLE, WORD(style | KOVBAR_STYLE_TEXT), 0);
      SendMessage(bar, KOVBAR_SETMETRIC, 0, 0);
    }
    // Measured after the tray has been taken off, so a bar at the side ends above the tray.
    int clientHeight = area.bottom - area.top;
    switch (s.toolbarPos) {
      case QCON_TOOLBARPOS_BOTTOM:
        MoveWindow(bar, 0, area.bottom - t, width, t, TRUE);
        area.bottom = int16_t(area.bottom - t);
        break;
      case QCON_TOOLBARPOS_LEFT:
        MoveWindow(bar, 0, 0, t, clientHeight, TRUE);
        area.left = int16_t(t);
        break;
      case QCON_TOOLBARPOS_RIGHT:
        MoveWindow(bar, width - t, 0, t, clientHeight, TRUE);
        area.right = int16_t(area.right - t);
        break;
      default:
        MoveWindow(bar, 0, 0, width, t, TRUE);
        area.top = int16_t(t);
        break;
    }
  }
  if (HWND client = ClientOf(frame))
    MoveWindow(client, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

// Items of File, Edit and View by mask bit (0 ends a row).
const WORD kMaskedItems[3][8][3] = {
    {{QCON_IDM_SAVEAS},
     {0},
     {QCON_IDM_EXPORT, QCON_IDM_SAVETABLEVIEW},
     {QCON_IDM_PRINT},
     {QCON_IDM_EXPORTODBC}},
    {{QCON_IDM_COPY}, {QCON_IDM_ADD}, {QCON_IDM_MODIFY}, {QCON_IDM_DELETE}, {QCON_IDM_SELECTALL}},
    {{QCON_IDM_FIELDS},
     {QCON_IDM_QUERY},
     {QCON_IDM_SORT},
     {QCON_IDM_REFRESH},
     {QCON_IDM_SUMMARY},
     {QCON_IDM_CHART},
     {QCON_IDM_RESETCOLUMNS}},
};

// A popup is handled in one of three ways: the view's own popup goes to the view, File, Edit and
// View follow the view's mask, and the Window popup depends only on whether a view is active.
void InitConsolePopup(HWND frame, HMENU popup, int index) {
  bool maximized = false;
  HWND active = ActiveView(frame, &maximized);
  HMENU childPopup;
  {
    // Only the handle is copied under the lock, so the lock is gone before messages are sent to
    // the view.
    ConsoleLock lock(frame);
    if (!lock) return;
    childPopup = lock->childPopup;
  }
  if (active && childPopup && popup == childPopup) {
    SendMessage(active, QCON_MSG_INITCHILDPOPUP, WPARAM(popup), QCON_CHILD_COMMAND_OFFSET);
    return;
  }
  // A maximized child puts its system menu at the left of the bar and moves the rest by one: Edit
  // then arrives as 2 and becomes 1. The system menu itself becomes -1 and skips the mask items.
  if (maximized) --index;
  if (index >= 0 && index <= 2) {
    // Without an active view the mask stays 0 and grays the whole row of items.
    WORD mask = 0;
    if (active)
      mask = GetViewCommandMask(active, WORD(index),
                                WORD(SendMessage(active, QCON_MSG_GETENABLEMASK, index, 0)));
    // For File, mask 0x05 has bits 0 and 2 set: Save As, Export and Save Table View are enabled,
    // Print and ODBC export are grayed. Zero ids only fill up the table.
    for (int bit = 0; bit < 8; ++bit)
      for (WORD id : kMaskedItems[index][bit])
        if (id) EnableMenuItem(popup, id, (mask & (1 << bit)) ? MF_ENABLED : MF_GRAYED);
    return;
  }
  HMENU bar = GetMenu(frame);
  // The Window popup is found from the right end, second from last. With 7 items that is position
  // 5; the maximized case allows for one extra item at each end, so 9 items give position 6.
  int windowPosition = GetMenuItemCount(bar) - (maximized ? 3 : 2);
  if (bar && GetSubMenu(bar, windowPosition) == popup) {
    for (UINT id : {QCON_IDM_TILE, QCON_IDM_CASCADE, QCON_IDM_ARRANGEICONS, QCON_IDM_CLOSEALL})
      EnableMenuItem(popup, id, active ? MF_ENABLED : MF_GRAYED);
  }
}

void OnMinute(HWND frame) {
  DATE_REC date;
  TIME_REC time;
  QAutilGetDateTime(&date, &time);
  char text[32] = {};
  QAutilFormatDateTime(&date, &time, text);
  QCON_SETSTATUSTRAY(frame, 0, QCON_PANE_CLOCK, text);
  QCON_SENDCOMMANDALL(frame, QNL_CMD_TIMER, 0, QNL_TIMER_LPARAM);
}

// The answer starts as yes, so a hidden frame or a nonzero NoPromptOnExit skips the question. The
// children are still asked, and one refusal keeps the console open.
void ExitQuestion(HWND frame) {
  int answer = IDYES;
  char caption[256] = {}, text[256] = {};
  LoadString(QCON_LIBINSTANCE(), IDS_QCON_TITLE, caption, sizeof caption);
  LoadString(QCON_LIBINSTANCE(), IDS_QCON_EXITQUESTION, text, sizeof text);
  if (IsWindowVisible(frame) && QCON_CFGREADDWORDEX(frame, "Console", "NoPromptOnExit", 0) == 0)
    answer = MessageBox(frame, text, caption, MB_ICONQUESTION | MB_YESNO);
  if (answer == IDYES && QueryCloseChildren(frame)) ConsoleOnDestroy(frame);
}

LRESULT ConsoleOnSysCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
  bool maximized = false;
  HWND active = ActiveView(frame, &maximized);
  // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they are masked off
  // before the comparison.
  if (maximized && (wParam & 0xFFF0) == SC_MOUSEMENU) {
    DWORD now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (now - qconLibrary.lastSysBoxClick < DWORD(GetDoubleClickTime()) &&
        SendMessage(active, WM_NCHITTEST, 0, lParam) == 13) {
      SendMessage(ClientOf(frame), WM_MDIDESTROY, WPARAM(active), 0);
      return 0;
    }
    // The first click is only remembered and goes on to DefFrameProc; a second one in time closes
    // the view instead.
    qconLibrary.lastSysBoxClick = now;
  }
  return DefFrameProc(frame, ClientOf(frame), WM_SYSCOMMAND, wParam, lParam);
}

// The file a conversion finished: to the module that asked for it.
void OnConversionEnded(HWND frame, WPARAM atom, LPARAM lParam) {
  if (!atom) return;
  HINSTANCE module = QCON_QNLFINDREGISTERED(frame, LOWORD(lParam));
  char name[260] = {};
  GlobalGetAtomName(ATOM(atom), name, sizeof name);
  if (module) QCON_SENDCOMMAND(frame, module, QNL_CMD_OPENFILE, 0, LPARAM(name));
  // The atom is deleted even when no module was found; otherwise its name would stay in the global
  // table.
  GlobalDeleteAtom(ATOM(atom));
}

// Reads the context that was stored before the dialog opened, as QCON_EXTSELECT does for New and
// Open. Zero means no particular topic and leads to the contents.
void OnCommonDialogHelp(HWND frame) {
  WORD context = qconLibrary.commonDialogHelpContext;
  QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, frame, context, 0);
  if (context == 0)
    WinHelp(QCON_CONSOLEFROMCHILD(frame), QCON_HELP_FILENAME, HELP_CONTEXT, QCON_HELP_CONTENTS);
  else
    KovUtilHelpShowContext(frame, context);
}

}  // namespace

// Only asks and closes nothing. The first child that answers 0 ends the round, so later ones are
// not asked. Both the exit question and the end of the Windows session depend on the result.
BOOL QueryCloseChildren(HWND frame) {
  HWND client = ClientOf(frame);
  if (!client) return 1;
  for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindow(child, GW_OWNER)) continue;  // icon titles
    if (!SendMessage(child, WM_QUERYENDSESSION, 0, 0)) return 0;
  }
  return 1;
}

void CloseAllChildren(HWND frame) {
  HWND client = ClientOf(frame);
  if (!client) return;
  ShowWindow(client, SW_HIDE);
  QCON_PROPSETFLAGS(frame, QCON_PROPGETFLAGS(frame) | kFlagClosingAll);
  // Starts again from the first child each time, because destroying a window breaks the chain of
  // siblings a single walk would follow.
  for (;;) {
    HWND child = GetWindow(client, GW_CHILD);
    while (child && GetWindow(child, GW_OWNER)) child = GetWindow(child, GW_HWNDNEXT);
    if (!child) break;
    SendMessage(client, WM_MDIDESTROY, WPARAM(child), 0);
    if (IsWindow(child)) DestroyWindow(child);
    if (IsWindow(child)) break;  // never loop on a window that stays
  }
  // The flags are read again rather than restored from a saved copy, so changes made while the
  // children closed are kept.
  QCON_PROPSETFLAGS(frame, QCON_PROPGETFLAGS(frame) & ~DWORD(kFlagClosingAll));
  ShowWindow(client, SW_SHOW);
  DrawMenuBar(frame);
}

// Runs the whole close sequence and is what brings WM_DESTROY about, not its handler. Order
// matters: the frame's zoom state is read while the window exists, the file types are freed while
// the console block exists, and the children go before the modules are unloaded, so no view
// outlives code it may need.
void ConsoleOnDestroy(HWND frame) {
  QCON_CFGWRITEWORDEX(frame, "Console", "Maximized", IsZoomed(frame) ? 1 : 0);
  QCON_MENUFREEMENUS(frame);
  QCON_EXTFREEALL(frame);
  QCON_WKSTADONE();
  CloseAllChildren(frame);
  QCON_UNLOADALL(frame);
  {
    ConsoleLock lock(frame);
    if (lock) {
      if (lock->fontSet) {
        QCON_FREEMISCFONT(lock->fontSet);
        GlobalUnlock(lock->fontSet);  // the Fonts page's lock for the console's life
        GlobalFree(lock->fontSet);    // the set's own block stays with its owner
      }
      lock->fontSet = 0;
      if (lock->printSetup) GlobalFree(lock->printSetup);
      lock->printSetup = 0;
      for (auto& list : lock->pageLists) {
        if (list.pages) GlobalFree(list.pages);
        list.pages = 0;
        list.count = 0;
      }
      QCON_HELPDONE(frame);
      QCON_BBDESTROYBUTTONBAR(frame, lock.get());
    }
  }
  // The block goes only after the scope above has released its lock, and after everything it held
  // has been freed.
  QCON_PROPDESTROY(frame);
  HWND client = HWND(RemoveProp(frame, kClientProperty));
  if (IsWindow(client)) DestroyWindow(client);
  QCON_MENUDONE(frame);
  // Comes last, as the steps above need the frame's handle; the resulting WM_DESTROY stops the
  // timer and ends the message loop.
  DestroyWindow(frame);
}

LRESULT QCONFRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  // Registered messages start at 0xC000 and get their numbers at run time, so they cannot be case
  // labels. A help message that arrives while no popup window is active falls through to the
  // default handling.
  if (message >= 0xC000) {
    if (message == qconLibrary.msgCommdlgHelp) {
      HWND activeWindow = GetActiveWindow();
      if (activeWindow && (DWORD(GetWindowLong(activeWindow, GWL_STYLE)) & WS_POPUP)) {
        OnCommonDialogHelp(frame);
        return 1;
      }
    } else if (message == qconLibrary.msgConvEnded) {
      OnConversionEnded(frame, wParam, lParam);
      return 1;
    }
  }
  switch (message) {
    case WM_CREATE:
      ConsoleOnCreate(frame, reinterpret_cast<const CREATESTRUCT*>(lParam));
      SetTimer(frame, kMinuteTimer, kMinute, nullptr);
      // Sends the first tick by hand, so the clock pane is filled at once and not a minute later.
      SendMessage(frame, WM_TIMER, kMinuteTimer, 0);
      return 0;
    case WM_DESTROY:
      KillTimer(frame, kMinuteTimer);
      PostQuitMessage(0);
      return 0;
    // Not passed on, because DefFrameProc would stretch the MDI client over the bar and the tray.
    case WM_SIZE:
      LayoutConsole(frame, LOWORD(lParam), HIWORD(lParam));
      return 0;
    // Returns without the default handling, which would destroy the frame even after a "no".
    case WM_CLOSE:
      ExitQuestion(frame);
      return 0;
    case WM_QUERYENDSESSION:
      return QueryCloseChildren(frame);
    case WM_ENDSESSION:
      // Only a session that really ends takes the console with it.
      if (wParam) ConsoleOnDestroy(frame);
      return 0;
    case WM_SYSCOLORCHANGE:
      KovGuiDlg3dColorChange();
      KovGuiSysColorChange();
      QCON_GETCUSTOMCOLORS();
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) {
        if (HWND active = ActiveView(frame, nullptr))
          SendMessage(active, QCON_MSG_ACTIVATE, 0, 0);
        else
          KovUtilHelpSetFile(frame, reinterpret_cast<const KOVHELPINFO*>(&qconLibrary.help));
      }
      return 0;
    case WM_COMMAND:
      QCON_HELPCLEARSTATUS();
      // Must come before the dispatch: the command may open a modal dialog, whose help button
      // needs the context while the dispatch is still running.
      SetCommonDialogHelpContext(wParam);
      DispatchConsoleCommand(frame, wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      return ConsoleOnSysCommand(frame, wParam, lParam);
    case WM_TIMER:
      if (wParam == kMinuteTimer) OnMinute(frame);
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks a system menu, which has none of the console's items.
      if (!HIWORD(lParam)) InitConsolePopup(frame, HMENU(wParam), LOWORD(lParam));
      return 0;
    case WM_MENUSELECT:
      QCON_HELPMENUSELECT(frame, wParam, lParam);
      return 0;
    default:
      return DefFrameProc(frame, ClientOf(frame), message, wParam, lParam);
  }
}
