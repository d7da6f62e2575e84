// Errors and trapping: reports, ON ERROR handlers, the three forms of
// RESUME, errors inside handlers, untrappable errors, deferred errors from
// the stop flag, and errors raised by host built-ins (the unwind crosses the
// host's frame).
#include <cstring>

#include "run_fixture.h"
#include "win16/dialog_template.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
uint16_t Reg(uint16_t off) {
  uint16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}

// Host built-ins: 290 captures the registers, 291 raises (p0, p1) through
// the runtime, 292 sets the stop flag to p0, 293 counts its calls in r10,
// 294 raises (201, 201), 295 runs a dialog (owned by g_owner) whose button
// raises (201, 201) from inside the dialog's modal loop.
// The parameters are immediates of the `builtin` macro.
uint16_t Param(RunContext* c, int n) {
  uint16_t at = uint16_t(CtxWord(c, RSP) + 2 + 2 * n);
  return uint16_t(c->stack[at] | c->stack[at + 1] << 8);
}

RunContext* g_raiseContext = nullptr;
HWND g_owner = 0, g_dialog = 0;

BOOL RaisingDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    g_dialog = dlg;
    return TRUE;
  }
  if (msg == WM_COMMAND && wParam == 100) RaiseRuntimeError(g_raiseContext, 201, 201);
  return FALSE;
}

void RunRaisingDialog(RunContext* c) {
  g_raiseContext = c;
  win16::DialogTemplateBuilder t(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 100, 40, "Raiser");
  t.Item(30, 20, 40, 14, 100, BS_DEFPUSHBUTTON | WS_TABSTOP, win16::kDlgButton, "Go");
  DialogBoxIndirectParam(HINSTANCE(GetWindowWord(g_owner, GWW_HINSTANCE)),
                         static_cast<const void*>(t.Data()), g_owner, RaisingDialogProc, 0);
}

void Host(RunContext* c, WORD number, void*) {
  switch (number) {
    case 290:
      std::memcpy(g_image, c->image, sizeof(g_image));
      break;
    case 291:
      RaiseRuntimeError(c, int16_t(Param(c, 0)), int16_t(Param(c, 1)));
    case 292:
      SetCtxWord(c, kCtxStopFlag, Param(c, 0));
      break;
    case 293:
      SetCtxWord(c, R10, uint16_t(CtxWord(c, R10) + 1));
      break;
    case 294:
      RaiseRuntimeError(c, 201, 201);
    case 295:
      RunRaisingDialog(c);
      break;
    default:
      break;
  }
}

int16_t Execute(ScriptRun& run) {
  run.block.lpfnBuiltin = Host;
  std::memset(g_image, 0, sizeof(g_image));
  Reports().clear();
  return run.Execute();
}
int16_t Execute(const std::string& text) {
  ScriptRun run(text);
  return Execute(run);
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
      EXPECT_EQ(Execute("prologue\n.line 12\nbuiltin 291, " + std::to_string(k.value) + ", " +
                        std::to_string(k.code) + "\n.line 13\nepilogue\n"),
                12);
      EXPECT_EQ(Texts(), Texts_{k.text});
    }
  });
}

TEST(RuntimeErrors, HandlerRunsAndASecondErrorInItIsReported) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute(R"(
  prologue
  onerr h
  builtin 291, 201, 201
  epilogue
h: bcall 290
  builtin 291, 200, 200
  resume next
)"),
              7);
    EXPECT_EQ(Reg(kCtxErrValue), 201) << "the handler reads the error";
    EXPECT_EQ(Texts(), Texts_{"Error 200 in line 7: Divide by zero"});
  });
}

TEST(RuntimeErrors, UntrappableErrorsIgnoreTheHandler) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute(R"(
  prologue
  onerr h
  builtin 291, 301, 1
  epilogue
h: movi result, 77
  end
)"),
              4);
    EXPECT_EQ(Texts(), Texts_{"Error 301 in line 4: Out of memory"});
  });
}

// RESUME retry re-runs the failing line from its start; RESUME NEXT
// continues after it; RESUME label continues at the label. r10 counts how
// often the failing line started.
TEST(RuntimeErrors, ResumeInItsThreeForms) {
  struct Case {
    const char* resume;
    int runsOfTheLine;
    int result;
  };
  const Case cases[] = {{"retry", 2, 6}, {"next", 1, 6}, {"there", 1, 9}};
  RuntimeSession rs;
  rs.InTask(
      [&](HINSTANCE) {
        for (const Case& k : cases) {
          SCOPED_TRACE(k.resume);
          // Line 6 fails the first time only.
          EXPECT_EQ(Execute(std::string(R"(
  prologue
  onerr h
  movi r3, 0
.line 6
  bcall 293
  jnz r3, ok
  movi r3, 1
  builtin 291, 201, 201
ok:
.line 7
  movi result, 6
  bcall 290
  end
.line 8
h: resume )") + k.resume + R"(
.line 9
there: movi result, 9
  bcall 290
  end
)"),
                    k.result);
          EXPECT_TRUE(Reports().empty());
          EXPECT_EQ(Reg(R10), k.runsOfTheLine);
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
    const char* resume;
    int16_t result;
    Texts_ texts;
  };
  const Case cases[] = {{"retry", 0, {}}, {"next", 6, {"Error 4 in line 6: Resume with no error"}}};
  RuntimeSession rs;
  rs.InTask(
      [&](HINSTANCE) {
        for (const Case& k : cases) {
          SCOPED_TRACE(k.resume);
          EXPECT_EQ(Execute(std::string(R"(
  prologue
  onerr h
  jmp last
h: movi r3, 1
  resume )") + k.resume + R"(
.line 7
last: jnz r3, done
  builtin 291, 201, 201
done: end
)"),
                    k.result);
          EXPECT_EQ(Texts(), k.texts);
        }
      });
}

TEST(RuntimeErrors, ResumeNextOnTheLastLineIsReported) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute("prologue\nonerr next\nbuiltin 291, 201, 201\n"), 3);
    EXPECT_EQ(Texts(), Texts_{"Error 201 in line 3: Overflow"});
  });
}

TEST(RuntimeErrors, ResumeWithoutAnErrorCannotBeTrapped) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute("prologue\nonerr h\nresume next\nh: movi result, 77\nend\n"), 3);
    EXPECT_EQ(Texts(), Texts_{"Error 4 in line 3: Resume with no error"});
  });
}

// A failing built-in's statement completes (its parameters are popped) and
// the conditional jump after it does not carry the error away: the
// handler runs.
TEST(RuntimeErrors, FailingBuiltinFollowedByAConditionalJumpReachesItsHandler) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute(R"(
  prologue
  onerr h
  movi r4, 0
.line 5
  builtin 291, 201, 201
  jz r4, away
.line 6
  movi result, 3
  end
away: movi result, 4
  end
h: bcall 290
  movi result, 5
  end
)"),
              5);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Reg(kCtxErrValue), 201);
    // The statement's parameter block was removed before the handler ran.
    EXPECT_EQ(Reg(RSP), Reg(RFP) - 2);
  });
}

// A failing built-in that is the last instruction of the code block: its
// statement ends there and its own error is reported.
TEST(RuntimeErrors, FailingBuiltinAtTheEndOfTheCode) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("penter\nmovi r0, 1\nbcall 294\n");
    ASSERT_EQ(run.image.code.size() % 16, 0u) << "no slack after the call";
    EXPECT_EQ(Execute(run), 3);
    EXPECT_EQ(Texts(), Texts_{"Error 201 in line 3: Overflow"});
  });
}

TEST(RuntimeErrors, LoopUnderResumeNextEndsCleanly) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // Five rounds, each with a failing built-in on its own line.
    EXPECT_EQ(Execute(R"(
  prologue
  onerr next
  movi r3, 5
loop: bcall 293
  builtin 291, 201, 201
  subi r3, 1
  jnz r3, loop
  mov result, r10
  epilogue
)"),
              5);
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
      EXPECT_EQ(Execute("prologue\nonerr h\nbuiltin 292, " + std::to_string(k.flag) +
                        "\nmovi result, 3\nend\nh: mov result, errval\nend\n"),
                k.result);
      EXPECT_TRUE(Reports().empty());
    }
  });
}

// A dialog procedure raising inside a host built-in: the unwind leaves the
// dialog's modal loop, the script's handler runs, and the dialog's owner is
// enabled again with the dialog gone.
TEST(RuntimeErrors, ADialogThatRaisesInAHostBuiltinReachesTheScriptsHandler) {
  RuntimeSession rs;
  Session::Rule press;
  press.caption = "Raiser";
  press.actions = {{Session::Action::Type::Press, 100}};
  rs.s.AddRule(press);
  rs.InTask([&](HINSTANCE hi) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = hi;
    wc.lpszClassName = "RaiseOwner";
    ASSERT_NE(RegisterClass(&wc), 0);
    g_owner = CreateWindow("RaiseOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           0, 0, hi, nullptr);
    ASSERT_NE(g_owner, 0);
    EXPECT_EQ(
        Execute("prologue\nonerr h\nbcall 295\nmovi result, 3\nend\nh: movi result, 5\nend\n"), 5);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(IsWindowEnabled(g_owner));
    EXPECT_NE(g_dialog, 0);
    EXPECT_FALSE(IsWindow(g_dialog));
    DestroyWindow(g_owner);
  });
  ASSERT_EQ(rs.s.ModalsSeen().size(), 1u);
  EXPECT_TRUE(rs.s.ModalsSeen()[0].answered);
}

TEST(RuntimeErrors, RuntimeBuiltinsRaiseATrappableError) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(Execute("bcall 17\n"), 1);
    EXPECT_EQ(Texts(), Texts_{"Error 349 in line 1: Unable to complete operation"});
  });
}

}  // namespace

namespace {

int16_t Raised(const std::function<void()>& f, int16_t* code) {
  try {
    f();
  } catch (const win16::RuntimeUnwind& u) {
    *code = u.code;
    return u.error;
  }
  return 0;
}

TEST(RuntimeErrors, MathAndDosErrorsMapToRuntimeErrors) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    RunContext c;
    int16_t code = 0;
    // Only the first floating-point error of a statement is kept.
    MATHERROR(0x84);
    MATHERROR(0x83);
    EXPECT_EQ(Raised([&] { CheckPendingMathError(&c); }, &code), 201);
    EXPECT_EQ(code, 201);
    EXPECT_EQ(Raised([&] { CheckPendingMathError(&c); }, &code), 0) << "the word was cleared";
    MATHERROR(0x83);
    EXPECT_EQ(Raised([&] { CheckPendingMathError(&c); }, &code), 200);
    MATHERROR(0x81);
    EXPECT_EQ(Raised([&] { CheckPendingMathError(&c); }, &code), 354);

    EXPECT_NE(DosChangeDirectory("C:\\NOPE"), 0);
    EXPECT_EQ(Raised([&] { MapDosError(&c, 313); }, &code), 313);
    EXPECT_EQ(code, 313);
    EXPECT_EQ(Raised([&] { MapDosError(&c, 0); }, &code), 349);
  });
}

}  // namespace
