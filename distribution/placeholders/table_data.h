// The table-data loader's calls (TABDATA2), declared here until the
// loader lands; see README.md.
#pragma once

#include <windows.h>

#include "qfdrec.h"

// The enumeration callback: (data source, row record, size, user value).
typedef LONG (*TABDATAENUMPROC)(WORD dataSource, LPVOID record, WORD size, LPARAM user);

extern "C" {
WORD TabDataLoad(HWND view, DBINFO* info);
LONG TabDataEnumerate(HWND view, WORD dataSource, TABDATAENUMPROC callback, LPARAM user);
DWORD TabDataGetRecordCount(HWND view, WORD dataSource);
WORD TabDataGetParam(HWND view, WORD dataSource);
LONG TabDataRefresh(HWND view, WORD dataSource);
LONG TabDataUnload(HWND view, WORD dataSource);
}
