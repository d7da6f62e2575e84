// TABDATA2 stand-in: data sources that table views show, loaded through
// the caller's open, reset, read, close and free procedures.
//
// What callers may rely on:
// - TabDataLoad(view, info) copies the loader record (TABDATAINFO's layout,
//   which is the distribution module's DBINFO), then calls open(copy,
//   &count) (non-zero: nothing loaded, 0 returned, close not called),
//   reset(copy, &count), read(copy, &size) until it returns NULL, and
//   close(copy). Every procedure gets the copy, so what the open procedure
//   writes into it (the queue handle at +2246) stays with the source. It
//   posts TABDATA_MSG_LOADED (2025) to the view with wParam = the source
//   and returns the source: a 16-bit handle, never 0.
// - The source owns the records that read returned and frees each once
//   through the free procedure (source, record, size). A new load or a
//   refresh for a view supersedes its source: the superseded records stay
//   valid until the view enumerates its new source (its table has been
//   emptied by then), or the source is unloaded, or the view is destroyed
//   (after WM_NCDESTROY, so its children are gone). A view's sources go
//   with the view. Tables only borrow the record pointers.
// - TabDataEnumerate calls the callback for each record in load order and
//   stops at the first non-zero answer; it returns the number of records
//   visited (0 for an unknown source).
// - After a load, each of the view's table windows (children of class
//   "QGTableWindow:7:WIN") is sent TABDATA_MSG_SETDATASOURCE (1552) with the
//   source in lParam, so that it answers its has-data-source and
//   get-data-source messages; an unload sends it 0. TabDataGetViewSource
//   (view) gives the view's current source or 0.
#pragma once

#include "windows.h"

#ifndef TABDATA2_API
#define TABDATA2_API extern "C" __attribute__((visibility("default")))
#endif

#define TABDATA_MSG_LOADED 2025
#define TABDATA_MSG_SETDATASOURCE 1552  // to the view's tables: 0 / source
#define TABDATA_TABLE_CLASS "QGTableWindow:7:WIN"

typedef LONG (*TABDATAOPENPROC)(void* info, DWORD* count);
typedef LONG (*TABDATACLOSEPROC)(void* info);
typedef LPVOID (*TABDATAREADPROC)(void* info, WORD* size);
typedef LONG (*TABDATAFREEPROC)(WORD source, LPVOID record, WORD size);
typedef LONG (*TABDATARESETPROC)(void* info, DWORD* count);
typedef LONG (*TABDATAENUMPROC)(WORD source, LPVOID record, WORD size, LPARAM user);

#define TABDATA_PATH_SIZE 261
#define TABDATA_TEXT_SIZE 129

// The loader record: the fields in order and widths, native pointers.
struct TABDATAINFO {
  WORD size;  // 7
  WORD reserved2;
  BYTE reserved4[4];
  char path[TABDATA_PATH_SIZE];  // 8
  char caption[TABDATA_TEXT_SIZE];
  char progress[TABDATA_TEXT_SIZE];
  BYTE reserved527[1699];
  TABDATAOPENPROC openProc;
  TABDATACLOSEPROC closeProc;
  TABDATAREADPROC readProc;
  TABDATAFREEPROC freeProc;
  TABDATARESETPROC resetProc;
  WORD param;  // 2246: the queue handle, for TabDataGetParam
  WORD reserved2248;
  BYTE reserved2250[8];
};

TABDATA2_API WORD TabDataLoad(HWND view, void* info);
TABDATA2_API LONG TabDataEnumerate(HWND view, WORD source, TABDATAENUMPROC callback, LPARAM user);
// The view argument is not needed to find a source (handles are unique).
TABDATA2_API DWORD TabDataGetRecordCount(HWND view, WORD source);
// The word at +2246 of the source's loader record; 0 for an unknown source.
TABDATA2_API WORD TabDataGetParam(HWND view, WORD source);
// Loads the source again with its own loader record (open .. close) and
// posts 2025 again; 0, or 0xFFFF (the old records kept) when open fails or
// the source is unknown.
TABDATA2_API LONG TabDataRefresh(HWND view, WORD source);
// Frees the source's records and forgets it; 0, or 0xFFFF when unknown.
TABDATA2_API LONG TabDataUnload(HWND view, WORD source);
TABDATA2_API WORD TabDataGetViewSource(HWND view);

// For the scan library: the view of a source (0 when unknown), the path
// of its loader record, and whether `record` is one of its records (its
// size then filled; a superseded source's records count while they live,
// both for that source and for the view's source that replaced it, since
// the view's table shows them until it refills).
TABDATA2_API HWND TabDataGetView(WORD source);
TABDATA2_API BOOL TabDataGetPath(WORD source, LPSTR out, WORD size);
TABDATA2_API BOOL TabDataOwnsRecord(WORD source, const void* record, WORD* size);
// The source's record number `index` in load order (NULL when out of range).
TABDATA2_API LPVOID TabDataGetRecord(WORD source, DWORD index, WORD* size);
