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

TEST_F(KovKrnlFiles, AttributesOfFilesAndFolders) {
  Put("C:\\PLAIN.TXT");
  Put("C:\\LOCKED.TXT");
  ASSERT_EQ(DosSetFileAttributes("C:\\LOCKED.TXT", _A_RDONLY), 0);
  EXPECT_EQ(KovKrnlGetFileAttributes("C:\\PLAIN.TXT") & _A_RDONLY, 0);
  EXPECT_NE(KovKrnlGetFileAttributes("C:\\LOCKED.TXT") & _A_RDONLY, 0);
  EXPECT_NE(KovKrnlGetFileAttributes("C:\\WINDOWS") & _A_SUBDIR, 0);
  EXPECT_EQ(KovKrnlGetFileAttributes("C:\\NOSUCH.TXT"), -1);
  EXPECT_EQ(KovKrnlGetFileAttributes("Q:\\ANY.TXT"), -1);
  EXPECT_EQ(KovKrnlGetFileAttributes(""), -1);
  EXPECT_EQ(KovKrnlGetFileAttributes(nullptr), -1);
  // The name is ANSI: e-acute (0xE9) names the OEM file 0x82.
  Put("C:\\CAF\x82.TXT");
  EXPECT_NE(KovKrnlGetFileAttributes("C:\\CAF\xE9.TXT"), -1);
}

TEST_F(KovKrnlFiles, ValidPaths) {
  std::filesystem::create_directories(s.HostPath("C:\\DATA"));
  Put("C:\\DATA\\OLD.TXT");
  ASSERT_EQ(KovKrnlSetCurrentDrive(2), 0);
  ASSERT_EQ(KovKrnlSetCurrentDirectory("C:\\DATA"), 0);
  struct Case {
    const char* path;
    int16_t valid;
  } cases[] = {
      {"C:\\DATA\\NEW.TXT", 1},
      {"C:\\DATA\\OLD.TXT", 1},  // an existing file may be replaced
      {"c:\\data\\new.txt", 1},
      {"C:\\NEW", 1},
      {"C:\\README.", 1},
      {"NEW.TXT", 1},  // against the current directory
      {"..\\TOP.TXT", 1},
      {"C:\\DATA\\.\\NEW.TXT", 1},
      {"C:\\DATA\\\xE9T\xE9.TXT", 1},   // bytes from 0x80 are letters
      {"C:\\NOSUCH\\NEW.TXT", 0},       // the folder does not exist
      {"C:\\DATA\\OLD.TXT\\X.TXT", 0},  // a file is no folder
      {"C:\\DATA", 0},                  // a folder is no file name
      {"C:\\DATA\\", 0},
      {"C:\\", 0},
      {"C:", 0},
      {"Q:\\NEW.TXT", 0},  // no such drive
      {"1:\\NEW.TXT", 0},
      {"C:\\DATA\\*.TXT", 0},
      {"C:\\DATA\\A?.TXT", 0},
      {"C:\\DATA\\TOOLONGNAME.TXT", 0},
      {"C:\\DATA\\NEW.TEXT", 0},
      {"C:\\DATA\\TWO.DOTS.TXT", 0},
      {"C:\\DATA\\.TXT", 0},
      {"C:\\DATA\\MY FILE.TXT", 0},
      {"C:\\DATA\\A+B.TXT", 0},
      {"C:\\DATA\\A|B", 0},
      {"C:\\DATA\\A\x01.TXT", 0},
      {"C:\\..\\NEW.TXT", 0},  // above the root
      {"C:\\DATA\\..", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KovKrnlIsValidPath(c.path), c.valid) << c.path;
  // 80 characters fully qualified is the limit.
  std::string dir = "C:\\DATA";
  for (int i = 0; i < 8; ++i) {
    dir += "\\DEEPDIR" + std::to_string(i % 10);
    std::filesystem::create_directories(s.HostPath(dir));
  }
  // C:\DATA and eight 9-character levels: 79 characters, no room for "\X".
  ASSERT_EQ(dir.size(), 79u);
  EXPECT_EQ(KovKrnlIsValidPath((dir.substr(0, dir.size() - 9) + "\\X").c_str()), 1);
  EXPECT_EQ(KovKrnlIsValidPath((dir + "\\X").c_str()), 0);
  EXPECT_EQ(KovKrnlIsValidPath(nullptr), 0);
}

}  // namespace
