// Jobs: keys, the cursor and positions, counts, and two handles on one file.
#include "qdq_fixture.h"

namespace {

// Every title the cursor walk delivers, from the first job on.
std::vector<std::string> Walk(HANDLE q) {
  std::vector<std::string> titles;
  if (QDqJobFirst(q) != 0) return titles;
  TestJob j;
  while (QDqJobReadCurrent(q, j.bytes) == 0) {
    titles.push_back(j.Title());
    if (QDqJobNext(q) != 0) break;
  }
  return titles;
}

TEST_F(QueueTest, ReservedKeysAreKeptOthersAreFresh) {
  TestJob reserved;
  ASSERT_EQ(QDqJobRecordInit(q, reserved.bytes), 0);
  DWORD key = reserved.Key();
  EXPECT_NE(key, 0u);
  char head[9];
  snprintf(head, sizeof head, "%08X", unsigned(key));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(reserved.bytes), 8), head);  // names the job
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 0u);  // reserving adds no job
  DWORD other = Add("in between");
  EXPECT_NE(other, key);
  reserved.SetTitle("reserved");
  ASSERT_EQ(QDqJobAdd(q, reserved.bytes), 0);
  EXPECT_EQ(reserved.Key(), key);
  // A second add of the same record, an unknown key and key 0 all get new keys.
  for (DWORD given : {key, DWORD(0x7777), DWORD(0)}) {
    TestJob j = reserved;
    j.SetKey(given);
    ASSERT_EQ(QDqJobAdd(q, j.bytes), 0);
    EXPECT_NE(j.Key(), given);
    EXPECT_NE(j.Key(), 0u);
    EXPECT_NE(j.Key(), other);
  }
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 5u);
  TestJob back;
  ASSERT_EQ(QDQJOBRECORDREAD(q, back.bytes, key), 0);
  EXPECT_EQ(memcmp(back.bytes, reserved.bytes, QDQ_JOBINFO_SIZE), 0);
}

TEST_F(QueueTest, CursorWalksInKeyOrderAndSkipsWhatWentAway) {
  EXPECT_EQ(QDqJobFirst(q), QDQERR_NOTFOUND);
  DWORD a = Add("A"), b = Add("B"), c = Add("C");
  Add("D");
  EXPECT_EQ(Walk(q), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(QDqJobNext(q), QDQERR_NOTFOUND);  // stays at the end
  TestJob j;
  EXPECT_EQ(QDqJobReadCurrent(q, j.bytes), QDQERR_NOTFOUND);

  // Save the position on B, walk on, come back.
  ASSERT_EQ(QDqJobFirst(q), 0);
  ASSERT_EQ(QDqJobNext(q), 0);
  DWORD pos = 0;
  ASSERT_EQ(QDqGetPosition(q, &pos), 0);
  QDqJobNext(q);
  QDqJobNext(q);
  ASSERT_EQ(QDqSetPosition(q, pos), 0);
  ASSERT_EQ(QDqJobReadCurrent(q, j.bytes), 0);
  EXPECT_EQ(j.Title(), "B");

  // The current job deleted: reading goes on with the next one.
  TestJob del;
  del.SetKey(b);
  ASSERT_EQ(QDqJobDelete(q, del.bytes), 0);
  ASSERT_EQ(QDqJobReadCurrent(q, j.bytes), 0);
  EXPECT_EQ(j.Key(), c);
  EXPECT_EQ(QDqJobDelete(q, del.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqJobReadByKey(q, b, j.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(Walk(q), (std::vector<std::string>{"A", "C", "D"}));
  // Keys are not reused after a delete.
  EXPECT_GT(Add("E"), c);
  (void)a;
}

TEST_F(QueueTest, CountsFollowTheHoldWord) {
  struct Case {
    const char* title;
    bool held;
  } jobs[] = {{"one", false}, {"two", true}, {"three", false}, {"four", true}, {"five", true}};
  for (const Case& c : jobs) Add(c.title, c.held);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 5u);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ACTIVE), 2u);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_HELD), 3u);
  EXPECT_EQ(QDqJobCount(q, 0), 0u);
  // Releasing one through an update moves it between the counts.
  TestJob j;
  ASSERT_EQ(QDqJobFirst(q), 0);
  QDqJobNext(q);
  ASSERT_EQ(QDqJobReadCurrent(q, j.bytes), 0);
  ASSERT_EQ(j.Title(), "two");
  j.SetHeld(false);
  ASSERT_EQ(QDqJobUpdate(q, j.bytes), 0);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_HELD), 2u);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ACTIVE), 3u);
  j.SetKey(0x5555);
  EXPECT_EQ(QDqJobUpdate(q, j.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 5u);
}

TEST_F(QueueTest, TwoHandlesSeeEachOthersCommittedChanges) {
  HANDLE other = 0;
  ASSERT_EQ(QDqOpen(kPath, &other), 0);
  ASSERT_NE(other, q);
  DWORD mine = Add("from the first");
  DWORD theirs = Add("from the second", false, other);
  EXPECT_EQ(QDqJobCount(other, QDQ_COUNT_ALL), 2u);
  EXPECT_EQ(Walk(other), (std::vector<std::string>{"from the first", "from the second"}));
  TestJob j;
  ASSERT_EQ(QDqJobReadByKey(q, theirs, j.bytes), 0);
  j.SetHeld(true);
  ASSERT_EQ(QDqJobUpdate(q, j.bytes), 0);
  EXPECT_EQ(QDqJobCount(other, QDQ_COUNT_HELD), 1u);
  // Each handle keeps its own cursor.
  ASSERT_EQ(QDqJobFirst(q), 0);
  ASSERT_EQ(QDqJobFirst(other), 0);
  ASSERT_EQ(QDqJobNext(other), 0);
  ASSERT_EQ(QDqJobReadCurrent(q, j.bytes), 0);
  EXPECT_EQ(j.Key(), mine);
  TestJob gone;
  gone.SetKey(mine);
  ASSERT_EQ(QDqJobDelete(other, gone.bytes), 0);
  EXPECT_EQ(QDqJobReadByKey(q, mine, j.bytes), QDQERR_NOTFOUND);
  EXPECT_EQ(QDqClose(other), 0);
}

}  // namespace
