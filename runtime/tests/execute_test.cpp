// EXECUTE and the run table: the results of the request table, arguments
// of every type, nested runs, ABORTTASK from a message the run's pump
// dispatches, WM_QUIT, and what a run restores and keeps alive.
#include <cstring>

#include "run_fixture.h"

using namespace rtest;

namespace {

// A program whose entry ends at once with result 7.
Program Seven() {
  Program p;
  p.Label("main").Line(1).Op(kMovI, {RRESULT, 7}).Op(kEnd);
  p.Entry(0, "main");
  return p;
}

TEST(RuntimeExecute, RequestTable) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(EXECUTE(nullptr), 0);
    {
      ScriptRun run(Seven());
      EXPECT_EQ(run.Execute(), 7);
    }
    {
      // Missing code block.
      ScriptRun run(Seven());
      run.block.program.hConstants = Block(run.image.constants);
      EXPECT_EQ(EXECUTE(&run.block), 0);
      GlobalFree(run.block.program.hConstants);
    }
    {
      // Entry 1 is in the table with address 0: absent.
      Program p = Seven();
      p.Entry(1, "");
      ScriptRun run(p);
      run.block.nEntry = 1;
      EXPECT_EQ(run.Execute(), -1);
      HGLOBAL k = Block(run.image.constants);
      PROGRAMRECORD pr{0, k, 0};
      EXPECT_EQ(ISHANDLER(&pr, 1), 0);
      EXPECT_EQ(ISHANDLER(&pr, 0), 1);
      EXPECT_EQ(ISHANDLER(&pr, 200), 0) << "beyond the constants block";
      pr.hConstants = 0;
      EXPECT_EQ(ISHANDLER(&pr, 0), 0);
      GlobalFree(k);
    }
    {
      // A jump to address 0 fails verification: nothing runs.
      Program p;
      p.Label("main").Line(1).Op(kMovI, {RRESULT, 7}).Op(kJmp, {0});
      p.Entry(0, "main");
      ScriptRun run(p);
      EXPECT_EQ(run.Execute(), -1);
    }
    {
      // Without debug information a run still works; its lines are 0.
      ScriptRun run(Seven());
      run.image.withDebug = false;
      EXPECT_EQ(run.Execute(), 7);
    }
  });
}

struct Seen {
  bool called = false;
  void* hostData = nullptr;
  LPCSTR hostText = nullptr;
  std::vector<uint32_t> words;
  std::vector<std::string> texts;
  double real = 0;
} g_seen;

// Reads the entry's by-reference arguments: their addresses lie above the
// return address, the last argument's nearest.
void ReadArgs(RunContext* c, WORD number, void* hostData) {
  g_seen.called = true;
  g_seen.hostData = hostData;
  g_seen.hostText = c->env->hostText;
  if (number != 290) return;
  uint16_t fp = CtxWord(c, kCtxFP);
  auto word = [&](uint16_t at) { return uint16_t(c->stack[at] | c->stack[at + 1] << 8); };
  // Arguments in order: word, long, text, dword, double.
  uint16_t a[5];
  for (int i = 0; i < 5; ++i) a[i] = word(uint16_t(fp + 4 + 2 * (4 - i)));
  g_seen.words.push_back(word(a[0]));
  uint32_t l;
  std::memcpy(&l, c->stack + a[1], 4);
  g_seen.words.push_back(l);
  const char* text = LockStringValue(c, word(a[2]));
  g_seen.texts.push_back(text);
  UnlockStringValue(c, word(a[2]));
  std::memcpy(&l, c->stack + a[3], 4);
  g_seen.words.push_back(l);
  std::memcpy(&g_seen.real, c->stack + a[4], 8);
}

void PutArg(std::vector<BYTE>& args, uint16_t type, const void* value, size_t n) {
  args.push_back(BYTE(type));
  args.push_back(0);
  const auto* p = static_cast<const BYTE*>(value);
  args.insert(args.end(), p, p + n);
}

TEST(RuntimeExecute, ArgumentsOfEveryTypeReachAHostBuiltin) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kBuiltin, {290});
    p.Line(2).Leave();
    p.Entry(0, "main");
    ScriptRun run(p);
    uint16_t w = 0xBEEF;
    int32_t l = -100000;
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(text), "hello", 6);
    GlobalUnlock(text);
    uint32_t d = 0xCAFEF00D;
    double r = 2.5;
    PutArg(run.args, EXECARG_WORD, &w, 2);
    PutArg(run.args, EXECARG_LONG, &l, 4);
    PutArg(run.args, EXECARG_STRING, &text, 2);
    PutArg(run.args, EXECARG_DWORD, &d, 4);
    PutArg(run.args, EXECARG_DOUBLE, &r, 8);
    run.block.nArgs = 5;
    run.block.lpfnBuiltin = ReadArgs;
    int host = 0;
    run.block.lpHostData = &host;
    static const char kHostText[] = "from the host";
    run.block.lpszHostText = kHostText;
    EXPECT_EQ(run.Execute(), 0);
    ASSERT_TRUE(g_seen.called);
    EXPECT_EQ(g_seen.hostData, &host);
    EXPECT_EQ(g_seen.hostText, nullptr) << "a 40-byte record has no host text";
    EXPECT_EQ(g_seen.words, (std::vector<uint32_t>{0xBEEF, uint32_t(-100000), 0xCAFEF00D}));
    EXPECT_EQ(g_seen.texts, std::vector<std::string>{"hello"});
    EXPECT_EQ(g_seen.real, 2.5);
    EXPECT_NE(GlobalFree(text), text) << "the caller's text block was unlocked";

    g_seen = Seen();
    ScriptRun full(p);
    full.block.cbSize = EXECBLOCK_FULL_SIZE;
    full.block.lpszHostText = kHostText;
    full.block.lpfnBuiltin = ReadArgs;
    EXPECT_EQ(full.Execute(), 0);
    EXPECT_EQ(g_seen.hostText, kHostText);
  });
}

// Arguments that do not fit the data stack fail the run with -1, quietly;
// a text too large for the heap arrives as the empty string.
TEST(RuntimeExecute, OversizedArguments) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Op(kMovI, {RRESULT, 1}).Op(kEnd);
    p.Entry(0, "main");
    ScriptRun many(p);
    for (int i = 0; i < 300; ++i) {
      double r = i;
      PutArg(many.args, EXECARG_DOUBLE, &r, 8);
    }
    many.block.nArgs = 300;
    EXPECT_EQ(many.Execute(), -1);
    EXPECT_TRUE(Reports().empty());

    ScriptRun big(p);
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 70000);
    std::memset(GlobalLock(text), 'x', 70000);  // no NUL at all
    GlobalUnlock(text);
    PutArg(big.args, EXECARG_STRING, &text, 2);
    uint16_t unknown = 9;
    PutArg(big.args, unknown, nullptr, 0);
    big.block.nArgs = 2;
    EXPECT_EQ(big.Execute(), 1);
    GlobalFree(text);
  });
}

// Each host built-in call starts a nested run until 21 are active.
int g_depth = 0;
uint16_t g_capacityAt21 = 0;
Image* g_nested = nullptr;
void Nest(RunContext*, WORD, void*) {
  ++g_depth;
  if (g_depth == 21) {
    g_capacityAt21 = RunTableCapacity();
    return;
  }
  ScriptRun inner(*g_nested);
  inner.block.lpfnBuiltin = Nest;
  EXPECT_EQ(inner.Execute(), 5);
}

TEST(RuntimeExecute, TwentyOneNestedRunsGrowTheRunTable) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Op(kBuiltin, {290}).Op(kMovI, {RRESULT, 5}).Op(kEnd);
    p.Entry(0, "main");
    Image img = p.Build();
    g_nested = &img;
    ScriptRun outer(img);
    outer.block.lpfnBuiltin = Nest;
    EXPECT_EQ(outer.Execute(), 5);
    EXPECT_EQ(g_depth, 21);
    EXPECT_EQ(g_capacityAt21, 40);
    // Freed slots are reused before the table grows again.
    g_depth = 0;
    ScriptRun again(img);
    again.block.lpfnBuiltin = Nest;
    EXPECT_EQ(again.Execute(), 5);
    EXPECT_EQ(RunTableCapacity(), 40);
  });
}

// A loop that never ends by itself, counting its rounds in the result.
Program Forever() {
  Program p;
  p.Label("main").Line(1).Label("loop").Op(kAddI, {RRESULT, 1}).Op(kJmp, {"@loop"});
  p.Entry(0, "main");
  return p;
}

int16_t g_abortId = 0;
LRESULT AbortProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    ABORTTASK(g_abortId);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(RuntimeExecute, AbortTaskFromAMessageTheRunDispatches) {
  RuntimeSession rs;
  rs.InTask(
      [&](HINSTANCE hi) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = AbortProc;
        wc.hInstance = hi;
        wc.lpszClassName = "AbortHost";
        RegisterClass(&wc);
        HWND host =
            CreateWindow("AbortHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, hi, nullptr);
        for (int16_t id : {int16_t(1), int16_t(-1)}) {
          SCOPED_TRACE(id);
          g_abortId = id;
          PostMessage(host, WM_USER, 0, 0);
          ScriptRun run(Forever());
          int16_t rounds = run.Execute();
          // The first pump comes after the first instruction; the abort
          // is seen at the next boundary.
          EXPECT_GE(rounds, 1);
          EXPECT_LE(rounds, 20);
        }
        // An identifier that matches no run stops nothing; the message
        // still reaches every top-level window.
        EXPECT_NE(ABORTTASK(99), 0);
        DestroyWindow(host);
      },
      60000);
}

TEST(RuntimeExecute, QuitMessageEndsTheRunAndIsConsumed) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    PostQuitMessage(3);
    ScriptRun run(Forever());
    EXPECT_GE(run.Execute(), 1);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
  });
}

void ChangeDirAndFail(RunContext* c, WORD, void*) {
  DosMakeDir("C:\\WORK");
  EXPECT_EQ(DosChangeDirAndDrive("C:\\WORK"), 0);
  RaiseRuntimeError(c, 201, 201);
}

TEST(RuntimeExecute, CurrentDirectoryIsRestoredAfterAFailingRun) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    char before[80];
    ASSERT_EQ(DosGetCurDir(before), 1);
    Program p;
    p.Label("main").Line(1).Op(kBuiltin, {290}).Op(kEnd);
    p.Entry(0, "main");
    ScriptRun run(p);
    run.block.lpfnBuiltin = ChangeDirAndFail;
    EXPECT_EQ(run.Execute(), 1);
    char after[80];
    ASSERT_EQ(DosGetCurDir(after), 1);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(Reports().size(), 1u);
  });
}

// A host recompiles during a nested run: the outer run's blocks are locked,
// so GlobalFree refuses them and the outer run finishes.
PROGRAMRECORD g_outerBlocks;
Image* g_inner = nullptr;
void FreeOuterBlocks(RunContext*, WORD, void*) {
  EXPECT_EQ(GlobalFree(g_outerBlocks.hCode), g_outerBlocks.hCode);
  EXPECT_EQ(GlobalFree(g_outerBlocks.hConstants), g_outerBlocks.hConstants);
  EXPECT_EQ(GlobalFree(g_outerBlocks.hDebugInfo), g_outerBlocks.hDebugInfo);
  ScriptRun inner(*g_inner);
  EXPECT_EQ(inner.Execute(), 7);
}

TEST(RuntimeExecute, ProgramBlocksStayValidForTheWholeRun) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Image inner = Seven().Build();
    g_inner = &inner;
    Program p;
    p.Label("main").Line(1).Op(kBuiltin, {290});
    p.Line(2).Op(kMovI, {RRESULT, 12}).Op(kEnd);
    p.Entry(0, "main");
    ScriptRun outer(p);
    outer.program.hCode = Block(outer.image.code);
    outer.program.hConstants = Block(outer.image.constants);
    outer.program.hDebugInfo = Block(outer.image.debug);
    g_outerBlocks = outer.program;
    outer.block.program = outer.program;
    outer.block.lpfnBuiltin = FreeOuterBlocks;
    EXPECT_EQ(EXECUTE(&outer.block), 12);
    EXPECT_EQ(GlobalFree(outer.program.hCode), 0);
    EXPECT_EQ(GlobalFree(outer.program.hConstants), 0);
    EXPECT_EQ(GlobalFree(outer.program.hDebugInfo), 0);
  });
}

}  // namespace
