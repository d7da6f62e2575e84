// Shared utilities and path services: number parsing, command-line
// splitting, path parts, file locking and the stand-in file calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "wbedit.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

// Calls the editor's shared helpers directly, without running WinMain. Plain string helpers run in
// the test body; what needs DOS files, a current directory or App() runs in a short task, whose
// body returns 1 to show that it got to its end. Files are written on the host first and then
// opened by their DOS names inside the task. The title test at the end builds buffers and views by
// hand and links them into App().viewList.
TEST(ParseSignedNumber, Table) {
  struct Case {
    const char* text;
    // Values outside 32 bits stop at the nearest limit: 2147483648 gives 2147483647, while
    // -2147483648 still fits exactly. Text without digits gives 0, and characters after the digits
    // are ignored.
    int32_t value;
  } cases[] = {
      {"12", 12},
      {"  \t-7x", -7},
      {"+0042", 42},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {" - 5", 0},  // the sign must touch the digits
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", INT32_MIN},
      {"99999999999999999999999", 2147483647},
      {"-99999999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSignedNumber(c.text), c.value) << c.text;
}

TEST(SplitCommandLine, SplitsAtSpacesOnly) {
  // Leading, repeated and trailing spaces make no empty tokens, and the tab stays inside its
  // token. The text is a writable array because the function takes no const pointer.
  char text[] = "  a.txt   /g12 b\tc  ";
  char* tokens[8];
  int n = SplitCommandLine(text, tokens, 8);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(tokens[0], "a.txt");
  EXPECT_STREQ(tokens[1], "/g12");
  EXPECT_STREQ(tokens[2], "b\tc");
  char few[] = "a b c d";
  // With room for two tokens the result is the number stored, 2, and not the four that the text
  // holds.
  EXPECT_EQ(SplitCommandLine(few, tokens, 2), 2);
}

TEST(PathParts, Table) {
  struct Case {
    const char* path;
    // The backslash is dropped after a directory but kept for a root, since "D:\" and "D:" name
    // different places. A name with only a drive in front gives "D:".
    const char* dir;
    const char* name;
    // The extension starts after the first dot of the name, not the last: X.TAR.GZ gives "TAR.GZ".
    const char* ext;
    int wild;
  } cases[] = {
      {"D:\\DATA\\*.TXT", "D:\\DATA", "*.TXT", "TXT", 1},
      {"D:\\*.TXT", "D:\\", "*.TXT", "TXT", 1},
      {"D:A?.TXT", "D:", "A?.TXT", "TXT", 1},
      {"SUB\\DIR\\X.TAR.GZ", "SUB\\DIR", "X.TAR.GZ", "TAR.GZ", 0},
      {"NAME", "", "NAME", "", 0},
      {"\\ROOT.TXT", "\\", "ROOT.TXT", "TXT", 0},
  };
  for (const Case& c : cases) {
    char dir[81];
    DirectoryPart(c.path, dir, sizeof(dir));
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_STREQ(ExtensionPart(c.path), c.ext) << c.path;
    EXPECT_EQ(HasWildcards(c.path) != 0, c.wild != 0) << c.path;
  }
  char tiny[3];
  // "D:\DATA" needs 8 bytes with its terminator and only 3 are there. The result is then 0 and an
  // empty string, not a shortened directory that could name another place.
  EXPECT_EQ(DirectoryPart("D:\\DATA\\X", tiny, sizeof(tiny)), 0u);
  EXPECT_STREQ(tiny, "");
}

// Runs `body` in a task and waits for it to end with 1.
void InTask(Session& s, const std::function<int()>& body) {
  // The body is captured by reference, which holds because the function does not return before the
  // task has ended or the wait has failed.
  HTASK t =
      s.StartTask("UTILTEST", "C:\\QORVIN\\UTILTEST.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
        // Done by hand because WinMain does not run in these tasks.
        App().instance = hi;
        return body();
      });
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
  // A body returns int, so it can use EXPECT but not ASSERT, which needs a void function. The 1
  // tells a body that ran to its end from one that stopped early.
  EXPECT_EQ(s.ExitCode(t), 1);
}

void WriteHostFile(Session& s, const std::string& dosPath, const std::string& text) {
  std::ofstream(s.HostPath(dosPath), std::ios::binary) << text;
}

TEST(LockFile, ExclusiveLockMovesWithTheName) {
  Session s;
  WriteHostFile(s, "C:\\OLD.TXT", "old");
  WriteHostFile(s, "C:\\NEW.TXT", "new");
  InTask(s, [] {
    // Zeroed, so lockHandle is 0, which means that no lock is held yet.
    BUFFERRECORD b{};
    lstrcpy(b.path, "C:\\OLD.TXT");
    EXPECT_EQ(LockFile(&b), 1);
    EXPECT_NE(b.lockHandle, 0);
    // Locked: nobody else opens it.
    EXPECT_EQ(KovKrnlFileOpen("C:\\OLD.TXT", OF_READ), HFILE_ERROR);
    // A new name (Save As): the old file is released.
    lstrcpy(b.path, "C:\\NEW.TXT");
    // The second call finds a handle for the old name in the record; it has to give that one up
    // and lock the new name, leaving a single lock.
    EXPECT_EQ(LockFile(&b), 1);
    // Opening the old file works only once its exclusive lock is gone. The probe handle is closed
    // again at once so that it does not stay open.
    HFILE old = KovKrnlFileOpen("C:\\OLD.TXT", OF_READ);
    EXPECT_NE(old, HFILE_ERROR);
    _lclose(old);
    EXPECT_EQ(KovKrnlFileOpen("C:\\NEW.TXT", OF_READ), HFILE_ERROR);
    EXPECT_EQ(UnlockFile(&b), 1);
    EXPECT_EQ(b.lockHandle, 0);
    // A missing file: no lock, field 0.
    lstrcpy(b.path, "C:\\MISSING.TXT");
    EXPECT_EQ(LockFile(&b), 0);
    EXPECT_EQ(b.lockHandle, 0);
    return 1;
  });
}

// A handle that cannot be closed must stay in the record. Were it overwritten by a new lock or set
// to 0, nothing could close it later, so both calls give 0 and leave the 200 alone.
TEST(LockFile, HandleThatCannotBeClosedIsKept) {
  Session s;
  WriteHostFile(s, "C:\\A.TXT", "a");
  InTask(s, [] {
    BUFFERRECORD b{};
    lstrcpy(b.path, "C:\\A.TXT");
    b.lockHandle = 200;  // not an open file: closing it fails
    EXPECT_EQ(LockFile(&b), 0);
    EXPECT_EQ(b.lockHandle, 200);
    EXPECT_EQ(UnlockFile(&b), 0);
    EXPECT_EQ(b.lockHandle, 200);
    return 1;
  });
}

TEST(PathServices, FindChangeDirectoryAndRestore) {
  Session s;
  WriteHostFile(s, "C:\\A.TXT", "a");
  InTask(s, [] {
    EXPECT_EQ(DosMakeDirectory("C:\\DATA"), 0);
    HFILE h = _lcreat("C:\\DATA\\ONE.TXT", 0);
    _lclose(h);
    EXPECT_EQ(FileMatches("C:\\DATA\\*.TXT"), 1);
    EXPECT_EQ(FileMatches("C:\\DATA\\*.DOC"), 0);
    EXPECT_EQ(FileExists("C:\\A.TXT"), 1);
    EXPECT_EQ(FileExists("C:\\B.TXT"), 0);
    EXPECT_EQ(ChangeDriveDir("C:\\DATA"), 1);
    char cur[81];
    KovKrnlGetCurrentDirectory(cur, sizeof(cur));
    EXPECT_STREQ(cur, "C:\\DATA");
    char full[81];
    // A relative name is resolved against the directory just set and comes back in upper case:
    // "one.txt" becomes C:\DATA\ONE.TXT.
    EXPECT_EQ(KovKrnlFullPath("one.txt", full, sizeof(full)), 1);
    EXPECT_STREQ(full, "C:\\DATA\\ONE.TXT");
    EXPECT_EQ(ChangeDriveDir("C:\\NOWHERE"), 0);
    EXPECT_EQ(ChangeDriveDir("Q:\\"), 0);
    // Drives count from 0 for A, so 2 is C. The two failed changes before it must have left the
    // drive as it was.
    EXPECT_EQ(KovKrnlGetCurrentDrive(), 2);
    EXPECT_EQ(ChangeDriveDir("C:\\"), 1);
    KovKrnlGetCurrentDirectory(cur, sizeof(cur));
    EXPECT_STREQ(cur, "C:\\");
    return 1;
  });
}

TEST(LibraryCheck, RecordsAreCheckedAgainstTheStandIns) {
  Session s;
  s.AnswerMessageBox("", IDOK);
  InTask(s, [] {
    // The names lie end to end, each with its terminator, and records refer to them by offset: 7 +
    // 1 puts KOVKRNL7 at 8, and 9 more each put KOVUTIL7 at 17 and NOSUCH at 26.
    const char names[] = "KOVGUI7\0KOVKRNL7\0KOVUTIL7\0NOSUCH";
    struct Case {
      // The first three rows are accepted. Each row after them differs from one of those in a
      // single value, so a refusal can be traced to that value.
      KOVLIBCHECK record;
      int16_t result;
    } cases[] = {
        {{0, 60, 7, 0, 0, 52, 0, 0}, 0},
        {{8, 76, 7, 0, 0, 52, 0, 0}, 0},
        {{17, 0xFFFF, 7, 0, 0, 52, 0, 0}, 0},
        {{26, 0xFFFF, 7, 0, 0, 52, 0, 0}, -1},   // unknown library
        {{8, 76, 8, 0, 0, 52, 0, 0}, -1},        // other major version
        {{0, 61, 7, 0, 0, 52, 0, 0}, -1},        // newer build needed
        {{0, 60, 7, 0, 0, 53, 0, 0}, -1},        // higher interface level
        {{500, 0xFFFF, 7, 0, 0, 52, 0, 0}, -1},  // name offset outside the names
        {{4, 0xFFFF, 7, 0, 0, 52, 0, 0}, -1},    // "I7" is no library
    };
    for (const Case& c : cases)
      EXPECT_EQ(KovKrnlCheckLibraryVersions(0, 1, &c.record, names, sizeof(names)), c.result)
          << c.record.nameOffset;
    // A name not terminated inside the block is refused.
    const char unterminated[3] = {'K', 'O', 'V'};
    KOVLIBCHECK r{0, 0xFFFF, 7, 0, 0, 52, 0, 0};
    // The size passed in is the only bound here: the three letters have no zero after them, and a
    // search for one must stop at the end of the block.
    EXPECT_EQ(KovKrnlCheckLibraryVersions(0, 1, &r, unterminated, sizeof(unterminated)), -1);
    return 1;
  });
}

}  // namespace

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

// Views of one buffer are numbered in list order, starting at 1, and only when there is more than
// one. The titles must reach both the window and the title field of the view.
TEST(WindowTitles, PathOrUntitledWithViewNumbers) {
  Session s;
  struct Case {
    const char* path;
    int views;
    std::vector<std::string> titles;
  } cases[] = {
      {"C:\\A.TXT", 1, {"C:\\A.TXT"}},
      {"C:\\A.TXT", 2, {"C:\\A.TXT:1", "C:\\A.TXT:2"}},
      {"", 1, {"Untitled-3"}},
      {"", 3, {"Untitled-3:1", "Untitled-3:2", "Untitled-3:3"}},
  };
  HTASK t = s.StartTask(
      "UTILTEST", "C:\\QORVIN\\UTILTEST.EXE",
      [&](HINSTANCE hi, HINSTANCE, char*, int) {
        App().instance = hi;
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = hi;
        wc.lpszClassName = "TitleHost";
        RegisterClass(&wc);
        for (const Case& c : cases) {
          BUFFERRECORD b{};
          lstrcpy(b.path, c.path);
          b.untitledNumber = 3;
          // Set by hand to match the views linked below; with 1 the title gets no number.
          b.viewCount = uint16_t(c.views);
          BUFFERRECORD other{};
          // A view on another buffer in between is not counted.
          VIEWRECORD views[4] = {};
          views[0].buffer = &other;
          views[0].window =
              CreateWindow("TitleHost", "keep", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
          for (int i = 1; i <= c.views; ++i) {
            views[i].buffer = &b;
            views[i].window =
                CreateWindow("TitleHost", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
          }
          // List order: first view on the buffer, the other buffer's view,
          // then the rest.
          std::vector<VIEWRECORD*> order{&views[1], &views[0]};
          for (int i = 2; i <= c.views; ++i) order.push_back(&views[i]);
          // Links each view to the next one. The last keeps the null pointer from its zeroed
          // record, which ends the list.
          for (size_t i = 0; i + 1 < order.size(); ++i) order[i]->next = order[i + 1];
          // The list must be in place before the call, since UpdateWindowTitles gets only the
          // buffer and has to find its views there.
          App().viewList = order[0];
          UpdateWindowTitles(&b);
          char text[128];
          GetWindowText(views[0].window, text, sizeof(text));
          EXPECT_STREQ(text, "keep");
          for (int i = 1; i <= c.views; ++i) {
            GetWindowText(views[i].window, text, sizeof(text));
            EXPECT_EQ(std::string(text), c.titles[size_t(i - 1)]) << c.path << " " << c.views;
            EXPECT_EQ(std::string(views[i].title), c.titles[size_t(i - 1)]);
          }
          for (VIEWRECORD& v : views)
            if (v.window) DestroyWindow(v.window);
          // The views are locals of this loop pass, so the list must not go on pointing at them.
          App().viewList = nullptr;
        }
        return 1;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
  EXPECT_EQ(s.ExitCode(t), 1);
}

}  // namespace
