// A caller's batch: it lands whole or not at all, each call inside it still
// fails whole, and other handles see nothing of it before it commits.
#include <vector>

#include "qdq_fixture.h"
#include "win16/faults.h"

namespace {

std::vector<BYTE> Action(BYTE marker) {
  std::vector<BYTE> a(266);
  a[0] = 2;
  a[1] = 266 & 0xFF;
  a[2] = 266 >> 8;
  a[13] = marker;
  return a;
}

// The owner's actions by their marker byte, as the given handle sees them.
std::string Markers(HANDLE q, DWORD owner) {
  std::string out;
  QDqActionsEnum(
      q, owner,
      [](DWORD, void* action, DWORD, LPARAM value) -> BOOL {
        *reinterpret_cast<std::string*>(value) += char(static_cast<BYTE*>(action)[13]);
        return 1;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

// Replaces the owner's actions with `markers` inside one batch, the file
// entry of the first action included; ends the batch with `commit`.
int16_t Replace(HANDLE q, DWORD owner, const std::string& markers, bool commit) {
  if (int16_t e = QDqBatchBegin(q)) return e;
  int16_t e = QDqActionsDeleteAll(q, owner);
  for (size_t i = 0; e == 0 && i < markers.size(); ++i) {
    std::vector<BYTE> a = Action(BYTE(markers[i]));
    e = QDqActionAdd(q, owner, a.data(), WORD(i));
    DWORD key;
    memcpy(&key, a.data() + 5, 4);
    if (e == 0 && i == 0) e = QDqActionFileAdd(q, key, 0, "c:\\app\\a.exe");
  }
  int16_t end = QDqBatchEnd(q, commit && e == 0);
  return e ? e : end;
}

TEST_F(QueueTest, ABatchLandsWholeOrLeavesTheOldRecords) {
  DWORD job = Add("job");
  ASSERT_EQ(Replace(q, job, "ab", true), 0);
  EXPECT_EQ(Markers(q, job), "ab");

  // A failure anywhere, the file entry's included, leaves "ab".
  for (const char* call : {"QDqActionFileAdd", "QDqActionAdd", "QDqBatchEnd"}) {
    win16::InjectFailure(call);
    EXPECT_EQ(Replace(q, job, "xyz", true), QDQERR_IO) << call;
    EXPECT_EQ(Markers(q, job), "ab") << call;
    win16::ClearInjectedFailures();
  }
  // Ending with FALSE rolls back too; a later batch works.
  EXPECT_EQ(Replace(q, job, "xyz", false), 0);
  EXPECT_EQ(Markers(q, job), "ab");
  ASSERT_EQ(Replace(q, job, "c", true), 0);
  EXPECT_EQ(Markers(q, job), "c");
}

TEST_F(QueueTest, AFailedCallInsideABatchChangesNothingOfItsOwn) {
  DWORD job = Add("job");
  ASSERT_EQ(QDqBatchBegin(q), 0);
  std::vector<BYTE> a = Action('a');
  ASSERT_EQ(QDqActionAdd(q, job, a.data(), 0), 0);
  // A refused record inside the batch: the batch goes on with what it had.
  std::vector<BYTE> bad = Action('b');
  bad[1] = 5;
  bad[2] = 0;
  EXPECT_EQ(QDqActionAdd(q, job, bad.data(), 1), QDQERR_RECORD);
  EXPECT_EQ(Markers(q, job), "a");  // the batch sees its own writes
  ASSERT_EQ(QDqBatchEnd(q, TRUE), 0);
  EXPECT_EQ(Markers(q, job), "a");
}

TEST_F(QueueTest, OtherHandlesSeeABatchOnlyOnceItCommits) {
  DWORD job = Add("job");
  HANDLE other;
  ASSERT_EQ(QDqOpen(kPath, &other), 0);
  ASSERT_EQ(QDqBatchBegin(q), 0);
  std::vector<BYTE> a = Action('a');
  ASSERT_EQ(QDqActionAdd(q, job, a.data(), 0), 0);
  EXPECT_EQ(Markers(other, job), "");
  ASSERT_EQ(QDqBatchEnd(q, TRUE), 0);
  EXPECT_EQ(Markers(other, job), "a");
  // A handle closed with its batch open lands nothing.
  ASSERT_EQ(QDqBatchBegin(other), 0);
  ASSERT_EQ(QDqActionsDeleteAll(other, job), 0);
  ASSERT_EQ(QDqClose(other), 0);
  EXPECT_EQ(Markers(q, job), "a");
}

TEST_F(QueueTest, BatchCallsRefuseTheWrongState) {
  EXPECT_EQ(QDqBatchEnd(q, TRUE), QDQERR_BATCH);
  ASSERT_EQ(QDqBatchBegin(q), 0);
  EXPECT_EQ(QDqBatchBegin(q), QDQERR_BATCH);
  EXPECT_EQ(QDqBatchEnd(q, FALSE), 0);
  EXPECT_EQ(QDqBatchBegin(0), QDQERR_HANDLE);
  EXPECT_EQ(QDqBatchEnd(0, TRUE), QDQERR_HANDLE);
  char text[64];
  QDqErrorText(QDQERR_BATCH, text, sizeof text);
  EXPECT_STRNE(text, "Unknown queue error");
}

TEST(QdqSearchDef, FromSelectionCopiesTheImageAndEndsItsTexts) {
  BYTE selection[QDQ_SELECTION_SIZE];
  memset(selection, 'A', sizeof selection);
  BYTE def[QDQ_SEARCHDEF_SIZE + 1];
  memset(def, 0xEE, sizeof def);
  ASSERT_EQ(QDqSearchDefFromSelection(selection, def), 0);
  EXPECT_EQ(def[QDQ_SEARCHDEF_SIZE], 0xEE);  // nothing past the definition
  // Each text field ends with a NUL of its own, the rest is the image.
  const struct { size_t at, size; } texts[] = {{17, 65}, {82, 65}, {152, 65}, {241, 81}, {390, 66}};
  for (const auto& t : texts) {
    EXPECT_EQ(def[t.at + t.size - 1], 0) << t.at;
    EXPECT_EQ(strlen(reinterpret_cast<char*>(def + t.at)), t.size - 1) << t.at;
  }
  EXPECT_EQ(def[0], 'A');
  EXPECT_EQ(def[151], 'A');
  EXPECT_EQ(QDqSearchDefFromSelection(nullptr, def), QDQERR_RECORD);
}

}  // namespace
