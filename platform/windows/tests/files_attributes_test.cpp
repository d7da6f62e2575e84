/*
 * Checks how DOS attribute bits are stored for files on the host, and how finds, creates, writes,
 * renames and deletes respect or change them. Tests make files with Put, which takes a path
 * relative to drive C with forward slashes, then set and read the bits through DOS calls on full
 * C: paths. Found and FoundAttributes give the view of a directory search, to set beside
 * DosGetFileAttributes. Reboot restarts the session between setting and reading, so bits that
 * survive it came from storage and not from memory.
 */
#include <vector>

#include "files_fixture.h"

namespace {

// DOS names that a find with `mask` gives for `pattern`.
std::vector<std::string> Found(const char* pattern, int mask) {
  std::vector<std::string> names;
  DOSFINDDATA f;
  // A pattern with no match and a failed search both give an empty list.
  if (DosFindFirst(pattern, mask, &f) == 0) {
    // DosFindFirst has already filled in the first match, so it is stored before the search moves
    // on.
    do names.push_back(f.name);
    while (DosFindNext(&f) == 0);
  }
  return names;
}

// Searches with hidden and system in the mask, as such files would otherwise be missed. Failure is
// -1 because 0 is a real answer, _A_NORMAL.
int FoundAttributes(const char* name) {
  DOSFINDDATA f;
  if (DosFindFirst(name, _A_HIDDEN | _A_SYSTEM, &f) != 0) return -1;
  // The search stops at its first match, so it is closed by hand instead of being run to its end.
  DosFindClose(&f);
  return f.attrib;
}

}  // namespace

TEST_F(FilesTest, AttributesAreKeptAcrossReboots) {
  struct Case {
    const char* name;
    int set;
  } cases[] = {
      {"C:\\NORMAL.DAT", _A_NORMAL},
      {"C:\\HIDDEN.DAT", _A_HIDDEN},
      {"C:\\SYSTEM.DAT", _A_SYSTEM},
      {"C:\\ARCHIVE.DAT", _A_ARCH},
      {"C:\\ALL.DAT", _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH},
      {"C:\\RDONLY.DAT", _A_RDONLY},
  };
  for (const Case& c : cases) {
    // Skips the three characters of the drive and root: C:\NORMAL.DAT becomes NORMAL.DAT.
    Put(std::string(c.name + 3));
    // Setting replaces the whole set. A new file carries the archive bit, so reading back
    // _A_NORMAL proves that the bit was cleared.
    ASSERT_EQ(DosSetFileAttributes(c.name, c.set), 0) << c.name;
    EXPECT_EQ(DosGetFileAttributes(c.name), c.set) << c.name;
    EXPECT_EQ(FoundAttributes(c.name), c.set) << c.name;
  }
  Reboot();
  for (const Case& c : cases) EXPECT_EQ(DosGetFileAttributes(c.name), c.set) << c.name;
  // Folders take hidden and system too; the folder bit itself and a drive's
  // root cannot be set.
  ASSERT_EQ(DosMakeDirectory("C:\\SECRET"), 0);
  ASSERT_EQ(DosSetFileAttributes("C:\\SECRET", _A_HIDDEN), 0);
  // The folder bit is reported along with the bits set, though the caller did not pass it.
  EXPECT_EQ(DosGetFileAttributes("C:\\SECRET"), _A_SUBDIR | _A_HIDDEN);
  EXPECT_EQ(DosSetFileAttributes("C:\\NORMAL.DAT", _A_SUBDIR), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(DosSetFileAttributes("C:\\", _A_HIDDEN), DOSERR_ACCESS_DENIED);
}

TEST_F(FilesTest, FindLeavesOutHiddenAndSystemUnlessAsked) {
  struct File {
    const char* name;
    int attributes;
  } files[] = {{"C:\\N.DAT", _A_ARCH},
               {"C:\\H.DAT", _A_HIDDEN},
               {"C:\\S.DAT", _A_SYSTEM | _A_ARCH},
               {"C:\\HS.DAT", _A_HIDDEN | _A_SYSTEM}};
  for (const File& f : files) {
    Put(std::string(f.name + 3));
    ASSERT_EQ(DosSetFileAttributes(f.name, f.attributes), 0);
  }
  Put(".profile");  // a host dot-file is hidden, whatever is set
  // The call succeeds and clears the archive bit, yet hidden is still reported.
  ASSERT_EQ(DosSetFileAttributes("C:\\PROFIL~1", _A_NORMAL), 0);
  EXPECT_EQ(DosGetFileAttributes("C:\\PROFIL~1"), _A_HIDDEN);
  // A mask adds to the normal files and does not filter them: _A_HIDDEN still gives N.DAT. A file
  // needs each of its hidden and system bits in the mask, so HS.DAT appears only in the last row.
  struct Case {
    int mask;
    std::vector<std::string> names;
  } cases[] = {
      {_A_NORMAL, {"N.DAT"}},
      {_A_ARCH | _A_RDONLY, {"N.DAT"}},
      {_A_HIDDEN, {"H.DAT", "N.DAT"}},
      {_A_SYSTEM, {"N.DAT", "S.DAT"}},
      {_A_HIDDEN | _A_SYSTEM, {"H.DAT", "HS.DAT", "N.DAT", "S.DAT"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found("C:\\*.DAT", c.mask), c.names) << c.mask;
  // The short name of the dot-file has no DAT extension, so the pattern above does not reach it
  // and it is checked by itself.
  EXPECT_EQ(Found("C:\\PROFIL~1", _A_NORMAL), std::vector<std::string>{});
  EXPECT_EQ(Found("C:\\PROFIL~1", _A_HIDDEN), std::vector<std::string>{"PROFIL~1"});
}

TEST_F(FilesTest, CreateSetsTheAttributeItIsGiven) {
  // The argument of _lcreat is a code, not a set of bits: 3 means system, not read-only with
  // hidden. The archive bit comes on top in each case.
  struct Case {
    int attribute;
    int read;
  } cases[] = {
      {0, _A_ARCH}, {1, _A_RDONLY | _A_ARCH}, {2, _A_HIDDEN | _A_ARCH}, {3, _A_SYSTEM | _A_ARCH}};
  for (const Case& c : cases) {
    std::string name = "C:\\MADE" + std::to_string(c.attribute) + ".DAT";
    HFILE h = _lcreat(name.c_str(), c.attribute);
    ASSERT_NE(h, HFILE_ERROR);
    // This holds for code 1 too: the handle that created a read-only file may still write to it.
    EXPECT_EQ(_lwrite(h, "data", 4), 4u);
    _lclose(h);
    EXPECT_EQ(DosGetFileAttributes(name.c_str()), c.read) << c.attribute;
  }
  // Created again over a hidden file, it is a normal one.
  HFILE h = _lcreat("C:\\MADE2.DAT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_EQ(DosGetFileAttributes("C:\\MADE2.DAT"), _A_ARCH);
}

TEST_F(FilesTest, AWriteSetsTheArchiveBitAgain) {
  Put("BACKED.DAT", "old");
  Put("HIDDEN.DAT", "old");
  // A new file already has the archive bit, so it must be cleared before a write can be seen to
  // set it.
  ASSERT_EQ(DosSetFileAttributes("C:\\BACKED.DAT", _A_NORMAL), 0);
  ASSERT_EQ(DosSetFileAttributes("C:\\HIDDEN.DAT", _A_HIDDEN), 0);
  // Reading leaves the bit as it is.
  HFILE h = _lopen("C:\\BACKED.DAT", OF_READ);
  char buf[4];
  // The buffer holds 4 bytes but the file only 3, and the count is what was read.
  EXPECT_EQ(_lread(h, buf, sizeof buf), 3u);
  _lclose(h);
  EXPECT_EQ(DosGetFileAttributes("C:\\BACKED.DAT"), _A_NORMAL);
  for (const char* name : {"C:\\BACKED.DAT", "C:\\HIDDEN.DAT"}) {
    h = _lopen(name, OF_READWRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "new", 3), 3u);
    _lclose(h);
  }
  EXPECT_EQ(DosGetFileAttributes("C:\\BACKED.DAT"), _A_ARCH);
  // The write adds the archive bit and leaves hidden in place.
  EXPECT_EQ(DosGetFileAttributes("C:\\HIDDEN.DAT"), _A_HIDDEN | _A_ARCH);
  // A profile written through the session is a write too.
  Put("WINDOWS/APP.INI", "[a]\r\n");
  ASSERT_EQ(DosSetFileAttributes("C:\\WINDOWS\\APP.INI", _A_NORMAL), 0);
  // A profile name without a path is looked for in the Windows directory, which is where the file
  // was put.
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "v", "APP.INI"));
  EXPECT_EQ(DosGetFileAttributes("C:\\WINDOWS\\APP.INI"), _A_ARCH);
}

TEST_F(FilesTest, RenameKeepsAttributesAndDeleteDropsThem) {
  Put("OLD.DAT");
  Put("DIR/INNER.DAT");
  ASSERT_EQ(DosSetFileAttributes("C:\\OLD.DAT", _A_HIDDEN | _A_SYSTEM), 0);
  // This file is not renamed itself; its folder is, so its bits have to follow the changed path.
  ASSERT_EQ(DosSetFileAttributes("C:\\DIR\\INNER.DAT", _A_HIDDEN), 0);
  ASSERT_EQ(DosMakeDirectory("C:\\OTHER"), 0);
  ASSERT_EQ(DosRenameFile("C:\\OLD.DAT", "C:\\OTHER\\NEW.DAT"), 0);
  ASSERT_EQ(DosRenameFile("C:\\DIR", "C:\\MOVED"), 0);
  // Restarting here shows that the renames reached the stored attributes too.
  Reboot();
  EXPECT_EQ(DosGetFileAttributes("C:\\OTHER\\NEW.DAT"), _A_HIDDEN | _A_SYSTEM);
  EXPECT_EQ(DosGetFileAttributes("C:\\MOVED\\INNER.DAT"), _A_HIDDEN);
  // The old names are free: files made there later are normal.
  Put("OLD.DAT");
  Put("DIR/INNER.DAT");
  EXPECT_EQ(DosGetFileAttributes("C:\\OLD.DAT"), _A_ARCH);
  EXPECT_EQ(DosGetFileAttributes("C:\\DIR\\INNER.DAT"), _A_ARCH);
  ASSERT_EQ(DosDeleteFile("C:\\OTHER\\NEW.DAT"), 0);
  Put("OTHER/NEW.DAT");
  EXPECT_EQ(DosGetFileAttributes("C:\\OTHER\\NEW.DAT"), _A_ARCH);
}

TEST_F(FilesTest, AHostileAttributeTableIsReadWithCare) {
  Put("GOOD.DAT");
  Put("BITS.DAT");
  // The session is down while the table is written, so the Boot that follows has to read these
  // rows.
  win16::files::Shutdown();
  // Each full row holds a drive, a path and the bits, split by tabs. The one good row for an
  // existing file is 06, that is 02 hidden plus 04 system; it stands among bad rows to show that
  // they do not stop the reading.
  std::ofstream(root_ + "/attributes.tsv") << "C\t../outside.dat\t02\n"
                                              "C\t\t02\n"
                                              "Q\tGOOD.DAT\t02\n"
                                              "C\tBITS.DAT\tzz\n"
                                              "C\tGONE.DAT\t02\n"
                                              "C\tGOOD.DAT\t06\n"
                                              "garbage\n";
  ASSERT_TRUE(win16::files::Boot(root_, {}));
  EXPECT_EQ(DosGetFileAttributes("C:\\GOOD.DAT"), _A_HIDDEN | _A_SYSTEM);
  // Bits that cannot be read leave the file with its default.
  EXPECT_EQ(DosGetFileAttributes("C:\\BITS.DAT"), _A_ARCH);
  // A name deleted while the session was down does not pass its bits on.
  Put("GONE.DAT");
  EXPECT_EQ(DosGetFileAttributes("C:\\GONE.DAT"), _A_ARCH);
}
