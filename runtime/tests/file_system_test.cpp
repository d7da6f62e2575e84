// The file-system built-ins in a session booted in a temporary root with a
// second drive: directories and drives, the run's own search (also with a
// nested run searching in between), deletion through the FCB delete (no
// match, long host names behind their aliases), attributes, and file times
// from the session clock, also after SetDateText has moved it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_fixture.h"

using namespace rtest;
namespace fs = std::filesystem;

namespace {

enum : uint16_t {
  kCurrentDir = 48,
  kChangeDir = 55,
  kChangeDrive = 56,
  kFindFile = 66,
  kMakeDir = 71,
  kDeleteFiles = 98,
  kRemoveDir = 99,
  kRename = 114,
  kSetDateText = 140,
  kFileDateTime = 279,
  kFileLength = 280,
  kFileAttributes = 281,
  kSetFileAttributes = 282,
};

// A session whose drive D: is a host folder of its own.
struct TwoDrives {
  fs::path d = MakeFolder();
  RuntimeSession rs;
  static fs::path MakeFolder() {
    char name[] = "/tmp/rt_drive_d_XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    return name;
  }
  static win16::testing::BootOptions Options(const fs::path& d) {
    win16::testing::BootOptions o;
    o.extraDrives = {{'D', d.string()}};
    return o;
  }
  TwoDrives() : rs(Options(d)) {}
  ~TwoDrives() {
    std::error_code ignored;
    fs::remove_all(d, ignored);
  }
  // A host file under the session's drive C: or D: ('/' separated).
  void Put(char drive, const std::string& rel, const std::string& data = "x") {
    fs::path p = drive == 'D' ? d / rel : fs::path(rs.s.HostPath("C:\\")) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
  bool Exists(char drive, const std::string& rel) {
    return fs::exists(drive == 'D' ? d / rel : fs::path(rs.s.HostPath("C:\\")) / rel);
  }
};

// Runs `body` on the context of built-in 290 of a one-line script.
void InScript(RuntimeSession& rs, const std::function<void(RunContext*)>& body) {
  static const std::function<void(RunContext*)>* g_body;
  g_body = &body;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) { (*g_body)(c); };
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_TRUE(Reports().empty());
  });
}

std::string Found(RunContext* c, std::vector<Arg> args = {}) {
  Outcome o = CallRuntimeBuiltin(c, kFindFile, args);
  EXPECT_EQ(o.error, 0);
  return o.error == 0 ? o.Text() : "<error>";
}

std::string CurrentDirText(RunContext* c, std::vector<Arg> args = {}) {
  return TextOf(c, kCurrentDir, args);
}

TEST(RuntimeFileSystem, DirectoriesAndDrives) {
  TwoDrives t;
  t.Put('D', "OLD.TXT");
  InScript(t.rs, [&](RunContext* c) {
    EXPECT_EQ(Statement(c, kMakeDir, {Text("D:\\WORK")}), 0);
    EXPECT_EQ(Statement(c, kChangeDir, {Text("d:\\work")}), 0);
    // The drive's own directory changed; the current drive did not.
    EXPECT_EQ(CurrentDirText(c, {Text("d")}), "D:\\WORK");
    EXPECT_EQ(CurrentDirText(c), "C:\\");
    EXPECT_EQ(Statement(c, kChangeDrive, {Text("dx")}), 0);
    EXPECT_EQ(CurrentDirText(c), "D:\\WORK");
    EXPECT_EQ(CurrentDirText(c, {Text("C:")}), "C:\\");
    EXPECT_EQ(CurrentDirText(c), "D:\\WORK") << "the query puts the drive back";
    EXPECT_EQ(Statement(c, kRename, {Text("D:\\OLD.TXT"), Text("D:\\WORK\\NEW.TXT")}), 0);
    EXPECT_EQ(Statement(c, kChangeDrive, {Text("C")}), 0);

    struct Case {
      const char* name;
      int16_t error;
      int16_t expected;
    };
    const std::string longPath = "C:\\" + std::string(78, 'A');
    const Case cases[] = {
        {"no drive Q", CallRuntimeBuiltin(c, kCurrentDir, {Text("Q")}).error, 326},
        {"change to drive Q", Statement(c, kChangeDrive, {Text("q:")}), 326},
        {"change to no drive", Statement(c, kChangeDrive, {Text("")}), 326},
        {"a missing directory", Statement(c, kChangeDir, {Text("C:\\NODIR")}), 349},
        {"change to 81 characters", Statement(c, kChangeDir, {Text(longPath)}), 310},
        {"make 81 characters", Statement(c, kMakeDir, {Text(longPath)}), 310},
        {"make one that is there", Statement(c, kMakeDir, {Text("D:\\WORK")}), 349},
        {"remove one that is not empty", Statement(c, kRemoveDir, {Text("D:\\WORK")}), 315},
        {"remove 81 characters", Statement(c, kRemoveDir, {Text(longPath)}), 315},
        {"rename a missing file", Statement(c, kRename, {Text("C:\\NO.TXT"), Text("C:\\B.TXT")}),
         313},
        {"rename to 81 characters",
         Statement(c, kRename, {Text("D:\\WORK\\NEW.TXT"), Text(longPath)}), 313},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(k.error, k.expected);
    }
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("D:\\WORK\\*.*")}), 0);
    EXPECT_EQ(Statement(c, kChangeDir, {Text("D:\\")}), 0);
    EXPECT_EQ(Statement(c, kRemoveDir, {Text("D:\\WORK")}), 0);
  });
  EXPECT_FALSE(t.Exists('D', "WORK"));
}

TEST(RuntimeFileSystem, FindFileKeepsItsOwnSearch) {
  TwoDrives t;
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) t.Put('C', std::string("DATA/") + name);
  for (const char* name : {"X.DOC", "Y.DOC"}) t.Put('D', name);
  t.Put('C', "DATA/H.TXT");
  InScript(t.rs, [&](RunContext* c) {
    EXPECT_EQ(Statement(c, kSetFileAttributes, {Text("C:\\DATA\\H.TXT"), Int(_A_HIDDEN)}), 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFindFile, {}).error, 307) << "no search yet";
    EXPECT_EQ(Found(c, {Text("c:\\data\\*.txt")}), "A.TXT");

    // A nested run searches in between: each run has its own search.
    static RunContext* outer;
    outer = c;
    ScriptRun nested("  bcall 290\n  end\n");
    nested.block.idRun = 2;
    nested.block.lpfnBuiltin = [](RunContext* n, WORD, void*) {
      EXPECT_NE(n, outer);
      EXPECT_EQ(CallRuntimeBuiltin(n, kFindFile, {}).error, 307);
      EXPECT_EQ(Found(n, {Text("D:\\*.DOC")}), "X.DOC");
      EXPECT_EQ(Found(n), "Y.DOC");
      // Its search is still open when it ends: the run's end gives it back.
    };
    EXPECT_EQ(nested.Execute(), 0);

    EXPECT_EQ(Found(c), "B.TXT");
    EXPECT_EQ(Found(c), "C.TXT") << "hidden files are not normal files";
    EXPECT_EQ(Found(c), "");
    EXPECT_EQ(CallRuntimeBuiltin(c, kFindFile, {}).error, 307) << "the search ended";
    // A new pattern gives back an unfinished search before it starts.
    EXPECT_EQ(Found(c, {Text("C:\\DATA\\*.*")}), "A.TXT");
    EXPECT_EQ(Found(c, {Text("D:\\*.*")}), "X.DOC");
    EXPECT_EQ(Found(c, {Text("C:\\DATA\\*.BAK")}), "");
    EXPECT_EQ(CallRuntimeBuiltin(c, kFindFile, {Text("C:\\NODIR\\*.*")}).error, 349);
  });
}

// A nested run restarts its search more often than the session keeps
// searches: it gives back each unfinished one, so the outer run's search,
// the oldest, is never dropped.
TEST(RuntimeFileSystem, RestartedSearchesNeverCrowdOutAnother) {
  TwoDrives t;
  t.Put('C', "DATA/A.TXT");
  t.Put('C', "DATA/B.TXT");
  InScript(t.rs, [&](RunContext* c) {
    EXPECT_EQ(Found(c, {Text("C:\\DATA\\*.TXT")}), "A.TXT");
    ScriptRun nested("  bcall 290\n  end\n");
    nested.block.idRun = 2;
    nested.block.lpfnBuiltin = [](RunContext* n, WORD, void*) {
      for (int i = 0; i < 300; ++i) ASSERT_EQ(Found(n, {Text("C:\\DATA\\*.TXT")}), "A.TXT");
    };
    EXPECT_EQ(nested.Execute(), 0);
    EXPECT_EQ(Found(c), "B.TXT");
  });
}

TEST(RuntimeFileSystem, DeleteFiles) {
  TwoDrives t;
  t.Put('C', "DOCS/report.text", "long");
  t.Put('C', "DOCS/A.TXT");
  t.Put('C', "DOCS/B.TXT");
  t.Put('C', "DOCS/KEEP.DOC");
  t.Put('C', "DOCS/RO.TXT");
  InScript(t.rs, [&](RunContext* c) {
    EXPECT_EQ(Statement(c, kChangeDir, {Text("C:\\DOCS")}), 0);
    EXPECT_EQ(Statement(c, kChangeDrive, {Text("D")}), 0);
    EXPECT_EQ(Found(c, {Text("C:\\DOCS\\R*.*")}), "REPORT~1.TEX");

    // Nothing matches: 332, and the current directories are as they were.
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("C:\\DOCS\\*.BAK")}), 332);
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("C:\\DOCS\\REPORT.TEX")}), 332)
        << "the 8.3 name of another file deletes nothing";
    EXPECT_EQ(CurrentDirText(c), "D:\\");
    EXPECT_EQ(CurrentDirText(c, {Text("C")}), "C:\\DOCS");
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("C:\\" + std::string(78, 'A'))}), 314);

    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("c:\\docs\\?.txt")}), 0);
    EXPECT_EQ(Found(c, {Text("C:\\DOCS\\*.*")}), "KEEP.DOC");
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("C:\\DOCS\\REPORT~1.TEX")}), 0);

    // A read-only file survives the delete: a failure, and the directory
    // still comes back.
    EXPECT_EQ(Statement(c, kSetFileAttributes, {Text("C:\\DOCS\\RO.TXT"), Int(_A_RDONLY)}), 0);
    EXPECT_EQ(Statement(c, kDeleteFiles, {Text("C:\\DOCS\\RO.TXT")}), 314);
    EXPECT_EQ(CurrentDirText(c), "D:\\");
  });
  EXPECT_FALSE(t.Exists('C', "DOCS/report.text"));
  EXPECT_FALSE(t.Exists('C', "DOCS/A.TXT"));
  EXPECT_TRUE(t.Exists('C', "DOCS/KEEP.DOC"));
  EXPECT_TRUE(t.Exists('C', "DOCS/RO.TXT"));
}

TEST(RuntimeFileSystem, AttributesSizesAndTimes) {
  TwoDrives t;
  InScript(t.rs, [&](RunContext* c) {
    HFILE f = _lcreat("C:\\SIZED.DAT", 0);
    ASSERT_NE(f, HFILE_ERROR);
    _lwrite(f, "12345", 5);
    _lclose(f);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileLength, {Text("c:\\sized.dat")}).Long(), 5);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileAttributes, {Text("C:\\SIZED.DAT")}).Integer(), _A_ARCH);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileAttributes, {Text("C:\\WINDOWS")}).Integer(), _A_SUBDIR);
    for (int a : {_A_HIDDEN | _A_SYSTEM, _A_RDONLY | _A_ARCH, _A_HIDDEN, 0}) {
      SCOPED_TRACE(a);
      EXPECT_EQ(Statement(c, kSetFileAttributes, {Text("C:\\SIZED.DAT"), Int(int16_t(a))}), 0);
      EXPECT_EQ(CallRuntimeBuiltin(c, kFileAttributes, {Text("C:\\SIZED.DAT")}).Integer(), a);
      // Hidden and system files have their dates and sizes too.
      EXPECT_EQ(CallRuntimeBuiltin(c, kFileLength, {Text("C:\\SIZED.DAT")}).Long(), 5);
    }
    EXPECT_EQ(Statement(c, kSetFileAttributes, {Text("C:\\WINDOWS"), Int(_A_SUBDIR)}), 349);
    EXPECT_EQ(Statement(c, kSetFileAttributes, {Text("C:\\NO.DAT"), Int(0)}), 349);
    for (uint16_t n : {kFileLength, kFileAttributes, kFileDateTime})
      EXPECT_EQ(CallRuntimeBuiltin(c, n, {Text("C:\\NO.DAT")}).error, 332) << n;

    // The virtual clock's epoch: 15 June 1994, 9:00 (serial 34500.375).
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileDateTime, {Text("C:\\SIZED.DAT")}).Double(), 34500.375);
    // A new date: files written afterwards carry it, the ticks do not jump.
    DWORD ticks = GetTickCount();
    EXPECT_EQ(Statement(c, kSetDateText, {Text("12/31/99")}), 0);
    EXPECT_EQ(GetTickCount(), ticks);
    f = _lcreat("C:\\LATER.DAT", 0);
    _lwrite(f, "x", 1);
    _lclose(f);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileDateTime, {Text("C:\\LATER.DAT")}).Double(), 36525.375);
    EXPECT_EQ(CallRuntimeBuiltin(c, kFileDateTime, {Text("C:\\SIZED.DAT")}).Double(), 34500.375);
  });
}

}  // namespace
