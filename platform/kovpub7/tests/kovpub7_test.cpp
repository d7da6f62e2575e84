// KOVPUB7.DLL loaded in a session as the editor loads it: its imports,
// Compile's results and its own error report, and Execute: the result
// mapping, the report shown once as the runtime shows it (or handed to the
// caller's callback), its end by "TZABORT", and nested runs kept apart.
#include "kovpub7.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kovasm.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

// The tests call through addresses from the export table, so the compiler cannot check these types
// against the library: they must be kept equal to its declarations by hand.
typedef WORD (*CompileFn)(HINSTANCE, HWND, LPCSTR, PROGRAMRECORD*, void*, void*);
typedef WORD (*ExecuteFn)(const EXECBLOCK*);
typedef void (*VoidFn)();
typedef void (*InstanceFn)(HINSTANCE);

// What a test body works with. The handles and functions hold only inside that body, since
// WithPublics destroys the window and frees the library afterwards.
struct Publics {
  HINSTANCE module = 0;
  HINSTANCE self = 0;
  HWND parent = 0;
  CompileFn compile = nullptr;
  ExecuteFn execute = nullptr;

  // For sources that must compile. The three blocks then belong to the test, which releases them
  // with Free.
  PROGRAMRECORD Compiled(const char* source) const {
    PROGRAMRECORD p{};
    EXPECT_EQ(compile(self, parent, source, &p, nullptr, nullptr), 0) << source;
    return p;
  }
  // The editor's request: 40 bytes, run 1, entry 0, no callbacks.
  EXECBLOCK Request(const PROGRAMRECORD& p) const {
    EXECBLOCK r{};
    r.cbSize = EXECBLOCK_BASE_SIZE;
    r.hInstance = self;
    r.hwndParent = parent;
    r.program = p;
    r.idRun = 1;
    return r;
  }
};

// Releases the three blocks that a successful compile has made. Execute leaves them alone, so one
// program can be run several times before this.
void Free(const PROGRAMRECORD& p) {
  for (HGLOBAL h : {p.hCode, p.hConstants, p.hDebugInfo}) GlobalFree(h);
}

// Puts the modules in the session's directory, starts a task that loads the library as a host
// would, and runs `fn` inside that task. It returns when the task has ended, so locals that `fn`
// refers to stay valid throughout.
void WithPublics(Session& s, const std::function<void(const Publics&)>& fn) {
  std::string host = s.HostPath("C:\\QORVIN");
  fs::create_directories(host);
  // The other two are load-time imports of KOVPUB7.DLL, so they have to be there before it is
  // loaded.
  for (const char* m : {"KOVRUN7.DLL", "KOVCOM7.DLL", "KOVPUB7.DLL"})
    fs::copy_file(std::string(WIN16_MODULE_DIR) + "/" + m, host + "/" + m,
                  fs::copy_options::overwrite_existing);
  HTASK t =
      s.StartTask("KPHOST", "C:\\QORVIN\\KPHOST.EXE", [&](HINSTANCE self, HINSTANCE, char*, int) {
        HINSTANCE pub = LoadLibrary("KOVPUB7.DLL");
        EXPECT_GE(pub, 32);
        // LoadLibrary answers an error code below 32 instead of a handle, which must be neither
        // used nor freed.
        if (pub < 32) return 1;
        Publics p;
        p.module = pub;
        p.self = self;
        p.compile = reinterpret_cast<CompileFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(pub, "Compile")));
        p.execute = reinterpret_cast<ExecuteFn>(
            reinterpret_cast<void (*)()>(GetProcAddress(pub, "Execute")));
        p.parent =
            CreateWindow("STATIC", "run", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, self, nullptr);
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which this lambda with
        // its int result does not allow. The test of both pointers is therefore repeated before
        // the call.
        EXPECT_TRUE(p.compile && p.execute);
        if (p.compile && p.execute) fn(p);
        DestroyWindow(p.parent);
        FreeLibrary(pub);
        return 0;
      });
  ASSERT_NE(t, 0);
  // A task that hangs, for instance in a box no rule answers, ends the wait with a failure instead
  // of blocking the test run.
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 20000));
}

// Looks up an export as a plain function pointer, null when the name is missing. The caller casts
// it to the entry's real type before calling.
void (*Entry(HINSTANCE module, const char* name))() {
  return reinterpret_cast<void (*)()>(GetProcAddress(module, name));
}

TEST(Compile, LoadsItsImportsAndCompilesIntoTheRecord) {
  Session s;
  WithPublics(s, [](const Publics& p) {
    // No one in the test loads this module, so a usage of 1 can only come from the import.
    EXPECT_EQ(GetModuleUsage(GetModuleHandle("KOVCOM7")), 1) << "loaded as an import";
    EXPECT_EQ(GetModuleUsage(GetModuleHandle("KOVRUN7")), 1) << "loaded as an import";
    // The ASSERT leaves only this lambda; WithPublics still destroys the window and frees the
    // library.
    for (const char* name : {"InitPublics", "TermPublics", "UnRegisterExtensions"})
      ASSERT_NE(Entry(p.module, name), nullptr) << name;
    reinterpret_cast<VoidFn>(Entry(p.module, "InitPublics"))();
    PROGRAMRECORD r = p.Compiled("main: prologue\n  epilogue\n");
    EXPECT_NE(r.hCode, 0);
    EXPECT_NE(r.hConstants, 0);
    EXPECT_NE(r.hDebugInfo, 0);
    Free(r);
    reinterpret_cast<VoidFn>(Entry(p.module, "TermPublics"))();
    reinterpret_cast<InstanceFn>(Entry(p.module, "UnRegisterExtensions"))(p.self);
  });
  // A compile that succeeds shows no box.
  EXPECT_TRUE(s.ModalsSeen().empty());
}

TEST(Compile, ReportsAnErrorOnceAndAnswersItsLine) {
  Session s;
  Session::Rule ok;
  ok.caption = "Kovrant BASIC Compiler";
  ok.actions = {{Session::Action::Type::Press, IDOK}};
  s.AddRule(ok);
  WithPublics(s, [](const Publics& p) {
    PROGRAMRECORD r{};
    // The jump to the unknown name stands in the second line, and that is the answer.
    EXPECT_EQ(p.compile(p.self, p.parent, "end\r\n  jmp missing\r\n", &r, nullptr, nullptr), 2);
    // The three handles are combined so that one comparison shows that a failed compile hands out
    // no block.
    EXPECT_EQ(r.hCode | r.hConstants | r.hDebugInfo, 0);
    // An error the whole text has, without a line.
    std::string big(70000, ' ');
    // The text is over the 64 KB limit as a whole, so there is no line to name and the answer is
    // 0xFFFF.
    EXPECT_EQ(p.compile(p.self, p.parent, big.c_str(), &r, nullptr, nullptr), 0xFFFF);
  });
  // Two failed compiles and two boxes: each error is shown once.
  ASSERT_EQ(s.ModalsSeen().size(), 2u);
  const auto& box = s.ModalsSeen()[0];
  EXPECT_EQ(box.kind, "messagebox");
  EXPECT_EQ(box.text, "Line 2: undefined symbol 'missing'");
  EXPECT_EQ(box.style & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
  EXPECT_EQ(s.ModalsSeen()[1].text, "The text exceeds 64 KB");
}

// One instruction of every opcode, each operand of a kind the runtime's
// checks accept, placed after the return so that none runs: the program
// the assembler writes passes the runtime's verifier, so both agree on
// every opcode's operand words and register widths.
TEST(Execute, EveryOpcodeTheAssemblerWritesPassesTheRuntimesChecks) {
  // Declares the names that the operands below refer to: a string, a static, a template and the
  // label main.
  std::string source =
      ".const str, \"text\"\n"
      ".static st, 0\n"
      ".template tp, 4\n"
      "main: movi result, 0\n"
      "  ret\n";
  // Walks the opcodes by number and uses each entry without a null check, so it counts on there
  // being no gap up to kMaxOpcode.
  for (int op = 0; op <= kovasm::kMaxOpcode; ++op) {
    const kovasm::OpcodeInfo* info = kovasm::FindOpcode(op);
    source += std::string("  ") + info->mnemonic;
    for (int k = 0; k < info->operandCount; ++k) {
      source += k == 0 ? " " : ", ";
      switch (info->operands[k]) {
        case kovasm::Operand::Frame:
          source += "-4";
          break;
        case kovasm::Operand::Static:
          source += "st";
          break;
        case kovasm::Operand::Const:
          // Opcode 45 takes the template as its constant; the others get the string.
          source += op == 45 ? "tp" : "str";
          break;
        case kovasm::Operand::Code:
          source += "main";
          break;
        case kovasm::Operand::Handler:
          source += "off";
          break;
        case kovasm::Operand::Resume:
          source += "retry";
          break;
        case kovasm::Operand::Count:
          source += "2";
          break;
        case kovasm::Operand::Builtin:
          source += "290";
          break;
        case kovasm::Operand::Flags:
          source += "2";
          break;
        case kovasm::Operand::Word:
        case kovasm::Operand::Global:
        case kovasm::Operand::Long:
        case kovasm::Operand::Real:
          source += "0";
          break;
        // Registers at the last offset their width allows, so that a
        // width the two disagree on shows.
        case kovasm::Operand::Reg32:
          // The three widths end at the same byte: 116 + 4, 112 + 8 and, for the registers in the
          // default case, 118 + 2 are all 120.
          source += "@116";
          break;
        case kovasm::Operand::Reg64:
          source += "@112";
          break;
        default:
          source += "@118";
          break;
      }
    }
    source += "\n";
  }
  Session s;
  WithPublics(s, [&](const Publics& p) {
    PROGRAMRECORD program = p.Compiled(source.c_str());
    EXECBLOCK r = p.Request(program);
    // The run returns at the second instruction, so an answer of 0 says that the whole code was
    // accepted, not that the rest was executed.
    EXPECT_EQ(p.execute(&r), 0) << source;
    // The same program with the first of them (brk) given a wrong operand
    // count is refused: the check above has teeth.
    auto* code = static_cast<uint8_t*>(GlobalLock(program.hCode));
    kovasm::Program blocks;
    kovasm::Diagnostic d;
    // Assembles the source a second time only to learn where main starts, as the compiled record
    // carries no symbols by name.
    ASSERT_TRUE(kovasm::Assemble(source, &blocks, &d));
    size_t brk = size_t(blocks.symbols.at("main")) + 8;  // after movi and ret
    // Makes sure the offset really points to an instruction word of opcode 0 without operands
    // before it is overwritten.
    ASSERT_EQ(code[brk] | code[brk + 1], 0);
    code[brk] = uint8_t(kovasm::InstructionWord(0, 3));
    GlobalUnlock(program.hCode);
    // The runtime refuses the program with -1 and reports no error line, and Execute turns that
    // into 0xFFFF.
    EXPECT_EQ(p.execute(&r), 0xFFFF);
    Free(program);
  });
}

// Divides by zero in line 5.
const char* kFailsInLine5 =
    "main: prologue\n"
    "  movi r0, 1\n"
    "  movi r2, 0\n"
    "  movi result, 7\n"
    "  div r0, r2\n"
    "  epilogue\n";

// Answers every report with its OK button, which has the id 200 and not IDOK. Without such a rule
// a failing script would leave its modal box open.
void PressOk(Session& s) {
  Session::Rule ok;
  ok.caption = "Kovrant BASIC";
  ok.actions = {{Session::Action::Type::Press, 200}};
  s.AddRule(ok);
}

TEST(Execute, MapsTheScriptsResultAndItsErrorLine) {
  Session s;
  PressOk(s);
  WithPublics(s, [](const Publics& p) {
    PROGRAMRECORD five = p.Compiled("main: movi result, 5\n  ret\n");
    EXECBLOCK r = p.Request(five);
    EXPECT_EQ(p.execute(&r), 0) << "a script's own result is no error line";
    // The program has only one entry, number 0.
    r.nEntry = 3;
    EXPECT_EQ(p.execute(&r), 0xFFFF) << "EXECUTE's own -1: no such entry";
    Free(five);

    PROGRAMRECORD fails = p.Compiled(kFailsInLine5);
    r = p.Request(fails);
    // The script has put 7 in its result before it divides, so the 5 can only come from the
    // reported line.
    EXPECT_EQ(p.execute(&r), 5);
    Free(fails);
    EXPECT_EQ(p.execute(nullptr), 0);
  });
  // Of the four calls only the division by zero shows a box; the missing entry and the null
  // request stay silent.
  ASSERT_EQ(s.ModalsSeen().size(), 1u) << "one report";
  const auto& box = s.ModalsSeen()[0];
  EXPECT_EQ(box.caption, "Kovrant BASIC");
  EXPECT_NE(box.text.find("Error 200 in line 5: Divide by zero"), std::string::npos) << box.text;
}

// Notes what the callback was given, with the number of calls to show that it came once.
struct Heard {
  int calls = 0;
  HWND parent = 0;
  WORD line = 0;
  std::string text;
};
// Global because the callback has no argument for data of the test's own. It is not reset, so the
// count of 1 holds for a single use.
Heard g_heard;

void CallersCallback(HWND parent, WORD line, LPCSTR text) {
  ++g_heard.calls;
  g_heard.parent = parent;
  g_heard.line = line;
  // Copied into a string, so the check later does not depend on how long the pointer stays valid.
  g_heard.text = text;
}

TEST(Execute, HandsTheReportToTheCallersCallback) {
  Session s;
  WithPublics(s, [](const Publics& p) {
    PROGRAMRECORD fails = p.Compiled(kFailsInLine5);
    EXECBLOCK r = p.Request(fails);
    r.lpfnError = CallersCallback;
    EXPECT_EQ(p.execute(&r), 5);
    // Execute puts its own error function into a copy of the record and calls this one from there.
    EXPECT_EQ(r.lpfnError, CallersCallback) << "the caller's record stays as it was";
    EXPECT_EQ(g_heard.calls, 1);
    EXPECT_EQ(g_heard.parent, p.parent);
    EXPECT_EQ(g_heard.line, 5);
    EXPECT_NE(g_heard.text.find("Error 200 in line 5"), std::string::npos);
    Free(fails);
  });
  // With a callback set, the library leaves showing the error to the caller.
  EXPECT_TRUE(s.ModalsSeen().empty());
}

TEST(Execute, TheReportEndsOnTzabort) {
  Session s;
  Session::Rule abort;
  abort.caption = "Kovrant BASIC";
  // Ends the box without its button. The parameter 0xFFFF stands for any run, so the rule does not
  // need the run's number.
  abort.actions = {{Session::Action::Type::Call, 0, "", [](HWND box) {
                      SendMessage(box, RegisterWindowMessage("TZABORT"), 0xFFFF, 0);
                    }}};
  s.AddRule(abort);
  WithPublics(s, [](const Publics& p) {
    PROGRAMRECORD fails = p.Compiled(kFailsInLine5);
    EXECBLOCK r = p.Request(fails);
    // The line is recorded before the box is shown, so ending the box this way does not change the
    // answer.
    EXPECT_EQ(p.execute(&r), 5);
    Free(fails);
  });
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
}

// The outer run's host built-in starts an inner run under the same parent
// that fails in line 3; the outer run then ends normally.
struct Nested {
  const Publics* publics;
  PROGRAMRECORD inner;
  WORD innerResult;
};

// The runtime hands over the request's lpHostData as `data`. The inner request has the same parent
// window and the same run number as the outer one, so only the order in which the runs began tells
// them apart.
void RunInner(RunContext*, WORD, void* data) {
  auto* n = static_cast<Nested*>(data);
  EXECBLOCK r = n->publics->Request(n->inner);
  n->innerResult = n->publics->execute(&r);
}

TEST(Execute, NestedRunsKeepTheirOwnResults) {
  Session s;
  PressOk(s);
  WithPublics(s, [](const Publics& p) {
    // The remainder by zero stands in the third line, so 3 is the inner answer. The record is
    // filled before the outer run starts, and innerResult begins at 0 so that a built-in never
    // called would be noticed.
    Nested n{&p, p.Compiled("main: movi r0, 1\n  movi r2, 0\n  mod r0, r2\n  ret\n"), 0};
    PROGRAMRECORD outer = p.Compiled(
        "main: prologue\n"
        "  builtin 290\n"
        "  movi result, 9\n"
        "  epilogue\n");
    EXECBLOCK r = p.Request(outer);
    r.lpfnBuiltin = RunInner;
    // `n` has to outlive the outer run, since the built-in both reads the inner program from it
    // and leaves the answer there.
    r.lpHostData = &n;
    // The failure was noted on the inner run alone, which is gone when the outer one goes on. The
    // outer script's own 9 is no error line either, so the answer is 0.
    EXPECT_EQ(p.execute(&r), 0);
    EXPECT_EQ(n.innerResult, 3);
    Free(outer);
    Free(n.inner);
  });
  // Only the inner run shows a report.
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  EXPECT_NE(s.ModalsSeen()[0].text.find("in line 3"), std::string::npos);
}

}  // namespace
