// File Rebuild in a console with real modules and the KOVDB7 stand-in
// loaded by the console's program, under modal rules: a rebuild with a
// backup (replacing an old one), failures of the library, a backup that
// cannot be copied whole, No to replacing the backup, the free-space query
// failing, a cancelled dialog, and the library not loaded. The test links
// QCONAPI.DLL, so that the modules it loads import this one copy; KOVDB7 is
// bound by name, as the console does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "qautil.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Type = Session::Action::Type;
using Lines = std::vector<std::string>;

constexpr DWORD kTag = 0x51534954;
constexpr WORD kVersion = 3;
const char kDatabase[] = "C:\\DATA\\SITES.REB";
const char kBackup[] = "C:\\DATA\\SITES.BAK";
const char kFailed[] = "Critical Error: An error occured during the file rebuild.";

template <typename Fn>
Fn Db(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandle("KOVDB7"), name)));
}

struct RebuildTest : ::testing::Test {
  Session s;
  HWND frame = 0;
  HTASK task = 0;

  // The console with QNLCONFA (a type that cannot be rebuilt) and QNLCONFC
  // (SITES.REB's type); `loadDb`: its program has loaded KOVDB7.
  void Start(bool loadDb = true) {
    namespace fs = std::filesystem;
    fs::create_directories(s.HostPath("C:\\QCON"));
    fs::create_directories(s.HostPath("C:\\DATA"));
    for (const char* m : {"QNLCONFA.QNL", "QNLCONFC.QNL"}) PutTestModule(s, m, "C:\\QCON", m);
    fs::copy_file(std::string(WIN16_MODULE_DIR) + "/KOVDB7.DLL",
                  s.HostPath("C:\\QORVIN\\KOVDB7.DLL"), fs::copy_options::overwrite_existing);
    task = StartModuleConsole(
        s, {"C:\\QCON\\QNLCONFA.QNL", "C:\\QCON\\QNLCONFC.QNL"},
        [loadDb] {
          WriteProfileString("QNLCONFA", "FileType", "Alpha files");
          WriteProfileString("QNLCONFA", "Pattern", "*.reb");
          WriteProfileString("QNLCONFC", "FileType", "Sites|Other");
          WriteProfileString("QNLCONFC", "Pattern", "*.reb|*.oth");
          WriteProfileString("QNLCONFC", "FileFlags", "4|4");
          WriteProfileString("QNLCONFC", "RebuildTag", "0x51534954");
          WriteProfileString("QNLCONFC", "RebuildVersion", "3");
          if (!loadDb) return;
          EXPECT_GE(LoadLibrary("KOVDB7.DLL"), HINSTANCE(32));
          auto create = Db<BOOL (*)(LPCSTR, DWORD, WORD)>("KovDbCreateTestDatabase");
          ASSERT_TRUE(create);
          EXPECT_TRUE(create(kDatabase, kTag, 1));
        },
        &frame);
    ASSERT_TRUE(IsWindow(frame));
    s.AnswerMessageBox("An error occured", IDOK);
  }
  void TearDown() override {
    if (!task) return;
    s.RunInTask(task, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
    EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 60000));
  }

  // Runs File Rebuild with `actions` in dialog 1536 (then the database's
  // name and OK unless `name` is empty); its result, and into `out` what
  // the module heard, then the boxes shown.
  int16_t Rebuild(std::vector<Session::Action> actions, Lines* out, const char* name = kDatabase) {
    if (*name) {
      actions.push_back({Type::SetText, 1152, name});
      actions.push_back({Type::Press, IDOK});
    }
    s.AddRule({QCON_DLG_REBUILD, "", "", false, actions, 1});
    size_t events = s.Events().size(), modals = s.ModalsSeen().size();
    int16_t result = Command();
    out->clear();
    for (const std::string& line : ModuleTrace(s, events))
      if (line.find("rebuild ") != std::string::npos) out->push_back(line);
    for (size_t i = modals; i < s.ModalsSeen().size(); ++i)
      if (s.ModalsSeen()[i].kind != "commondialog")
        out->push_back(s.ModalsSeen()[i].caption + ": " + s.ModalsSeen()[i].text);
    return result;
  }

  // QCON_DATABASEREBUILD's answer. It runs from a window procedure of the
  // console's task, as a menu command does, so that the progress meter's
  // busy polls move the clock.
  int16_t Command() {
    static int16_t result;
    static bool ran;
    result = -1;
    ran = false;
    s.RunInTask(task, [&] {
      WNDCLASS wc = {};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_USER) return DefWindowProc(h, m, w, l);
        result = QCON_DATABASEREBUILD(HWND(w));
        ran = true;
        return 0;
      };
      wc.hInstance = GetWindowWord(frame, GWW_HINSTANCE);
      wc.lpszClassName = "RebuildCaller";
      RegisterClass(&wc);
      HWND caller = FindWindow("RebuildCaller", nullptr);
      if (!caller) caller = CreateWindow("RebuildCaller", "", 0, 0, 0, 0, 0, 0, 0, wc.hInstance, 0);
      PostMessage(caller, WM_USER, WPARAM(frame), 0);
    });
    EXPECT_TRUE(s.RunUntil([] { return ran; }, 600000));
    s.RunUntilIdle();
    return result;
  }

  std::string Bytes(const char* dosPath) {
    std::ifstream in(s.HostPath(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const char* dosPath, const std::string& bytes) {
    std::ofstream(s.HostPath(dosPath), std::ios::binary) << bytes;
  }
};

// SQLite keeps the header's version and tag big-endian at 60 and 68.
uint32_t BigEndian(const std::string& bytes, size_t at) {
  if (bytes.size() < at + 4) return 0;
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

TEST_F(RebuildTest, TheBackupCopiesEveryByteAndTheModuleSetsTheHeader) {
  Start();
  const std::string original = Bytes(kDatabase);
  ASSERT_GT(original.size(), 4096u * 2) << "several blocks to copy";
  Put(kBackup, "an older backup");
  s.AnswerMessageBox("already exists", IDYES);
  bool checked = false;
  Lines heard;
  EXPECT_EQ(Rebuild({{Type::Call, 0, "",
                      [&](HWND d) { checked = IsDlgButtonChecked(d, QCON_IDC_BACKUP) != 0; }}},
                    &heard),
            1);
  EXPECT_TRUE(checked) << "the backup box starts checked";
  EXPECT_EQ(heard, (Lines{"QNLCONFC prerebuild REB", "QNLCONFC postrebuild C:\\DATA\\SITES.REB",
                          "Warning: The file C:\\DATA\\SITES.BAK already exists.\rDo you wish to "
                          "overwrite it?"}));
  EXPECT_TRUE(Bytes(kBackup) == original) << "the backup holds every byte";
  const std::string rebuilt = Bytes(kDatabase);
  EXPECT_LT(rebuilt.size(), original.size()) << "the free pages went";
  EXPECT_EQ(BigEndian(rebuilt, 68), kTag);
  EXPECT_EQ(BigEndian(rebuilt, 60), kVersion);
}

// A double-click on the file ends the dialog without its OK button: the
// checked backup box still counts.
TEST_F(RebuildTest, ADoubleClickedFileIsBackedUpAsTheBoxSays) {
  Start();
  const std::string original = Bytes(kDatabase);
  auto doubleClick = [](HWND d) {
    HWND files = GetDlgItem(d, 1120);
    LRESULT i = SendMessage(files, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("sites.reb"));
    ASSERT_GE(i, 0);
    SendMessage(files, LB_SETCURSEL, WPARAM(i), 0);
    SendMessage(d, WM_COMMAND, 1120, MAKELPARAM(files, LBN_DBLCLK));
  };
  Lines heard;
  EXPECT_EQ(Rebuild({{Type::Call, 0, "", doubleClick}}, &heard, ""), 1);
  EXPECT_EQ(heard, (Lines{"QNLCONFC prerebuild REB", "QNLCONFC postrebuild C:\\DATA\\SITES.REB"}));
  EXPECT_TRUE(Bytes(kBackup) == original) << "the backup holds every byte";
  // Unchecked, no backup is made.
  std::filesystem::remove(s.HostPath(kBackup));
  EXPECT_EQ(
      Rebuild({{Type::Uncheck, QCON_IDC_BACKUP}, {Type::Call, 0, "", doubleClick}}, &heard, ""), 1);
  EXPECT_FALSE(std::filesystem::exists(s.HostPath(kBackup)));
}

TEST_F(RebuildTest, FailuresShowTheCriticalErrorAndSendNoNotice) {
  Start();
  const std::string original = Bytes(kDatabase);
  Session::Action noBackup{Type::Uncheck, QCON_IDC_BACKUP};
  for (WORD code : {WORD(0xFE0A), WORD(0xFE03)}) {
    SCOPED_TRACE(code);
    s.RunInTask(task, [&] { Db<void (*)(WORD)>("KovDbFailNextRebuild")(code); });
    Lines heard;
    EXPECT_EQ(Rebuild({noBackup}, &heard), 0);
    EXPECT_EQ(heard, (Lines{"QNLCONFC prerebuild REB", kFailed}));
  }
  // The free-space question failing ends the rebuild before the module hears of it.
  win16::InjectFailure("DosGetPathDiskFree");
  Lines heard;
  EXPECT_EQ(Rebuild({noBackup}, &heard), 0);
  EXPECT_EQ(heard, Lines{kFailed});
  EXPECT_TRUE(Bytes(kDatabase) == original) << "the database is as it was";
  EXPECT_FALSE(std::filesystem::exists(s.HostPath(kBackup)));
}

TEST_F(RebuildTest, ABackupThatCannotBeCopiedWholeEndsTheRebuild) {
  Start();
  s.AnswerMessageBox("Unable to", IDOK);
  struct Case {
    const char* call;  // the file call that fails first during the copy
    const char* box;
  } cases[] = {
      {"_llseek", "Critical Error: Unable to read from file C:\\DATA\\SITES.REB."},
      {"_lread", "Critical Error: Unable to read from file C:\\DATA\\SITES.REB."},
      {"_lwrite", "Critical Error: Unable to write to file C:\\DATA\\SITES.BAK."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::filesystem::remove(s.HostPath(kBackup));
    const std::string original = Bytes(kDatabase);
    Lines heard;
    EXPECT_EQ(Rebuild({{Type::Call, 0, "", [&](HWND) { win16::InjectFailure(c.call); }}}, &heard),
              0);
    win16::ClearInjectedFailures();
    EXPECT_EQ(heard, (Lines{c.box, kFailed}));
    EXPECT_FALSE(std::filesystem::exists(s.HostPath(kBackup)));
    EXPECT_TRUE(Bytes(kDatabase) == original) << "the database is as it was";
  }
}

TEST_F(RebuildTest, NoToReplacingTheBackupOrACancelLeavesEverything) {
  Start();
  const std::string original = Bytes(kDatabase);
  Put(kBackup, "an older backup");
  s.AnswerMessageBox("already exists", IDNO);
  Lines heard;
  EXPECT_EQ(Rebuild({}, &heard), 0);
  EXPECT_EQ(heard, (Lines{"Warning: The file C:\\DATA\\SITES.BAK already exists.\rDo you wish to "
                          "overwrite it?"}));
  EXPECT_EQ(Bytes(kBackup), "an older backup");
  EXPECT_TRUE(Bytes(kDatabase) == original) << "the database is as it was";
  // Cancel after Help, which shows the rebuild's topic.
  size_t mark = s.Events().size();
  EXPECT_EQ(Rebuild({{Type::Press, 1038}, {Type::Press, IDCANCEL}}, &heard, ""), 1);
  EXPECT_EQ(heard, Lines{});
  Lines help;
  for (size_t i = mark; i < s.Events().size(); ++i)
    if (s.Events()[i].kind == "winhelp") help.push_back(s.Events()[i].detail);
  EXPECT_EQ(help, Lines{"QADMIN.HLP HELP_CONTEXT 20113"});
  // Cancel on the meter after the first block: the part copied goes.
  std::filesystem::remove(s.HostPath(kBackup));
  QAutilProgressCancelAtUpdate(1);
  EXPECT_EQ(Rebuild({}, &heard), 0);
  EXPECT_EQ(heard, Lines{});
  EXPECT_FALSE(std::filesystem::exists(s.HostPath(kBackup)));
  EXPECT_TRUE(Bytes(kDatabase) == original) << "the database is as it was";
}

TEST_F(RebuildTest, TheBusyWindowNamesTheFileCentredOnTheConsole) {
  Start(false);
  std::string text;
  bool shown = false;
  RECT busy{}, console{};
  s.RunInTask(task, [&] {
    HWND w = CreateDialogParam(QCON_LIBINSTANCE(), MAKEINTRESOURCE(QCON_DLG_BUSY), frame,
                               BUSYDLGPROC, LPARAM(kDatabase));
    ASSERT_TRUE(w);
    char t[300] = "";
    GetDlgItemText(w, QCON_IDC_BUSYTEXT, t, sizeof t);
    text = t;
    shown = IsWindowVisible(w) != 0;
    GetWindowRect(w, &busy);
    GetWindowRect(frame, &console);
    DestroyWindow(w);
  });
  EXPECT_EQ(text, "Rebuilding C:\\DATA\\SITES.REB\rDo not interrupt.");
  EXPECT_TRUE(shown);
  EXPECT_NEAR((busy.left + busy.right) / 2, (console.left + console.right) / 2, 1);
  EXPECT_NEAR((busy.top + busy.bottom) / 2, (console.top + console.bottom) / 2, 1);
}

TEST_F(RebuildTest, WithoutTheLibraryLoadedNothingIsShown) {
  Start(false);
  EXPECT_EQ(Command(), 0);
  EXPECT_TRUE(s.ModalsSeen().empty());
}

}  // namespace
