// KOVCOM7.DLL loaded in a session: the version, and compiling into
// moveable blocks that the caller owns.
#include "kovcom7.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

typedef WORD (*VersionFn)();
typedef WORD (*CompileFn)(LPCSTR, PROGRAMRECORD*, LPSTR, WORD);

struct Loaded {
  HINSTANCE module = 0;
  VersionFn version = nullptr;
  CompileFn compile = nullptr;
};

// Copies KOVCOM7.DLL into C:\QORVIN and runs `fn` with it loaded in a task.
void WithCompiler(const std::function<void(const Loaded&)>& fn) {
  Session s;
  std::string host = s.HostPath("C:\\QORVIN");
  fs::create_directories(host);
  fs::copy_file(std::string(WIN16_MODULE_DIR) + "/KOVCOM7.DLL", host + "/KOVCOM7.DLL",
                fs::copy_options::overwrite_existing);
  HTASK t = s.StartTask("KCHOST", "C:\\QORVIN\\KCHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    Loaded l;
    l.module = LoadLibrary("KOVCOM7.DLL");
    EXPECT_GE(l.module, 32);
    if (l.module < 32) return 1;
    auto entry = [&](const char* name) {
      return reinterpret_cast<void (*)()>(GetProcAddress(l.module, name));
    };
    l.version = reinterpret_cast<VersionFn>(entry("CompilerVersion"));
    l.compile = reinterpret_cast<CompileFn>(entry("KovComCompile"));
    EXPECT_TRUE(l.version && l.compile);
    if (l.version && l.compile) fn(l);
    FreeLibrary(l.module);
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

TEST(Kovcom7, AnswersTheRuntimeVersion) {
  WithCompiler([](const Loaded& l) { EXPECT_EQ(l.version(), 262); });
}

TEST(Kovcom7, CompilesIntoMoveableBlocksHoldingTheProgram) {
  WithCompiler([](const Loaded& l) {
    PROGRAMRECORD p{};
    char message[64] = "untouched";
    ASSERT_EQ(l.compile(".const s, \"ok\"\nmovi r0, s\nend\n", &p, message, sizeof message), 0);
    EXPECT_STREQ(message, "");
    for (HGLOBAL h : {p.hCode, p.hConstants, p.hDebugInfo}) {
      ASSERT_NE(h, 0);
      // A locked moveable block cannot be freed: the runtime relies on it.
      ASSERT_NE(GlobalLock(h), nullptr);
      EXPECT_EQ(GlobalFree(h), h);
      GlobalUnlock(h);
    }
    const uint8_t* code = static_cast<const uint8_t*>(GlobalLock(p.hCode));
    EXPECT_EQ(code[4], 0x1A) << "movi r0, s: opcode 3 with two operands";
    EXPECT_EQ(GlobalSize(p.hCode) % 16, 0u);
    EXPECT_EQ(code[GlobalSize(p.hCode) - 1], 0) << "slack is zero";
    GlobalUnlock(p.hCode);
    for (HGLOBAL h : {p.hCode, p.hConstants, p.hDebugInfo}) EXPECT_EQ(GlobalFree(h), 0);
  });
}

TEST(Kovcom7, FailsWithTheLineAndAllocatesNothing) {
  WithCompiler([](const Loaded& l) {
    PROGRAMRECORD p{1, 2, 3};
    char message[80];
    EXPECT_EQ(l.compile("end\n\njmp nowhere\n", &p, message, sizeof message), 3);
    EXPECT_STREQ(message, "Line 3: undefined symbol 'nowhere'");
    EXPECT_EQ(p.hCode | p.hConstants | p.hDebugInfo, 0);
    // A message buffer too small is cut, not overrun.
    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(l.compile("bogus", &p, small, 6), 1);
    EXPECT_STREQ(small, "Line ");
    EXPECT_EQ(small[6], 'x');
    EXPECT_EQ(l.compile(nullptr, &p, nullptr, 0), 0xFFFF);

    // Memory runs out for the third block: the first two are given back.
    win16::InjectFailure("GlobalAlloc", 3);
    EXPECT_EQ(l.compile("end\n", &p, message, sizeof message), 0xFFFF);
    EXPECT_STREQ(message, "Out of memory");
    EXPECT_EQ(p.hCode | p.hConstants | p.hDebugInfo, 0);
  });
}

}  // namespace
