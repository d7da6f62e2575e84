// The console library's internal header: the console block, the module
// table entry, the library-wide values and every routine that one unit of
// the library calls in another. Modules never see this header; they build
// against qconcmd.h.
//
// Records with pointers (CONSOLEBLOCK, MODULEENTRY, MENUMAPENTRY) pass only
// in memory: native structs with the fields in their order and widths and
// native pointers, their real sizes counted wherever a size is counted
// (QNL_ALLOC allocates count * sizeof(MODULEENTRY)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qconapi.h"
#include "qconcmd.h"
#include "windows.h"

// ---- names ---------------------------------------------------------------------
#define QCON_FRAME_CLASS "QorvinNetworkConsole"
#define QCON_CHART_CLASS "QCHART_MDIChildClass"
#define QCON_PROP_BLOCK "QConWindowProperty"
#define QCON_PROP_CLIENT "QConMDIClientWindow"
#define QCON_PROP_CHILDNUMBER "QCONMDI::ChildNumberProperty"
#define QCON_PROP_STATUSSAVED "QCONAPI::StatusInfoSaved"
#define QCON_MSGNAME_COMMDLGHELP "commdlg_help"
#define QCON_MSGNAME_CONVENDED "qaconv_ended"
#define QCON_MSGNAME_LAUNCHTERMINATION "TPX_LaunchTermination"
#define QCON_MSGNAME_VWRTBLDBHANDLE "QGUI:VwrTblDbHandle"
#define QCON_CONFIG_FILENAME "qadmin.cfg"
#define QCON_DIRECTORIES_FILENAME "QADMIN.CFG"
#define QCON_SITE_FILENAME "QADMIN.DAT"
#define QCON_HELP_FILENAME "QADMIN.HLP"
#define QCON_LIBRARY_FILENAME "QCONAPI.DLL"
#define QCON_PROGRAM_FILENAME "qadmin.exe"
#define QCON_MODULE_PATTERN "*.QNL"

// Resource names of the library.
#define QCON_MENU_NAME "QCONAPI_MENU"
#define QCON_CHARTMENU_NAME "CHART_MENU"
#define QCON_ICON_NAME "QCONAPI_ICON"

// Strings of the library that several units load.
#define IDS_QCON_LOADING 1001       // "Loading"
#define IDS_QCON_FORMAT_R 369       // "%r"
#define IDS_QCON_FATALERROR 370     // "Fatal Error"
#define IDS_QCON_WARNING 371        // "Warning"
#define IDS_QCON_WARNING_SITE 149   // "Warning"
#define IDS_QCON_NODATADIR 600      // "No data directory has been configured, ..."
#define IDS_QCON_FORMAT_RS 601      // "%r %s"
#define IDS_QCON_CANTACCESS 602     // "Unable to access file: "
#define IDS_QCON_CANTLOAD 603       // "Unable to load file: "
#define IDS_QCON_NONETWORK 604      // "No network is configured, ..."
#define IDS_QCON_TITLE 320          // "Qorvin Administrator"
#define IDS_QCON_EXITQUESTION 321   // "Exit Qorvin Administrator?"
#define IDS_QCON_SITERETRY 406      // "A Valid Site I.D. was not entered, ..."
#define IDS_QCON_SELECTDATADIR 344  // "Select Data Directory"

// The Field Definition dialog and its files.
#define IDS_QCON_FIELDWRITEERROR 367  // "Error writing Field Definition File. ..."
#define IDS_QCON_FIELDREADERROR 368   // "Error reading Field Definition File. ..."
#define IDS_QCON_FIELDMISMATCH 379    // "The Field Definition file does not match ..."
#define IDS_QCON_FIELDDEFINITION 158  // "Field Definition"
#define IDS_QCON_FIELDFILTER 198      // 198-201: the filter pairs of .fld and all files
#define IDS_QCON_FIELDEXTENSION 202   // "fld"
#define IDS_QCON_LOADFIELDS 341       // "Load Fields"
#define IDS_QCON_SAVEFIELDS 342       // "Save Fields As"
#define IDS_QCON_FIELDSELECTION 345   // "Field Selection"
#define IDS_QCON_FIELDSFULL 346       // "Not enough room to add any more fields"
#define QCON_DLG_FIELDSELECT 607

// File New, Open and Rebuild.
#define IDS_QCON_NEWFILE 130        // "New File"
#define IDS_QCON_OPENFILE 131       // "Open File"
#define IDS_QCON_CRITICALERROR 151  // "Critical Error"
#define IDS_QCON_BADEXTENSION 319   // "Invalid extension on file %s"
#define IDS_QCON_BACKUPCOPY 348     // "Creating backup copy of "
#define IDS_QCON_OVERWRITE 350      // "The file %s already exists.\rDo you wish to overwrite it?"
#define IDS_QCON_CANTCREATE 351     // "Unable to create the file %s."
#define IDS_QCON_CANTOPEN 352       // "Unable to open the file %s."
#define IDS_QCON_CANTREAD 353       // "Unable to read from file %s."
#define IDS_QCON_CANTWRITE 354      // "Unable to write to file %s."
#define IDS_QCON_REBUILDFAILED 355  // "An error occured during the file rebuild."
#define IDS_QCON_REBUILDING 357     // "Rebuilding %s\rDo not interrupt."
#define QCON_DLG_NEWFILE 380
#define QCON_DLG_OPENFILE 410
#define QCON_DLG_REBUILD 1536
#define QCON_IDC_BACKUP 347  // "&Backup File before Rebuilding"
#define QCON_DLG_BUSY 600
#define QCON_IDC_BUSYTEXT 357
#define QCON_CURSOR_REBUILD 801  // 801-804, the rebuild's hourglass frames
#define QCON_CURSOR_DRAG 800

// Text sizes the block and the exports work with.
#define QCON_PATH_SIZE 257       // a directory or file path in the block
#define QCON_SITEID_SIZE 4       // three characters and a zero
#define QCON_DIRBUFFER_SIZE 261  // the callers' directory buffers
#define QCON_SITENAME_MAX 32     // the dialog's and the validation's limit

// Copies at most size - 1 characters of text (null: nothing) and a zero;
// nothing at all for a missing buffer or a size below 1.
inline void QconCopyText(LPSTR buffer, int size, LPCSTR text) {
  if (buffer && size > 0) lstrcpyn(buffer, text ? text : "", size);
}

// ---- console block ----------------------------------------------------------------
#define QCON_FLAG_CLOSINGALL 0x00000001L  // close-all in progress: no DrawMenuBar

// The four bar settings, in the order the configuration keys and
// QCON_BBLOADCONFIG give them.
struct QCONBARSETTINGS {
  WORD toolbar;      // 0 hidden, else shown
  WORD toolbarSize;  // 1 no text, 2 normal
  WORD toolbarPos;   // 1 top, 2 left, 3 right, 4 bottom
  WORD statusbar;    // 0 hidden, else shown
};

// One configuration page list (page type 1, 2 or 3).
struct QCONPAGELIST {
  HGLOBAL pages;  // CONFIGPAGE array
  WORD count;
};

// One module menu item: the console id and what it stands for.
struct MENUMAPENTRY {
  WORD baseId;         // QCON_TOOLS_BASE or QCON_CONFIG_BASE
  HINSTANCE module;    // the owning module
  WORD moduleCommand;  // the module's answer to the item question
  WORD consoleId;      // the item's id in the console's menu
};

// The state of one console: a movable zero-filled block hung on the frame
// as QCON_PROP_BLOCK. Reached only through QCON_PROPLOCK/QCON_PROPUNLOCK;
// no pointer into it is kept across a return.
struct CONSOLEBLOCK {
  DWORD flags;  // QCON_FLAG_*
  HWND statusTray;
  HWND buttonBar;
  WORD moduleCount;
  HGLOBAL moduleTable;  // MODULEENTRY array
  WORD nextButton;      // the next module button's number, from 1
  QCONPAGELIST pageLists[3];
  HGLOBAL fontSet;
  WORD menuMapCount;
  MENUMAPENTRY* menuMap;  // the library's heap
  HMENU childPopup;       // the inserted child popup, 0 when none
  WORD fileTypeCount;
  FILETYPERECORD* fileTypes;  // the library's heap
  HGLOBAL printSetup;
  QCONBARSETTINGS bar;
  char consoleDir[QCON_PATH_SIZE];
  char dataDir[QCON_PATH_SIZE];
  char agentDir[QCON_PATH_SIZE];
  char siteId[QCON_SITEID_SIZE];
  char siteName[QCON_PATH_SIZE];
  char configFile[QCON_PATH_SIZE];
};

// One loaded module (10 bytes in the original layout).
struct MODULEENTRY {
  HINSTANCE instance;          // LoadLibrary's answer
  WORD registeredId;           // the module's answer to QNL_CMD_GETID
  QNLCOMMANDPROC commandProc;  // "QNL_CommandProc"
  HMODULE module;              // GetModuleHandle of the file name
};

// ---- library-wide values --------------------------------------------------------
// One copy for every program that uses the library, as its data segment is.
#define QCON_CUSTOM_COLOURS 16
#define QCON_MESSAGE_COLOURS 4

struct QCONLIBRARY {
  HINSTANCE instance;
  WORD apiInitCount;
  WORD networkInitCount;
  ATOM blockAtom;   // QCON_PROP_BLOCK
  ATOM clientAtom;  // QCON_PROP_CLIENT
  HMENU chartMenu;  // CHART_MENU, 0 while not loaded
  UINT msgCommdlgHelp;
  UINT msgConvEnded;
  UINT msgLaunchTermination;  // 0 unless the console was created to launch
  UINT msgVwrTblDbHandle;
  HWND modelessDialog;  // served by the message loop, 0 when none
  WORD commonDialogHelpContext;
  DWORD lastSysBoxClick;  // ms since Windows started
  WORD buttonBarMetric;
  // 16 custom colours, then the 4 message colours.
  COLORREF colours[QCON_CUSTOM_COLOURS + QCON_MESSAGE_COLOURS];
  HELPINFO help;  // the one help record
};
extern QCONLIBRARY qconLibrary;

// ---- start-up and the console block ------------------------------------------------
QCONAPI_EXPORT int16_t QCON_APIINIT();
QCONAPI_EXPORT int16_t QCON_APIDONE();
QCONAPI_EXPORT int16_t QCON_CONSOLEAPIINIT();
QCONAPI_EXPORT int16_t QCON_CONSOLEAPIDONE();
QCONAPI_EXPORT int16_t QCON_NETWORKAPIINIT(HWND console);
QCONAPI_EXPORT int16_t QCON_NETWORKAPIDONE();
QCONAPI_EXPORT HWND QCON_CONSOLECREATE(LPCSTR caption, DWORD style, WORD launchFlag);
QCONAPI_EXPORT WORD QCON_CONSOLEMESSAGELOOP(HWND console);
QCONAPI_EXPORT int16_t QCON_PROPCREATE(HWND console);
QCONAPI_EXPORT int16_t QCON_PROPDESTROY(HWND console);
QCONAPI_EXPORT CONSOLEBLOCK* QCON_PROPLOCK(HWND console, HGLOBAL* handle);
QCONAPI_EXPORT BOOL QCON_PROPUNLOCK(HGLOBAL handle);
QCONAPI_EXPORT DWORD QCON_PROPGETFLAGS(HWND console);
QCONAPI_EXPORT void QCON_PROPSETFLAGS(HWND console, DWORD flags);
QCONAPI_EXPORT HWND QCON_CONSOLEFROMCHILD(HWND window);
QCONAPI_EXPORT HWND QCON_CONSOLEGETCLIENTWINDOW(HWND console);
QCONAPI_EXPORT HWND QCON_GETCONSOLEWINDOW();

// The creation parameter of the frame: the three arguments of
// QCON_CONSOLECREATE as the caller passed them.
struct QCONCREATEPARAMS {
  WORD launchFlag;
  DWORD style;
  LPCSTR caption;
};

// Holds a console's block locked for the length of a scope.
class ConsoleLock {
 public:
  explicit ConsoleLock(HWND console) : block_(QCON_PROPLOCK(console, &handle_)) {}
  ~ConsoleLock() {
    if (block_) QCON_PROPUNLOCK(handle_);
  }
  ConsoleLock(const ConsoleLock&) = delete;
  ConsoleLock& operator=(const ConsoleLock&) = delete;
  CONSOLEBLOCK* operator->() const { return block_; }
  CONSOLEBLOCK* get() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  HGLOBAL handle_ = 0;
  CONSOLEBLOCK* block_;
};

// ---- module registry -------------------------------------------------------------
#define QCON_SEND_FAILED 0x0000FFFFL  // the senders' answer without block or table
#define QCON_UNLOAD_RESULT 0xF001

typedef int16_t (*QCONENUMDIRPROC)(HWND console, LPCSTR path);
typedef int16_t (*QCONENUMLOADEDPROC)(HWND console, HINSTANCE instance, DWORD value1, DWORD value2);

QCONAPI_EXPORT int16_t QCON_ENUMDIRQNL(HWND console, QCONENUMDIRPROC callback);
QCONAPI_EXPORT int16_t QCON_ENUMLOADEDQNL(HWND console, QCONENUMLOADEDPROC function, DWORD value1,
                                          DWORD value2);
QCONAPI_EXPORT int16_t QCON_LOAD(HWND console, LPCSTR path, HINSTANCE* instanceOut);
QCONAPI_EXPORT WORD QCON_UNLOAD(HWND console, HINSTANCE instance);
QCONAPI_EXPORT int16_t QCON_UNLOADALL(HWND console);
QCONAPI_EXPORT LRESULT QCON_SENDCOMMAND(HWND console, HINSTANCE instance, WORD command, WORD wParam,
                                        LPARAM lParam);
QCONAPI_EXPORT LRESULT QCON_SENDCOMMANDALL(HWND console, WORD command, WORD wParam, LPARAM lParam);
QCONAPI_EXPORT int16_t QCON_QNLSORT(HWND console);
QCONAPI_EXPORT HINSTANCE QCON_QNLFINDREGISTERED(HWND console, WORD registeredId);
QCONAPI_EXPORT WORD QCON_QNLGETREGISTEREDID(HWND console, HINSTANCE instance);
QCONAPI_EXPORT BOOL QNL_ISQNLMODULE(HWND console, HMODULE module);
QCONAPI_EXPORT HINSTANCE QNL_IDFROMMODULE(HWND console, HMODULE module);
QCONAPI_EXPORT HGLOBAL QNL_ALLOC(WORD count);
QCONAPI_EXPORT void QNL_FREE(HGLOBAL table);
QCONAPI_EXPORT int16_t QNL_COPY(HGLOBAL destination, HGLOBAL source, WORD count);
QCONAPI_EXPORT int16_t QNL_APPEND(HGLOBAL table, WORD index, const MODULEENTRY* entry);
QCONAPI_EXPORT MODULEENTRY* QNL_FINDQNL(MODULEENTRY* first, WORD count, HINSTANCE instance);
QCONAPI_EXPORT int _QSORTCOMPAREFCNQNL(const void* a, const void* b);
// The module table's entries in table order, copied out, so that a caller
// may send commands while a command procedure calls back into the console;
// empty without block or table (`found` then false).
std::vector<MODULEENTRY> QconLoadedModules(HWND console, bool* found = nullptr);

// ---- configuration, directories and site ----------------------------------------------
QCONAPI_EXPORT int16_t QCON_CFGSETCONFIGFILE(HWND console, LPCSTR directory);
QCONAPI_EXPORT DWORD QCON_CFGREADDWORDEX(HWND console, LPCSTR section, LPCSTR key, DWORD fallback);
QCONAPI_EXPORT DWORD QCON_CFGREADDWORD(LPCSTR section, LPCSTR key, DWORD fallback);
QCONAPI_EXPORT int16_t QCON_CFGWRITEDWORDEX(HWND console, LPCSTR section, LPCSTR key, DWORD value);
QCONAPI_EXPORT int16_t QCON_CFGWRITEDWORD(LPCSTR section, LPCSTR key, DWORD value);
QCONAPI_EXPORT WORD QCON_CFGREADWORDEX(HWND console, LPCSTR section, LPCSTR key, WORD fallback);
QCONAPI_EXPORT WORD QCON_CFGREADWORD(LPCSTR section, LPCSTR key, WORD fallback);
QCONAPI_EXPORT int16_t QCON_CFGWRITEWORDEX(HWND console, LPCSTR section, LPCSTR key, WORD value);
QCONAPI_EXPORT int16_t QCON_CFGWRITEWORD(LPCSTR section, LPCSTR key, WORD value);
QCONAPI_EXPORT int16_t QCON_CFGREADSTRINGEX(HWND console, LPCSTR section, LPCSTR key,
                                            LPCSTR fallback, LPSTR buffer, int16_t size);
QCONAPI_EXPORT int16_t QCON_CFGREADSTRING(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                                          int16_t size);
QCONAPI_EXPORT int16_t QCON_CFGWRITESTRINGEX(HWND console, LPCSTR section, LPCSTR key, LPCSTR text);
QCONAPI_EXPORT int16_t QCON_CFGWRITESTRING(LPCSTR section, LPCSTR key, LPCSTR text);

// The two trailing values of the directory exports are not used.
QCONAPI_EXPORT int16_t QCON_DIRGETCONSOLEEX(HWND console, int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_DIRGETCONSOLE(int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_DIRSETCONSOLE(HWND console, LPCSTR directory);
QCONAPI_EXPORT int16_t QCON_GETCOMMONDIREX(HWND console, int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_GETCOMMONDIR(int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_DIRSETDATA(HWND console, LPCSTR directory);
QCONAPI_EXPORT int16_t QCON_DIRGETAGENTEX(HWND console, int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_DIRGETAGENT(int16_t size, LPSTR buffer, WORD, WORD);
QCONAPI_EXPORT int16_t QCON_DIRSETAGENT(HWND console, LPCSTR directory);

QCONAPI_EXPORT BOOL QCON_USEUNC();
QCONAPI_EXPORT BOOL QCON_NETADDRESSFORMAT();
QCONAPI_EXPORT DWORD QCON_GETVWRTBLSTYLE();
QCONAPI_EXPORT int16_t QCON_GETCUSTOMCOLORS();
QCONAPI_EXPORT int16_t QCON_COLORLOADCONFIG(COLORREF* colours, int16_t count);
QCONAPI_EXPORT int16_t QCON_COLORSAVECONFIG(const COLORREF* colours, int16_t count);
QCONAPI_EXPORT COLORREF QCON_GETCOLORREF(WORD index);

QCONAPI_EXPORT int16_t QCON_GETSITEID(HWND console, LPSTR buffer, int16_t size);
QCONAPI_EXPORT int16_t QCON_GETSITENAME(HWND console, LPSTR buffer, int16_t size);
QCONAPI_EXPORT int16_t QCON_SETSITEID(HWND console, LPCSTR siteId);
QCONAPI_EXPORT int16_t QCON_SETSITENAME(HWND console, LPCSTR siteName);
QCONAPI_EXPORT int16_t QCON_VALIDATESITEID(HWND console);
QCONAPI_EXPORT BOOL QCON_SITEREGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT void REGCHECKCONTROLS(HWND dialog);
QCONAPI_EXPORT int16_t QCON_SITESAVE(HWND dialog);
QCONAPI_EXPORT int16_t QCON_SITEINIT(HWND dialog);
QCONAPI_EXPORT BOOL QCON_SITEBROWSEDATASOURCE(HWND dialog);
QCONAPI_EXPORT int16_t QCON_SITEINFONSO(WORD, WORD, WORD, WORD, WORD, WORD);
QCONAPI_EXPORT WORD QCON_AUTHENTICATETOSITE(HWND console);

// ---- file types -------------------------------------------------------------------
QCONAPI_EXPORT int16_t QCON_EXTLOAD(HWND console);
QCONAPI_EXPORT int16_t QCON_EXTFREEALL(HWND console);
// The texts a module gives are read to at most 64 characters.
#define QCON_FILETYPE_TEXT_MAX 64
// Filter lists for the common dialogs: per record carrying a flag of
// `mask`, its description and its pattern, each with its zero. The size
// leaves out the list's final zero; the list is written from the buffer's
// start, -1 when the next pair would not fit.
QCONAPI_EXPORT DWORD EXTENSIONGETSIZEOFLIST(const FILETYPERECORD* first, WORD count, WORD mask);
QCONAPI_EXPORT int16_t EXTENSIONGETLIST(const FILETYPERECORD* first, WORD count, LPSTR buffer,
                                        DWORD size, WORD mask);
// The instance of the first record carrying `mask` one of whose patterns
// (the list split on ';') has exactly this extension, in any case; 0 when
// none, and for an extension holding a wildcard.
QCONAPI_EXPORT HINSTANCE EXTENSIONFINDQNLID(const FILETYPERECORD* first, WORD count,
                                            LPCSTR extension, WORD mask);
// The extensions of a record's patterns, in order ("" for one without).
std::vector<std::string> QconPatternExtensions(const FILETYPERECORD& record);
// The console's file types copied out (`found` false without block), so
// that no lock is held while a dialog runs; the number carrying `mask`,
// and the index-th of those (from 1; null past them).
std::vector<FILETYPERECORD> QconFileTypes(HWND console, bool* found = nullptr);
WORD QconFileTypeCount(const std::vector<FILETYPERECORD>& types, WORD mask);
const FILETYPERECORD* QconNthFileType(const std::vector<FILETYPERECORD>& types, WORD mask,
                                      DWORD index);
// A movable zero-filled block with the filter list of the types carrying
// `mask` and two more zero bytes; 0 when none does or the list would not
// stay in one segment.
HGLOBAL QconFilterBlock(const std::vector<FILETYPERECORD>& types, WORD mask);
// The data directory in drive form, the file dialogs' start.
void QconDialogDirectory(HWND console, LPSTR out, int16_t size);
// File New (1) and Open (0); File Rebuild.
QCONAPI_EXPORT int16_t QCON_EXTSELECT(HWND console, WORD newFile);
QCONAPI_EXPORT int16_t QCON_DATABASEREBUILD(HWND console);
// The rebuild's progress callback (done, total, phase from the database
// library): at most once a second it yields and shows the next hourglass
// frame; 0.
QCONAPI_EXPORT WORD REBUILDCALLBACK(WORD done, WORD total, WORD phase);
// The rebuild's busy window (dialog 600, parameter the path).
QCONAPI_EXPORT BOOL BUSYDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The backup before a rebuild: the path's copy under the extension BAK.
enum QCONBACKUP { QCON_BACKUP_DONE, QCON_BACKUP_REFUSED, QCON_BACKUP_FAILED };
// "C:\DATA\A.DB" -> "C:\DATA\A.BAK" (the text after the last dot of the
// last component replaced, or ".BAK" appended); false when it does not fit.
bool QconBackupName(LPCSTR path, LPSTR out, size_t size);
// Copies the file (ANSI path) to its backup name under a progress meter
// owned by `owner`. Refused (nothing shown further): No to replacing an
// existing backup, or the meter cancelled. Failed: its message was shown.
// A backup not copied whole is deleted.
QCONBACKUP QconBackupFile(HWND owner, LPCSTR path);
// Whether the disk of the folder that holds `path` (ANSI; a drive or a
// mapped network path) has room for a rebuild: the session answers and
// shows at least 8 free clusters.
bool QconRoomForRebuild(LPCSTR path);
// The hook of the console's open and save dialogs: centres the dialog.
QCONAPI_EXPORT UINT QCON_DLGOPENHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- field selection and field-definition files ---------------------------------------
// A field provider's two enumerators, bound by name.
typedef BOOL (*DIENUMCATEGORIESPROC)(DWORD context, WORD parameter, WORD index, LPSTR buffer);
typedef BOOL (*DIENUMFIELDSPROC)(LPCSTR category, WORD index, LPSTR buffer);
#define QCON_PROVIDER_BUFFER 256  // what a provider may write; names are cut at 63
struct FIELDPROVIDER {
  DIENUMCATEGORIESPROC categories;  // 0 when the module lacks the name
  DIENUMFIELDSPROC fields;
  DWORD context;
  WORD parameter;
};
FIELDPROVIDER BindFieldProvider(HINSTANCE provider, DWORD context, WORD parameter);
// Name number `index` into `name` (64 bytes, at most 63 characters); false
// past the last or without the enumerator.
bool ProviderCategory(const FIELDPROVIDER& p, WORD index, char* name);
bool ProviderField(const FIELDPROVIDER& p, LPCSTR category, WORD index, char* name);
// The Field Definition dialog's parameter record, on QCON_FIELDSELECT's
// stack and attached to the dialog while it runs.
struct FIELDSELECTPARAMS {
  HINSTANCE provider;
  WORD count;     // in: the caller's; out: the new
  HGLOBAL block;  // in: the caller's; out: the new
  DWORD context;
  WORD parameter;
  HCURSOR dragCursor;  // cursor 800, for the dialog's life
  UINT dragMessage;    // "QGUI:Qorvin_Drag_List"
  WORD helpContext;    // 0: none
};
QCONAPI_EXPORT int16_t QCON_FIELDSELECT(HWND owner, HINSTANCE provider, HGLOBAL* block, WORD* count,
                                        WORD, DWORD context, WORD parameter, WORD helpContext, WORD,
                                        WORD);
QCONAPI_EXPORT BOOL QCON_FIELDSELECTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_FIELDDELETEITEM(HWND dialog, const DELETEITEMSTRUCT* item);
QCONAPI_EXPORT int16_t QCON_FIELDLOADFILE(LPCSTR path, HGLOBAL* block, WORD* count);
QCONAPI_EXPORT int16_t QCON_FIELDSAVEFILE(LPCSTR path, HGLOBAL block, WORD count);
QCONAPI_EXPORT BOOL QCON_FIELDVERIFYFIELDS(DWORD context, WORD parameter, HINSTANCE provider,
                                           HGLOBAL block, WORD count);

// ---- frame and client window -------------------------------------------------------
QCONAPI_EXPORT LRESULT QCONFRAMEWNDPROC(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT LRESULT QCONCLIENTWNDPROC(HWND client, UINT message, WPARAM wParam, LPARAM lParam);

// ---- menus and button bar ------------------------------------------------------------
QCONAPI_EXPORT int16_t QCON_MENUINIT(HWND console);
QCONAPI_EXPORT int16_t QCON_MENUDONE(HWND console);
QCONAPI_EXPORT int16_t QCON_MENULOADMENUS(HWND console);
QCONAPI_EXPORT int16_t QCON_MENUFREEMENUS(HWND console);
QCONAPI_EXPORT int16_t QCON_MENUTRANSLATECOMMANDID(HWND console, WORD* commandId,
                                                   HINSTANCE* module);
QCONAPI_EXPORT int16_t QCON_MENUINSERT(HWND console, HMENU childPopup, LPCSTR text, BOOL redraw);
QCONAPI_EXPORT int16_t QCON_MENUREMOVE(HWND console, BOOL redraw);
QCONAPI_EXPORT WORD QCON_BBLOADCONFIG(QCONBARSETTINGS* settings);
QCONAPI_EXPORT void QCON_BBSAVECONFIG(const QCONBARSETTINGS* settings);
QCONAPI_EXPORT int16_t QCON_BBCREATEBUTTONBAR(HWND console, CONSOLEBLOCK* block);
QCONAPI_EXPORT void QCON_BBAPPLYSETTINGS(HWND console, const QCONBARSETTINGS* settings);
QCONAPI_EXPORT void QCON_BBLOADBUTTONBAR(HWND console);
QCONAPI_EXPORT int16_t QCON_BBDESTROYBUTTONBAR(HWND console, CONSOLEBLOCK* block);

// ---- status tray and help ---------------------------------------------------------------
QCONAPI_EXPORT int16_t QCON_INITSTATUSTRAY(HWND console);
QCONAPI_EXPORT void QCON_SETSTATUSTEXT(HWND console, WORD, LPCSTR text);
QCONAPI_EXPORT void QCON_SETSTATUSTEXTFROMID(HWND console, WORD, WORD stringId, HINSTANCE instance);
QCONAPI_EXPORT int16_t QCON_SETSTATUSTRAY(HWND console, HWND child, WORD pane, LPCSTR text);
QCONAPI_EXPORT int16_t QCON_GETSTATUSTRAY(HWND console, WORD pane, LPSTR buffer, int16_t size);
QCONAPI_EXPORT int16_t QCON_STATUSSAVE(HWND console, HWND child, BOOL clear);
QCONAPI_EXPORT int16_t QCON_STATUSRESTORE(HWND console, HWND child);
QCONAPI_EXPORT int16_t QCON_STATUSREMOVE(HWND console, HWND child, BOOL clear);
QCONAPI_EXPORT int16_t QCON_HELPINIT(HWND console);
QCONAPI_EXPORT int16_t QCON_HELPDONE(HWND window);
QCONAPI_EXPORT int16_t QCON_HELPCLEARSTATUS();
QCONAPI_EXPORT int16_t QCON_HELPMENUSELECT(HWND console, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT int16_t QCON_HELPSETCONTEXT(LPCSTR helpFile, const HELPCONTEXTTABLE* table,
                                           HWND window, WORD context, WORD second);
QCONAPI_EXPORT int16_t QCON_HELPSETCONTEXTONLY(LPCSTR helpFile, const HELPCONTEXTTABLE* table);
QCONAPI_EXPORT int16_t QCON_HELPFROMDIALOG(LPCSTR helpFile, const HELPCONTEXTTABLE* table,
                                           HWND window, WORD context);
QCONAPI_EXPORT int16_t QCON_HELPSETCONTEXTTOCONSOLE(WORD, WORD context);
QCONAPI_EXPORT int16_t QCON_DLGHELPFROMCONSOLE(HWND window, WORD context);
QCONAPI_EXPORT int16_t QCON_HELPWITHPARAMS(LPCSTR helpFile, const HELPCONTEXTTABLE* table,
                                           HWND window, WORD context, WORD second, BOOL setFirst);
QCONAPI_EXPORT int16_t QCON_WINHELPFROMCONSOLE(HWND window, WORD second);
// The console's own help-context table (ended by three zeros).
extern HELPCONTEXTTABLE qconHelpContexts[];

// ---- child views --------------------------------------------------------------------
QCONAPI_EXPORT HWND QCON_CHILDCREATE(HWND console, LPCSTR windowClass, LPCSTR title, DWORD style,
                                     LPVOID parameter);
QCONAPI_EXPORT LRESULT QCON_CHILDDEFWNDPROC(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_MDISENDMESSAGEALL(HWND console, UINT message, WPARAM wParam,
                                           LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_MDIPOSTMESSAGEALL(HWND console, UINT message, WPARAM wParam,
                                           LPARAM lParam);

// ---- about box and browse dialogs ------------------------------------------------------
#define QCON_DLG_BUILDLIST 602
#define QCON_DLG_NETBROWSE 608
#define QCON_BROWSE_PATH_SIZE 257  // the generic browse's file and start buffers
// The banner's and the about box's descriptor for `console`, zero-filled
// and with the library's icon loaded (the caller destroys it).
void QconFillAboutInfo(HWND console, ABOUTINFO* about);
// The console a dialog or page belongs to: its top-level owner when that
// is a console, else the first console.
HWND QconConsoleOfDialog(HWND dialog);
// Replaces the drive of `path` (path[size]) by its network name when a
// share maps it and normalises the result; a result that would not fit
// leaves the drive path.
void QconPathToUnc(LPSTR path, int16_t size);
QCONAPI_EXPORT int16_t QCON_DLGABOUT(HWND console);
// The two sample dialogs' buttons: OK (100) ends with 1, Cancel with 0;
// FALSE for any other command.
BOOL QconEndOnOkOrCancel(HWND dialog, WPARAM command);
QCONAPI_EXPORT int16_t QCON_DLGBUILDLIST(HWND owner, WORD);
QCONAPI_EXPORT BOOL QCON_DLGBUILDLISTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT int16_t QCON_NETBROWSE(HWND owner);
QCONAPI_EXPORT BOOL QCON_NETBROWSEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The open-file dialog over the data directory of `dialog`'s console: the
// chosen path lower-cased (with `toUnc` its drive replaced by the network
// name) into control `control` of `dialog` (0: none) and into
// result[size] (null: none), cut to size - 1 characters. Non-zero when a
// file was chosen.
QCONAPI_EXPORT BOOL QCON_GENERICBROWSE(HINSTANCE instance, HWND dialog, WORD control, WORD titleId,
                                       BOOL toUnc, LPSTR result, int16_t size, LPCSTR filter);
QCONAPI_EXPORT UINT QCON_GENERICBROWSEHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- printer set-up, print device context and console fonts -----------------------
#define QCON_PRINTSETUP_SIZE 52          // the print set-up record's block
#define QCON_FONTSET_SIZE 268            // the font set's block
#define QCON_PRINT_INIFILE "qadmin.ini"  // in the Windows directory

// The console's printer choice, as [Printer] Device of qadmin.ini holds it.
struct PRINTERSETTING {
  char driver[32];  // the driver file's name without ".drv"
  char device[32];
  char port[32];
  WORD specVersion;
  WORD driverVersion;
  WORD orientation;
  WORD paperSize;
  WORD defaultSource;
  WORD printQuality;
};
// Reads [Printer] Device: false when missing, empty or invalid (an invalid
// value takes the whole section with it).
bool QconReadPrinterSetting(PRINTERSETTING* setting);
bool QconWritePrinterSetting(const PRINTERSETTING* setting);
// Loads "<driver>.DRV" from the system directory only; 0 for a name that
// is empty, too long or holds ':', '\' or '/', or a module of that name
// loaded from anywhere else.
HINSTANCE QconLoadPrinterDriver(LPCSTR driver);
bool QconPrinterDriverNameAllowed(LPCSTR driver);
// A signed decimal as the run-time conversion reads it: an optional sign,
// then digits up to the first other character.
int QconReadDecimal(LPCSTR text);

QCONAPI_EXPORT void QCONPRINTSETUP(HWND owner);
QCONAPI_EXPORT UINT QCONPRINTSETUPDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT PRINTDCRECORD* QCON_GETPRINTDC();
QCONAPI_EXPORT void QCON_FREEPRINTDC(PRINTDCRECORD* record);

QCONAPI_EXPORT HGLOBAL QCON_ALLOCMISCFONT(HGLOBAL fontSet, HWND window);
QCONAPI_EXPORT void QCON_FREEMISCFONT(HGLOBAL fontSet);
QCONAPI_EXPORT int16_t INITMISC(FONTSET* set, HWND window);
QCONAPI_EXPORT void ENDPRINTDLG(FONTSET* set);
QCONAPI_EXPORT CHOOSEFONT* QCON_GETHEADERCHOOSEFONT(HWND window);
QCONAPI_EXPORT CHOOSEFONT* QCON_GETCOLHEADERCHOOSEFONT(HWND window);
QCONAPI_EXPORT CHOOSEFONT* QCON_GETDATACHOOSEFONT(HWND window);
QCONAPI_EXPORT HFONT QCON_GETDATADEFAULTFONT(HWND window);
QCONAPI_EXPORT HFONT QCON_GETTITLEDEFAULTFONT(HWND window);
QCONAPI_EXPORT int16_t SAVEFONTININI(LPCSTR section, LPCSTR key, const LOGFONT* font,
                                     WORD pointSize, LPCSTR file);
QCONAPI_EXPORT int16_t LOADFONTININI(LPCSTR section, LPCSTR key, LOGFONT* font, WORD* pointSize,
                                     LPCSTR file);
void LoadConsoleFonts(HWND frame, CONSOLEBLOCK* block);
// The Fonts page (dialog 260), on a settings sheet or on its own.
QCONAPI_EXPORT BOOL QCONPRINTSETUPFONTSDLGPROC(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam);
QCONAPI_EXPORT void INITPRINTSETUPDLG(HWND dialog, FONTSET* set);
QCONAPI_EXPORT void SETSAMPLETEXT(HWND dialog, int controlId, UINT stringId, int index,
                                  FONTSET* set);
QCONAPI_EXPORT int16_t QCONPRINTSETUPFONTS(HWND owner, FONTSET* set);
QCONAPI_EXPORT BOOL QCON_ENUMPROC(HWND window, LPARAM lParam);
// The entry's table row of a locked set, and its records; null when a far
// value does not name a block of the right size.
QCONFONTENTRY* QconFontEntry(const FONTSET* set, int index);
CHOOSEFONT* QconEntryChooseFont(const QCONFONTENTRY* entry);
LOGFONT* QconEntryLogFont(const QCONFONTENTRY* entry);

// ---- configuration pages ---------------------------------------------------------------
QCONAPI_EXPORT int16_t QCON_CPLINITINTERNALS(HWND console);
QCONAPI_EXPORT int16_t QCON_CPLADD(HWND console, WORD count, const CONFIGPAGE* pages, WORD type);
QCONAPI_EXPORT int16_t QCON_CONFIGSETTINGS(HWND console, WORD type);
QCONAPI_EXPORT BOOL QCON_CONFIGGENERALPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_CONFIGBUTTONBARPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_CONFIGCOLORSPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT LRESULT QCON_CONFIGCOLORSSUBPROC(HWND page, UINT message, WPARAM wParam,
                                                LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_CONFIGDISPLAYPROC(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT BOOL QCON_CONFIGFONTSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// What every built-in page does alike: activation sets the help context
// (its dialog id), Help (19999) shows it and Cancel ends the sheet with 0.
// True when the message was Help or Cancel.
bool QconPageCommon(HWND page, UINT message, WPARAM wParam, WORD dialogId);

// ---- later units (marked placeholders in placeholders/ until they land) ----------------
QCONAPI_EXPORT LRESULT QCHART_MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QCONAPI_EXPORT int16_t CHARTDIALOGCALLBACK(LPVOID request, DWORD value);
QCONAPI_EXPORT int16_t QCON_WKSTAINIT();
QCONAPI_EXPORT LRESULT QCON_WKSTADONE();
WORD GetViewCommandMask(HWND child, WORD index, WORD mask);
LRESULT DoDefaultViewCommand(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
