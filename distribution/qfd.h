// QFD: the software distribution module's exports and the state its units
// share. The records are in include/qfdrec.h; the console's protocol in
// QCONCMD.
#pragma once

#include <windows.h>

#include <functional>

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
