// Console start-up: the counted initialisation and termination exports,
// the console block and its lock, finding a console, and the start-up
// sequence of the message loop (authentication, the network and data
// directory checks, file types) run on a stand-in console window. The test
// links QCONAPI.DLL, so that the modules it loads import this one copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "kovnet7.h"
#include "module_fixture.h"
#include "qautil.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

TEST(ConsoleStartup, InitialisationIsCountedAndTheLastDoneRemovesClassesAndAtoms) {
  Session s;
  InConsoleTask(s, [&](HINSTANCE) {
    // The window classes belong to the library's instance, not the task's, so the GetClassInfo
    // calls below must ask with this handle.
    HINSTANCE library = GetModuleHandle(QCON_LIBRARY_FILENAME);
    ASSERT_NE(library, 0);
    WNDCLASS wc;
    // An end without a start answers -1, here and again after the last matched pair, so the count
    // does not go below zero.
    EXPECT_EQ(QCON_APIDONE(), -1);
    EXPECT_EQ(QCON_APIINIT(), 0);
    EXPECT_TRUE(GetClassInfo(library, QCON_FRAME_CLASS, &wc));
    EXPECT_TRUE(GetClassInfo(library, QCON_CHART_CLASS, &wc));
    EXPECT_NE(GlobalFindAtom(QCON_PROP_BLOCK), 0);
    EXPECT_EQ(QCON_APIINIT(), 0);
    // Both matched ends return 0, so the result does not tell which was the last. Only the lookups
    // do: class and atom are still there after this one and gone after the next.
    EXPECT_EQ(QCON_APIDONE(), 0);
    EXPECT_TRUE(GetClassInfo(library, QCON_FRAME_CLASS, &wc));
    EXPECT_NE(GlobalFindAtom(QCON_PROP_CLIENT), 0);
    EXPECT_EQ(QCON_APIDONE(), 0);
    EXPECT_FALSE(GetClassInfo(library, QCON_FRAME_CLASS, &wc));
    EXPECT_FALSE(GetClassInfo(library, QCON_CHART_CLASS, &wc));
    EXPECT_EQ(GlobalFindAtom(QCON_PROP_BLOCK), 0);
    EXPECT_EQ(GlobalFindAtom(QCON_PROP_CLIENT), 0);
    EXPECT_EQ(QCON_APIDONE(), -1);

    // The network library runs from the first start to the last end; the
    // console's own start keeps no count.
    int16_t net = KovNetStartupCount();
    EXPECT_EQ(QCON_NETWORKAPIINIT(0), 0);
    EXPECT_EQ(QCON_NETWORKAPIINIT(0), 0);
    // The count is compared with the value read beforehand, not with a fixed number. Two starts
    // raise it by one only, and it falls back at the second end.
    EXPECT_EQ(KovNetStartupCount(), net + 1);
    EXPECT_EQ(QCON_NETWORKAPIDONE(), 0);
    EXPECT_EQ(KovNetStartupCount(), net + 1);
    EXPECT_EQ(QCON_NETWORKAPIDONE(), 0);
    EXPECT_EQ(KovNetStartupCount(), net);
    EXPECT_EQ(QCON_NETWORKAPIDONE(), -1);
    int16_t util = QAutilInitCount();
    QCON_CONSOLEAPIINIT();
    QCON_CONSOLEAPIINIT();
    // Here each start reaches the utility library: two calls add two, and two ends are needed to
    // get back to the first value.
    EXPECT_EQ(QAutilInitCount(), util + 2);
    QCON_CONSOLEAPIDONE();
    QCON_CONSOLEAPIDONE();
    EXPECT_EQ(QAutilInitCount(), util);
  });
}

TEST(ConsoleStartup, TheBlockLocksNestAndWindowsWithoutOneGiveTheFailureValues) {
  Session s;
  InConsoleTask(s, [&](HINSTANCE instance) {
    HWND console = MakeConsoleWindow(instance, nullptr);
    HWND child = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 5, 5, console, 0, instance, nullptr);
    HWND grandchild = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 5, 5, child, 0, instance, nullptr);
    // The search climbs from grandchild through child, neither of which has a block, to the
    // console. Starting at the console itself gives the console.
    EXPECT_EQ(QCON_CONSOLEFROMCHILD(grandchild), console);
    EXPECT_EQ(QCON_CONSOLEFROMCHILD(console), console);
    EXPECT_EQ(QCON_GETCONSOLEWINDOW(), console);

    HGLOBAL outer = 0, inner = 0;
    CONSOLEBLOCK* a = QCON_PROPLOCK(console, &outer);
    CONSOLEBLOCK* b = QCON_PROPLOCK(console, &inner);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(outer, inner);
    // GlobalFlags keeps the lock count in the bits of GMEM_LOCKCOUNT. Both locks are on one
    // handle, so it reads 2, and each lock needs its own unlock.
    EXPECT_EQ(GlobalFlags(outer) & GMEM_LOCKCOUNT, 2u);
    QCON_PROPUNLOCK(inner);
    QCON_PROPUNLOCK(outer);
    QCON_PROPSETFLAGS(console, QCON_FLAG_CLOSINGALL);
    EXPECT_EQ(QCON_PROPGETFLAGS(console), DWORD(QCON_FLAG_CLOSINGALL));
    // Zero here shows that the two unlocks balanced the two locks, and that setting and reading
    // the flags left no lock behind.
    EXPECT_EQ(GlobalFlags(outer) & GMEM_LOCKCOUNT, 0u);

    // A window without a block: handle 0 and each export's failure value.
    HGLOBAL handle = 0x55;
    // The handle starts as 0x55, so the zero found afterwards must have been written by the
    // failing call.
    EXPECT_EQ(QCON_PROPLOCK(child, &handle), nullptr);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(QCON_PROPGETFLAGS(child), 0u);
    EXPECT_EQ(QCON_PROPDESTROY(child), -1);
    EXPECT_EQ(QCON_SENDCOMMANDALL(child, QNL_CMD_TIMER, 0, 0), QCON_SEND_FAILED);
    EXPECT_EQ(QCON_QNLFINDREGISTERED(child, 2), 0);
    EXPECT_EQ(QCON_CONSOLEGETCLIENTWINDOW(child), 0);
    EXPECT_EQ(QCON_PROPDESTROY(console), 0);
    // The first destroy took the block away, so the same window now answers like one that never
    // had any.
    EXPECT_EQ(QCON_PROPDESTROY(console), -1);
  });
}

// ---- the start-up sequence of the loop --------------------------------------------------

// What the stand-in console heard while the loop ran.
struct Heard {
  std::vector<WPARAM> commands;
  bool closed = false;
  bool visibleAtClose = false;
};

// A window procedure cannot capture the test's variables, so the record is global. Each case
// resets it before its session starts, or it would see the commands of the case before.
Heard heard;

// The way out of the loop: WM_TIMER posts WM_CLOSE, which destroys the window, and WM_DESTROY
// posts the quit message whose code 3 the loop must return. Commands are recorded and go no
// further.
LRESULT StandInConsole(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      heard.commands.push_back(wParam);
      return 0;
    case WM_TIMER:  // the loop runs: its start is done
      // A timer repeats until killed; one tick is enough to ask for the close.
      KillTimer(window, 1);
      PostMessage(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_CLOSE:
      // A close may be asked for by the start-up checks as well as by the timer. Only the first
      // counts, so the visibility noted with it is kept.
      if (heard.closed) return 0;
      heard.closed = true;
      // This must be read before DestroyWindow, after which the handle no longer names a window.
      heard.visibleAtClose = IsWindowVisible(window);
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(3);
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct LoopCase {
  // The name becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  bool network;
  bool dataDirectory;
  const char* authAnswer;  // QNLAUTH's answer, null: no such module
  // Each entry is the caption, a colon and a space, then the text, in the order shown; an empty
  // list means that no box may appear.
  std::vector<std::string> boxes;
  std::vector<WPARAM> commands;  // what reached the console
  // True when the window must already be invisible at its first WM_CLOSE.
  bool hidden;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the
// structure.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class LoopStartTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopStartTest, ChecksBeforeTheLoop) {
  const LoopCase& c = GetParam();
  heard = {};
  Session s;
  win16::SetReportedNetwork(c.network);
  std::filesystem::create_directories(s.HostPath("C:\\") + "/QCON");
  if (c.authAnswer) PutTestModule(s, "QNLAUTH.QNL", "C:\\QCON", "QNLAUTH.QNL");
  PutTestModule(s, "QNLCONFA.QNL", "C:\\QCON", "QNLCONFA.QNL");
  s.AnswerMessageBox("", IDOK);
  InConsoleTask(
      s,
      [&](HINSTANCE instance) {
        if (c.dataDirectory) WriteIni("C:\\QCON\\qadmin.cfg", "Directories", "DataDir", "C:\\DATA");
        if (c.authAnswer) WriteProfileString("QNLAUTH", "Answer", c.authAnswer);
        WriteProfileString("QNLCONFA", "FileType", "Alpha files");
        WriteProfileString("QNLCONFA", "Pattern", "*.alp");
        GetModuleHandle(QCON_LIBRARY_FILENAME);
        WNDCLASS wc = {};
        wc.lpfnWndProc = StandInConsole;
        wc.hInstance = instance;
        wc.lpszClassName = "StandInConsole";
        RegisterClass(&wc);
        HWND console = CreateWindow("StandInConsole", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    300, 200, 0, 0, instance, nullptr);
        // The window is created directly here, so it has no console block until this call. The
        // directory and the modules come after it.
        ASSERT_EQ(QCON_PROPCREATE(console), 0);
        QCON_DIRSETCONSOLE(console, "C:\\QCON");
        ASSERT_EQ(QCON_LOAD(console, "C:\\QCON\\QNLCONFA.QNL", nullptr), 0);
        if (c.authAnswer) {
          ASSERT_EQ(QCON_LOAD(console, "C:\\QCON\\QNLAUTH.QNL", nullptr), 0);
        }
        // The mark is taken after the loads, so the trace below holds only what the modules heard
        // from the loop.
        size_t mark = s.Events().size();
        // The timer must be set beforehand, because the next call returns only when the loop has
        // ended.
        SetTimer(console, 1, 100, nullptr);  // the loop ends once the checks are done
        EXPECT_EQ(QCON_CONSOLEMESSAGELOOP(console), 3);
        std::vector<std::string> asked;
        for (const std::string& line : ModuleTrace(s, mark))
          if (line.rfind("QNLAUTH 33", 0) == 0) asked.push_back(line);
        // A loaded QNLAUTH must be asked exactly once: a second question would add a line and fail
        // the comparison. Without the module no such line may appear.
        EXPECT_EQ(asked, c.authAnswer ? std::vector<std::string>{"QNLAUTH 33 0"}
                                      : std::vector<std::string>{});
      },
      nullptr, 0, 60000);
  std::vector<std::string> boxes;
  for (const auto& m : s.ModalsSeen()) boxes.push_back(m.caption + ": " + m.text);
  EXPECT_EQ(boxes, c.boxes);
  EXPECT_EQ(heard.commands, c.commands);
  EXPECT_TRUE(heard.closed);
  EXPECT_EQ(heard.visibleAtClose, !c.hidden);
}

const char kNoNetwork[] =
    "Warning: No network is configured, please run SETUP and configure Windows for the network you "
    "are using.";
const char kNoData[] = "Fatal Error: No data directory has been configured, please configure";

// With no data directory the box is followed by the settings command, and the console still runs
// visibly until the timer. The refused row lacks the directory too, yet expects neither box nor
// command, so the refusal must come before that check.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopStartTest,
    ::testing::Values(LoopCase{"AllWell", true, true, "1", {}, {}, false},
                      LoopCase{"NoAuthenticationModuleRuns", true, true, nullptr, {}, {}, false},
                      LoopCase{"NoNetworkWarnsAndRuns", false, true, "1", {kNoNetwork}, {}, false},
                      LoopCase{"NoDataDirectoryOpensTheSettings",
                               true,
                               false,
                               "1",
                               {kNoData},
                               {QCON_IDM_CONFIGCONSOLE},
                               false},
                      // Refused: hidden and closed; the data check stays silent.
                      LoopCase{"RefusedSiteClosesQuietly", true, false, "0", {}, {}, true}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(ConsoleStartup, FileTypesAreCollectedInTableOrderAndFreed) {
  Session s;
  PutTestModule(s, "QNLCONFA.QNL", "C:\\QCON", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\QCON", "QNLCONFB.QNL");
  InConsoleTask(s, [&](HINSTANCE instance) {
    WriteProfileString("QNLCONFA", "FileType", "Alpha files");
    WriteProfileString("QNLCONFA", "Pattern", "*.alp");
    WriteProfileString("QNLCONFB", "FileType", "Beta files");
    WriteProfileString("QNLCONFB", "Pattern", "*.bet");
    WriteProfileString("QNLCONFB", "FileFlags", "4");
    HWND console = MakeConsoleWindow(instance, "C:\\QCON");
    // With no module loaded the call fails with -1 rather than reporting an empty list.
    EXPECT_EQ(QCON_EXTLOAD(console), -1);  // no table yet
    HINSTANCE a = 0, b = 0;
    ASSERT_EQ(QCON_LOAD(console, "C:\\QCON\\QNLCONFA.QNL", &a), 0);
    ASSERT_EQ(QCON_LOAD(console, "C:\\QCON\\QNLCONFB.QNL", &b), 0);
    size_t mark = s.Events().size();
    EXPECT_EQ(QCON_EXTLOAD(console), 0);
    // Each module gets 11 and then 12 before the next one is asked, in the order of loading. Each
    // has one file type, hence two entries in all.
    EXPECT_EQ(ModuleTrace(s, mark), (std::vector<std::string>{"QNLCONFA 11 0", "QNLCONFA 12 0",
                                                              "QNLCONFB 11 0", "QNLCONFB 12 0"}));
    {
      // The braces end the lock's life before QCON_EXTFREEALL runs, so no pointer into the file
      // types is in use when they are freed.
      ConsoleLock block(console);
      ASSERT_EQ(block->fileTypeCount, 2);
      EXPECT_EQ(block->fileTypes[0].instance, a);
      EXPECT_STREQ(block->fileTypes[0].pattern, "*.alp");
      EXPECT_EQ(block->fileTypes[1].instance, b);
      EXPECT_EQ(block->fileTypes[1].flags, 4);
      EXPECT_STREQ(block->fileTypes[1].description, "Beta files");
    }
    EXPECT_EQ(QCON_EXTFREEALL(console), 0);
    {
      ConsoleLock block(console);
      // The count and the pointer are both cleared, so a later reader finds an empty list and not
      // freed memory.
      EXPECT_EQ(block->fileTypeCount, 0);
      EXPECT_EQ(block->fileTypes, nullptr);
    }
    QCON_UNLOADALL(console);
  });
}

}  // namespace
