// Database sessions, the header read and the rebuild of a database file.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "kovdb7.h"
#include "win16/files.h"

namespace {

std::mutex g_lock;
std::set<DWORD> g_contexts;
DWORD g_nextContext = 0x4B440001;
WORD g_failNext = 0;

// A connection closed on every way out.
struct Db {
  sqlite3* db = nullptr;
  ~Db() { Close(); }
  int Close() {
    int rc = db ? sqlite3_close(db) : SQLITE_OK;
    db = nullptr;
    return rc;
  }
};

int Open(const std::string& host, int flags, Db* out) {
  int rc = sqlite3_open_v2(host.c_str(), &out->db, flags, nullptr);
  if (rc == SQLITE_OK) sqlite3_busy_timeout(out->db, 5000);
  return rc;
}

// The single value a pragma (or query) answers; an SQLite code.
int Value(sqlite3* db, const char* sql, int64_t* value) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      *value = sqlite3_column_int64(s, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_ERROR;
    }
  }
  sqlite3_finalize(s);
  return rc;
}

int ReadHeader(sqlite3* db, uint32_t* tag, int64_t* version) {
  int64_t id = 0;
  int rc = Value(db, "PRAGMA application_id", &id);
  if (rc == SQLITE_OK) rc = Value(db, "PRAGMA user_version", version);
  *tag = uint32_t(id);
  return rc;
}

// True when the integrity check answers a single "ok".
bool Intact(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW &&
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") == 0 &&
            sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  return ok;
}

int WriteHeader(sqlite3* db, DWORD tag, int64_t version) {
  char sql[96];
  snprintf(sql, sizeof sql, "PRAGMA application_id=%d; PRAGMA user_version=%d;", int32_t(tag),
           int(version));
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// A database file is never empty: SQLite would take a 0-byte file for a
// new database and the rebuild would make one out of anything.
bool IsFileWithContent(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

WORD FromOpenError(int dosError) {
  switch (dosError) {
    case 2:
      return KOVDB_ERR_NOTFOUND;
    case 3:
      return KOVDB_ERR_PATH;
    case 32:
    case 33:
      return KOVDB_ERR_BUSY;
    default:
      return KOVDB_ERR_WRITE;  // read-only, a folder or no room for a handle
  }
}

struct Progress {
  KOVDBPROGRESS callback;
  void Step(WORD done, WORD phase) const {
    if (callback) callback(done, KOVDB_PHASES, phase);
  }
};

// Called by SQLite while the copy runs, so that the caller's cursor moves.
int CopyProgress(void* data) {
  static_cast<const Progress*>(data)->Step(KOVDB_PHASE_COPY - 1, KOVDB_PHASE_COPY);
  return 0;
}

// The copy's name: a hidden file beside the original, so that the final
// rename stays on one file system.
std::string MakeCopyName(const std::string& host) {
  size_t slash = host.find_last_of('/');
  std::string name = host.substr(0, slash + 1) + "." + host.substr(slash + 1) + ".~rbXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) return std::string();
  close(fd);  // VACUUM INTO fills an empty file
  return name;
}

// The rebuild proper, on a file the session lets us hold exclusively.
WORD RebuildHost(const std::string& host, DWORD tag, WORD version, const Progress& progress) {
  if (!IsFileWithContent(host)) return KOVDB_ERR_NOTDB;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return KOVDB_ERR_NOTFOUND;
  Db source;
  if (Open(host, SQLITE_OPEN_READWRITE, &source) != SQLITE_OK) return KOVDB_ERR_NOTDB;
  uint32_t oldTag = 0;
  int64_t oldVersion = 0, changes = 0;
  int rc = ReadHeader(source.db, &oldTag, &oldVersion);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return KOVDB_ERR_BUSY;
  if (rc != SQLITE_OK) return KOVDB_ERR_NOTDB;
  if ((oldTag != 0 && oldTag != tag) || oldVersion > version || oldVersion < 0)
    return KOVDB_ERR_HEADER;
  if (Value(source.db, "PRAGMA data_version", &changes) != SQLITE_OK) return KOVDB_ERR_NOTDB;

  std::string copy = MakeCopyName(host);
  if (copy.empty()) return KOVDB_ERR_WRITE;
  auto fail = [&](WORD result) {
    unlink(copy.c_str());
    return result;
  };

  progress.Step(0, KOVDB_PHASE_COPY);
  Progress p = progress;
  sqlite3_progress_handler(source.db, 10000, CopyProgress, &p);
  sqlite3_stmt* vacuum = nullptr;
  rc = sqlite3_prepare_v2(source.db, "VACUUM INTO ?1", -1, &vacuum, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(vacuum, 1, copy.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(vacuum);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(vacuum);
  sqlite3_progress_handler(source.db, 0, nullptr, nullptr);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) return fail(KOVDB_ERR_BUSY);
  if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) return fail(KOVDB_ERR_NOTDB);
  if (rc != SQLITE_OK) return fail(KOVDB_ERR_WRITE);

  progress.Step(KOVDB_PHASE_CHECK - 1, KOVDB_PHASE_CHECK);
  Db fresh;
  if (Open(copy, SQLITE_OPEN_READWRITE, &fresh) != SQLITE_OK) return fail(KOVDB_ERR_WRITE);
  if (!Intact(fresh.db)) return fail(KOVDB_ERR_CHECK);

  progress.Step(KOVDB_PHASE_HEADER - 1, KOVDB_PHASE_HEADER);
  if (sqlite3_exec(fresh.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                   nullptr, nullptr) != SQLITE_OK ||
      WriteHeader(fresh.db, tag, version) != SQLITE_OK || fresh.Close() != SQLITE_OK)
    return fail(KOVDB_ERR_WRITE);

  progress.Step(KOVDB_PHASE_REPLACE - 1, KOVDB_PHASE_REPLACE);
  // A write by someone else while the copy was made would be lost.
  int64_t changesNow = 0;
  if (Value(source.db, "PRAGMA data_version", &changesNow) != SQLITE_OK || changesNow != changes)
    return fail(KOVDB_ERR_BUSY);
  source.Close();
  chmod(copy.c_str(), st.st_mode & 07777);
  if (rename(copy.c_str(), host.c_str()) != 0) return fail(KOVDB_ERR_WRITE);
  std::string folder = host.substr(0, host.find_last_of('/') + 1);
  int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  progress.Step(KOVDB_PHASES, KOVDB_PHASE_REPLACE);
  return KOVDB_OK;
}

// The rebuilt file is one the session wrote: the archive bit and the
// session's time, as its own file calls would leave them.
void MarkWritten(LPCSTR path) {
  char oem[260];
  lstrcpyn(oem, path, sizeof oem);
  AnsiToOem(oem, oem);
  int attributes = DosGetFileAttributes(oem);
  if (attributes >= 0) DosSetFileAttributes(oem, attributes | _A_ARCH);
  HFILE file = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return;
  DOSDATE date;
  DOSTIME time;
  DosGetDate(&date);
  DosGetTime(&time);
  DosSetFileTime(file, WORD(((date.year - 1980) << 9) | (date.month << 5) | date.day),
                 WORD((time.hour << 11) | (time.minute << 5) | (time.second / 2)));
  _lclose(file);
}

}  // namespace

KOVDB7_API BOOL DBInit(DWORD* context) {
  if (context == nullptr) return FALSE;
  std::lock_guard<std::mutex> lock(g_lock);
  while (g_nextContext == 0 || g_contexts.count(g_nextContext)) ++g_nextContext;
  *context = g_nextContext++;
  g_contexts.insert(*context);
  return TRUE;
}

KOVDB7_API void DBDone(DWORD* context) {
  if (context == nullptr) return;
  std::lock_guard<std::mutex> lock(g_lock);
  g_contexts.erase(*context);
  *context = 0;
}

KOVDB7_API WORD DBRebuild(DWORD context, LPCSTR path, DWORD headerTag, WORD version,
                          KOVDBPROGRESS callback) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_failNext != 0) {
      WORD result = g_failNext;
      g_failNext = 0;
      return result;
    }
    if (context == 0 || !g_contexts.count(context)) return KOVDB_ERR_CONTEXT;
  }
  if (path == nullptr) return KOVDB_ERR_PATH;
  std::string host = win16::files::HostPathOfDosPath(path);
  if (host.empty()) return KOVDB_ERR_PATH;
  // Held exclusively through the session while the rebuild runs, so that no
  // task of the session opens the file in between; the session's refusals
  // (missing, read-only, open elsewhere) become the rebuild's.
  HFILE held = _lopen(path, OF_READWRITE | OF_SHARE_EXCLUSIVE);
  if (held == HFILE_ERROR) return FromOpenError(DosLastError());
  WORD result = RebuildHost(host, headerTag, version, Progress{callback});
  _lclose(held);
  if (result == KOVDB_OK) MarkWritten(path);
  return result;
}

KOVDB7_API BOOL DBGetHeaderInformation(LPCSTR path, LPBYTE header) {
  if (header == nullptr) return FALSE;
  std::memset(header, 0, KOVDB_HEADER_SIZE);
  std::string host = win16::files::HostPathOfDosPath(path ? path : "");
  if (host.empty() || !IsFileWithContent(host)) return FALSE;
  Db db;
  if (Open(host, SQLITE_OPEN_READONLY, &db) != SQLITE_OK) return FALSE;
  uint32_t tag = 0;
  int64_t version = 0;
  if (ReadHeader(db.db, &tag, &version) != SQLITE_OK) return FALSE;
  // A version past 16 bits reads as the highest, so it is never taken for
  // an older one.
  WORD shown = version < 0 || version > 0xFFFF ? 0xFFFF : WORD(version);
  for (int i = 0; i < 4; ++i) header[KOVDB_HEADER_TAG_OFFSET + i] = BYTE(tag >> (8 * i));
  header[KOVDB_HEADER_VERSION_OFFSET] = BYTE(shown);
  header[KOVDB_HEADER_VERSION_OFFSET + 1] = BYTE(shown >> 8);
  return TRUE;
}

KOVDB7_API void KovDbFailNextRebuild(WORD result) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_failNext = result;
}

KOVDB7_API BOOL KovDbCreateTestDatabase(LPCSTR dosPath, DWORD tag, WORD version) {
  std::string host = win16::files::HostPathOfDosPath(dosPath ? dosPath : "");
  if (host.empty()) return FALSE;
  unlink(host.c_str());
  unlink((host + "-journal").c_str());
  Db db;
  if (Open(host, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db) != SQLITE_OK) return FALSE;
  const char* build =
      "BEGIN;"
      "CREATE TABLE records(id INTEGER PRIMARY KEY, name TEXT NOT NULL, filler BLOB);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
      " INSERT INTO records SELECT i, 'row ' || i, zeroblob(2000) FROM n;"
      "DELETE FROM records WHERE id > 100;"
      "COMMIT;";
  return sqlite3_exec(db.db, build, nullptr, nullptr, nullptr) == SQLITE_OK &&
         WriteHeader(db.db, tag, version) == SQLITE_OK && db.Close() == SQLITE_OK;
}
