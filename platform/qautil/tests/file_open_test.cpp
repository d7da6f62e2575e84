// QAUTIL's shared open: the runtime's open flags against existing and
// missing files, the permission of a new file, and the sharing modes
// against a second open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qautil.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

constexpr const char* kPath = "C:\\DATA\\SITES.DB";

class FileOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(s.HostPath("C:\\DATA"));
    host = s.HostPath(kPath);
  }
  void Put(const std::string& bytes) { std::ofstream(host, std::ios::binary) << bytes; }
  std::string Bytes() const {
    std::ifstream in(host, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
  }
  Session s;
  std::string host;
};

TEST_F(FileOpenTest, OpenFlagsAgainstExistingAndMissingFiles) {
  struct Case {
    WORD mode;
    bool exists;
    bool opens;
    const char* after;  // the file's bytes after writing "NEW" and closing; null: no file
  } cases[] = {
      // read and write, binary: only an existing file, kept
      {0x8002, true, true, "NEW-DATA-OLD"},
      {0x8002, false, false, nullptr},
      // create and truncate
      {0x8302, true, true, "NEW"},
      {0x8302, false, true, "NEW"},
      // create exclusively: refused for an existing file, which stays
      {0x8502, true, false, "OLD-DATA-OLD"},
      {0x8502, false, true, "NEW"},
      // create without truncating keeps what is there
      {0x0102, true, true, "NEW-DATA-OLD"},
      {0x0102, false, true, "NEW"},
      // truncate without create needs the file
      {0x0202, true, true, "NEW"},
      {0x0202, false, false, nullptr},
      // append: positioned at the end
      {0x0009, true, true, "OLD-DATA-OLDNEW"},
      // write only, text mode
      {0x4001, true, true, "NEW-DATA-OLD"},
      // access 3 does not exist
      {0x8003, true, false, "OLD-DATA-OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mode << (c.exists ? " existing" : " missing"));
    fs::remove(host);
    if (c.exists) Put("OLD-DATA-OLD");
    HFILE f = QAutilFileOpenShared(kPath, c.mode, 0x10, 0x0180);
    EXPECT_EQ(f != HFILE_ERROR, c.opens);
    if (f != HFILE_ERROR) {
      EXPECT_EQ(_lwrite(f, "NEW", 3), 3u);
      _lclose(f);
    }
    EXPECT_EQ(fs::exists(host), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(Bytes(), c.after);
    }
  }
}

TEST_F(FileOpenTest, ReadOnlyAccessCannotWrite) {
  Put("OLD");
  HFILE f = QAutilFileOpenShared(kPath, 0x8000, 0x40, 0x0180);
  ASSERT_NE(f, HFILE_ERROR);
  char buf[8] = "";
  EXPECT_EQ(_lread(f, buf, sizeof buf), 3u);
  EXPECT_EQ(_lwrite(f, "X", 1), UINT(HFILE_ERROR));
  _lclose(f);
  EXPECT_EQ(Bytes(), "OLD");
}

TEST_F(FileOpenTest, AFileCreatedWithoutWritePermissionIsReadOnlyAfterwards) {
  for (WORD mode : {WORD(0x8302), WORD(0x8502)}) {
    SCOPED_TRACE(mode);
    fs::remove(host);
    HFILE f = QAutilFileOpenShared(kPath, mode, 0x10, 0x0100);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "NEW", 3), 3u);  // this open still writes
    _lclose(f);
    EXPECT_EQ(Bytes(), "NEW");
    EXPECT_TRUE(DosGetFileAttributes("C:\\DATA\\SITES.DB") & _A_RDONLY);
    EXPECT_EQ(QAutilFileOpenShared(kPath, 0x8002, 0x40, 0x0180), HFILE_ERROR);
    HFILE r = QAutilFileOpenShared(kPath, 0x8000, 0x40, 0x0180);
    EXPECT_NE(r, HFILE_ERROR);
    _lclose(r);
    DosSetFileAttributes("C:\\DATA\\SITES.DB", 0);
  }
  // A file that was there keeps its attributes.
  HFILE f = QAutilFileOpenShared(kPath, 0x8302, 0x10, 0x0100);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_FALSE(DosGetFileAttributes("C:\\DATA\\SITES.DB") & _A_RDONLY);
}

TEST_F(FileOpenTest, SharingModesAgainstASecondOpen) {
  struct Case {
    WORD firstShare;
    WORD secondMode;
    WORD secondShare;
    bool allowed;
  } cases[] = {
      {0x10, 0x8000, 0x40, false},                               // exclusive: no other open at all
      {0x10, 0x8002, 0x10, false}, {0x20, 0x8000, 0x40, true},   // deny write: readers come in
      {0x20, 0x8002, 0x40, false}, {0x30, 0x8000, 0x40, false},  // deny read: writers come in
      {0x30, 0x8001, 0x40, true},  {0x40, 0x8002, 0x40, true},   // deny none
      {0x40, 0x8002, 0x20, false},  // but the second denies the first's writing
      {0x40, 0x8302, 0x40, true},   // a truncating open is a writer like others
      {0x20, 0x8302, 0x40, false},
  };
  Put("DATA");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.firstShare << " then " << c.secondMode << "/" << c.secondShare);
    HFILE first = QAutilFileOpenShared(kPath, 0x8002, c.firstShare, 0x0180);
    ASSERT_NE(first, HFILE_ERROR);
    HFILE second = QAutilFileOpenShared(kPath, c.secondMode, c.secondShare, 0x0180);
    EXPECT_EQ(second != HFILE_ERROR, c.allowed);
    if (second != HFILE_ERROR) _lclose(second);
    _lclose(first);
    Put("DATA");
  }
}

TEST_F(FileOpenTest, ATruncationThatFailsIsAFailedOpen) {
  Put("OLD-DATA");
  win16::InjectFailure("_lwrite");
  EXPECT_EQ(QAutilFileOpenShared(kPath, 0x8302, 0x10, 0x0180), HFILE_ERROR);
  EXPECT_EQ(Bytes(), "OLD-DATA");
  // The handle was closed: an exclusive open gets in.
  HFILE f = QAutilFileOpenShared(kPath, 0x8002, 0x10, 0x0180);
  EXPECT_NE(f, HFILE_ERROR);
  _lclose(f);
}

TEST_F(FileOpenTest, BadArgumentsAreRefused) {
  Put("DATA");
  EXPECT_EQ(QAutilFileOpenShared(nullptr, 0x8002, 0x40, 0x0180), HFILE_ERROR);
  EXPECT_EQ(QAutilFileOpenShared("", 0x8302, 0x40, 0x0180), HFILE_ERROR);
  EXPECT_EQ(QAutilFileOpenShared(kPath, 0x8002, 0x50, 0x0180), HFILE_ERROR);
  EXPECT_EQ(QAutilFileOpenShared(kPath, 0x8002, 0x41, 0x0180), HFILE_ERROR);  // not a share bit
  EXPECT_EQ(QAutilFileOpenShared("C:\\NOWHERE\\NEW.DB", 0x8302, 0x40, 0x0180), HFILE_ERROR);
  EXPECT_EQ(Bytes(), "DATA");
}

}  // namespace
