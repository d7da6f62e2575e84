/*
 * Exercises the DOS file calls on paths, folders, drives, finds and the FCB delete against a drive
 * C kept in a host folder. Files are put there from the host side, often with long or dotted
 * names, and the DOS calls must show them under short upper-case names. Relative paths depend on
 * the current directory, so the order of the directory changes within a test matters. Most calls
 * return their DOS error directly, with 0 for success; DosLastError is read where the return value
 * has another meaning.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "files_fixture.h"

TEST_F(FilesTest, FullPathsQualifyAndNormalise) {
  // The relative cases below start from here: ..\a becomes C:\A, while ..\.. would climb above the
  // root and is refused.
  ASSERT_EQ(DosChangeDirectory("\\windows"), 0);
  // An out of nullptr marks a refused path, whose buffer is not looked at. Long parts are cut, not
  // given a numbered alias: longfilename.text becomes LONGFILE.TEX.
  struct Case {
    const char* in;
    int error;
    const char* out;
  } cases[] = {
      {"system\\user.exe", 0, "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
      {"..\\a", 0, "C:\\A"},
      {"\\a\\.\\b\\", 0, "C:\\A\\B"},
      {"c:foo", 0, "C:\\WINDOWS\\FOO"},
      {"C:/x/y", 0, "C:\\X\\Y"},
      {"longfilename.text", 0, "C:\\WINDOWS\\LONGFILE.TEX"},
      {"*.*", 0, "C:\\WINDOWS\\*.*"},
      {"..\\..", DOSERR_PATH_NOT_FOUND, nullptr},
      {"a.b.c", DOSERR_PATH_NOT_FOUND, nullptr},
      {"a|b", DOSERR_PATH_NOT_FOUND, nullptr},
      {"Q:\\x", DOSERR_INVALID_DRIVE, nullptr},
      {"", DOSERR_PATH_NOT_FOUND, nullptr},
  };
  for (const Case& c : cases) {
    char out[96] = {0};
    EXPECT_EQ(DosFullPath(c.in, out, sizeof out), c.error) << c.in;
    if (c.out) {
      EXPECT_STREQ(out, c.out) << c.in;
    }
  }
  // Qualified by the current directory, a path may grow past 80 characters.
  std::string deep = "\\" + std::string(8, 'D');
  for (int i = 0; i < 8; ++i) deep += "\\" + std::string(8, 'D');
  char out[96];
  // Eight parts of 9 characters make 72, and the drive brings the path to 74, which fits.
  EXPECT_EQ(DosFullPath(deep.substr(0, 72).c_str(), out, sizeof out), 0);
  ASSERT_EQ(DosChangeDirectory("\\WINDOWS\\SYSTEM"), 0);
  // The same kind of path, now relative: 17 characters of C:\WINDOWS\SYSTEM, a backslash and 65
  // more make 83. The buffer of 96 would hold that, so the refusal comes from the path limit.
  EXPECT_EQ(DosFullPath(deep.substr(1, 65).c_str(), out, sizeof out), DOSERR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, DirectoriesAndCurrentDrive) {
  // Drives count from 0 here, so 2 is C:. The directory and disk calls count from 1 and take 0 as
  // the current drive, so there C: is 3.
  EXPECT_EQ(DosGetCurrentDrive(), 2);
  EXPECT_EQ(DosSetCurrentDrive(3), -1);
  EXPECT_EQ(DosLastError(), DOSERR_INVALID_DRIVE);
  // Success returns the number of drives, not 0.
  EXPECT_EQ(DosSetCurrentDrive(2), 26);
  char cwd[64];
  ASSERT_EQ(DosGetCurrentDirectory(0, cwd), 0);
  // The root is an empty string, as the answer carries neither drive nor leading backslash.
  EXPECT_STREQ(cwd, "");
  ASSERT_EQ(DosMakeDirectory("C:\\WORK"), 0);
  ASSERT_EQ(DosMakeDirectory("C:\\WORK\\SUB"), 0);
  EXPECT_EQ(DosMakeDirectory("C:\\WORK"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(DosMakeDirectory("C:\\NONE\\SUB"), DOSERR_PATH_NOT_FOUND);
  ASSERT_EQ(DosChangeDirectory("work\\sub"), 0);
  ASSERT_EQ(DosGetCurrentDirectory(3, cwd), 0);
  EXPECT_STREQ(cwd, "WORK\\SUB");
  EXPECT_EQ(DosChangeDirectory("C:\\MISSING"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(DosRemoveDirectory("C:\\WORK\\SUB"), DOSERR_CURRENT_DIRECTORY);
  EXPECT_EQ(DosRemoveDirectory("C:\\WORK"), DOSERR_ACCESS_DENIED);  // not empty
  // Steps out of SUB first, since the current directory cannot be removed.
  ASSERT_EQ(DosChangeDirectory(".."), 0);
  EXPECT_EQ(DosRemoveDirectory("SUB"), 0);
  EXPECT_FALSE(HostExists("WORK/SUB"));

  // Rename moves across folders of one drive and never overwrites.
  Put("WORK/A.TXT", "a");
  Put("B.TXT", "b");
  // The source is relative to C:\WORK, the current directory at this point.
  EXPECT_EQ(DosRenameFile("A.TXT", "\\WINDOWS\\A2.TXT"), 0);
  EXPECT_EQ(Read("WINDOWS/A2.TXT"), "a");
  EXPECT_EQ(DosRenameFile("\\WINDOWS\\A2.TXT", "\\B.TXT"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(DosRenameFile("\\NONE.TXT", "\\C.TXT"), DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(DosRenameFile("\\B.TXT", "\\NODIR\\C.TXT"), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(DosGetFileAttributes("C:\\WORK"), _A_SUBDIR);
  Put(".hidden");
  EXPECT_EQ(DosGetFileAttributes("C:\\HIDDEN~1"), _A_HIDDEN | _A_ARCH);
  // DOS keeps at most 63 characters of current directory.
  std::string deep = "C:", host = c_;
  for (int i = 0; i < 8; ++i) {
    deep += "\\DEEPDIR" + std::to_string(i);
    host += "/DEEPDIR" + std::to_string(i);
  }
  std::filesystem::create_directories(host);
  // Each level adds 9 characters. Seven make 63, or 62 without the leading backslash, and fit;
  // eight make 71 and do not.
  EXPECT_EQ(DosChangeDirectory(deep.substr(0, deep.size() - 9).c_str()), 0);
  EXPECT_EQ(DosChangeDirectory(deep.c_str()), DOSERR_PATH_NOT_FOUND);
  DOSDISKFREE df;
  ASSERT_EQ(DosGetDiskFree(0, &df), 0);
  EXPECT_EQ(df.bytesPerSector, 512u);
  EXPECT_GT(df.totalClusters, 0u);
  EXPECT_LE(df.freeClusters, df.totalClusters);
  EXPECT_EQ(DosGetDiskFree(2, &df), DOSERR_INVALID_DRIVE);  // B:
}

TEST_F(FilesTest, FindFollowsDosPatterns) {
  for (const char* n : {"A.TXT", "B.TXT", "NOEXT", "AB.C", "ABC.TXT", ".dot", "SUB/IN.TXT"}) Put(n);
  // A star stops at the dot, so * alone finds only names without an extension, and A* finds
  // nothing here. The dot entries appear in a subfolder but not in the root, and only when folders
  // are asked for and the pattern fits them.
  struct Case {
    const char* pattern;
    int attributes;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\*.*", 0, {"A.TXT", "AB.C", "ABC.TXT", "B.TXT", "NOEXT"}},
      {"C:\\*.*", _A_SUBDIR, {"A.TXT", "AB.C", "ABC.TXT", "B.TXT", "NOEXT", "SUB", "WINDOWS"}},
      {"C:\\*.*", _A_HIDDEN, {"A.TXT", "AB.C", "ABC.TXT", "B.TXT", "DOT~1", "NOEXT"}},
      {"C:\\*", 0, {"NOEXT"}},
      {"C:\\*.TXT", 0, {"A.TXT", "ABC.TXT", "B.TXT"}},
      {"C:\\?.TXT", 0, {"A.TXT", "B.TXT"}},
      {"C:\\A*.*", 0, {"A.TXT", "AB.C", "ABC.TXT"}},
      {"C:\\a?c.*", 0, {"ABC.TXT"}},
      {"C:\\*.C", 0, {"AB.C"}},
      {"C:\\NOEXT", 0, {"NOEXT"}},
      {"C:\\A*", 0, {}},
      {"C:\\SUB\\*.*", _A_SUBDIR, {".", "..", "IN.TXT"}},
      {"C:\\SUB\\*", _A_SUBDIR, {".", ".."}},
      {"C:\\SUB\\*.TXT", _A_SUBDIR, {"IN.TXT"}},
      {"C:\\SUB\\*.BAK", _A_SUBDIR, {}},
      {"C:\\*.*", _A_VOLID, {"DRIVE_C"}},
  };
  for (const Case& c : cases) {
    DOSFINDDATA f;
    std::vector<std::string> got;
    int e = DosFindFirst(c.pattern, c.attributes, &f);
    if (e == 0) {
      do got.push_back(f.name);
      while (DosFindNext(&f) == 0);
      // A search that runs out ends with this error, which is how the end differs from a failure.
      EXPECT_EQ(DosLastError(), DOSERR_NO_MORE_FILES);
    } else {
      EXPECT_EQ(e, DOSERR_NO_MORE_FILES) << c.pattern;
    }
    EXPECT_EQ(got, c.names) << c.pattern << " " << c.attributes;
  }
  DOSFINDDATA f;
  // A missing folder is a different error from a folder with no match.
  EXPECT_EQ(DosFindFirst("C:\\NODIR\\*.*", 0, &f), DOSERR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FindReportsSizeAttributesAndSessionTime) {
  HFILE h = _lcreat("C:\\SIZED.DAT", 0);
  ASSERT_EQ(_lwrite(h, "12345", 5), 5u);
  _lclose(h);
  DOSFINDDATA f;
  ASSERT_EQ(DosFindFirst("C:\\SIZED.DAT", 0, &f), 0);
  EXPECT_EQ(DWORD(f.size), 5u);
  EXPECT_EQ(int(f.attrib), _A_ARCH);
  DOSDATE d;
  DosGetDate(&d);
  // The date word holds years since 1980 from bit 9, the month from bit 5 and the day below it.
  EXPECT_EQ(WORD(f.wr_date), WORD(((d.year - 1980) << 9) | (d.month << 5) | d.day));
  DOSTIME t;
  DosGetTime(&t);
  EXPECT_EQ(WORD(f.wr_time) >> 11, t.hour);
  DosFindClose(&f);
  // A closed search gives no further names.
  EXPECT_EQ(DosFindNext(&f), DOSERR_NO_MORE_FILES);
}

TEST_F(FilesTest, FcbDeleteTakesMatchingFilesOfTheCurrentDirectory) {
  // The names as DOS shows them, in the order a find returns them; longer.text appears as
  // LONGER~1.TEX.
  const std::vector<std::string> all = {"A.TXT",        "AB.DOC",   "B.TXT",  "DIR.TXT", "HID.TXT",
                                        "LONGER~1.TEX", "OPEN.TXT", "RO.TXT", "SYS.TXT"};
  struct Case {
    int drive;            // the FCB's drive byte
    const char name[12];  // 11 characters, blank-padded
    int answer;
    std::vector<std::string> deleted;
  } cases[] = {
      {0, "A       TXT", 0, {"A.TXT"}},
      {3, "?       TXT", 0, {"A.TXT", "B.TXT"}},
      {0, "????????TXT", 0, {"A.TXT", "B.TXT"}},
      {0, "????????T??", 0, {"A.TXT", "B.TXT", "LONGER~1.TEX"}},
      {0, "LONGER~1TEX", 0, {"LONGER~1.TEX"}},
      {0, "LONGER  TEX", 0xFF, {}},  // the long name itself does not match
      {0, "RO      TXT", 0xFF, {}},
      {0, "HID     TXT", 0xFF, {}},
      {0, "SYS     TXT", 0xFF, {}},
      {0, "OPEN    TXT", 0xFF, {}},
      {0, "DIR     TXT", 0xFF, {}},
      {0, "NONE    TXT", 0xFF, {}},
      {5, "???????????", 0xFF, {}},  // E: is not mapped
  };
  ASSERT_EQ(DosMakeDirectory("C:\\WORK"), 0);
  ASSERT_EQ(DosChangeDirectory("C:\\WORK"), 0);
  for (const Case& c : cases) {
    // The folder is rebuilt for each case, so deletions do not carry over.
    std::filesystem::remove_all(c_ + "/WORK");
    for (const char* n :
         {"A.TXT", "AB.DOC", "B.TXT", "longer.text", "RO.TXT", "HID.TXT", "SYS.TXT", "OPEN.TXT"})
      Put(std::string("WORK/") + n);
    std::filesystem::create_directory(c_ + "/WORK/DIR.TXT");
    ASSERT_EQ(DosSetFileAttributes("RO.TXT", _A_RDONLY), 0);
    ASSERT_EQ(DosSetFileAttributes("HID.TXT", _A_HIDDEN), 0);
    ASSERT_EQ(DosSetFileAttributes("SYS.TXT", _A_SYSTEM), 0);
    // Held open during the delete, which must then leave this file alone.
    HFILE open = _lopen("OPEN.TXT", OF_READ);
    ASSERT_NE(open, HFILE_ERROR);
    // Byte 0 is the drive and bytes 1 to 11 the name; the rest stay zero.
    BYTE fcb[37] = {BYTE(c.drive)};
    // Copies 11 characters, without the literal's NUL: the field has a fixed width.
    memcpy(fcb + 1, c.name, 11);
    EXPECT_EQ(DosFcbDelete(fcb), c.answer) << c.name;
    // Closed before the next round removes the folder from the host.
    _lclose(open);
    std::vector<std::string> left;
    DOSFINDDATA f;
    if (DosFindFirst("*.*", _A_HIDDEN | _A_SYSTEM | _A_SUBDIR, &f) == 0) {
      do left.push_back(f.name);
      while (DosFindNext(&f) == 0);
    }
    // The mask asks for folders, so the dot entries lead the list.
    std::vector<std::string> expected = {".", ".."};
    for (const std::string& n : all)
      if (std::find(c.deleted.begin(), c.deleted.end(), n) == c.deleted.end())
        expected.push_back(n);
    EXPECT_EQ(left, expected) << c.name;
    // No case deletes RO.TXT, so it is there to be reset before the next round clears the folder.
    ASSERT_EQ(DosSetFileAttributes("RO.TXT", _A_NORMAL), 0);
  }
}
