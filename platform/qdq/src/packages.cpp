// Packages: 299-byte records by the key at byte 9, found by name.
#include <vector>

#include "internal.h"

namespace qdq {
namespace {

constexpr size_t kKeyAt = 9;
constexpr size_t kNameAt = 13;
constexpr size_t kNameSize = 31;

// The record's name, terminated within its field and upper-cased for lookups.
std::string NameKey(const void* package) {
  // The array is one byte longer than the field and starts zeroed, so a name that fills all 31
  // bytes still ends in a zero.
  char name[kNameSize + 1] = {};
  memcpy(name, static_cast<const BYTE*>(package) + kNameAt, kNameSize);
  AnsiUpper(name);
  return name;
}

}  // namespace
}  // namespace qdq

using namespace qdq;

int16_t QDqPackageRecordInit(HANDLE queue, void* package) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqPackageRecordInit", &q)) return e;
  if (!package) return QDQERR_RECORD;
  int rc;
  DWORD key = ReserveKey(q->db, &rc);
  if (rc != SQLITE_OK) return FromSqlite(rc);
  // Only the caller's record gets the key; no package row is written until QDqPackageAdd, which
  // hands this key to ClaimKey.
  PutDword(package, kKeyAt, key);
  return 0;
}

int16_t QDqPackageAdd(HANDLE queue, void* package) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqPackageAdd", &q)) return e;
  if (!package) return QDQERR_RECORD;
  Tx tx(q->db);
  int rc = tx.rc();
  // The claim runs inside the transaction, so if the insert below fails, its database changes are
  // rolled back with it.
  DWORD key = rc == SQLITE_OK ? ClaimKey(q->db, GetDword(package, kKeyAt), &rc) : 0;
  if (rc != SQLITE_OK) return FromSqlite(rc);
  // The key is set in a copy, so the caller's record stays untouched unless the commit succeeds.
  BYTE rec[QDQ_PACKAGERECORD_SIZE];
  memcpy(rec, package, sizeof rec);
  PutDword(rec, kKeyAt, key);
  Stmt s(q->db, "INSERT INTO packages(key, name, rec) VALUES(?, ?, ?)");
  if (int16_t e = Exec(s.Int(1, key).Text(2, NameKey(rec).c_str()).Blob(3, rec, sizeof rec)))
    return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  PutDword(package, kKeyAt, key);
  return 0;
}

int16_t QDQPACKAGEUPDATE(HANDLE queue, const void* package) {
  Queue* q;
  if (int16_t e = Check(queue, "QDQPACKAGEUPDATE", &q)) return e;
  if (!package) return QDQERR_RECORD;
  Stmt s(q->db, "UPDATE packages SET name = ?, rec = ? WHERE key = ?");
  s.Text(1, NameKey(package).c_str()).Blob(2, package, QDQ_PACKAGERECORD_SIZE);
  if (int16_t e = Exec(s.Int(3, GetDword(package, kKeyAt)))) return e;
  // An UPDATE that matches no row is still a success to SQLite; only the change count shows that
  // the key is unknown.
  return sqlite3_changes(q->db) == 1 ? 0 : QDQERR_NOTFOUND;
}

int16_t QDQPACKAGEDELETE(HANDLE queue, const void* package) {
  Queue* q;
  if (int16_t e = Check(queue, "QDQPACKAGEDELETE", &q)) return e;
  if (!package) return QDQERR_RECORD;
  DWORD key = GetDword(package, kKeyAt);
  // The order matters: the files are found through the action rows, so they go first. The package
  // goes last because DeleteCascade judges "found" by the last statement.
  return DeleteCascade(q,
                       {
                           "DELETE FROM action_files WHERE action IN"
                           " (SELECT key FROM actions WHERE owner = ?)",
                           "DELETE FROM actions WHERE owner = ?",
                           "DELETE FROM packages WHERE key = ?",
                       },
                       key);
}

int16_t QDqPackagesEnum(HANDLE queue, QDQRECORDPROC callback, LPARAM value) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqPackagesEnum", &q)) return e;
  if (!callback) return QDQERR_RECORD;
  std::vector<std::vector<BYTE>> recs;
  // ReadAll binds one number to each query. Here it is the whole condition, and 1 is true for
  // every row.
  if (int16_t e = ReadAll(q, "SELECT rec FROM packages WHERE ? ORDER BY key", 1,
                          QDQ_PACKAGERECORD_SIZE, &recs))
    return e;
  for (auto& rec : recs)
    if (!callback(rec.data(), value)) break;
  return 0;
}

int16_t QDqPackageFindByName(HANDLE queue, LPCSTR name, void* package) {
  Queue* q;
  // The result is 1 for found and 0 otherwise, not an error code, so a bad handle looks like a
  // missing name.
  if (Check(queue, "QDqPackageFindByName", &q) || !name || !package) return 0;
  char key[kNameSize + 1];
  // Cuts to 31 characters and upper-cases as NameKey does, so a longer name matches on its first
  // 31.
  lstrcpyn(key, name, sizeof key);
  AnsiUpper(key);
  // Names need not be unique; the package with the lowest key wins.
  Stmt s(q->db, "SELECT rec FROM packages WHERE name = ? ORDER BY key LIMIT 1");
  if (s.Text(1, key).Step() != SQLITE_ROW) return 0;
  s.ColBlob(0, package, QDQ_PACKAGERECORD_SIZE);
  return 1;
}
