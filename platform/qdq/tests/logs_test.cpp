// Packages, status records and log entries (keys, cursors, recount), and
// the replication records.
#include <vector>

#include "qdq_fixture.h"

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
