// Placeholder of the table-data loader. Minimum: a load runs the open
// procedure and, when it fails, nothing else (0: nothing loaded); when it
// succeeds it closes again and still loads nothing. No source holds
// records, and the other calls do nothing.
#include "table_data.h"

extern "C" {
WORD TabDataLoad(HWND, DBINFO* info) {
  DWORD count = 0;
  if (!info || !info->openProc || info->openProc(info, &count) != 0) return 0;
  if (info->closeProc) info->closeProc(info);
  return 0;
}
LONG TabDataEnumerate(HWND, WORD, TABDATAENUMPROC, LPARAM) { return 0; }
DWORD TabDataGetRecordCount(HWND, WORD) { return 0; }
WORD TabDataGetParam(HWND, WORD) { return 0; }
LONG TabDataRefresh(HWND, WORD) { return 0; }
LONG TabDataUnload(HWND, WORD) { return 0; }
}
