// Status records (one per job and workstation), their log entries, and
// the replication records: fan-out keys and job sites.
#include <cctype>
#include <cstdio>

#include "internal.h"
#include "win16/files.h"

namespace qdq {
namespace {

// Files status records and log entries under fixed-width hex key texts, so that plain text order
// is also job, workstation and number order. An entry's key is its workstation's status key plus
// the entry number, which turns all the entries of one workstation into a single key range. Adding
// or deleting an entry recounts that range into the status record inside the same transaction. Two
// cursors in the queue, statusPos and logPos, hold key texts for the Find, ReadCurrent and Next
// calls. Fan-out keys and job sites are simple lookups beside this.
constexpr size_t kStatusKeySize = 30;  // 29 characters and the NUL
constexpr size_t kStatusJobAt = 30, kStatusAddressAt = 34;
constexpr size_t kErrorsAt = 146, kRefusalsAt = 148, kEntriesAt = 150;
constexpr size_t kEntryKeySize = 38;  // 37 characters and the NUL
constexpr size_t kEntryJobAt = 38, kEntryNumberAt = 42, kEntryAddressAt = 46, kEntryDateAt = 72;
constexpr size_t kEventAt = 78, NET_ADDRESS_BYTES = 26;
constexpr BYTE kEventError = 5, kEventRefused = 6;

// The status key text of a job and an address.
std::string StatusKey(DWORD job, const BYTE* address) {
  // Eight digits of job, twenty for ten address bytes and one for the high half of the eleventh
  // make 29 characters. Job 26 starts the key with "0000001a". The low half of that eleventh byte
  // and the rest of the address do not count, so addresses that differ only there share a key.
  char text[kStatusKeySize];
  int n = snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(job));
  for (int i = 0; i < 10; ++i) n += snprintf(text + n, sizeof text - size_t(n), "%02x", address[i]);
  snprintf(text + n, sizeof text - size_t(n), "%x", address[10] >> 4);
  return text;
}

// The number is padded to eight digits, which gives 37 characters and makes text order match
// numeric order; AddEntry relies on this to find the last number.
std::string EntryKey(const void* entry) {
  const BYTE* e = static_cast<const BYTE*>(entry);
  char number[9];
  snprintf(number, sizeof number, "%08lx", static_cast<unsigned long>(GetDword(e, kEntryNumberAt)));
  return StatusKey(GetDword(e, kEntryJobAt), e + kEntryAddressAt) + number;
}

// Key texts compare without regard to case: the store keeps them in
// lower case, and every text a caller hands in is brought to that form.
std::string Canon(const char* text, size_t size) {
  // At most size - 1 characters are read, so a record field without a NUL is not overrun and the
  // result still fits its field with one.
  std::string k(text, strnlen(text, size - 1));
  for (char& c : k) c = char(tolower(static_cast<unsigned char>(c)));
  return k;
}

// The key text held at the start of a record (bounded).
std::string HeldKey(const void* rec, size_t size) {
  return Canon(static_cast<const char*>(rec), size);
}

// Every key of the workstation `prefix` lies above it and below this.
std::string PrefixEnd(const std::string& prefix) { return prefix + "\x7F"; }

// A status record's key: the text it holds, else the one of its job and address.
std::string KeyOfStatus(const void* status) {
  std::string k = HeldKey(status, kStatusKeySize);
  // Held text wins over the job and address, so a caller who changes those must clear the text or
  // call QDqStatusMakeKey, or the old key is used.
  if (!k.empty()) return k;
  const BYTE* s = static_cast<const BYTE*>(status);
  return StatusKey(GetDword(s, kStatusJobAt), s + kStatusAddressAt);
}

void PutKey(void* rec, const std::string& key, size_t size) {
  // Clearing the whole field first leaves no remains of a longer key and supplies the closing NUL,
  // since at most size - 1 bytes are copied.
  memset(rec, 0, size);
  memcpy(rec, key.data(), key.size() < size ? key.size() : size - 1);
}

int16_t ReadOne(sqlite3* db, const char* sql, const std::string& key, void* out, size_t size,
                std::string* foundKey = nullptr) {
  Stmt s(db, sql);
  int r = s.Text(1, key.c_str()).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  // `out` is written only once a row is found, so callers may pass the record that the key came
  // from and keep it intact on QDQERR_NOTFOUND.
  s.ColBlob(0, out, size);
  if (foundKey) *foundKey = HeldKey(out, size);
  return 0;
}

int16_t StatusFrom(Queue* q, DWORD job, const std::string& from, bool after, void* out) {
  Stmt s(q->db, after ? "SELECT keytext, rec FROM statuses WHERE job = ? AND keytext > ?"
                        " ORDER BY keytext LIMIT 1"
                      : "SELECT keytext, rec FROM statuses WHERE job = ? AND keytext >= ?"
                        " ORDER BY keytext LIMIT 1");
  int r = s.Int(1, job).Text(2, from.c_str()).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  // The text belongs to the statement and must be copied before it is stepped or released; the
  // assignment to the string does that. The cursor moves only when a row is found.
  q->statusPos = reinterpret_cast<const char*>(sqlite3_column_text(s.Raw(), 0));
  s.ColBlob(1, out, QDQ_LOGHEADER_SIZE);
  return 0;
}

// The entry of the workstation `prefix` (a status key) at or after `from`.
int16_t EntryFrom(Queue* q, const std::string& prefix, const std::string& from, bool after,
                  void* out) {
  // The second lower bound keeps a cursor left on another workstation from leaking in: if it sorts
  // lower, the search starts at this workstation's first entry, and if it sorts higher, nothing is
  // found.
  Stmt s(q->db, after ? "SELECT keytext, rec FROM logs WHERE keytext > ? AND keytext > ? AND"
                        " keytext < ? ORDER BY keytext LIMIT 1"
                      : "SELECT keytext, rec FROM logs WHERE keytext >= ? AND keytext > ? AND"
                        " keytext < ? ORDER BY keytext LIMIT 1");
  int r = s.Text(1, from.c_str()).Text(2, prefix.c_str()).Text(3, PrefixEnd(prefix).c_str()).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  q->logPos = reinterpret_cast<const char*>(sqlite3_column_text(s.Raw(), 0));
  if (out) s.ColBlob(1, out, QDQ_LOGENTRY_SIZE);
  return 0;
}

std::string PrefixOf(const void* entry) {
  const BYTE* e = static_cast<const BYTE*>(entry);
  return StatusKey(GetDword(e, kEntryJobAt), e + kEntryAddressAt);
}

// Counts of a workstation's entries into a status record.
int16_t Recount(sqlite3* db, const std::string& statusKey, void* status) {
  Stmt s(db, "SELECT rec FROM logs WHERE keytext > ? AND keytext < ?");
  s.Text(1, statusKey.c_str()).Text(2, PrefixEnd(statusKey).c_str());
  DWORD entries = 0;
  WORD errors = 0, refusals = 0;
  int r;
  while ((r = s.Step()) == SQLITE_ROW) {
    BYTE rec[QDQ_LOGENTRY_SIZE];
    s.ColBlob(0, rec, sizeof rec);
    ++entries;
    // The 16-bit counts stop at 65535 instead of wrapping to 0.
    if (rec[kEventAt] == kEventError && errors < 0xFFFF) ++errors;
    if (rec[kEventAt] == kEventRefused && refusals < 0xFFFF) ++refusals;
  }
  if (r != SQLITE_DONE) return FromSqlite(r);
  BYTE* p = static_cast<BYTE*>(status);
  // Only the three count fields are written, and only after the whole range was read without
  // error; the rest of the status stays as it was.
  PutDword(p, kEntriesAt, entries);
  memcpy(p + kErrorsAt, &errors, 2);
  memcpy(p + kRefusalsAt, &refusals, 2);
  return 0;
}

int16_t WriteStatus(sqlite3* db, const std::string& key, const void* status) {
  BYTE rec[QDQ_LOGHEADER_SIZE];
  memcpy(rec, status, sizeof rec);
  // The key inside the blob is rewritten to equal the keytext column, whatever text the caller's
  // record held, because readers later take the key from the record.
  memset(rec, 0, kStatusKeySize);
  memcpy(rec, key.data(), key.size() < kStatusKeySize ? key.size() : kStatusKeySize - 1);
  Stmt s(db, "INSERT OR REPLACE INTO statuses(keytext, job, rec) VALUES(?, ?, ?)");
  return Exec(s.Text(1, key.c_str()).Int(2, GetDword(rec, kStatusJobAt)).Blob(3, rec, sizeof rec));
}

// Stores one entry of the workstation `prefix`: entry number 0 takes the
// next after its last; an unset date (third byte 0) takes the session's
// now; the key text is written into the record.
int16_t AddEntry(sqlite3* db, const std::string& prefix, BYTE* rec) {
  if (GetDword(rec, kEntryNumberAt) == 0) {
    // An aggregate gives one row even over an empty range, with a NULL value, so anything but
    // SQLITE_ROW here is an error.
    Stmt last(db, "SELECT max(keytext) FROM logs WHERE keytext > ? AND keytext < ?");
    if (last.Text(1, prefix.c_str()).Text(2, PrefixEnd(prefix).c_str()).Step() != SQLITE_ROW)
      return FromSqlite(last.rc());
    const char* top = reinterpret_cast<const char*>(sqlite3_column_text(last.Raw(), 0));
    // The number starts after the 29 characters of the status key. A last key ending in "0000000a"
    // gives 10 and the new entry gets 11; with no entries the first number is 1.
    unsigned long number = top && strlen(top) == 37 ? strtoul(top + 29, nullptr, 16) : 0;
    // Adding 1 to the highest number would wrap to 0, which means "not numbered".
    if (number >= 0xFFFFFFFFUL) return QDQERR_RECORD;
    PutDword(rec, kEntryNumberAt, DWORD(number + 1));
  }
  if (rec[kEntryDateAt + 2] == 0) {
    DOSDATE d;
    DOSTIME t;
    DosGetDate(&d);
    DosGetTime(&t);
    // The third byte is the year less 1900, so 2024 is stored as 124. The six bytes end at offset
    // 77, just before the event byte.
    const BYTE stamp[6] = {d.month, d.day, BYTE(d.year - 1900), t.hour, t.minute, t.second};
    memcpy(rec + kEntryDateAt, stamp, sizeof stamp);
  }
  // The key can be built only now, because it contains the number that may have been assigned
  // above.
  std::string key = EntryKey(rec);
  PutKey(rec, key, kEntryKeySize);
  Stmt add(db, "INSERT INTO logs(keytext, job, rec) VALUES(?, ?, ?)");
  int r = add.Text(1, key.c_str())
              .Int(2, GetDword(rec, kEntryJobAt))
              .Blob(3, rec, QDQ_LOGENTRY_SIZE)
              .Step();
  // The low byte holds the primary code even if SQLite reports an extended one. A caller who
  // supplies a number already in use gets QDQERR_EXISTS here.
  if ((r & 0xFF) == SQLITE_CONSTRAINT) return QDQERR_EXISTS;
  return r == SQLITE_DONE ? 0 : FromSqlite(r);
}

// The workstation's status record, made when missing, with its counts
// brought up to date and written back.
int16_t CountedStatus(sqlite3* db, const std::string& prefix, const BYTE* entry, BYTE* status) {
  memset(status, 0, QDQ_LOGHEADER_SIZE);
  if (ReadOne(db, "SELECT rec FROM statuses WHERE keytext = ?", prefix, status,
              QDQ_LOGHEADER_SIZE) != 0) {
    // When the status is not found the buffer is still all zeros, so the new record holds just its
    // job, its address and, after the recount, its counts.
    PutDword(status, kStatusJobAt, GetDword(entry, kEntryJobAt));
    memcpy(status + kStatusAddressAt, entry + kEntryAddressAt, NET_ADDRESS_BYTES);
  }
  if (int16_t e = Recount(db, prefix, status)) return e;
  return WriteStatus(db, prefix, status);
}

}  // namespace
}  // namespace qdq

using namespace qdq;

int16_t QDqStatusMakeKey(void* status) {
  if (!status) return QDQERR_RECORD;
  BYTE* s = static_cast<BYTE*>(status);
  // The key field ends at byte 29, right before the job and address it is made from, so writing it
  // does not disturb them.
  PutKey(s, StatusKey(GetDword(s, kStatusJobAt), s + kStatusAddressAt), kStatusKeySize);
  return 0;
}

int16_t QDqStatusFind(HANDLE queue, DWORD job, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqStatusFind", &q)) return e;
  if (!status) return QDQERR_RECORD;
  // Every key text is at or above the empty text, so this finds the job's first status and sets
  // the cursor there.
  return StatusFrom(q, job, "", false, status);
}

int16_t QDqStatusReadCurrent(HANDLE queue, DWORD job, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqStatusReadCurrent", &q)) return e;
  if (!status) return QDQERR_RECORD;
  // At or after the cursor: if that status was deleted meanwhile, the job's next one is read and
  // becomes current.
  return StatusFrom(q, job, q->statusPos, false, status);
}

int16_t QDqStatusNext(HANDLE queue, DWORD job, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqStatusNext", &q)) return e;
  if (!status) return QDQERR_RECORD;
  int16_t e = StatusFrom(q, job, q->statusPos, true, status);
  // Further Next and ReadCurrent calls then keep finding nothing until QDqStatusFind sets the
  // cursor again.
  if (e == QDQERR_NOTFOUND) q->statusPos = "\x7F";  // past every key
  return e;
}

int16_t QDqLogHeaderSetKey(HANDLE queue, void* status, LPCSTR key) {
  Queue* q;
  if (int16_t e = Check(queue, nullptr, &q)) return e;
  if (!status || !key) return QDQERR_RECORD;
  // A later QDqLogHeaderFind searches by this text. An empty key leaves the field blank, and the
  // search falls back to the job and address.
  PutKey(status, Canon(key, kStatusKeySize), kStatusKeySize);
  return 0;
}

int16_t QDqLogHeaderFind(HANDLE queue, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogHeaderFind", &q)) return e;
  if (!status) return QDQERR_RECORD;
  return ReadOne(q->db, "SELECT rec FROM statuses WHERE keytext = ?", KeyOfStatus(status), status,
                 QDQ_LOGHEADER_SIZE);
}

int16_t QDqLogHeaderRead(HANDLE queue, void* status) { return QDqLogHeaderFind(queue, status); }

int16_t QDqLogHeaderReadByKey(HANDLE queue, void* status, LPCSTR key) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogHeaderReadByKey", &q)) return e;
  if (!status || !key) return QDQERR_RECORD;
  return ReadOne(q->db, "SELECT rec FROM statuses WHERE keytext = ?", Canon(key, kStatusKeySize),
                 status, QDQ_LOGHEADER_SIZE);
}

int16_t QDqLogHeaderWrite(HANDLE queue, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogHeaderWrite", &q)) return e;
  if (!status) return QDQERR_RECORD;
  std::string key = KeyOfStatus(status);
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  // The counts are stored as the caller has them; nothing is recounted here. Any return before the
  // commit rolls back through `tx`.
  if (int16_t e = WriteStatus(q->db, key, status)) return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  PutKey(status, key, kStatusKeySize);
  return 0;
}

int16_t QDqLogHeaderDelete(HANDLE queue, const void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogHeaderDelete", &q)) return e;
  if (!status) return QDQERR_RECORD;
  std::string key = KeyOfStatus(status);
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  Stmt logs(q->db, "DELETE FROM logs WHERE keytext > ? AND keytext < ?");
  if (int16_t e = Exec(logs.Text(1, key.c_str()).Text(2, PrefixEnd(key).c_str()))) return e;
  Stmt st(q->db, "DELETE FROM statuses WHERE keytext = ?");
  if (int16_t e = Exec(st.Text(1, key.c_str()))) return e;
  // sqlite3_changes reports the latest statement only, so it must follow the delete from statuses
  // directly. When no status existed, leaving without a commit also brings back the entries
  // deleted above.
  if (sqlite3_changes(q->db) != 1) return QDQERR_NOTFOUND;
  return FromSqlite(tx.Commit());
}

int16_t QDqLogHeaderRecount(HANDLE queue, void* status) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogHeaderRecount", &q)) return e;
  if (!status) return QDQERR_RECORD;
  // The fresh counts go into the caller's record only; storing them takes a QDqLogHeaderWrite.
  return Recount(q->db, KeyOfStatus(status), status);
}

int16_t QDqLogAdd(HANDLE queue, void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogAdd", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  BYTE rec[QDQ_LOGENTRY_SIZE];
  memcpy(rec, entry, sizeof rec);
  std::string prefix = PrefixOf(rec);
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  if (int16_t e = AddEntry(q->db, prefix, rec)) return e;
  BYTE status[QDQ_LOGHEADER_SIZE];
  if (int16_t e = CountedStatus(q->db, prefix, rec, status)) return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  // The caller sees the assigned number, date and key only after the commit, so a failed add
  // leaves the entry ready to be tried again.
  memcpy(entry, rec, sizeof rec);
  return 0;
}

int16_t QDqTestAgentVisit(HANDLE queue, void* status, void* entries, DWORD count) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqTestAgentVisit", &q)) return e;
  if (!status || (count && !entries)) return QDQERR_RECORD;
  BYTE* s = static_cast<BYTE*>(status);
  // The key comes from the job and address even if the record holds another text, since the
  // entries below receive the same two fields.
  std::string prefix = StatusKey(GetDword(s, kStatusJobAt), s + kStatusAddressAt);
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  // Every entry belongs to the visited workstation.
  std::vector<BYTE> recs(static_cast<BYTE*>(entries),
                         static_cast<BYTE*>(entries) + size_t(count) * QDQ_LOGENTRY_SIZE);
  for (DWORD i = 0; i < count; ++i) {
    BYTE* rec = &recs[size_t(i) * QDQ_LOGENTRY_SIZE];
    PutDword(rec, kEntryJobAt, GetDword(s, kStatusJobAt));
    memcpy(rec + kEntryAddressAt, s + kStatusAddressAt, NET_ADDRESS_BYTES);
    // Each insert is visible to the next search for the last number: if 4 is stored, three
    // unnumbered entries become 5, 6 and 7. One failure drops the whole visit.
    if (int16_t e = AddEntry(q->db, prefix, rec)) return e;
  }
  if (int16_t e = Recount(q->db, prefix, s)) return e;
  if (int16_t e = WriteStatus(q->db, prefix, s)) return e;
  if (int16_t e = FromSqlite(tx.Commit())) return e;
  if (count) memcpy(entries, recs.data(), recs.size());
  PutKey(s, prefix, kStatusKeySize);
  return 0;
}

int16_t QDqRangeEnum(HANDLE queue, LPCSTR table, LPCSTR low, LPCSTR high, QDQRECORDPROC callback,
                     LPARAM value) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqRangeEnum", &q)) return e;
  if (!table || !low || !high || !callback) return QDQERR_RECORD;
  bool statuses = lstrcmpi(table, "DST_LoghInt") == 0;
  if (!statuses && lstrcmpi(table, "DST_LogInt") != 0) return QDQERR_RECORD;
  size_t size = statuses ? QDQ_LOGHEADER_SIZE : QDQ_LOGENTRY_SIZE;
  Stmt s(q->db, statuses ? "SELECT rec FROM statuses WHERE keytext >= ? AND keytext <= ?"
                           " ORDER BY keytext"
                         : "SELECT rec FROM logs WHERE keytext >= ? AND keytext <= ?"
                           " ORDER BY keytext");
  // Both bounds are inclusive and cut to 64 characters. The strings die at the end of this
  // statement, which is fine because Text has SQLite copy them.
  s.Text(1, Canon(low, 65).c_str()).Text(2, Canon(high, 65).c_str());
  // Read whole before any callback runs, since a callback may call the store.
  std::vector<std::vector<BYTE>> found;
  int r;
  while ((r = s.Step()) == SQLITE_ROW) {
    found.emplace_back(size);
    s.ColBlob(0, found.back().data(), size);
  }
  if (r != SQLITE_DONE) return FromSqlite(r);
  // A false return from the callback ends the walk early and still counts as success. The record
  // pointer is good only during the call, as the copies go when this function returns.
  for (auto& rec : found)
    if (!callback(rec.data(), value)) break;
  return 0;
}

int16_t QDqLogFind(HANDLE queue, void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogFind", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  std::string key = EntryKey(entry);
  // The 37 characters and the NUL fill the key field exactly, ending just before the job number at
  // byte 38.
  memcpy(entry, key.c_str(), key.size() + 1);
  q->logPos = key;
  // Only the cursor moves; the record is fetched by QDqLogReadCurrent. With entry number 0 the
  // search begins below number 1 and so lands on the workstation's first entry. If nothing is
  // found, the cursor stays at the key asked for.
  return EntryFrom(q, PrefixOf(entry), key, false, nullptr);
}

int16_t QDqLogReadCurrent(HANDLE queue, void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogReadCurrent", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  // The job and address in `entry` choose the workstation, so they must be filled in before the
  // call; on success the whole record is overwritten.
  return EntryFrom(q, PrefixOf(entry), q->logPos, false, entry);
}

int16_t QDqLogNext(HANDLE queue, void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogNext", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  int16_t e = EntryFrom(q, PrefixOf(entry), q->logPos, true, entry);
  // Parks the cursor above all hex keys, so the walk stays ended until QDqLogFind starts a new
  // one.
  if (e == QDQERR_NOTFOUND) q->logPos = "\x7F";
  return e;
}

int16_t QDqLogReadByKey(HANDLE queue, void* entry, LPCSTR key) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogReadByKey", &q)) return e;
  if (!entry || !key) return QDQERR_RECORD;
  return ReadOne(q->db, "SELECT rec FROM logs WHERE keytext = ?", Canon(key, kEntryKeySize), entry,
                 QDQ_LOGENTRY_SIZE);
}

int16_t QDqLogUpdate(HANDLE queue, const void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogUpdate", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  Stmt s(q->db, "UPDATE logs SET rec = ? WHERE keytext = ?");
  // The row is chosen by the key text in the record, not by its job, address and number, so the
  // text must come from an earlier add, find or read. The key is not changed.
  s.Blob(1, entry, QDQ_LOGENTRY_SIZE).Text(2, HeldKey(entry, kEntryKeySize).c_str());
  if (int16_t e = Exec(s)) return e;
  return sqlite3_changes(q->db) == 1 ? 0 : QDQERR_NOTFOUND;
}

int16_t QDqLogDelete(HANDLE queue, const void* entry) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLogDelete", &q)) return e;
  if (!entry) return QDQERR_RECORD;
  std::string key = HeldKey(entry, kEntryKeySize);
  Tx tx(q->db);
  if (tx.rc() != SQLITE_OK) return FromSqlite(tx.rc());
  Stmt s(q->db, "DELETE FROM logs WHERE keytext = ?");
  if (int16_t e = Exec(s.Text(1, key.c_str()))) return e;
  if (sqlite3_changes(q->db) != 1) return QDQERR_NOTFOUND;
  // The first 29 characters of an entry key are its workstation's status key.
  std::string prefix = key.substr(0, 29);
  BYTE status[QDQ_LOGHEADER_SIZE];
  // Without a stored status there is nothing to recount: none is made here, unlike in QDqLogAdd,
  // and the delete still commits.
  if (ReadOne(q->db, "SELECT rec FROM statuses WHERE keytext = ?", prefix, status, sizeof status) ==
      0) {
    if (int16_t e = Recount(q->db, prefix, status)) return e;
    if (int16_t e = WriteStatus(q->db, prefix, status)) return e;
  }
  return FromSqlite(tx.Commit());
}

int16_t QDqFanoutRecordRead(HANDLE queue, const void* key) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqFanoutRecordRead", &q)) return e;
  if (!key) return QDQERR_RECORD;
  Stmt s(q->db, "SELECT 1 FROM fanouts WHERE fkey = ?");
  int r = s.Blob(1, key, QDQ_FANOUTKEY_SIZE).Step();
  // The key is the whole record, so finding the row is the answer and nothing is copied out.
  if (r == SQLITE_ROW) return 0;
  return r == SQLITE_DONE ? QDQERR_NOTFOUND : FromSqlite(r);
}

int16_t QDqFanoutRecordWrite(HANDLE queue, const void* key) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqFanoutRecordWrite", &q)) return e;
  if (!key) return QDQERR_RECORD;
  // Writing a key that is already stored succeeds and changes nothing, so callers can repeat it
  // freely.
  Stmt s(q->db, "INSERT OR IGNORE INTO fanouts(fkey) VALUES(?)");
  return Exec(s.Blob(1, key, QDQ_FANOUTKEY_SIZE));
}

int16_t QDqJobSiteStore(HANDLE queue, DWORD job, const void* site) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqJobSiteStore", &q)) return e;
  // Job 0 is refused because 0 stands for "no key" among the owner keys.
  if (!site || job == 0) return QDQERR_RECORD;
  Stmt s(q->db, "INSERT OR REPLACE INTO jobsites(job, rec) VALUES(?, ?)");
  return Exec(s.Int(1, job).Blob(2, site, QDQ_JOBSITE_SIZE));
}

int16_t QDqLookupJobSite(HANDLE queue, DWORD job, void* site) {
  Queue* q;
  if (int16_t e = Check(queue, "QDqLookupJobSite", &q)) return e;
  if (!site) return QDQERR_RECORD;
  Stmt s(q->db, "SELECT rec FROM jobsites WHERE job = ?");
  int r = s.Int(1, job).Step();
  if (r == SQLITE_DONE) return QDQERR_NOTFOUND;
  if (r != SQLITE_ROW) return FromSqlite(r);
  s.ColBlob(0, site, QDQ_JOBSITE_SIZE);
  return 0;
}

int16_t QDqSearchDefFromSelection(const void* selection, void* searchDef) {
  if (!selection || !searchDef) return QDQERR_RECORD;
  BYTE* d = static_cast<BYTE*>(searchDef);
  memcpy(d, selection, QDQ_SEARCHDEF_SIZE);
  // Texts (offset, size) end inside their fields.
  static const struct {
    size_t at, size;
  } kTexts[] = {{17, 65}, {82, 65}, {152, 65}, {241, 81}, {390, 66}};
  // The last byte of each field becomes NUL: the text at 17 with size 65 ends at byte 81. A text
  // that filled its field loses its last character, and shorter ones are unchanged.
  for (const auto& t : kTexts) d[t.at + t.size - 1] = 0;
  return 0;
}
