/*
 * Checks how DOS names and host names turn into each other on a mapped drive, and that paths
 * leading out of it are refused. DosToHostPath gives an empty string for a refused path.
 * HostToDosPath hands out an 8.3 alias for a host name that is no DOS name, and aliases.tsv in the
 * session root keeps it, so the order in which names are asked for matters. Encodings differ by
 * call: _lcreat and HostPathOfDosPath take ANSI, DosToHostPath, DosMakeDirectory and find results
 * use OEM, and the host has UTF-8.
 */
#include <fcntl.h>

#include <vector>

#include "files_fixture.h"

using win16::files::DosToHostPath;
using win16::files::HostToDosPath;

TEST_F(FilesTest, PathsThatLeaveTheDriveAreRefused) {
  // OUT leads outside the drive and must be refused, LINK ends inside it and must work, so a link
  // is judged by its target.
  std::filesystem::create_symlink("/tmp", c_ + "/OUT");
  std::filesystem::create_directory(c_ + "/IN");
  std::filesystem::create_symlink(c_ + "/IN", c_ + "/LINK");
  // 3 characters for the drive and root, 73 letters, 1 inserted backslash and 4 for .TXT make 81,
  // one above the limit; the last row cuts the path to 80, which passes.
  std::string longPath = "C:\\" + std::string(73, 'A').insert(8, "\\") + ".TXT";  // 81
  // The length is needed to carry the null byte; without it the string would stop at C:\A, a valid
  // path.
  std::string nul("C:\\A\0B", 6);
  struct Case {
    std::string dos;
    bool ok;
  } cases[] = {
      {"C:\\..\\x", false},
      {"C:..\\..", false},
      {"\\..\\..", false},
      {"C:\\IN\\..\\..", false},
      {"/etc/passwd", false},
      {"C:\\OUT\\passwd", false},
      {longPath, false},
      {nul, false},
      {"Q:\\X", false},
      {"C:\\NUL", false},
      {"C:\\IN\\LPT1.TXT", false},
      {"C:\\LINK\\X", true},
      {"C:\\IN\\..\\IN", true},
      {longPath.substr(0, 80), true},
  };
  for (const Case& c : cases) {
    std::string host = DosToHostPath(c.dos);
    EXPECT_EQ(!host.empty(), c.ok) << c.dos << " -> " << host;
    if (!host.empty()) {
      EXPECT_EQ(host.rfind(c_, 0), 0u) << host;
    }
  }
  // Neither the file calls nor a find go through the outside link.
  EXPECT_EQ(_lopen("C:\\OUT\\HOSTS", OF_READ), HFILE_ERROR);
  DOSFINDDATA f;
  ASSERT_EQ(DosFindFirst("C:\\*.*", _A_SUBDIR, &f), 0);
  std::vector<std::string> seen;
  do seen.push_back(f.name);
  while (DosFindNext(&f) == 0);
  // OUT is left out of the listing as well, while LINK stays; WINDOWS comes from Boot.
  EXPECT_EQ(seen, (std::vector<std::string>{"IN", "LINK", "WINDOWS"}));
}

TEST_F(FilesTest, HostNamesGetDosNamesOrAliases) {
  struct Case {
    const char* host;
    const char* dos;  // OEM
  } cases[] = {
      {"readme.txt", "README.TXT"},
      {"longfilename.txt", "LONGFI~1.TXT"},
      {"CON", "CON~1"},
      {"lpt1.doc", "LPT1~1.DOC"},
      {"a+b.txt", "A_B~1.TXT"},
      {"two dots.tar.gz", "TWODOT~1.GZ"},
      {"MIXED.TXT", "MIXED.TXT"},
      {"Mixed.TXT", "MIXED~1.TXT"},
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},            // e-acute: DOS capital 0x90
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"},  // outside cp437
      {".profile", "PROFIL~1"},
  };
  // All files exist before the first name is asked for, because siblings count: Mixed.TXT cannot
  // be MIXED.TXT, which another file holds, and gets MIXED~1.TXT.
  for (const Case& c : cases) Put(c.host);
  for (const Case& c : cases) {
    std::string dos = std::string("C:\\") + c.dos;
    // An alias takes up to six characters without spaces or inner dots, then ~1, then at most
    // three characters of the last suffix: two dots.tar.gz gives TWODOT~1.GZ. CON and lpt1.doc
    // need one because their plain names mean devices.
    EXPECT_EQ(HostToDosPath(c_ + "/" + c.host), dos) << c.host;
    EXPECT_EQ(DosToHostPath(dos), c_ + "/" + c.host) << c.host;
  }
  // Lower case in a DOS path resolves as DOS does.
  EXPECT_EQ(DosToHostPath("c:\\longfi~1.txt"), c_ + "/longfilename.txt");
  // Only DOS names resolve: the long name is just a (truncated) new name.
  EXPECT_EQ(DosToHostPath("C:\\longfilename.txt"), c_ + "/LONGFILE.TXT");
}

TEST_F(FilesTest, AliasesStayAcrossRestartsAndNewSiblings) {
  Put("Program Files/longfilex.txt");
  std::string first = HostToDosPath(c_ + "/Program Files/longfilex.txt");
  EXPECT_EQ(first, "C:\\PROGRA~1\\LONGFI~1.TXT");
  // A sibling that sorts first must not take the alias over.
  Put("Program Files/longfilea.txt");
  // Numbering by sort order would give longfilea ~1 and move longfilex to ~2, breaking DOS paths
  // that a program has stored.
  EXPECT_EQ(HostToDosPath(c_ + "/Program Files/longfilea.txt"), "C:\\PROGRA~1\\LONGFI~2.TXT");
  Reboot();
  EXPECT_EQ(HostToDosPath(c_ + "/Program Files/longfilex.txt"), first);
  EXPECT_EQ(DosToHostPath("C:\\PROGRA~1\\LONGFI~2.TXT"), c_ + "/Program Files/longfilea.txt");
  EXPECT_NE(Read("../aliases.tsv").find("longfilex.txt"), std::string::npos);
}

TEST_F(FilesTest, SaveThroughTemporaryFileKeepsTheLongName) {
  Put("Long Report.txt", "old");
  ASSERT_EQ(HostToDosPath(c_ + "/Long Report.txt"), "C:\\LONGRE~1.TXT");
  HFILE h = _lcreat("C:\\REPORT.$$$", 0);
  ASSERT_NE(h, HFILE_ERROR);
  ASSERT_EQ(_lwrite(h, "new", 3), 3u);
  _lclose(h);
  ASSERT_EQ(DosDeleteFile("C:\\LONGRE~1.TXT"), 0);
  // This is how a program saves through a temporary file: write it, delete the old file, rename.
  // The alias outlives the delete, so the rename target LONGRE~1.TXT still means Long Report.txt.
  ASSERT_EQ(DosRenameFile("C:\\REPORT.$$$", "C:\\LONGRE~1.TXT"), 0);
  EXPECT_EQ(Read("Long Report.txt"), "new");
  EXPECT_FALSE(HostExists("LONGRE~1.TXT"));
  EXPECT_FALSE(HostExists("REPORT.$$$"));
}

TEST_F(FilesTest, DosAndAnsiNamesLandAsUtf8OnTheHost) {
  // ANSI 0xC9 is E-acute; OEM 0x8E is A-diaeresis.
  HFILE h = _lcreat("C:\\CAF\xC9.TXT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(HostExists("CAF\xC3\x89.TXT"));
  ASSERT_EQ(DosMakeDirectory("C:\\\x8E"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(c_ + "/\xC3\x84"));
  DOSFINDDATA f;
  // The ? stands for one OEM byte, 0x90, though the host name has two bytes there.
  ASSERT_EQ(DosFindFirst("C:\\CAF?.TXT", 0, &f), 0);
  EXPECT_STREQ(f.name, "CAF\x90.TXT");
}

TEST_F(FilesTest, ExtraDrivesMapBothWays) {
  char tmpl[] = "/tmp/files_d_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string d = tmpl;
  std::filesystem::create_directories(d + "/Shared Data");
  win16::files::Shutdown();
  ASSERT_TRUE(win16::files::Boot(root_, {{'D', d}}));
  EXPECT_EQ(HostToDosPath(d + "/Shared Data/new file.txt"), "D:\\SHARED~1\\NEWFIL~1.TXT");
  // The alias handed out for a file that did not exist yet is the one it gets.
  HFILE h = _lcreat("D:\\SHARED~1\\NEWFIL~1.TXT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  EXPECT_TRUE(std::filesystem::exists(d + "/Shared Data/new file.txt"));
  // Drive numbers count from 0 for A:, so 3 is D: and 4 is E:, which is not mapped.
  EXPECT_EQ(GetDriveType(3), UINT(DRIVE_FIXED));
  EXPECT_EQ(GetDriveType(4), 0u);
  EXPECT_EQ(HostToDosPath("/usr/bin/env"), "");
  EXPECT_EQ(HostToDosPath(c_ + "/WINDOWS/../WINDOWS/SYSTEM"), "C:\\WINDOWS\\SYSTEM");
  std::filesystem::remove_all(d);
}

TEST_F(FilesTest, AHostileAliasTableCannotLeadOutOfTheDrive) {
  win16::files::Shutdown();
  // A line holds drive, folder on the drive, DOS name and host name, parted by tabs. Of the names
  // checked below only the one in WINDOWS comes from the table: EVIL.TXT points through ../.. and
  // lower.txt is not in DOS capitals, so both resolve as plain new names.
  std::ofstream(root_ + "/aliases.tsv") << "C\t\tEVIL.TXT\t../../outside.txt\n"
                                           "C\t\tBAD\\NAME\tbad.txt\n"
                                           "C\t\tlower.txt\tlower-case alias.txt\n"
                                           "C\tWINDOWS\tGOOD~1.TXT\tgood long name.txt\n"
                                           "garbage line\n";
  ASSERT_TRUE(win16::files::Boot(root_, {}));
  EXPECT_EQ(DosToHostPath("C:\\EVIL.TXT"), c_ + "/EVIL.TXT");
  EXPECT_EQ(DosToHostPath("C:\\LOWER.TXT"), c_ + "/LOWER.TXT");
  EXPECT_EQ(DosToHostPath("C:\\WINDOWS\\GOOD~1.TXT"), c_ + "/WINDOWS/good long name.txt");
}

TEST_F(FilesTest, AnAliasLineCannotShadowARealName) {
  Put("FOO.TXT", "real foo");
  Put("something-long.txt", "long one");
  Put("real~1.txt", "real tilde");
  Put("long real.txt", "long two");
  win16::files::Shutdown();
  // The first two lines claim names that real files hold: real~1.txt needs no alias, since it is
  // REAL~1.TXT already. In the third the base SOMETH~01 has nine characters, one too many for DOS,
  // and the file is reached as SOMETH~1.TXT instead.
  std::ofstream(root_ + "/aliases.tsv") << "C\t\tFOO.TXT\tsomething-long.txt\n"
                                           "C\t\tREAL~1.TXT\tlong real.txt\n"
                                           "C\t\tSOMETH~01.TXT\tsomething-long.txt\n";
  ASSERT_TRUE(win16::files::Boot(root_, {}));
  struct Case {
    const char* dos;
    const char* data;
  } cases[] = {
      {"C:\\FOO.TXT", "real foo"},
      {"C:\\REAL~1.TXT", "real tilde"},
      {"C:\\SOMETH~1.TXT", "long one"},
      {"C:\\LONGRE~1.TXT", "long two"},
  };
  for (const Case& c : cases) {
    HFILE h = _lopen(c.dos, OF_READ);
    ASSERT_NE(h, HFILE_ERROR) << c.dos;
    char buf[32] = {};
    _lread(h, buf, sizeof buf - 1);
    _lclose(h);
    EXPECT_STREQ(buf, c.data) << c.dos;
  }
  // The dropped lines are gone from the table for good.
  Reboot();
  std::string table = Read("../aliases.tsv");
  EXPECT_EQ(table.find("FOO.TXT"), std::string::npos);
  EXPECT_EQ(table.find("REAL~1.TXT"), std::string::npos);
  EXPECT_EQ(DosToHostPath("C:\\SOMETH~1.TXT"), c_ + "/something-long.txt");
}

TEST_F(FilesTest, TheNameCacheSeesEveryChange) {
  // A folder changed just now, and one whose host time is long past: a
  // change from outside shows in both.
  for (const char* dir : {"NEW", "OLD"}) {
    Put(std::string(dir) + "/first.txt");
    if (std::string(dir) == "OLD") {
      struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      // Set after Put, because creating a file in the folder would renew its time.
      ASSERT_EQ(utimensat(AT_FDCWD, (c_ + "/OLD").c_str(), old, 0), 0);
    }
    std::string d = std::string("C:\\") + dir + "\\";
    // These two lookups give the cache a hit and a miss to remember, which the host changes below
    // then make wrong.
    EXPECT_EQ(DosGetFileAttributes((d + "FIRST.TXT").c_str()), _A_ARCH);
    EXPECT_EQ(DosGetFileAttributes((d + "SECOND.TXT").c_str()), -1);
    Put(std::string(dir) + "/second.txt");
    Put(std::string(dir) + "/a long name.txt");
    std::filesystem::remove(c_ + "/" + dir + "/first.txt");
    EXPECT_EQ(DosGetFileAttributes((d + "SECOND.TXT").c_str()), _A_ARCH) << dir;
    EXPECT_EQ(DosGetFileAttributes((d + "ALONGN~1.TXT").c_str()), _A_ARCH) << dir;
    EXPECT_EQ(DosGetFileAttributes((d + "FIRST.TXT").c_str()), -1) << dir;
    EXPECT_EQ(DosLastError(), DOSERR_FILE_NOT_FOUND);
  }
  // What the session itself creates, renames and deletes shows at once.
  HFILE h = _lcreat("C:\\OLD\\MADE.TXT", 0);
  ASSERT_NE(h, HFILE_ERROR);
  _lclose(h);
  DOSFINDDATA f;
  ASSERT_EQ(DosFindFirst("C:\\OLD\\MADE.TXT", 0, &f), 0);
  ASSERT_EQ(DosRenameFile("C:\\OLD\\MADE.TXT", "C:\\OLD\\RENAMED.TXT"), 0);
  EXPECT_EQ(DosFindFirst("C:\\OLD\\MADE.TXT", 0, &f), DOSERR_NO_MORE_FILES);
  EXPECT_EQ(DosFindFirst("C:\\OLD\\RENAMED.TXT", 0, &f), 0);
  // Names known under OLD must follow the folder to its new path and stop answering at the old
  // one.
  ASSERT_EQ(DosRenameFile("C:\\OLD", "C:\\MOVED"), 0);
  EXPECT_EQ(DosFindFirst("C:\\MOVED\\RENAMED.TXT", 0, &f), 0);
  EXPECT_EQ(DosFindFirst("C:\\OLD\\RENAMED.TXT", 0, &f), DOSERR_PATH_NOT_FOUND);
  ASSERT_EQ(DosDeleteFile("C:\\MOVED\\RENAMED.TXT"), 0);
  EXPECT_EQ(_lopen("C:\\MOVED\\RENAMED.TXT", OF_READ), HFILE_ERROR);
  ASSERT_EQ(DosMakeDirectory("C:\\MOVED\\SUB"), 0);
  EXPECT_EQ(DosChangeDirectory("C:\\MOVED\\SUB"), 0);
}

// The public form for stand-ins: ANSI in, qualified against the current
// drive and directory, the same containment as the file calls.
TEST_F(FilesTest, HostPathOfAnAnsiDosPath) {
  Put("DATA/longfilename.dst");
  Put("caf\xC3\xA9.txt");
  std::filesystem::create_symlink("/tmp", c_ + "/DATA/OUT");
  // Names without a drive or leading backslash are resolved against this folder: QADMIN.DST
  // becomes DATA/QADMIN.DST.
  ASSERT_EQ(DosChangeDirectory("C:\\DATA"), 0);
  // The share stands for the root of C:, so what follows \\SERVER\QUEUES is looked up there,
  // whichever case the share is written in.
  ASSERT_TRUE(win16::files::SetShares({{"\\\\SERVER\\QUEUES", 'C'}}));
  std::string deep = "C:\\DATA\\" + std::string(72, 'B');  // 80 characters
  struct Case {
    std::string ansi;
    std::string host;  // relative to C:, empty when refused
  } cases[] = {
      {"QADMIN.DST", "DATA/QADMIN.DST"},                  // new name, current directory
      {"longfi~1.dst", "DATA/longfilename.dst"},          // alias, lower case
      {"..\\caf\xE9.txt", "caf\xC3\xA9.txt"},             // ANSI e-acute, the host name
      {"C:\\DATA\\..\\NEW\\Q.DST", "NEW/Q.DST"},          // a folder still to make
      {"..\\..\\etc\\passwd", ""},                        // leaves the drive
      {"OUT\\passwd", ""},                                // a link that leaves it
      {"/etc/passwd", ""},                                // a host path
      {std::string("Q.DST\0X", 7), ""},                   // embedded NUL
      {deep + "B", ""},                                   // 81 characters
      {"Q:\\Q.DST", ""},                                  // no such drive
      {"\\\\server\\queues\\DATA\\Q.DST", "DATA/Q.DST"},  // through the share table
      {"\\\\SERVER\\OTHER\\Q.DST", ""},                   // a share not in it
  };
  for (const Case& c : cases) {
    std::string host = win16::files::HostPathOfDosPath(c.ansi);
    EXPECT_EQ(host, c.host.empty() ? "" : c_ + "/" + c.host) << c.ansi;
  }
  // The same path one character shorter passes, so the 81-character row failed for its length
  // alone.
  EXPECT_FALSE(win16::files::HostPathOfDosPath(deep).empty());
}
