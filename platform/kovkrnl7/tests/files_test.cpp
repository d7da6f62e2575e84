// Create, delete and rename through the session's DOS calls, with the
// injected failures callers test their error paths with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kovkrnl7.h"
#include "win16/faults.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

class KovKrnlFiles : public ::testing::Test {
 protected:
  Session s;
  void Put(const char* dosPath, const char* text = "x") {
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << text;
  }
  bool Exists(const char* dosPath) { return std::filesystem::exists(s.HostPath(dosPath)); }
};

TEST_F(KovKrnlFiles, DeleteAndRename) {
  Put("C:\\OLD.TXT");
  EXPECT_EQ(KovKrnlFileRename("C:\\OLD.TXT", "C:\\NEW.TXT"), 0);
  EXPECT_FALSE(Exists("C:\\OLD.TXT"));
  EXPECT_TRUE(Exists("C:\\NEW.TXT"));
  Put("C:\\OTHER.TXT");
  EXPECT_EQ(KovKrnlFileRename("C:\\OTHER.TXT", "C:\\NEW.TXT"), 5);  // target exists
  EXPECT_EQ(KovKrnlFileDelete("C:\\NEW.TXT"), 0);
  EXPECT_FALSE(Exists("C:\\NEW.TXT"));
  EXPECT_EQ(KovKrnlFileDelete("C:\\NEW.TXT"), 2);
  EXPECT_EQ(KovKrnlFileRename("C:\\NOSUCH.TXT", "C:\\X.TXT"), 2);
}

TEST_F(KovKrnlFiles, AnsiNamesAreConvertedToOem) {
  // e-acute is 0xE9 in ANSI and 0x82 in OEM; the session file of that
  // DOS name is the same file.
  HFILE f = KovKrnlFileCreate("C:\\CAF\xE9.TXT", 0);
  ASSERT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(KovKrnlFileRename("C:\\CAF\xE9.TXT", "C:\\PLAIN.TXT"), 0);
  EXPECT_TRUE(Exists("C:\\PLAIN.TXT"));
}

TEST_F(KovKrnlFiles, InjectedFailuresChangeNothing) {
  Put("C:\\KEEP.TXT", "kept");
  win16::InjectFailure("KovKrnlFileDelete", 1, 1);
  EXPECT_EQ(KovKrnlFileDelete("C:\\KEEP.TXT"), 5);
  EXPECT_TRUE(Exists("C:\\KEEP.TXT"));
  win16::InjectFailure("KovKrnlFileRename", 1, 1);
  EXPECT_EQ(KovKrnlFileRename("C:\\KEEP.TXT", "C:\\MOVED.TXT"), 5);
  EXPECT_TRUE(Exists("C:\\KEEP.TXT"));
  win16::InjectFailure("KovKrnlFileCreate", 1, 1);
  EXPECT_EQ(KovKrnlFileCreate("C:\\NEW.TXT", 0), HFILE_ERROR);
  EXPECT_FALSE(Exists("C:\\NEW.TXT"));
  // Each failure was asked for once: the next calls work.
  HFILE f = KovKrnlFileCreate("C:\\NEW.TXT", 0);
  EXPECT_NE(f, HFILE_ERROR);
  _lclose(f);
  EXPECT_EQ(KovKrnlFileDelete("C:\\KEEP.TXT"), 0);
}

}  // namespace
