/*
 * Runs the Windows file calls and their Dos* companions against a host folder that plays drive C:,
 * and checks the result, the DOS error left behind and what ended up on the host. Steps inside a
 * test build on each other: open handles, the file position and the OFSTRUCT filled by one call
 * are input to the next. DosLastError is read before a later call can replace it, while
 * DosDeleteFile and DosSetFileAttributes return the code itself.
 */
#include <vector>

#include "files_fixture.h"

// Each row holds the first handle open while the second is tried, and the check runs both ways:
// the second access against the first handle's deny mode, and the first access against the
// second's. In row four the first open denies nothing but writes, so a second open that denies
// writing is refused. In these rows compatibility mode goes only with itself.
TEST_F(FilesTest, SharingModesConflictAsShareDoes) {
  Put("S.DAT", "data");
  struct Case {
    int first, second;
    bool secondOpens;
  } cases[] = {
      {OF_READ | OF_SHARE_EXCLUSIVE, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READ | OF_SHARE_DENY_WRITE, true},
      {OF_READ | OF_SHARE_DENY_WRITE, OF_READWRITE | OF_SHARE_DENY_NONE, false},
      {OF_WRITE | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE, false},
      {OF_READ | OF_SHARE_DENY_READ, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_READ, OF_WRITE | OF_SHARE_DENY_NONE, true},
      {OF_READWRITE | OF_SHARE_DENY_NONE, OF_READWRITE | OF_SHARE_DENY_NONE, true},
      {OF_READWRITE | OF_SHARE_COMPAT, OF_READ | OF_SHARE_COMPAT, true},
      {OF_READ | OF_SHARE_COMPAT, OF_READ | OF_SHARE_DENY_NONE, false},
      {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_COMPAT, false},
  };
  for (const Case& c : cases) {
    HFILE a = _lopen("C:\\S.DAT", c.first);
    ASSERT_NE(a, HFILE_ERROR);
    HFILE b = _lopen("c:\\s.dat", c.second);
    EXPECT_EQ(b != HFILE_ERROR, c.secondOpens) << c.first << " then " << c.second;
    if (b == HFILE_ERROR) {
      EXPECT_EQ(DosLastError(), DOSERR_SHARING_VIOLATION);
    } else {
      // Both handles have to go before the next row, or a leftover would take part in its sharing
      // check.
      _lclose(b);
    }
    _lclose(a);
  }
  // Once closed, the file opens exclusively again; _lcreat respects sharing.
  HFILE a = _lopen("C:\\S.DAT", OF_READ | OF_SHARE_EXCLUSIVE);
  EXPECT_EQ(_lcreat("C:\\S.DAT", 0), HFILE_ERROR);
  EXPECT_EQ(DosDeleteFile("C:\\S.DAT"), DOSERR_SHARING_VIOLATION);
  _lclose(a);
  // The mode sits in bits 4 to 6, where the defined ones run from 0x00 to 0x40. The file is closed
  // by now, so only the mode can be the cause.
  EXPECT_EQ(_lopen("C:\\S.DAT", 0x70), HFILE_ERROR);  // no such sharing mode
  EXPECT_EQ(DosLastError(), DOSERR_INVALID_ACCESS);
}

TEST_F(FilesTest, ReadWriteSeekAndTruncate) {
  HFILE h = _lcreat("C:\\T.DAT", 0);
  ASSERT_EQ(h, 5);  // DOS-like numbers
  EXPECT_EQ(_lwrite(h, "hello world", 11), 11u);
  EXPECT_EQ(_llseek(h, 5, 0), 5);
  // Writing no bytes cuts the file at the position: it had 11 bytes, the seek went to 5, and the
  // seek to the end below now gives 5.
  EXPECT_EQ(_lwrite(h, "", 0), 0u);  // sets the end here
  EXPECT_EQ(_llseek(h, 0, 2), 5);
  EXPECT_EQ(_llseek(h, -2, 1), 3);
  // From 3 this would land at -7, before the start, so it fails.
  EXPECT_EQ(_llseek(h, -10, 1), -1);
  char buf[16] = {0};
  EXPECT_EQ(_llseek(h, 0, 0), 0);
  EXPECT_EQ(_lread(h, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(_hwrite(h, " there", 6), 6);
  EXPECT_EQ(_lclose(h), 0);
  EXPECT_EQ(Read("T.DAT"), "hello there");
  EXPECT_EQ(_lclose(h), HFILE_ERROR);
  EXPECT_EQ(DosLastError(), DOSERR_INVALID_HANDLE);

  // Access modes hold; _lcreat truncates; the lowest free number is reused.
  h = _lopen("C:\\T.DAT", OF_READ);
  HFILE w = _lopen("C:\\T.DAT", OF_WRITE);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(_lwrite(h, "x", 1), UINT(HFILE_ERROR));
  EXPECT_EQ(_lread(w, buf, 1), UINT(HFILE_ERROR));
  EXPECT_EQ(DosLastError(), DOSERR_ACCESS_DENIED);
  _lclose(h);
  EXPECT_EQ(_lopen("C:\\T.DAT", OF_READ), 5);
  _lclose(5);
  _lclose(w);
  h = _lcreat("C:\\T.DAT", 0);
  _lclose(h);
  EXPECT_EQ(Read("T.DAT"), "");
  EXPECT_EQ(_lopen("C:\\MISSING.DAT", OF_READ), HFILE_ERROR);
  EXPECT_EQ(DosLastError(), DOSERR_FILE_NOT_FOUND);
  EXPECT_EQ(_lopen("C:\\NODIR\\X.DAT", OF_READ), HFILE_ERROR);
  EXPECT_EQ(DosLastError(), DOSERR_PATH_NOT_FOUND);
  EXPECT_EQ(_lopen("C:\\WINDOWS", OF_READ), HFILE_ERROR);
}

TEST_F(FilesTest, ReadOnlyFilesRefuseChanges) {
  HFILE h = _lcreat("C:\\RO.DAT", 1);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(_lwrite(h, "ok", 2), 2u);  // the creating handle may still write
  _lclose(h);
  EXPECT_EQ(DosGetFileAttributes("C:\\RO.DAT"), _A_RDONLY | _A_ARCH);
  EXPECT_EQ(_lopen("C:\\RO.DAT", OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(DosLastError(), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_lcreat("C:\\RO.DAT", 0), HFILE_ERROR);
  EXPECT_EQ(DosDeleteFile("C:\\RO.DAT"), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(DosSetFileAttributes("C:\\RO.DAT", _A_NORMAL), 0);
  // The attribute argument is a number for a kind, not a bit mask: 3 yields system alone, not
  // read-only plus hidden.
  h = _lcreat("C:\\SYS.DAT", 3);  // system: kept beside the file, which stays writable
  _lclose(h);
  EXPECT_EQ(DosGetFileAttributes("C:\\SYS.DAT"), _A_SYSTEM | _A_ARCH);
  EXPECT_TRUE(access((c_ + "/SYS.DAT").c_str(), W_OK) == 0);
  EXPECT_EQ(DosDeleteFile("C:\\RO.DAT"), 0);
  EXPECT_FALSE(HostExists("RO.DAT"));
}

TEST_F(FilesTest, OpenFileSearchesAndReportsInOem) {
  Put("WINDOWS/SYSTEM/FIND.DAT", "system");
  Put("WINDOWS/FIND.DAT", "windows");
  Put("WINDOWS/SYSTEM/ONLY.DAT", "system");
  OFSTRUCT of;
  // No folder is given, so the search decides: the file is in both WINDOWS and SYSTEM, and WINDOWS
  // is tried first.
  HFILE h = OpenFile("find.dat", &of, OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\FIND.DAT");
  EXPECT_EQ(size_t(of.cBytes), sizeof(OFSTRUCT));
  EXPECT_EQ(int(of.fFixedDisk), 1);
  _lclose(h);
  EXPECT_EQ(OpenFile("ONLY.DAT", &of, OF_EXIST), 1);
  EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\SYSTEM\\ONLY.DAT");
  // The current directory comes first.
  Put("FIND.DAT", "root");
  EXPECT_EQ(OpenFile("FIND.DAT", &of, OF_EXIST), 1);
  EXPECT_STREQ(of.szPathName, "C:\\FIND.DAT");
  // OF_REOPEN takes the name from the record.
  h = OpenFile(nullptr, &of, OF_REOPEN | OF_READ);
  char buf[8] = {0};
  EXPECT_EQ(_lread(h, buf, 7), 4u);
  EXPECT_STREQ(buf, "root");
  _lclose(h);

  EXPECT_EQ(OpenFile("nope.dat", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(WORD(of.nErrCode), DOSERR_FILE_NOT_FOUND);
  // OF_PARSE only names the file; the name comes back in OEM (ANSI 0xE9 -> 0x82 -> 0x90).
  EXPECT_EQ(OpenFile("sub\\..\\caf\xE9.txt", &of, OF_PARSE), 1);
  EXPECT_STREQ(of.szPathName, "C:\\CAF\x90.TXT");
  EXPECT_FALSE(HostExists("CAF\xC3\x89.TXT"));
  h = OpenFile("C:\\NEW.DAT", &of, OF_CREATE | OF_WRITE);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(HostExists("NEW.DAT"));
  EXPECT_EQ(OpenFile("C:\\NEW.DAT", &of, OF_DELETE), 1);
  EXPECT_FALSE(HostExists("NEW.DAT"));
  EXPECT_EQ(OpenFile("C:\\NEW.DAT", &of, OF_DELETE), HFILE_ERROR);
  EXPECT_EQ(WORD(of.nErrCode), DOSERR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, OpenFileVerifiesTheFileTime) {
  Put("V.DAT", "v");
  OFSTRUCT of;
  ASSERT_EQ(OpenFile("C:\\V.DAT", &of, OF_EXIST), 1);
  // The record keeps the file's date and time from the first call, and OF_VERIFY compares them
  // with the file as it is now.
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_VERIFY | OF_EXIST), 1);
  HFILE h = _lopen("C:\\V.DAT", OF_WRITE);
  // The date packs years since 1980, month and day: 12, 1 and 1 give 1 January 1992, here at
  // midnight, which cannot match the stamp of a file just made.
  ASSERT_EQ(DosSetFileTime(h, WORD((12 << 9) | (1 << 5) | 1), 0), 0);
  _lclose(h);
  EXPECT_EQ(OpenFile(nullptr, &of, OF_REOPEN | OF_VERIFY | OF_EXIST), HFILE_ERROR);
  WORD date = 0, time = 1;
  h = _lopen("C:\\V.DAT", OF_READ);
  EXPECT_EQ(DosGetFileTime(h, &date, &time), 0);
  EXPECT_EQ(date, WORD((12 << 9) | (1 << 5) | 1));
  EXPECT_EQ(time, 0);
  _lclose(h);
}

TEST_F(FilesTest, TemporaryNamesAndSystemFolders) {
  char a[144], b[144];
  // Zero lets the call pick a number and create the file, which is why the second call must come
  // up with another one.
  int n = GetTempFileName(0, "wbe", 0, a);
  EXPECT_NE(n, 0);
  EXPECT_NE(GetTempFileName(0, "wbe", 0, b), n);
  EXPECT_EQ(std::string(a).rfind("C:\\WINDOWS\\TEMP\\~WBE", 0), 0u) << a;
  EXPECT_EQ(std::string(a).substr(strlen(a) - 4), ".TMP");
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(a, &of, OF_EXIST), 1);  // made, so nobody else takes it
  EXPECT_EQ(GetTempFileName(0, "X", 0x1A2B, a), 0x1A2B);
  EXPECT_STREQ(a, "C:\\WINDOWS\\TEMP\\~X1A2B.TMP");
  EXPECT_EQ(OpenFile(a, &of, OF_EXIST), HFILE_ERROR);  // a given number creates nothing
  // A prefix keeps only what a DOS name may hold: it cannot lead into
  // another folder or make a name that no file can have.
  struct Case {
    const char* prefix;
    UINT unique;
    const char* name;  // null: any number, the file is made in TEMP
  } cases[] = {
      {"a\\b", 0x42, "C:\\WINDOWS\\TEMP\\~A0042.TMP"},
      {"x/.", 0x43, "C:\\WINDOWS\\TEMP\\~X0043.TMP"},
      {"...", 0, nullptr},
  };
  // In the first row the b behind the backslash is dropped too, leaving ~A, and 0x42 is padded to
  // 0042. Three dots leave nothing of the prefix, yet a usable name must still come out.
  for (const Case& c : cases) {
    int got = GetTempFileName(0, c.prefix, c.unique, a);
    EXPECT_NE(got, 0) << c.prefix;
    if (c.name) {
      EXPECT_STREQ(a, c.name);
    } else {
      EXPECT_EQ(std::string(a).rfind("C:\\WINDOWS\\TEMP\\~", 0), 0u) << a;
      EXPECT_EQ(OpenFile(a, &of, OF_EXIST), 1) << a;
    }
  }
  EXPECT_EQ(GetTempDrive(0), 'C');

  char dir[32];
  EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), 10u);
  EXPECT_STREQ(dir, "C:\\WINDOWS");
  EXPECT_EQ(GetSystemDirectory(dir, sizeof dir), 17u);
  EXPECT_STREQ(dir, "C:\\WINDOWS\\SYSTEM");
  // On success the length excludes the closing null, 10 here; a buffer that is too small gets 10
  // plus 1 for it.
  EXPECT_EQ(GetWindowsDirectory(dir, 5), 11u);  // the size it needs
}

TEST_F(FilesTest, CreateNewFileOnlyMakesAFreeName) {
  HFILE h = DosCreateNewFile("C:\\FRESH.DAT");
  ASSERT_NE(h, HFILE_ERROR);
  EXPECT_EQ(DosLastError(), 0);
  EXPECT_EQ(_lwrite(h, "made", 4), 4u);
  EXPECT_EQ(_llseek(h, 0, 0), 0);
  char buf[8] = {};
  EXPECT_EQ(_lread(h, buf, sizeof buf), 4u);  // open for reading and writing
  _lclose(h);
  EXPECT_EQ(Read("FRESH.DAT"), "made");
  EXPECT_EQ(DosGetFileAttributes("C:\\FRESH.DAT"), _A_ARCH);
  Put("Long Existing Name.txt", "whole");
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"C:\\FRESH.DAT", DOSERR_FILE_EXISTS}, {"C:\\LONGEX~1.TXT", DOSERR_FILE_EXISTS},
      {"C:\\WINDOWS", DOSERR_FILE_EXISTS},   {"C:\\NODIR\\X.DAT", DOSERR_PATH_NOT_FOUND},
      {"C:\\NUL", DOSERR_ACCESS_DENIED},
  };
  // A name is taken whether it belongs to a file, to the alias of a long name or to a folder; a
  // device name is refused with another code.
  for (const Case& c : cases) {
    EXPECT_EQ(DosCreateNewFile(c.path), HFILE_ERROR) << c.path;
    EXPECT_EQ(DosLastError(), c.error) << c.path;
  }
  EXPECT_EQ(Read("FRESH.DAT"), "made");
  EXPECT_EQ(Read("Long Existing Name.txt"), "whole");
}

TEST_F(FilesTest, ReadsAndSeeksFailWhenInjected) {
  // A large read in pieces: the second piece fails, the ones around it do not.
  std::string data(20480 * 3 + 5, 'x');
  // The letters repeat every 26 bytes, so the pieces start differently: offset 0 with a, 20480
  // with s (20480 mod 26 is 18) and 40960 with k.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
  Put("BIG.DAT", data);
  HFILE h = _lopen("C:\\BIG.DAT", OF_READ);
  ASSERT_NE(h, HFILE_ERROR);
  win16::InjectFailure("_lread", 2);
  std::vector<char> piece(20480);
  EXPECT_EQ(_lread(h, piece.data(), 20480), 20480u);
  EXPECT_EQ(_lread(h, piece.data(), 20480), UINT(HFILE_ERROR));
  EXPECT_EQ(DosLastError(), DOSERR_ACCESS_DENIED);
  EXPECT_EQ(_lread(h, piece.data(), 20480), 20480u);
  EXPECT_EQ(std::string(piece.data(), 4), data.substr(20480, 4));  // the failed piece read nothing
  win16::InjectFailure("_llseek");
  EXPECT_EQ(_llseek(h, 0, 2), -1);
  EXPECT_EQ(DosLastError(), DOSERR_ACCESS_DENIED);
  // Two good pieces make 40960, so neither the failed read nor the failed seek moved the position.
  EXPECT_EQ(_llseek(h, 0, 1), 40960);
  EXPECT_EQ(_llseek(h, 0, 2), LONG(data.size()));
  _lclose(h);
}
