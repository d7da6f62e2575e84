// The module registry with real modules: the search through the console
// directory and PATH, loading and its refusals, the table and its lookups,
// sending, the table that cannot grow, and unloading. The test modules are
// copied into the session and loaded from there; the test links QCONAPI.DLL
// itself, so that they import the same copy of the console library.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Lines = std::vector<std::string>;

// What the search callback was offered, and QCON_LOAD's answers.
std::vector<std::string> offered;
std::vector<int> loadResults;
int16_t stopAfter = 0;  // answer non-zero once this many files were offered

int16_t LoadEach(HWND console, LPCSTR path) {
  offered.push_back(path);
  loadResults.push_back(QCON_LOAD(console, path, nullptr));
  return stopAfter && int16_t(offered.size()) == stopAfter ? 7 : 0;
}

// The modules' commands from the mark on, without their wParam.
Lines Commands(const Session& s, size_t mark) {
  Lines heard;
  for (const std::string& line : ModuleTrace(s, mark))
    heard.push_back(line.substr(0, line.rfind(' ')));
  return heard;
}

void SetModule(const char* module, const char* key, const char* value) {
  EXPECT_TRUE(WriteProfileString(module, key, value));
}

struct RegistryTest : ::testing::Test {
  Session s;
  void SetUp() override {
    offered.clear();
    loadResults.clear();
    stopAfter = 0;
  }
  // A console whose directory is C:\MODS.
  HWND Console(HINSTANCE instance) {
    GetModuleHandle(QCON_LIBRARY_FILENAME);  // takes up the linked library
    return MakeConsoleWindow(instance, "C:\\MODS");
  }
};

TEST_F(RegistryTest, SearchTakesTheConsoleDirectoryThenPathAndLoadsEachModuleOnce) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\MODS", "QNLCONFB.QNL");
  PutTestModule(s, "QNLCONFA.QNL", "C:\\ONPATH", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFC.QNL", "C:\\ONPATH", "QNLCONFC.QNL");
  win16::SetSessionEnvironment("PATH", "C:\\MISSING;;C:\\ONPATH");
  InConsoleTask(s, [&](HINSTANCE instance) {
    SetModule("QNLCONFA", "Id", "30");
    SetModule("QNLCONFB", "Id", "10");
    SetModule("QNLCONFC", "Id", "20");
    HWND console = Console(instance);
    size_t mark = s.Events().size();
    EXPECT_EQ(QCON_ENUMDIRQNL(console, LoadEach), 0);
    EXPECT_EQ(offered, (Lines{"C:\\MODS\\QNLCONFA.QNL", "C:\\MODS\\QNLCONFB.QNL",
                              "C:\\ONPATH\\QNLCONFA.QNL", "C:\\ONPATH\\QNLCONFC.QNL"}));
    // The second QNLCONFA is the one already loaded: 0 without a load.
    EXPECT_EQ(loadResults, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Commands(s, mark),
              (Lines{"QNLCONFA 1", "QNLCONFA 8", "QNLCONFB 1", "QNLCONFB 8", "QNLCONFC 1",
                     "QNLCONFC 8", "QNLCONFA 37", "QNLCONFB 37", "QNLCONFC 37"}));

    // Sorted by id, the table is B (10), C (20), A (30).
    EXPECT_EQ(QCON_QNLSORT(console), 0);
    mark = s.Events().size();
    EXPECT_EQ(QCON_SENDCOMMANDALL(console, QNL_CMD_TIMER, 0, QNL_TIMER_LPARAM), 0);
    EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLCONFB 14 0", "QNLCONFC 14 0", "QNLCONFA 14 0"}));
    HINSTANCE a = QCON_QNLFINDREGISTERED(console, 30);
    EXPECT_EQ(a, GetModuleHandle("QNLCONFA.QNL"));
    EXPECT_EQ(QCON_QNLGETREGISTEREDID(console, a), 30);
    EXPECT_TRUE(QNL_ISQNLMODULE(console, GetModuleHandle("QNLCONFC.QNL")));
    EXPECT_EQ(QCON_QNLFINDREGISTERED(console, 99), 0);
    EXPECT_EQ(QCON_UNLOADALL(console), 0);
  });
}

TEST_F(RegistryTest, ANonZeroCallbackAnswerEndsTheSearchBeforePath) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\MODS", "QNLCONFB.QNL");
  PutTestModule(s, "QNLCONFC.QNL", "C:\\ONPATH", "QNLCONFC.QNL");
  win16::SetSessionEnvironment("PATH", "C:\\ONPATH");
  InConsoleTask(s, [&](HINSTANCE instance) {
    HWND console = Console(instance);
    stopAfter = 1;
    EXPECT_EQ(QCON_ENUMDIRQNL(console, LoadEach), 7);
    EXPECT_EQ(offered, (Lines{"C:\\MODS\\QNLCONFA.QNL"}));
    EXPECT_EQ(QCON_ENUMDIRQNL(console, nullptr), -1);
    QCON_UNLOADALL(console);
  });
}

// Each refusal frees the module, answers -1 and leaves the table as it was;
// only a file that cannot be reached or loaded is reported.
TEST_F(RegistryTest, RefusedModulesAreFreedAndOnlyFileFaultsAreShown) {
  struct Case {
    const char* file;    // in C:\MODS
    const char* source;  // a built test module, or null: a text file, or "" none at all
    const char* box;     // the warning's opening words, null for none
    Lines heard;         // what the module heard
  };
  const Case cases[] = {
      {"QNLCONFA.QNL", "QNLCONFA.QNL", nullptr, {"QNLCONFA 1"}},  // refuses command 1
      {"NOPROC.QNL", "KTBASE.DLL", nullptr, {}},                  // no command procedure
      {"TEXT.QNL", nullptr, "Unable to load file:", {}},
      {"ABSENT.QNL", "", "Unable to access file:", {}},
  };
  for (const Case& c : cases) {
    if (c.source && *c.source) PutTestModule(s, c.source, "C:\\MODS", c.file);
    if (!c.source) std::ofstream(s.HostPath("C:\\MODS") + "/" + c.file) << "not a module\n";
  }
  s.AnswerMessageBox("Unable to", IDOK);
  InConsoleTask(s, [&](HINSTANCE instance) {
    SetModule("QNLCONFA", "Accept", "0");
    HWND console = Console(instance);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.file);
      size_t mark = s.Events().size(), modals = s.ModalsSeen().size();
      HINSTANCE out = 0x1234;
      std::string path = std::string("C:\\MODS\\") + c.file;
      EXPECT_EQ(QCON_LOAD(console, path.c_str(), &out), -1);
      EXPECT_EQ(out, 0x1234);
      EXPECT_EQ(Commands(s, mark), c.heard);
      EXPECT_EQ(GetModuleHandle(c.file), 0);
      ASSERT_EQ(s.ModalsSeen().size(), modals + (c.box ? 1 : 0));
      if (c.box) {
        const std::string& text = s.ModalsSeen().back().text;
        EXPECT_EQ(text.rfind(c.box, 0), 0u) << text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_EQ(s.ModalsSeen().back().caption, "Warning");
      }
    }
    // Nothing was added: the table is still missing.
    EXPECT_EQ(QCON_UNLOADALL(console), -1);
    EXPECT_EQ(QCON_SENDCOMMANDALL(console, QNL_CMD_TIMER, 0, 0), QCON_SEND_FAILED);
  });
}

TEST_F(RegistryTest, OfTwoModulesWithOneIdTheLaterInTheTableIsFound) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\MODS", "QNLCONFB.QNL");
  InConsoleTask(s, [&](HINSTANCE instance) {
    SetModule("QNLCONFA", "Id", "7");
    SetModule("QNLCONFB", "Id", "7");
    HWND console = Console(instance);
    HINSTANCE a = 0, b = 0;
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFA.QNL", &a), 0);
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFB.QNL", &b), 0);
    EXPECT_EQ(QCON_QNLFINDREGISTERED(console, 7), b);
    EXPECT_EQ(QNL_IDFROMMODULE(console, GetModuleHandle("QNLCONFA.QNL")), a);
    QCON_UNLOADALL(console);
  });
}

// A module that accepted command 1 and then cannot be entered in the table
// is told command 2 before it is freed, as at the console's close.
TEST_F(RegistryTest, AModuleTheTableCannotTakeHearsUnloadBeforeItIsFreed) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\MODS", "QNLCONFB.QNL");
  InConsoleTask(s, [&](HINSTANCE instance) {
    SetModule("QNLCONFB", "FailTable", "1");
    HWND console = Console(instance);
    HINSTANCE a = 0;
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFA.QNL", &a), 0);
    size_t mark = s.Events().size();
    EXPECT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFB.QNL", nullptr), -1);
    EXPECT_EQ(Commands(s, mark), (Lines{"QNLCONFB 1", "QNLCONFB 8", "QNLCONFB 2"}));
    EXPECT_EQ(GetModuleHandle("QNLCONFB.QNL"), 0);
    // The table still holds A alone.
    mark = s.Events().size();
    QCON_SENDCOMMANDALL(console, QNL_CMD_TIMER, 0, 0);
    EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLCONFA 14 0"}));
    QCON_UNLOADALL(console);
  });
}

TEST_F(RegistryTest, SendingAnswersByInstanceAndUnloadAllSkipsCommandTwoForSharedModules) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\MODS", "QNLCONFB.QNL");
  InConsoleTask(s, [&](HINSTANCE instance) {
    SetModule("QNLCONFA", "Handled", "5");
    HWND console = Console(instance);
    EXPECT_EQ(QCON_SENDCOMMAND(console, 0x40, QNL_CMD_COMMAND, 1, 0),
              QCON_SEND_FAILED);  // no table
    HINSTANCE a = 0, b = 0;
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFA.QNL", &a), 0);
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFB.QNL", &b), 0);
    EXPECT_EQ(QCON_SENDCOMMAND(console, a, QNL_CMD_COMMAND, 1, 0), 5);
    EXPECT_EQ(QCON_SENDCOMMAND(console, 0, QNL_CMD_COMMAND, 1, 0), QCON_SEND_FAILED);
    EXPECT_EQ(QCON_SENDCOMMAND(console, HINSTANCE(a + 1), QNL_CMD_COMMAND, 1, 0), 0);
    EXPECT_EQ(QCON_UNLOAD(console, a), QCON_UNLOAD_RESULT);
    EXPECT_NE(GetModuleHandle("QNLCONFA.QNL"), 0);

    // B has a second user: it is freed once but not told to unload.
    ASSERT_GE(LoadLibrary("C:\\MODS\\QNLCONFB.QNL"), 32);
    size_t mark = s.Events().size();
    EXPECT_EQ(QCON_UNLOADALL(console), 0);
    EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLCONFA 2 0"}));
    EXPECT_EQ(GetModuleHandle("QNLCONFA.QNL"), 0);
    EXPECT_EQ(GetModuleUsage(b), 1);
    FreeLibrary(b);
    EXPECT_EQ(QCON_UNLOADALL(console), -1);
  });
}

// The data directory a module reads when it hears of a new one is the new
// one.
TEST_F(RegistryTest, ModulesToldOfANewDataDirectoryAlreadyReadIt) {
  PutTestModule(s, "QNLCONFA.QNL", "C:\\MODS", "QNLCONFA.QNL");
  InConsoleTask(s, [&](HINSTANCE instance) {
    HWND console = Console(instance);
    ASSERT_EQ(QCON_LOAD(console, "C:\\MODS\\QNLCONFA.QNL", nullptr), 0);
    QCON_DIRSETDATA(console, "c:\\old");
    // A dialog of the console's with the data source field.
    HWND dialog = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 10, 10, console, 0, instance, nullptr);
    CreateWindow("EDIT", "C:\\New", WS_CHILD, 0, 0, 10, 10, dialog, HMENU(QCON_IDC_DATASOURCE),
                 instance, nullptr);
    size_t mark = s.Events().size();
    EXPECT_EQ(QCON_SITESAVE(dialog), 0);
    EXPECT_EQ(ModuleTrace(s, mark), (Lines{"QNLCONFA 24 0", "QNLCONFA datadir c:\\new"}));
    char stored[64] = "";
    QCON_CFGREADSTRINGEX(console, "Data", "DefDataDir", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "c:\\new");
    // The same directory in another case tells nobody.
    SetDlgItemText(dialog, QCON_IDC_DATASOURCE, "C:\\NEW");
    mark = s.Events().size();
    EXPECT_EQ(QCON_SITESAVE(dialog), 0);
    EXPECT_TRUE(ModuleTrace(s, mark).empty());
    DestroyWindow(dialog);
    QCON_UNLOADALL(console);
  });
}

}  // namespace
