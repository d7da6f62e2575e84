// Network paths through the session's share table.
#include <cstring>
#include <vector>

#include "files_fixture.h"
#include "win16/testing.h"

// Adds host folders for drives D and E to the base fixture and maps two shares, DATA to D and APPS
// to C. Drive E stays without a share, so that tests can ask for a drive that has no network name.
class SharesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (std::string* d : {&d_, &e_}) {
      // mkdtemp writes the final name into this array, so it must be writable and start from the
      // pattern again for each drive.
      char tmpl[] = "/tmp/files_share_XXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      *d = tmpl;
    }
    // The base fixture has already booted with its own drives. The second boot must come before
    // SetShares, which refuses a share on a drive that does not exist.
    win16::files::Shutdown();
    ASSERT_TRUE(win16::files::Boot(root_, {{'D', d_}, {'E', e_}}));
    // The second entry differs in case, ends in a backslash and has a small drive letter; all
    // three forms are accepted.
    ASSERT_TRUE(win16::files::SetShares({{"\\\\SERVER\\DATA", 'D'}, {"\\\\server\\Apps\\", 'c'}}));
  }
  void TearDown() override {
    FilesTest::TearDown();
    std::filesystem::remove_all(d_);
    std::filesystem::remove_all(e_);
  }
  std::string d_, e_;
};

TEST_F(SharesTest, NetworkPathsQualifyToTheirDrive) {
  // Eight components of 8 letters and a backslash make 72 characters. With the 14 of the share
  // prefix and 10 of dot components the input has 96, yet the drive path stays under 80. Adding a
  // 12-character file name instead gives 3 + 72 + 12 = 87, which is too long even as a drive path.
  std::string deep = std::string(8, 'A') + "\\";
  for (int i = 0; i < 7; ++i) deep += std::string(8, 'B') + "\\";
  struct Case {
    std::string in;
    int error;
    // Null means that the resulting text is not compared, just the error code.
    const char* out;
  } cases[] = {
      {"\\\\SERVER\\DATA\\X.TXT", 0, "D:\\X.TXT"},
      {"\\\\server\\data\\sub\\..\\x.txt", 0, "D:\\X.TXT"},
      {"\\\\SERVER\\DATA", 0, "D:\\"},
      {"\\\\SERVER\\APPS\\WINDOWS\\WIN.INI", 0, "C:\\WINDOWS\\WIN.INI"},
      {"\\/SERVER/DATA/A/B", 0, "D:\\A\\B"},
      // A network path longer than 80 whose drive path is not.
      {"\\\\SERVER\\DATA\\" + deep.substr(0, 72) + "\\.\\.\\.\\.\\.", 0, nullptr},
      {"\\\\SERVER\\DATA\\" + deep + "XXXXXXXX.TXT", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\SERVER\\DATA\\..\\X.TXT", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\SERVER\\DATA\\A\\..\\..\\APPS", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\SERVER\\OTHER\\X.TXT", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\ELSEWHERE\\DATA\\X.TXT", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\SERVER", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\SERVER\\", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\\\DATA\\X", DOSERR_PATH_NOT_FOUND, nullptr},
      {"\\\\", DOSERR_PATH_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    char out[96] = {};
    // A ".." may not climb above the share's root, so one share cannot be used to reach another.
    EXPECT_EQ(DosFullPath(c.in.c_str(), out, sizeof out), c.error) << c.in;
    if (c.out) {
      EXPECT_STREQ(out, c.out) << c.in;
    }
  }
  // Without a share, a network path lands on no drive.
  EXPECT_EQ(_lopen("\\\\SERVER\\OTHER\\X.TXT", OF_READ), HFILE_ERROR);
  EXPECT_EQ(DosLastError(), DOSERR_PATH_NOT_FOUND);
  // The server name must not end up as a folder on a local drive.
  EXPECT_FALSE(HostExists("SERVER"));
}

TEST_F(SharesTest, FilesOpenAndFindThroughAShare) {
  std::filesystem::create_directories(d_ + "/Reports");
  // The temporary stream closes at the end of the statement, so the 7 bytes are on disk before the
  // open below.
  std::ofstream(d_ + "/Reports/june.txt") << "figures";
  HFILE h = _lopen("\\\\Server\\Data\\REPORTS\\JUNE.TXT", OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  char buf[16] = {};
  EXPECT_EQ(_lread(h, buf, sizeof buf), 7u);
  _lclose(h);
  OFSTRUCT of;
  ASSERT_EQ(OpenFile("\\\\SERVER\\DATA\\REPORTS\\JUNE.TXT", &of, OF_EXIST), 1);
  // OpenFile reports the drive path, not the network path it was given.
  EXPECT_STREQ(of.szPathName, "D:\\REPORTS\\JUNE.TXT");
  DOSFINDDATA f;
  ASSERT_EQ(DosFindFirst("\\\\SERVER\\DATA\\REPORTS\\*.*", 0, &f), 0);
  EXPECT_STREQ(f.name, "JUNE.TXT");
  h = _lcreat("\\\\SERVER\\DATA\\NEW.TXT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(std::filesystem::exists(d_ + "/NEW.TXT"));
}

TEST_F(SharesTest, PathsConvertBothWays) {
  struct Case {
    const char* in;
    const char* out;  // null: no share maps it
  } cases[] = {
      {"\\\\SERVER\\DATA\\A\\B.TXT", "D:\\A\\B.TXT"},
      {"\\\\server\\apps", "C:\\"},
      {"D:\\A\\B.TXT", "\\\\SERVER\\DATA\\A\\B.TXT"},
      {"d:\\", "\\\\SERVER\\DATA\\"},
      {"C:\\WINDOWS", "\\\\SERVER\\APPS\\WINDOWS"},
      {"\\WINDOWS", "\\\\SERVER\\APPS\\WINDOWS"},  // qualified first
      {"\\\\NONE\\X\\Y.TXT", nullptr},
      {"\\\\SERVER", nullptr},
      {"E:\\X.TXT", nullptr},  // a drive that no share maps
      {"Q:\\X.TXT", nullptr},
  };
  for (const Case& c : cases) {
    char out[96];
    // The filler shows whether a failed conversion left the buffer alone.
    memset(out, '#', sizeof out);
    // Returns the length without the null, or 0 on failure. The direction follows from the input:
    // a network path becomes a drive path, and a drive path becomes a network path in capitals.
    int n = DosMapSharePath(c.in, out, sizeof out);
    if (c.out) {
      EXPECT_EQ(n, int(strlen(c.out))) << c.in;
      EXPECT_STREQ(out, c.out) << c.in;
    } else {
      EXPECT_EQ(n, 0) << c.in;
      EXPECT_EQ(out[0], '#') << c.in;
    }
  }
  char small[8];
  memset(small, '#', sizeof small);
  // The result has 21 characters and a null, so it does not fit in 8 bytes and not even a part of
  // it is written.
  EXPECT_EQ(DosMapSharePath("D:\\A\\B.TXT", small, sizeof small), 0);
  EXPECT_EQ(small[0], '#');
}

TEST_F(SharesTest, FreeSpaceOfTheFolderThatHoldsAPath) {
  std::filesystem::create_directories(d_ + "/SUB");
  DOSDISKFREE drive{};
  // Drives count from 1 for A, so 4 is D. Its totals are the reference for the path queries below.
  ASSERT_EQ(DosGetDiskFree(4, &drive), 0);  // D:
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"D:\\SUB\\NEW.DB", 0},  // the file need not exist
      {"D:\\SUB", 0},
      {"D:\\", 0},
      {"\\\\SERVER\\DATA\\SUB\\X.DB", 0},
      {"\\\\server\\data\\X.DB", 0},
      {"\\\\SERVER\\DATA", 0},
      {"D:\\NOSUCH\\X.DB", DOSERR_PATH_NOT_FOUND},
      {"\\\\SERVER\\OTHER\\X.DB", DOSERR_PATH_NOT_FOUND},
      {"\\\\ELSEWHERE\\DATA\\X.DB", DOSERR_PATH_NOT_FOUND},
      {"Q:\\X.DB", DOSERR_INVALID_DRIVE},
      {"", DOSERR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    DOSDISKFREE f{};
    EXPECT_EQ(DosGetPathDiskFree(c.path, &f), c.error) << c.path;
    // The last error agrees with the returned code on success too, where it is 0.
    EXPECT_EQ(DosLastError(), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(f.totalClusters, drive.totalClusters) << c.path;
      EXPECT_EQ(f.bytesPerSector, 512u) << c.path;
      EXPECT_EQ(f.sectorsPerCluster, 64u) << c.path;
      // Free space can change between two queries, so it is held against the total and not against
      // the earlier figure.
      EXPECT_LE(f.freeClusters, f.totalClusters) << c.path;
    }
  }
  // A failed query, then the next one answers again.
  win16::InjectFailure("DosGetPathDiskFree");
  DOSDISKFREE f{};
  EXPECT_EQ(DosGetPathDiskFree("\\\\SERVER\\DATA\\X.DB", &f), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(DosGetPathDiskFree("\\\\SERVER\\DATA\\X.DB", &f), 0);
  win16::InjectFailure("DosGetDiskFree");
  EXPECT_EQ(DosGetDiskFree(4, &f), DOSERR_INVALID_DRIVE);
  EXPECT_EQ(DosGetDiskFree(4, &f), 0);
}

TEST_F(SharesTest, AMalformedShareTableIsRefused) {
  const std::vector<win16::files::Share> bad[] = {
      {{"SERVER\\DATA", 'D'}}, {{"\\\\SERVER", 'D'}},
      {{"\\\\SERVER\\", 'D'}}, {{"\\\\S\\X\\Y", 'D'}},
      {{"\\\\S\\X", 'Q'}},     {{"\\\\S\\X*", 'D'}},
      {{"\\\\\\X", 'D'}},      {{"\\\\OK\\A", 'D'}, {"", 'D'}},
  };
  // The bad entry is the last in each table. The final table starts with a good one, \\OK\A, which
  // must not take effect on its own: a table is accepted whole or not at all.
  for (const auto& shares : bad) {
    EXPECT_FALSE(win16::files::SetShares(shares)) << shares.back().unc;
    char out[96];
    EXPECT_EQ(DosFullPath("\\\\OK\\A", out, sizeof out), DOSERR_PATH_NOT_FOUND);
  }
}

TEST(SharesSession, BootOptionsNameTheShares) {
  win16::testing::BootOptions options;
  // Here the shares come with the session's boot options, with no separate SetShares call.
  options.shares = {{"\\\\HOST\\ROOT", 'C'}};
  win16::testing::Session s(options);
  EXPECT_TRUE(s.Failures().empty());
  char out[96];
  ASSERT_EQ(DosFullPath("\\\\HOST\\ROOT\\WINDOWS", out, sizeof out), 0);
  EXPECT_STREQ(out, "C:\\WINDOWS");
}
