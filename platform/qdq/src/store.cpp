// Opening, creating and converting queue files, the handle table, error
// texts and the transaction helpers.
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "internal.h"
#include "win16/faults.h"
#include "win16/files.h"

namespace qdq {
namespace {

// Guards the three variables below. It may be held while g_cacheLock is taken, as when AddHandle
// calls CloseDb, so never take them in the opposite order.
std::mutex g_lock;
std::map<HANDLE, std::unique_ptr<Queue>> g_queues;
HANDLE g_nextHandle = 1;
int g_initCount = 0;

// Every table of the current format; IF NOT EXISTS so that a conversion
// adds what an older file lacks.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, next INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS jobs(key INTEGER PRIMARY KEY, held INTEGER NOT NULL,"
    " rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS jobs_held ON jobs(held);"
    "CREATE TABLE IF NOT EXISTS reserved(key INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS recipients(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " job INTEGER NOT NULL, rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS recipients_job ON recipients(job, id);"
    "CREATE TABLE IF NOT EXISTS actions(key INTEGER PRIMARY KEY, owner INTEGER NOT NULL,"
    " idx INTEGER NOT NULL, rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS actions_owner ON actions(owner, idx, key);"
    "CREATE TABLE IF NOT EXISTS action_files(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " action INTEGER NOT NULL, subdirs INTEGER NOT NULL, path BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS action_files_action ON action_files(action, id);"
    "CREATE TABLE IF NOT EXISTS despooled(spool INTEGER PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS statuses(keytext BLOB PRIMARY KEY, job INTEGER NOT NULL,"
    " rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS statuses_job ON statuses(job, keytext);"
    "CREATE TABLE IF NOT EXISTS logs(keytext BLOB PRIMARY KEY, job INTEGER NOT NULL,"
    " rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS logs_job ON logs(job, keytext);"
    "CREATE TABLE IF NOT EXISTS fanouts(fkey BLOB PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS jobsites(job INTEGER PRIMARY KEY, rec BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS packages(key INTEGER PRIMARY KEY, name BLOB NOT NULL,"
    " rec BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS packages_name ON packages(name);";

int Pragmas(sqlite3* db) {
  sqlite3_busy_timeout(db, 5000);
  // Rollback journal: data folders may be network shares, where WAL's
  // shared memory does not work.
  return sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr,
                      nullptr);
}

int64_t PragmaValue(sqlite3* db, const char* sql, int* rc) {
  Stmt s(db, sql);
  int r = s.Step();
  if (r != SQLITE_ROW) {
    *rc = r == SQLITE_DONE ? SQLITE_ERROR : r;
    return 0;
  }
  *rc = SQLITE_OK;
  return s.Col(0);
}

// Opens the host file of an existing queue and checks its format.
int16_t OpenFile(LPCSTR path, sqlite3** out, bool allowOld) {
  *out = nullptr;
  std::string host = win16::files::HostPathOfDosPath(path ? path : "");
  if (host.empty()) return QDQERR_PATH;
  struct stat st;
  // Tested before SQLite opens the file, because SQLite reports a missing file as SQLITE_CANTOPEN,
  // which FromSqlite turns into QDQERR_ACCESS.
  if (stat(host.c_str(), &st) != 0) return QDQERR_NOFILE;
  if (!S_ISREG(st.st_mode)) return QDQERR_ACCESS;
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE, a file that vanishes after the test above is not created anew.
  int rc = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = Pragmas(db);
  int16_t err = rc == SQLITE_OK ? 0 : FromSqlite(rc);
  if (!err) {
    // SQLite opens a file without reading much of it, and any database would open. The tag tells a
    // queue from other databases; the version must lie between 1 and the current one, and a lower
    // one passes only with allowOld.
    int64_t tag = PragmaValue(db, "PRAGMA application_id", &rc);
    int64_t version = rc == SQLITE_OK ? PragmaValue(db, "PRAGMA user_version", &rc) : 0;
    if (rc != SQLITE_OK)
      err = FromSqlite(rc);
    else if (uint32_t(tag) != QDQ_FORMAT_TAG || version > QDQ_FORMAT_VERSION || version < 1)
      err = QDQERR_NOTQUEUE;
    else if (version < QDQ_FORMAT_VERSION && !allowOld)
      err = QDQERR_OLDFORMAT;
  }
  if (err) {
    // SQLite usually hands out a connection even when the open fails, so it is closed on this path
    // too.
    CloseDb(db);
    return err;
  }
  *out = db;
  return 0;
}

// Takes over the connection: on success the handle table owns it, on failure it is closed here.
// Callers must not close it themselves.
int16_t AddHandle(sqlite3* db, LPCSTR path, HANDLE* queue) {
  std::lock_guard<std::mutex> lock(g_lock);
  // The cap of 65534 is below the 65535 nonzero values of a 16-bit handle, so the search that
  // follows finds a free one.
  if (g_queues.size() >= 0xFFFE) {
    CloseDb(db);
    return QDQERR_NOMEMORY;
  }
  while (g_nextHandle == 0 || g_queues.count(g_nextHandle)) ++g_nextHandle;
  auto q = std::make_unique<Queue>();
  q->db = db;
  q->dosPath = path;
  *queue = g_nextHandle;
  g_queues[g_nextHandle++] = std::move(q);
  return 0;
}

// Prepared statements per connection, by the address of their SQL text:
// the cursor calls run the same few statements for every job.
struct Cached {
  sqlite3_stmt* stmt;
  // Set while a Stmt uses the statement. A statement has one set of bindings and one row position,
  // so two users cannot share it.
  bool busy;
};
std::mutex g_cacheLock;
// The key is the pointer, not the text. SQL given to Stmt must therefore keep its address and
// content while the connection is open, as literals do; a reused buffer would bring back the
// statement of its earlier text.
std::map<std::pair<sqlite3*, const char*>, Cached> g_cache;

}  // namespace

// Takes an idle cached statement if there is one and otherwise prepares a new one. When preparing
// fails, rc_ keeps the error and nothing is cached.
Stmt::Stmt(sqlite3* db, const char* sql) : db_(db), sql_(sql) {
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    auto it = g_cache.find({db, sql});
    if (it != g_cache.end() && !it->second.busy) {
      it->second.busy = true;
      s_ = it->second.stmt;
      cached_ = true;
      rc_ = SQLITE_OK;
      return;
    }
  }
  rc_ = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
  if (rc_ != SQLITE_OK) return;
  std::lock_guard<std::mutex> lock(g_cacheLock);
  // try_emplace leaves an existing entry alone. If the same SQL is already in use, `added` is
  // false, and this statement stays private and is finalized by the destructor.
  auto [it, added] = g_cache.try_emplace({db, sql}, Cached{s_, true});
  cached_ = added;
}

Stmt::~Stmt() {
  if (!cached_) {
    sqlite3_finalize(s_);
    return;
  }
  // The reset ends any unfinished read and the lock it holds, and clearing the bindings keeps old
  // values from the next user. Both must happen before busy is cleared, since another thread may
  // then take the statement at once.
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
  std::lock_guard<std::mutex> lock(g_cacheLock);
  auto it = g_cache.find({db_, sql_});
  if (it != g_cache.end()) it->second.busy = false;
}

// Finalizes the connection's cached statements before closing it, as sqlite3_close refuses while
// any remain. Leftover entries could also match a later connection that gets the same address.
void CloseDb(sqlite3* db) {
  if (!db) return;
  {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    for (auto it = g_cache.begin(); it != g_cache.end();)
      if (it->first.first == db) {
        sqlite3_finalize(it->second.stmt);
        it = g_cache.erase(it);
      } else {
        ++it;
      }
  }
  sqlite3_close(db);
}

// The lock covers the lookup only. The pointer is good until the queue is closed by QDqClose or
// the last QDqDone.
Queue* Find(HANDLE queue) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_queues.find(queue);
  return it == g_queues.end() ? nullptr : it->second.get();
}

int16_t Check(HANDLE queue, const char* call, Queue** q) {
  *q = Find(queue);
  if (!*q) return QDQERR_HANDLE;
  // A null call name skips the fault test. An injected failure returns before the caller has
  // touched the database.
  if (call && win16::ShouldFail(call)) return QDQERR_IO;
  return 0;
}

int16_t FromSqlite(int rc) {
  // The low byte is the primary code, so extended codes fall in with their family:
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QDQERR_BUSY;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return QDQERR_NOTQUEUE;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return QDQERR_ACCESS;
    case SQLITE_NOMEM:
      return QDQERR_NOMEMORY;
    default:
      return QDQERR_IO;
  }
}

Tx::Tx(sqlite3* db) : db_(db) {
  // Inside a caller's batch a call is a savepoint: it still succeeds or
  // fails whole, and the batch's end decides what lands.
  nested_ = sqlite3_get_autocommit(db) == 0;
  // IMMEDIATE takes the write lock at the start. Another writer is then met here and not halfway,
  // when a read would have to become a write.
  rc_ = sqlite3_exec(db, nested_ ? "SAVEPOINT qdq_call" : "BEGIN IMMEDIATE", nullptr, nullptr,
                     nullptr);
  open_ = rc_ == SQLITE_OK;
}
// Undoes whatever was not committed, which is why callers can simply return on an error. ROLLBACK
// TO leaves the savepoint itself in place, so it must be released as well.
Tx::~Tx() {
  if (!open_) return;
  sqlite3_exec(db_, nested_ ? "ROLLBACK TO qdq_call; RELEASE qdq_call" : "ROLLBACK", nullptr,
               nullptr, nullptr);
}
int Tx::Commit() {
  if (!open_) return rc_;
  rc_ = sqlite3_exec(db_, nested_ ? "RELEASE qdq_call" : "COMMIT", nullptr, nullptr, nullptr);
  // After a failed commit the transaction still counts as open, so the destructor rolls it back.
  if (rc_ == SQLITE_OK) open_ = false;
  return rc_;
}

// Takes a single step, which completes a statement that returns no rows. After a query it would
// leave the rest unread.
int16_t Exec(Stmt& s) {
  int rc = s.Step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? 0 : FromSqlite(rc);
}

// The SQL must take one number and return the blob as its first column. Each record gets a buffer
// of exactly `size` bytes, zeroed beforehand. On an error, `out` may already hold some rows.
int16_t ReadAll(Queue* q, const char* sql, DWORD key, size_t size,
                std::vector<std::vector<BYTE>>* out) {
  Stmt s(q->db, sql);
  s.Int(1, key);
  int r;
  while ((r = s.Step()) == SQLITE_ROW) {
    out->emplace_back(size);
    s.ColBlob(0, out->back().data(), size);
  }
  return r == SQLITE_DONE ? 0 : FromSqlite(r);
}

int16_t DeleteCascade(Queue* q, std::initializer_list<const char*> deletes, DWORD key) {
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  bool found = false;
  for (const char* sql : deletes) {
    Stmt s(q->db, sql);
    if (int16_t e = Exec(s.Int(1, key))) return e;
    // Overwritten on each round, so only the last statement decides, and it must delete the main
    // record. A package with 3 actions and 5 files gives 5, 3 and 1 changes: found. An unknown key
    // ends with 0 and everything is rolled back.
    found = sqlite3_changes(q->db) == 1;
  }
  if (!found) return QDQERR_NOTFOUND;
  return FromSqlite(tx.Commit());
}

// The counter row holds the next key to give out; a counter without a row gives 1 and stores 2.
// Call it inside a Tx, or two writers could read the same value.
DWORD NextKey(sqlite3* db, const char* counter, int* rc) {
  int64_t next = 1;
  {
    // Has its own scope so that the read is reset before the counter is written.
    Stmt read(db, "SELECT next FROM counters WHERE name = ?");
    int r = read.Text(1, counter).Step();
    if (r == SQLITE_ROW) next = read.Col(0);
    *rc = r == SQLITE_ROW || r == SQLITE_DONE ? SQLITE_OK : r;
  }
  if (*rc != SQLITE_OK) return 0;
  // The last key given out is 0xFFFFFFFF, which stores 0x100000000; the next call stops here. Zero
  // is never given out, so callers can refuse it as a key.
  if (next < 1 || next > 0xFFFFFFFFLL) {  // keys are never reused
    *rc = SQLITE_FULL;
    return 0;
  }
  Stmt write(db, "INSERT OR REPLACE INTO counters(name, next) VALUES(?, ?)");
  int r = write.Text(1, counter).Int(2, next + 1).Step();
  *rc = r == SQLITE_DONE ? SQLITE_OK : r;
  return *rc == SQLITE_OK ? DWORD(next) : 0;
}

}  // namespace qdq

using namespace qdq;

int16_t QDqInit() {
  std::lock_guard<std::mutex> lock(g_lock);
  ++g_initCount;
  return 0;
}

int16_t QDqDone() {
  std::map<HANDLE, std::unique_ptr<Queue>> closing;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // Only the QDqDone that matches the first QDqInit closes the queues; surplus calls change
    // nothing. The table is swapped out so that the files are closed without holding g_lock.
    if (g_initCount > 0 && --g_initCount == 0) closing.swap(g_queues);
  }
  // No explicit rollback is needed for an open batch, as SQLite rolls back a pending transaction
  // when its connection closes.
  for (auto& [h, q] : closing) CloseDb(q->db);
  return 0;
}

int16_t QDqOpen(LPCSTR path, HANDLE* queue) {
  if (!queue) return QDQERR_RECORD;
  *queue = 0;
  if (win16::ShouldFail("QDqOpen")) return QDQERR_IO;
  sqlite3* db;
  if (int16_t e = OpenFile(path, &db, false)) return e;
  return AddHandle(db, path, queue);
}

int16_t QDqCreate(LPCSTR path, HANDLE* queue) {
  if (!queue) return QDQERR_RECORD;
  *queue = 0;
  if (win16::ShouldFail("QDqCreate")) return QDQERR_IO;
  std::string host = win16::files::HostPathOfDosPath(path ? path : "");
  if (host.empty()) return QDQERR_PATH;
  struct stat st;
  // lstat does not follow links, so even a link to nowhere counts as an existing file.
  if (lstat(host.c_str(), &st) == 0) return QDQERR_EXISTS;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = Pragmas(db);
  if (rc == SQLITE_OK) {
    char header[96];
    // SQLite keeps application_id as a signed 32-bit number, hence the cast here and the one back
    // to uint32_t in OpenFile.
    snprintf(header, sizeof header, "PRAGMA application_id=%ld; PRAGMA user_version=%d;",
             long(int32_t(QDQ_FORMAT_TAG)), QDQ_FORMAT_VERSION);
    // Tables, tag and version land together, so a file with the tag has its tables too. The scope
    // ends the Tx before CloseDb below, since its destructor still uses the connection.
    Tx tx(db);
    rc = tx.rc();
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, header, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = tx.Commit();
  }
  if (rc != SQLITE_OK) {
    CloseDb(db);
    // Removes the half-made file; otherwise the next try would stop at QDQERR_EXISTS.
    remove(host.c_str());
    return FromSqlite(rc);
  }
  return AddHandle(db, path, queue);
}

int16_t QDqClose(HANDLE queue) {
  std::unique_ptr<Queue> q;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_queues.find(queue);
    if (it == g_queues.end()) return QDQERR_HANDLE;
    // Taken out of the table under the lock, so the handle is unknown from here on and a second
    // close gets QDQERR_HANDLE.
    q = std::move(it->second);
    g_queues.erase(it);
  }
  // A batch left open lands nothing.
  if (q->batch) sqlite3_exec(q->db, "ROLLBACK", nullptr, nullptr, nullptr);
  CloseDb(q->db);
  return 0;
}

int16_t QDQUPDATEHEADERFORMAT(LPCSTR path) {
  if (win16::ShouldFail("QDQUPDATEHEADERFORMAT")) return QDQERR_IO;
  sqlite3* db;
  // Accepts older formats as well as the current one, for which the steps below change nothing.
  if (int16_t e = OpenFile(path, &db, true)) return e;
  char header[48];
  snprintf(header, sizeof header, "PRAGMA user_version=%d;", QDQ_FORMAT_VERSION);
  int rc;
  {
    Tx tx(db);
    rc = tx.rc();
    // Adds the missing tables and indexes only; existing tables and their records are left as they
    // are. The new version number is part of the same transaction, so a failed conversion remains
    // in the old format.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, header, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = tx.Commit();
  }
  CloseDb(db);
  return FromSqlite(rc);
}

int16_t QDqSubmitRequest(WORD* version, DWORD* tag, WORD, WORD, WORD) {
  if (!version || !tag) return QDQERR_RECORD;
  *version = QDQ_FORMAT_VERSION;
  *tag = QDQ_FORMAT_TAG;
  return 0;
}

int16_t QDqGetPath(HANDLE queue, LPSTR buffer, WORD size) {
  if (!buffer || size == 0) return QDQERR_RECORD;
  // Emptied first, so an unknown handle leaves a valid empty string.
  buffer[0] = 0;
  Queue* q = Find(queue);
  if (!q) return QDQERR_HANDLE;
  // A path longer than the buffer is cut and still terminated; the caller is not told.
  lstrcpyn(buffer, q->dosPath.c_str(), size);
  return 0;
}

int16_t QDqErrorText(int16_t error, LPSTR buffer, WORD size) {
  if (!buffer || size == 0) return QDQERR_RECORD;
  const char* text;
  switch (error) {
    case QDQERR_OK:
      text = "No error";
      break;
    case QDQERR_NOTFOUND:
      text = "The record was not found in the queue";
      break;
    case QDQERR_NOFILE:
      text = "The queue file does not exist";
      break;
    case QDQERR_PATH:
      text = "The path of the queue is not valid";
      break;
    case QDQERR_ACCESS:
      text = "Access to the queue file was denied";
      break;
    case QDQERR_NOMEMORY:
      text = "Not enough memory to open the queue";
      break;
    case QDQERR_EXISTS:
      text = "A file of that name already exists";
      break;
    case QDQERR_HANDLE:
      text = "The queue is not open";
      break;
    case QDQERR_RECORD:
      text = "The record is not valid";
      break;
    case QDQERR_NOTQUEUE:
      text = "The file is not a distribution queue";
      break;
    case QDQERR_OLDFORMAT:
      text = "The queue is in an old format";
      break;
    case QDQERR_BUSY:
      text = "The queue is in use by another program";
      break;
    case QDQERR_IO:
      text = "The queue file could not be read or written";
      break;
    case QDQERR_BATCH:
      text = "The queue's batch is not in the state asked for";
      break;
    // A code not listed still gets a text, and the call succeeds.
    default:
      text = "Unknown queue error";
      break;
  }
  lstrcpyn(buffer, text, size);
  return 0;
}

int16_t QDqDespoolFile(HANDLE queue, WORD spool) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqDespoolFile", &q)) return e;
  if (spool == 0) return QDQERR_RECORD;
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  // The spool number is the primary key, so marking the same one again is ignored and still
  // succeeds.
  Stmt s(q->db, "INSERT OR IGNORE INTO despooled(spool) VALUES(?)");
  if (int16_t e = Exec(s.Int(1, spool))) return e;
  return FromSqlite(tx.Commit());
}
