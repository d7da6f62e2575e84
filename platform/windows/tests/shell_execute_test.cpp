// SHELL's ShellExecute: "open" of programs and documents, "print" through
// the [extensions] rule, the results below 32, the directory a program
// starts in, and the caller's own directories kept.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel_fixture.h"

namespace fs = std::filesystem;

namespace {

// Copies the details in event order. The session's events pile up over a whole test, so callers
// either index from the start or compare a count taken before with one taken after.
std::vector<std::string> EventsOf(const win16::testing::Session& s, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

// DosGetCurrentDirectory gives the path without its drive and leading backslash, so both are put
// in front here. Its drive 0 means the current drive, while DosGetCurrentDrive counts from 0 for
// A:, so drive 2 with an empty path reads "C:\".
std::string Here() {
  char dir[80] = {};
  DosGetCurrentDirectory(0, dir);
  return std::string(1, char('A' + DosGetCurrentDrive())) + ":\\" + dir;
}

// The parent folders come first because an ofstream does not make them. The stream is a temporary,
// closed at the end of its statement, so the bytes are written before Put returns.
void Put(const std::string& host, const std::string& bytes = "x") {
  fs::create_directories(fs::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

// Member order matters: d is initialized before s, because Options(d) hands the folder to the
// session as drive D:.
struct ShellSession {
  fs::path d = MakeFolder();
  win16::testing::Session s{Options(d)};
  static fs::path MakeFolder() {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // literal.
    char name[] = "/tmp/shell_drive_d_XXXXXX";
    EXPECT_NE(mkdtemp(name), nullptr);
    return name;
  }
  static win16::testing::BootOptions Options(const fs::path& d) {
    win16::testing::BootOptions o;
    o.extraDrives = {{'D', d.string()}};
    return o;
  }
  ShellSession() {
    PutModule(s, "KTSHELL.EXE", "C:\\APPS", "KTSHELL.EXE");
    Put(s.HostPath("C:\\DOCS\\README.TXT"));
    Put(s.HostPath("C:\\DOCS\\NOTES.XYZ"));
    Put((d / "WORK" / "PLAN.TXT").string());
    // A folder named like a document: the name exists, yet opening it has to answer SE_ERR_FNF as
    // a missing file does.
    fs::create_directories(s.HostPath("C:\\DOCS\\SUB.TXT"));
  }
  ~ShellSession() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(d, ignored);
  }
};

TEST(ShellExecute, OpenAndPrintProgramsAndDocuments) {
  ShellSession f;
  struct Case {
    const char* operation;
    const char* file;
    const char* parameters;
    const char* directory;
    UINT result;         // 32: an instance
    std::string logged;  // what KTSHELL said ("" when it did not start)
  };
  // Take print of PLAN.TXT in D:\WORK: the file is found in that directory, the txt rule turns
  // ^.txt into its full path, and /p goes in front, giving "/p D:\WORK\PLAN.TXT" with D:\WORK as
  // the start directory. With no directory given the program starts in the caller's C:\.
  // Parameters reach a program but not a document's command, hence the "ignored" row.
  const Case cases[] = {
      {"open", "C:\\APPS\\KTSHELL.EXE", "/a b", "C:\\DOCS", 32, "cmd=/a b dir=C:\\DOCS show=7"},
      {nullptr, "ktshell.exe", nullptr, "c:\\apps", 32, "cmd= dir=C:\\APPS show=7"},
      {"OPEN", "C:\\APPS\\KTSHELL", "x", nullptr, 32, "cmd=x dir=C:\\ show=7"},
      {"open", "readme.txt", "ignored", "C:\\DOCS", 32,
       "cmd=C:\\DOCS\\README.TXT dir=C:\\DOCS show=7"},
      {"print", "C:\\DOCS\\README.TXT", nullptr, nullptr, 32,
       "cmd=/p C:\\DOCS\\README.TXT dir=C:\\ show=7"},
      {"print", "PLAN.TXT", nullptr, "D:\\WORK", 32,
       "cmd=/p D:\\WORK\\PLAN.TXT dir=D:\\WORK show=7"},
      {"open", "C:\\DOCS\\MISSING.TXT", nullptr, nullptr, SE_ERR_FNF, ""},
      {"open", "C:\\DOCS\\SUB.TXT", nullptr, nullptr, SE_ERR_FNF, ""},
      {"open", "C:\\DOCS\\NOTES.XYZ", nullptr, nullptr, SE_ERR_NOASSOC, ""},
      {"open", "C:\\APPS\\NONE.EXE", nullptr, nullptr, 2, ""},
      {"print", "C:\\APPS\\KTSHELL.EXE", nullptr, nullptr, SE_ERR_NOASSOC, ""},
      {"edit", "C:\\DOCS\\README.TXT", nullptr, nullptr, SE_ERR_NOASSOC, ""},
      {"open", "C:\\APPS\\KTSHELL.EXE", nullptr, "C:\\NODIR", SE_ERR_PNF, ""},
      {"open", nullptr, nullptr, nullptr, SE_ERR_FNF, ""},
      {"open", "", nullptr, nullptr, SE_ERR_FNF, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.operation ? k.operation : "(null)") + " " +
                 (k.file ? k.file : "(null)"));
    // One session serves all the rows, so a start shows as one more event than before and a
    // refusal as the same number.
    size_t before = EventsOf(f.s, "ktshell").size();
    UINT result = 0;
    // A failed ASSERT leaves just the lambda. The result would then still be 0, which fits no row,
    // so the checks below fail too.
    InTask(f.s, [&] {
      ASSERT_TRUE(WriteProfileString("extensions", "txt", "C:\\APPS\\KTSHELL.EXE ^.txt"));
      ASSERT_EQ(DosChangeDirectory("D:\\WORK"), 0);
      result =
          UINT(ShellExecute(0, k.operation, k.file, k.parameters, k.directory, SW_SHOWMINNOACTIVE));
      EXPECT_EQ(Here(), "C:\\") << "the caller's directory stays";
      char d[80] = {};
      // Drives count from 1 here, so 4 is D:.
      DosGetCurrentDirectory(4, d);
      EXPECT_STREQ(d, "WORK") << "and so does D:'s";
    });
    // The started program logs its line when it gets to run, so the events are read after the
    // session is idle.
    f.s.RunUntilIdle();
    std::vector<std::string> heard = EventsOf(f.s, "ktshell");
    if (k.result == 32) {
      EXPECT_GE(result, 32u);
      ASSERT_EQ(heard.size(), before + 1);
      EXPECT_EQ(heard.back(), k.logged);
    } else {
      EXPECT_EQ(result, k.result);
      EXPECT_EQ(heard.size(), before);
    }
  }
  // Each call is logged, and so is each start.
  std::vector<std::string> calls = EventsOf(f.s, "shellexecute");
  // Refused calls are logged as well, so the count is that of the rows. The second row shows that
  // a null operation is logged as "open" and null parameters add nothing, not even a space.
  ASSERT_EQ(calls.size(), std::size(cases));
  EXPECT_EQ(calls[0], "open C:\\APPS\\KTSHELL.EXE /a b");
  EXPECT_EQ(calls[1], "open ktshell.exe");
  std::vector<std::string> starts = EventsOf(f.s, "winexec");
  EXPECT_NE(
      std::find(starts.begin(), starts.end(), "C:\\APPS\\KTSHELL.EXE /p C:\\DOCS\\README.TXT"),
      starts.end());
}

// [windows] Programs names what is a program; an over-long command line is
// refused rather than cut.
TEST(ShellExecute, ProgramsListAndLongCommands) {
  ShellSession f;
  UINT asDocument = 0, longLine = 0;
  InTask(f.s, [&] {
    // Leaving exe out of the list makes KTSHELL.EXE a document, so the exe rule below starts the
    // program with its own path as the argument. The com entry stays, so the second call is still
    // taken as a program with parameters.
    ASSERT_TRUE(WriteProfileString("windows", "Programs", "com bat pif"));
    ASSERT_TRUE(WriteProfileString("extensions", "exe", "C:\\APPS\\KTSHELL.EXE ^.exe"));
    asDocument = UINT(ShellExecute(0, "open", "C:\\APPS\\KTSHELL.EXE", nullptr, nullptr, 1));
    longLine = UINT(ShellExecute(0, "open", "C:\\APPS\\KTSHELL.COM", std::string(300, 'p').c_str(),
                                 nullptr, 1));
  });
  f.s.RunUntilIdle();
  EXPECT_GE(asDocument, 32u);
  // The list is compared whole: one start from the first call, and none from the refused long one.
  EXPECT_EQ(EventsOf(f.s, "ktshell"),
            (std::vector<std::string>{"cmd=C:\\APPS\\KTSHELL.EXE dir=C:\\ show=1"}));
  EXPECT_EQ(longLine, UINT(SE_ERR_OOM));
}

TEST(ShellExecute, FoundByName) {
  win16::testing::Session s;
  HINSTANCE shell = LoadLibrary("shell.dll");
  // LoadLibrary reports errors as values below 32, so a plain test against 0 would not do.
  ASSERT_GE(shell, 32);
  EXPECT_NE(GetProcAddress(shell, "ShellExecute"), nullptr);
  FreeLibrary(shell);
}

}  // namespace
