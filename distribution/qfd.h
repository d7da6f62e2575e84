// QFD: the software distribution module's exports and the state its units
// share. The records are in include/qfdrec.h; the console's protocol in
// QCONCMD.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>

#include "console.h"
#include "kovgui7.h"
#include "outside_calls.h"
#include "qdq.h"
#include "qefmod.h"
#include "qefscal7.h"
#include "qfdrec.h"
#include "tabdata2.h"

#define QDQ_ERR_OLDFORMAT QDQERR_OLDFORMAT

// Exports are reached through the module's export table.
#ifndef QFD_EXPORT
#define QFD_EXPORT extern "C"
#endif

// The module's own command ids (QNL_CMD_COMMAND).
#define QFD_CMD_OPENQUEUE 10
#define QFD_CMD_CONFIGURE 11

#define QFD_PATH_SIZE 261
#define QFD_TEXT_SIZE 257

// The configuration page (dialog 704) and its title strings.
#define QFD_CONFIG_DIALOG 704
#define QFD_CONFIG_PAGESIZE 42
#define QFD_CONFIG_SHEETSIZE 48

// Module-wide state (one copy, shared by every console using the module).
struct QfdModule {
  HINSTANCE instance;
  HMENU menu;  // DISTRIBUTION_MENU while started
};
extern QfdModule qfdModule;
extern const HELPCONTEXTTABLE qfdHelpContexts[];
extern const STATUSTABLE qfdStatusTexts[];

// The window record of a queue, job status or workstation log window,
// attached with QAutilSetWindowData.
struct QFDDATA {
  HWND table;              // the table window in the client area
  char path[256];          // the queue: resolved, else as given
  DWORD rowCounter;        // rows counted in the last enumeration (32-bit)
  WORD dataSource;         // the loader's handle; 0 while nothing is loaded
  DWORD jobKey;            // a job status window's job; else 0
  WORD queue;              // this window's own queue handle
  LOGHEADERRECORD status;  // a workstation log window's workstation; else zero
  WORD openError;          // why this window's own open failed; 0 once reported
};

// ---- library entry, command procedure ------------------------------------------------
QFD_EXPORT int LIBMAIN(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
QFD_EXPORT int16_t WEP(int16_t exitType);
QFD_EXPORT HINSTANCE QFD_LIBINSTANCE();
QFD_EXPORT LRESULT QNL_COMMANDPROC(HWND console, WORD command, WORD wParam, LPARAM lParam);
QFD_EXPORT int16_t QFD_DESPOOLDLDFILE(HWND console, LPVOID spoolRecord);

// The queue's path: the data directory with QADMIN.DST, mapped for this
// workstation, into path[QFD_PATH_SIZE]. False (path empty) when the
// console has no data directory: no queue is ever opened relative to the
// current directory.
bool QfdQueuePath(HWND console, LPSTR path);
// The metering-agent job (command 7).
void QfdAddMeteringJob(HWND console);

// ---- shared routines ---------------------------------------------------------------
QFD_EXPORT int16_t QFD_LOADSTRING(WORD id, LPSTR buffer, WORD size);
QFD_EXPORT int16_t QFD_UTILERROR(WORD id, ...);
QFD_EXPORT void QFD_DISPLAYQDQERROR(WORD queue, WORD error);
QFD_EXPORT void QFD_UTILUPDATESTATUS(HWND view);
QFD_EXPORT int16_t QFD_UTILBROWSE(HWND owner, WORD controlId, WORD titleId, BOOL toUnc, LPSTR out,
                                  WORD outSize, LPCSTR filter);
QFD_EXPORT UINT QFD_UTILDLGOPENHOOK(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT WORD QFD_LISTITEMADD(DWORD list, LPCVOID item, WORD size);
// An open-file record of the module's instance with these buffers, filter
// index 1, no default extension, no flags.
void QfdOpenFileName(OPENFILENAME* ofn, HWND owner, LPCSTR filter, LPSTR file, DWORD fileSize,
                     LPSTR fileTitle, DWORD fileTitleSize, LPCSTR directory, LPCSTR title);
// A "%r" box with string `textId`, caption 3000, after a stop beep, owned
// by the console frame.
void QfdStopBox(WORD textId);
// The queue store's error text over `path`, after a stop beep, owned by the
// console frame (QFD_DISPLAYQDQERROR's box, for a path without a handle).
void QfdQueueErrorBox(WORD error, LPCSTR path);

// ---- jobs and their texts ----------------------------------------------------------
QFD_EXPORT WORD JOBRECORDINIT(WORD queue, JOBINFO* job);
QFD_EXPORT void QFD_JOBPRIORITYTOSTRING(BYTE priority, WORD size, LPSTR out);
QFD_EXPORT void QFD_JOBFREQUENCYTOSTRING(BYTE frequency, WORD size, LPSTR out);
QFD_EXPORT void QFD_JOBFILLEVENTTEXT(BYTE frequency, const DATE_REC* date, const TIME_REC* time,
                                     LPSTR out);
QFD_EXPORT WORD QFD_FORMATDATA(WORD kind, LPCVOID value, LPSTR out, WORD size);
QFD_EXPORT int16_t QFD_QEFDBFORMATDATA(DWORD unused, LPCVOID field, LPSTR out, WORD size, WORD);

// ---- the queue view's table ----------------------------------------------------------
#define QFD_JOB_COLUMNS 8
// The eight column records of "DST_JobInt", captions loaded by
// QfdLoadJobColumns (QFD_MDIINIT calls it).
extern QT_COLUMN qfdJobColumns[QFD_JOB_COLUMNS];
void QfdLoadJobColumns();
// The fill request (1565): 0 without a row record, else 1 with the eight
// cells written.
LRESULT QfdFillJobRow(QT_FILLRECORD* fill);
QFD_EXPORT int MAINTABLESORT(HWND table, const QT_FILLRECORD* a, const QT_FILLRECORD* b,
                             DWORD column);

// ---- loading the jobs ---------------------------------------------------------------
QFD_EXPORT LONG QFD_OPENPROC(DBINFO* info, DWORD* count);
QFD_EXPORT LONG QFD_CLOSEPROC(DBINFO* info);
QFD_EXPORT LPVOID QFD_READENTRYPROC(DBINFO* info, WORD* size);
QFD_EXPORT LONG QFD_FREEPROC(WORD dataSource, LPVOID record, WORD size);
QFD_EXPORT LONG QFD_RESETPROC(DBINFO* info, DWORD* count);
QFD_EXPORT WORD QFD_LOADDATABASE(HWND view, LPCSTR path, WORD* dataSource, QFDDATA* record);
QFD_EXPORT void QFD_UNLOADDATABASE(HWND view, WORD dataSource);
QFD_EXPORT void QFD_REFRESH(HWND view, WORD dataSource);
QFD_EXPORT LONG QFDENUMJOBSCALLBACK(WORD dataSource, LPVOID record, WORD size, LPARAM user);
QFD_EXPORT WORD QFDENUMJOBS(HWND view, QFDDATA* record);

// ---- the queue window ----------------------------------------------------------------
#define QFD_MDICLASS "QFD_MDIChildClass"
#define QFD_BUTTONS 6
extern QFD_BUTTONRECORD qfdButtons[QFD_BUTTONS];
QFD_EXPORT void QFD_MDIINIT();
QFD_EXPORT void QFD_MDIDONE();
QFD_EXPORT void QFD_MDIEXECUTE(HWND console, LPCSTR path);
QFD_EXPORT LRESULT QFD_MDIWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- what the views share (view_common.cpp) ----------------------------------------
QFDDATA* QfdRecord(HWND window);
// The record a view's WM_CREATE brings in its MDI create parameters, or null.
QFDDATA* QfdCreateRecord(LPARAM createLParam);
// The table checks (our table class, a data source, rows): the data
// source, or 0 when a check fails.
DWORD QfdTableSource(const QFDDATA* data);
DWORD QfdTableValue(const QFDDATA* data, UINT message);
// Rows of the selected range, last - first + 1 in 32 bits (0 when empty).
DWORD QfdSelectedRange(const QFDDATA* data);
// Invalidates the row showing `record`; false when no row does.
bool QfdRepaintRow(QFDDATA* data, LPARAM record);
// Removes the row showing `record` (LB_DELETESTRING); none for 0.
void QfdRemoveRow(QFDDATA* data, LPARAM record);
// Captions (at most 64 characters) and numbers of `count` columns, the
// other fields 0.
void QfdLoadColumns(QT_COLUMN* columns, const WORD* captions, int count);
// Empties the table and adds the data source's rows through `callback`,
// without redrawing in between, with the wait cursor.
void QfdFillTable(HWND view, QFDDATA* data, QT_ENUMPROC callback);
// 2029 (off: rows emptied, no redraw) and 2030 (on: redraw, invalidated).
void QfdRedraw(QFDDATA* data, bool on);
// What a view does with the messages every view answers alike.
struct QFD_VIEWKIND {
  void (*buttons)(HWND window);  // brings the buttons up to date
  WORD helpContext;              // of 3054 (activation)
  WORD commands[4];              // WM_COMMAND ids of 3041-3044; 0: not answered
  // The status and log views' rows: the fill request (1565) and the
  // enumeration callback of 2025; null for a view that answers them itself.
  LRESULT (*fill)(QT_FILLRECORD* fill);
  QT_ENUMPROC enumerate;
};
// The messages every view answers alike: the console's questions (3030
// title, 3032 child menu, 3050 status table, 3051 help info), WM_DESTROY,
// WM_SIZE, WM_SETFOCUS, 1565 and 2025 by `kind`, 2028-2030, 3041-3044 by
// `kind`, 3047 and 3054. True with
// `result` when the message is answered; false when it goes on (to the
// view's own handling, then QCON_CHILDDEFWNDPROC).
bool QfdViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const QFD_VIEWKIND& kind, LRESULT* result);
void QfdRegisterViewClass(LPCSTR name, WNDPROC procedure, LPCSTR icon);
void QfdLoadButtons(QFD_BUTTONRECORD* buttons, const WORD* captions, const WORD* commands,
                    int count);
// The window record's text for a queue open error of a status or log
// view's open procedure (17, 20, 21 and the rest), shown with the path.
void QfdQueueOpenError(WORD error, LPCSTR path);
struct QFD_VIEWCURSOR;
// A status or log open procedure's cursor: the window record at +2246 is
// replaced by it (its job key and status record copied), its own queue
// opened (the result in `error`). Null when no memory was left.
QFD_VIEWCURSOR* QfdOpenViewCursor(DBINFO* info, WORD* error);
// A status or log open procedure's failure: the box, the cursor closed
// and freed; 0xFFFF.
LONG QfdViewCursorFailed(DBINFO* info, WORD error);
// The two-condition key filter of a status or log view: key texts from
// `low` to `high` of `table`.
void QfdKeyFilter(KOVTABLEFILTER* filter, LPCSTR table, LPCSTR low, LPCSTR high);
// Opens the status or log view's child with its record attached after the
// filtered table has been opened; frees the record and reports on every
// failure. `rows` is the opener's argument before the view styles.
void QfdOpenFilteredView(HWND console, LPCSTR className, LPCSTR title, QFDDATA* data, LPCSTR table,
                         const KOVTABLEFILTER* filter, WORD rows);
// A view's WM_DESTROY: detaches the record, destroys the table, closes
// the window's queue handle and frees the record.
void QfdDestroyView(HWND window);
// The range loop of Delete, Restart, Undo and Cleanup: `row` for each row
// of the selected range (the table checks first), with the wait cursor;
// false when the checks failed.
bool QfdForSelectedRows(QFDDATA* data, const std::function<bool(DWORD source, DWORD row)>& row);

// ---- the job status window (job_status.cpp, status_table.cpp) --------------------------
#define QFD_STATUSCLASS "QADMIN::JobStatusChildClass"
#define QFD_STATUS_COLUMNS 7
#define QFD_STATUS_BUTTONS 4
// The loader's cursor of a status or log view.
struct QFD_VIEWCURSOR {
  DWORD jobKey;
  WORD queue;
  LOGHEADERRECORD status;
};
extern QT_COLUMN qfdStatusColumns[QFD_STATUS_COLUMNS];
extern QFD_BUTTONRECORD qfdStatusButtons[QFD_STATUS_BUTTONS];
LRESULT QfdFillStatusRow(QT_FILLRECORD* fill);
// ---- actions in memory ------------------------------------------------------------
// Records and copy-file entries are global blocks; the links between them
// (a copy action's firstFile, an entry's next) are far values.
// A zeroed record of `size` bytes (at least the header); null without memory.
ACTION_GENERIC* QfdActionAlloc(WORD size);
// Frees a record and, for a copy action, its file entries.
void QfdActionFree(ACTION_GENERIC* action);
// A copy of the record's own size; a copy action's file link is copied as
// it is, so the caller moves or clears it.
ACTION_GENERIC* QfdActionCopy(const ACTION_GENERIC* action);
// A zeroed 257-byte file entry; null without memory.
ACTION_FILEENTRY* QfdFileEntryAlloc();
ACTION_FILEENTRY* QfdFirstFile(const ACTION_COPYFILES* action);
ACTION_FILEENTRY* QfdNextFile(const ACTION_FILEENTRY* entry);
// Hangs the entry at the end of the chain; false when it is not a block.
bool QfdAppendFile(ACTION_COPYFILES* action, ACTION_FILEENTRY* entry);
WORD QfdCountFiles(const ACTION_COPYFILES* action);
// Frees the chain and clears the link.
void QfdFreeFiles(ACTION_COPYFILES* action);
// A record read back from the store: its size word is the length
// delivered and, for types 1-7, the type's size.
bool QfdActionRecordValid(const void* record, DWORD length);

// ---- the action list (the job and package editors' list 193) ---------------------
QFD_EXPORT BOOL QFD_ACTIONENUMCALLBACK(DWORD unused, void* action, DWORD length, LPARAM value);
QFD_EXPORT BOOL QFD_FILEENUMCALLBACK(DWORD, DWORD, char* path, int16_t subdirectories,
                                     LPARAM value);
QFD_EXPORT void QFD_ACTIONLOADLISTBOX(WORD queue, HWND list, DWORD owner);
// Replaces the owner's stored actions with the listed ones in one batch:
// any error leaves the old ones. Stored records that a load does not list
// (damaged ones) are kept.
QFD_EXPORT void QFD_ACTIONSAVELISTBOX(WORD queue, HWND list, DWORD owner);
QFD_EXPORT void QFD_ACTIONDRAWITEM(HWND owner, DRAWITEMSTRUCT* item);
QFD_EXPORT void QFD_ACTIONDELETEITEM(HWND owner, DELETEITEMSTRUCT* item);
QFD_EXPORT int16_t QFD_ACTIONMODIFY(HWND editor, ACTION_GENERIC* action);
QFD_EXPORT UINT QFD_ACTIONHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- dialogs ---------------------------------------------------------------------------
#define QFD_ID_HELP 19999
// WM_ACTIVATE sets the help context; the Help button opens help on it (true:
// the message is done).
bool QfdDialogHelp(HWND dialog, UINT message, WPARAM wParam, WORD context);
// Buttons in the normal-weight dialog font, which the dialog keeps until
// QfdDeleteButtonFont (at its WM_DESTROY).
void QfdSetButtonFont(HWND dialog, std::initializer_list<int> buttons);
void QfdDeleteButtonFont(HWND dialog);
// Detaches the window data and ends the dialog; TRUE.
BOOL QfdEndDialog(HWND dialog, int result);

// A file dialog's filter from string pairs: each id's text, then the
// text of id + 1 (its pattern), each at most 255 characters, each ended by
// a NUL, the list by a second NUL; cut to `size` whole pairs.
void QfdBuildFilter(LPSTR out, size_t size, std::initializer_list<WORD> ids);
// The options button's text (1051 shown, 1050 folded) and the dialog's
// height: it ends below `lastShown` when the options show, below the
// button when not; position and width are kept.
void QfdShowOptions(HWND dialog, bool shown, int button, int lastShown);
inline bool QfdChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }
inline void QfdEnable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }
// A search definition's title, else its file name, else string `emptyId`
// (nothing for 0) into the control.
void QfdSearchSummary(HWND dialog, int control, const SEARCHDEF& def, WORD emptyId);

// ---- the job editor (701) -------------------------------------------------------------
QFD_EXPORT BOOL QFDINVOKEMODIFYPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT BOOL QFDFILLRECIPLISTBOXCB(void* record, LPARAM block);
QFD_EXPORT WORD QFDNSOCALLBACK(HWND window, WORD kind, LPARAM value, NETSELECTOBJECTS* request);
QFD_EXPORT void QFD_MODIFYACTION(HWND editor);
QFD_EXPORT void QFD_DELETEACTIONS(HWND editor);
// Adds (or updates) the edited job record; when the store refuses it, the
// recipients, actions and file entries under its key are removed (for an
// update only when the job is no longer stored). The store's error, or 0.
WORD QfdStoreEditedJob(QFD_EDITORBLOCK* block, bool adding);
void QfdRemoveJobParts(WORD queue, DWORD key);
// Units of later work the editor calls (placeholders/).
QFD_EXPORT void QFD_ACTIONLOADFILE(HWND editor, JOBINFO* job);
QFD_EXPORT void QFD_ACTIONSAVEFILE(HWND editor, JOBINFO* job);
QFD_EXPORT WORD QFD_PRINTJOB(HWND owner, JOBINFO* job, HWND recipients, HWND actions);

// ---- the job settings dialog (706) ---------------------------------------------------
QFD_EXPORT int16_t QFD_GENERALSETTINGS(HWND owner, JOBINFO* job);
QFD_EXPORT BOOL QFD_GENERALSETTINGSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- action types and their dialogs ----------------------------------------------
// The open job editor's Server Install state (the type list and the
// factory read it).
extern BOOL qfdServerInstall;
QFD_EXPORT int16_t QFD_ACTIONLIST(HWND editor, ACTION_GENERIC** result, int16_t withPackages);
QFD_EXPORT BOOL QFD_ACTIONLISTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// A new action of `type` with its defaults, through its dialog: the
// dialog's result; on non-zero the record is at *result and the caller's.
int16_t QfdNewAction(HWND owner, BYTE type, ACTION_GENERIC** result, WORD queue);
QFD_EXPORT int16_t QFD_DISPLAYMESSAGE(HWND owner, ACTION_DISPLAYMESSAGE* action);
QFD_EXPORT BOOL QFD_DISPLAYMESSAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT int16_t QFD_COPYFILE(HWND owner, ACTION_COPYFILES* action);
QFD_EXPORT BOOL QFD_COPYFILEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT int16_t QFDFILEBROWSE(HWND dialog, HWND list);
QFD_EXPORT UINT QFDFILEBROWSEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The owner-drawn file lists (control 123) of dialogs 702 and 705; each
// acts only on control 123 (FALSE, or 0, for another).
QFD_EXPORT BOOL QFD_FILEMEASUREITEM(HWND dialog, MEASUREITEMSTRUCT* item);
QFD_EXPORT BOOL QFD_FILEDRAWITEM(HWND dialog, DRAWITEMSTRUCT* item);
QFD_EXPORT BOOL QFD_FILEDELETEITEM(HWND dialog, DELETEITEMSTRUCT* item);
QFD_EXPORT int16_t QFD_FILECOMPAREITEM(HWND dialog, COMPAREITEMSTRUCT* item);
// WM_MEASUREITEM, WM_DRAWITEM and WM_DELETEITEM of list 123 (true: done).
bool QfdFileListMessage(HWND dialog, UINT message, LPARAM lParam);
QFD_EXPORT int16_t QFD_SEARCHDEF(HWND owner, SEARCHDEF* def);
QFD_EXPORT BOOL QFD_SEARCHDEFPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Digits (and in base 16 the letters A-F) of the text, every other
// character passed over; wraps at 32 bits.
DWORD QfdReadNumber(LPCSTR text, int base);
QFD_EXPORT BOOL QFD_COMMANDTOEXECUTEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT BOOL QFD_DELETEFILEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT int16_t QFD_COMMANDTOEXECUTE(HWND owner, ACTION_EXECUTECOMMAND* action);
QFD_EXPORT int16_t QFD_DELETEFILE(HWND owner, ACTION_DELETEFILE* action);
QFD_EXPORT int16_t QFD_EDITTEXT(HWND owner, ACTION_EDITTEXTFILE* action, BOOL ini);
QFD_EXPORT BOOL QFD_EDITTEXTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- units of later work (placeholders/) ------------------------------------------
QFD_EXPORT void JOBSTATUSINIT();
QFD_EXPORT void JOBSTATUSDONE();
QFD_EXPORT void JOBSTATUSOPEN(HWND console, LPCSTR queuePath, LPCSTR title, DWORD jobKey);
QFD_EXPORT LRESULT JOBSTATUSWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT LONG STATUS_DBDOPENPROC(DBINFO* info, DWORD* count);
QFD_EXPORT LPVOID STATUS_DBDREADENTRYPROC(DBINFO* info, WORD* size);
QFD_EXPORT LONG STATUS_DBDRESETPROC(DBINFO* info, DWORD* count);
QFD_EXPORT LONG STATUSENUMCALLBACK(WORD dataSource, LPVOID record, WORD size, LPARAM user);
QFD_EXPORT int STATUSTABLESORT(HWND table, const QT_FILLRECORD* a, const QT_FILLRECORD* b,
                               DWORD column);
// The enumeration (2025) of a status or log view.
void QfdEnumerateView(HWND window, WORD dataSource, QT_ENUMPROC callback);

// ---- the workstation log window (workstation_log.cpp, log_table.cpp) -------------------
#define QFD_LOGCLASS "QADMIN::MachineLogChildClass"
#define QFD_LOG_COLUMNS 6
#define QFD_LOG_BUTTONS 4
extern QT_COLUMN qfdLogColumns[QFD_LOG_COLUMNS];
extern QFD_BUTTONRECORD qfdLogButtons[QFD_LOG_BUTTONS];
LRESULT QfdFillLogRow(QT_FILLRECORD* fill);
QFD_EXPORT void MACHINELOGINIT();
QFD_EXPORT void MACHINELOGDONE();
QFD_EXPORT void MACHINELOGOPEN(HWND console, LPCSTR queuePath, LPCSTR title,
                               const LOGHEADERRECORD* status);
QFD_EXPORT LRESULT MACHINELOGWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT LONG LOG_DBDOPENPROC(DBINFO* info, DWORD* count);
QFD_EXPORT LPVOID LOG_DBDREADENTRYPROC(DBINFO* info, WORD* size);
QFD_EXPORT LONG LOG_DBDRESETPROC(DBINFO* info, DWORD* count);
QFD_EXPORT LONG LOGENUMCALLBACK(WORD dataSource, LPVOID record, WORD size, LPARAM user);
QFD_EXPORT int PROCESSTABLESORT(HWND table, const QT_FILLRECORD* a, const QT_FILLRECORD* b,
                                DWORD column);
QFD_EXPORT int PROCESSTABLEPAINT(HWND table, const DRAWITEMSTRUCT* item, const RECT* cell,
                                 const QT_COLUMN* column, const QT_FILLRECORD* row);
// Undo (WM_COMMAND 19) and Cleanup (20) of a log window (undo_cleanup.cpp).
void QfdUndo(HWND window);
void QfdCleanup(HWND window);

// ---- units of later work (placeholders/) ------------------------------------------
QFD_EXPORT BOOL QFD_CONFIGDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
QFD_EXPORT int16_t QFD_GETREPTABLEINFOWRITE(HWND console, WORD wParam, LPARAM lParam);
QFD_EXPORT int16_t QFD_FANOUTINITWRITE(HWND console, LPVOID context);
QFD_EXPORT int16_t QFD_LOGWRITETFILE(HWND console, LPVOID context);
QFD_EXPORT int16_t QFD_LOGHEADERWRITETFILE(HWND console, LPVOID context);
QFD_EXPORT int16_t QFD_FANOUTINITREAD(HWND console, LPVOID context);

// The replication context that commands 30 and 32 carry (native form of
// the console's record: the transfer block at 2, the table record at 10,
// whose name is at 20).
struct QFD_REPTABLE {
  BYTE reserved0[20];
  LPCSTR name;
};
struct QFD_REPCONTEXT {
  WORD reserved0;
  LPBYTE transfer;  // at least QFD_REPTRANSFER_SIZE bytes
  DWORD reserved6;
  QFD_REPTABLE* table;
};
#define QFD_REPTRANSFER_SIZE 536
#define QFD_REPTRANSFER_MARK 532  // WORD 0x0100, then WORD 0 at 534
