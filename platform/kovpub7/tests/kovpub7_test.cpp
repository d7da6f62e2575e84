// KOVPUB7.DLL loaded in a session as the editor loads it: its compiler
// import, Compile's results and its own error report.
#include "kovpub7.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

typedef WORD (*CompileFn)(HINSTANCE, HWND, LPCSTR, PROGRAMRECORD*, void*, void*);
typedef void (*VoidFn)();

void Install(Session& s) {
  std::string host = s.HostPath("C:\\QORVIN");
  fs::create_directories(host);
  for (const char* m : {"KOVCOM7.DLL", "KOVPUB7.DLL"})
    fs::copy_file(std::string(WIN16_MODULE_DIR) + "/" + m, host + "/" + m,
                  fs::copy_options::overwrite_existing);
}

void InTask(Session& s, const std::function<void(HINSTANCE)>& fn) {
  HTASK t =
      s.StartTask("KPHOST", "C:\\QORVIN\\KPHOST.EXE", [&](HINSTANCE self, HINSTANCE, char*, int) {
        fn(self);
        return 0;
      });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

void (*Entry(HINSTANCE module, const char* name))() {
  return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
}

TEST(Kovpub7, LoadsTheCompilerAndCompiles) {
  Session s;
  Install(s);
  InTask(s, [&](HINSTANCE self) {
    HINSTANCE pub = LoadLibrary("KOVPUB7.DLL");
    ASSERT_GE(pub, 32);
    for (const char* name : {"InitPublics", "TermPublics", "UnRegisterExtensions"})
      EXPECT_NE(Entry(pub, name), nullptr) << name;
    reinterpret_cast<VoidFn>(Entry(pub, "InitPublics"))();
    auto compile = reinterpret_cast<CompileFn>(Entry(pub, "Compile"));
    ASSERT_NE(compile, nullptr);

    PROGRAMRECORD p{};
    EXPECT_EQ(compile(self, 0, "main: prologue\n  epilogue\n", &p, nullptr, nullptr), 0);
    EXPECT_NE(p.hCode, 0);
    EXPECT_NE(p.hConstants, 0);
    EXPECT_NE(p.hDebugInfo, 0);
    for (HGLOBAL h : {p.hCode, p.hConstants, p.hDebugInfo}) GlobalFree(h);

    reinterpret_cast<VoidFn>(Entry(pub, "TermPublics"))();
    HMODULE com = GetModuleHandle("KOVCOM7");
    EXPECT_EQ(GetModuleUsage(com), 1);
    FreeLibrary(pub);
    EXPECT_EQ(GetModuleUsage(com), 0) << "released with its importer";
  });
  EXPECT_TRUE(s.ModalsSeen().empty());
}

TEST(Kovpub7, ReportsACompileErrorOnceAndAnswersItsLine) {
  Session s;
  Install(s);
  Session::Rule ok;
  ok.caption = "Kovrant BASIC Compiler";
  ok.actions = {{Session::Action::Type::Press, IDOK}};
  s.AddRule(ok);
  HWND owner = 0;
  InTask(s, [&](HINSTANCE self) {
    HINSTANCE pub = LoadLibrary("KOVPUB7.DLL");
    ASSERT_GE(pub, 32);
    auto compile = reinterpret_cast<CompileFn>(Entry(pub, "Compile"));
    owner = CreateWindow("STATIC", "doc", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, self, nullptr);
    PROGRAMRECORD p{};
    EXPECT_EQ(compile(self, owner, "end\r\n  jmp missing\r\n", &p, nullptr, nullptr), 2);
    EXPECT_EQ(p.hCode | p.hConstants | p.hDebugInfo, 0);
    // An error the whole text has, without a line.
    std::string big(70000, ' ');
    EXPECT_EQ(compile(self, owner, big.c_str(), &p, nullptr, nullptr), 0xFFFF);
    DestroyWindow(owner);
    FreeLibrary(pub);
  });
  ASSERT_EQ(s.ModalsSeen().size(), 2u);
  const auto& box = s.ModalsSeen()[0];
  EXPECT_EQ(box.kind, "messagebox");
  EXPECT_EQ(box.text, "Line 2: undefined symbol 'missing'");
  EXPECT_EQ(box.style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(s.ModalsSeen()[1].text, "The text exceeds 64 KB");
}

}  // namespace
