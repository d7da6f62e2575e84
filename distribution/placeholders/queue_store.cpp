// Placeholder of the queue store's calls. Minimum: the store starts and
// stops; every open and create fails with error 1, whose text says the
// store is missing; the other calls fail with 1 and change nothing.
#include "queue_store.h"

#include <windows.h>

extern "C" {
WORD QDqInit() { return 0; }
void QDqDone() {}
WORD QDqOpen(LPCSTR, WORD* queue) {
  if (queue) *queue = 0;
  return 1;
}
WORD QDqCreate(LPCSTR path, WORD* queue) { return QDqOpen(path, queue); }
WORD QDqClose(WORD) { return 1; }
WORD QDQUPDATEHEADERFORMAT(LPCSTR) { return 1; }
WORD QDqSubmitRequest(WORD*, DWORD*, WORD, WORD, WORD) { return 1; }
WORD QDqDespoolFile(WORD, WORD) { return 1; }
int16_t QDqErrorText(WORD, LPSTR out, WORD size) {
  if (!out || !size) return 0;
  lstrcpyn(out, "The queue store is not available", size);
  return int16_t(lstrlen(out));
}
int16_t QDqGetPath(WORD, LPSTR out, WORD size) {
  if (out && size) out[0] = '\0';
  return 0;
}
WORD QDqJobRecordInit(WORD, JOBINFO*) { return 1; }
WORD QDqJobAdd(WORD, JOBINFO*) { return 1; }
WORD QDqJobDelete(WORD, JOBINFO*) { return 1; }
WORD QDqActionAdd(WORD, DWORD, ACTION_GENERIC*, WORD) { return 1; }
DWORD QDqJobCount(WORD, WORD) { return 0; }
WORD QDqJobFirst(WORD) { return 1; }
WORD QDqJobNext(WORD) { return 1; }
WORD QDqJobReadCurrent(WORD, JOBINFO*) { return 1; }
WORD QDQJOBRECORDREAD(WORD, JOBINFO*, DWORD) { return 1; }
WORD QDqJobUpdate(WORD, JOBINFO*) { return 1; }
WORD QDqGetPosition(WORD, DWORD* position) {
  if (position) *position = 0;
  return 1;
}
WORD QDqSetPosition(WORD, DWORD) { return 1; }
WORD QDqStatusFind(WORD, DWORD, LOGHEADERRECORD*) { return 1; }
}
