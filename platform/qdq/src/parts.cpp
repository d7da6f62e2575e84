// A job's recipients, the actions of a job or package and the file
// entries of an action.
#include <vector>

#include "internal.h"

namespace qdq {
namespace {

constexpr size_t kActionSizeAt = 1;
constexpr size_t kActionKeyAt = 5;
constexpr size_t kRecipObjectAt = 91;  // the network object in a recipient
constexpr size_t kMaxFilePath = 259;

// Finds the first recipient of the job whose id is above `after`. Going by id and not by a row
// count means that deleting the current recipient between two calls neither skips nor repeats one.
int16_t ReadRecipient(Queue* q, DWORD job, int64_t after, void* out) {
  Stmt s(q->db, "SELECT id, rec FROM recipients WHERE job = ? AND id > ? ORDER BY id LIMIT 1");
  int r = s.Int(1, job).Int(2, after).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  // The position moves only when a row was read, so a call at the end leaves it in place. There is
  // one position per queue, shared by all jobs: reading another job's recipients in between moves
  // it.
  q->recipPos = s.Col(0);
  s.ColBlob(1, out, QDQ_RECIPRECORD_SIZE);
  return 0;
}

// Walks an owner's actions in (idx, key) order, with the last one read kept in the queue. Keys
// break ties between equal indexes: after idx 2, key 7 comes idx 2, key 9, and only then idx 3,
// key 4.
int16_t ReadAction(Queue* q, DWORD owner, bool first, void* out, WORD* size) {
  Stmt s(q->db, first
                    ? "SELECT idx, key, rec FROM actions WHERE owner = ? ORDER BY idx, key LIMIT 1"
                    : "SELECT idx, key, rec FROM actions WHERE owner = ? AND (idx > ? OR"
                      " (idx = ? AND key > ?)) ORDER BY idx, key LIMIT 1");
  s.Int(1, owner);
  // The saved index is bound twice, once for "a later index" and once for "the same index with a
  // later key".
  if (!first) s.Int(2, q->actionIdx).Int(3, q->actionIdx).Int(4, q->actionKey);
  int r = s.Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  q->actionIdx = s.Col(0);
  q->actionKey = s.Col(1);
  *size = WORD(s.ColBlob(2, out, QDQ_ACTION_MAX_SIZE));
  return 0;
}

// Having nothing to delete counts as success here, unlike in DeleteCascade.
int16_t DeleteWhere(Queue* q, const char* sql, DWORD key) {
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  Stmt s(q->db, sql);
  if (int16_t e = Exec(s.Int(1, key))) return e;
  return FromSqlite(tx.Commit());
}

}  // namespace
}  // namespace qdq

using namespace qdq;

int16_t QDqRecipientAdd(HANDLE queue, DWORD job, void* recipient) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRecipientAdd", &q)) return e;
  if (!recipient || job == 0) return QDQERR_RECORD;
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  BYTE rec[QDQ_RECIPRECORD_SIZE];
  memcpy(rec, recipient, sizeof rec);
  Stmt s(q->db, "INSERT INTO recipients(job, rec) VALUES(?, ?)");
  if (int16_t e = Exec(s.Int(1, job).Blob(2, rec, sizeof rec))) return e;
  // The id exists only once the row is inserted, so the record is stored first without it, then
  // stamped in its first four bytes and stored again. Both writes share the transaction, so no
  // other connection sees the unstamped record.
  int64_t id = sqlite3_last_insert_rowid(q->db);
  PutDword(rec, 0, DWORD(id));
  Stmt u(q->db, "UPDATE recipients SET rec = ? WHERE id = ?");
  if (int16_t e = Exec(u.Blob(1, rec, sizeof rec).Int(2, id))) return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  // The caller's record gets its id only after the commit; a failed call leaves it as it was.
  PutDword(recipient, 0, DWORD(id));
  return 0;
}

int16_t QDqRecipientDelete(HANDLE queue, DWORD job, const void* object) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRecipientDelete", &q)) return e;
  if (!object) return QDQERR_RECORD;
  // Exactly one: of two recipients with the same object the earlier goes.
  Stmt s(q->db,
         "DELETE FROM recipients WHERE id = (SELECT id FROM recipients WHERE job = ?"
         " AND substr(rec, ?, ?) = ? ORDER BY id LIMIT 1)");
  // SQL's substr counts from 1, so the object at byte offset 91 starts at position 92. On a blob
  // it counts bytes, not characters.
  s.Int(1, job).Int(2, kRecipObjectAt + 1).Int(3, QDQ_NSO_OBJECT_SIZE);
  if (int16_t e = Exec(s.Blob(4, object, QDQ_NSO_OBJECT_SIZE))) return e;
  return sqlite3_changes(q->db) == 1 ? 0 : QDQERR_NOTFOUND;
}

int16_t QDqRecipientsEnum(HANDLE queue, DWORD job, QDQRECORDPROC callback, LPARAM value) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRecipientsEnum", &q)) return e;
  if (!callback) return QDQERR_RECORD;
  std::vector<std::vector<BYTE>> recs;
  if (int16_t e = ReadAll(q, "SELECT rec FROM recipients WHERE job = ? ORDER BY id", job,
                          QDQ_RECIPRECORD_SIZE, &recs))
    return e;
  // All rows were copied out first, so no statement is open here while the callback runs. A
  // callback that returns zero ends the listing, and the call still succeeds.
  for (auto& rec : recs)
    if (!callback(rec.data(), value)) break;
  return 0;
}

int16_t QDqRecipientFirst(HANDLE queue, DWORD job, void* recipient) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRecipientFirst", &q)) return e;
  if (!recipient) return QDQERR_RECORD;
  // AUTOINCREMENT ids start at 1, so 0 lies before the first recipient.
  return ReadRecipient(q, job, 0, recipient);
}

int16_t QDqRecipientNext(HANDLE queue, DWORD job, void* recipient) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRecipientNext", &q)) return e;
  if (!recipient) return QDQERR_RECORD;
  // Continues from the queue's saved position whatever job is passed, so call QDqRecipientFirst
  // for the same job beforehand.
  return ReadRecipient(q, job, q->recipPos, recipient);
}

WORD QDqMaxActionSize() { return QDQ_ACTION_MAX_SIZE; }

int16_t QDqActionAdd(HANDLE queue, DWORD owner, void* action, WORD index) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionAdd", &q)) return e;
  if (!action || owner == 0) return QDQERR_RECORD;
  WORD size = GetWord(action, kActionSizeAt);
  // The length comes from the record itself and decides how many bytes are copied below, so it is
  // checked first. Both limits are allowed values, and the caller's buffer must really hold that
  // many bytes.
  if (size < QDQ_ACTION_HEADER_SIZE || size > QDQ_ACTION_MAX_SIZE) return QDQERR_RECORD;
  Tx tx(q->db);
  int rc = tx.rc();
  // The counter is advanced in the same transaction as the insert; if the insert fails, the
  // counter goes back too.
  DWORD key = rc == SQLITE_OK ? NextKey(q->db, "action", &rc) : 0;
  if (rc != SQLITE_OK) return FromSqlite(rc);
  std::vector<BYTE> rec(static_cast<const BYTE*>(action), static_cast<const BYTE*>(action) + size);
  // The key is set in the copy; the caller's record receives it only after the commit.
  PutDword(rec.data(), kActionKeyAt, key);
  Stmt s(q->db, "INSERT INTO actions(key, owner, idx, rec) VALUES(?, ?, ?, ?)");
  if (int16_t e = Exec(s.Int(1, key).Int(2, owner).Int(3, index).Blob(4, rec.data(), size)))
    return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  PutDword(action, kActionKeyAt, key);
  return 0;
}

int16_t QDqActionsEnum(HANDLE queue, DWORD owner, QDQACTIONPROC callback, LPARAM value) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionsEnum", &q)) return e;
  if (!callback) return QDQERR_RECORD;
  // Padded to the largest record: a reader of the type's layout stays inside.
  std::vector<std::vector<BYTE>> recs;
  if (int16_t e = ReadAll(q, "SELECT rec FROM actions WHERE owner = ? ORDER BY idx, key", owner,
                          QDQ_ACTION_MAX_SIZE, &recs))
    return e;
  std::vector<DWORD> lengths;
  {
    // ReadAll drops the true lengths, so they are read separately. The same filter and order make
    // lengths[i] belong to recs[i].
    Stmt s(q->db, "SELECT length(rec) FROM actions WHERE owner = ? ORDER BY idx, key");
    s.Int(1, owner);
    int r;
    while ((r = s.Step()) == SQLITE_ROW) lengths.push_back(DWORD(s.Col(0)));
    if (r != SQLITE_DONE) return FromSqlite(r);
  }
  // The two reads are separate statements, and rows may come or go between them. With differing
  // counts the pairs could not be trusted, so the call fails before the first callback.
  if (lengths.size() != recs.size()) return QDQERR_IO;
  for (size_t i = 0; i < recs.size(); ++i)
    if (!callback(0, recs[i].data(), lengths[i], value)) break;
  return 0;
}

int16_t QDqActionDelete(HANDLE queue, DWORD owner, DWORD action) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionDelete", &q)) return e;
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  Stmt a(q->db, "DELETE FROM actions WHERE owner = ? AND key = ?");
  if (int16_t e = Exec(a.Int(1, owner).Int(2, action))) return e;
  // The owner must match as well as the key, so an action of another owner is reported as not
  // found. Returning without a commit rolls back.
  if (sqlite3_changes(q->db) != 1) return QDQERR_NOTFOUND;
  Stmt files(q->db, "DELETE FROM action_files WHERE action = ?");
  if (int16_t e = Exec(files.Int(1, action))) return e;
  return FromSqlite(tx.Commit());
}

int16_t QDqActionsDeleteAll(HANDLE queue, DWORD owner) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionsDeleteAll", &q)) return e;
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  // The files must go before the actions, because the subquery finds them through the action rows.
  Stmt files(q->db,
             "DELETE FROM action_files WHERE action IN (SELECT key FROM actions WHERE owner = ?)");
  if (int16_t e = Exec(files.Int(1, owner))) return e;
  Stmt actions(q->db, "DELETE FROM actions WHERE owner = ?");
  // An owner without actions is not an error; the change count is not looked at.
  if (int16_t e = Exec(actions.Int(1, owner))) return e;
  return FromSqlite(tx.Commit());
}

int16_t QDqActionFirst(HANDLE queue, DWORD owner, void* buffer, WORD* size) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionFirst", &q)) return e;
  if (!buffer || !size) return QDQERR_RECORD;
  return ReadAction(q, owner, true, buffer, size);
}

int16_t QDqActionNext(HANDLE queue, DWORD owner, void* buffer, WORD* size) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionNext", &q)) return e;
  if (!buffer || !size) return QDQERR_RECORD;
  return ReadAction(q, owner, false, buffer, size);
}

int16_t QDqActionFileAdd(HANDLE queue, DWORD action, int16_t subdirectories, LPCSTR path) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionFileAdd", &q)) return e;
  if (!path || action == 0) return QDQERR_RECORD;
  // Looks at no more than 260 bytes, enough to tell a path that fits from one that is too long:
  // 259 characters pass, 260 are refused and not cut short.
  size_t n = strnlen(path, kMaxFilePath + 1);
  if (n > kMaxFilePath) return QDQERR_RECORD;
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  Stmt s(q->db, "INSERT INTO action_files(action, subdirs, path) VALUES(?, ?, ?)");
  // Any nonzero flag is stored as 1. The path is stored as bare bytes without its terminator.
  if (int16_t e = Exec(s.Int(1, action).Int(2, subdirectories != 0).Blob(3, path, n))) return e;
  return FromSqlite(tx.Commit());
}

int16_t QDqActionFilesEnum(HANDLE queue, DWORD action, QDQFILEPROC callback, LPARAM value) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionFilesEnum", &q)) return e;
  if (!callback) return QDQERR_RECORD;
  struct Entry {
    char path[kMaxFilePath + 1];
    int16_t subdirs;
  };
  std::vector<Entry> entries;
  {
    Stmt s(q->db, "SELECT subdirs, path FROM action_files WHERE action = ? ORDER BY id");
    s.Int(1, action);
    int r;
    while ((r = s.Step()) == SQLITE_ROW) {
      Entry e;
      s.ColBlob(1, e.path, kMaxFilePath);
      // ColBlob is given only the first 259 bytes, so this last one is free to end a path of full
      // length.
      e.path[kMaxFilePath] = 0;
      e.subdirs = int16_t(s.Col(0));
      entries.push_back(e);
    }
    if (r != SQLITE_DONE) return FromSqlite(r);
  }
  // The statement went out of scope above, so the callbacks run with no read open here.
  for (Entry& e : entries)
    if (!callback(0, 0, e.path, e.subdirs, value)) break;
  return 0;
}

int16_t QDqActionFilesDeleteAll(HANDLE queue, DWORD action) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqActionFilesDeleteAll", &q)) return e;
  // Deletes the file entries only; the action itself stays, and an action without files gives
  // success.
  return DeleteWhere(q, "DELETE FROM action_files WHERE action = ?", action);
}
