// Single and double reals: rounding and range of the conversions, the
// arithmetic's floating-point errors, the pending code that only checked
// instructions raise, and the conversions against the C++ library.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "run_fixture.h"

using namespace rtest;

namespace {

uint8_t g_image[kCtxImageSize];
void Capture(RunContext* c, WORD, void*) { std::memcpy(g_image, c->image, sizeof(g_image)); }

template <typename T>
T At(uint16_t off) {
  T v;
  std::memcpy(&v, g_image + off, sizeof(T));
  return v;
}

// Runs the text and answers the reported error (0: none); the image is
// what built-in 290 captured.
int RunText(const std::string& text) {
  Reports().clear();
  std::memset(g_image, 0, sizeof(g_image));
  ScriptRun run(text);
  run.block.lpfnBuiltin = Capture;
  run.Execute();
  if (Reports().empty()) return 0;
  return std::stoi(Reports()[0].text.substr(6));
}

std::string Real(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

enum class Width { Long, Single, Double };

struct Case {
  const char* name;
  const char* op;  // applied to r0 (and r4 for two operands)
  double x;
  double y;
  Width width;  // of the result in r0
  double expected;
  int error;
};

// Doubles sit at r0 (offset 0) and r4 (offset 8); single operands are made
// from them with cvtdf.
const Case kCases[] = {
    {"2.5 rounds to 2", "cvtdl r0", 2.5, 0, Width::Long, 2, 0},
    {"3.5 rounds to 4", "cvtdl r0", 3.5, 0, Width::Long, 4, 0},
    {"-2.5 rounds to -2", "cvtdl r0", -2.5, 0, Width::Long, -2, 0},
    {"2147483647.5 overflows", "cvtdl r0", 2147483647.5, 0, Width::Long, 0, 201},
    {"-2147483648.5 rounds in range", "cvtdl r0", -2147483648.5, 0, Width::Long, -2147483648.0, 0},
    {"below the long range", "cvtdl r0", -2147483649.0, 0, Width::Long, 0, 354},
    {"1e300 to a long", "cvtdl r0", 1e300, 0, Width::Long, 0, 201},
    {"single 2.5 to a long", "cvtdf r0\n cvtfl r0", 2.5, 0, Width::Long, 2, 0},
    {"single above the long range", "cvtdf r0\n cvtfl r0", 3e9, 0, Width::Long, 0, 201},
    {"1e300 to a single", "cvtdf r0", 1e300, 0, Width::Single, 0, 201},
    {"7 \\ 2", "idivd r0, r4", 7, 2, Width::Double, 3, 0},
    {"-7 \\ 2", "idivd r0, r4", -7, 2, Width::Double, -3, 0},
    {"7.6 \\ 2", "idivd r0, r4", 7.6, 2, Width::Double, 4, 0},
    {"7 \\ 0.4 divides by zero", "idivd r0, r4", 7, 0.4, Width::Double, 0, 200},
    {"single 7.6 \\ 2", "cvtdf r0\n cvtdf r4\n idivf r0, r4", 7.6, 2, Width::Single, 4, 0},
    {"1 / 0", "divd r0, r4", 1, 0, Width::Double, 0, 200},
    {"0 / 0", "divd r0, r4", 0, 0, Width::Double, 0, 354},
    {"1e308 * 10", "muld r0, r4", 1e308, 10, Width::Double, 0, 201},
    {"single 1e38 * 10", "cvtdf r0\n cvtdf r4\n mulf r0, r4", 1e38, 10, Width::Single, 0, 201},
    {"single 1 / 0", "cvtdf r0\n cvtdf r4\n divf r0, r4", 1, 0, Width::Single, 0, 200},
    {"single 1.5 + 2.25", "cvtdf r0\n cvtdf r4\n addf r0, r4", 1.5, 2.25, Width::Single, 3.75, 0},
    {"0.5 - 2", "subd r0, r4", 0.5, 2, Width::Double, -1.5, 0},
    {"underflow is silent", "muld r0, r4", 1e-300, 1e-300, Width::Double, 0, 0},
    {"2 ^ 10", "powd r0, r4", 2, 10, Width::Double, 1024, 0},
    {"10 ^ 400", "powd r0, r4", 10, 400, Width::Double, 0, 201},
    {"10 ^ -400", "powd r0, r4", 10, -400, Width::Double, 0, 0},
    {"-8 ^ 0.5", "powd r0, r4", -8, 0.5, Width::Double, 0, 354},
    {"0 ^ -1", "powd r0, r4", 0, -1, Width::Double, 0, 354},
    {"single 10 ^ 39", "cvtdf r0\n cvtdf r4\n powf r0, r4", 10, 39, Width::Single, 0, 201},
    {"single 2 ^ 0.5", "cvtdf r0\n cvtdf r4\n powf r0, r4", 2, 0.5, Width::Single,
     double(float(std::sqrt(2.0))), 0},
};

TEST(RuntimeReals, EdgeValuesTable) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      // Lines 1 and 2 load, the operation's last instruction raises.
      int error = RunText("  movd r0, " + Real(k.x) + "\n  movd r4, " + Real(k.y) + "\n  " + k.op +
                          "\n  bcall 290\n  end\n");
      EXPECT_EQ(error, k.error);
      if (k.error != 0) continue;
      switch (k.width) {
        case Width::Long:
          EXPECT_EQ(At<int32_t>(0), int32_t(k.expected));
          break;
        case Width::Single:
          EXPECT_EQ(At<float>(0), float(k.expected));
          break;
        case Width::Double:
          EXPECT_EQ(At<double>(0), k.expected);
          break;
      }
    }
  });
}

TEST(RuntimeReals, MovesConversionsAndComparisons) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ASSERT_EQ(RunText(R"(
  prologue 16
  movd r0, 1.25
  mov r8, fp
  stdx r8, -12, r0
  stdxi r8, -20, -3
  lddx r10, r8, -12
  lddx r14, r8, -20
  movi r4, -7
  cvtwf r4
  movli r6, 100000
  cvtld r6
  bcall 290
  end
)"),
              0);
    EXPECT_EQ(At<double>(20), 1.25);
    EXPECT_EQ(At<double>(28), -3.0);
    EXPECT_EQ(At<float>(8), -7.0f);
    EXPECT_EQ(At<double>(12), 100000.0);

    struct Cmp {
      const char* op;
      double x, y;
      int16_t truth;
    };
    for (Cmp k :
         {Cmp{"eqd", 2, 2, -1}, Cmp{"gtd", 2, 1, -1}, Cmp{"gtd", 1, 2, 0}, Cmp{"ged", 2, 2, -1},
          Cmp{"eqf", 1.5, 1.5, -1}, Cmp{"gtf", 1, 1.5, 0}, Cmp{"gef", 1.5, 1, -1}}) {
      SCOPED_TRACE(k.op);
      bool single = k.op[2] == 'f';
      std::string cvt = single ? "  cvtdf r0\n  cvtdf r4\n" : "";
      ASSERT_EQ(RunText("  movd r0, " + Real(k.x) + "\n  movd r4, " + Real(k.y) + "\n" + cvt +
                        "  " + k.op + " r0, r4\n  bcall 290\n  end\n"),
                0);
      EXPECT_EQ(At<int16_t>(0), k.truth);
    }
  });
}

// NaN and the infinities, loaded by their bit patterns (high long first).
TEST(RuntimeReals, NonFiniteConversions) {
  struct Case {
    const char* name;
    const char* high;
    const char* op;
    int error;
  };
  const Case cases[] = {
      {"NaN to a long", "0x7FF80000", "cvtdl r0", 354},
      {"+infinity to a long", "0x7FF00000", "cvtdl r0", 201},
      {"-infinity to a long", "0xFFF00000", "cvtdl r0", 354},
      {"NaN to a single", "0x7FF80000", "cvtdf r0", 0},
      {"+infinity to a single", "0x7FF00000", "cvtdf r0", 0},
      {"NaN + 1", "0x7FF80000", "movd r4, 1\n  addd r0, r4", 0},
      {"infinity - infinity", "0x7FF00000",
       "mov r4, r0\n  mov r5, r1\n  mov r6, r2\n  mov "
       "r7, r3\n  subd r0, r4",
       354},
  };
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(RunText(std::string("  movli r0, 0\n  movli r2, ") + k.high + "\n  " + k.op +
                        "\n  bcall 290\n  end\n"),
                k.error);
    }
  });
}

// An unordered comparison is unchecked: its invalid operation stays pending
// and the next checked instruction raises it, at its own line.
TEST(RuntimeReals, PendingCodeRaisesAtTheNextCheckedInstruction) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    EXPECT_EQ(RunText(R"(
  movli r0, 0
  movli r2, 0x7FF80000
  movd r4, 1
  gtd r0, r4
  movd r8, 1
  bcall 290
  addd r8, r8
  end
)"),
              354);
    EXPECT_EQ(At<int16_t>(0), 0) << "NaN > 1 is false";
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("Error 354 in line 8", 0), 0u) << Reports()[0].text;
    // A flag left raised by the host does not reach the run.
    std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO);
    EXPECT_EQ(RunText("  movd r0, 1\n  movd r4, 2\n  addd r0, r4\n  end\n"), 0);
  });
}

// The reference results: a long rounded half to even by the C++ library,
// 201 above the range and 354 below; a single rounded to 24 bits, 201
// beyond the largest single.
int64_t ReferenceLong(double v) {
  double r = std::nearbyint(v);
  if (r > 2147483647.0) return -201;
  if (!(r >= -2147483648.0)) return -354;
  return int64_t(r);
}
double ReferenceSingle(double v) {
  if (v == 0) return v;
  int e;
  double m = std::frexp(v, &e);
  double r = std::ldexp(std::nearbyint(std::ldexp(m, 24)), e - 24);
  return std::fabs(r) > double(FLT_MAX) ? -201 : r;
}

// Conversions of random values against the reference; in the sanitizer
// build the float-cast check watches every conversion.
TEST(RuntimeReals, ConversionsMatchTheLibrary) {
  std::mt19937_64 random(20261226);
  std::vector<double> values = {0.5,           -0.5,         1.5,   2147483646.5, -2147483647.5,
                                -2147483648.5, 2147483647.5, -0.0,  3.4028235e38, 3.4028236e38,
                                -3.5e38,       1e30,         1e300, -1e300};
  std::uniform_real_distribution<double> wide(-3e9, 3e9);
  std::uniform_int_distribution<int> exponent(-60, 140);
  for (int i = 0; i < 1500; ++i) values.push_back(wide(random));
  for (int i = 0; i < 1500; ++i) values.push_back(std::ldexp(wide(random) / 3e9, exponent(random)));

  // One run converts every value: built-in 290 hands the next one to
  // r0..r3 (r8 = 0 when done), 291 and 292 record the long and the single,
  // 293 (the error handler) marks the conversion that raised.
  struct Host {
    const std::vector<double>* values = nullptr;
    size_t next = 0;
    int raised = 0;
    std::vector<int64_t> longs;  // -error when raised
    std::vector<double> singles;
  } host;
  host.values = &values;
  auto proc = [](RunContext* c, WORD number, void* data) {
    auto* h = static_cast<Host*>(data);
    if (number == 290) {
      uint16_t more = h->next < h->values->size() ? 1 : 0;
      if (more != 0) std::memcpy(c->image, &(*h->values)[h->next++], 8);
      std::memcpy(c->image + 16, &more, 2);
    } else if (number == 293) {
      std::memcpy(&h->raised, c->image + kCtxErrValue, 2);
    } else {
      int32_t l;
      float f;
      std::memcpy(&l, c->image + 20, 4);
      std::memcpy(&f, c->image + 24, 4);
      if (number == 291)
        h->longs.push_back(h->raised != 0 ? -h->raised : l);
      else
        h->singles.push_back(h->raised != 0 ? -h->raised : double(f));
      h->raised = 0;
    }
  };
  ScriptRun run(R"(
  prologue
  onerr h
top:
  bcall 290
  jz r8, done
  mov r10, r0
  mov r11, r1
  mov r12, r2
  mov r13, r3
  cvtdl r10
  bcall 291
  mov r12, r0
  mov r13, r1
  mov r14, r2
  mov r15, r3
  cvtdf r12
  bcall 292
  jmp top
h:
  bcall 293
  resume next
done:
  end
)");
  run.block.lpfnBuiltin = proc;
  run.block.lpHostData = &host;
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    Reports().clear();
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_TRUE(Reports().empty());
  });
  ASSERT_EQ(host.longs.size(), values.size());
  ASSERT_EQ(host.singles.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(Real(values[i]));
    EXPECT_EQ(host.longs[i], ReferenceLong(values[i]));
    EXPECT_EQ(host.singles[i], ReferenceSingle(values[i]));
  }
}

}  // namespace
