// Directories and open files: removing a directory, a file's length and
// the time of its last write as an 8-byte file time, split back into DOS
// date and time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kovkrnl7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

class KovKrnlOpenFiles : public ::testing::Test {
 protected:
  Session s;
  void Put(const char* dosPath, const std::string& text) {
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << text;
  }
  bool Exists(const char* dosPath) { return std::filesystem::exists(s.HostPath(dosPath)); }
};

TEST_F(KovKrnlOpenFiles, LengthLeavesThePositionWhereItWas) {
  Put("C:\\DATA.BIN", std::string(1000, 'x'));
  HFILE f = _lopen("C:\\DATA.BIN", OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  for (LONG at : {0L, 123L, 1000L, 5000L}) {
    ASSERT_EQ(_llseek(f, at, 0), at);
    EXPECT_EQ(KovKrnlFileLength(f), 1000) << at;
    EXPECT_EQ(_llseek(f, 0, 1), at) << at;
  }
  _lclose(f);
  EXPECT_EQ(KovKrnlFileLength(f), -1) << "a closed handle";
}

TEST_F(KovKrnlOpenFiles, TheLastWriteTimeSplitsIntoDosDateAndTime) {
  // Written in the session: the clock's 1994-06-15 09:00:00.
  HFILE f = KovKrnlFileCreate("C:\\NEW.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  _lwrite(f, "text", 4);
  FILETIME ft{1, 1};
  ASSERT_EQ(KovKrnlGetFileDateTime(f, 0, &ft), 0);
  WORD date = 0, time = 0, dosDate = 0, dosTime = 0;
  ASSERT_EQ(DosGetFileTime(f, &dosDate, &dosTime), 0);
  EXPECT_EQ(KovKrnlSplitDateTime(&ft, &date, &time), 0);
  EXPECT_EQ(date, (14 << 9) | (6 << 5) | 15);
  EXPECT_EQ(time, 9 << 11);
  EXPECT_EQ(date, dosDate);
  EXPECT_EQ(time, dosTime);
  EXPECT_EQ(KovKrnlSplitDateTime(&ft, nullptr, &time), 0) << "either output may be left out";
  _lclose(f);

  ft = FILETIME{1, 1};
  EXPECT_EQ(KovKrnlGetFileDateTime(f, 0, &ft), DOSERR_INVALID_HANDLE);
  EXPECT_EQ(ft.dwLowDateTime | ft.dwHighDateTime, 0u);
  // Before 1980: DOS has no such date.
  date = time = 7;
  EXPECT_EQ(KovKrnlSplitDateTime(&ft, &date, &time), -1);
  EXPECT_EQ(date | time, 0);
}

TEST_F(KovKrnlOpenFiles, RemoveDirectory) {
  struct Case {
    const char* path;
    int16_t result;
    bool there;  // afterwards
  } cases[] = {
      {"C:\\EMPTY", 0, false},
      {"C:\\FULL", DOSERR_ACCESS_DENIED, true},
      {"C:\\CURRENT", DOSERR_CURRENT_DIRECTORY, true},
      {"C:\\FILE.TXT", DOSERR_PATH_NOT_FOUND, true},
      {"C:\\NOSUCH", DOSERR_PATH_NOT_FOUND, false},
      {"", DOSERR_PATH_NOT_FOUND, false},
  };
  for (const char* dir : {"C:\\EMPTY", "C:\\FULL", "C:\\CURRENT"})
    ASSERT_EQ(DosMakeDirectory(dir), 0);
  Put("C:\\FULL\\A.TXT", "a");
  Put("C:\\FILE.TXT", "f");
  ASSERT_EQ(DosChangeDirectory("C:\\CURRENT"), 0);
  for (const Case& c : cases) {
    EXPECT_EQ(KovKrnlRemoveDirectory(c.path), c.result) << c.path;
    if (c.path[0]) {
      EXPECT_EQ(Exists(c.path), c.there) << c.path;
    }
  }
  // An ANSI name: e-acute is 0x82 in the OEM name that DOS sees.
  ASSERT_EQ(DosMakeDirectory("C:\\CAF\x82"), 0);
  EXPECT_EQ(KovKrnlRemoveDirectory("C:\\CAF\xE9"), 0);
  EXPECT_EQ(DosGetFileAttributes("C:\\CAF\x82"), -1);
}

}  // namespace
