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
#pragma once

#include "windows.h"

#ifndef QEFSCAL7_API
#define QEFSCAL7_API extern "C" __attribute__((visibility("default")))
#endif

#define QEFSCAL_TABLE_CLASS "QGTableWindow:7:WIN"

QEFSCAL7_API int16_t QefScalGetRowKey(DWORD source, DWORD row, LPCSTR table, void* key);
QEFSCAL7_API int16_t QefScalResolvePath(LPCSTR path, LPSTR out, WORD size);
QEFSCAL7_API int16_t QefScalGetDatabasePath(DWORD source, LPSTR out, WORD size);
