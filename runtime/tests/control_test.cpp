// Control flow: jumps on true and false, calls and frames with the stack
// reserve, GOSUB and RETURN, and the return to address 0 that ends a run.
#include <cstring>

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

// R2 = R2 * 10 + digit: the order in which pieces of code ran.
void Mark(Program& p, int digit) {
  p.Op(kMovI, {R4, 10}).Op(kMul, {R2, R4}).Op(kAddI, {R2, digit});
}

TEST(RuntimeControl, ConditionalJumpsTable) {
  struct Case {
    uint16_t op;
    int16_t value;
    bool jumps;
  };
  const Case cases[] = {{kJz, 0, true},   {kJz, -1, false}, {kJz, 1, false},
                        {kJnz, 0, false}, {kJnz, -1, true}, {kJnz, 5, true}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.op << " on " << k.value);
      Program p;
      p.Label("main").Line(1).Op(kMovI, {R0, k.value}).Op(k.op, {R0, "@taken"});
      p.Op(kMovI, {RRESULT, 1}).Op(kEnd);
      p.Label("taken").Op(kMovI, {RRESULT, 2}).Op(kEnd);
      p.Entry(0, "main");
      ScriptRun run(p);
      EXPECT_EQ(run.Execute(), k.jumps ? 2 : 1);
    }
  });
}

TEST(RuntimeControl, CallsReturnThroughFramesAndTheFinalReturnEnds) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // main calls f with one argument by reference; f doubles it; the
    // entry's own return pops the 0 that EXECUTE pushed.
    Program p;
    p.Label("main").Line(1).Enter(4);
    p.Op(kStLocalI, {-4, 21});
    p.Op(kLocalAddr, {R0, -4}).Op(kPush, {R0}).Op(kCall, {"@f"}).Op(kAddI, {RSP, 2});
    p.Op(kLdLocal, {RRESULT, -4});
    p.Line(2).Leave();
    p.Label("f").Line(3).Enter();
    p.Op(kLdLocal, {R0, 4}).Op(kLoad, {R2, R0}).Op(kAdd, {R2, R2}).Op(kStore, {R0, R2});
    p.Line(4).Leave();
    p.Entry(0, "main");
    ScriptRun run(p);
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
      Program p;
      p.Label("main").Line(1).Op(kMovI, {RSP, k.sp});
      p.Line(2).Op(kFrameEnter, {R20}).Op(kBuiltin, {290}).Op(kEnd);
      p.Entry(0, "main");
      ScriptRun run(p);
      run.block.lpfnBuiltin = Capture;
      int16_t r = run.Execute();
      if (k.overflow) {
        EXPECT_EQ(r, 2);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0].text, "Error 11 in line 2: Stack overflow");
      } else {
        EXPECT_EQ(r, 0);
        EXPECT_EQ(Reg(RSP), 128);
        EXPECT_EQ(Reg(R20), 128);
      }
    }
  });
}

TEST(RuntimeControl, GosubTwiceReturnsInReverseAndAThirdReturnRaises9) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kMovI, {R2, 0});
    p.Line(2).Op(kGosub, {"@outer"});
    Mark(p, 3);
    p.Op(kBuiltin, {290});
    p.Line(3).Op(kGosubRet);
    p.Line(4).Leave();
    p.Label("outer").Line(5).Op(kGosub, {"@inner"});
    Mark(p, 1);
    p.Op(kGosubRet);
    p.Label("inner").Line(6);
    Mark(p, 2);
    p.Op(kGosubRet);
    p.Entry(0, "main");
    ScriptRun run(p);
    run.block.lpfnBuiltin = Capture;
    EXPECT_EQ(run.Execute(), 3) << "the report's line";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Error 9 in line 3: Return without gosub");
    EXPECT_EQ(Reg(R2), 213);
  });
}

TEST(RuntimeControl, GosubCounterIsPerFrame) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // A RETURN inside a procedure cannot return to its caller's GOSUB.
    Program p;
    p.Label("main").Line(1).Enter().Op(kGosub, {"@sub"}).Op(kEnd);
    p.Label("sub").Line(2).Op(kCall, {"@proc"}).Op(kGosubRet);
    p.Label("proc").Line(3).Enter().Op(kGosubRet);
    p.Line(4).Leave();
    p.Entry(0, "main");
    ScriptRun run(p);
    EXPECT_EQ(run.Execute(), 3);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "Error 9 in line 3: Return without gosub");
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
  const Case cases[] = {{100, "Error 11 in line 2: Stack overflow"},
                        {300, "Error 1 in line 2: A FATAL internal error has occurred"}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.locals);
      Reports().clear();
      Program p;
      p.Label("main").Line(1).Op(kCall, {"@f"}).Op(kEnd);
      p.Label("f").Line(2).Enter(k.locals).Op(kCall, {"@f"});
      p.Line(3).Leave();
      p.Entry(0, "main");
      ScriptRun run(p);
      EXPECT_EQ(run.Execute(), 2);
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0].text, k.report);
    }
  });
}

TEST(RuntimeControl, EndAndTheResultRegister) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Op(kEnd).Op(kMovI, {RRESULT, 9});
    p.Entry(0, "main");
    ScriptRun run(p);
    EXPECT_EQ(run.Execute(), 0) << "END returns before reading further code";

    Program q;
    q.Label("main").Line(1).Op(kMovI, {RRESULT, -5}).Op(kRet);
    q.Entry(0, "main");
    ScriptRun second(q);
    EXPECT_EQ(second.Execute(), -5) << "a return to 0 ends with the current result";
  });
}

}  // namespace
