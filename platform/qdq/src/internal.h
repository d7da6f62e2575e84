// QDQ internals: the open queues and small SQLite helpers.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "qdq.h"

namespace qdq {

struct Queue {
  sqlite3* db = nullptr;
  std::string dosPath;
  DWORD jobPos = 0;  // key of the current job; 0 before the first
  bool jobEnd = false;
  int64_t recipPos = 0;  // number of the recipient last delivered
  int64_t actionIdx = 0, actionKey = 0;
  std::string statusPos, logPos;  // key texts of the status and log cursors
  bool batch = false;             // QDqBatchBegin's transaction is open
};

// The open queue of a handle (null for 0 or one not open). A call that
// also fails when injected passes its name.
Queue* Find(HANDLE queue);
int16_t Check(HANDLE queue, const char* call, Queue** q);
// An error code for a SQLite result.
int16_t FromSqlite(int rc);

// One prepared statement; parameters bound by position from 1.
class Stmt {
 public:
  // `sql` is a string literal: its address names the cached statement.
  Stmt(sqlite3* db, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  Stmt& Int(int i, int64_t v) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Stmt& Text(int i, const char* t) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_text(s_, i, t, -1, SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& Blob(int i, const void* p, size_t n) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_blob(s_, i, p, int(n), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() {
    if (rc_ != SQLITE_OK) return rc_;
    int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
    return rc;
  }
  int64_t Col(int i) { return sqlite3_column_int64(s_, i); }
  // Copies at most `size` bytes of a blob column, zero-filling the rest;
  // the column's length.
  size_t ColBlob(int i, void* out, size_t size) {
    size_t n = size_t(sqlite3_column_bytes(s_, i));
    const void* p = sqlite3_column_blob(s_, i);
    memset(out, 0, size);
    if (p) memcpy(out, p, n < size ? n : size);
    return n;
  }
  int rc() const { return rc_; }
  sqlite3_stmt* Raw() { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_;
  bool cached_ = false;
  sqlite3* db_;
  const char* sql_;
};

// Closes a connection with the statements cached for it.
void CloseDb(sqlite3* db);

// A write transaction (BEGIN IMMEDIATE; a savepoint inside a batch) rolled
// back unless committed.
class Tx {
 public:
  explicit Tx(sqlite3* db);
  ~Tx();
  int rc() const { return rc_; }
  int Commit();

 private:
  sqlite3* db_;
  int rc_;
  bool open_ = false;
  bool nested_ = false;
};

// Runs a statement that returns no rows; a QDQERR code.
int16_t Exec(Stmt& s);
// Every record that `sql` selects for `key` (its one parameter), each
// copied into `size` bytes: read before any callback runs, since a
// callback may call the store.
int16_t ReadAll(Queue* q, const char* sql, DWORD key, size_t size,
                std::vector<std::vector<BYTE>>* out);
// Runs the deletes (each with `key` as its parameter) in one transaction;
// QDQERR_NOTFOUND, and nothing removed, when the last removes no row.
int16_t DeleteCascade(Queue* q, std::initializer_list<const char*> deletes, DWORD key);
// A new key from the named counter (inside a transaction); 0 on error.
DWORD NextKey(sqlite3* db, const char* counter, int* rc);

// Owner keys (jobs and packages share them, since actions belong to
// either). ReserveKey commits a reservation in its own transaction;
// ClaimKey (inside the caller's) keeps a reserved `given` key, else gives
// a fresh one.
DWORD ReserveKey(sqlite3* db, int* rc);
DWORD ClaimKey(sqlite3* db, DWORD given, int* rc);
inline DWORD GetDword(const void* p, size_t at) {
  DWORD v;
  memcpy(&v, static_cast<const BYTE*>(p) + at, 4);
  return v;
}
inline void PutDword(void* p, size_t at, DWORD v) { memcpy(static_cast<BYTE*>(p) + at, &v, 4); }
inline WORD GetWord(const void* p, size_t at) {
  WORD v;
  memcpy(&v, static_cast<const BYTE*>(p) + at, 2);
  return v;
}

}  // namespace qdq
