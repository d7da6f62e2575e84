// Start-up, command line, hand-off to a running editor, print mode, the
// message loop's key-repeat filter and the start-up failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "wbedit.h"
#include "win16/faults.h"
#include "win16/testing.h"

// Runs the editor's WinMain as tasks inside a win16 test session and checks it from outside, by
// windows, message boxes and exit codes, and from inside, by lambdas that run in the editor's task
// and read App(). Each Editor object owns its own Session, so a test first queues message box
// answers and creates files, then starts the task, lets it go idle or end, and only then compares.
// The command line and failure tables feed one test body with many cases. A test whose editor
// stays in its message loop has to close it through the frame before it returns.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

constexpr const char* kMissingDlls = "wb dlls are missing";

// Bundles a session with the steps the tests share. The helpers that read editor state copy it
// into locals of the test inside RunInTask, so the results stay valid after the task has moved on
// or ended.
struct Editor {
  Session s;
  // Queued in the constructor because a start in plain mode puts up this box before the test gets
  // control again. Answers for other boxes must likewise be queued before the step that raises
  // them.
  Editor() { s.AnswerMessageBox(kMissingDlls, IDOK); }

  // Gives back the task handle without waiting for the start to finish, so callers follow it with
  // RunUntilIdle or Ended. Module name and path are the same on each call, which makes a second
  // Start in one session a second instance.
  HTASK Start(const std::string& cmdLine, int show = SW_SHOWNORMAL) {
    return s.StartTask("WBEDIT", "C:\\QORVIN\\WBEDIT.EXE", WinMain, cmdLine, show, win16_resources,
                       win16_resources_size);
  }
  void File(const std::string& dosPath, const std::string& text = "x\r\n") {
    // Binary mode keeps the "\r\n" pairs as given. The temporary stream is closed at the end of
    // the statement, so the file is complete before a task opens it.
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << text;
  }
  bool Ended(HTASK t) {
    // The 60000 bounds the wait, so a task that keeps running makes the caller's ASSERT_TRUE fail
    // instead of hanging the run.
    return s.RunUntil([&] { return !s.TaskRunning(t); }, 60000);
  }
  // Closes the editor's frame and waits for the task to end.
  void Close(HTASK t) {
    HWND frame = 0;
    s.RunInTask(t, [&] { frame = App().frame; });
    // Posted, not sent: the editor's own message loop handles the close after the lambda has
    // returned, and the frame is not destroyed underneath it.
    s.RunInTask(t, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
    // A failed ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_TRUE(Ended(t));
  }
  // The paths of the editor's views, in list order.
  std::vector<std::string> Opened(HTASK t) {
    std::vector<std::string> paths;
    s.RunInTask(t, [&] {
      // Untitled buffers have an empty path and are left out. A file shown in two views would be
      // listed twice, so the comparisons also catch a second view on the same file.
      for (VIEWRECORD* v = App().viewList; v; v = v->next)
        if (v->buffer && v->buffer->path[0]) paths.push_back(v->buffer->path);
    });
    return paths;
  }
  std::vector<std::string> Printed() {
    const PlaceholderLog& log = Placeholders();
    // Only the first printCount entries of the array are filled; the two pointers copy just those,
    // in the order of printing.
    return std::vector<std::string>(log.printedPaths, log.printedPaths + log.printCount);
  }
  // The text of the current view's buffer, lines joined with '|'.
  std::string CurrentText(HTASK t) {
    std::string text;
    s.RunInTask(t, [&] {
      BUFFERRECORD* b = App().currentBuffer;
      for (LINERECORD* l = b ? b->firstLine : nullptr; l; l = l->next) {
        // The separator goes in front of each line but the first, so a single line "x" gives "x"
        // and two lines give "edit|x", with no bar at the end.
        if (l != b->firstLine) text += '|';
        text.append(l->text, l->textLength);
      }
    });
    return text;
  }
  // The current view's cursor line.
  std::string CursorLine(HTASK t) {
    std::string text;
    s.RunInTask(t, [&] {
      VIEWRECORD* v = App().currentView;
      // The length comes from textLength and not from a terminator. With no view or no cursor line
      // the result stays empty, the same as for an empty line.
      if (v && v->cursorLine) text.assign(v->cursorLine->text, v->cursorLine->textLength);
    });
    return text;
  }
  // Matches a part of the text and counts over the boxes recorded for the session, so boxes of a
  // second instance or an ended task count too.
  int MessageBoxesWith(const std::string& text) {
    int n = 0;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "messagebox" && m.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

TEST(Startup, PlainModeFallBackShowsFrameClientAndUntitledWindow) {
  Editor e;
  HTASK t = e.Start("");
  e.s.RunUntilIdle();
  ASSERT_TRUE(e.s.TaskRunning(t));
  // The missing BASIC libraries are reported once, under the plain title.
  ASSERT_EQ(e.MessageBoxesWith(kMissingDlls), 1);
  for (const auto& m : e.s.ModalsSeen())
    if (m.text.find(kMissingDlls) != std::string::npos) {
      EXPECT_EQ(m.caption, "Texavant Editor");
      EXPECT_EQ(m.style & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
  // The editor's state is read in its own task while it sits idle in the message loop; after Close
  // there would be no windows left to ask.
  e.s.RunInTask(t, [&] {
    EditorState& a = App();
    EXPECT_EQ(a.basicMode, 0);
    EXPECT_EQ(a.titleId, IDS_TITLE_PLAIN);
    EXPECT_EQ(FindWindow("QEditFrame", nullptr), a.frame);
    char text[64] = {};
    GetWindowText(a.frame, text, sizeof(text));
    EXPECT_STREQ(text, "Texavant Editor");
    EXPECT_TRUE(IsChild(a.frame, a.mdiClient));
    EXPECT_EQ(a.documentCount, 1);
    ASSERT_NE(a.currentView, nullptr);
    GetWindowText(a.currentView->window, text, sizeof(text));
    EXPECT_STREQ(text, "Untitled-1");
    EXPECT_EQ(a.initialUntitled, 1);
    EXPECT_STREQ(a.wordChars, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
    EXPECT_STREQ(a.programDir, "C:\\QORVIN\\");
    EXPECT_EQ(a.settings.caretShape, 2);
    EXPECT_STREQ(a.settings.keyboardFile, "C:\\QORVIN\\DEFAULT.KEY");
    // Integer arithmetic, multiplied before it is divided: a character height of 16 gives 80 / 3 =
    // 26, while 5 / 3 taken first would give 16.
    EXPECT_EQ(a.statusBarHeight, a.dialogCharHeight * 5 / 3);
  });
  e.Close(t);
  EXPECT_EQ(e.s.ExitCode(t), 0);
  EXPECT_TRUE(e.s.Failures().empty());
}

// One row of the table: the command line as WinMain gets it, the paths expected in view list
// order, and the text expected under the cursor. An empty cursorLine stands for an empty file.
struct CommandLineCase {
  const char* name;
  std::string cmdLine;
  std::vector<std::string> opened;
  std::string cursorLine;  // of the current view
};

// Twenty lines "<prefix>1" to "<prefix>20".
std::string Numbered(const std::string& prefix) {
  std::string text;
  // Counting from 1 makes the text name the line that a goto switch asks for: /G12 in a.txt must
  // land on "a12". The prefix tells which file is current.
  for (int i = 1; i <= 20; ++i) text += prefix + std::to_string(i) + "\r\n";
  return text;
}

// Googletest finds this by argument-dependent lookup and shows the case name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, PassesPathsAndLinesOn) {
  const CommandLineCase& c = GetParam();
  Editor e;
  e.File("C:\\A.TXT", Numbered("a"));
  e.File("C:\\B.TXT", Numbered("b"));
  e.s.AnswerMessageBox("Unable to open", IDOK);
  // The directory and its files are made through DOS calls, which need a task to run in, and that
  // task must have ended before the editor starts. TWO.TXT is created before ONE.TXT although the
  // table expects ONE.TXT first, so creation order cannot pass for the expected order. X.DOC must
  // not match *.TXT.
  HTASK t = e.s.StartTask("SETUP", "C:\\SETUP.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
    DosMakeDirectory("C:\\DATA");
    for (const char* f : {"C:\\DATA\\TWO.TXT", "C:\\DATA\\ONE.TXT", "C:\\DATA\\X.DOC"})
      _lclose(_lcreat(f, 0));
    return 0;
  });
  ASSERT_TRUE(e.Ended(t));
  t = e.Start(c.cmdLine);
  e.s.RunUntilIdle();
  ASSERT_TRUE(e.s.TaskRunning(t));
  EXPECT_EQ(e.Opened(t), c.opened);
  // After several files the first one is expected to be current: "a.txt -g0 b.txt /g-4" ends on
  // "a1" and not on "b1".
  EXPECT_EQ(e.CursorLine(t), c.cursorLine);
  e.s.RunInTask(t, [&] {
    char cur[81];
    KovKrnlGetCurrentDirectory(cur, sizeof(cur));
    EXPECT_STREQ(cur, "C:\\");  // a wildcard token puts it back
    EXPECT_EQ(App().outOfMemory, 0);
  });
  e.Close(t);
}

// "a.txt" has 5 characters and the padding 117, so "b.txt" fills positions 123 to 127. A cut after
// 127 characters therefore leaves exactly "b.txt" of "b.txtLONGNAME", and that file exists.
const std::string kPad(117, ' ');

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        CommandLineCase{"OneFile", "a.txt", {"C:\\A.TXT"}, "a1"},
        CommandLineCase{"BasicSwitchSkipped", "-B a.txt", {"C:\\A.TXT"}, "a1"},
        CommandLineCase{"GotoBeforeAnyFileIgnored", "/g5 a.txt /G12", {"C:\\A.TXT"}, "a12"},
        CommandLineCase{
            "GotoZeroAndNegative", "a.txt -g0 b.txt /g-4", {"C:\\A.TXT", "C:\\B.TXT"}, "a1"},
        CommandLineCase{
            "LongGotoNumberClampsToTheLastLine", "a.txt /g99999999999999", {"C:\\A.TXT"}, "a20"},
        CommandLineCase{"OtherSwitchesIgnored", "/x a.txt /q", {"C:\\A.TXT"}, "a1"},
        CommandLineCase{"SameFileTwiceOpensOnce", "a.txt A.TXT /g3", {"C:\\A.TXT"}, "a3"},
        CommandLineCase{"WildcardWithDriveAndDirectory",
                        "C:\\DATA\\*.TXT b.txt",
                        {"C:\\DATA\\ONE.TXT", "C:\\DATA\\TWO.TXT", "C:\\B.TXT"},
                        ""},
        CommandLineCase{"WildcardRelativeDirectory", "data\\t*.txt", {"C:\\DATA\\TWO.TXT"}, ""},
        // Cut after 127 characters: the last name loses its tail.
        CommandLineCase{
            "CutAt127", "a.txt" + kPad + "b.txtLONGNAME", {"C:\\A.TXT", "C:\\B.TXT"}, "a1"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// Reloads a file that is open with changes. No must keep the edited text and its modified flag;
// Yes must bring back the text on disk, "x", and clear the flag.
TEST(CommandLineReload, AsksBeforeReplacing) {
  struct Case {
    int answer;
    const char* text;
    bool modified;
  } cases[] = {{IDNO, "edit|x", true}, {IDYES, "x", false}};
  for (const Case& c : cases) {
    Editor e;
    e.File("C:\\A.TXT");
    e.s.AnswerMessageBox("Replace contents", c.answer);
    HTASK t = e.Start("a.txt");
    e.s.RunUntilIdle();
    // The four characters go in before the "x" at the start of the file, and the split then moves
    // the "x" to a line of its own. That gives "edit|x", which differs from the disk in both text
    // and line count.
    e.s.RunInTask(t, [&] {
      InsertChars("edit", 4);
      SplitLineAtCursor();
    });
    ASSERT_EQ(e.CurrentText(t), "edit|x");
    // Called directly in the running editor, so the switch is handled with the file already open
    // and no second instance takes part.
    e.s.RunInTask(t, [&] { ProcessCommandLine("/r A.TXT"); });
    // One path, not two: the reload works on the existing view and opens no second one for the
    // different spelling "A.TXT".
    EXPECT_EQ(e.Opened(t), std::vector<std::string>{"C:\\A.TXT"});
    EXPECT_EQ(e.MessageBoxesWith("Replace contents of existing buffer?"), 1);
    EXPECT_EQ(e.CurrentText(t), c.text) << c.answer;
    // The close query of a buffer still changed is answered No.
    e.s.AnswerMessageBox("has been changed", IDNO);
    // The flag has to be read before the close is posted, since closing discards the buffer.
    e.s.RunInTask(t, [&] {
      EXPECT_EQ((App().currentBuffer->stateFlags & BUF_MODIFIED) != 0, c.modified);
      PostMessage(App().frame, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(e.Ended(t));
    // Assigning a fresh log drops what this round recorded, so the next answer starts from an
    // empty one.
    Placeholders() = PlaceholderLog{};
    // EXPECT failures do not leave the loop by themselves; this stops before a second round adds
    // follow-up errors.
    if (HasFailure()) break;
  }
}

// The second instance must pass "b.txt /g12" to the running editor, open nothing itself and end
// with 0, while the first one keeps running and shows both files.
TEST(SecondInstance, HandsItsCommandLineToTheFirstAndEnds) {
  Editor e;
  e.File("C:\\A.TXT");
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "line" + std::to_string(i) + "\r\n";
  e.File("C:\\B.TXT", lines);
  HTASK first = e.Start("a.txt");
  e.s.RunUntilIdle();
  // A small frame: line 12 lies below the new window's last row.
  e.s.RunInTask(first, [&] { MoveWindow(App().frame, 0, 0, 400, 200, TRUE); });
  HTASK second = e.Start("b.txt /g12");
  ASSERT_TRUE(e.Ended(second));
  EXPECT_EQ(e.s.ExitCode(second), 0);
  EXPECT_TRUE(e.s.TaskRunning(first));
  EXPECT_EQ(e.Opened(first), (std::vector<std::string>{"C:\\A.TXT", "C:\\B.TXT"}));
  e.s.RunInTask(first, [&] {
    EXPECT_EQ(App().documentCount, 2);
    VIEWRECORD* v = App().currentView;
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->buffer->path, "C:\\B.TXT");
    ASSERT_NE(v->cursorLine, nullptr);
    EXPECT_EQ(std::string(v->cursorLine->text, v->cursorLine->textLength), "line12");
    EXPECT_LT(v->rows, 11);
    EXPECT_EQ(v->topLine, v->cursorLine) << "the target line at the top";
  });
  e.Close(first);
}

TEST(SecondInstance, LongHandOffIsCutInTheReceiver) {
  Editor e;
  e.File("C:\\A.TXT");
  HTASK first = e.Start("");
  // "zzz.txt" starts at offset 5 + 200 = 205, far beyond the 127 characters that the CutAt127 case
  // allows, so only "a.txt" may be left after the cut.
  e.s.RunUntilIdle();
  // A sender whose text is longer than a command line may be.
  std::string text = "a.txt" + std::string(200, ' ') + "zzz.txt";
  HTASK sender = e.s.StartTask("SENDER", "C:\\SENDER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    HWND frame = FindWindow("QEditFrame", nullptr);
    // SendMessage to another task returns only after the receiver has handled the message, so the
    // pointer into the sender's text stays valid for as long as the editor reads it.
    return int(SendMessage(frame, UM_OPENCMDLINE, 0, LPARAM(text.c_str())));
  });
  ASSERT_TRUE(e.Ended(sender));
  EXPECT_EQ(e.Opened(first), std::vector<std::string>{"C:\\A.TXT"});
  // The untouched Untitled window of the start shows the file now.
  e.s.RunInTask(first, [&] { EXPECT_EQ(App().documentCount, 1); });
  e.Close(first);
}

// Sends three names in turn: a short one that must arrive whole, one of 400 characters that must
// be cut, and a null pointer that must empty the field. The null comes last, so the clearing is
// seen on a field that was full.
TEST(TokenHelpFile, CopiesAtMost259CharactersAndClears) {
  Editor e;
  HTASK t = e.Start("");
  e.s.RunUntilIdle();
  std::string longName(400, 'h');
  HTASK sender = e.s.StartTask("SENDER", "C:\\SENDER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    HWND frame = FindWindow("QEditFrame", nullptr);
    // The same string gives the same message number in every task of the session, so sender and
    // editor agree on it without a shared constant.
    UINT msg = RegisterWindowMessage("TEXAVANT_HELP_FILENAME");
    SendMessage(frame, msg, 0, LPARAM("C:\\HELP\\TOKENS.HLP"));
    return 0;
  });
  ASSERT_TRUE(e.Ended(sender));
  e.s.RunInTask(t, [&] { EXPECT_STREQ(App().tokenHelpFile, "C:\\HELP\\TOKENS.HLP"); });
  sender = e.s.StartTask("SENDER", "C:\\SENDER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    SendMessage(FindWindow("QEditFrame", nullptr), RegisterWindowMessage("TEXAVANT_HELP_FILENAME"),
                0, LPARAM(longName.c_str()));
    return 0;
  });
  ASSERT_TRUE(e.Ended(sender));
  // 259 characters and the terminator make 260 bytes; the other 141 characters of the long name
  // must be dropped.
  e.s.RunInTask(t, [&] { EXPECT_EQ(std::string(App().tokenHelpFile), longName.substr(0, 259)); });
  sender = e.s.StartTask("SENDER", "C:\\SENDER.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    SendMessage(FindWindow("QEditFrame", nullptr), RegisterWindowMessage("TEXAVANT_HELP_FILENAME"),
                0, 0);
    return 0;
  });
  ASSERT_TRUE(e.Ended(sender));
  e.s.RunInTask(t, [&] { EXPECT_STREQ(App().tokenHelpFile, ""); });
  e.Close(t);
}

// The print switch comes first and turns the other tokens into file names. The task has to end by
// itself, so there is no RunUntilIdle and no Close here.
TEST(PrintMode, PrintsClosesAndEndsWithoutALoop) {
  Editor e;
  e.File("C:\\A.TXT");
  e.s.AnswerMessageBox("Unable to open", IDOK);
  HTASK t = e.Start("-P a.txt /g3");
  ASSERT_TRUE(e.Ended(t));
  EXPECT_EQ(e.s.ExitCode(t), 0);
  EXPECT_EQ(e.Printed(), std::vector<std::string>{"C:\\A.TXT"});
  // In print mode a switch is a file name, and there is no such file.
  EXPECT_EQ(e.MessageBoxesWith("Unable to open"), 1);
}

TEST(PrintMode, SecondPrintInstanceWaitsForTheFirst) {
  Editor e;
  e.File("C:\\A.TXT");
  e.File("C:\\B.TXT");
  // The first one yields while it prints (a message box), so without the
  // wait the second one would print in between.
  e.s.AnswerMessageBox("Unable to open", IDOK);
  // The missing file stands first, so the box comes up before A.TXT is printed. At that moment the
  // log is still empty, and an instance that did not wait would put B.TXT in front.
  HTASK first = e.Start("/p missing.txt a.txt");
  HTASK second = e.Start("/p b.txt");
  ASSERT_TRUE(e.Ended(first));
  ASSERT_TRUE(e.Ended(second));
  EXPECT_EQ(e.s.ExitCode(second), 0);
  EXPECT_EQ(e.Printed(), (std::vector<std::string>{"C:\\A.TXT", "C:\\B.TXT"}));
  EXPECT_EQ(e.MessageBoxesWith("Unable to open C:\\MISSING.TXT"), 1);
}

// Counts the key-down messages that reach the focus window.
int g_keyDowns = 0;
// A subset of g_keyDowns: the key-downs that carry the repeat mark.
int g_repeats = 0;
WNDPROC g_oldProc = nullptr;
LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN && wParam == 'X') {
    ++g_keyDowns;
    // Bit 30 of a WM_KEYDOWN lParam is the previous key state, set when the key was already down,
    // which is how Windows marks a repeat.
    if (uintptr_t(lParam) & 0x40000000u) ++g_repeats;
  }
  // Each message is passed on, so the editor works as usual and the "x" really gets into the
  // buffer.
  return CallWindowProc(g_oldProc, hwnd, msg, wParam, lParam);
}

// Press, repeat and release are all put in before the loop runs. When the loop reaches the repeat,
// the key is already up, so one key-down and no repeat may arrive. Without the release the key is
// still down and both arrive: two key-downs, one of them a repeat.
TEST(MessageLoop, QueuedRepeatAfterReleaseIsDropped) {
  struct Case {
    bool release;
    int repeats;
  } cases[] = {{true, 0}, {false, 1}};
  for (const Case& c : cases) {
    Editor e;
    HTASK t = e.Start("");
    e.s.RunUntilIdle();
    e.s.RunInTask(t, [&] {
      HWND w = App().currentView->window;
      SetFocus(w);
      // The old procedure must be kept before any key arrives, because CountingProc hands each
      // message to it.
      g_oldProc = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, LPARAM(CountingProc)));
    });
    g_keyDowns = g_repeats = 0;
    e.s.KeyDown('X');
    e.s.KeyDown('X', true);
    if (c.release) e.s.KeyUp('X');
    e.s.RunUntilIdle();
    EXPECT_EQ(g_keyDowns, 1 + c.repeats) << c.release;
    EXPECT_EQ(g_repeats, c.repeats) << c.release;
    // Lets the key go in the round that left it down, so that it is up before the editor is
    // closed.
    if (!c.release) e.s.KeyUp('X');
    e.s.AnswerMessageBox("has been changed", IDNO);  // the typed x
    e.Close(t);
  }
}

TEST(StartupWindowsCheck, VersionAndModeAreChecked) {
  struct Case {
    // Laid out as GetVersion returns it, with the major number in the low byte: 0x0A03 is 3.10 and
    // 0x0002 is 2.0. The rows fail by version alone, by mode alone, and by both.
    uint16_t version;
    uint32_t flags;
  } cases[] = {
      {0x0002, WF_PMODE | WF_ENHANCED}, {0x0A03, WF_PMODE}, {0x0A02, WF_PMODE | WF_CPU286}};
  for (const Case& c : cases) {
    Editor e;
    e.s.AnswerMessageBox("requires Windows 3.0", IDOK);
    // Must come before Start, because the check is made during start-up and the task ends right
    // after the box.
    win16::SetReportedWindows(c.version, c.flags);
    HTASK t = e.Start("");
    ASSERT_TRUE(e.Ended(t));
    EXPECT_EQ(e.s.ExitCode(t), 0);
    EXPECT_EQ(e.MessageBoxesWith("This application requires Windows 3.0 or later running in "
                                 "Standard or 386 Enhanced Mode."),
              1);
    for (const auto& m : e.s.ModalsSeen())
      if (m.text.find("requires") != std::string::npos) {
        EXPECT_EQ(m.caption, "Texavant Editor");
      }
  }
}

// Two BASIC-mode instances of one module in different modes: the second
// finds the two BASIC classes registered by the first and still starts.
TEST(Classes, BasicClassesOfAnEarlierInstanceCountAsRegistered) {
  // A bare session: WinMain is not run here, so no start-up box appears and each task sets the
  // needed fields of App() itself.
  Session s;
  struct Mode {
    const char* frame;
    const char* document;
    const char* status;
  } modes[] = {{"KovrantBASICFrame", "KovrantBASICDocument", "KovrantBASICStatus"},
               {"QEditPrintFrame", "QEditPrintDocument", "QEditPrintStatus"}};
  // -1 means that the task never got as far as registering, which keeps that apart from a
  // registration that gave 0.
  int registered[2] = {-1, -1};
  HTASK tasks[2] = {};
  for (int i = 0; i < 2; ++i) {
    tasks[i] = s.StartTask(
        "WBEDIT", "C:\\QORVIN\\WBEDIT.EXE",
        [&, i](HINSTANCE hi, HINSTANCE, char*, int) {
          // i is captured by value because the task lives on after its loop pass, when i has
          // already changed. The arrays are captured by reference and outlive both tasks.
          EditorState& a = App();
          a.instance = hi;
          a.basicMode = 1;
          lstrcpy(a.frameClass, modes[i].frame);
          lstrcpy(a.documentClass, modes[i].document);
          lstrcpy(a.statusClass, modes[i].status);
          registered[i] = RegisterEditorClasses();
          WNDCLASS wc;
          // A result that claims success is turned into 0 if the class cannot be found for this
          // instance, so TRUE below means registered and usable.
          if (registered[i] && !GetClassInfo(hi, "BMACROCLASS", &wc)) registered[i] = 0;
          MSG msg;
          while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
          UnregisterEditorClasses();
          return 0;
        },
        "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
    // Brings the task to its waiting GetMessage. The first instance thus still holds its classes
    // when the second one registers.
    s.RunUntilIdle();
  }
  EXPECT_EQ(registered[0], TRUE);
  EXPECT_EQ(registered[1], TRUE);
  for (HTASK t : tasks) {
    // Runs in the task itself because PostQuitMessage acts on the queue of the task that calls it;
    // the loop then ends and the classes are unregistered.
    s.RunInTask(t, [] { PostQuitMessage(0); });
    ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
  }
}

struct FailureCase {
  const char* name;
  // The name of the call to fail. A class name after a colon limits the failure to windows of that
  // class, so a start can be stopped at a chosen window.
  const char* call;
  int nth;
  int count;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailure, EndsWithZeroAndNoWindows) {
  const FailureCase& c = GetParam();
  Editor e;
  // Different rows raise different boxes, or none. Both answers are queued for every row and an
  // unused one does no harm.
  e.s.AnswerMessageBox("KOVKRNL7", IDOK);
  e.s.AnswerMessageBox("Insufficient memory", IDOK);  // the Untitled window failed
  win16::InjectFailure(c.call, c.nth, c.count);
  HTASK t = e.Start("");
  ASSERT_TRUE(e.Ended(t));
  EXPECT_EQ(e.s.ExitCode(t), 0);
  // Start values that would fail the checks: if the probe never ran, the frame would not be 0 and
  // the blink time would not be 530.
  HWND frame = HWND(1);
  UINT blink = 0;
  // A separate task asks after the editor has ended, so it sees only what the failed start left
  // behind in the session.
  HTASK probe = e.s.StartTask("PROBE", "C:\\PROBE.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    frame = FindWindow("QEditFrame", nullptr);
    blink = GetCaretBlinkTime();
    return 0;
  });
  ASSERT_TRUE(e.Ended(probe));
  EXPECT_EQ(frame, 0) << "no frame is left behind";
  EXPECT_EQ(blink, 530u) << "the session's caret blink time is kept";
}

// The rows fail at later and later points of the start. When only the Untitled window fails, the
// frame and the MDI client already exist and have to be taken down again.
INSTANTIATE_TEST_SUITE_P(
    Table, StartupFailure,
    // count 0: every attempt from then on fails.
    ::testing::Values(FailureCase{"LibraryCheck", "KovKrnlCheckLibraryVersions", 1, 1},
                      FailureCase{"ClassRegistration", "RegisterClass", 1, 0},
                      FailureCase{"HistoryLists", "LocalAlloc", 1, 1},
                      FailureCase{"AnyWindow", "CreateWindow", 1, 0},
                      FailureCase{"Frame", "CreateWindow:QEDITFRAME", 1, 0},
                      FailureCase{"MdiClient", "CreateWindow:MDICLIENT", 1, 0},
                      FailureCase{"UntitledWindow", "CreateWindow:QEDITDOCUMENT", 1, 0}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
