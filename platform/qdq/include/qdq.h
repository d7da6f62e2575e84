// QDQ stand-in: the distribution queue store (QDQ.DLL) on SQLite.
//
// What callers may rely on:
// - A queue is one SQLite file (rollback journal, synchronous=FULL, a busy
//   timeout of 5 s). Every call is one transaction: when a call returns,
//   what it wrote is on disk, and a process that dies in the middle of a
//   call leaves the file as the last completed call left it. Several
//   handles in one process and several processes may have the same file
//   open; each sees what the others committed at its next call. Between
//   calls the file is complete, so a plain copy backs it up. A caller may
//   group calls into one batch (QDqBatchBegin .. QDqBatchEnd): the batch
//   then lands whole or not at all, and each call inside it still
//   succeeds or changes nothing.
// - Paths are ANSI DOS paths of the calling task, resolved by the session
//   (win16::files::HostPathOfDosPath); a path that leaves its drive is
//   refused with QDQERR_PATH.
// - Records are kept as the byte images callers hand in. The store reads
//   only: a job's key (DWORD at byte 19 of its 115 bytes) and hold word
//   (byte 25, bit 0x8000 = on hold); an action's size word (byte 1) and
//   key (DWORD at byte 5); a package's key (DWORD at byte 9 of its 299
//   bytes) and name (byte 13, 31 bytes); a status record's key text (byte
//   0, 30 bytes), job key (30) and address (34, 26 bytes); a log entry's key
//   text (0, 38 bytes), job key (38), entry number (42), address (46) and
//   event (78: 5 error, 6 refusal).
//   The store writes the key fields (and a job's 19 identity bytes).
// - Results: 0 success, else a QDQERR_* code; QDqErrorText gives its text.
//   Handle 0 and a closed handle are refused with QDQERR_HANDLE.
// - Failures can be injected with win16/faults.h under the call's name
//   ("QDqOpen", "QDqJobAdd", ...): the call then fails with QDQERR_IO and
//   changes nothing.
#pragma once

#include "windows.h"

#ifndef QDQ_API
#define QDQ_API extern "C" __attribute__((visibility("default")))
#endif

#define QDQ_QUEUE_FILENAME "QADMIN.DST"

#define QDQERR_OK 0
#define QDQERR_NOTFOUND (-1)  // no such record, or the cursor is at the end
#define QDQERR_NOFILE 2       // no queue file at the path
#define QDQERR_PATH 3         // the path is invalid or leaves its drive
#define QDQERR_ACCESS 5       // the file cannot be opened or written
#define QDQERR_NOMEMORY 8     // no more handles
#define QDQERR_EXISTS 80      // QDqCreate: a file is already there
#define QDQERR_HANDLE 6       // handle 0 or not open
#define QDQERR_RECORD 13      // a record whose size or key is unusable
#define QDQERR_NOTQUEUE 30    // the file is not a queue
#define QDQERR_OLDFORMAT 29   // the queue is in the old format: convert it
#define QDQERR_BUSY 32        // another process kept the file locked
#define QDQERR_IO 31          // the file could not be read or written
#define QDQERR_BATCH 33       // a batch is already open, or none is

// The queue format QDqSubmitRequest reports and QDqCreate writes.
#define QDQ_FORMAT_TAG 0x31514451UL  // "QDQ1"
#define QDQ_FORMAT_VERSION 2

#define QDQ_JOBINFO_SIZE 115
#define QDQ_RECIPRECORD_SIZE 258
#define QDQ_NSO_OBJECT_SIZE 163  // a recipient's network object, at byte 91
#define QDQ_ACTION_HEADER_SIZE 13
#define QDQ_ACTION_MAX_SIZE 2507
#define QDQ_PACKAGERECORD_SIZE 299
#define QDQ_LOGHEADER_SIZE 154
#define QDQ_LOGENTRY_SIZE 352
#define QDQ_FANOUTKEY_SIZE 15
#define QDQ_JOBSITE_SIZE 17
#define QDQ_SELECTION_SIZE 466
#define QDQ_SEARCHDEF_SIZE 460

// QDqJobCount's selection: bit 0 jobs not on hold, bit 1 jobs on hold.
#define QDQ_COUNT_ACTIVE 1
#define QDQ_COUNT_HELD 2
#define QDQ_COUNT_ALL 3

// Callbacks. Records are valid only during the call; return 0 to stop. The
// caller value is pointer-sized (it may carry an address).
typedef BOOL (*QDQRECORDPROC)(void* record, LPARAM value);  // recipients, packages
// An action's callback gets the stored record's length in bytes (the
// buffer itself is padded to QDqMaxActionSize() with zeros).
typedef BOOL (*QDQACTIONPROC)(DWORD unused, void* action, DWORD length, LPARAM value);
typedef BOOL (*QDQFILEPROC)(DWORD unused1, DWORD unused2, char* path, int16_t subdirectories,
                            LPARAM value);

// ---- the store --------------------------------------------------------------
// QDqInit/QDqDone: counted; QDqDone's last call closes every open handle.
QDQ_API int16_t QDqInit();
QDQ_API int16_t QDqDone();
// Opens an existing queue: QDQERR_NOFILE, QDQERR_NOTQUEUE, QDQERR_OLDFORMAT
// (a queue of an older version, which QDQUPDATEHEADERFORMAT converts).
// *queue is 0 on every failure.
QDQ_API int16_t QDqOpen(LPCSTR path, HANDLE* queue);
// Creates an empty queue (QDQERR_EXISTS when a file is there) and opens it.
QDQ_API int16_t QDqCreate(LPCSTR path, HANDLE* queue);
QDQ_API int16_t QDqClose(HANDLE queue);
// Brings an older queue to the current format, keeping its records; 0
// also for a queue already current. Opens no handle.
QDQ_API int16_t QDQUPDATEHEADERFORMAT(LPCSTR path);
// Fills the current format's version and tag; the three words are unused.
QDQ_API int16_t QDqSubmitRequest(WORD* version, DWORD* tag, WORD, WORD, WORD);
// The DOS path the queue was opened with (at most size - 1 characters;
// "" and QDQERR_HANDLE when the handle is not open).
QDQ_API int16_t QDqGetPath(HANDLE queue, LPSTR buffer, WORD size);
// The text of an error code (bounded by size; an unknown code has one too).
QDQ_API int16_t QDqErrorText(int16_t error, LPSTR buffer, WORD size);
// A batch: every call between these two on this handle is one
// transaction. QDqBatchEnd(queue, TRUE) commits it; FALSE, or a commit
// that fails (its error is returned), leaves the file as it was before
// QDqBatchBegin. Closing the handle with a batch open rolls it back.
// Other writers wait while a batch is open (the busy timeout), so keep
// batches short. QDQERR_BATCH: a batch is already open (Begin), none is
// (End).
QDQ_API int16_t QDqBatchBegin(HANDLE queue);
QDQ_API int16_t QDqBatchEnd(HANDLE queue, BOOL commit);
// Takes a spooled distribution file into the queue: records the spool
// number (non-zero) as despooled; QDQERR_RECORD for 0.
QDQ_API int16_t QDqDespoolFile(HANDLE queue, WORD spool);

// ---- jobs (115-byte records, by the key at byte 19) --------------------------
// Zero-fills nothing: writes the identity (bytes 0-18: the key in 8 hex
// digits first, so that its first 8 bytes name the job) and reserves a new
// key (byte 19) that a later QDqJobAdd of this record keeps.
QDQ_API int16_t QDqJobRecordInit(HANDLE queue, void* job);
// Stores a new job. Its key is kept when it was reserved and is unused;
// key 0 or any other key gets a fresh one, written into the record.
QDQ_API int16_t QDqJobAdd(HANDLE queue, void* job);
// Rewrites the stored job that has the record's key (QDQERR_NOTFOUND).
QDQ_API int16_t QDqJobUpdate(HANDLE queue, const void* job);
// Removes the job with the record's key, with its recipients, actions and
// their files, status and log records, fan-out and site records.
QDQ_API int16_t QDqJobDelete(HANDLE queue, const void* job);
QDQ_API int16_t QDqJobReadByKey(HANDLE queue, DWORD key, void* job);
QDQ_API int16_t QDQJOBRECORDREAD(HANDLE queue, void* job, DWORD key);
// The job cursor walks jobs in ascending key order. QDqJobFirst: on the
// first job (QDQERR_NOTFOUND when none). QDqJobReadCurrent reads the job at
// the cursor, or the next one when that job has gone. QDqJobNext moves on
// (QDQERR_NOTFOUND past the last). The position is the cursor's key;
// QDqSetPosition puts it back (0: before the first job).
QDQ_API int16_t QDqJobFirst(HANDLE queue);
QDQ_API int16_t QDqJobNext(HANDLE queue);
QDQ_API int16_t QDqJobReadCurrent(HANDLE queue, void* job);
QDQ_API int16_t QDqGetPosition(HANDLE queue, DWORD* position);
QDQ_API int16_t QDqSetPosition(HANDLE queue, DWORD position);
// The number of jobs in `which` (QDQ_COUNT_*); 0 for a bad handle.
QDQ_API DWORD QDqJobCount(HANDLE queue, WORD which);

// ---- recipients (258-byte records per job, in insertion order) ----------------
// The store keeps its own number in the record's first 4 bytes.
QDQ_API int16_t QDqRecipientAdd(HANDLE queue, DWORD job, void* recipient);
// Removes exactly one recipient of the job: the earliest stored whose
// network object (bytes 91-253 of its record) equals the 163 bytes at
// `object`, byte for byte; QDQERR_NOTFOUND when none does.
QDQ_API int16_t QDqRecipientDelete(HANDLE queue, DWORD job, const void* object);
QDQ_API int16_t QDqRecipientsEnum(HANDLE queue, DWORD job, QDQRECORDPROC callback, LPARAM value);
QDQ_API int16_t QDqRecipientFirst(HANDLE queue, DWORD job, void* recipient);
QDQ_API int16_t QDqRecipientNext(HANDLE queue, DWORD job, void* recipient);

// ---- actions of a job or package, and the file entries of an action -------------
// Actions are ordered by index, then by insertion. The size word (byte 1)
// must be 13..QDqMaxActionSize(); the store writes the new key at byte 5.
QDQ_API WORD QDqMaxActionSize();
QDQ_API int16_t QDqActionAdd(HANDLE queue, DWORD owner, void* action, WORD index);
QDQ_API int16_t QDqActionsEnum(HANDLE queue, DWORD owner, QDQACTIONPROC callback, LPARAM value);
// Removes the owner's action of that key with its file entries
// (QDQERR_NOTFOUND when the owner has none of that key).
QDQ_API int16_t QDqActionDelete(HANDLE queue, DWORD owner, DWORD action);
// Removes every action of the owner and the file entries of each.
QDQ_API int16_t QDqActionsDeleteAll(HANDLE queue, DWORD owner);
// The buffer holds QDqMaxActionSize() bytes; *size is set to the record's
// size (it is not read).
QDQ_API int16_t QDqActionFirst(HANDLE queue, DWORD owner, void* buffer, WORD* size);
QDQ_API int16_t QDqActionNext(HANDLE queue, DWORD owner, void* buffer, WORD* size);
// File entries: paths of at most 259 characters, in insertion order.
QDQ_API int16_t QDqActionFileAdd(HANDLE queue, DWORD action, int16_t subdirectories, LPCSTR path);
QDQ_API int16_t QDqActionFilesEnum(HANDLE queue, DWORD action, QDQFILEPROC callback, LPARAM value);
QDQ_API int16_t QDqActionFilesDeleteAll(HANDLE queue, DWORD action);

// ---- packages (299-byte records, key at byte 9, name at byte 13) ---------------
// Keys as for jobs: QDqPackageRecordInit reserves one that QDqPackageAdd
// keeps; key 0 or any other gets a fresh one. Names compare without regard
// to case (ANSI).
QDQ_API int16_t QDqPackageRecordInit(HANDLE queue, void* package);
QDQ_API int16_t QDqPackageAdd(HANDLE queue, void* package);
QDQ_API int16_t QDQPACKAGEUPDATE(HANDLE queue, const void* package);
// Removes the package with its actions and their files.
QDQ_API int16_t QDQPACKAGEDELETE(HANDLE queue, const void* package);
// In key order.
QDQ_API int16_t QDqPackagesEnum(HANDLE queue, QDQRECORDPROC callback, LPARAM value);
// Non-zero (1) when a package of that name is stored, its record copied.
QDQ_API int16_t QDqPackageFindByName(HANDLE queue, LPCSTR name, void* package);

// ---- status records (154 bytes, one per job and workstation) and log entries ------
// Key texts, in lower-case hex: a status key is the job key ("%08lx") and
// the first 10.5 bytes of the address (21 digits), 29 characters; an entry
// key adds its entry number ("%08lx"), 37 characters. An all-zero address
// gives a job's lowest key, an all-0xFF one its highest. Keys order as
// their texts and compare without regard to case: a key text handed in
// ("FFFFFFFF" as an upper bound) is taken in lower case.
// Writes the key text of the record's job key and address at byte 0.
QDQ_API int16_t QDqStatusMakeKey(void* status);
// The status cursor walks one job's status records in key order:
// QDqStatusFind reads the first; QDqStatusReadCurrent the one at the
// cursor (or the next when it went); QDqStatusNext moves on and reads it.
QDQ_API int16_t QDqStatusFind(HANDLE queue, DWORD job, void* status);
QDQ_API int16_t QDqStatusReadCurrent(HANDLE queue, DWORD job, void* status);
QDQ_API int16_t QDqStatusNext(HANDLE queue, DWORD job, void* status);
// The key texts these take are a record's own key field (30 bytes of a
// status record, 38 of an entry), as QefScalGetRowKey gives them for rows
// of "DST_LoghInt" and "DST_LogInt".
// Copies a key text (at most 29 characters) into the record.
QDQ_API int16_t QDqLogHeaderSetKey(HANDLE queue, void* status, LPCSTR key);
// Read the stored record of the record's key text (made from its job key
// and address when empty); -1 when none.
QDQ_API int16_t QDqLogHeaderFind(HANDLE queue, void* status);
QDQ_API int16_t QDqLogHeaderRead(HANDLE queue, void* status);
QDQ_API int16_t QDqLogHeaderReadByKey(HANDLE queue, void* status, LPCSTR key);
// Stores the record (added or replaced by its key text).
QDQ_API int16_t QDqLogHeaderWrite(HANDLE queue, void* status);
// Removes the record and the workstation's log entries of that job.
QDQ_API int16_t QDqLogHeaderDelete(HANDLE queue, const void* status);
// Sets the record's counts from the stored entries (entries at 150, errors
// at 146, refusals at 148); the record itself is not written.
QDQ_API int16_t QDqLogHeaderRecount(HANDLE queue, void* status);
// Adds an entry: entry number 0 takes the next after the workstation's
// last; the key text is written into the record; an unset date (its third
// byte 0) takes the session clock's now, a date given is kept. A status
// record is made when the workstation has none; its counts (entries at
// 150, errors, refusals) follow every add and delete.
QDQ_API int16_t QDqLogAdd(HANDLE queue, void* entry);
// Makes the entry's key text (from its job key, address and entry number)
// and puts the log cursor on the first entry of its workstation at or
// after it (-1 when there is none): entry number 0 finds the first entry,
// and a record read by QDqLogReadByKey keeps its own key.
QDQ_API int16_t QDqLogFind(HANDLE queue, void* entry);
// The entry at the cursor (of the entry's job and address) and the next.
QDQ_API int16_t QDqLogReadCurrent(HANDLE queue, void* entry);
QDQ_API int16_t QDqLogNext(HANDLE queue, void* entry);
QDQ_API int16_t QDqLogReadByKey(HANDLE queue, void* entry, LPCSTR key);
// Rewrite and remove by the record's key text.
QDQ_API int16_t QDqLogUpdate(HANDLE queue, const void* entry);
QDQ_API int16_t QDqLogDelete(HANDLE queue, const void* entry);

// Every status record ("DST_LoghInt") or log entry ("DST_LogInt"; table
// names without regard to case) whose key text lies between `low` and
// `high` inclusive, in key order, handed to the callback until it answers
// 0. QDQERR_RECORD for another table.
QDQ_API int16_t QDqRangeEnum(HANDLE queue, LPCSTR table, LPCSTR low, LPCSTR high,
                             QDQRECORDPROC callback, LPARAM value);
// Test only (the agent simulator and the benchmarks): what an agent writes
// on one visit, in one transaction. Appends `count` 352-byte entries (each
// given the status record's job key and address, numbered and dated as
// QDqLogAdd does), then stores the status record as given with its counts
// recounted and its key text written into it.
QDQ_API int16_t QDqTestAgentVisit(HANDLE queue, void* status, void* entries, DWORD count);

// ---- replication: fan-out and job-site records -----------------------------------
// 0 when a fan-out record of the 15-byte key is stored, else -1.
QDQ_API int16_t QDqFanoutRecordRead(HANDLE queue, const void* key);
QDQ_API int16_t QDqFanoutRecordWrite(HANDLE queue, const void* key);
// The 17-byte origin of a job; removed with the job.
QDQ_API int16_t QDqJobSiteStore(HANDLE queue, DWORD job, const void* site);
QDQ_API int16_t QDqLookupJobSite(HANDLE queue, DWORD job, void* site);

// Fills a 460-byte search definition from a 466-byte product selection:
// the selection starts with the definition's image; its texts are
// terminated within their fields.
QDQ_API int16_t QDqSearchDefFromSelection(const void* selection, void* searchDef);
