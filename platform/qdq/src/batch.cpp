// A caller's batch: one transaction around several calls, so that a save
// of many records lands whole or not at all.
#include "internal.h"
#include "win16/faults.h"

using namespace qdq;

int16_t QDqBatchBegin(HANDLE queue) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqBatchBegin", &q)) return e;
  if (q->batch) return QDQERR_BATCH;
  int rc = sqlite3_exec(q->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  q->batch = true;
  return 0;
}

int16_t QDqBatchEnd(HANDLE queue, BOOL commit) {
  Queue* q = Find(queue);
  if (!q) return QDQERR_HANDLE;
  if (!q->batch) return QDQERR_BATCH;
  q->batch = false;
  // An injected failure of the end is a commit that did not land.
  bool keep = commit && !win16::ShouldFail("QDqBatchEnd");
  // SQLite may already have rolled back after an I/O error or a full disk.
  if (sqlite3_get_autocommit(q->db)) return keep ? QDQERR_IO : 0;
  if (keep) {
    int rc = sqlite3_exec(q->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return 0;
    sqlite3_exec(q->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return FromSqlite(rc);
  }
  sqlite3_exec(q->db, "ROLLBACK", nullptr, nullptr, nullptr);
  return commit ? QDQERR_IO : 0;
}
