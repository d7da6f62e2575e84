// The help service: which file and context each call shows, through the
// "winhelp" events of the session.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kovutil7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

std::vector<std::string> HelpEvents(const Session& s) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == "winhelp") out.push_back(e.detail);
  return out;
}

KOVHELPINFO Record(const char* file, HWND window) {
  KOVHELPINFO r{};
  lstrcpyn(r.helpFile, file, sizeof(r.helpFile));
  r.window = window;
  return r;
}

TEST(KovUtilHelp, EditorRecordMenuSelectionIsNeverReadAsATable) {
  Session s;
  // The editor keeps its last menu item in the slot where the console keeps
  // a table; read as a pointer these bytes would point nowhere.
  KOVHELPINFO editor = Record("WBEDIT.HLP", 0);
  editor.tail.menu.itemId = 15370;
  editor.tail.menu.popupFlag = 16;
  KovUtilHelpSetDefaultFile(&editor);
  EXPECT_EQ(KovUtilHelpSetContext(10870, 0), 10870);
  EXPECT_TRUE(KovUtilHelpShowContext(0, 10871));
  EXPECT_TRUE(KovUtilHelpMenuCommand(0, 15365));
  EXPECT_TRUE(KovUtilHelpMenuCommand(0, 15368));
  EXPECT_FALSE(KovUtilHelpMenuCommand(0, 15370));
  KovUtilHelpDone(0);
  EXPECT_EQ(HelpEvents(s), (std::vector<std::string>{
                               "WBEDIT.HLP HELP_CONTEXT 10871",
                               "WBEDIT.HLP HELP_HELPONHELP 0",
                               "WBEDIT.HLP HELP_PARTIALKEY \"\"",
                               "WBEDIT.HLP HELP_QUIT 0",
                           }));
  char file[16];
  WORD second = 1;
  EXPECT_EQ(KovUtilHelpGetCurrent(file, sizeof(file), &second), 10871);
  EXPECT_STREQ(file, "WBEDIT.HLP");
  EXPECT_EQ(second, 0);
}

TEST(KovUtilHelp, ConsoleRecordMapsIdsThroughItsTable) {
  Session s;
  static const KOVHELPCONTEXT console[] = {{753, 20114, 0}, {1400, 0, 0}, {1708, 20054, 0}, {}};
  static const KOVHELPCONTEXT module[] = {{701, 1701, 0}, {}};
  const HWND frame = 40, tray = 41, dialog = 42;
  KOVHELPINFO info = Record("QADMIN.HLP", frame);
  info.statusTray = tray;
  info.tail.contextTable = console;
  KovUtilHelpSetFile(frame, &info);

  EXPECT_EQ(KovUtilHelpSetContext(753, 7), 20114);
  EXPECT_EQ(KovUtilHelpSetContext(9999, 0), 9999);  // no row: taken as a context
  EXPECT_TRUE(KovUtilHelpShowContext(frame, 1708));
  EXPECT_TRUE(KovUtilHelpShowContext(frame, 1400));  // a row with context 0: the contents
  // An explicit file and table; context 0 shows the current context.
  EXPECT_TRUE(KovUtilHelpShow(dialog, "QFD.HLP", module, 701, 0));
  EXPECT_TRUE(KovUtilHelpShow(dialog, "QFD.HLP", module, 0, 0));
  EXPECT_EQ(HelpEvents(s), (std::vector<std::string>{
                               "QADMIN.HLP HELP_CONTEXT 20054",
                               "QADMIN.HLP HELP_CONTENTS 0",
                               "QFD.HLP HELP_CONTEXT 1701",
                               "QFD.HLP HELP_CONTEXT 1701",
                           }));
}

TEST(KovUtilHelp, EachWindowKeepsItsFileAndDoneForgetsIt) {
  Session s;
  const HWND a = 50, b = 51;
  KOVHELPINFO fileA = Record("A.HLP", a), fileB = Record("B.HLP", b),
              fallback = Record("DEFAULT.HLP", 0);
  KovUtilHelpSetDefaultFile(&fallback);
  KovUtilHelpSetFile(a, &fileA);
  KovUtilHelpSetFile(b, &fileB);
  KovUtilHelpShowContext(a, 1);
  KovUtilHelpShowContext(b, 2);
  KovUtilHelpDone(a);
  KovUtilHelpShowContext(a, 3);  // a has no record now: the current one (B's)
  EXPECT_EQ(HelpEvents(s), (std::vector<std::string>{
                               "A.HLP HELP_CONTEXT 1",
                               "B.HLP HELP_CONTEXT 2",
                               "A.HLP HELP_QUIT 0",
                               "B.HLP HELP_CONTEXT 3",
                           }));
}

TEST(KovUtilHelp, AnUnterminatedFileNameIsCut) {
  Session s;
  KOVHELPINFO r{};
  std::memset(r.helpFile, 'H', sizeof(r.helpFile));
  r.statusTray = 0;
  KovUtilHelpSetDefaultFile(&r);
  KovUtilHelpShowContext(0, 5);
  ASSERT_EQ(HelpEvents(s).size(), 1u);
  EXPECT_EQ(HelpEvents(s)[0], std::string(260, 'H') + " HELP_CONTEXT 5");
}

}  // namespace
