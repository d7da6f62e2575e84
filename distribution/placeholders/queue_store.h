// The queue store's calls that the module makes (QDQ.DLL), declared here
// until the store lands; see README.md. Error codes are WORDs, 0 success.
#pragma once

#include "qfdrec.h"

// QDqOpen's answer for a file that QDQUPDATEHEADERFORMAT must convert before a second open can
// succeed.
#define QDQ_ERR_OLDFORMAT 29

extern "C" {
WORD QDqInit();
void QDqDone();
// Callers check both the error and the handle: a handle of 0 is no queue even without an error,
// and a non-zero one is closed even after an error.
WORD QDqOpen(LPCSTR path, WORD* queue);
WORD QDqCreate(LPCSTR path, WORD* queue);
WORD QDqClose(WORD queue);
WORD QDQUPDATEHEADERFORMAT(LPCSTR path);
WORD QDqSubmitRequest(WORD* version, DWORD* headerTag, WORD, WORD, WORD);
WORD QDqDespoolFile(WORD queue, WORD spool);
int16_t QDqErrorText(WORD error, LPSTR out, WORD size);
int16_t QDqGetPath(WORD queue, LPSTR out, WORD size);
WORD QDqJobRecordInit(WORD queue, JOBINFO* job);
WORD QDqJobAdd(WORD queue, JOBINFO* job);
WORD QDqJobDelete(WORD queue, JOBINFO* job);
// The job goes in first, since its key ties the action to it; if this call then fails, the caller
// deletes the job.
WORD QDqActionAdd(WORD queue, DWORD jobKey, ACTION_GENERIC* action, WORD count);
DWORD QDqJobCount(WORD queue, WORD kind);
WORD QDqJobFirst(WORD queue);
WORD QDqJobNext(WORD queue);
WORD QDqJobReadCurrent(WORD queue, JOBINFO* job);
WORD QDQJOBRECORDREAD(WORD queue, JOBINFO* job, DWORD key);
WORD QDqJobUpdate(WORD queue, JOBINFO* job);
WORD QDqGetPosition(WORD queue, DWORD* position);
WORD QDqSetPosition(WORD queue, DWORD position);
WORD QDqStatusFind(WORD queue, DWORD jobKey, LOGHEADERRECORD* status);
}
