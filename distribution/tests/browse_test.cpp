// The module's file-browse dialog driven by rules: its hook centres it over
// the owner, a chosen file comes back lower-cased (or under the drive's
// network name), into the control and into a bounded buffer; a missing
// file is refused and a cancel leaves both alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kovkrnl7.h"
#include "qfd.h"
#include "win16/testing.h"

// Drives the browse dialog through a table of cases in one simulated task. The fixture prepares a
// local folder and a shared drive, and the test queues dialog rules for the cases before the task
// starts. The task then browses once per case and collects the result, buffer and control text,
// which are compared after it has ended. Rules are used in order, so the cases and their rules
// must keep the same sequence.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

namespace fs = std::filesystem;
using win16::testing::BootOptions;
using win16::testing::Session;
using Action = Session::Action;

constexpr int kNameField = 1152;  // the open dialog's file name edit
constexpr WORD kPathControl = 300;
// Pairs of label and pattern, each ended by a NUL. The literal's own terminator supplies the
// second NUL that closes the list, so this must stay an array: a string built from it would stop
// at the first NUL.
constexpr char kFilter[] = "Programs (*.exe)\0*.exe\0All Files (*.*)\0*.*\0";

struct BrowseTest : ::testing::Test {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  fs::path shareFolder = fs::temp_directory_path() / ("qfd-browse-" + std::to_string(getpid()));
  std::unique_ptr<Session> s;

  // The shared folder is filled before the session starts because drive D maps to it. C:\DATA
  // comes after, since its host path is asked from the session.
  void SetUp() override {
    fs::create_directories(shareFolder);
    std::ofstream(shareFolder / "SETUP.EXE") << "x";
    BootOptions options;
    options.extraDrives = {{'D', shareFolder.string()}};
    options.shares = {{"\\\\FILES\\APPS", 'D'}};
    s = std::make_unique<Session>(options);
    fs::create_directories(s->HostPath("C:\\DATA"));
    std::ofstream(s->HostPath("C:\\DATA\\INSTALL.EXE")) << "x";
  }
  void TearDown() override {
    // The session ends before the folder its drive D points to is deleted.
    s.reset();
    fs::remove_all(shareFolder);
  }
};

TEST_F(BrowseTest, ChosenFileReachesControlAndBoundedBufferCancelLeavesThem) {
  struct Case {
    const char* typed;  // null: cancel at once
    BOOL toUnc;
    WORD outSize;
    int16_t result;
    const char* out;      // what the 32-byte buffer holds afterwards
    const char* control;  // the owner's control text afterwards
  };
  const Case cases[] = {
      {"install.exe", FALSE, 32, 1, "c:\\data\\install.exe", "c:\\data\\install.exe"},
      {"INSTALL.EXE", FALSE, 8, 1, "c:\\data", "c:\\data\\install.exe"},  // 7 and the NUL
      {"d:\\setup.exe", TRUE, 32, 1, "\\\\FILES\\APPS\\SETUP.EXE", "\\\\FILES\\APPS\\SETUP.EXE"},
      {"missing.exe", FALSE, 32, 0, "untouched", "before"},  // refused, then cancelled
      {nullptr, FALSE, 32, 0, "untouched", "before"},
  };
  // Where the hook put each dialog, against its owner's centre.
  std::vector<std::pair<POINT, POINT>> centres;
  // Runs first in each case's actions, while the dialog is still up, and notes its centre beside
  // that of its owner window.
  Action record{Action::Type::Call, 0, "", [&](HWND dialog) {
                  RECT d, o;
                  GetWindowRect(dialog, &d);
                  GetWindowRect(GetWindow(dialog, GW_OWNER), &o);
                  auto centre = [](const RECT& r) {
                    return POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
                  };
                  centres.push_back({centre(d), centre(o)});
                }};
  s->AnswerMessageBox("File not found", IDOK);
  for (const Case& c : cases) {
    std::vector<Action> actions = {record};
    if (c.typed) {
      actions.push_back({Action::Type::SetText, kNameField, c.typed});
      actions.push_back({Action::Type::Press, IDOK, ""});
    } else {
      actions.push_back({Action::Type::Press, IDCANCEL, ""});
    }
    // The limit of 1 ties each rule to one showing of the dialog, so the next case meets its own
    // rule.
    s->AddRule({-1, "Software Distribution", "", false, actions, 1});
    // "missing.exe" needs two rules for one dialog: the first types the name, and after the
    // refusal this one cancels.
    if (c.typed && !c.result)  // the refused name leaves the dialog up
      s->AddRule({-1, "Software Distribution", "", false, {{Action::Type::Press, IDCANCEL}}, 1});
  }

  std::vector<int16_t> results;
  std::vector<std::string> outs, controls;
  HTASK t = s->StartTask(
      "QFDTEST", "C:\\QORVIN\\QFDTEST.EXE",
      [&](HINSTANCE instance, HINSTANCE, char*, int) {
        qfdModule.instance = instance;
        HWND owner = CreateWindow("STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 60, 560,
                                  380, 0, 0, instance, nullptr);
        HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 20, owner,
                                 HMENU(kPathControl), instance, nullptr);
        // Typed names without a path resolve against this directory, which is how "install.exe"
        // becomes "c:\data\install.exe".
        KovKrnlSetCurrentDirectory("C:\\DATA");
        for (const Case& c : cases) {
          // Buffer and control get fresh marker texts for each case, so a cancel that wrote
          // something, or a value left from the case before, would show.
          char out[32] = "untouched";
          SetWindowText(edit, "before");
          results.push_back(
              QFD_UTILBROWSE(owner, kPathControl, 1001, c.toUnc, out, c.outSize, kFilter));
          outs.push_back(out);
          EXPECT_EQ(out[sizeof out - 1], '\0');
          char control[64] = "";
          GetWindowText(edit, control, sizeof control);
          controls.push_back(control);
        }
        DestroyWindow(owner);
        return 0;
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  ASSERT_NE(t, 0);
  s->RunUntilIdle();
  EXPECT_FALSE(s->TaskRunning(t));

  // Stops here if the task ended early, before the loop indexes the collected results.
  ASSERT_EQ(results.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.typed ? c.typed : "cancel");
    EXPECT_EQ(results[i], c.result);
    EXPECT_EQ(outs[i], c.out);
    EXPECT_EQ(controls[i], c.control);
  }
  std::vector<std::string> kinds;
  for (const auto& m : s->ModalsSeen()) kinds.push_back(m.kind + " " + m.caption);
  // Five dialogs and one message box. The box comes after the fourth dialog, the missing file, and
  // that dialog is not listed again because it stayed open.
  EXPECT_EQ(kinds, (std::vector<std::string>{
                       "commondialog Software Distribution", "commondialog Software Distribution",
                       "commondialog Software Distribution", "commondialog Software Distribution",
                       "messagebox Software Distribution", "commondialog Software Distribution"}));
  // Every dialog was centred over its owner by the hook.
  ASSERT_EQ(centres.size(), std::size(cases));
  for (const auto& [dialog, owner] : centres) {
    // Halving odd sums drops a fraction, so the two centres may differ by one pixel.
    EXPECT_NEAR(dialog.x, owner.x, 1);
    EXPECT_NEAR(dialog.y, owner.y, 1);
  }
}

}  // namespace
