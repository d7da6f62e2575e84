// Packages, status records and log entries (keys, cursors, recount), and
// the replication records.
#include <cctype>
#include <vector>

#include "qdq_fixture.h"
#include "win16/faults.h"

namespace {

struct Package {
  BYTE bytes[QDQ_PACKAGERECORD_SIZE] = {};
  explicit Package(const char* name) { strcpy(reinterpret_cast<char*>(bytes + 13), name); }
  DWORD Key() const {
    DWORD k;
    memcpy(&k, bytes + 9, 4);
    return k;
  }
};

struct Entry {
  BYTE bytes[QDQ_LOGENTRY_SIZE] = {};
  Entry(DWORD job, BYTE station, BYTE event = 1) {
    memcpy(bytes + 38, &job, 4);
    bytes[46] = station;
    bytes[78] = event;
  }
  std::string Key() const { return reinterpret_cast<const char*>(bytes); }
  DWORD Number() const {
    DWORD n;
    memcpy(&n, bytes + 42, 4);
    return n;
  }
};

struct Status {
  BYTE bytes[QDQ_LOGHEADER_SIZE] = {};
  Status(DWORD job, BYTE fill) {
    memcpy(bytes + 30, &job, 4);
    memset(bytes + 34, fill, 26);
  }
  DWORD Entries() const {
    DWORD n;
    memcpy(&n, bytes + 150, 4);
    return n;
  }
  WORD Word(size_t at) const {
    WORD w;
    memcpy(&w, bytes + at, 2);
    return w;
  }
};

TEST_F(QueueTest, PackagesByKeyAndByNameWithTheirActions) {
  Package reserved("Office Suite");
  ASSERT_EQ(QDqPackageRecordInit(q, reserved.bytes), 0);
  DWORD key = reserved.Key();
  DWORD job = Add("a job");
  EXPECT_NE(job, key);  // one key space with jobs: actions belong to either
  BYTE action[48] = {7};
  WORD size = 48;
  memcpy(action + 1, &size, 2);
  ASSERT_EQ(QDqActionAdd(q, key, action, 1), 0);  // before the package itself
  ASSERT_EQ(QDqPackageAdd(q, reserved.bytes), 0);
  EXPECT_EQ(reserved.Key(), key);
  Package fresh("Fonts");
  ASSERT_EQ(QDqPackageAdd(q, fresh.bytes), 0);
  EXPECT_NE(fresh.Key(), 0u);

  Package found("");
  EXPECT_EQ(QDqPackageFindByName(q, "office SUITE", found.bytes), 1);
  EXPECT_EQ(found.Key(), key);
  EXPECT_EQ(QDqPackageFindByName(q, "Missing", found.bytes), 0);
  std::vector<DWORD> keys;
  QDqPackagesEnum(
      q,
      [](void* rec, LPARAM value) -> BOOL {
        DWORD k;
        memcpy(&k, static_cast<BYTE*>(rec) + 9, 4);
        reinterpret_cast<std::vector<DWORD>*>(value)->push_back(k);
        return 1;
      },
      reinterpret_cast<LPARAM>(&keys));
  EXPECT_EQ(keys, (std::vector<DWORD>{key, fresh.Key()}));

  strcpy(reinterpret_cast<char*>(found.bytes + 13), "Renamed");
  ASSERT_EQ(QDQPACKAGEUPDATE(q, found.bytes), 0);
  EXPECT_EQ(QDqPackageFindByName(q, "Office Suite", found.bytes), 0);
  ASSERT_EQ(QDqPackageFindByName(q, "RENAMED", found.bytes), 1);
  ASSERT_EQ(QDQPACKAGEDELETE(q, found.bytes), 0);
  std::vector<BYTE> buf(QDqMaxActionSize());
  EXPECT_EQ(QDqActionFirst(q, key, buf.data(), &size), QDQERR_NOTFOUND);
  EXPECT_EQ(QDQPACKAGEDELETE(q, found.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(QDQPACKAGEUPDATE(q, found.bytes), QDQERR_NOTFOUND);
}

TEST_F(QueueTest, LogEntriesNumberThemselvesAndTheStatusCounts) {
  DWORD job = Add("job"), other = Add("other");
  // Two workstations of the job, one of another job; events 5 and 6 count
  // as an error and a refusal.
  struct Case {
    DWORD job;
    BYTE station, event;
    DWORD number;  // given
  } adds[] = {{job, 0x20, 1, 0}, {job, 0x20, 5, 0},    {job, 0x20, 6, 0},
              {job, 0x10, 1, 0}, {job, 0x20, 1, 0x30}, {other, 0x20, 1, 0}};
  std::vector<std::string> keys;
  for (const Case& c : adds) {
    Entry e(c.job, c.station, c.event);
    memcpy(e.bytes + 42, &c.number, 4);
    ASSERT_EQ(QDqLogAdd(q, e.bytes), 0);
    keys.push_back(e.Key());
    EXPECT_EQ(e.Key().size(), 37u);
  }
  EXPECT_EQ(keys[0].substr(29), "00000001");
  EXPECT_EQ(keys[2].substr(29), "00000003");
  EXPECT_EQ(keys[3].substr(29), "00000001");  // each workstation counts its own
  EXPECT_EQ(keys[4].substr(29), "00000030");
  Entry dup(job, 0x20);
  DWORD three = 3;
  memcpy(dup.bytes + 42, &three, 4);
  EXPECT_EQ(QDqLogAdd(q, dup.bytes), QDQERR_EXISTS);

  // Status records in key order: the job's two workstations, between its
  // lowest and highest keys.
  Status low(job, 0x00), high(job, 0xFF);
  QDqStatusMakeKey(low.bytes);
  QDqStatusMakeKey(high.bytes);
  std::vector<Status> seen;
  Status buf(0, 0);
  for (int16_t e = QDqStatusFind(q, job, buf.bytes); e == 0; e = QDqStatusNext(q, job, buf.bytes)) {
    ASSERT_EQ(QDqStatusReadCurrent(q, job, buf.bytes), 0);
    seen.push_back(buf);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].bytes[34], 0x10);
  EXPECT_EQ(seen[1].bytes[34], 0x20);
  for (const Status& st : seen) {
    std::string k = reinterpret_cast<const char*>(st.bytes);
    EXPECT_LT(std::string(reinterpret_cast<char*>(low.bytes)), k);
    EXPECT_GT(std::string(reinterpret_cast<char*>(high.bytes)), k);
  }
  EXPECT_EQ(seen[1].Entries(), 4u);
  EXPECT_EQ(seen[1].Word(146), 1);
  EXPECT_EQ(seen[1].Word(148), 1);

  // The log cursor walks one workstation in entry order.
  Entry walk(job, 0x20);
  ASSERT_EQ(QDqLogFind(q, walk.bytes), 0);
  std::vector<DWORD> numbers;
  while (QDqLogReadCurrent(q, walk.bytes) == 0) {
    numbers.push_back(walk.Number());
    if (QDqLogNext(q, walk.bytes) != 0) break;
  }
  EXPECT_EQ(numbers, (std::vector<DWORD>{1, 2, 3, 0x30}));

  // Delete one entry, mark another, recount by hand.
  Entry e(0, 0);
  ASSERT_EQ(QDqLogReadByKey(q, e.bytes, keys[1].c_str()), 0);
  ASSERT_EQ(QDqLogDelete(q, e.bytes), 0);
  EXPECT_EQ(QDqLogReadByKey(q, e.bytes, keys[1].c_str()), QDQERR_NOTFOUND);
  ASSERT_EQ(QDqLogReadByKey(q, e.bytes, keys[0].c_str()), 0);
  e.bytes[79] |= 0x10;
  ASSERT_EQ(QDqLogUpdate(q, e.bytes), 0);
  Status st(0, 0);
  ASSERT_EQ(QDqLogHeaderReadByKey(q, st.bytes, keys[0].substr(0, 29).c_str()), 0);
  EXPECT_EQ(st.Entries(), 3u);
  EXPECT_EQ(st.Word(146), 0);
  st.bytes[129] = 1;  // undo requested
  memset(st.bytes + 150, 0, 4);
  ASSERT_EQ(QDqLogHeaderRecount(q, st.bytes), 0);
  EXPECT_EQ(st.Entries(), 3u);
  ASSERT_EQ(QDqLogHeaderWrite(q, st.bytes), 0);
  Status again(0, 0);
  QDqLogHeaderSetKey(q, again.bytes, keys[0].c_str());  // cut to the status part
  ASSERT_EQ(QDqLogHeaderFind(q, again.bytes), 0);
  EXPECT_EQ(again.bytes[129], 1);
  ASSERT_EQ(QDqLogReadByKey(q, e.bytes, keys[0].c_str()), 0);
  EXPECT_EQ(e.bytes[79], 0x10);

  // Deleting the workstation's status takes its entries; deleting the
  // job takes the rest of its log.
  ASSERT_EQ(QDqLogHeaderDelete(q, again.bytes), 0);
  EXPECT_EQ(QDqLogReadByKey(q, e.bytes, keys[4].c_str()), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqLogReadByKey(q, e.bytes, keys[3].c_str()), 0);
  TestJob j;
  j.SetKey(job);
  ASSERT_EQ(QDqJobDelete(q, j.bytes), 0);
  EXPECT_EQ(QDqLogReadByKey(q, e.bytes, keys[3].c_str()), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqStatusFind(q, job, buf.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqLogReadByKey(q, e.bytes, keys[5].c_str()), 0);  // the other job's
}

TEST_F(QueueTest, FanoutAndJobSiteRecords) {
  BYTE key[QDQ_FANOUTKEY_SIZE] = {'S', 'T', '1', 1, 2, 3, 4, 5, 6, 7, 8, 'A', 'B', 0, 0};
  EXPECT_EQ(QDqFanoutRecordRead(q, key), QDQERR_NOTFOUND);
  ASSERT_EQ(QDqFanoutRecordWrite(q, key), 0);
  EXPECT_EQ(QDqFanoutRecordRead(q, key), 0);
  key[14] = 1;  // every byte is the key
  EXPECT_EQ(QDqFanoutRecordRead(q, key), QDQERR_NOTFOUND);

  DWORD job = Add("received");
  BYTE site[QDQ_JOBSITE_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 'N', 'Y', 'C', 0, 0x44, 0x33, 0, 0};
  ASSERT_EQ(QDqJobSiteStore(q, job, site), 0);
  BYTE back[QDQ_JOBSITE_SIZE] = {};
  ASSERT_EQ(QDqLookupJobSite(q, job, back), 0);
  EXPECT_EQ(memcmp(back, site, sizeof site), 0);
  TestJob j;
  j.SetKey(job);
  ASSERT_EQ(QDqJobDelete(q, j.bytes), 0);
  EXPECT_EQ(QDqLookupJobSite(q, job, back), QDQERR_NOTFOUND);
}

}  // namespace

namespace {

std::vector<DWORD> Numbers(const std::vector<std::vector<BYTE>>& recs) {
  std::vector<DWORD> out;
  for (const auto& r : recs) {
    DWORD n;
    memcpy(&n, r.data() + 42, 4);
    out.push_back(n);
  }
  return out;
}

template <size_t Size>
BOOL Gather(void* rec, LPARAM value) {
  auto* out = reinterpret_cast<std::vector<std::vector<BYTE>>*>(value);
  out->emplace_back(static_cast<BYTE*>(rec), static_cast<BYTE*>(rec) + Size);
  return TRUE;
}

// What the status and log views rely on: dates stamped when unset, keys
// that compare without regard to case, the cursor's first entry, and the
// ranges their filters select.
TEST_F(QueueTest, LogDatesKeysAndRangesAsTheViewsReadThem) {
  DWORD job = Add("job"), other = Add("other");
  Entry stamped(job, 0xAB), dated(job, 0xAB), elsewhere(job, 0xAC), foreign(other, 0xAB);
  const BYTE given[6] = {1, 2, 93, 23, 59, 58};
  memcpy(dated.bytes + 72, given, 6);
  for (Entry* e : {&stamped, &dated, &elsewhere, &foreign}) ASSERT_EQ(QDqLogAdd(q, e->bytes), 0);
  const BYTE now[6] = {6, 15, 94, 9, 0, 0};  // the session clock's start
  Entry read(0, 0);
  ASSERT_EQ(QDqLogReadByKey(q, read.bytes, stamped.Key().c_str()), 0);
  EXPECT_EQ(0, memcmp(read.bytes + 72, now, 6));
  ASSERT_EQ(QDqLogReadByKey(q, read.bytes, dated.Key().c_str()), 0);
  EXPECT_EQ(0, memcmp(read.bytes + 72, given, 6));

  // Lower-case keys; a key handed in upper case finds the same entry.
  EXPECT_EQ(dated.Key().substr(8, 2), "ab");
  std::string upper = dated.Key();
  for (char& c : upper) c = char(toupper(c));
  ASSERT_EQ(QDqLogReadByKey(q, read.bytes, upper.c_str()), 0);
  EXPECT_EQ(read.Number(), 2u);

  // A zeroed entry number finds the workstation's first entry; a record
  // read by key keeps its own.
  Entry first(job, 0xAB);
  ASSERT_EQ(QDqLogFind(q, first.bytes), 0);
  ASSERT_EQ(QDqLogReadCurrent(q, first.bytes), 0);
  EXPECT_EQ(first.Number(), 1u);
  ASSERT_EQ(QDqLogReadByKey(q, read.bytes, dated.Key().c_str()), 0);
  ASSERT_EQ(QDqLogFind(q, read.bytes), 0);
  EXPECT_EQ(read.Key(), dated.Key());
  ASSERT_EQ(QDqLogReadCurrent(q, read.bytes), 0);
  EXPECT_EQ(read.Number(), 2u);

  // The log view's range: the workstation's first key to "FFFFFFFF".
  std::string low = first.Key(), high = low.substr(0, 29) + "FFFFFFFF";
  std::vector<std::vector<BYTE>> rows;
  ASSERT_EQ(QDqRangeEnum(q, "dst_logint", low.c_str(), high.c_str(), Gather<QDQ_LOGENTRY_SIZE>,
                         LPARAM(&rows)),
            0);
  EXPECT_EQ(Numbers(rows), (std::vector<DWORD>{1, 2}));
  for (const auto& r : rows) EXPECT_EQ(r[46], 0xAB);
  EXPECT_EQ(QDqRangeEnum(q, "DST_JobInt", "", "z", Gather<QDQ_LOGENTRY_SIZE>, LPARAM(&rows)),
            QDQERR_RECORD);

  // The status view's range: the job's two workstations, not the other job's.
  Status lo(job, 0x00), hi(job, 0xFF);
  QDqStatusMakeKey(lo.bytes);
  QDqStatusMakeKey(hi.bytes);
  rows.clear();
  ASSERT_EQ(
      QDqRangeEnum(q, "DST_LoghInt", reinterpret_cast<char*>(lo.bytes),
                   reinterpret_cast<char*>(hi.bytes), Gather<QDQ_LOGHEADER_SIZE>, LPARAM(&rows)),
      0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][34], 0xAB);
  EXPECT_EQ(rows[1][34], 0xAC);
}

// An agent's visit: entries numbered and counted, the status record as
// written, all in one call.
TEST_F(QueueTest, AnAgentVisitWritesItsEntriesAndStatus) {
  DWORD job = Add("job");
  Status st(job, 0x07);
  strcpy(reinterpret_cast<char*>(st.bytes + 64), "USER01");
  std::vector<BYTE> entries(3 * QDQ_LOGENTRY_SIZE, 0);
  entries[78] = 1;
  entries[QDQ_LOGENTRY_SIZE + 78] = 5;  // an error
  entries[2 * QDQ_LOGENTRY_SIZE + 78] = 2;
  ASSERT_EQ(QDqTestAgentVisit(q, st.bytes, entries.data(), 3), 0);
  EXPECT_EQ(st.Entries(), 3u);
  Status stored(job, 0x07);
  ASSERT_EQ(QDqLogHeaderFind(q, stored.bytes), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(stored.bytes + 64), "USER01");
  EXPECT_EQ(stored.Entries(), 3u);
  EXPECT_EQ(stored.Word(146), 1);
  Entry walk(job, 0x07);
  memset(walk.bytes + 46, 0x07, 26);
  ASSERT_EQ(QDqLogFind(q, walk.bytes), 0);
  std::vector<BYTE> events;
  while (QDqLogReadCurrent(q, walk.bytes) == 0) {
    events.push_back(walk.bytes[78]);
    if (QDqLogNext(q, walk.bytes) != 0) break;
  }
  EXPECT_EQ(events, (std::vector<BYTE>{1, 5, 2}));
  win16::InjectFailure("QDqTestAgentVisit");
  EXPECT_EQ(QDqTestAgentVisit(q, st.bytes, entries.data(), 3), QDQERR_IO);
}

}  // namespace
