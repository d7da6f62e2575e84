// A session with a test task that has started the runtime library, and
// helpers to run a program through EXECUTE and see what it reported.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "program_blocks.h"
#include "runtime.h"
#include "win16/testing.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace rtest {

using win16::testing::Session;

struct Report {
  HWND parent;
  WORD line;
  std::string text;
};

// What the error callback heard (one test per process).
inline std::vector<Report>& Reports() {
  static std::vector<Report> r;
  return r;
}
inline void RecordReport(HWND parent, WORD line, LPCSTR text) {
  Reports().push_back({parent, line, text});
}

struct ScriptRun {
  Image image;
  EXECBLOCK block{};
  PROGRAMRECORD program{};
  std::vector<BYTE> args;
  explicit ScriptRun(const std::string& text) : ScriptRun(Asm(text)) {}
  explicit ScriptRun(Image img) : image(std::move(img)) {
    block.cbSize = EXECBLOCK_BASE_SIZE;
    block.idRun = 1;
    block.lpfnError = RecordReport;
  }
  // Allocates the blocks in the calling task and runs.
  int16_t Execute() {
    program.hCode = Block(image.code);
    program.hConstants = Block(image.constants);
    program.hDebugInfo = image.withDebug ? Block(image.debug) : 0;
    block.program = program;
    if (!args.empty()) block.lpArgs = args.data();
    int16_t r = EXECUTE(&block);
    GlobalFree(program.hCode);
    GlobalFree(program.hConstants);
    if (program.hDebugInfo != 0) GlobalFree(program.hDebugInfo);
    return r;
  }
};

struct RuntimeSession {
  Session s;
  explicit RuntimeSession(win16::testing::BootOptions options = {}) : s(std::move(options)) {
    Reports().clear();
  }
  // Answers the runtime's message box with its OK button.
  void PressOk() {
    Session::Rule rule;
    rule.caption = "Kovrant BASIC";
    rule.actions = {{Session::Action::Type::Press, 200}};
    s.AddRule(rule);
  }
  // Runs `body` in a task that has started the library; the task must end
  // within the deadline.
  void InTask(const std::function<void(HINSTANCE)>& body, uint32_t deadlineMs = 60000) {
    HTASK t = s.StartTask(
        "RTTEST", "C:\\QORVIN\\RTTEST.EXE",
        [&](HINSTANCE hi, HINSTANCE, char*, int) {
          EXPECT_EQ(StartRuntimeLibrary(hi), 1);
          body(hi);
          return 0;
        },
        "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
    ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, deadlineMs));
  }
  // Runs one program and returns EXECUTE's result.
  int16_t Execute(ScriptRun& run, uint32_t deadlineMs = 60000) {
    int16_t r = 0;
    InTask([&](HINSTANCE) { r = run.Execute(); }, deadlineMs);
    return r;
  }
  int Boxes(const std::string& text) const {
    int n = 0;
    for (const auto& m : s.ModalsSeen())
      if (m.text.find(text) != std::string::npos) ++n;
    return n;
  }
};

}  // namespace rtest
