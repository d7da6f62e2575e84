// Built-in dispatch and parameter access: the table covers every number,
// numbers from 290 reach the host with its data, parameters are read and
// written by reference through the block at SP, hostile blocks end the run
// with error 1, and the lock slots belong to their own run.
#include <bit>
#include <cstring>
#include <functional>
#include <string>

#include "instructions.h"
#include "run_fixture.h"

using namespace rtest;

namespace {

// The host built-in of the test: whatever the case needs.
std::function<void(RunContext*, WORD)> g_host;
void* g_hostData = nullptr;
void Host(RunContext* c, WORD number, void* data) {
  g_hostData = data;
  if (g_host) g_host(c, number);
}

int16_t RunScript(const std::string& text, const std::function<void(RunContext*, WORD)>& host) {
  ScriptRun run(text);
  run.block.lpfnBuiltin = Host;
  g_host = host;
  Reports().clear();
  return run.Execute();
}

std::string FirstReport() { return Reports().empty() ? std::string() : Reports()[0].text; }

// The lock count in a heap block's header, the word before the string.
uint16_t LockCount(RunContext* c, WORD handle) {
  const uint8_t* base = StrHeapBase(c->hHeap);
  return uint16_t(base[handle - 2] | base[handle - 1] << 8);
}

const char kFatal[] = "Error 1 in line 2: A FATAL internal error has occurred";

TEST(RuntimeBuiltins, EveryNumberHasARoutineAnd289Is227) {
  for (uint16_t n = 0; n < kRuntimeBuiltinCount; ++n)
    EXPECT_NE(RuntimeBuiltinRoutine(n), nullptr) << n;
  EXPECT_EQ(RuntimeBuiltinRoutine(289), RuntimeBuiltinRoutine(227));
  EXPECT_EQ(RuntimeBuiltinRoutine(290), nullptr);
}

// A family not built yet fails as an operation that cannot complete, and a
// handler traps it.
TEST(RuntimeBuiltins, PendingFamilyRaises349Trappably) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(RunScript(R"(
  prologue
  onerr h
  bcall 9
  movi result, 1
  epilogue
h: mov result, errval
  end
)",
                        nullptr),
              349);
    EXPECT_TRUE(Reports().empty());
  });
}

TEST(RuntimeBuiltins, NumbersFrom290ReachTheHostWithItsData) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (uint16_t number : {uint16_t(290), uint16_t(291), uint16_t(65535)}) {
      SCOPED_TRACE(number);
      ScriptRun run("bcall " + std::to_string(number) + "\nmovi result, 5\nend\n");
      int data = 0;
      run.block.lpHostData = &data;
      run.block.lpfnBuiltin = Host;
      WORD heard = 0;
      g_host = [&](RunContext*, WORD n) { heard = n; };
      g_hostData = nullptr;
      EXPECT_EQ(run.Execute(), 5);
      EXPECT_EQ(heard, number);
      EXPECT_EQ(g_hostData, &data);
    }
  });
}

// A function without arguments sees count 0 and still has its result slot.
TEST(RuntimeBuiltins, FunctionWithoutArgumentsStoresItsResult) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    DWORD count = 99;
    uint16_t address = 0;
    EXPECT_EQ(RunScript(R"(
  prologue 2
  lea r0, -4
  builtinf 290, r0
  ldf result, -4
  epilogue
)",
                        [&](RunContext* c, WORD) {
                          count = GetArgWord(c, -1);
                          address = ArgAddress(c, 0);
                          SetArgWord(c, 0, 77);
                        }),
              77);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(address % 2, 0);
    EXPECT_GT(address, 1900);
  });
}

// Values of each width are read at their addresses and written back there;
// n = -1 writes nothing. The locals: an integer at -4, a long at -8, a
// single at -12, a double at -20.
TEST(RuntimeBuiltins, ParametersAreReadAndWrittenByReference) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    DWORD word = 0, lng = 0, count = 0;
    float single = 0;
    double dbl = 0;
    int16_t r = RunScript(R"(
  prologue 18
  stfi -4, -3
  movi r0, 0x5678
  movi r1, 0x1234
  stf -8, r0
  stf -6, r1
  lea r2, -4
  lea r3, -8
  lea r4, -12
  lea r5, -20
  builtin 290, r2, r3, r4, r5
  ldf r6, -4
  ldf r7, -6
  ldf r8, -8
  add r6, r7
  add r6, r8
  mov result, r6
  epilogue
)",
                          [&](RunContext* c, WORD) {
                            float f = 1.5f;
                            double d = -2.25;
                            // Plant the reals through the setters, then read back.
                            SetArgSingle(c, 2, std::bit_cast<DWORD>(f));
                            EXPECT_EQ(SetArgDouble(c, 3, &d), ArgAddress(c, 3));
                            count = GetArgWord(c, -1);
                            word = GetArgWord(c, 0);
                            lng = GetArgWord(c, 1);
                            EXPECT_EQ(GetArgSingle(c, 2, &single), std::bit_cast<DWORD>(f));
                            EXPECT_EQ(GetArgDouble(c, 3, &dbl), ArgAddress(c, 3));
                            SetArgWord(c, 0, 10);
                            SetArgDWord(c, 1, 0x00020001);
                            SetArgWord(c, -1, 0xFFFF);
                            SetArgDWord(c, -1, 0xFFFFFFFF);
                            SetArgString(c, -1, 0xFFFF);
                            EXPECT_EQ(rt::S(c, rt::SP(c)), 4) << "the count is untouched";
                          });
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(uint16_t(word), 0xFFFD);
    EXPECT_EQ(lng, 0x12345678u);
    EXPECT_EQ(single, 1.5f);
    EXPECT_EQ(dbl, -2.25);
    EXPECT_EQ(r, 10 + 2 + 1);
    EXPECT_TRUE(Reports().empty());
  });
}

// The program controls SP, the count and the addresses: a parameter that
// leaves the stack, a number past the count and a block past the stack's
// end are violations. An integer in the stack's last word is legal.
TEST(RuntimeBuiltins, HostileParameterBlocksEndTheRunWithError1) {
  struct Case {
    const char* name;
    const char* program;
    int16_t n;
    bool fatal;
  };
  const Case cases[] = {
      {"address in the last word", "movi r0, 2046\nbuiltin 290, r0\nend\n", 0, false},
      {"address past the last word", "movi r0, 2047\nbuiltin 290, r0\nend\n", 0, true},
      {"address past the stack", "movi r0, 0xFFFE\nbuiltin 290, r0\nend\n", 0, true},
      {"number above the count", "movi r0, 1000\nbuiltin 290, r0\nend\n", 2, true},
      {"function result at the count", "movi r0, 1000\nbuiltinf 290, r0\nend\n", 0, false},
      {"number below -1", "movi r0, 1000\nbuiltin 290, r0\nend\n", -2, true},
      {"block past the stack's end", "movi sp, 2046\nbcall 290\nend\n", 0, true},
      {"count past the stack's end", "movi sp, 2048\nbcall 290\nend\n", -1, true},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      bool returned = false;
      RunScript(k.program, [&](RunContext* c, WORD) {
        GetArgWord(c, k.n);
        returned = true;
      });
      EXPECT_EQ(returned, !k.fatal);
      EXPECT_EQ(FirstReport(), k.fatal ? kFatal : "");
    }
  });
}

// Slots 0-4 remember what LockArgString locked; other numbers are refused
// by UnlockArgString, and a lock above 4 takes no slot.
TEST(RuntimeBuiltins, LockSlotsUnlockByNumber) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    RunScript(R"(
  prologue 12
  lea r0, -4
  lea r1, -6
  lea r2, -8
  lea r3, -10
  lea r4, -12
  lea r5, -14
  builtin 290, r0, r1, r2, r3, r4, r5
  epilogue
)",
              [&](RunContext* c, WORD) {
                WORD h[6];
                for (int16_t n = 0; n < 6; ++n) {
                  h[n] = NewStringOrFail(c, "text");
                  SetArgString(c, n, h[n]);
                  EXPECT_STREQ(LockArgString(c, n), "text");
                  EXPECT_EQ(LockCount(c, h[n]), 1);
                }
                UnlockArgString(5);
                UnlockArgString(-1);
                EXPECT_EQ(LockCount(c, h[5]), 1) << "no slot 5";
                UnlockArgString(4);
                UnlockArgStrings(3, 0, 2, 3);
                for (int n : {0, 2, 3, 4}) EXPECT_EQ(LockCount(c, h[n]), 0) << n;
                EXPECT_EQ(LockCount(c, h[1]), 1);
                UnlockArgString(1);
                UnlockArgString(1);
                EXPECT_EQ(LockCount(c, h[1]), 0) << "a slot unlocks once";
                // Strings that need no unlock: the empty string and constants.
                SetArgString(c, 0, 0);
                EXPECT_STREQ(LockArgString(c, 0), "");
                UnlockArgString(0);
                UnlockStringValue(c, h[5]);
              });
    EXPECT_TRUE(Reports().empty());
  });
}

// A built-in that starts a nested run: the nested run's unlocks act on its
// own slots, never on the locks of the run it interrupted.
TEST(RuntimeBuiltins, NestedRunKeepsTheOuterRunsLocks) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    const char program[] = "prologue 2\nlea r0, -4\nbuiltin 290, r0\nepilogue\n";
    int depth = 0;
    uint16_t outerAfterNested = 0, outerAfterUnlock = 0, innerAfterUnlock = 9;
    std::function<void(RunContext*, WORD)> host = [&](RunContext* c, WORD) {
      WORD h = NewStringOrFail(c, "outer");
      SetArgString(c, 0, h);
      LockArgString(c, 0);
      if (depth++ == 0) {
        ScriptRun nested(program);
        nested.block.idRun = 2;
        nested.block.lpfnBuiltin = Host;
        EXPECT_EQ(nested.Execute(), 0);
        outerAfterNested = LockCount(c, h);
        UnlockArgString(0);
        outerAfterUnlock = LockCount(c, h);
      } else {
        UnlockArgString(0);
        innerAfterUnlock = LockCount(c, h);
        UnlockArgString(0);
      }
    };
    RunScript(program, host);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(innerAfterUnlock, 0);
    EXPECT_EQ(outerAfterNested, 1);
    EXPECT_EQ(outerAfterUnlock, 0);
    EXPECT_TRUE(Reports().empty());
    // Outside any run there is nothing to unlock.
    UnlockArgString(0);
  });
}

}  // namespace
