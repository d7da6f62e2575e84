// WinHelp runs no help: each call is a "winhelp" event naming the file, the
// command and its data.
#include <gtest/gtest.h>

#include "user_fixture.h"

using win16::testing::Session;

namespace {

TEST(UserHelp, EachCommandIsLoggedAndSucceeds) {
  struct Case {
    LPCSTR file;
    UINT command;
    LPARAM data;
    const char* detail;
  };
  static const char kEmpty[] = "";
  static const char kKey[] = "Find in files";
  // The key commands take a string as data, which the event shows in quotes; the other commands
  // show it as an unsigned decimal, so 0xFFFFFFFF reads 4294967295. A null file name is shown as a
  // dash, and a command without a name as its decimal value, 0x0203 being 515.
  const Case cases[] = {
      {"QADMIN.HLP", HELP_CONTEXT, 20054, "QADMIN.HLP HELP_CONTEXT 20054"},
      {"wbedit.hlp", HELP_QUIT, 0, "wbedit.hlp HELP_QUIT 0"},
      {"WINHELP.HLP", HELP_HELPONHELP, 0, "WINHELP.HLP HELP_HELPONHELP 0"},
      {"QADMIN.HLP", HELP_PARTIALKEY, LPARAM(kEmpty), "QADMIN.HLP HELP_PARTIALKEY \"\""},
      {"QADMIN.HLP", HELP_KEY, LPARAM(kKey), "QADMIN.HLP HELP_KEY \"Find in files\""},
      {"QADMIN.HLP", HELP_CONTENTS, 0, "QADMIN.HLP HELP_CONTENTS 0"},
      {"QADMIN.HLP", 0x0203, 7, "QADMIN.HLP 515 7"},  // no name: its number
      {nullptr, HELP_QUIT, 0, "- HELP_QUIT 0"},
      {"A.HLP", HELP_CONTEXT, 0xFFFFFFFF, "A.HLP HELP_CONTEXT 4294967295"},
  };
  Session s;
  usertest::InTask(s, "APP", [&](HINSTANCE) {
    for (const Case& c : cases) EXPECT_EQ(WinHelp(0, c.file, c.command, c.data), TRUE);
  });
  std::vector<std::string> seen;
  for (const auto& e : s.Events())
    if (e.kind == "winhelp") seen.push_back(e.detail);
  // Must be an ASSERT, because the loop below indexes cases by the position in seen. It also
  // proves that each call leaves exactly one event.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].detail) << "case " << i;
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
