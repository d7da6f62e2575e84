// Errors and trapping: reports, ON ERROR handlers, the three forms of
// RESUME, errors inside handlers, untrappable errors, deferred errors from
// the stop flag, and errors raised by host built-ins (the unwind crosses the
// host's frame).
#include <cstring>

#include "run_fixture.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
uint16_t Reg(uint16_t off) {
  uint16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}

// Host built-ins: 290 captures the registers, 291 raises (R0, R2) through
// the runtime, 292 sets the stop flag to R0, 293 counts its calls in R20.
void Host(RunContext* c, WORD number, void*) {
  switch (number) {
    case 290:
      std::memcpy(g_image, c->image, sizeof(g_image));
      break;
    case 291:
      RaiseRuntimeError(c, int16_t(CtxWord(c, R0)), int16_t(CtxWord(c, R2)));
    case 292:
      SetCtxWord(c, kCtxStopFlag, CtxWord(c, R0));
      break;
    case 293:
      SetCtxWord(c, R20, uint16_t(CtxWord(c, R20) + 1));
      break;
    default:
      break;
  }
}

// Raises (value, code) through the host built-in.
void Raise(Program& p, int value, int code) {
  p.Op(kMovI, {R0, value}).Op(kMovI, {R2, code}).Op(kBuiltin, {291});
}

int16_t Execute(Program& p) {
  p.Entry(0, "main");
  ScriptRun run(p);
  run.block.lpfnBuiltin = Host;
  std::memset(g_image, 0, sizeof(g_image));
  Reports().clear();
  return run.Execute();
}

using Texts_ = std::vector<std::string>;

Texts_ Texts() {
  std::vector<std::string> t;
  for (const Report& r : Reports()) t.push_back(r.text);
  return t;
}

TEST(RuntimeErrors, UnhandledErrorsAreReportedWithTheirLine) {
  struct Case {
    int value;
    int code;
    const char* text;
  };
  const Case cases[] = {
      {201, 201, "Error 201 in line 12: Overflow"},
      {306, 306, "Error 306 in line 12: Unknown or user error code"},
      {0, 5, "Error 8 in line 12: Unknown or user error code"},
      {301, 1, "Error 301 in line 12: Out of memory"},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      Program p;
      p.Label("main").Line(1).Enter();
      for (int line = 2; line < 12; ++line) p.EmptyLine(line);
      p.Line(12);
      Raise(p, k.value, k.code);
      p.Line(13).Leave();
      EXPECT_EQ(Execute(p), 12);
      EXPECT_EQ(Texts(), Texts_{k.text});
    }
  });
}

TEST(RuntimeErrors, HandlerRunsAndASecondErrorInItIsReported) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {"@h"});
    p.Line(2);
    Raise(p, 201, 201);
    p.Line(3).Leave();
    p.Label("h").Line(4).Op(kBuiltin, {290});
    p.Line(5);
    Raise(p, 200, 200);
    p.Line(6).Op(kResume, {1});
    EXPECT_EQ(Execute(p), 5);
    EXPECT_EQ(Reg(kCtxErrValue), 201) << "the handler reads the error";
    EXPECT_EQ(Texts(), Texts_{"Error 200 in line 5: Divide by zero"});
  });
}

TEST(RuntimeErrors, UntrappableErrorsIgnoreTheHandler) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {"@h"});
    p.Line(2);
    Raise(p, 301, 1);
    p.Line(3).Leave();
    p.Label("h").Line(4).Op(kMovI, {RRESULT, 77}).Op(kEnd);
    EXPECT_EQ(Execute(p), 2);
    EXPECT_EQ(Texts(), Texts_{"Error 301 in line 2: Out of memory"});
  });
}

// RESUME 0 re-runs the failing line from its start; RESUME 1 continues
// after it; RESUME label continues at the label. R20 counts how often line
// 5's first instruction ran.
TEST(RuntimeErrors, ResumeInItsThreeForms) {
  struct Case {
    int resume;
    int runsOfLine5;
    int result;
  };
  const Case cases[] = {{0, 2, 6}, {1, 1, 6}, {-1, 1, 9}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.resume);
      Program p;
      p.Label("main").Line(1).Enter().Op(kOnError, {"@h"}).Op(kMovI, {R6, 0});
      p.EmptyLine(2).EmptyLine(3).EmptyLine(4);
      // Line 5 fails the first time only.
      p.Line(5).Op(kBuiltin, {293}).Op(kJnz, {R6, "@ok"}).Op(kMovI, {R6, 1});
      Raise(p, 201, 201);
      p.Label("ok");
      p.Line(6).Op(kMovI, {RRESULT, 6}).Op(kBuiltin, {290}).Op(kEnd);
      p.Label("h").Line(7).Op(kResume, {k.resume < 0 ? Operand("@there") : Operand(k.resume)});
      p.Label("there").Line(8).Op(kMovI, {RRESULT, 9}).Op(kBuiltin, {290}).Op(kEnd);
      EXPECT_EQ(Execute(p), k.result);
      EXPECT_TRUE(Reports().empty());
      EXPECT_EQ(Reg(R20), k.runsOfLine5);
      EXPECT_EQ(Reg(kCtxErrValue), 0) << "RESUME clears the error";
      EXPECT_EQ(Reg(kCtxErrCode), 0);
    }
  });
}

// On the last line that has code, RESUME retries the line (here it fails
// once), while RESUME NEXT has no line to go to and raises (4, 1) at the
// RESUME itself.
TEST(RuntimeErrors, ResumeOnTheLastLine) {
  struct Case {
    int resume;
    int16_t result;
    Texts_ texts;
  };
  const Case cases[] = {{0, 0, {}}, {1, 2, {"Error 4 in line 2: Resume with no error"}}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.resume);
      Program p;
      p.Label("main").Line(1).Enter().Op(kOnError, {"@h"}).Op(kJmp, {"@last"});
      p.Label("h").Line(2).Op(kMovI, {R6, 1}).Op(kResume, {k.resume});
      p.Label("last").Line(3).Op(kJnz, {R6, "@done"});
      Raise(p, 201, 201);
      p.Label("done").Op(kEnd);
      EXPECT_EQ(Execute(p), k.result);
      EXPECT_EQ(Texts(), k.texts);
    }
  });
}

TEST(RuntimeErrors, ResumeNextOnTheLastLineIsReported) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {2});
    p.Line(2);
    Raise(p, 201, 201);
    EXPECT_EQ(Execute(p), 2);
    EXPECT_EQ(Texts(), Texts_{"Error 201 in line 2: Overflow"});
  });
}

TEST(RuntimeErrors, ResumeWithoutAnErrorCannotBeTrapped) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {"@h"});
    p.Line(2).Op(kResume, {1});
    p.Label("h").Line(3).Op(kMovI, {RRESULT, 77}).Op(kEnd);
    EXPECT_EQ(Execute(p), 2);
    EXPECT_EQ(Texts(), Texts_{"Error 4 in line 2: Resume with no error"});
  });
}

// A failing built-in's statement completes (its parameters are popped) and
// the conditional jump after it does not carry the error away: the
// handler runs.
TEST(RuntimeErrors, FailingBuiltinFollowedByAConditionalJumpReachesItsHandler) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {"@h"}).Op(kMovI, {R8, 0});
    p.Line(2).Op(kPushI, {0}).Op(kMovI, {R0, 201}).Op(kMovI, {R2, 201});
    p.Op(kBuiltin, {291}).Op(kAddI, {RSP, 2}).Op(kJz, {R8, "@away"});
    p.Line(3).Op(kMovI, {RRESULT, 3}).Op(kEnd);
    p.Label("away").Line(4).Op(kMovI, {RRESULT, 4}).Op(kEnd);
    p.Label("h").Line(5).Op(kBuiltin, {290}).Op(kMovI, {RRESULT, 5}).Op(kEnd);
    EXPECT_EQ(Execute(p), 5);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Reg(kCtxErrValue), 201);
    // The push of the statement was undone before the handler ran: SP is
    // back where the frame left it.
    EXPECT_EQ(Reg(RSP), Reg(RFP) - 2);
  });
}

TEST(RuntimeErrors, LoopUnderResumeNextEndsCleanly) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // Five rounds, each with a failing built-in on its own line.
    Program p;
    p.Label("main").Line(1).Enter().Op(kOnError, {2}).Op(kMovI, {R6, 5});
    p.Label("loop").Line(2).Op(kBuiltin, {293});
    p.Line(3);
    Raise(p, 201, 201);
    p.Line(4).Op(kSubI, {R6, 1}).Op(kJnz, {R6, "@loop"});
    p.Line(5).Op(kMov, {RRESULT, R20});
    p.Line(6).Leave();
    EXPECT_EQ(Execute(p), 5);
    EXPECT_TRUE(Reports().empty());
  });
}

TEST(RuntimeErrors, StopFlagRaisesBeforeTheNextInstruction) {
  struct Case {
    int flag;
    int16_t result;
  };
  // 343 is trappable and reaches the handler; 2 without a debugger is
  // cleared and the run goes on; 1 ends the run.
  const Case cases[] = {{343, 343}, {2, 3}, {1, 0}};
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.flag);
      Program p;
      p.Label("main").Line(1).Enter().Op(kOnError, {"@h"});
      p.Line(2).Op(kMovI, {R0, k.flag}).Op(kBuiltin, {292});
      p.Line(3).Op(kMovI, {RRESULT, 3}).Op(kEnd);
      p.Label("h").Line(4).Op(kMov, {RRESULT, kCtxErrValue}).Op(kEnd);
      EXPECT_EQ(Execute(p), k.result);
      EXPECT_TRUE(Reports().empty());
    }
  });
}

TEST(RuntimeErrors, RuntimeBuiltinsRaiseATrappableError) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Program p;
    p.Label("main").Line(1).Op(kBuiltin, {17});
    EXPECT_EQ(Execute(p), 1);
    EXPECT_EQ(Texts(), Texts_{"Error 349 in line 1: Unable to complete operation"});
  });
}

}  // namespace
