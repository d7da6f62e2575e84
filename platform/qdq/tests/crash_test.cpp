// Two processes, each with its own session on one root, as two consoles
// are: one killed in the middle of its writes leaves the queue consistent,
// with every job committed before it intact; two writing at once both land.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "qdq_fixture.h"

namespace {

constexpr const char* kPath = "C:\\DATA\\QADMIN.DST";
constexpr int kEarlier = 40;

std::string Title(int n) { return "earlier job " + std::to_string(n); }

// Runs `body` in a child process with its own session on `root`.
pid_t InChild(const std::string& root, const std::function<void(int fd)>& body, int fd) {
  // The child works on a copy of the parent's memory and descriptors, so `body` can use what it
  // captured by reference. A failed check there would not reach the parent's test, so bodies
  // report by exit code.
  pid_t pid = fork();
  if (pid == 0) {
    {
      win16::testing::BootOptions o;
      o.root = root;
      win16::testing::Session s(o);
      body(fd);
    }
    // _exit runs no destructors and no exit handlers of the test program, so the block above ends
    // the session first.
    _exit(0);
  }
  return pid;
}

TEST(QueueProcesses, AWriterKilledMidWriteLosesNothingCommitted) {
  char tmpl[] = "/tmp/qdq_crash_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string root = tmpl;
  std::filesystem::create_directories(root + "/C/DATA");

  // The first console fills the queue and exits.
  pid_t first = InChild(
      root,
      [](int) {
        HANDLE q;
        if (QDqCreate(kPath, &q) != 0) _exit(2);
        for (int n = 0; n < kEarlier; ++n) {
          TestJob j;
          j.SetTitle(Title(n));
          if (QDqJobAdd(q, j.bytes) != 0) _exit(3);
        }
        QDqClose(q);
      },
      -1);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  // The raw wait status is printed: exit code 3, a failed add, normally shows as 768.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // The second adds jobs with recipients and actions without end, telling
  // each committed key, until it is killed.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t writer = InChild(
      root,
      [&](int fd) {
        // If the child kept this read end and the parent went away, its writes would fill the pipe
        // and block instead of failing.
        close(pipeFds[0]);
        HANDLE q;
        if (QDqOpen(kPath, &q) != 0) _exit(4);
        for (;;) {
          TestJob j;
          j.SetTitle("late");
          if (QDqJobAdd(q, j.bytes) != 0) _exit(5);
          BYTE recip[QDQ_RECIPRECORD_SIZE] = {};
          QDqRecipientAdd(q, j.Key(), recip);
          DWORD key = j.Key();
          // The key goes out only after both adds return, so a kill before this can leave a job in
          // the queue that was never reported. A write this small enters the pipe in one piece, so
          // the reader gets no partial key.
          if (write(fd, &key, sizeof key) != sizeof key) _exit(6);
        }
      },
      pipeFds[1]);
  // The parent's own write end would keep the pipe open, and the drain after the kill would wait
  // forever instead of reaching the end.
  close(pipeFds[1]);
  std::set<DWORD> committed;
  DWORD key;
  while (committed.size() < 60 && read(pipeFds[0], &key, sizeof key) == sizeof key)
    committed.insert(key);
  kill(writer, SIGKILL);
  // Once the writer is reaped no more keys can arrive, so the drain below collects what it
  // reported beyond the first 60.
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  // A writer that stopped by itself with an exit code fails here.
  EXPECT_TRUE(WIFSIGNALED(status));
  while (read(pipeFds[0], &key, sizeof key) == sizeof key) committed.insert(key);
  close(pipeFds[0]);
  ASSERT_GE(committed.size(), 60u);

  // This process's console opens what is left.
  {
    win16::testing::BootOptions o;
    o.root = root;
    win16::testing::Session s(o);
    HANDLE q;
    ASSERT_EQ(QDqOpen(kPath, &q), 0);  // rolls back a half-written call
    std::vector<std::string> earlier;
    std::set<DWORD> late;
    TestJob j;
    for (int16_t e = QDqJobFirst(q); e == 0; e = QDqJobNext(q)) {
      ASSERT_EQ(QDqJobReadCurrent(q, j.bytes), 0);
      if (j.Title() == "late")
        late.insert(j.Key());
      else
        earlier.push_back(j.Title());
    }
    // An ASSERT, because the loop below indexes 40 titles. That loop also needs the cursor's key
    // order to be the order of adding.
    ASSERT_EQ(earlier.size(), size_t(kEarlier));
    for (int n = 0; n < kEarlier; ++n) EXPECT_EQ(earlier[n], Title(n));
    // Checked one way only, as a late job with an unreported key is allowed. With 40 earlier and
    // 61 late jobs the count must be 101.
    for (DWORD k : committed) EXPECT_TRUE(late.count(k)) << k;
    EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), DWORD(kEarlier + late.size()));
    TestJob more;
    EXPECT_EQ(QDqJobAdd(q, more.bytes), 0);
    EXPECT_EQ(QDqClose(q), 0);

    sqlite3* db;
    ASSERT_EQ(sqlite3_open(s.HostPath(kPath).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    // A sound database gives the single row "ok", otherwise the rows describe problems. The text
    // belongs to the statement, so it is compared before the finalize.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  std::filesystem::remove_all(root);
}

TEST(QueueProcesses, TwoWritersAtOnceGetDistinctKeysAndLoseNothing) {
  char tmpl[] = "/tmp/qdq_two_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string root = tmpl;
  std::filesystem::create_directories(root + "/C/DATA");
  {
    // This session ends before the forks, so neither child inherits an open queue.
    win16::testing::BootOptions o;
    o.root = root;
    win16::testing::Session s(o);
    HANDLE q;
    ASSERT_EQ(QDqCreate(kPath, &q), 0);
    QDqClose(q);
  }
  constexpr int kEach = 60;
  pid_t writers[2];
  // Both writers start before either is waited for, so their adds can overlap.
  for (pid_t& w : writers)
    w = InChild(
        root,
        [](int) {
          HANDLE q;
          if (QDqOpen(kPath, &q) != 0) _exit(4);
          for (int n = 0; n < kEach; ++n) {
            TestJob j;
            j.SetTitle("concurrent");
            if (QDqJobAdd(q, j.bytes) != 0) _exit(5);
          }
          QDqClose(q);
        },
        -1);
  for (pid_t w : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(w, &status, 0), w);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  {
    win16::testing::BootOptions o;
    o.root = root;
    win16::testing::Session s(o);
    HANDLE q;
    ASSERT_EQ(QDqOpen(kPath, &q), 0);
    std::set<DWORD> keys;
    TestJob j;
    for (int16_t e = QDqJobFirst(q); e == 0; e = QDqJobNext(q))
      if (QDqJobReadCurrent(q, j.bytes) == 0) keys.insert(j.Key());
    // The set folds equal keys, so 120 entries mean that no two of the 2 * 60 jobs share one.
    EXPECT_EQ(keys.size(), size_t(2 * kEach));
    EXPECT_EQ(QDqJobCount(q, QDQ_COUNT_ALL), DWORD(2 * kEach));
    QDqClose(q);
  }
  std::filesystem::remove_all(root);
}

}  // namespace
