// Arrays and heap blocks: descriptors, element offsets and their errors,
// block loads and stores, string elements, templates, and the checks that
// keep a program's handles and descriptors inside the live block.
#include <cstring>
#include <string>

#include "run_fixture.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
// Whether each of r0..r9 named a live heap block when captured.
bool g_live[10];

void Capture(RunContext* c, WORD, void*) {
  std::memcpy(g_image, c->image, sizeof(g_image));
  for (int i = 0; i < 10; ++i) {
    uint16_t h;
    std::memcpy(&h, c->image + 2 * i, 2);
    g_live[i] = StrHeapBlockSize(c->hHeap, h) != 0;
  }
}

int16_t Reg16(uint16_t off) {
  int16_t v;
  std::memcpy(&v, g_image + off, 2);
  return v;
}

// Runs `body` (lines from 1) and answers the reported error (0: none).
int RunAndReport(ScriptRun& run) {
  Reports().clear();
  std::memset(g_image, 0, sizeof(g_image));
  run.block.lpfnBuiltin = Capture;
  run.Execute();
  if (Reports().empty()) return 0;
  return std::stoi(Reports()[0].text.substr(6));
}

int RunAndReport(const std::string& text) {
  ScriptRun run(text);
  return RunAndReport(run);
}

// A 3 x 4 array of words, bounds 0..2 (varying fastest) and 0..3, in r1.
const char* kDim3x4 =
    "  pushi 0\n  pushi 3\n  pushi 0\n  pushi 2\n  dim 2, 2\n  mov r1, r0\n  addi sp, 8\n";

TEST(RuntimeArrays, DescriptorAndElementOffsets) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(R"(
  mov r10, sp
  pushi 0
  pushi 3
  pushi 0
  pushi 2
  dim 2, 2
  mov r11, sp
  mov r1, r0
  mov r2, r1
  ldw r2, 0
  mov r3, r1
  ldw r3, 2
  mov r4, r1
  ldw r4, 4
  mov r5, r1
  ldw r5, 10
  pushi 0
  pushi 0
  elem r6, r1, 2
  pushi 3
  pushi 2
  elem r7, r1, 2
  mov r8, sp
  bcall 290
  end
)");
    ASSERT_EQ(RunAndReport(run), 0);
    EXPECT_EQ(Reg16(R2), 2) << "dimension count";
    EXPECT_EQ(Reg16(R3), 2) << "element size";
    EXPECT_EQ(Reg16(R4), 2) << "the pair at the top of the stack comes first";
    EXPECT_EQ(Reg16(R5), 0);
    EXPECT_EQ(Reg16(R6), 12) << "element (0, 0) follows the 12-byte header";
    EXPECT_EQ(Reg16(14), 12 + (2 + 3 * 3) * 2) << "the first subscript varies fastest";
    EXPECT_EQ(Reg16(22), Reg16(R10) - 8) << "the pairs stay on the stack";
    EXPECT_EQ(Reg16(R8), Reg16(22)) << "the subscripts are popped";
  });
}

TEST(RuntimeArrays, CreationSizes) {
  struct Case {
    const char* name;
    int elementSize;
    int upper;
    int lower;
    int error;
  };
  const Case cases[] = {
      {"32,766 data bytes", 2, 16382, 0, 0},
      {"32,768 data bytes", 2, 16383, 0, 5},
      {"an extent that overflows 16 bits", 2, 32767, -32768, 5},
      {"DIM A(-1) is empty", 2, -1, 0, 0},
      {"an extent below 0", 2, -2, 0, 5},
      {"a huge record", 40000, 0, 0, 5},
      {"negative bounds", 8, -5, -10, 0},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      std::string text = "  pushi " + std::to_string(k.lower) + "\n  pushi " +
                         std::to_string(k.upper) + "\n  dim " + std::to_string(k.elementSize) +
                         ", 1\n  bcall 290\n  end\n";
      EXPECT_EQ(RunAndReport(text), k.error);
      if (k.error == 0) {
        EXPECT_TRUE(g_live[0]);
      }
    }
    // Every array's data is zero-filled, also in a reused block.
    EXPECT_EQ(RunAndReport(std::string(kDim3x4) + R"(
  movi r3, -1
  stw r1, 20, r3
  sfree r1
  pushi 0
  pushi 3
  pushi 0
  pushi 2
  dim 2, 2
  ldw r0, 20
  bcall 290
  end
)"),
              0);
    EXPECT_EQ(Reg16(R0), 0);
  });
}

TEST(RuntimeArrays, SubscriptErrorsLeaveTheStack) {
  struct Case {
    const char* name;
    const char* pushes;  // subscripts, the last pushed is the first
    int count;
    int error;
  };
  const Case cases[] = {
      {"one above the first upper bound", "pushi 0\n pushi 3\n", 2, 2},
      {"one above the second upper bound", "pushi 4\n pushi 0\n", 2, 2},
      {"below the lower bound", "pushi 0\n pushi -1\n", 2, 2},
      {"one subscript for two dimensions", "pushi 0\n", 1, 3},
      {"three subscripts", "pushi 0\n pushi 0\n pushi 0\n", 3, 3},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      std::string text = std::string("  prologue\n  onerr h\n") + kDim3x4 + "  mov r2, sp\n  " +
                         k.pushes + "  movi r4, 99\n  elem r4, r1, " + std::to_string(k.count) +
                         "\n  end\nh: bcall 290\n  end\n";
      EXPECT_EQ(RunAndReport(text), 0);
      EXPECT_EQ(Reg16(kCtxErrValue), k.error);
      EXPECT_EQ(Reg16(R4), 99) << "the target is unchanged";
      EXPECT_EQ(Reg16(RSP), Reg16(R2) - 2 * k.count) << "the subscripts stay";
    }
  });
}

TEST(RuntimeArrays, BlockCopiesAndTemplates) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run(std::string(".template tp, 8, 0x1234, -2\n  prologue 2\n") + kDim3x4 + R"(
  movli r4, 0x11223344
  movi r6, 12
  stblk r1, r6, r4, 4
  ldw r1, 14
  tmpl -4, tp
  ldf r7, -4
  mov r8, r7
  ldw r8, 0
  mov r9, r7
  ldw r9, 2
  movi r2, 4
  mov r3, r7
  ldblk r3, r2, 4
  bcall 290
  end
)");
    ASSERT_EQ(RunAndReport(run), 0);
    EXPECT_EQ(uint16_t(Reg16(R1)), 0x1122) << "the high word of the stored long";
    EXPECT_EQ(Reg16(R8), 8) << "the size word is copied";
    EXPECT_EQ(Reg16(18), 0x1234);
    EXPECT_EQ(Reg16(R3), -2) << "ldblk read the template's last two words";
    EXPECT_EQ(Reg16(R4), 0);
    EXPECT_TRUE(g_live[7]);
  });
}

TEST(RuntimeArrays, StringElementsOwnTheirStrings) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // Storing a new string frees the old one; storing the same handle
    // again keeps it; a freed old element can be freed again safely.
    ScriptRun run(R"(
.const s, "text"
  pushi 0
  pushi 1
  dim 2, 1
  mov r1, r0
  movi r2, s
  scopy r2
  movi r6, 8
  stblk r1, r6, r2, 0x8002
  stblk r1, r6, r2, 0x8002
  movi r3, s
  scopy r3
  stblk r1, r6, r3, 0x8002
  sfree r2
  movi r5, 0
  stblk r1, r6, r5, 0x8002
  stblk r1, r6, r5, 0x8002
  bcall 290
  end
)");
    ASSERT_EQ(RunAndReport(run), 0);
    EXPECT_FALSE(g_live[2]) << "the replaced element was freed";
    EXPECT_FALSE(g_live[3]) << "the element stored last was freed by the empty store";
    EXPECT_TRUE(g_live[1]);
  });
}

// A program can put any value in a register or a descriptor: every access
// is checked against the live block it names, and a violation is (1, 1).
TEST(RuntimeArrays, AccessOutsideTheLiveBlockIsAViolation) {
  struct Case {
    const char* name;
    const char* body;  // r1 holds a 3 x 4 array of words (36 bytes)
  };
  const Case cases[] = {
      {"a word from handle 0", "movi r2, 0\n ldw r2, 0\n"},
      {"a word from a constant handle", "movi r2, 18\n ldw r2, 0\n"},
      {"a word from a freed array", "sfree r1\n ldw r1, 0\n"},
      {"a word past the end", "ldw r1, 36\n"},
      {"a store past the end", "stw r1, 36, r2\n"},
      {"a block load past the end", "movi r2, 34\n ldblk r1, r2, 4\n"},
      {"a block store at a wrapped offset", "movi r2, -2\n stblk r1, r2, r4, 4\n"},
      {"elem on a rewritten dimension count",
       "movi r2, 100\n stw r1, 0, r2\n pushi 0\n elem r3, r1, 1\n"},
      {"elem on a rewritten bound",
       "movi r2, 200\n stw r1, 4, r2\n pushi 0\n pushi 0\n elem r3, "
       "r1, 2\n"},
      {"elem on a string", ".const t, \"ab\"\n movi r2, t\n scopy r2\n pushi 0\n elem r3, r2, 1\n"},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(RunAndReport(std::string("  prologue\n  onerr h\n") + kDim3x4 + "  " + k.body +
                             "  end\nh: bcall 290\n  end\n"),
                1);
    }
    // Freeing an array twice is harmless.
    EXPECT_EQ(RunAndReport(std::string(kDim3x4) + "  sfree r1\n  sfree r1\n  end\n"), 0);
  });
}

}  // namespace
