// The frame with real modules: the configurable test module loaded under
// two names and ids, its Tools and Configure items merged in the order of
// the ids, its buttons numbered from 1, and their commands and menu help
// reaching the module that owns them. The test links QCONAPI.DLL, so that
// the modules it loads import this one copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "module_fixture.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

std::vector<std::string> Items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_SEPARATOR) {
      out.push_back("-");
      continue;
    }
    char text[64] = {};
    GetMenuString(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(std::string(text) + "=" + std::to_string(GetMenuItemID(menu, i)));
  }
  return out;
}

TEST(LoadedModules, MenusButtonsAndCommandsFollowTheRegisteredIds) {
  Session s;
  std::filesystem::create_directories(s.HostPath("C:\\") + "/QCON");
  PutTestModule(s, "QNLCONFA.QNL", "C:\\QCON", "QNLCONFA.QNL");
  PutTestModule(s, "QNLCONFB.QNL", "C:\\QCON", "QNLCONFB.QNL");
  HWND frame = 0;
  std::vector<HINSTANCE> loaded;
  HTASK task = StartModuleConsole(
      s, {"C:\\QCON\\QNLCONFA.QNL", "C:\\QCON\\QNLCONFB.QNL"},
      [] {
        // A loads first but has the higher id, so B's items and buttons come first.
        WriteProfileString("QNLCONFA", "Id", "120");
        WriteProfileString("QNLCONFA", "Tools", "-|Alpha|-|-|!|Beta");
        WriteProfileString("QNLCONFA", "Configure", "-|Set A");
        WriteProfileString("QNLCONFA", "Buttons", "2");
        WriteProfileString("QNLCONFB", "Id", "110");
        WriteProfileString("QNLCONFB", "Tools", "Gamma|-");
        WriteProfileString("QNLCONFB", "Buttons", "1");
      },
      &frame, &loaded);
  ASSERT_EQ(loaded.size(), 2u);
  HINSTANCE a = loaded[0], b = loaded[1];
  ASSERT_TRUE(IsWindow(frame));

  HMENU bar = GetMenu(frame);
  EXPECT_EQ(Items(GetSubMenu(bar, 4)),
            (std::vector<std::string>{"Gamma=1410", "-", "Alpha=1411", "-", "Beta=1412"}));
  EXPECT_EQ(Items(GetSubMenu(bar, 3)),
            (std::vector<std::string>{"&Console...=1301", "-", "Set A=1310"}));
  HWND buttons;
  {
    ConsoleLock lock(frame);
    ASSERT_TRUE(lock);
    buttons = lock->buttonBar;
    EXPECT_EQ(lock->nextButton, 4);
  }
  EXPECT_EQ(SendMessage(buttons, KOVBAR_GETDATA, 1, 0), MAKELPARAM(b, 400));
  EXPECT_EQ(SendMessage(buttons, KOVBAR_GETDATA, 2, 0), MAKELPARAM(a, 400));
  EXPECT_EQ(SendMessage(buttons, KOVBAR_GETDATA, 3, 0), MAKELPARAM(a, 401));

  size_t mark = s.Events().size();
  s.RunInTask(task, [&] {
    SendMessage(frame, WM_COMMAND, 3, 0);
    SendMessage(frame, WM_COMMAND, 1411, 0);
    SendMessage(frame, WM_COMMAND, 1410, 0);
    SendMessage(frame, WM_COMMAND, 1310, 0);
    SendMessage(frame, WM_MENUSELECT, 1412, MAKELPARAM(0, GetSubMenu(bar, 4)));
  });
  s.RunUntilIdle();
  EXPECT_EQ(ModuleTrace(s, mark),
            (std::vector<std::string>{"QNLCONFA 3 401", "QNLCONFA 3 201", "QNLCONFB 3 200",
                                      "QNLCONFA 3 301", "QNLCONFA 23 0", "QNLCONFA 22 1"}));

  mark = s.Events().size();
  s.RunInTask(task, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 60000));
  EXPECT_EQ(ModuleTrace(s, mark), (std::vector<std::string>{"QNLCONFB 2 0", "QNLCONFA 2 0"}));
}

}  // namespace
