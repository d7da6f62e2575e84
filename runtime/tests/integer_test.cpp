// Moves and integer arithmetic at their edge values: overflow and divide
// errors, power with 0 and negative counts, and what each leaves behind.
#include <cstring>

#include "run_fixture.h"

using namespace rtest;

namespace {

// Builds small programs around integer instructions, runs them and checks the result, the reported
// error and the registers left behind. Capture, installed as the built-in callback, copies the
// run's context image into this shared buffer when a program executes built-in 290, and Reg16 and
// Reg32 read that copy once Execute has returned. A program that ends before its built-in 290
// leaves the buffer untouched, so read it only after a run that captured.
uint8_t g_image[kCtxImageSize];
void Capture(RunContext* c, WORD, void*) { std::memcpy(g_image, c->image, sizeof(g_image)); }

// The offset counts bytes, so assembler register N is at 2N. memcpy avoids an unaligned or aliased
// read, and the signed return turns 0xFFFF into -1.
int16_t Reg16(uint16_t off) {
  int16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}
// A long spans two consecutive word registers, low word first: 0x0000 in R0 and 0xFFFF in R1 read
// back as -65536.
int32_t Reg32(uint16_t off) {
  int32_t v;
  std::memcpy(&v, g_image + off, 4);
  return v;
}

// Short operands are kept sign-extended to 32 bits; wide selects the long loads and the 32-bit
// read-back, so it must agree with the width of op.
struct Case {
  const char* name;
  uint16_t op;
  bool wide;
  int32_t a;
  int32_t b;
  int32_t expected;  // the result in R0 (or L0), when no error
  int error;         // 0, 200 or 201
  int32_t left;      // what R0 holds after the error (add and subtract store first)
};

// Line 1 loads both operands, line 2 runs the instruction, line 3 captures.
Program Arithmetic(const Case& k) {
  Program p;
  p.Label("main").Line(1);
  if (k.wide) {
    // Converting to unsigned first makes the shift bring in zeros: -65536 becomes 0xFFFF0000, so
    // the low word is 0 and the high word 65535.
    p.Op(kMovL, {R0, int(uint32_t(k.a) & 0xFFFF), int(uint32_t(k.a) >> 16)});
    p.Op(kMovL, {R4, int(uint32_t(k.b) & 0xFFFF), int(uint32_t(k.b) >> 16)});
  } else {
    p.Op(kMovI, {R0, int(uint16_t(k.a))});
    p.Op(kMovI, {R4, int(uint16_t(k.b))});
  }
  p.Line(2).Op(k.op, {R0, R4});
  p.Line(3).Op(kBuiltin, {290}).Op(kEnd);
  p.Entry(0, "main");
  return p;
}

TEST(RuntimeInteger, EdgeValuesTable) {
  const Case cases[] = {
      {"32767 + 1", kAdd, false, 32767, 1, 0, 201, -32768},
      {"-32768 - 1", kSub, false, -32768, 1, 0, 201, 32767},
      {"256 * 128", kMul, false, 256, 128, 0, 201, 256},
      {"-256 * 128", kMul, false, -256, 128, -32768, 0, 0},
      {"7 / -2", kDiv, false, 7, -2, -3, 0, 0},
      {"1 / 0", kDiv, false, 1, 0, 0, 200, 1},
      {"-32768 / -1", kDiv, false, -32768, -1, -32768, 0, 0},
      {"-7 mod 2", kMod, false, -7, 2, -1, 0, 0},
      {"-32768 mod -1", kMod, false, -32768, -1, 0, 0, 0},
      {"5 mod 0", kMod, false, 5, 0, 0, 200, 5},
      {"0 ^ 0", kPow, false, 0, 0, 1, 0, 0},
      {"3 ^ -1", kPow, false, 3, -1, 0, 201, 3},
      {"1 ^ -1", kPow, false, 1, -1, 1, 0, 0},
      {"-1 ^ -1", kPow, false, -1, -1, -1, 0, 0},
      {"-1 ^ -2", kPow, false, -1, -2, 1, 0, 0},
      {"0 ^ -1", kPow, false, 0, -1, 0, 0, 0},
      {"2 ^ 15", kPow, false, 2, 15, 0, 201, 2},
      {"-2 ^ 15", kPow, false, -2, 15, -32768, 0, 0},
      {"-65536 * 32768", kMul32, true, -65536, 32768, 0, 201, -65536},
      {"65535 * 32768", kMul32, true, 65535, 32768, 2147450880, 0, 0},
      {"-2147483648 / -1", kDiv32, true, INT32_MIN, -1, INT32_MIN, 0, 0},
      {"-2147483648 mod -1", kMod32, true, INT32_MIN, -1, 0, 0, 0},
      {"long / 0", kDiv32, true, 9, 0, 0, 200, 9},
      {"2147483647 + 1", kAdd32, true, INT32_MAX, 1, 0, 201, INT32_MIN},
      {"-2147483648 - 1", kSub32, true, INT32_MIN, 1, 0, 201, INT32_MAX},
      {"-1 ^ -1 (long)", kPow32, true, -1, -1, -1, 0, 0},
      {"1 ^ -1 (long)", kPow32, true, 1, -1, 1, 0, 0},
      {"2 ^ 31 (long)", kPow32, true, 2, 31, 0, 201, 2},
      {"-2 ^ 31 (long)", kPow32, true, -2, 31, 0, 201, -2},
      {"3 ^ -1 (long)", kPow32, true, 3, -1, 0, 201, 3},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      Reports().clear();
      // Without this, a row could pass on registers captured by the row before it.
      std::memset(g_image, 0, sizeof(g_image));
      ScriptRun run(Arithmetic(k));
      run.block.lpfnBuiltin = Capture;
      int16_t r = run.Execute();
      if (k.error == 0) {
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(Reports().empty());
        EXPECT_EQ(k.wide ? Reg32(R0) : Reg16(R0), k.expected);
      } else {
        EXPECT_EQ(r, 2);
        ASSERT_EQ(Reports().size(), 1u);
        const char* text = k.error == 200 ? "Error 200 in line 2: Divide by zero"
                                          : "Error 201 in line 2: Overflow";
        EXPECT_EQ(Reports()[0].text, text);
      }
    }
  });
}

// What an instruction leaves when it raises: a trapping handler captures
// the registers.
TEST(RuntimeInteger, RaisingInstructionsLeaveTheirTarget) {
  const Case cases[] = {
      {"add stores the wrapped sum", kAdd, false, 32767, 1, 0, 201, -32768},
      {"subtract stores the wrapped difference", kSub, false, -32768, 1, 0, 201, 32767},
      {"multiply raises before storing", kMul, false, 256, 128, 0, 201, 256},
      {"divide leaves the dividend", kDiv, false, 1, 0, 0, 200, 1},
      {"long add stores the wrapped sum", kAdd32, true, INT32_MAX, 1, 0, 201, INT32_MIN},
      {"long multiply raises before storing", kMul32, true, -65536, 32768, 0, 201, -65536},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      Program p;
      p.Label("main").Line(1).Enter().Op(kOnError, {"@h"});
      if (k.wide) {
        p.Op(kMovL, {R0, int(uint32_t(k.a) & 0xFFFF), int(uint32_t(k.a) >> 16)});
        p.Op(kMovL, {R4, int(uint32_t(k.b) & 0xFFFF), int(uint32_t(k.b) >> 16)});
      } else {
        p.Op(kMovI, {R0, int(uint16_t(k.a))}).Op(kMovI, {R4, int(uint16_t(k.b))});
      }
      // Taken before the instruction is appended, this is the instruction's own code offset, which
      // the recorded error address must equal.
      uint16_t failing = p.Here();
      p.Line(2).Op(k.op, {R0, R4});
      // A run that raises nothing ends here, so the handler's capture can only follow an error.
      p.Line(3).Op(kEnd);
      p.Line(4).Label("h").Op(kBuiltin, {290}).Op(kEnd);
      p.Entry(0, "main");
      ScriptRun run(p);
      run.block.lpfnBuiltin = Capture;
      // The handler ran and ended normally, so the result is 0 and not the raising line.
      EXPECT_EQ(run.Execute(), 0);
      EXPECT_EQ(k.wide ? Reg32(R0) : Reg16(R0), k.left);
      EXPECT_EQ(Reg16(kCtxErrValue), k.error);
      EXPECT_EQ(uint16_t(Reg16(kCtxErrAddress)), failing);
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
    // A long fits when its high word merely repeats the low word's sign. 32768 is 0x00008000,
    // whose low word alone reads as -32768; -32769 is 0xFFFF7FFF, whose low word reads as 32767.
    for (Narrow n :
         {Narrow{-32768, false}, Narrow{32767, false}, Narrow{32768, true}, Narrow{-32769, true}}) {
      SCOPED_TRACE(n.value);
      Reports().clear();
      Program p;
      p.Label("main").Line(1);
      p.Op(kMovL, {R0, int(uint32_t(n.value) & 0xFFFF), int(uint32_t(n.value) >> 16)});
      p.Op(kNarrow, {R0}).Op(kEnd);
      p.Entry(0, "main");
      ScriptRun run(p);
      EXPECT_EQ(run.Execute(), n.overflow ? 1 : 0);
      EXPECT_EQ(Reports().size(), n.overflow ? 1u : 0u);
    }
    // Sign extension looks at the low word alone; 21 and 36 wrap silently;
    // statics live in the run's own copy of the constants.
    Program p;
    uint16_t cell = p.Static(7);
    p.Label("main").Line(1);
    // Loads 65535 as a long; the extension must replace the high word 0 with 0xFFFF, which gives
    // -1.
    p.Op(kMovL, {R0, 0xFFFF, 0}).Op(kExt, {R0});
    p.Op(kMovI, {R4, 32767}).Op(kAddI, {R4, 1});
    p.Op(kMovI, {R6, -32768}).Op(kSubI, {R6, 1});
    // Reads 7, stores 8, then reloads the cell into R10, so the check on R10 proves the store and
    // not just the addition in R8.
    p.Op(kLdStatic, {R8, cell}).Op(kAddI, {R8, 1}).Op(kStatic, {cell, R8});
    p.Op(kLdStatic, {R10, cell});
    p.Op(kBuiltin, {290}).Op(kEnd);
    p.Entry(0, "main");
    ScriptRun run(p);
    run.block.lpfnBuiltin = Capture;
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_EQ(Reg32(R0), -1);
    EXPECT_EQ(Reg16(R4), -32768);
    EXPECT_EQ(Reg16(R6), 32767);
    EXPECT_EQ(Reg16(R10), 8);
    EXPECT_EQ(Get16(run.image.constants, cell), 7) << "the program's block is not changed";
  });
}

}  // namespace
