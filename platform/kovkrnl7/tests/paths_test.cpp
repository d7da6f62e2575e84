// The path texts: pure string work, bounded by the caller's sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kovkrnl7.h"

namespace {

// Runs the path functions and the number parser over tables of inputs and expected texts.
// Functions that edit in place get a fresh copy of the input for each row, so no row sees
// another's result. The tests also fix how each function treats a buffer that is too small: the
// name and extension getters cut the text and return 1, while appending, setting an extension and
// taking the directory refuse with -1.
struct SplitCase {
  const char* path;
  const char* name;       // KovKrnlGetFileName
  const char* extension;  // KovKrnlGetExtension
};

TEST(KovKrnlPaths, FileNameAndExtension) {
  const SplitCase cases[] = {
      {"C:\\DATA\\REPORT.TXT", "REPORT.TXT", "TXT"},
      {"C:\\", "", ""},
      {"C:", "", ""},
      {"C:NOTES.DOC", "NOTES.DOC", "DOC"},
      {"README", "README", ""},
      {"\\\\SERVER\\SHARE\\Q.DST", "Q.DST", "DST"},
      {"C:\\DIR.X\\NOEXT", "NOEXT", ""},  // a dot in a directory is no extension
      {"C:\\A\\B.", "B.", ""},
      {"C:/UNIX/STYLE.INI", "STYLE.INI", "INI"},
  };
  for (const SplitCase& c : cases) {
    // Filled with junk so that an expected "" must really be written by the call.
    char name[16] = "junk", ext[8] = "junk";
    EXPECT_EQ(KovKrnlGetFileName(c.path, name, sizeof(name)), 0) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_EQ(KovKrnlGetExtension(c.path, ext, sizeof(ext)), 0) << c.path;
    EXPECT_STREQ(ext, c.extension) << c.path;
  }
}

// The size counts the NUL: five bytes hold "REPO", and a single byte holds only the terminator.
// Cutting returns 1, which callers can tell from -1 for a null path or a size of 0.
TEST(KovKrnlPaths, ResultsAreCutToTheCallersSize) {
  char name[5];
  std::memset(name, 'x', sizeof(name));
  EXPECT_EQ(KovKrnlGetFileName("C:\\DATA\\REPORT.TXT", name, sizeof(name)), 1);
  EXPECT_STREQ(name, "REPO");
  char ext[3];
  EXPECT_EQ(KovKrnlGetExtension("C:\\A.LONG", ext, sizeof(ext)), 1);
  EXPECT_STREQ(ext, "LO");
  char one[1] = {'x'};
  EXPECT_EQ(KovKrnlGetFileName("C:\\A.TXT", one, 1), 1);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(KovKrnlGetFileName("C:\\A.TXT", name, 0), -1);
  EXPECT_EQ(KovKrnlGetFileName(nullptr, name, sizeof(name)), -1);
}

// One backslash joins the parts, whether the path, the name or neither brings it. A bare "C:" gets
// none, since "C:\X.TXT" would name the root instead of the drive's current directory. An empty
// path or name adds no separator either.
TEST(KovKrnlPaths, AppendPath) {
  struct Case {
    const char* path;
    const char* name;
    const char* result;
  } cases[] = {
      {"C:\\QORVIN", "QADMIN.EXE", "C:\\QORVIN\\QADMIN.EXE"},
      {"C:\\QORVIN\\", "QADMIN.EXE", "C:\\QORVIN\\QADMIN.EXE"},
      {"C:\\", "\\QADMIN.DST", "C:\\QADMIN.DST"},
      {"C:", "X.TXT", "C:X.TXT"},
      {"", "X.TXT", "X.TXT"},
      {"C:\\DIR", "", "C:\\DIR"},
  };
  for (const Case& c : cases) {
    char buf[64];
    lstrcpy(buf, c.path);
    EXPECT_EQ(KovKrnlAppendPath(buf, c.name, sizeof(buf)), 0) << c.path;
    EXPECT_STREQ(buf, c.result) << c.path;
  }
  // The joined text would need 9 + 1 + 10 characters and a NUL, 21 bytes against the 12 given.
  char small[12] = "C:\\QORVIN";
  EXPECT_EQ(KovKrnlAppendPath(small, "QADMIN.EXE", sizeof(small)), -1);
  EXPECT_STREQ(small, "C:\\QORVIN");  // left as it was
}

// A caller may strip in a loop until -1: a root, a bare drive, a server's share and a lone name
// cannot be stripped further. "C:\TEMP" becomes "C:\" and keeps its backslash, because "C:" would
// mean something else.
TEST(KovKrnlPaths, StripWalksUpwardsAndEndsAtTheRoot) {
  struct Walk {
    const char* start;
    std::vector<std::string> steps;  // each successful strip, then failure
  } walks[] = {
      {"C:\\TEMP\\MDR1\\SUB\\FILE.TMP",
       {"C:\\TEMP\\MDR1\\SUB", "C:\\TEMP\\MDR1", "C:\\TEMP", "C:\\"}},
      {"C:\\DIR\\", {"C:\\"}},
      {"\\\\SERVER\\SHARE\\A\\B", {"\\\\SERVER\\SHARE\\A", "\\\\SERVER\\SHARE"}},
      {"\\TOP\\X", {"\\TOP", "\\"}},
      {"DIR\\FILE", {"DIR"}},
      {"C:FILE", {"C:"}},
      {"FILE.TXT", {}},
      {"C:\\", {}},
  };
  for (const Walk& w : walks) {
    char buf[80];
    lstrcpy(buf, w.start);
    for (const std::string& step : w.steps) {
      ASSERT_EQ(KovKrnlStripFileName(buf), 0) << w.start;
      EXPECT_EQ(std::string(buf), step) << w.start;
    }
    // The failing call must leave the last good path in place, so the text is saved for
    // comparison.
    std::string before = buf;
    EXPECT_EQ(KovKrnlStripFileName(buf), -1) << w.start;
    EXPECT_EQ(std::string(buf), before) << w.start;
  }
}

// Only the last component's extension goes: a dot in a directory stays.
TEST(KovKrnlPaths, StripExtensionCutsTheLastNameOnly) {
  // The cut is at the first dot of the last name, so "A.TAR.GZ" becomes "A" and not "A.TAR". A
  // name without an extension is a success, not an error.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\DOS\\AUTOEXEC.BAT", "C:\\DOS\\AUTOEXEC"},
      {"C:\\V1.2\\README", "C:\\V1.2\\README"},
      {"C:\\V1.2\\A.TAR.GZ", "C:\\V1.2\\A"},
      {"NAME.", "NAME"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char buf[64];
    lstrcpy(buf, c.in);
    EXPECT_EQ(KovKrnlStripExtension(buf), 0) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  EXPECT_EQ(KovKrnlStripExtension(nullptr), -1);
}

// The size limits the finished path with its NUL, not the input. "C:\A" with "DST" makes 8
// characters, so 9 bytes succeed and 8 are refused. "C:\A.X" with "LONG" makes 9 and needs 10. An
// empty extension removes the old one together with its dot.
TEST(KovKrnlPaths, SetExtensionReplacesOrAppendsWithinTheSize) {
  struct Case {
    const char* in;
    const char* extension;
    int16_t size;
    int16_t result;
    const char* out;  // the path afterwards (unchanged on -1)
  } cases[] = {
      {"C:\\DATA\\SITES", "DST", 64, 0, "C:\\DATA\\SITES.DST"},
      {"C:\\DATA\\SITES.TXT", "DST", 64, 0, "C:\\DATA\\SITES.DST"},
      {"C:\\DATA\\A.TAR.GZ", "BAK", 64, 0, "C:\\DATA\\A.BAK"},     // from the first dot
      {"C:\\V1.2\\README", "DST", 64, 0, "C:\\V1.2\\README.DST"},  // a dot in a folder
      {"C:NOTES", "TXT", 64, 0, "C:NOTES.TXT"},
      {"NAME.", "DST", 64, 0, "NAME.DST"},
      {"C:\\DATA\\SITES.TXT", "", 64, 0, "C:\\DATA\\SITES"},
      // exactly the size with its NUL, then one byte short
      {"C:\\A", "DST", 9, 0, "C:\\A.DST"},
      {"C:\\A", "DST", 8, -1, "C:\\A"},
      {"C:\\A.X", "LONG", 9, -1, "C:\\A.X"},
      {"C:\\A.LONGER", "X", 12, 0, "C:\\A.X"},  // shorter after the change
  };
  for (const Case& c : cases) {
    char buf[64];
    lstrcpy(buf, c.in);
    EXPECT_EQ(KovKrnlSetExtension(buf, c.extension, c.size), c.result) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  // The buffer is valid here, so each refusal comes from the one bad argument, and the last check
  // shows that none of them touched it.
  char buf[8] = "A";
  EXPECT_EQ(KovKrnlSetExtension(nullptr, "DST", 8), -1);
  EXPECT_EQ(KovKrnlSetExtension(buf, nullptr, 8), -1);
  EXPECT_EQ(KovKrnlSetExtension(buf, "DST", 0), -1);
  EXPECT_STREQ(buf, "A");
}

// Slashes become single backslashes, letter case is kept, and a trailing backslash goes except at
// a root. In "A\..\..\B" the first ".." cancels "A" and the second has nothing left to cancel, so
// it stays: "..\B". A rooted path cannot keep such a "..", so climbing above "C:\" or above a
// share is refused.
TEST(KovKrnlPaths, NormalizePath) {
  struct Case {
    const char* in;
    const char* out;  // null: refused, path unchanged
  } cases[] = {
      {"C:\\A\\..\\B", "C:\\B"},
      {"C:\\A\\.\\B\\", "C:\\A\\B"},
      {"C:\\\\A\\\\\\B", "C:\\A\\B"},
      {"c:/data/sub/..", "c:\\data"},
      {"\\\\Server\\Share\\Data\\..\\Q", "\\\\Server\\Share\\Q"},
      {"\\\\SERVER\\SHARE\\", "\\\\SERVER\\SHARE"},
      {"C:\\", "C:\\"},
      {"A\\..\\..\\B", "..\\B"},
      {"C:\\..", nullptr},
      {"\\\\SERVER\\SHARE\\..\\OTHER", nullptr},
      {"\\\\SERVER", nullptr},
  };
  for (const Case& c : cases) {
    char buf[80];
    lstrcpy(buf, c.in);
    // A refusal is checked against the input itself, as the function works in place and must not
    // leave a half-changed path.
    if (c.out) {
      EXPECT_EQ(KovKrnlNormalizePath(buf, sizeof(buf)), 0) << c.in;
      EXPECT_STREQ(buf, c.out) << c.in;
    } else {
      EXPECT_EQ(KovKrnlNormalizePath(buf, sizeof(buf)), -1) << c.in;
      EXPECT_STREQ(buf, c.in) << c.in;
    }
  }
}

// The result is the directory's length, so 0 is a valid answer for a name without a directory and
// errors need -1. The separator before the name is dropped unless it is the root's own. Forward
// slashes are recognised but not converted.
TEST(KovKrnlPaths, DirectoryPart) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {
      {"C:\\DATA\\SUB\\REPORT.TXT", "C:\\DATA\\SUB"},
      {"C:\\REPORT.TXT", "C:\\"},
      {"C:REPORT.TXT", "C:"},
      {"REPORT.TXT", ""},
      {"\\REPORT.TXT", "\\"},
      {"C:\\DATA\\", "C:\\DATA"},
      {"C:/UNIX/STYLE.INI", "C:/UNIX"},
      {"\\\\SERVER\\SHARE\\Q.DST", "\\\\SERVER\\SHARE"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char dir[32] = "junk";
    EXPECT_EQ(KovKrnlGetDirectory(c.path, dir, sizeof(dir)), int16_t(std::strlen(c.dir))) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
  }
  // A directory that does not fit is refused whole, never cut into another.
  char small[8] = "junk";
  EXPECT_EQ(KovKrnlGetDirectory("C:\\DATA\\SUB\\X.TXT", small, sizeof(small)), -1);
  EXPECT_STREQ(small, "");
  // "C:\DATA\SUB" has 11 characters, so 12 bytes is the smallest size that works.
  char exact[12];
  EXPECT_EQ(KovKrnlGetDirectory("C:\\DATA\\SUB\\X.TXT", exact, sizeof(exact)), 11);
  EXPECT_EQ(KovKrnlGetDirectory(nullptr, exact, sizeof(exact)), -1);
  EXPECT_EQ(KovKrnlGetDirectory("C:\\X", exact, 0), -1);
}

}  // namespace

// Leading spaces are skipped and reading stops at the first character that is not a digit, so "-5"
// gives 0. Values beyond 32 bits stay at the maximum instead of wrapping: 4294967296 would
// otherwise become 0. Leading zeros do not mean octal, so "00012" is 12.
TEST(KovKrnlParseLong, LeadingDigitsOrZero) {
  struct Case {
    const char* text;
    DWORD value;
  } cases[] = {{"2048", 2048},
               {"  17K", 17},
               {"", 0},
               {"abc", 0},
               {"-5", 0},
               {"4294967295", 0xFFFFFFFFu},
               {"4294967296", 0xFFFFFFFFu},
               {"00012", 12}};
  for (const Case& c : cases) EXPECT_EQ(KovKrnlParseLong(c.text), c.value) << c.text;
  EXPECT_EQ(KovKrnlParseLong(nullptr), 0u);
}
