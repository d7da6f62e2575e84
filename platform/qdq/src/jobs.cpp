// Jobs: 115-byte records by the key at byte 19, a cursor in key order,
// reserved keys and counts.
#include <cstdio>

#include "internal.h"

namespace qdq {
namespace {

// Keeps each job whole as a blob, with its key and held state repeated in columns that SQL can
// search. QDqJobRecordInit reserves a key ahead of the job, and QDqJobAdd claims that key or draws
// a fresh one. The cursor is the queue's jobPos and jobEnd: the First, Next and SetPosition calls
// move it, and QDqJobReadCurrent reads the job at or after it. Since the cursor is a key and not a
// row, jobs may be deleted during a walk.
constexpr size_t kKeyAt = 19;
constexpr size_t kHoldAt = 25;
constexpr WORD kOnHold = 0x8000;

// The held column repeats this bit so that QDqJobCount can filter in SQL; a write of `rec` must
// set both or the counts drift.
int64_t Held(const void* job) { return (GetWord(job, kHoldAt) & kOnHold) ? 1 : 0; }

// The job with the smallest key >= `from` (> when `after`): its key, or 0.
DWORD JobFrom(sqlite3* db, DWORD from, bool after, void* out, int* rc) {
  Stmt s(db, after ? "SELECT key, rec FROM jobs WHERE key > ? ORDER BY key LIMIT 1"
                   : "SELECT key, rec FROM jobs WHERE key >= ? ORDER BY key LIMIT 1");
  int r = s.Int(1, from).Step();
  *rc = r == SQLITE_ROW || r == SQLITE_DONE ? SQLITE_OK : r;
  // A return of 0 means no such job or an error, so callers look at `*rc` before the key.
  if (r != SQLITE_ROW) return 0;
  if (out) s.ColBlob(1, out, QDQ_JOBINFO_SIZE);
  return DWORD(s.Col(0));
}

int16_t Move(Queue* q, DWORD from, bool after) {
  int rc;
  DWORD key = JobFrom(q->db, from, after, nullptr, &rc);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  // At the end only jobEnd changes; jobPos keeps the last key reached.
  if (!key) {
    q->jobEnd = true;
    return QDQERR_NOTFOUND;
  }
  q->jobPos = key;
  q->jobEnd = false;
  return 0;
}

}  // namespace

DWORD ReserveKey(sqlite3* db, int* rc) {
  Tx tx(db);
  *rc = tx.rc();
  DWORD key = *rc == SQLITE_OK ? NextKey(db, "owner", rc) : 0;
  if (*rc == SQLITE_OK) {
    // This row is what later lets ClaimKey accept the key; a failure before the commit rolls back
    // the counter and the row together.
    Stmt s(db, "INSERT INTO reserved(key) VALUES(?)");
    *rc = s.Int(1, key).Step() == SQLITE_DONE ? SQLITE_OK : s.rc();
  }
  if (*rc == SQLITE_OK) *rc = tx.Commit();
  return *rc == SQLITE_OK ? key : 0;
}

DWORD ClaimKey(sqlite3* db, DWORD given, int* rc) {
  *rc = SQLITE_OK;
  if (given != 0) {
    Stmt s(db, "DELETE FROM reserved WHERE key = ?");
    *rc = s.Int(1, given).Step() == SQLITE_DONE ? SQLITE_OK : s.rc();
    if (*rc != SQLITE_OK) return 0;
    // A reservation is good for one use. If key 7 was reserved, the first add deletes its row and
    // keeps 7; adding the same record again finds no row and gets a fresh key, so it becomes a
    // second job.
    if (sqlite3_changes(db) == 1) return given;
  }
  return NextKey(db, "owner", rc);
}

}  // namespace qdq

using namespace qdq;

int16_t QDqJobRecordInit(HANDLE queue, void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobRecordInit", &q)) return e;
  if (!job) return QDQERR_RECORD;
  int rc;
  DWORD key = ReserveKey(q->db, &rc);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  char identity[kKeyAt] = {};
  // Key 26 gives "0000001AQDQ"; the zeros after it fill the field up to byte 18, just before the
  // key.
  snprintf(identity, sizeof identity, "%08lXQDQ", static_cast<unsigned long>(key));
  memcpy(job, identity, kKeyAt);
  PutDword(job, kKeyAt, key);
  return 0;
}

int16_t QDqJobAdd(HANDLE queue, void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobAdd", &q)) return e;
  if (!job) return QDQERR_RECORD;
  Tx tx(q->db);
  int rc = tx.rc();
  DWORD key = rc == SQLITE_OK ? ClaimKey(q->db, GetDword(job, kKeyAt), &rc) : 0;
  BYTE rec[QDQ_JOBINFO_SIZE];
  memcpy(rec, job, sizeof rec);
  // The key goes into a copy first, so the caller's record stays as it was unless the commit
  // succeeds.
  PutDword(rec, kKeyAt, key);
  if (rc == SQLITE_OK) {
    Stmt s(q->db, "INSERT INTO jobs(key, held, rec) VALUES(?, ?, ?)");
    rc = s.Int(1, key).Int(2, Held(rec)).Blob(3, rec, sizeof rec).Step() == SQLITE_DONE ? SQLITE_OK
                                                                                        : s.rc();
  }
  if (rc == SQLITE_OK) rc = tx.Commit();
  if (rc != SQLITE_OK) return FromSqlite(rc);
  PutDword(job, kKeyAt, key);
  return 0;
}

int16_t QDqJobUpdate(HANDLE queue, const void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobUpdate", &q)) return e;
  if (!job) return QDQERR_RECORD;
  Stmt s(q->db, "UPDATE jobs SET held = ?, rec = ? WHERE key = ?");
  s.Int(1, Held(job)).Blob(2, job, QDQ_JOBINFO_SIZE).Int(3, GetDword(job, kKeyAt));
  if (int16_t e = Exec(s)) return e;
  // SQLite counts a matched row as changed even when the values are the same, so 0 changes means
  // the key is not stored.
  return sqlite3_changes(q->db) == 1 ? 0 : QDQERR_NOTFOUND;
}

int16_t QDqJobDelete(HANDLE queue, const void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobDelete", &q)) return e;
  if (!job) return QDQERR_RECORD;
  DWORD key = GetDword(job, kKeyAt);
  // Order matters: action_files is found through actions, so it goes first, and jobs goes last
  // because DeleteCascade judges by its last delete whether the job existed.
  return DeleteCascade(q,
                       {
                           "DELETE FROM action_files WHERE action IN"
                           " (SELECT key FROM actions WHERE owner = ?)",
                           "DELETE FROM actions WHERE owner = ?",
                           "DELETE FROM recipients WHERE job = ?",
                           "DELETE FROM statuses WHERE job = ?",
                           "DELETE FROM logs WHERE job = ?",
                           "DELETE FROM jobsites WHERE job = ?",
                           "DELETE FROM jobs WHERE key = ?",
                       },
                       key);
}

int16_t QDqJobReadByKey(HANDLE queue, DWORD key, void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobReadByKey", &q)) return e;
  if (!job) return QDQERR_RECORD;
  Stmt s(q->db, "SELECT rec FROM jobs WHERE key = ?");
  int r = s.Int(1, key).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  s.ColBlob(0, job, QDQ_JOBINFO_SIZE);
  return 0;
}

int16_t QDQJOBRECORDREAD(HANDLE queue, void* job, DWORD key) {
  return QDqJobReadByKey(queue, key, job);
}

int16_t QDqJobFirst(HANDLE queue) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobFirst", &q)) return e;
  q->jobPos = 0;
  return Move(q, 0, false);
}

int16_t QDqJobNext(HANDLE queue) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobNext", &q)) return e;
  if (q->jobEnd) return QDQERR_NOTFOUND;
  // The search is for a greater key, so it works even when the job at jobPos is gone.
  return Move(q, q->jobPos, true);
}

int16_t QDqJobReadCurrent(HANDLE queue, void* job) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobReadCurrent", &q)) return e;
  if (!job) return QDQERR_RECORD;
  if (q->jobEnd) return QDQERR_NOTFOUND;
  int rc;
  BYTE rec[QDQ_JOBINFO_SIZE];
  DWORD key = JobFrom(q->db, q->jobPos, false, rec, &rc);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  if (!key) {
    q->jobEnd = true;
    return QDQERR_NOTFOUND;
  }
  // The cursor settles on the job really read: at 5, with job 5 deleted and 8 the next, it reads 8
  // and moves there.
  q->jobPos = key;
  memcpy(job, rec, sizeof rec);
  return 0;
}

int16_t QDqGetPosition(HANDLE queue, DWORD* position) {
  Queue* q;
  if (int16_t e = Check(queue, nullptr, &q)) return e;
  if (!position) return QDQERR_RECORD;
  *position = q->jobEnd ? 0xFFFFFFFFUL : q->jobPos;
  return 0;
}

int16_t QDqSetPosition(HANDLE queue, DWORD position) {
  Queue* q;
  if (int16_t e = Check(queue, nullptr, &q)) return e;
  // 0xFFFFFFFF is the end mark that QDqGetPosition hands out, so a saved position restores either
  // state. Other values are taken unchecked, and the next read settles on a job.
  q->jobEnd = position == 0xFFFFFFFFUL;
  q->jobPos = q->jobEnd ? 0 : position;
  return 0;
}

DWORD QDqJobCount(HANDLE queue, WORD which) {
  Queue* q;
  if (Check(queue, "QDqJobCount", &q)) return 0;
  // Each flag switches on one half of the condition: both give the total, neither gives 0. Errors
  // also give 0, as the result has no room for a code.
  Stmt s(q->db, "SELECT count(*) FROM jobs WHERE (held = 0 AND ?) OR (held = 1 AND ?)");
  if (s.Int(1, (which & QDQ_COUNT_ACTIVE) != 0).Int(2, (which & QDQ_COUNT_HELD) != 0).Step() !=
      SQLITE_ROW)
    return 0;
  return DWORD(s.Col(0));
}
