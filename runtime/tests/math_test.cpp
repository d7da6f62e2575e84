// The math built-ins: conversions with their range errors, floor and
// truncation, the library functions' errors, flags that never outlive the
// call that raised them, and the task's floating-point environment around
// a run.
#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "builtin_fixture.h"

using namespace rtest;

namespace {

// Calls the conversion and math built-ins by number from inside a run and compares value, error
// code and floating-point flags with what is expected. Fixed edge cases come from a table, where
// this type picks the accessor that reads the outcome; a second set of values, partly random, is
// checked against reference conversions computed here. Other tests plant a pending math error, or
// change the host's rounding mode and flags, to see what crosses the boundary of a call or a run.
enum class Result { Int, Long, Single, Double };

// A double holds every int32_t and float exactly, so one expected field serves all four result
// kinds. It is not read when error is nonzero.
struct Case {
  const char* name;
  uint16_t number;
  double argument;
  Result result;
  double expected;
  int16_t error;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Range is judged after rounding, and halves go to the even neighbour. So -32768.4 is accepted as
// -32768, while 2147483647.5 lies between an odd and an even number, rounds to 2147483648 and
// gives 201; -2147483648.5 rounds to the even -2147483648 and fits.
const Case kCases[] = {
    {"ToDouble keeps the value", 233, 1.25, Result::Double, 1.25, 0},
    {"ToSingle of 1.5", 234, 1.5, Result::Single, 1.5, 0},
    {"ToSingle of the largest single", 234, 3.4028235e38, Result::Single, FLT_MAX, 0},
    {"ToSingle of 1e300", 234, 1e300, Result::Single, 0, 201},
    {"ToSingle of -1e39", 234, -1e39, Result::Single, 0, 201},
    {"ToInteger of 2.5", 235, 2.5, Result::Int, 2, 0},
    {"ToInteger of 3.5", 235, 3.5, Result::Int, 4, 0},
    {"ToInteger of -32768.4", 235, -32768.4, Result::Int, -32768, 0},
    {"ToInteger of 32767.6", 235, 32767.6, Result::Int, 0, 201},
    {"ToInteger of -32768.6", 235, -32768.6, Result::Int, 0, 201},
    {"ToInteger of NaN", 235, kNaN, Result::Int, 0, 201},
    {"ToInteger of 1e300", 235, 1e300, Result::Int, 0, 201},
    {"ToLong of 2.5", 236, 2.5, Result::Long, 2, 0},
    {"ToLong of 2147483647.4", 236, 2147483647.4, Result::Long, 2147483647, 0},
    {"ToLong of 2147483647.5", 236, 2147483647.5, Result::Long, 0, 201},
    {"ToLong of 2147483648", 236, 2147483648.0, Result::Long, 0, 201},
    {"ToLong of -2147483648.5", 236, -2147483648.5, Result::Long, -2147483648.0, 0},
    {"ToLong of -2147483649", 236, -2147483649.0, Result::Long, 0, 201},
    {"ToLong of NaN", 236, kNaN, Result::Long, 0, 201},
    {"ToLong of -infinity", 236, -kInf, Result::Long, 0, 201},
    {"FloorOf -2.7", 237, -2.7, Result::Double, -3, 0},
    {"FloorOf 2.7", 237, 2.7, Result::Double, 2, 0},
    {"TruncOf -2.7", 238, -2.7, Result::Double, -2, 0},
    {"TruncOf 2.7", 238, 2.7, Result::Double, 2, 0},
    {"AtanOf 1", 242, 1, Result::Double, std::atan(1.0), 0},
    {"CosOf 0", 243, 0, Result::Double, 1, 0},
    {"TanOf 0", 244, 0, Result::Double, 0, 0},
    {"SinOf 0", 245, 0, Result::Double, 0, 0},
    {"SinOf infinity", 245, kInf, Result::Double, 0, 354},
    {"SquareRoot of 6.25", 246, 6.25, Result::Double, 2.5, 0},
    {"SquareRoot of -1", 246, -1, Result::Double, 0, 354},
    {"ExpOf 0", 247, 0, Result::Double, 1, 0},
    {"ExpOf 1000 overflows", 247, 1000, Result::Double, 0, 201},
    {"ExpOf -1000 underflows to 0", 247, -1000, Result::Double, 0, 0},
    {"LogOf 1", 248, 1, Result::Double, 0, 0},
    {"LogOf -1", 248, -1, Result::Double, 0, 354},
    {"LogOf 0 is a pole", 248, 0, Result::Double, 0, 354},
};

TEST(RuntimeMath, EdgeValuesTable) {
  InRun([](RunContext* c, const Image&) {
    for (const Case& k : kCases) {
      SCOPED_TRACE(k.name);
      Outcome o = CallRuntimeBuiltin(c, k.number, {Double(k.argument)});
      EXPECT_EQ(o.error, k.error);
      if (k.error != 0) {
        EXPECT_EQ(o.code, k.error) << "trappable";
        continue;
      }
      switch (k.result) {
        case Result::Int:
          EXPECT_EQ(o.Integer(), int16_t(k.expected));
          break;
        case Result::Long:
          EXPECT_EQ(o.Long(), int32_t(k.expected));
          break;
        case Result::Single:
          EXPECT_EQ(o.Single(), float(k.expected));
          break;
        case Result::Double:
          EXPECT_EQ(o.Double(), k.expected);
          break;
      }
      // The table's expected values convert exactly to their result types, so the comparisons
      // above add no flag of their own.
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "no flag outlives the call";
    }
  });
}

// A library function's error is its own: it neither raises nor consumes
// the pending code that an unchecked instruction left; the square root,
// which checks the pending code, raises it.
TEST(RuntimeMath, OnlyTheSquareRootRaisesThePendingCode) {
  InRun([](RunContext* c, const Image&) {
    MATHERROR(0x81);
    EXPECT_EQ(CallRuntimeBuiltin(c, 247, {Double(1)}).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, 247, {Double(-1000)}).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, 236, {Double(3e9)}).error, 201);
    EXPECT_EQ(Library().pendingMathError, 0x81);
    // The root of 4 is valid in itself, so 354 can only come from the planted code. Raising it
    // clears the code, which is why the same call succeeds two lines later.
    EXPECT_EQ(CallRuntimeBuiltin(c, 246, {Double(4)}).error, 354);
    EXPECT_EQ(Library().pendingMathError, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, 246, {Double(4)}).error, 0);
    EXPECT_EQ(MathLibraryError(), kMathNoError);
  });
}

// The run has the default environment whatever the host set, and the
// host's own comes back when the run ends, also after an error.
TEST(RuntimeMath, RunsHaveTheirOwnFloatingPointEnvironment) {
  // The -1 defaults match neither FE_TONEAREST nor an empty flag set, so a callback that never ran
  // fails the checks.
  struct Seen {
    int round = -1;
    int flags = -1;
    int16_t rounded = 0;
  };
  // Static, because the callback is a plain function pointer and its lambda therefore cannot
  // capture.
  static Seen seen;
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // The first program ends normally; the second divides 1 by 0 after the callback, so the
    // restore is also tested on the error path.
    for (const char* tail : {"  end\n", "  movd r0, 1\n  movd r4, 0\n  divd r0, r4\n  end\n"}) {
      SCOPED_TRACE(tail);
      seen = Seen{};
      ScriptRun run(std::string("  bcall 290\n") + tail);
      run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
        seen.round = std::fegetround();
        seen.flags = std::fetestexcept(FE_ALL_EXCEPT);
        // To nearest even, 2.5 gives 2; the host's upward mode would give 3.
        seen.rounded = CallRuntimeBuiltin(c, 235, {Double(2.5)}).Integer();
      };
      std::fesetround(FE_UPWARD);
      std::feraiseexcept(FE_INEXACT);
      run.Execute();
      EXPECT_EQ(std::fegetround(), FE_UPWARD);
      EXPECT_NE(std::fetestexcept(FE_INEXACT), 0);
      // Must follow the two checks of the host's state, and undoes the changed mode and flag
      // before the next pass.
      std::fesetround(FE_TONEAREST);
      std::feclearexcept(FE_ALL_EXCEPT);
      EXPECT_EQ(seen.round, FE_TONEAREST);
      EXPECT_EQ(seen.flags, 0);
      EXPECT_EQ(seen.rounded, 2);
    }
  });
}

// The rounding conversions against the C++ library: halves to even, and
// 201 outside the target's range either way. In the sanitizer build the
// float-cast check watches every conversion.
TEST(RuntimeMath, ConversionsMatchTheLibrary) {
  std::mt19937_64 random(19940615);
  // The two values near 3.4028235e38 straddle the midpoint between the largest single and 2^128:
  // the first rounds down to FLT_MAX, the second overflows.
  std::vector<double> values = {
      0.5,          -0.5,         32767.5, -32768.5, -32767.5, 2147483646.5, -2147483647.5, -0.0,
      3.4028235e38, 3.4028236e38, 1e38,    -3.5e38,  kNaN,     kInf,         -kInf,         5e-324};
  std::uniform_real_distribution<double> wide(-3e9, 3e9);
  std::uniform_real_distribution<double> narrow(-40000, 40000);
  std::uniform_int_distribution<int> exponent(-150, 140);
  for (int i = 0; i < 1000; ++i) values.push_back(wide(random));
  // A whole number plus 0.5 is an exact tie, and the range runs past both ends of a 16-bit
  // integer.
  for (int i = 0; i < 1000; ++i) values.push_back(std::nearbyint(narrow(random)) + 0.5);
  // Scales a fraction between -1 and 1 by powers of two, from below the smallest single denormal,
  // 2^-149, to beyond the largest single.
  for (int i = 0; i < 1000; ++i) values.push_back(std::ldexp(wide(random) / 3e9, exponent(random)));

  // Returns -201 for an error, matching the negated code in the comparisons below. NaN fails both
  // range tests and so ends there too.
  auto reference = [](double v, double low, double high) -> int64_t {
    double r = std::nearbyint(v);
    return r >= low && r <= high ? int64_t(r) : -201;
  };
  // A single by hand: the value rounded to 24 bits (fewer for the
  // denormals), 201 beyond the largest single.
  auto referenceSingle = [](double v) -> double {
    if (v == 0 || !std::isfinite(v)) return v;
    int e;
    std::frexp(v, &e);
    // frexp puts the leading bit at 2^(e-1), so 2^(e-24) is the last of 24 bits: for 1.5, e is 1
    // and the quantum 2^-23. The floor of -149 is the denormal spacing, so 5e-324 rounds to 0.
    int quantum = std::max(e - 24, -149);
    double r = std::ldexp(std::nearbyint(std::ldexp(v, -quantum)), quantum);
    return std::fabs(r) > double(FLT_MAX) ? -201 : r;
  };
  InRun([&](RunContext* c, const Image&) {
    for (double v : values) {
      SCOPED_TRACE(testing::Message() << v);
      Outcome i = CallRuntimeBuiltin(c, 235, {Double(v)});
      EXPECT_EQ(i.error != 0 ? -i.error : i.Integer(), reference(v, -32768, 32767));
      Outcome l = CallRuntimeBuiltin(c, 236, {Double(v)});
      EXPECT_EQ(l.error != 0 ? -l.error : l.Long(), reference(v, -2147483648.0, 2147483647.0));
      Outcome f = CallRuntimeBuiltin(c, 234, {Double(v)});
      double single = referenceSingle(v);
      // NaN compares unequal even to itself, so it needs its own test.
      if (std::isnan(v))
        EXPECT_TRUE(f.error == 0 && std::isnan(f.Single()));
      else
        EXPECT_EQ(f.error != 0 ? -f.error : double(f.Single()), single);
    }
  });
}

}  // namespace
