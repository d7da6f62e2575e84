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

int16_t RunWithoutCallback(RuntimeSession& rs, Program& p) {
  p.Entry(0, "main");
  ScriptRun run(p);
  run.block.lpfnError = nullptr;
  return rs.Execute(run);
}

TEST(RuntimeMessageBox, StopShowsItsLine) {
  RuntimeSession rs;
  rs.PressOk();
  Program p;
  p.Label("main").Line(1).Op(kMovI, {RRESULT, 4}).EmptyLine(2);
  p.Line(3).Op(kStop).Op(kMovI, {RRESULT, 9});
  EXPECT_EQ(RunWithoutCallback(rs, p), 4);
  const auto* box = Box(rs.s, "Stopped at line 3");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Kovrant BASIC");
  EXPECT_TRUE(box->answered);
}

TEST(RuntimeMessageBox, UnhandledErrorIsReportedInTheBox) {
  RuntimeSession rs;
  rs.PressOk();
  Program p;
  p.Label("main").Line(1).Op(kMovI, {R0, 32767}).Op(kMovI, {R2, 1});
  p.Line(2).Op(kAdd, {R0, R2});
  EXPECT_EQ(RunWithoutCallback(rs, p), 2);
  const auto* box = Box(rs.s, "Error 201 in line 2: Overflow");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Kovrant BASIC");
}

TEST(RuntimeMessageBox, UnknownBuiltinWithoutAHostShowsTheMessageAndGoesOn) {
  RuntimeSession rs;
  rs.PressOk();
  Program p;
  p.Label("main").Line(1).Op(kBuiltin, {0xFFFF}).Op(kMovI, {RRESULT, 6}).Op(kEnd);
  EXPECT_EQ(RunWithoutCallback(rs, p), 6);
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
      Program p;
      p.Label("main").Line(1).Op(kStop);
      p.Entry(0, "main");
      ScriptRun run(p);
      run.block.lpfnError = nullptr;
      EXPECT_EQ(run.Execute(), 0);
    }
  });
  EXPECT_EQ(rs.s.ModalsSeen().size(), 2u);
  EXPECT_TRUE(rs.s.Failures().empty());
}

}  // namespace
