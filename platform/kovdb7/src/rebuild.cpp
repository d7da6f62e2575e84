// Database sessions and the rebuild of a database file.
#include "kovdb7.h"

KOVDB7_API BOOL DBInit(DWORD* context) {
  if (context == nullptr) return FALSE;
  *context = 1;
  return TRUE;
}

KOVDB7_API void DBDone(DWORD* context) {
  if (context) *context = 0;
}

KOVDB7_API WORD DBRebuild(DWORD, LPCSTR, DWORD, WORD, KOVDBPROGRESS) { return KOVDB_ERR_WRITE; }

KOVDB7_API BOOL DBGetHeaderInformation(LPCSTR, LPBYTE header) {
  if (header)
    for (int i = 0; i < KOVDB_HEADER_SIZE; ++i) header[i] = 0;
  return FALSE;
}

KOVDB7_API void KovDbFailNextRebuild(WORD) {}

KOVDB7_API BOOL KovDbCreateTestDatabase(LPCSTR, DWORD, WORD) { return FALSE; }
