// QAUTIL stand-in: the utility library's services that several modules
// share. Window data: one pointer-sized value kept per window. List
// services: measuring an owner-drawn list's items through its owner and
// setting the list's horizontal extent. The library's start, a resource
// check, date and time records, environment expansion and network paths.
#pragma once

#include "windows.h"

#ifndef QAUTIL_API
#define QAUTIL_API extern "C" __attribute__((visibility("default")))
#endif

// ---- window data
// Attaches `value` to `window`, replacing what was attached. FALSE (and
// nothing kept) when the window does not exist.
QAUTIL_API BOOL QAutilSetWindowData(HWND window, LPARAM value);
// The value attached to `window`; 0 when none is.
QAUTIL_API LPARAM QAutilGetWindowData(HWND window);
// Detaches the value and returns it (0 when none was attached).
//
// A destroyed window's value is dropped with the window: it can still be
// read (and detached) while the window handles WM_DESTROY and
// WM_NCDESTROY; afterwards reads give 0, also for a later window that gets
// the same handle. The library never frees what a value points to: the
// caller frees its block, at WM_DESTROY at the latest.
QAUTIL_API LPARAM QAutilRemoveWindowData(HWND window);

// ---- list services
// Asks the owner (the parent) of list box `list` for the width of item
// `index`: WM_MEASUREITEM with CtlType -1 (0xFFFF), the list's id, the
// item's index and data, its height in itemHeight and 0 in itemWidth.
// Returns the itemWidth the owner set; 0 for a list or index that does not
// exist (then nothing is sent).
QAUTIL_API UINT QAutilListMeasureItem(HWND list, int16_t index);
// Sets the list's horizontal extent to `widest` pixels (0 for a negative
// value), so that a list with WS_HSCROLL scrolls across its widest item.
// With `redraw` non-zero the list is repainted. FALSE when the list does
// not exist.
QAUTIL_API BOOL QAutilListSetExtent(HWND list, int16_t widest, BOOL redraw);

// Sums up the owner's widths of every item (QAutilListMeasureItem), sets
// the list's horizontal extent to the widest and returns it (0 for an
// empty list or one that does not exist).
QAUTIL_API int16_t QAutilListWidestItem(HWND list);
// Appends to `destination` a copy of each item of `source` whose data is
// not 0: `size` bytes from the item data into a global block of its own
// (GlobalAllocPtr; the destination's owner frees it when the item goes),
// added with LB_ADDSTRING as the item data. The number copied; -1 when a
// block could not be had (the items copied so far stay).
QAUTIL_API int16_t QAutilCopyListBox(HWND destination, HWND source, WORD size);

// ---- input filters on edit controls
// QAutilEditFilter (dialog, control id, options, accepted set) subclasses
// the dialog's edit: a typed character (WM_CHAR of 32 and up) outside the
// accepted set beeps and is not inserted; control characters always pass.
// The bits of the set:
#define QAF_UPPER 0x0001      // letters let in by the other bits become upper case
#define QAF_SPACE 0x0002      // the space
#define QAF_DIGITS 0x0004     // 0-9
#define QAF_HEX 0x0020        // A-F and a-f
#define QAF_NAME 0x0040       // a DOS file name: letters, digits, $%'-_@{}~`!#()&^. and 128-255
#define QAF_WILDCARDS 0x0080  // * and ?
#define QAF_PATH 0x0100       // backslash and colon
#define QAF_DATE 0x0200       // digits and / - .
#define QAF_TIME 0x0400       // digits, : . space and A P M (either case)
// Options: QAF_ASKCALLBACK lets the checking procedure of
// QAutilEditFilterCallback accept what the set refuses (non-zero accepts).
#define QAF_ASKCALLBACK 0x8000
typedef BOOL (*QAUTILFILTERPROC)(HWND edit, WORD character);
// FALSE when the control does not exist. A second call on the same edit
// changes its set.
QAUTIL_API BOOL QAutilEditFilter(HWND dialog, int16_t id, WORD options, WORD accept);
QAUTIL_API BOOL QAutilEditFilterCallback(HWND dialog, int16_t id, WORD options, WORD accept,
                                         QAUTILFILTERPROC check);
// Takes the filters off every edit of the dialog (a destroyed edit's goes
// by itself).
QAUTIL_API void QAutilEditFilterDone(HWND dialog);

// ---- library start
// Callers start the library once per user (the console passes its own
// instance) and end it with QAutilDone. Counted: QAutilInit answers TRUE
// and adds one; FALSE (nothing counted) when the start fails. QAutilDone
// takes one off and does nothing when the count is 0. QAutilInitCount
// reads the count back.
QAUTIL_API BOOL QAutilInit(HINSTANCE instance);
QAUTIL_API void QAutilDone();
QAUTIL_API int16_t QAutilInitCount();

// Whether the session has the resources an operation needs before it opens
// windows (owner, then four thresholds the callers pass as 8, 0, 1000, 7).
// The session never runs short: 0, and a shortage (non-zero, nothing
// shown) only when a test injects a failure of "QAutilCheckResources".
QAUTIL_API int16_t QAutilCheckResources(HWND owner, WORD freePercent, WORD reserved,
                                        WORD freeKilobytes, WORD handles);

// ---- date and time
// The 3-byte records that job and log records store unchanged.
#pragma pack(push, 1)
struct DATE_REC {
  BYTE month;  // 1-12
  BYTE day;    // 1-31
  BYTE year;   // year less 1900
};
struct TIME_REC {
  BYTE hour;  // 0-23
  BYTE minute;
  BYTE second;
};
#pragma pack(pop)
static_assert(sizeof(DATE_REC) == 3);
static_assert(sizeof(TIME_REC) == 3);

// "MM/DD/YYYY" (11 bytes with the NUL) and "HH:MM", or "HH:MM:SS" with
// `seconds` non-zero (9 bytes); "" for a record out of range (a day the
// month does not have included).
QAUTIL_API LPSTR QAutilFormatDate(const DATE_REC* date, LPSTR out);
QAUTIL_API LPSTR QAutilFormatTime(const TIME_REC* time, LPSTR out, int16_t seconds);
// Read "M/D/YY" or "M/D/YYYY" (separators / - or ., two-digit years in
// the 1900s, years 1900-2155) and "H:MM", "H:MM:SS" with an optional "am"
// or "pm" (1-12 then); blanks around are allowed. TRUE when the text is a
// valid date or time; otherwise FALSE and the record is left as it was.
QAUTIL_API BOOL QAutilParseDate(LPCSTR text, DATE_REC* date);
QAUTIL_API BOOL QAutilParseTime(LPCSTR text, TIME_REC* time);

// "Now" on the session's clock (DosGetDate, DosGetTime). Either pointer may
// be null.
QAUTIL_API void QAutilGetDateTime(DATE_REC* date, TIME_REC* time);
// Writes "MM/DD/YYYY HH:MM" into `out` (at least 17 bytes) and returns
// `out`. A date or time with a field out of range (month 1-12, day 1-31,
// hour 0-23, minute and second 0-59), or a null record, gives "".
QAUTIL_API LPSTR QAutilFormatDateTime(const DATE_REC* date, const TIME_REC* time, LPSTR out);
// -1 when (date a, time a) lies before (date b, time b), 0 when equal, 1
// when after; to the second. A null record counts as the earliest.
QAUTIL_API int16_t QAutilCompareDateTime(const DATE_REC* dateA, const TIME_REC* timeA,
                                         const DATE_REC* dateB, const TIME_REC* timeB);
// Schedules by frequency: 0 once, 1 always, 2 hourly, 3 daily, 4 weekly,
// 5 biweekly, 6 monthly, 7 bimonthly, 8 quarterly, 9 semiannually,
// 10 annually. A start at or after now (nowDate/nowTime, null: the session
// clock) is left unchanged, and so is any start for frequencies 0, 1 and
// unknown ones. A past start becomes its first occurrence strictly after
// now, computed in constant time (no stepping through the occurrences).
// Month-end rule: the occurrences of a monthly-based schedule fall on the
// start's day of month, or on the last day of a month that has fewer days
// (a start on 31 January gives 28 or 29 February, then 31 March): each
// occurrence is counted from the start itself, never from the one before.
// The time of day stays the start's. Returns 1 when the start was moved, 0
// when left; a result past the last year the record holds (2155) is not
// stored (0).
QAUTIL_API int16_t QAutilNextOccurrence(BYTE frequency, DATE_REC* date, TIME_REC* time,
                                        const DATE_REC* nowDate, const TIME_REC* nowTime);

// ---- environment and network paths
// Replaces each %NAME% of `text` (in place) by the session environment's
// value (GetDOSEnvironment; names in any case, an unknown one gives
// nothing); "%%" is a single '%', a '%' without its closing one stays.
// Returns the new length, or -1 when the result with its NUL would not fit
// in `size` bytes: then `text` is left as it was.
QAUTIL_API int16_t QAutilExpandEnvironment(LPSTR text, int16_t size);
// Replaces the drive of `path` ("D:\DATA") by the network name the
// session's share table gives that drive ("\\SERVER\SHARE\DATA", the full
// path, upper case) into out[size]; `out` may be `path`. A path without a
// drive or whose drive no share maps is copied unchanged. Returns the
// length written, 0 (and `out` untouched) when the result does not fit.
QAUTIL_API int16_t QAutilPathToUnc(LPCSTR path, LPSTR out, int16_t size);

// ---- message boxes
// Both build their text from string `textId` of `instance` as
// KovUtilFormatMessageBox does ("%r" a string id, "%s", "%s1".."%s9"
// texts, from the further arguments), under the caption string
// `captionId`, owned by the active window.
// The question: Yes and No with the question icon; returns IDYES or IDNO
// (0 when the text string does not exist).
QAUTIL_API int16_t QAutilQuestionBox(HINSTANCE instance, WORD captionId, WORD textId, ...);
// The error box: `style` 1 is OK with the stop icon; any other value is
// taken as MB_* flags. Returns the button pressed (0 as above).
QAUTIL_API int16_t QAutilErrorBox(HINSTANCE instance, WORD style, WORD captionId, WORD textId, ...);

// ---- files
// 0 when the file (ANSI name) exists and, for mode 2, may be written
// (not read-only); -1 otherwise. Modes: 0 exists, 2 writable, 4 readable
// (as existing).
QAUTIL_API int16_t QAutilFileAccess(LPCSTR path, WORD mode);
// Deletes the file (ANSI name): 0 on success, -1 when it is missing, read-
// only, open or a directory (injectable as "QAutilFileRemove").
QAUTIL_API int16_t QAutilFileRemove(LPCSTR path);
// Converts a queue file of the old header format in place through the
// queue store's QDQUPDATEHEADERFORMAT (found in QDQ.DLL when that is
// loaded) and reports the call as a debug event "QAutilConvertDatabase
// <path> <result>". Opens nothing afterwards. Returns the store's result;
// -1 when the store is not loaded or the path is null.
QAUTIL_API int16_t QAutilConvertDatabase(LPCSTR path);

// Opens (or creates) the file `path` (ANSI) with a sharing mode, as the
// 16-bit C runtime's sopen does, over the session's file calls. The bits
// of `mode` are the runtime's open flags:
#define QAO_RDONLY 0x0000  // read only
#define QAO_WRONLY 0x0001  // write only
#define QAO_RDWR 0x0002    // read and write
#define QAO_APPEND 0x0008  // the file is positioned at its end once opened
#define QAO_CREAT 0x0100   // create the file when it does not exist
#define QAO_TRUNC 0x0200   // cut an existing file to 0 bytes
#define QAO_EXCL 0x0400    // with QAO_CREAT: fail when the file exists
#define QAO_TEXT 0x4000    // text mode (no difference here)
#define QAO_BINARY 0x8000  // binary mode (no difference here)
// So 0x8002 opens an existing file for reading and writing, 0x8302
// creates or truncates, and 0x8502 creates a file that must not exist yet
// (callers that name it "create and truncate" delete the old file first).
// `share` is the session's sharing mode (OF_SHARE_EXCLUSIVE 0x10,
// OF_SHARE_DENY_WRITE 0x20, OF_SHARE_DENY_READ 0x30, OF_SHARE_DENY_NONE
// 0x40; 0 is compatibility mode). `permission` matters only when the file
// is created: 0x0100 read, 0x0080 write, 0x0180 both; a file created
// without the write bit is read-only from then on (this open may still
// write it). Returns the file handle (close with _lclose), or HFILE_ERROR:
// the file is missing without QAO_CREAT, exists with QAO_CREAT|QAO_EXCL,
// an access mode other than 0-2, a sharing conflict with another open, a
// read-only file opened for writing, a truncation that fails, share bits
// outside 0x70, or a null path. An existing file is opened where it is named (no search along the
// path, unlike OpenFile).
QAUTIL_API HFILE QAutilFileOpenShared(LPCSTR path, WORD mode, WORD share, WORD permission);

// ---- progress meter and window placement
// Opens a modeless progress window owned by `owner` and centered on it
// (on the screen without an owner): `text` above a bar that runs from 0
// to `fullScale` (0 counts as 1), a Cancel button below, the background
// the system colour of index `backgroundColor` (COLOR_WINDOW as callers
// pass it). Cancel holds the focus, so Escape, Enter and Space press it as
// in a dialog. The owner is disabled while the meter is up (so its commands
// cannot start again inside the caller's loop) and enabled again when the
// meter closes. 0 when the window cannot be made or `owner` is not a
// window.
QAUTIL_API HWND QAutilProgressOpen(HWND owner, LPCSTR text, DWORD fullScale,
                                   int16_t backgroundColor);
// Moves the bar to `done` (held at the full scale) and lets the queued
// messages through (a PeekMessage loop, as a 3.1 progress box does, so
// the Cancel button can be pressed). FALSE once the user has cancelled,
// for a window that is not a meter, or when the test control below says
// so; TRUE otherwise.
QAUTIL_API BOOL QAutilProgressUpdate(HWND meter, DWORD done);
// Destroys the meter; anything else is left alone.
QAUTIL_API void QAutilProgressClose(HWND meter);
// Moves `window` so that its centre lies on that of `over` (the screen
// when `over` is 0), then back inside the screen where it would stick
// out. Size and Z order stay. FALSE when `window` (or a non-zero `over`)
// does not exist.
QAUTIL_API BOOL QAutilCenterWindow(HWND window, HWND over);

// ---- test control
// The n-th QAutilProgressUpdate (1-based, counted from this call, any
// meter) answers FALSE as if Cancel had been pressed; -1 (or 0) clears.
QAUTIL_API void QAutilProgressCancelAtUpdate(int32_t n);
