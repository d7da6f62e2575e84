// The support layer: full and canonical paths, 8.3 trimming, the drive
// test, the executable kind, the program-path search, the quicksort, the
// digit parser and the tokenizer.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "win16/faults.h"

using namespace rtest;

namespace {

// A per-drive directory query: A:\DATA, drive E unreadable, others at root.
int FakeQuery(char letter, char* buffer) {
  // The letter is matched in upper case only, so the "a:file.txt" row passes only if
  // MakeFullPathWith raises the drive letter before it asks. A lower-case 'a' would fall through
  // to the root answer and give A:\FILE.TXT.
  if (letter == 'A') {
    // The directory is given without a drive or leading backslash; the caller has to supply both,
    // as in A:\DATA\FILE.TXT.
    std::strcpy(buffer, "DATA");
    return 0;
  }
  // The error number has to come back unchanged as the result of MakeFullPathWith: the "e:name"
  // row expects 21 and a path cut down to E:\.
  if (letter == 'E') return 21;
  // The root is reported as an empty string, so the caller must not add a second backslash for it.
  buffer[0] = 0;
  return 0;
}

TEST(RuntimeDos, FullPathTable) {
  struct Case {
    const char* in;
    const char* out;
    int rc;
  };
  // In the last row three ".." follow two directories: the first two remove B and A, the third
  // finds nothing left and stays at the root, so C ends up as D:\C. Each path component is cut
  // separately to eight and three characters, directories included, and a trailing backslash
  // survives only on the root.
  const Case cases[] = {
      {"a:file.txt", "A:\\DATA\\FILE.TXT", 0},
      {"d:..", "D:\\", 0},
      {"D:\\A\\..\\B\\.\\E\\\\F", "D:\\B\\E\\F", 0},
      {"D:\\", "D:\\", 0},
      {"D:\\WORK\\", "D:\\WORK", 0},
      {"D:\\LONGFILENAME.TEXT\\SUBDIRECTORY", "D:\\LONGFILE.TEX\\SUBDIREC", 0},
      {"e:name", "E:\\", 21},
      {"d:\\a\\b\\..\\..\\..\\c", "D:\\C", 0},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.in);
      char buffer[128];
      // The path is rewritten in place, so each literal is copied into a writable buffer large
      // enough for a result longer than the input.
      std::strcpy(buffer, k.in);
      EXPECT_EQ(MakeFullPathWith(buffer, FakeQuery), k.rc);
      EXPECT_STREQ(buffer, k.out);
    }
    // Input longer than the work buffer is refused, never written past it.
    char longPath[128];
    // This makes 126 characters with the terminator at index 126; the colon then turns the start
    // into "A:", followed by 124 letters that form one huge name.
    std::memset(longPath, 'A', 126);
    longPath[126] = 0;
    longPath[1] = ':';
    EXPECT_NE(MakeFullPathWith(longPath, FakeQuery), 0);
    EXPECT_STREQ(longPath, "A:\\");
    // The real query: the session's current directory of C.
    EXPECT_EQ(DosChangeDir("C:\\QORVIN"), 0);
    char real[128] = "notes.txt";
    EXPECT_EQ(MakeFullPath(real), 0);
    EXPECT_STREQ(real, "C:\\QORVIN\\NOTES.TXT");
  });
}

TEST(RuntimeDos, ExtensionsAndBackslashes) {
  char a[32] = "C:\\DIR.X\\NAME";
  // The only dot lies before the last backslash and belongs to the directory, so the name counts
  // as having no extension.
  EXPECT_EQ(FindExtension(a), nullptr);
  AppendDefaultExtension(a, ".BAS", sizeof(a));
  EXPECT_STREQ(a, "C:\\DIR.X\\NAME.BAS");
  EXPECT_STREQ(ExtensionOf(a), "BAS");
  // The name already ends in .BAS, so the default extension must leave it alone.
  AppendDefaultExtension(a, ".TXT", sizeof(a));
  EXPECT_STREQ(a, "C:\\DIR.X\\NAME.BAS");
  char b[8] = "C:";
  AddBackslash(b, sizeof(b));
  // The second call must change nothing, because the text already ends in a backslash.
  AddBackslash(b, sizeof(b));
  EXPECT_STREQ(b, "C:\\");
}

TEST(RuntimeDos, DriveTestAndCurrentDirectory) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // With none or one diskette drive B answers 0 without asking DOS.
    EXPECT_EQ(BiosFloppyCount(), 0);
    EXPECT_EQ(DosDriveExists('b'), 0);
    win16::SetReportedDisketteDrives(1);
    EXPECT_EQ(BiosFloppyCount(), 1);
    EXPECT_EQ(DosDriveExists('B'), 0);
    win16::SetReportedDisketteDrives(2);
    EXPECT_EQ(BiosFloppyCount(), 2);
    // Puts the count back to the 0 that the test found at its start.
    win16::SetReportedDisketteDrives(0);
    EXPECT_EQ(DosDriveExists('C'), 1);
    EXPECT_EQ(DosDriveExists('Q'), 0);
    char dir[80];
    // This call answers 1 for success, whereas DosChangeDir and DosChangeDirAndDrive answer 0 for
    // success; the two conventions must not be mixed up.
    EXPECT_EQ(DosGetCurDir(dir), 1);
    EXPECT_STREQ(dir, "C:\\");
    EXPECT_EQ(DosChangeDirAndDrive("C:\\WINDOWS"), 0);
    EXPECT_EQ(DosGetCurDir(dir), 1);
    EXPECT_STREQ(dir, "C:\\WINDOWS");
    EXPECT_EQ(DosChangeDir("C:\\NOWHERE"), 1);
    WORD free4[4] = {};
    // Drives are numbered from 1 here, so 3 is C and 20 is T, which gives the -1 below.
    EXPECT_EQ(DosDiskFree(3, free4), 0);
    EXPECT_NE(free4[2], 0) << "bytes per sector";
    EXPECT_EQ(DosDiskFree(20, free4), -1);
  });
}

void WriteFile(const std::string& host, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary that is closed at the end of this statement, so the bytes are in the
  // file before a test opens it. Binary mode keeps them from being altered by newline translation.
  std::ofstream(host, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(RuntimeDos, ExecutableKind) {
  RuntimeSession rs;
  // An MZ header of 64 bytes is just long enough to hold the offset of a newer header at byte 60.
  // Here that offset stays 0, which makes it a plain DOS program.
  std::vector<uint8_t> dos(64, 0);
  dos[0] = 'M';
  dos[1] = 'Z';
  std::vector<uint8_t> win = dos;
  // The offset is little-endian, so the single byte 80 with zeros after it points to byte 80. The
  // file then grows to 82 bytes, and "NE" takes exactly the last two.
  win[60] = 80;
  win.resize(82, 0);
  win[80] = 'N';
  win[81] = 'E';
  std::vector<uint8_t> batch = {'@', 'e', 'c', 'h', 'o'};
  std::vector<uint8_t> stub = {'M', 'Z'};  // too short for a header offset
  WriteFile(rs.s.HostPath("C:\\QORVIN\\DOS.EXE"), dos);
  WriteFile(rs.s.HostPath("C:\\QORVIN\\WIN.EXE"), win);
  WriteFile(rs.s.HostPath("C:\\QORVIN\\RUN.BAT"), batch);
  WriteFile(rs.s.HostPath("C:\\QORVIN\\STUB.EXE"), stub);
  rs.InTask([&](HINSTANCE) {
    // The answers are 1 for a DOS program, 2 for a Windows one, 3 for a file without the MZ mark
    // and 4 for a file that is missing. The two-byte stub has the mark but no offset to follow, so
    // it counts as 1.
    EXPECT_EQ(GetExecutableKind("C:\\QORVIN\\RUN.BAT"), 3);
    EXPECT_EQ(GetExecutableKind("C:\\QORVIN\\DOS.EXE"), 1);
    EXPECT_EQ(GetExecutableKind("C:\\QORVIN\\WIN.EXE"), 2);
    EXPECT_EQ(GetExecutableKind("C:\\QORVIN\\STUB.EXE"), 1);
    EXPECT_EQ(GetExecutableKind("C:\\QORVIN\\MISSING.EXE"), 4);
    EXPECT_EQ(DosFileExists("C:\\QORVIN\\DOS.EXE"), 1);
    EXPECT_EQ(DosFileExists("C:\\QORVIN\\MISSING.EXE"), 0);
  });
}

// Accept receives nothing but the candidate, so the list it fills has to be a global.
std::vector<std::string> g_candidates;
BOOL Accept(const char* candidate) {
  g_candidates.push_back(candidate);
  return DosFileExists(candidate);
}

TEST(RuntimeDos, SearchPathOrder) {
  RuntimeSession rs;
  WriteFile(rs.s.HostPath("C:\\WINDOWS\\SYSTEM\\FOUND.DLL"), {1});
  rs.InTask([&](HINSTANCE) {
    char buffer[80];
    EXPECT_EQ(SearchPathForFile("FOUND.DLL", buffer, Accept), 1);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\SYSTEM\\FOUND.DLL");
    // The search stops at the first accepted candidate, so no PATH directory shows up in this
    // list.
    EXPECT_EQ(g_candidates, (std::vector<std::string>{"C:\\FOUND.DLL", "C:\\WINDOWS\\FOUND.DLL",
                                                      "C:\\WINDOWS\\SYSTEM\\FOUND.DLL"}));
    // Without this the three entries of the first search would stay, and the count below would be
    // 9 instead of 6.
    g_candidates.clear();
    EXPECT_EQ(SearchPathForFile("NONE.DLL", buffer, Accept), 0);
    // Then every PATH directory (the session's PATH holds three).
    EXPECT_EQ(g_candidates.size(), 6u);
  });
}

// Find first and next in the runtime's own transfer area, attributes,
// rename, and the FCB delete with its 0 / FFh answer.
TEST(RuntimeDos, FindRenameAttributesAndDelete) {
  RuntimeSession rs;
  std::filesystem::create_directories(rs.s.HostPath("C:\\WORK"));
  WriteFile(rs.s.HostPath("C:\\WORK\\A.TXT"), {1});
  WriteFile(rs.s.HostPath("C:\\WORK\\B.TXT"), {2, 2});
  rs.InTask([&](HINSTANCE) {
    DOSFINDDATA mine;
    DosSetDta(&mine);
    EXPECT_EQ(DosGetDta(), &mine);
    ASSERT_EQ(RtDosFindFirst("C:\\WORK\\*.TXT", _A_RDONLY | _A_ARCH), 0);
    EXPECT_STREQ(mine.name, "A.TXT");
    ASSERT_EQ(RtDosFindNext(), 0);
    EXPECT_STREQ(mine.name, "B.TXT");
    DWORD size = mine.size;  // a packed field: copied before it is compared
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(RtDosFindNext(), DOSERR_NO_MORE_FILES);
    // A first search without a match gives the same code as a search that has run out.
    EXPECT_EQ(RtDosFindFirst("C:\\WORK\\*.NONE", 0), DOSERR_NO_MORE_FILES);
    // The area set above is a local of this lambda, so it must not stay registered after the
    // lambda returns.
    DosSetDta(nullptr);

    EXPECT_EQ(DosSetAttributes("C:\\WORK\\A.TXT", _A_HIDDEN | _A_ARCH), 1);
    EXPECT_EQ(DosGetFileAttributes("C:\\WORK\\A.TXT") & _A_HIDDEN, _A_HIDDEN);
    EXPECT_EQ(DosSetAttributes("C:\\WORK\\NONE.TXT", 0), 0);
    EXPECT_EQ(DosRename("C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"), 1);
    // B.TXT has just become C.TXT, so the source no longer exists.
    EXPECT_EQ(DosRename("C:\\WORK\\B.TXT", "C:\\WORK\\D.TXT"), 0);
    std::string tooLong = "C:\\WORK\\" + std::string(90, 'X');
    EXPECT_EQ(DosRename("C:\\WORK\\C.TXT", tooLong.c_str()), 0) << "past 80 characters";

    // An FCB for *.TXT in the current directory of the current drive; the
    // hidden A.TXT is not deleted, C.TXT is.
    EXPECT_EQ(DosChangeDir("C:\\WORK"), 0);
    // Byte 0 is the drive, 0 for the current one; then come eight name and three extension
    // characters, padded to full width and without a dot.
    BYTE fcb[12] = {0, '?', '?', '?', '?', '?', '?', '?', '?', 'T', 'X', 'T'};
    EXPECT_EQ(RtDosFcbDelete(fcb), 0);
    EXPECT_EQ(DosFileExists("C:\\WORK\\C.TXT"), 0);
    EXPECT_EQ(RtDosFcbDelete(fcb), 0xFF);
  });
}

int g_compares = 0;
int16_t CompareInts(const void* a, const void* b) {
  // The count is never reset, so the check for zero compares must run before the real sorts.
  ++g_compares;
  int x = *static_cast<const int*>(a);
  int y = *static_cast<const int*>(b);
  return int16_t(x < y ? -1 : x > y ? 1 : 0);
}

TEST(RuntimeDos, QuickSort) {
  // Zero or one element never compares.
  int one = 5;
  QuickSort(&one, 1, sizeof(int), CompareInts);
  QuickSort(&one, 0, sizeof(int), CompareInts);
  EXPECT_EQ(g_compares, 0);
  // Exactly sized heap arrays: a read before or after them is caught by
  // the sanitizer build.
  const std::vector<std::vector<int>> inputs = {
      {2, 1}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {3, 3, 3}, {9, -1, 4, 4, 0, 7, -8, 2}};
  for (const auto& in : inputs) {
    std::unique_ptr<int[]> a(new int[in.size()]);
    std::copy(in.begin(), in.end(), a.get());
    QuickSort(a.get(), int(in.size()), sizeof(int), CompareInts);
    std::vector<int> sorted = in;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::vector<int>(a.get(), a.get() + in.size()), sorted);
  }
}

TEST(RuntimeDos, DigitsAndTokens) {
  struct Case {
    const char* text;
    DWORD value;
    WORD flag;
  };
  for (Case k :
       {Case{"12a4", 4, 1}, Case{"", 0, 0}, Case{"4294967297", 1, 0}, Case{"0009", 9, 0}}) {
    SCOPED_TRACE(k.text);
    // 7 is neither of the expected flags, so the check below also proves that ParseDigits writes
    // the flag when the text is clean.
    WORD flag = 7;
    // In "12a4" the letter sets the flag and discards the 12, leaving 4. 4294967297 is 2^32 + 1
    // and wraps to 1 without setting the flag.
    EXPECT_EQ(ParseDigits(k.text, &flag), k.value);
    EXPECT_EQ(flag, k.flag);
  }
  // Any character of the second text separates tokens, and a run of them counts as one, so the
  // leading "--" gives no empty token.
  TokBegin("--12-31/1999", "-/");
  WORD month = 0;
  WORD day = 0;
  BYTE year = 0;
  EXPECT_EQ(TokNextNumber(&month), 0);
  EXPECT_EQ(TokNextNumber(&day), 0);
  // The answer turns to 1 with the token that reaches the end of the text. 1999 is 7CFh, of which
  // a byte keeps CFh, or 207.
  EXPECT_EQ(TokNextByte(&year), 1);
  EXPECT_EQ(month, 12);
  EXPECT_EQ(day, 31);
  EXPECT_EQ(year, 1999 & 0xFF);
  // A token longer than the buffer is cut, never written past it.
  std::string longToken(200, '7');
  TokBegin(longToken.c_str(), ";");
  char small[8];
  EXPECT_EQ(TokNext(small, sizeof(small)), 1);
  EXPECT_STREQ(small, "7777777");
}

TEST(RuntimeDos, TextPrimitives) {
  char t[] = "  hello world  ";
  EXPECT_EQ(TrimBlanks(t), 11);
  EXPECT_STREQ(t, "hello world");
  char blanks[] = "   ";
  EXPECT_EQ(TrimBlanks(blanks), 0);
  char text[] = "Find The Needle";
  char pattern[] = "needle";
  // The match reads in upper case although the text was written "Needle".
  EXPECT_STREQ(FindTextNoCase(text, pattern), "NEEDLE");
  char empty[] = "";
  // An empty pattern finds nothing here, unlike strstr, which would return the whole text.
  EXPECT_EQ(FindTextNoCase(text, empty), nullptr);
  char out[4];
  EXPECT_STREQ(CopyBounded(out, "abcdef", sizeof(out)), "abc");
  EXPECT_EQ(FarStrChr("abc", 0), std::strchr("abc", 0));
  EXPECT_STREQ(FarStrRChr("a\\b\\c", '\\'), "\\c");
  EXPECT_STREQ(FarStrPbrk("name.ext", "./"), ".ext");
  char a[] = "left";
  char b[] = "rite";
  FarMemSwap(a, b, 4);
  EXPECT_STREQ(a, "rite");
  EXPECT_EQ(FarMemEqual(a, "rite", 4), 1);
  // The two texts differ by now, but zero bytes always compare equal.
  EXPECT_EQ(FarMemEqual(a, b, 0), 1);
}

}  // namespace
