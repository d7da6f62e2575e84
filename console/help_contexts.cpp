// Help: the console's help-context and status tables, the one help record
// the console hands to the help service, menu help on WM_MENUSELECT and the
// help exports that modules and dialogs call.
#include <cstring>

#include "console_frame.h"

// Routes help requests and menu highlights to the Kov help library through one shared record,
// helpInfo, which names the help file, the context table and the window. QCON_HELPINIT must fill
// it before the other functions rely on it; later calls overwrite parts of it, and modules and
// views write into it when asked for their help. So its contents always reflect the last caller,
// and QCON_HELPMENUSELECT first resets it to the console's own values. The two tables map ids to
// help contexts and to status strings, and each ends with a zero row.
HELPCONTEXTTABLE qconHelpContexts[] = {
    // popups
    {QCON_IDM_FILE, 20055, 0},
    {QCON_IDM_EDIT, 20064, 0},
    {QCON_IDM_VIEW, 20070, 0},
    {QCON_IDM_CONFIGURE, 20078, 0},
    {QCON_IDM_TOOLS, 0, 0},
    {QCON_IDM_WINDOW, 20097, 0},
    {QCON_IDM_HELP, 20102, 0},
    // File
    {QCON_IDM_NEW, 20056, 0},
    {QCON_IDM_OPEN, 20057, 0},
    {QCON_IDM_SAVEAS, 20058, 0},
    {QCON_IDM_EXPORT, 20059, 0},
    {QCON_IDM_EXPORTODBC, 20500, 0},
    {QCON_IDM_REBUILD, 20060, 0},
    {QCON_IDM_PRINT, 20061, 0},
    {QCON_IDM_PRINTSETUP, 20062, 0},
    {QCON_IDM_EXIT, 20063, 0},
    // Edit
    {QCON_IDM_COPY, 20065, 0},
    {QCON_IDM_ADD, 20066, 0},
    {QCON_IDM_MODIFY, 20067, 0},
    {QCON_IDM_DELETE, 20068, 0},
    {QCON_IDM_SELECTALL, 20069, 0},
    // View
    {QCON_IDM_FIELDS, 20071, 0},
    {QCON_IDM_QUERY, 20072, 0},
    {QCON_IDM_SORT, 20073, 0},
    {QCON_IDM_REFRESH, 20074, 0},
    {QCON_IDM_RESETCOLUMNS, 20075, 0},
    {QCON_IDM_SUMMARY, 20076, 0},
    {QCON_IDM_CHART, 20077, 0},
    // Configure, Window, Help
    {QCON_IDM_CONFIGCONSOLE, 20079, 0},
    {QCON_IDM_CASCADE, 20098, 0},
    {QCON_IDM_TILE, 20099, 0},
    {QCON_IDM_ARRANGEICONS, 20100, 0},
    {QCON_IDM_CLOSEALL, 20101, 0},
    {QCON_IDM_QUICKHELP, 20103, 0},
    {QCON_IDM_CONTENTS, 20104, 0},
    {QCON_IDM_SEARCHHELP, 20105, 0},
    {QCON_IDM_HOWTOUSEHELP, 20106, 0},
    {QCON_IDM_README, 20107, 0},
    {QCON_IDM_ABOUT, 20108, 0},
    {QCON_HELPID_CONSOLE, QCON_HELP_CONTENTS, 0},
    // common dialogs
    {QCON_HELPID_NEW, 20109, 0},
    {QCON_HELPID_OPEN, 20110, 0},
    {QCON_HELPID_REBUILD, 20113, 0},
    {QCON_HELPID_PRINT, 20114, 0},
    {QCON_HELPID_PRINTSETUP, 20115, 0},
    // dialogs and configuration pages
    {QCON_DLG_SUMMARY, 20117, 0},
    {QCON_DLG_CHARTSTYLE, 20118, 0},
    {QCON_DLG_CHARTSETUP, 20119, 0},
    {QCON_PAGE_GENERAL, 20129, 0},
    {QCON_PAGE_TOOLBAR, 20130, 0},
    {QCON_PAGE_FONTS, 20131, 0},
    {QCON_PAGE_COLOURS, 20132, 0},
    {QCON_PAGE_DISPLAY, 20400, 0},
    {QCON_DLG_SITEREGISTRATION, 20501, 0},
    // the charting kit's dialog kinds
    {8, 20120, 0},
    {2, 20121, 0},
    {9, 20122, 0},
    {1, 20123, 0},
    {4, 20125, 0},
    {5, 20126, 0},
    {6, 20127, 0},
    {7, 20128, 0},
    {0, 0, 0},
};
// 62 rows and the zero row that ends the table; a row added or removed must be matched here.
static_assert(sizeof qconHelpContexts / sizeof qconHelpContexts[0] == 62 + 1);

// Several ids may share one string, as 2000 and 2010 do with 877. Rows need no numeric order, but
// the zero row must stay last.
const STATUSTABLE qconStatusTable[] = {
    {1000, 800},
    {1001, 801},
    {1002, 802},
    {1008, 803},
    {1004, 804},
    {1010, 809},
    {1011, 816},
    {1009, 805},
    {1005, 806},
    {1006, 807},
    {1007, 808},
    {1100, 810},
    {1101, 811},
    {1102, 812},
    {1103, 813},
    {1104, 814},
    {1105, 815},
    {1200, 820},
    {1201, 821},
    {1202, 822},
    {1203, 823},
    {1204, 824},
    {1207, 825},
    {1205, 826},
    {1206, 827},
    {1300, 830},
    {1301, 831},
    {1400, 840},
    {1600, 860},
    {1603, 861},
    {1602, 862},
    {1604, 863},
    {1605, 864},
    {1700, 870},
    {1701, 871},
    {1702, 872},
    {1703, 873},
    {1704, 874},
    {1705, 875},
    {1706, 876},
    // the chart view's popup items, as the frame sees them
    {2000, 877},
    {2010, 877},
    {2011, 878},
    {2012, 879},
    {2013, 880},
    {2014, 881},
    {2017, 882},
    {2018, 883},
    {2019, 884},
    {0, 0},
};
static_assert(sizeof qconStatusTable / sizeof qconStatusTable[0] == 49 + 1);

namespace {

// An alias, not a copy: a write through this name changes the record inside qconLibrary.
HELPINFO& helpInfo = qconLibrary.help;

// The AsKov overloads only reinterpret the pointer, so each console struct must keep the same
// field order and sizes as its Kov counterpart; change one and the other must follow.
const KOVHELPINFO* AsKov(const HELPINFO* info) {
  return reinterpret_cast<const KOVHELPINFO*>(info);
}
const KOVHELPCONTEXT* AsKov(const HELPCONTEXTTABLE* table) {
  return reinterpret_cast<const KOVHELPCONTEXT*>(table);
}
const KOVSTATUSENTRY* AsKov(const STATUSTABLE* table) {
  return reinterpret_cast<const KOVSTATUSENTRY*>(table);
}

// Null arguments select the console's file or table. A name longer than 260 characters is cut to
// fit the 261-byte field.
void SetFileAndTable(LPCSTR helpFile, const HELPCONTEXTTABLE* table) {
  lstrcpyn(helpInfo.helpFile, helpFile ? helpFile : QCON_HELP_FILENAME, sizeof helpInfo.helpFile);
  helpInfo.contextTable = table ? table : qconHelpContexts;
}

// The tray handle may be 0 or already destroyed, hence the IsWindow test.
void EmptyMainPane(HWND tray) {
  if (IsWindow(tray)) SendMessage(tray, KOVTRAY_SETTEXT, QCON_PANE_MAIN, 0);
}

}  // namespace

int16_t QCON_HELPINIT(HWND console) {
  memset(&helpInfo, 0, sizeof helpInfo);
  lstrcpyn(helpInfo.helpFile, QCON_HELP_FILENAME, sizeof helpInfo.helpFile);
  helpInfo.instance = QCON_LIBINSTANCE();
  helpInfo.window = console;
  {
    // The scope ends the lock before the help library is called. If the console block can't be
    // locked, the tray stays 0 and initialization still goes on.
    ConsoleLock lock(console);
    helpInfo.statusTray = lock ? lock->statusTray : 0;
  }
  helpInfo.contextTable = qconHelpContexts;
  KovUtilHelpSetDefaultFile(AsKov(&helpInfo));
  return 1;
}

int16_t QCON_HELPDONE(HWND window) {
  KovUtilHelpDone(window);
  return 1;
}

// Passes item 0, menu 0 and flags 0xFFFF, the values WM_MENUSELECT carries when a menu closes.
int16_t QCON_HELPCLEARSTATUS() {
  KovGuiMenuHelpStatus(QCON_LIBINSTANCE(), helpInfo.statusTray, QCON_PANE_MAIN, 0, 0, 0xFFFF,
                       AsKov(qconStatusTable));
  return 1;
}

// Unlike SetFileAndTable, a null file keeps the current name, and a null table is stored as null
// rather than replaced by the console's.
int16_t QCON_HELPSETCONTEXT(LPCSTR helpFile, const HELPCONTEXTTABLE* table, HWND window,
                            WORD context, WORD second) {
  if (helpFile) lstrcpyn(helpInfo.helpFile, helpFile, sizeof helpInfo.helpFile);
  helpInfo.contextTable = table;
  helpInfo.window = window;
  KovUtilHelpSetFile(window, AsKov(&helpInfo));
  KovUtilHelpSetContext(context, second);
  return 1;
}

// A native pointer cannot be tested for readability, so only a null name
// or table falls back to the console's.
int16_t QCON_HELPSETCONTEXTONLY(LPCSTR helpFile, const HELPCONTEXTTABLE* table) {
  SetFileAndTable(helpFile, table);
  return 1;
}

// The record takes the given file and table even when context is 0; in that case WinHelp opens the
// console's own file at its contents topic instead.
int16_t QCON_HELPFROMDIALOG(LPCSTR helpFile, const HELPCONTEXTTABLE* table, HWND window,
                            WORD context) {
  SetFileAndTable(helpFile, table);
  if (context) {
    // The dialog's help comes from the file and table just given.
    KovUtilHelpSetFile(window, AsKov(&helpInfo));
    KovUtilHelpShowContext(window, context);
  } else
    WinHelp(QCON_CONSOLEFROMCHILD(window), QCON_HELP_FILENAME, HELP_CONTEXT, QCON_HELP_CONTENTS);
  return 1;
}

int16_t QCON_HELPSETCONTEXTTOCONSOLE(WORD, WORD context) {
  lstrcpyn(helpInfo.helpFile, QCON_HELP_FILENAME, sizeof helpInfo.helpFile);
  helpInfo.contextTable = nullptr;
  helpInfo.window = QCON_GETCONSOLEWINDOW();
  KovUtilHelpSetDefaultFile(AsKov(&helpInfo));
  KovUtilHelpSetContext(context, 0);
  return 1;
}

// Sets no file or table of its own, so the topic is looked up with whatever an earlier call
// established.
int16_t QCON_DLGHELPFROMCONSOLE(HWND window, WORD context) {
  KovUtilHelpShowContext(window, context);
  return 1;
}

// With set FALSE the shared record stays as it was; the help shown takes its file and table
// straight from the arguments either way.
int16_t QCON_HELPWITHPARAMS(LPCSTR helpFile, const HELPCONTEXTTABLE* table, HWND window,
                            WORD context, WORD second, BOOL set) {
  if (set) QCON_HELPSETCONTEXT(helpFile, table, window, context, second);
  KovUtilHelpShow(window, helpFile, AsKov(table), context, second);
  return 1;
}

int16_t QCON_WINHELPFROMCONSOLE(HWND window, WORD second) {
  char file[QCON_HELPFILE_SIZE];
  // A local copy keeps the name passed on from pointing into the shared record.
  lstrcpyn(file, helpInfo.helpFile, sizeof file);
  return QCON_HELPWITHPARAMS(file, helpInfo.contextTable, window, 0, second, FALSE);
}

// In the 16-bit message layout, wParam is an item id or, for a popup, its menu handle; lParam
// holds the flags in its low word and the menu in its high word.
int16_t QCON_HELPMENUSELECT(HWND console, WPARAM wParam, LPARAM lParam) {
  const STATUSTABLE* table = qconStatusTable;
  HINSTANCE instance = QCON_LIBINSTANCE();
  // The previous highlight may have left a module's or view's file in the record. This comes
  // before the early returns so that they too leave the console's help in place.
  QCON_HELPSETCONTEXT(QCON_HELP_FILENAME, qconHelpContexts, console, QCON_HELPID_CONSOLE, 0);

  WORD flags = LOWORD(lParam);
  HMENU menu = HMENU(HIWORD(lParam));
  bool maximized = false;
  HWND active = ActiveView(console, &maximized);
  HWND tray;
  HMENU childPopup;
  {
    // The handles are copied out so that the lock is gone before messages go to views and modules
    // below.
    ConsoleLock lock(console);
    if (!lock) return 1;
    tray = lock->statusTray;
    childPopup = lock->childPopup;
  }

  // No menu together with flags 0xFFFF means the menu was closed.
  if (!menu) {
    if (flags == 0xFFFF && active) SendMessage(active, QCON_MSG_ACTIVATE, 0, 0);
    return 1;
  }

  WORD id;
  if (flags & MF_POPUP) {
    HMENU bar = GetMenu(console);
    int count = bar ? GetMenuItemCount(bar) : 0;
    int p = 0;
    while (p < count && GetSubMenu(bar, p) != HMENU(wParam)) ++p;
    // Not found on the bar covers nested popups and a missing bar. Position 0 of a maximized view
    // is its system menu, which has no console id.
    if (p >= count || (maximized && p == 0)) {
      EmptyMainPane(tray);
      return 1;
    }
    // Positions become ids in steps of 100, with 1500 kept for the child popup. Maximized without
    // a child popup, Window at position 6 becomes 5, then 6 to skip the gap, giving 1600.
    if (maximized) --p;
    if (p > 4 && !childPopup) ++p;
    id = WORD(QCON_IDM_FILE + 100 * p);
  } else {
    id = WORD(wParam);
  }

  WORD moduleCommand = id;
  HINSTANCE module = 0;
  if (id >= QCON_CHILD_COMMAND_OFFSET && id <= QCON_CHILD_COMMAND_LAST && active) {
    // The view answers with its table and writes its instance through lParam. The id stays raised,
    // so the view's table must list 2010, not 10.
    WORD viewInstance = 0;
    table = reinterpret_cast<const STATUSTABLE*>(
        SendMessage(active, QCON_MSG_GETSTATUSTABLE, 0, LPARAM(&viewInstance)));
    instance = viewInstance;
    WORD context = WORD(SendMessage(active, QCON_MSG_GETHELPINFO, 0, LPARAM(&helpInfo)));
    // The view wrote the name itself, so the terminator is forced before the name is used as a
    // string.
    helpInfo.helpFile[sizeof helpInfo.helpFile - 1] = 0;
    KovUtilHelpSetFile(console, AsKov(&helpInfo));
    KovUtilHelpSetContext(context, 0);
  } else if (((id >= QCON_TOOLS_BASE && id <= QCON_TOOLS_LAST) ||
              (id >= QCON_CONFIG_BASE && id <= QCON_CONFIG_LAST)) &&
             QCON_MENUTRANSLATECOMMANDID(console, &moduleCommand, &module) == 0) {
    WORD moduleInstance = 0;
    table = reinterpret_cast<const STATUSTABLE*>(
        QCON_SENDCOMMAND(console, module, QNL_CMD_GETSTATUSTABLE, 0, LPARAM(&moduleInstance)));
    instance = moduleInstance;
    // Must be worked out while id is still the console's: 1412 gives 1 for Tools, 1312 gives 0 for
    // Configure.
    WORD tools = id >= QCON_TOOLS_BASE ? 1 : 0;
    WORD context =
        WORD(QCON_SENDCOMMAND(console, module, QNL_CMD_GETMENUHELP, tools, LPARAM(&helpInfo)));
    helpInfo.helpFile[sizeof helpInfo.helpFile - 1] = 0;
    KovUtilHelpSetFile(console, AsKov(&helpInfo));
    KovUtilHelpSetContext(context, 0);
    // The module's table is keyed by its own command ids, so the translated one replaces the
    // console's for the status lookup.
    id = moduleCommand;
  } else {
    // Console items, and module ids that did not translate, keep the console's table; the id
    // itself serves as context, as 1001 is paired with 20056 in qconHelpContexts.
    KovUtilHelpSetFile(console, AsKov(&helpInfo));
    KovUtilHelpSetContext(id, 0);
  }
  // Without a table or instance the pane is emptied rather than left with
  // the line of the item highlighted before.
  KovGuiMenuHelpStatus(instance, tray, QCON_PANE_MAIN, id, menu, flags,
                       table && instance ? AsKov(table) : nullptr);
  return 1;
}
