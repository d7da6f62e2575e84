// KOVRUN7.DLL as a session module: its library start, its exports by name
// and ordinal, and a run through the loaded module.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kovrun7.h"
#include "program_builder.h"
#include "win16/faults.h"
#include "win16/module.h"
#include "win16/testing.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// Copies the runtime DLL into the session's directory, then loads it from inside a task to check
// its exports, its window classes, a short run and a failed start. Each test installs the file
// first, since LoadLibrary is given only the bare name. Function pointers obtained from the module
// are used before FreeLibrary.
void Install(Session& s) {
  std::string host = s.HostPath("C:\\QORVIN");
  fs::create_directories(host);
  fs::copy_file(std::string(WIN16_MODULE_DIR) + "/KOVRUN7.DLL", host + "/KOVRUN7.DLL",
                fs::copy_options::overwrite_existing);
}

void InTask(Session& s, const std::function<void()>& fn) {
  HTASK t = s.StartTask("RTHOST", "C:\\QORVIN\\RTHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    fn();
    return 0;
  });
  // Waiting here keeps fn alive for the task, which holds it by reference. A failed ASSERT leaves
  // only this helper, not the calling test.
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 60000));
}

typedef int16_t (*ExecuteFn)(const EXECBLOCK*);
typedef WORD (*VersionFn)();

TEST(RuntimeModule, LoadsRegistersItsClassesAndRuns) {
  Session s;
  Install(s);
  InTask(s, [] {
    HINSTANCE lib = LoadLibrary("KOVRUN7.DLL");
    ASSERT_GE(lib, 32);
    // Going through void (*)() avoids the compiler's warning about casting between unlike function
    // types.
    auto version = reinterpret_cast<VersionFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(lib, "RuntimeVersion")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 262);
    for (int ordinal : {1, 2, 3, 4, 5, 7, 54})
      EXPECT_NE(GetProcAddress(lib, MAKEINTRESOURCE(ordinal)), nullptr) << ordinal;
    EXPECT_STREQ(GetProcSignature(lib, "EXECUTE"), "ip");
    WNDCLASS wc;
    for (const char* cls : {"TRZ_Notification", "TRZ_Viewport", "TRZTHERMOMETER", "TRZ:Picture"})
      EXPECT_TRUE(GetClassInfo(lib, cls, &wc)) << cls;

    rtest::Program p;
    p.Label("main").Line(1).Op(rtest::kMovI, {rtest::RRESULT, 33}).Op(rtest::kEnd);
    p.Entry(0, "main");
    rtest::Image img = p.Build();
    EXECBLOCK block{};
    block.cbSize = EXECBLOCK_BASE_SIZE;
    block.idRun = 1;
    block.program = {rtest::Block(img.code), rtest::Block(img.constants), rtest::Block(img.debug)};
    auto execute = reinterpret_cast<ExecuteFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(lib, MAKEINTRESOURCE(2))));
    EXPECT_EQ(execute(&block), 33);
    FreeLibrary(lib);
  });
}

TEST(RuntimeModule, StartFailsWhenTheNotificationClassCannotRegister) {
  Session s;
  Install(s);
  InTask(s, [] {
    // The DDE class and three window classes come first; their failures
    // are not checked, the notification class's is.
    win16::InjectFailure("RegisterClass", 5);
    EXPECT_LT(LoadLibrary("KOVRUN7.DLL"), 32);
    win16::ClearInjectedFailures();
    win16::InjectFailure("RegisterClass", 2);
    HINSTANCE lib = LoadLibrary("KOVRUN7.DLL");
    EXPECT_GE(lib, 32);
    win16::ClearInjectedFailures();
    // A value below 32 is an error code, not a handle to free, and EXPECT_GE does not stop the
    // test.
    if (lib >= 32) FreeLibrary(lib);
  });
}

}  // namespace
