// Moves and integer arithmetic at their edge values: overflow and divide
// errors, power with 0 and negative counts, and what each leaves behind.
#include <cstring>
#include <string>

#include "run_fixture.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
void Capture(RunContext* c, WORD, void*) { std::memcpy(g_image, c->image, sizeof(g_image)); }

int16_t Reg16(uint16_t off) {
  int16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}
int32_t Reg32(uint16_t off) {
  int32_t v;
  std::memcpy(&v, g_image + off, 4);
  return v;
}

struct Case {
  const char* name;
  const char* op;
  int64_t a;
  int64_t b;
  int64_t expected;  // the result in r0 (or the pair r0, r1), when no error
  int error;         // 0, 200 or 201
  int64_t left;      // what r0 holds after the error (add and subtract store first)
};

bool Wide(const Case& k) { return k.op[std::strlen(k.op) - 1] == 'l'; }

std::string Loads(const Case& k) {
  std::string mov = Wide(k) ? "movli" : "movi";
  return mov + " r0, " + std::to_string(k.a) + "\n" + mov + " r2, " + std::to_string(k.b) + "\n";
}

const Case kCases[] = {
    {"32767 + 1", "add", 32767, 1, 0, 201, -32768},
    {"-32768 - 1", "sub", -32768, 1, 0, 201, 32767},
    {"256 * 128", "mul", 256, 128, 0, 201, 256},
    {"-256 * 128", "mul", -256, 128, -32768, 0, 0},
    {"7 / -2", "div", 7, -2, -3, 0, 0},
    {"1 / 0", "div", 1, 0, 0, 200, 1},
    {"-32768 / -1", "div", -32768, -1, -32768, 0, 0},
    {"-7 mod 2", "mod", -7, 2, -1, 0, 0},
    {"-32768 mod -1", "mod", -32768, -1, 0, 0, 0},
    {"5 mod 0", "mod", 5, 0, 0, 200, 5},
    {"0 ^ 0", "pow", 0, 0, 1, 0, 0},
    {"3 ^ -1", "pow", 3, -1, 0, 201, 3},
    {"1 ^ -1", "pow", 1, -1, 1, 0, 0},
    {"-1 ^ -1", "pow", -1, -1, -1, 0, 0},
    {"-1 ^ -2", "pow", -1, -2, 1, 0, 0},
    {"0 ^ -1", "pow", 0, -1, 0, 0, 0},
    {"2 ^ 15", "pow", 2, 15, 0, 201, 2},
    {"-2 ^ 15", "pow", -2, 15, -32768, 0, 0},
    {"-65536 * 32768", "mull", -65536, 32768, 0, 201, -65536},
    {"65535 * 32768", "mull", 65535, 32768, 2147450880, 0, 0},
    {"-2147483648 / -1", "divl", INT32_MIN, -1, INT32_MIN, 0, 0},
    {"-2147483648 mod -1", "modl", INT32_MIN, -1, 0, 0, 0},
    {"long / 0", "divl", 9, 0, 0, 200, 9},
    {"2147483647 + 1", "addl", INT32_MAX, 1, 0, 201, INT32_MIN},
    {"-2147483648 - 1", "subl", INT32_MIN, 1, 0, 201, INT32_MAX},
    {"-1 ^ -1 (long)", "powl", -1, -1, -1, 0, 0},
    {"1 ^ -1 (long)", "powl", 1, -1, 1, 0, 0},
    {"2 ^ 31 (long)", "powl", 2, 31, 0, 201, 2},
    {"-2 ^ 31 (long)", "powl", -2, 31, 0, 201, -2},
    {"3 ^ -1 (long)", "powl", 3, -1, 0, 201, 3},
};

// Lines 1 and 2 load the operands, line 3 runs the instruction.
TEST(RuntimeInteger, EdgeValuesTable) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      Reports().clear();
      std::memset(g_image, 0, sizeof(g_image));
      ScriptRun run(Loads(k) + k.op + " r0, r2\nbcall 290\nend\n");
      run.block.lpfnBuiltin = Capture;
      int16_t r = run.Execute();
      if (k.error == 0) {
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(Wide(k) ? Reg32(R0) : Reg16(R0), k.expected);
      } else {
        EXPECT_EQ(r, 3);
        ASSERT_EQ(Reports().size(), 1u);
        const char* text = k.error == 200 ? "Error 200 in line 3: Divide by zero"
                                          : "Error 201 in line 3: Overflow";
        EXPECT_EQ(Reports()[0].text, text);
      }
    }
  });
}

// What an instruction leaves when it raises: a trapping handler captures
// the registers and the error.
TEST(RuntimeInteger, RaisingInstructionsLeaveTheirTarget) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : kCases) {
      if (k.error == 0) continue;
      SCOPED_TRACE(k.name);
      ScriptRun run("prologue\nonerr h\n" + Loads(k) + "failing: " + k.op +
                    " r0, r2\nend\nh: bcall 290\nend\n");
      run.block.lpfnBuiltin = Capture;
      EXPECT_EQ(run.Execute(), 0);
      EXPECT_EQ(Wide(k) ? Reg32(R0) : Reg16(R0), k.left);
      EXPECT_EQ(Reg16(kCtxErrValue), k.error);
      EXPECT_EQ(uint16_t(Reg16(kCtxErrAddress)), run.image.At("failing"));
    }
  });
}

TEST(RuntimeInteger, ConversionsAndMoves) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    struct Narrow {
      int32_t value;
      bool overflow;
    };
    for (Narrow n :
         {Narrow{-32768, false}, Narrow{32767, false}, Narrow{32768, true}, Narrow{-32769, true}}) {
      SCOPED_TRACE(n.value);
      Reports().clear();
      ScriptRun run("movli r0, " + std::to_string(n.value) + "\nchkw r0\nend\n");
      EXPECT_EQ(run.Execute(), n.overflow ? 2 : 0);
      EXPECT_EQ(Reports().size(), n.overflow ? 1u : 0u);
    }
    // Sign extension looks at the low word alone; addi and subi wrap
    // silently; statics live in the run's own copy of the constants.
    ScriptRun run(R"(
.static cell, 7
  movli r0, 65535
  cwl r0
  movi r4, 32767
  addi r4, 1
  movi r6, -32768
  subi r6, 1
  ldh r8, cell
  addi r8, 1
  sth cell, r8
  ldh r10, cell
  bcall 290
  end
)");
    run.block.lpfnBuiltin = Capture;
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_EQ(Reg32(R0), -1);
    EXPECT_EQ(Reg16(R4), -32768);
    EXPECT_EQ(Reg16(R6), 32767);
    EXPECT_EQ(Reg16(R10), 8);
    EXPECT_EQ(Get16(run.image.constants, run.image.At("cell")), 7)
        << "the program's block is not changed";
  });
}

}  // namespace
