// EXECUTE and the run table: the results of the request table, arguments
// of every type, nested runs, ABORTTASK from a message the run's pump
// dispatches, WM_QUIT, and what a run restores and keeps alive.
#include <cstring>

#include "run_fixture.h"

using namespace rtest;

namespace {

// A program whose entry ends at once with result 7.
const char* const kSeven = "movi result, 7\nend\n";

TEST(RuntimeExecute, RequestTable) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(EXECUTE(nullptr), 0);
    {
      ScriptRun run(kSeven);
      EXPECT_EQ(run.Execute(), 7);
    }
    {
      // Missing code block.
      ScriptRun run(kSeven);
      run.block.program.hConstants = Block(run.image.constants);
      EXPECT_EQ(EXECUTE(&run.block), 0);
      GlobalFree(run.block.program.hConstants);
    }
    {
      // Entry 1 is in the table with address 0: absent.
      ScriptRun run(".entry 0, main\n.entry 2, main\nmain: movi result, 7\nend\n");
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
      ScriptRun run("movi result, 7\njmp 0\n");
      EXPECT_EQ(run.Execute(), -1);
    }
    {
      // Without arguments only the zero return word is on the stack.
      ScriptRun run("mov result, sp\nend\n");
      EXPECT_EQ(run.Execute(), 2044);
    }
    {
      // Without debug information a run still works; its lines are 0.
      ScriptRun run(kSeven);
      run.image.withDebug = false;
      EXPECT_EQ(run.Execute(), 7);
    }
  });
}

bool g_withArgs = true;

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
  if (number != 290 || !g_withArgs) return;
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
    const char* const p = "prologue\nbcall 290\nepilogue\n";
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
    g_withArgs = false;
    ScriptRun full(p);
    full.block.cbSize = EXECBLOCK_FULL_SIZE;
    full.block.lpszHostText = kHostText;
    full.block.lpfnBuiltin = ReadArgs;
    EXPECT_EQ(full.Execute(), 0);
    EXPECT_EQ(g_seen.hostText, kHostText);
  });
}

// A text argument arrives as a new heap string, an empty or absent one as
// handle 0.
TEST(RuntimeExecute, TextArgumentsBecomeStringHandles) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    const char* const p = "prologue\nldf r0, 4\nldx result, r0\nepilogue\n";
    struct Case {
      const char* text;  // null: a null handle
      bool heap;
    };
    for (Case k : {Case{"x", true}, Case{"", false}, Case{nullptr, false}}) {
      SCOPED_TRACE(k.text != nullptr ? k.text : "(null)");
      ScriptRun run(p);
      HGLOBAL text = 0;
      if (k.text != nullptr) {
        text = GlobalAlloc(GMEM_MOVEABLE, 8);
        std::strcpy(static_cast<char*>(GlobalLock(text)), k.text);
        GlobalUnlock(text);
      }
      PutArg(run.args, EXECARG_STRING, &text, 2);
      run.block.nArgs = 1;
      int16_t handle = run.Execute();
      if (k.heap)
        EXPECT_GE(uint16_t(handle), uint16_t(run.image.constants.size()));
      else
        EXPECT_EQ(handle, 0);
      if (text != 0) GlobalFree(text);
    }
  });
}

// Arguments that do not fit the data stack fail the run with -1, quietly;
// a text too large for the heap arrives as the empty string.
TEST(RuntimeExecute, OversizedArguments) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    const char* const p = "movi result, 1\nend\n";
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
    Image img = Asm("bcall 290\nmovi result, 5\nend\n");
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
const char* const kForever = "loop: addi result, 1\njmp loop\n";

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
          ScriptRun run(kForever);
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
    ScriptRun run(kForever);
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
    ScriptRun run("bcall 290\nend\n");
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
    Image inner = Asm(kSeven);
    g_inner = &inner;
    ScriptRun outer("bcall 290\nmovi result, 12\nend\n");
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

namespace {

// Two runs share identifier 5: the inner one aborts 5, which stops only the
// outer run (the first in table order); the inner one runs to its end.
Image* g_sharedInner = nullptr;
int16_t g_innerResult = 0;
void StartInner(RunContext*, WORD number, void*) {
  if (number == 290) {
    ScriptRun inner(*g_sharedInner);
    inner.block.idRun = 5;
    inner.block.lpfnBuiltin = StartInner;
    g_innerResult = inner.Execute();
  } else {
    ABORTTASK(5);
  }
}

TEST(RuntimeExecute, AbortOfASharedIdentifierStopsTheFirstRunOnly) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "addi result, 1\n";
    Image inner = Asm("bcall 291\n" + thirty + "end\n");
    g_sharedInner = &inner;
    ScriptRun outer("bcall 290\n" + thirty + "end\n");
    outer.block.idRun = 5;
    outer.block.lpfnBuiltin = StartInner;
    EXPECT_EQ(outer.Execute(), 0) << "the outer run stops after its built-in call";
    EXPECT_EQ(g_innerResult, 30);
  });
}

// With the countdown at 0 the loop never pumps; set back to 1, the next
// pump comes after the next instruction.
int g_seenMessages = 0;
LRESULT CountProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++g_seenMessages;
  return DefWindowProc(hwnd, message, wParam, lParam);
}
int g_messagesWhenOn = -1;
void Pumping(RunContext* c, WORD number, void*) {
  if (number == 290) SetCtxWord(c, kCtxPumpCountdown, 0);
  if (number == 291) {
    g_messagesWhenOn = g_seenMessages;
    SetCtxWord(c, kCtxPumpCountdown, 1);
  }
}

TEST(RuntimeExecute, PumpingOffAndOn) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE hi) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = CountProc;
    wc.hInstance = hi;
    wc.lpszClassName = "CountHost";
    RegisterClass(&wc);
    HWND host = CreateWindow("CountHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, hi, nullptr);
    std::string text = "bcall 290\nbcall 292\n";
    for (int i = 0; i < 100; ++i) text += "addi r0, 1\n";
    ScriptRun run(text + "bcall 291\naddi r0, 1\nbcall 293\nend\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD n, void* d) {
      if (n == 292) PostMessage(HWND(reinterpret_cast<uintptr_t>(d)), WM_USER, 0, 0);
      if (n == 293) g_messagesWhenOn = g_seenMessages * 10 + g_messagesWhenOn;
      Pumping(c, n, d);
    };
    run.block.lpHostData = reinterpret_cast<void*>(uintptr_t(host));
    EXPECT_EQ(run.Execute(), 0);
    // 0 messages before pumping came back on, 1 after the next instruction.
    EXPECT_EQ(g_messagesWhenOn, 10);
    DestroyWindow(host);
  });
}

}  // namespace
