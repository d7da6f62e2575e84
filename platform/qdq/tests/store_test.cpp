// Opening, creating and converting queue files; handles, paths and errors.
#include <sqlite3.h>

#include <fstream>

#include "qdq_fixture.h"
#include "win16/faults.h"

namespace {

// Sets the file's format version behind the store's back.
void SetVersion(const std::string& host, int version) {
  sqlite3* db;
  // A failed assertion here returns from this helper only; the calling test goes on.
  ASSERT_EQ(sqlite3_open(host.c_str(), &db), SQLITE_OK);
  std::string sql = "PRAGMA user_version=" + std::to_string(version);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(QueueTest, OpenCodesForEachKindOfFile) {
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before it is opened as a queue. The next line makes an empty file the same way.
  std::ofstream(s.HostPath("C:\\DATA\\TEXT.DST")) << "not a queue, just some text\n";
  std::ofstream(s.HostPath("C:\\DATA\\EMPTY.DST"));
  std::filesystem::create_directories(s.HostPath("C:\\DATA\\DIR.DST"));
  struct Case {
    const char* path;
    int16_t code;
  } cases[] = {
      {kPath, 0},
      {"c:\\data\\qadmin.dst", 0},
      {"C:\\DATA\\NONE.DST", QDQERR_NOFILE},
      {"C:\\DATA\\TEXT.DST", QDQERR_NOTQUEUE},
      {"C:\\DATA\\EMPTY.DST", QDQERR_NOTQUEUE},
      {"C:\\DATA\\DIR.DST", QDQERR_ACCESS},
      {"C:\\..\\..\\etc\\passwd", QDQERR_PATH},
      {"/etc/passwd", QDQERR_PATH},
      {"", QDQERR_PATH},
  };
  for (const Case& c : cases) {
    // Starts as a non-zero value so that a failing open is seen to set the handle to 0, not merely
    // to leave it alone.
    HANDLE h = 0xBEEF;
    EXPECT_EQ(QDqOpen(c.path, &h), c.code) << c.path;
    EXPECT_EQ(h != 0, c.code == 0) << c.path;
    if (h) {
      EXPECT_EQ(QDqClose(h), 0);
    }
  }
  // Opening the text file changed nothing in it.
  std::ifstream in(s.HostPath("C:\\DATA\\TEXT.DST"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "not a queue, just some text");
  // SetUp already made this queue, so creating it again must fail and give no handle.
  HANDLE h = 0;
  EXPECT_EQ(QDqCreate(kPath, &h), QDQERR_EXISTS);
  EXPECT_EQ(h, 0);
}

TEST_F(QueueTest, AnOldFormatIsRefusedUntilConverted) {
  DWORD key = Add("kept across the conversion");
  QDqClose(q);
  // Keeps TearDown from closing the same handle a second time.
  q = 0;
  // The file is closed by now, so the version is changed with no queue handle open on it.
  SetVersion(s.HostPath(kPath), 1);
  HANDLE h = 0;
  EXPECT_EQ(QDqOpen(kPath, &h), QDQERR_OLDFORMAT);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(QDQUPDATEHEADERFORMAT(kPath), 0);
  ASSERT_EQ(QDqOpen(kPath, &h), 0);
  TestJob j;
  EXPECT_EQ(QDqJobReadByKey(h, key, j.bytes), 0);
  EXPECT_EQ(j.Title(), "kept across the conversion");
  QDqClose(h);
  // A newer format than ours is not ours to convert or open.
  SetVersion(s.HostPath(kPath), QDQ_FORMAT_VERSION + 1);
  EXPECT_EQ(QDqOpen(kPath, &h), QDQERR_NOTQUEUE);
  EXPECT_EQ(QDQUPDATEHEADERFORMAT(kPath), QDQERR_NOTQUEUE);
  EXPECT_EQ(QDQUPDATEHEADERFORMAT("C:\\DATA\\NONE.DST"), QDQERR_NOFILE);
  WORD version = 0;
  DWORD tag = 0;
  EXPECT_EQ(QDqSubmitRequest(&version, &tag, 0, 0, 0), 0);
  EXPECT_EQ(version, QDQ_FORMAT_VERSION);
  EXPECT_EQ(tag, QDQ_FORMAT_TAG);
}

TEST_F(QueueTest, HandleZeroAndClosedHandlesAreRefused) {
  HANDLE closed = 0;
  ASSERT_EQ(QDqOpen(kPath, &closed), 0);
  ASSERT_EQ(QDqClose(closed), 0);
  TestJob j;
  DWORD pos;
  WORD size;
  // Starts non-empty so that the first pass shows QDqGetPath emptying the buffer even when it
  // refuses the handle.
  char path[64] = "x";
  for (HANDLE h : {HANDLE(0), closed}) {
    EXPECT_EQ(QDqJobAdd(h, j.bytes), QDQERR_HANDLE);
    EXPECT_EQ(QDqJobRecordInit(h, j.bytes), QDQERR_HANDLE);
    EXPECT_EQ(QDqJobFirst(h), QDQERR_HANDLE);
    EXPECT_EQ(QDqJobReadCurrent(h, j.bytes), QDQERR_HANDLE);
    EXPECT_EQ(QDqGetPosition(h, &pos), QDQERR_HANDLE);
    // The count has no room for an error code, so a bad handle reads as 0 jobs.
    EXPECT_EQ(QDqJobCount(h, QDQ_COUNT_ALL), 0u);
    EXPECT_EQ(QDqActionFirst(h, 1, j.bytes, &size), QDQERR_HANDLE);
    EXPECT_EQ(QDqDespoolFile(h, 1), QDQERR_HANDLE);
    EXPECT_EQ(QDqClose(h), QDQERR_HANDLE);
    EXPECT_EQ(QDqGetPath(h, path, sizeof path), QDQERR_HANDLE);
    EXPECT_STREQ(path, "");
  }
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 0u);  // nothing reached the file
}

TEST_F(QueueTest, PathAndErrorTextsAreBounded) {
  char buf[8];
  memset(buf, 'x', sizeof buf);
  // Exactly 8 bytes: the 7 characters of C:\DATA and a NUL. The rest of the path is cut off and
  // the call still answers 0.
  EXPECT_EQ(QDqGetPath(q, buf, 8), 0);
  EXPECT_STREQ(buf, "C:\\DATA");
  char full[257];
  EXPECT_EQ(QDqGetPath(q, full, sizeof full), 0);
  EXPECT_STREQ(full, kPath);
  for (int e : {QDQERR_NOTFOUND, QDQERR_NOFILE, QDQERR_OLDFORMAT, QDQERR_BUSY, 999}) {
    char text[257] = "";
    EXPECT_EQ(QDqErrorText(int16_t(e), text, sizeof text), 0);
    EXPECT_GT(strlen(text), 5u) << e;
    char small[4];
    QDqErrorText(int16_t(e), small, sizeof small);
    // Four bytes hold three characters and the NUL, for the code 999 as well.
    EXPECT_EQ(strlen(small), 3u);
  }
}

TEST_F(QueueTest, InjectedFailuresChangeNothing) {
  TestJob j;
  win16::InjectFailure("QDqJobAdd");
  EXPECT_EQ(QDqJobAdd(q, j.bytes), QDQERR_IO);
  EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), 0u);
  win16::InjectFailure("QDqOpen");
  // A non-zero start shows that the failed open clears the handle.
  HANDLE h = 7;
  EXPECT_EQ(QDqOpen(kPath, &h), QDQERR_IO);
  EXPECT_EQ(h, 0);
  win16::ClearInjectedFailures();
  // The same record is accepted once the failures are cleared, so the earlier refusal came from
  // the injection alone.
  EXPECT_EQ(QDqJobAdd(q, j.bytes), 0);
  EXPECT_EQ(QDqDespoolFile(q, 14), 0);
  EXPECT_EQ(QDqDespoolFile(q, 0), QDQERR_RECORD);
}

// QDqInit and QDqDone are counted in pairs. The last QDqDone closes handles however they came
// about, including q, which SetUp opened before the first QDqInit.
TEST_F(QueueTest, DoneClosesEveryHandleOnTheLastCall) {
  QDqInit();
  QDqInit();
  HANDLE h;
  ASSERT_EQ(QDqOpen(kPath, &h), 0);
  QDqDone();
  // NOTFOUND rather than HANDLE: the handle is still valid and the queue merely has no jobs.
  EXPECT_EQ(QDqJobFirst(h), QDQERR_NOTFOUND);  // still open: one Init left
  QDqDone();
  EXPECT_EQ(QDqJobFirst(h), QDQERR_HANDLE);
  EXPECT_EQ(QDqClose(q), QDQERR_HANDLE);
  // The handle is already closed, so TearDown must skip it.
  q = 0;
}

}  // namespace
