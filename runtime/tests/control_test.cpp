// Control flow: jumps on true and false, calls and frames with the stack
// reserve, GOSUB and RETURN, and the return to address 0 that ends a run.
#include <cstring>
#include <string>

#include "run_fixture.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
void Capture(RunContext* c, WORD, void*) { std::memcpy(g_image, c->image, sizeof(g_image)); }
uint16_t Reg(uint16_t off) {
  uint16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}

std::vector<std::string> Texts() {
  std::vector<std::string> t;
  for (const Report& r : Reports()) t.push_back(r.text);
  return t;
}
using Texts_ = std::vector<std::string>;

TEST(RuntimeControl, ConditionalJumpsTable) {
  struct Case {
    const char* op;
    int value;
    bool jumps;
  };
  const Case cases[] = {{"jz", 0, true},   {"jz", -1, false}, {"jz", 1, false},
                        {"jnz", 0, false}, {"jnz", -1, true}, {"jnz", 5, true}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.op << " on " << k.value);
      ScriptRun run("movi r0, " + std::to_string(k.value) + "\n" + k.op +
                    " r0, taken\nmovi result, 1\nend\ntaken: movi result, 2\nend\n");
      EXPECT_EQ(run.Execute(), k.jumps ? 2 : 1);
    }
  });
}

TEST(RuntimeControl, CallsReturnThroughFramesAndTheFinalReturnEnds) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // main calls f with one argument by reference; f doubles it; the
    // entry's own return pops the 0 that EXECUTE pushed.
    ScriptRun run(R"(
main: prologue 2
  stfi -4, 21
  lea r0, -4
  push r0
  call f
  addi sp, 2
  ldf result, -4
  epilogue
f: prologue
  ldf r0, 4
  ldx r1, r0
  add r1, r1
  stx r0, r1
  epilogue
)");
    EXPECT_EQ(run.Execute(), 42);
    EXPECT_TRUE(Reports().empty());
  });
}

TEST(RuntimeControl, FrameEnterKeepsTheReserve) {
  struct Case {
    int sp;
    bool overflow;
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (Case k : {Case{130, false}, Case{129, true}, Case{128, true}, Case{0, true}}) {
      SCOPED_TRACE(k.sp);
      Reports().clear();
      ScriptRun run("movi sp, " + std::to_string(k.sp) + "\nenter r10\nbcall 290\nend\n");
      run.block.lpfnBuiltin = Capture;
      int16_t r = run.Execute();
      if (k.overflow) {
        EXPECT_EQ(r, 2);
        EXPECT_EQ(Texts(), Texts_{"Error 11 in line 2: Stack overflow"});
      } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Reg(RSP), 128);
        EXPECT_EQ(Reg(R10), 128);
      }
    }
  });
}

// r1 = r1 * 10 + digit records the order in which the pieces ran.
TEST(RuntimeControl, GosubTwiceReturnsInReverseAndAThirdReturnRaises9) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(R"(
  prologue
  gosub outer
  movi r2, 10
  mul r1, r2
  addi r1, 3
  bcall 290
  retsub
outer: gosub inner
  movi r2, 10
  mul r1, r2
  addi r1, 1
  retsub
inner: movi r2, 10
  mul r1, r2
  addi r1, 2
  retsub
)");
    run.block.lpfnBuiltin = Capture;
    EXPECT_EQ(run.Execute(), 8) << "the report's line";
    EXPECT_EQ(Texts(), Texts_{"Error 9 in line 8: Return without gosub"});
    EXPECT_EQ(Reg(R1), 213);
  });
}

TEST(RuntimeControl, GosubCounterIsPerFrame) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // A RETURN inside a procedure cannot return to its caller's GOSUB.
    ScriptRun run(R"(
  prologue
  gosub sub
  end
sub: call proc
  retsub
proc: prologue
  retsub
  epilogue
)");
    EXPECT_EQ(run.Execute(), 8);
    EXPECT_EQ(Texts(), Texts_{"Error 9 in line 8: Return without gosub"});
  });
}

// Locals that fit the reserve meet the frame test (11); locals larger than
// the reserve would leave the stack block, which ends the run as a
// violation (1, 1) instead of writing outside it.
TEST(RuntimeControl, DeepRecursionWithLargeLocalsOverflowsCleanly) {
  struct Case {
    int locals;
    const char* report;
  };
  const Case cases[] = {{100, "Error 11 in line 3: Stack overflow"},
                        {300, "Error 1 in line 3: A FATAL internal error has occurred"}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.locals);
      Reports().clear();
      ScriptRun run("call f\nend\nf: prologue " + std::to_string(k.locals) +
                    "\ncall f\nepilogue\n");
      EXPECT_EQ(run.Execute(), 3);
      EXPECT_EQ(Texts(), Texts_{k.report});
    }
  });
}

// 300 nested procedures grow the ON ERROR stack past its first 512 bytes;
// after they return, the entry procedure's own handler is still in place.
TEST(RuntimeControl, DeepCallsGrowAndShrinkTheOnErrorStack) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(R"(
  prologue
  onerr mh
  movi r0, 300
  call f
  movi r2, 32767
  add r2, r2
  end
mh: mov result, r1
  end
f: prologue
  onerr off
  subi r0, 1
  jz r0, base
  call f
base: addi r1, 1
  epilogue
)");
    EXPECT_EQ(run.Execute(), 300);
    EXPECT_TRUE(Reports().empty());
  });
}

TEST(RuntimeControl, EndAndTheResultRegister) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("end\nmovi result, 9\n");
    EXPECT_EQ(run.Execute(), 0) << "END returns before reading further code";
    ScriptRun second("movi result, -5\nret\n");
    EXPECT_EQ(second.Execute(), -5) << "a return to 0 ends with the current result";
  });
}

}  // namespace
