// QEFSCAL7 stand-in: row keys of data-source tables and path resolution.
//
// What callers may rely on:
// - QefScalGetRowKey(source, row, table, key): the key of the record shown
//   in `row` (0-based) of the source's view: the row's item data in the
//   view's table window (the first child of class "QGTableWindow:7:WIN",
//   LB_GETITEMDATA), so keys follow the displayed, sorted order; without
//   such a table, the record in load order. The row's record must be one
//   of the source's (never a stray pointer). Table names compare without
//   regard to case: "DST_JobInt" gives the job key (a DWORD, byte 19 of the
//   115-byte job); "DST_LoghInt" the status key text (30 bytes with its
//   NUL, byte 0); "DST_LogInt" the log entry key text (38 bytes, byte 0).
//   0 on success; 1 for an unknown source, row or table.
// - QefScalResolvePath(path, out, size): the canonical form of an ANSI DOS
//   path (qualified against the current drive and directory, "." and ".."
//   resolved, upper case), in ANSI; 0, or non-zero with `out` untouched when
//   the path is invalid or the result does not fit.
// - QefScalGetDatabasePath(source, out, size): the path of the source's
//   loader record; 0, or 1 for an unknown source.
// - The three table dialogs (below): modal dialogs of the library's own
//   templates, so that a test's rules answer them by their ids.
#pragma once

#include "windows.h"

#ifndef QEFSCAL7_API
#define QEFSCAL7_API extern "C" __attribute__((visibility("default")))
#endif

#define QEFSCAL_TABLE_CLASS "QGTableWindow:7:WIN"

QEFSCAL7_API int16_t QefScalGetRowKey(DWORD source, DWORD row, LPCSTR table, void* key);
QEFSCAL7_API int16_t QefScalResolvePath(LPCSTR path, LPSTR out, WORD size);
QEFSCAL7_API int16_t QefScalGetDatabasePath(DWORD source, LPSTR out, WORD size);

// ---- the table dialogs of a viewer's table module --------------------------
// The table descriptor a table module gives (the viewer engine's
// VWRM_GETTABLEINFO). Native: it passes only in memory; `size` keeps 46.
struct QSTABLEINFO {
  WORD size;           // 0: 46
  BYTE reserved2[22];  // 2..23: the module's own
  LPCSTR fields;       // 24: the current field list: names separated by commas
  DWORD reserved28;    // 28
  DWORD fieldCount;    // 32: fields of the table
  BYTE reserved36[8];  // 36..43
  BYTE flags;          // 44: QSTI_FIELDSSET
  BYTE reserved45;     // 45
};
#define QSTI_FIELDSSET 0x01  // `fields` holds a list
#define QS_TEXTSIZE 1024     // the dialogs' text buffers
// At most this many fields are offered by name or number.
#define QS_MAXFIELDS 256

// Template ids and controls of the dialogs.
#define QSDLG_FIELDS 7100
#define QSDLG_QUERY 7200
#define QSDLG_SORT 7300
#define QSID_TEXT 101        // the field list or the query (edit)
#define QSID_FIELDLIST 102   // the sort field (list: the fields, then "(None)")
#define QSID_DESCENDING 103  // check box

// Every dialog answers 0 for OK and 1 for Cancel (or a dialog that cannot
// be made), leaving the caller's values alone then; a null window, or a
// text buffer missing, gives 1 with nothing shown.
//
// Fields: the edit starts with `text` (a QS_TEXTSIZE buffer; read up to
// its NUL, within the buffer); OK writes the edit back, at most
// QS_TEXTSIZE - 1 characters and a NUL.
QEFSCAL7_API WORD QSFieldSelectDlg(HWND owner, const QSTABLEINFO* table, LPSTR text, WORD r1,
                                   WORD r2, WORD r3);
// Query: the edit starts with `text` (as above) and OK writes it back.
// The dialog always sets *block and *blockSize: on OK a new block holding
// the query text with its NUL (blockSize its length in bytes, NUL
// included), on Cancel null and 0; it never reads what they held. The
// block is a global memory block of the calling task, locked: whoever
// takes it frees it with GlobalUnlock and GlobalFree of GlobalPtrHandle
// (block), as the viewer engine does.
QEFSCAL7_API WORD QSQuerySelectDlgEx(HWND owner, const QSTABLEINFO* table, LPSTR text, void** block,
                                     WORD* blockSize, WORD r1, WORD r2, WORD r3);
// Sort: the list offers the table's fields (by name from `fields` when
// QSTI_FIELDSSET is set, else "Field 1", "Field 2", ...; fieldCount of
// them, at most QS_MAXFIELDS) and "(None)" last. *field selects the item
// (past the fields: "(None)"), *descending the check box; OK writes the
// chosen item's index (the field count for "(None)") and 0 or 1 back.
QEFSCAL7_API WORD QSSortSelectDlg(HWND owner, const QSTABLEINFO* table, WORD* field,
                                  WORD* descending);

typedef WORD (*QSFIELDSELECTPROC)(HWND, const QSTABLEINFO*, LPSTR, WORD, WORD, WORD);
typedef WORD (*QSQUERYSELECTPROC)(HWND, const QSTABLEINFO*, LPSTR, void**, WORD*, WORD, WORD, WORD);
typedef WORD (*QSSORTSELECTPROC)(HWND, const QSTABLEINFO*, WORD*, WORD*);
