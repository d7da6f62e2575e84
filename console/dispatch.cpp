// Turns every menu and button command of the frame into its action: a
// module button, a module's menu item, an item of the active view's popup,
// or one of the console's own commands.
#include <cstring>

#include "console_frame.h"

namespace {

// Routes a command id through a fixed chain of tests: a module's button, a module's menu item, an
// item of the active view's popup, the console's own commands and last DefFrameProc.
// DispatchConsoleCommand runs the chain, using values it copies out of the console under a lock.
// ConsoleCommand handles the console's own ids and searches a table of view messages before its
// switch. Apart from this chain, SetCommonDialogHelpContext looks a command up in a second table
// and leaves the result in the shared qconLibrary.
struct DialogHelp {
  WORD command;
  WORD context;
};
const DialogHelp kDialogHelp[] = {
    {QCON_IDM_NEW, QCON_HELPID_NEW},
    {QCON_IDM_OPEN, QCON_HELPID_OPEN},
    {QCON_IDM_REBUILD, QCON_HELPID_REBUILD},
    {QCON_IDM_PRINT, QCON_HELPID_PRINT},
    {QCON_IDM_PRINTSETUP, QCON_HELPID_PRINTSETUP},
    {QCON_IDM_EXPORT, QCON_IDM_EXPORT},
    {QCON_IDM_EXPORTODBC, QCON_IDM_EXPORTODBC},
    {QCON_IDM_SAVETABLEVIEW, QCON_IDM_SAVETABLEVIEW},
};

// Commands offered to the active view first, with the console's default.
struct ViewCommand {
  WORD command;
  UINT message;
};
// ConsoleCommand searches this table before its switch, so a case there for an id listed here
// would never run. QCON_IDM_CHART has its own case instead, because a resource check comes before
// its message.
const ViewCommand kViewCommands[] = {
    {QCON_IDM_EXPORT, QCON_MSG_FILEEXPORT},
    {QCON_IDM_PRINT, QCON_MSG_PRINT},
    {QCON_IDM_SAVEAS, QCON_MSG_SAVEAS},
    {QCON_IDM_EXPORTODBC, QCON_MSG_ODBCEXPORT},
    {QCON_IDM_SAVETABLEVIEW, QCON_MSG_SAVEVIEW},
    {QCON_IDM_COPY, QCON_MSG_COPY},
    {QCON_IDM_ADD, QCON_MSG_ADD},
    {QCON_IDM_MODIFY, QCON_MSG_MODIFY},
    {QCON_IDM_DELETE, QCON_MSG_DELETE},
    {QCON_IDM_SELECTALL, QCON_MSG_SELECTALL},
    {QCON_IDM_FIELDS, QCON_MSG_FIELDS},
    {QCON_IDM_QUERY, QCON_MSG_QUERY},
    {QCON_IDM_SORT, QCON_MSG_SORT},
    {QCON_IDM_REFRESH, QCON_MSG_REFRESH},
    {QCON_IDM_SUMMARY, QCON_MSG_SUMMARY},
    {QCON_IDM_RESETCOLUMNS, QCON_MSG_RESETCOLUMNS},
};

// The read-me file in the editor: "<dir>\WBEDIT.EXE <dir>\README.TXT",
// each part bounded to its buffer.
void ShowReadMe(HWND frame) {
  char directory[256] = {};
  QCON_DIRGETCONSOLEEX(frame, sizeof directory, directory, 0, 0);
  char name[17] = {};
  LoadString(QCON_LIBINSTANCE(), 195, name, sizeof name);
  char editor[300], readme[300];
  // lstrcpyn counts the NUL, so at most 255 characters are copied and 44 of the 300 bytes remain
  // for the separator and the file name.
  lstrcpyn(editor, directory, 256);
  KovKrnlAppendPath(editor, "WBEDIT.EXE", sizeof editor);
  lstrcpyn(readme, directory, 256);
  KovKrnlAppendPath(readme, name, sizeof readme);
  // wsprintf takes no buffer size, so this holds the longest parts: 299 characters, a space, 299
  // characters and the NUL make 600. If either path buffer grows, this one must grow too.
  char line[600];
  wsprintf(line, "%s %s", editor, readme);
  WinExec(line, SW_SHOWNORMAL);
}

// True means the id is dealt with, even if nothing happened, as when QCON_IDM_CLOSECHILD finds no
// active view. False makes the caller pass it to DefFrameProc.
bool ConsoleCommand(HWND frame, HWND client, WORD id, LPARAM lParam) {
  for (const ViewCommand& v : kViewCommands)
    if (v.command == id) {
      DoDefaultViewCommand(frame, v.message, 0, 0);
      return true;
    }
  switch (id) {
    case QCON_IDM_NEW:
      QCON_EXTSELECT(frame, 1);
      return true;
    case QCON_IDM_OPEN:
      QCON_EXTSELECT(frame, 0);
      return true;
    case QCON_IDM_PRINTSETUP:
      QCONPRINTSETUP(frame);
      return true;
    case QCON_IDM_EXIT:
      // Posted and not sent, so the frame starts to close only after this command has returned.
      PostMessage(frame, WM_CLOSE, 0, 0);
      return true;
    case QCON_IDM_REBUILD:
      QCON_DATABASEREBUILD(frame);
      return true;
    case QCON_IDM_CHART:
      if (QAutilCheckResources(frame, 8, 0, 1000, 7) == 0)
        DoDefaultViewCommand(frame, QCON_MSG_CHART, 0, 0);
      return true;
    case QCON_IDM_CONFIGCONSOLE:
      QCON_CONFIGSETTINGS(frame, 1);
      return true;
    case QCON_IDM_TILE:
      SendMessage(client, WM_MDITILE, 1, 0);
      return true;
    case QCON_IDM_CASCADE:
      SendMessage(client, WM_MDICASCADE, 0, 0);
      return true;
    case QCON_IDM_ARRANGEICONS:
      SendMessage(client, WM_MDIICONARRANGE, 0, 0);
      return true;
    case QCON_IDM_CLOSEALL:
      if (QueryCloseChildren(frame)) CloseAllChildren(frame);
      return true;
    case QCON_IDM_QUICKHELP:
    case QCON_IDM_CONTENTS:
      WinHelp(frame, QCON_HELP_FILENAME, HELP_CONTEXT, QCON_HELP_CONTENTS);
      return true;
    case QCON_IDM_SEARCHHELP:
      WinHelp(frame, QCON_HELP_FILENAME, HELP_PARTIALKEY, LPARAM(""));
      return true;
    case QCON_IDM_HOWTOUSEHELP:
      WinHelp(frame, "WINHELP.HLP", HELP_HELPONHELP, 0);
      return true;
    case QCON_IDM_README:
      ShowReadMe(frame);
      return true;
    case QCON_IDM_ABOUT:
      QCON_DLGABOUT(frame);
      return true;
    case QCON_IDM_CLOSECHILD:
      if (HWND active = ActiveView(frame)) SendMessage(active, WM_CLOSE, 0, 0);
      return true;
    case QCON_IDM_NEXTCHILD:
      SendMessage(client, WM_MDINEXT, 0, 0);
      return true;
    default:
      (void)lParam;
      return false;
  }
}

}  // namespace

void SetCommonDialogHelpContext(WORD command) {
  // Cleared first, so a command missing from the table leaves 0 and not the context of an earlier
  // dialog.
  qconLibrary.commonDialogHelpContext = 0;
  for (const DialogHelp& d : kDialogHelp)
    if (d.command == command) qconLibrary.commonDialogHelpContext = d.context;
}

void DispatchConsoleCommand(HWND frame, WORD id, LPARAM lParam) {
  HWND client = QCON_CONSOLEGETCLIENTWINDOW(frame);
  HWND bar = 0;
  WORD nextButton = 0;
  {
    // The lock ends with this block, before any message goes to a bar, module or view. The bar may
    // be gone by the time its copied handle is used, hence the IsWindow test below.
    ConsoleLock lock(frame);
    if (!lock) return;
    bar = lock->buttonBar;
    nextButton = lock->nextButton;
  }
  // A module's button, by the number the console gave it.
  if (id && id <= nextButton && IsWindow(bar)) {
    // The button's data packs two words: 0x00412A3E means module 0x2A3E and command 0x0041. If
    // either is 0, or the module's answer is 0, the id goes on to the tests below.
    LRESULT data = SendMessage(bar, KOVBAR_GETDATA, id, 0);
    HINSTANCE module = LOWORD(data);
    WORD command = HIWORD(data);
    if (module && command && QCON_SENDCOMMAND(frame, module, QNL_CMD_COMMAND, command, 0)) return;
  }
  // A module's Tools or Configure item.
  if ((id >= QCON_TOOLS_BASE && id <= QCON_TOOLS_LAST) ||
      (id >= QCON_CONFIG_BASE && id <= QCON_CONFIG_LAST)) {
    WORD command = id;
    HINSTANCE module = 0;
    if (QCON_MENUTRANSLATECOMMANDID(frame, &command, &module) == 0)
      QCON_SENDCOMMAND(frame, module, QNL_CMD_COMMAND, command, 0);
    return;
  }
  // An item of the active view's popup, back to the view's own id.
  if (id >= QCON_CHILD_COMMAND_OFFSET && id <= QCON_CHILD_COMMAND_LAST) {
    // The id QCON_CHILD_COMMAND_OFFSET + 5 reaches the view as 5.
    id = WORD(id - QCON_CHILD_COMMAND_OFFSET);
    if (HWND active = ActiveView(frame)) {
      SendMessage(active, WM_COMMAND, id, lParam);
      return;
    }
  }
  // DefFrameProc must get the ids not handled here, since MDI uses it to activate a child chosen
  // from the window list in the menu.
  if (!ConsoleCommand(frame, client, id, lParam))
    DefFrameProc(frame, client, WM_COMMAND, id, lParam);
}
