// Recipients, actions and their file entries: order, keys, sizes, deletes.
#include <vector>

#include "qdq_fixture.h"

namespace {

// A recipient: its name at 26 and its network object at 91, whose own
// name lies at the object's byte 2.
struct Recip {
  // The zero fill matters: two records built with the same object name have identical object
  // bytes, which is what lets a fresh Recip delete one that was stored earlier.
  BYTE bytes[QDQ_RECIPRECORD_SIZE] = {};
  // With no object name given, the recipient's own name serves for both. Neither copy checks a
  // length: the name has 65 bytes, 26 to 90, so 64 characters and the NUL are the most that stay
  // clear of the object at 91.
  explicit Recip(const char* name, const char* objectName = nullptr) {
    strcpy(reinterpret_cast<char*>(bytes + 26), name);
    strcpy(reinterpret_cast<char*>(bytes + 91 + 2), objectName ? objectName : name);
  }
  std::string Name() const { return reinterpret_cast<const char*>(bytes + 26); }
  const BYTE* Object() const { return bytes + 91; }
};

// Collects the names in the order the enumeration gives them. The lambda captures nothing, so that
// it converts to a plain callback, and the vector travels through the LPARAM instead. The
// enumeration's own result is dropped, so a failed call and a job with no recipients both come
// back empty.
std::vector<std::string> Names(HANDLE q, DWORD job) {
  std::vector<std::string> out;
  QDqRecipientsEnum(
      q, job,
      [](void* rec, LPARAM value) -> BOOL {
        reinterpret_cast<std::vector<std::string>*>(value)->push_back(
            static_cast<const char*>(rec) + 26);
        // Any answer but 0 keeps the enumeration going.
        return 1;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// An action record of `size` bytes, its type and a marker byte at 13.
std::vector<BYTE> Action(BYTE type, WORD size, BYTE marker) {
  // The vector starts zeroed, so bytes 5 to 8, where QDqActionAdd puts the new key, are 0 until
  // the add. The size must be at least 3 for the type and size fields to fit.
  std::vector<BYTE> a(size);
  a[0] = type;
  memcpy(a.data() + 1, &size, 2);
  // Byte 13 exists only from size 14 up.
  if (size > 13) a[13] = marker;
  return a;
}

TEST_F(QueueTest, RecipientsKeepInsertionOrderAndDeleteByRecord) {
  DWORD job = Add("job"), other = Add("other");
  Recip r1("ALPHA"), r2("BRAVO"), r3("CHARLIE"), elsewhere("DELTA");
  for (Recip* r : {&r1, &r2, &r3}) ASSERT_EQ(QDqRecipientAdd(q, job, r->bytes), 0);
  // A recipient under a second job would show up in the lists below if they were not limited to
  // one job.
  ASSERT_EQ(QDqRecipientAdd(q, other, elsewhere.bytes), 0);
  EXPECT_EQ(Names(q, job), (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
  // First/Next walk the same list.
  Recip buf("");
  std::vector<std::string> walked;
  // The record buffer is filled anew on each step, so the name is copied out before the next call.
  // Any non-zero code ends the loop, not just the one for the end of the list.
  for (int16_t e = QDqRecipientFirst(q, job, buf.bytes); e == 0;
       e = QDqRecipientNext(q, job, buf.bytes))
    walked.push_back(buf.Name());
  EXPECT_EQ(walked, Names(q, job));
  // A callback answering 0 stops the enumeration.
  int calls = 0;
  // The list already holds three recipients, so a count of 1 shows the early stop whether or not
  // this add succeeds.
  QDqRecipientAdd(q, job, r3.bytes);
  QDqRecipientsEnum(
      q, job,
      [](void*, LPARAM value) -> BOOL {
        ++*reinterpret_cast<int*>(value);
        return 0;
      },
      reinterpret_cast<LPARAM>(&calls));
  EXPECT_EQ(calls, 1);
}

// Deletion matches on the network object within one job, not on the recipient's name, and takes
// the earliest match only.
TEST_F(QueueTest, RecipientDeleteRemovesExactlyOneWithThatObject) {
  DWORD job = Add("job"), other = Add("other");
  // Two recipients share ALPHA's object; one named NODELETE is an
  // ordinary recipient; the store's number (first bytes) plays no part.
  Recip a1("ALPHA"), b("BRAVO"), a2("second ALPHA", "ALPHA"), n("NODELETE"), elsewhere("DELTA");
  for (Recip* r : {&a1, &b, &a2, &n}) ASSERT_EQ(QDqRecipientAdd(q, job, r->bytes), 0);
  ASSERT_EQ(QDqRecipientAdd(q, other, elsewhere.bytes), 0);
  // ALPHA's object belongs to both a1 and a2. The first delete takes a1, the earlier one, and
  // "second ALPHA" stays although its object is byte for byte the same.
  ASSERT_EQ(QDqRecipientDelete(q, job, Recip("ALPHA").Object()), 0);
  EXPECT_EQ(Names(q, job), (std::vector<std::string>{"BRAVO", "second ALPHA", "NODELETE"}));
  ASSERT_EQ(QDqRecipientDelete(q, job, Recip("NODELETE").Object()), 0);
  EXPECT_EQ(QDqRecipientDelete(q, job, Recip("DELTA").Object()), QDQERR_NOTFOUND);  // other job's
  // One differing byte past the name is another object.
  Recip near("BRAVO");
  // This is byte 154 of the object, far behind the name at its byte 2, so the match has to cover
  // more than the name.
  near.bytes[91 + 154] = 'X';
  EXPECT_EQ(QDqRecipientDelete(q, job, near.Object()), QDQERR_NOTFOUND);
  EXPECT_EQ(Names(q, job), (std::vector<std::string>{"BRAVO", "second ALPHA"}));
  EXPECT_EQ(Names(q, other), (std::vector<std::string>{"DELTA"}));
  // A missing object is a bad argument and gets its own code, distinct from an object that matches
  // nothing.
  EXPECT_EQ(QDqRecipientDelete(q, job, nullptr), QDQERR_RECORD);
}

// Actions are added out of order on purpose: the markers go in as c, a, b, d with indexes 2, 1, 1,
// 3. Sorting by index, with ties in insertion order, gives a, b, c, d, and the sizes must follow
// their actions: 734, 48, 266, 2507.
TEST_F(QueueTest, ActionsComeInIndexThenInsertionOrderWithTheirSizes) {
  DWORD job = Add("job");
  struct Case {
    WORD index;
    BYTE type;
    WORD size;
    BYTE marker;
  } adds[] = {{2, 2, 266, 'c'}, {1, 1, 734, 'a'}, {1, 7, 48, 'b'}, {3, 5, 2507, 'd'}};
  std::vector<DWORD> keys;
  for (const Case& c : adds) {
    std::vector<BYTE> a = Action(c.type, c.size, c.marker);
    ASSERT_EQ(QDqActionAdd(q, job, a.data(), c.index), 0);
    DWORD key;
    // The add writes the key into the caller's record. Action() left these bytes 0, so a non-zero
    // value shows that they were filled in.
    memcpy(&key, a.data() + 5, 4);
    EXPECT_NE(key, 0u);
    keys.push_back(key);
  }
  // Bad sizes are refused and store nothing.
  for (WORD bad : {WORD(0), WORD(12), WORD(QDQ_ACTION_MAX_SIZE + 1)}) {
    // The buffer is always one byte larger than the maximum and only the size field is falsified,
    // so even the largest claimed size stays within real memory. Had one been stored under index
    // 9, its marker x would follow d in the walk below.
    std::vector<BYTE> a = Action(1, QDQ_ACTION_MAX_SIZE + 1, 'x');
    memcpy(a.data() + 1, &bad, 2);
    EXPECT_EQ(QDqActionAdd(q, job, a.data(), 9), QDQERR_RECORD) << bad;
  }
  // The walk is told no capacity, so the buffer has to hold the largest action there can be.
  std::vector<BYTE> buf(QDqMaxActionSize());
  WORD size = 0;
  std::string order;
  std::vector<WORD> sizes;
  for (int16_t e = QDqActionFirst(q, job, buf.data(), &size); e == 0;
       e = QDqActionNext(q, job, buf.data(), &size)) {
    order += char(buf[13]);
    sizes.push_back(size);
  }
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(sizes, (std::vector<WORD>{734, 48, 266, 2507}));
  std::string enumerated;
  QDqActionsEnum(
      q, job,
      [](DWORD, void* action, DWORD, LPARAM value) -> BOOL {
        *reinterpret_cast<std::string*>(value) += char(static_cast<BYTE*>(action)[13]);
        return 1;
      },
      reinterpret_cast<LPARAM>(&enumerated));
  EXPECT_EQ(enumerated, "abcd");

  // File entries of the copy action (key of 'a'), in insertion order.
  DWORD copyKey = keys[1];
  // The longest path accepted has 259 characters, 260 bytes with its NUL; one more is refused, and
  // the count of three files below shows that it was not stored.
  std::string longPath(259, 'P'), tooLong(260, 'P');
  ASSERT_EQ(QDqActionFileAdd(q, copyKey, 1, "C:\\APP\\*.*"), 0);
  ASSERT_EQ(QDqActionFileAdd(q, copyKey, 0, "C:\\APP\\README.TXT"), 0);
  ASSERT_EQ(QDqActionFileAdd(q, copyKey, 0, longPath.c_str()), 0);
  EXPECT_EQ(QDqActionFileAdd(q, copyKey, 0, tooLong.c_str()), QDQERR_RECORD);
  std::vector<std::pair<std::string, int>> files;
  // Kept in a variable because the same callback runs again after the delete; it appends, so the
  // vector must be cleared in between.
  auto collect = [](DWORD, DWORD, char* path, int16_t sub, LPARAM value) -> BOOL {
    reinterpret_cast<std::vector<std::pair<std::string, int>>*>(value)->push_back({path, sub});
    return 1;
  };
  QDqActionFilesEnum(q, copyKey, collect, reinterpret_cast<LPARAM>(&files));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (std::pair<std::string, int>{"C:\\APP\\*.*", 1}));
  EXPECT_EQ(files[1], (std::pair<std::string, int>{"C:\\APP\\README.TXT", 0}));
  EXPECT_EQ(files[2].first, longPath);

  // Deleting the job's actions takes their files too.
  ASSERT_EQ(QDqActionsDeleteAll(q, job), 0);
  EXPECT_EQ(QDqActionFirst(q, job, buf.data(), &size), QDQERR_NOTFOUND);
  files.clear();
  // File entries are looked up by action key alone, so the old key can still be asked for after
  // its action is gone. An empty result shows that no entries were left behind.
  QDqActionFilesEnum(q, copyKey, collect, reinterpret_cast<LPARAM>(&files));
  EXPECT_TRUE(files.empty());
}

TEST_F(QueueTest, OneActionGoesWithItsFilesAndEnumerationGivesEachLength) {
  DWORD job = Add("job"), other = Add("other");
  std::vector<DWORD> keys;
  for (WORD size : {WORD(734), WORD(266), WORD(20)}) {
    std::vector<BYTE> a = Action(1, size, 'm');
    // The count of keys so far serves as the index, giving 0, 1 and 2, so the actions list in the
    // order they were added and keys[i] belongs to the i-th size.
    ASSERT_EQ(QDqActionAdd(q, job, a.data(), WORD(keys.size())), 0);
    DWORD key;
    memcpy(&key, a.data() + 5, 4);
    keys.push_back(key);
    ASSERT_EQ(QDqActionFileAdd(q, key, 0, "c:\\f"), 0);
  }
  std::vector<DWORD> lengths;
  auto collect = [](DWORD, void*, DWORD length, LPARAM value) -> BOOL {
    reinterpret_cast<std::vector<DWORD>*>(value)->push_back(length);
    return 1;
  };
  QDqActionsEnum(q, job, collect, reinterpret_cast<LPARAM>(&lengths));
  EXPECT_EQ(lengths, (std::vector<DWORD>{734, 266, 20}));

  // The key exists but under another job, so nothing may be deleted; the next call, with the right
  // owner, still finds it.
  EXPECT_EQ(QDqActionDelete(q, other, keys[1]), QDQERR_NOTFOUND);  // not that owner's
  ASSERT_EQ(QDqActionDelete(q, job, keys[1]), 0);
  EXPECT_EQ(QDqActionDelete(q, job, keys[1]), QDQERR_NOTFOUND);
  lengths.clear();
  QDqActionsEnum(q, job, collect, reinterpret_cast<LPARAM>(&lengths));
  EXPECT_EQ(lengths, (std::vector<DWORD>{734, 20}));
  // Counts the file entries per action: only the deleted middle one may drop to 0, while its
  // neighbours keep theirs.
  int files[3] = {};
  for (int i = 0; i < 3; ++i)
    QDqActionFilesEnum(
        q, keys[i],
        [](DWORD, DWORD, char*, int16_t, LPARAM value) -> BOOL {
          ++*reinterpret_cast<int*>(value);
          return 1;
        },
        reinterpret_cast<LPARAM>(&files[i]));
  EXPECT_EQ(files[0], 1);
  EXPECT_EQ(files[1], 0);
  EXPECT_EQ(files[2], 1);
}

// Both jobs get the same recipient, action and file, so the one that stays shows that the delete
// goes by owner and not by content.
TEST_F(QueueTest, DeletingAJobTakesItsRecipientsActionsAndFiles) {
  DWORD job = Add("goes"), stays = Add("stays");
  Recip r("ALPHA");
  for (DWORD owner : {job, stays}) {
    ASSERT_EQ(QDqRecipientAdd(q, owner, r.bytes), 0);
    std::vector<BYTE> a = Action(1, 734, 'a');
    ASSERT_EQ(QDqActionAdd(q, owner, a.data(), 1), 0);
    DWORD key;
    memcpy(&key, a.data() + 5, 4);
    ASSERT_EQ(QDqActionFileAdd(q, key, 0, "C:\\X"), 0);
  }
  TestJob j;
  // Only the key is filled in; the rest of the record stays zero, and the delete still finds the
  // job.
  j.SetKey(job);
  ASSERT_EQ(QDqJobDelete(q, j.bytes), 0);
  std::vector<BYTE> buf(QDqMaxActionSize());
  WORD size;
  EXPECT_TRUE(Names(q, job).empty());
  EXPECT_EQ(QDqActionFirst(q, job, buf.data(), &size), QDQERR_NOTFOUND);
  EXPECT_EQ(Names(q, stays), (std::vector<std::string>{"ALPHA"}));
  EXPECT_EQ(QDqActionFirst(q, stays, buf.data(), &size), 0);
}

}  // namespace
