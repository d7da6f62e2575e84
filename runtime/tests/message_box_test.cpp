// The runtime's message box for STOP, an unhandled error and an unknown
// built-in: its text, its caption, and its ending by button 200 and by
// "TZABORT".
#include "run_fixture.h"

using namespace rtest;

namespace {

const Session::ModalSeen* Box(const Session& s, const std::string& text) {
  for (const auto& m : s.ModalsSeen())
    if (m.text.find(text) != std::string::npos) return &m;
  return nullptr;
}

int16_t RunWithoutCallback(RuntimeSession& rs, const std::string& text) {
  ScriptRun run(text);
  run.block.lpfnError = nullptr;
  return rs.Execute(run);
}

TEST(RuntimeMessageBox, StopShowsItsLine) {
  RuntimeSession rs;
  rs.PressOk();
  EXPECT_EQ(RunWithoutCallback(rs, "movi result, 4\n\nstop\nmovi result, 9\n"), 4);
  const auto* box = Box(rs.s, "Stopped at line 3");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Kovrant BASIC");
  EXPECT_TRUE(box->answered);
}

TEST(RuntimeMessageBox, UnhandledErrorIsReportedInTheBox) {
  RuntimeSession rs;
  rs.PressOk();
  EXPECT_EQ(RunWithoutCallback(rs, "movi r0, 32767\nmovi r1, 1\nadd r0, r1\n"), 3);
  const auto* box = Box(rs.s, "Error 201 in line 3: Overflow");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Kovrant BASIC");
}

TEST(RuntimeMessageBox, UnknownBuiltinWithoutAHostShowsTheMessageAndGoesOn) {
  RuntimeSession rs;
  rs.PressOk();
  EXPECT_EQ(RunWithoutCallback(rs, "bcall 65535\nmovi result, 6\nend\n"), 6);
  EXPECT_NE(Box(rs.s, "Built in command/function out of range"), nullptr);
}

// "TZABORT" for the run's own identifier or for every run ends the box
// (as cancelled) without its button.
TEST(RuntimeMessageBox, AbortEndsTheBoxOfItsRun) {
  RuntimeSession rs;
  int16_t id = 0;
  Session::Rule rule;
  rule.caption = "Kovrant BASIC";
  rule.actions = {{Session::Action::Type::Call, 0, "", [&id](HWND) { ABORTTASK(id); }}};
  rs.s.AddRule(rule);
  rs.InTask([&](HINSTANCE) {
    for (int16_t which : {int16_t(1), int16_t(-1)}) {
      SCOPED_TRACE(which);
      id = which;
      ScriptRun run("stop\n");
      run.block.lpfnError = nullptr;
      EXPECT_EQ(run.Execute(), 0);
    }
  });
  EXPECT_EQ(rs.s.ModalsSeen().size(), 2u);
  EXPECT_TRUE(rs.s.Failures().empty());
}

// A long report wraps in the box: the text is measured in a multi-line
// edit half the screen wide, so a 255-character text makes the box taller,
// never wider than about half the screen.
TEST(RuntimeMessageBox, LongTextsWrap) {
  RuntimeSession rs;
  std::vector<RECT> boxes;
  Session::Rule rule;
  rule.caption = "Kovrant BASIC";
  rule.actions = {{Session::Action::Type::Call, 0, "",
                   [&boxes](HWND hwnd) {
                     RECT r;
                     GetWindowRect(hwnd, &r);
                     boxes.push_back(r);
                   }},
                  {Session::Action::Type::Press, 200}};
  rs.s.AddRule(rule);
  std::string longText;
  while (longText.size() < 250) longText += "word ";
  int screen = 0;
  rs.InTask([&](HINSTANCE) {
    screen = GetSystemMetrics(SM_CXSCREEN);
    const char* ok[3] = {"OK", nullptr, nullptr};
    EXPECT_EQ(MessageBoxBuilder(nullptr, "short", nullptr, ok, 32513, 1, false), 1);
    EXPECT_EQ(MessageBoxBuilder(nullptr, longText.c_str(), nullptr, ok, 32513, 1, false), 1);
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_GT(boxes[1].bottom - boxes[1].top, boxes[0].bottom - boxes[0].top);
  EXPECT_LT(boxes[1].right - boxes[1].left, screen * 3 / 5);
  const auto* box = Box(rs.s, "word word");
  ASSERT_NE(box, nullptr);
}

}  // namespace
