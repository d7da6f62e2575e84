// Numbers as text: the general format's three forms and its sign blank,
// the integer forms, and both against references computed with the C
// library for random values (the sanitizer build runs them too).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "builtin_fixture.h"

using namespace rtest;

namespace {

// One row of the table: the built-in's number, its single argument and the whole text it must
// give. The comparison is exact, so a leading blank in `expected` counts.
struct Case {
  const char* name;
  uint16_t number;
  Arg argument;
  const char* expected;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// In the decimal rows the blank holds the place of a minus sign, and NaN and infinity follow the
// same rule. Hex and octal rows carry no blank and show negatives as two's complement of the
// argument's width, so -1 is FFFF as an integer and FFFFFFFF as a long.
const Case kCases[] = {
    {"double 0", 227, Double(0), " 0"},
    {"double -0", 227, Double(-0.0), " 0"},
    {"double .5", 227, Double(0.5), " .5"},
    {"double 100", 227, Double(100), " 100"},
    {"double 123.45", 227, Double(123.45), " 123.45"},
    {"double 10^16", 227, Double(1e16), " 1E+16"},
    {"double 10^15 needs 16 places", 227, Double(1e15), " 1E+15"},
    {"double 15 nines", 227, Double(999999999999999.0), " 999999999999999"},
    {"double 1.5E-20", 227, Double(1.5e-20), " 1.5E-20"},
    {"double 1/3", 227, Double(1.0 / 3), " .333333333333333"},
    {"double -.05 has no blank", 227, Double(-0.05), "-.05"},
    {"double .05", 227, Double(0.05), " .05"},
    {"double 15 digits after the zeros", 227, Double(1.23e-13), " .000000000000123"},
    {"double 16 would not fit", 227, Double(1.234e-13), " 1.234E-13"},
    {"double rounds to 15 digits", 227, Double(2.0 / 3), " .666666666666667"},
    {"double -1E+308", 227, Double(-1e308), "-1E+308"},
    {"double the smallest denormal", 227, Double(5e-324), " 4.94065645841247E-324"},
    {"double NaN", 227, Double(std::numeric_limits<double>::quiet_NaN()), " NAN"},
    {"double infinity", 227, Double(kInf), " INF"},
    {"double -infinity", 227, Double(-kInf), "-INF"},
    {"289 is 227", 289, Double(0.25), " .25"},
    {"single pi", 228, Single(3.1415927f), " 3.141593"},
    {"single 10^7", 228, Single(1e7f), " 1E+7"},
    {"single 1234567", 228, Single(1234567.0f), " 1234567"},
    {"single .1", 228, Single(0.1f), " .1"},
    {"integer 5", 252, Int(5), " 5"},
    {"integer -5", 252, Int(-5), "-5"},
    {"integer 0", 252, Int(0), " 0"},
    {"integer -32768", 252, Int(-32768), "-32768"},
    {"long 2147483647", 229, Long(2147483647), " 2147483647"},
    {"long -2147483648", 229, Long(INT32_MIN), "-2147483648"},
    {"hex -1", 89, Int(-1), "FFFF"},
    {"hex 255", 89, Int(255), "FF"},
    {"hex 0", 89, Int(0), "0"},
    {"hex long -1", 263, Long(-1), "FFFFFFFF"},
    {"hex long ABCDEF", 263, Long(0xABCDEF), "ABCDEF"},
    {"octal -1", 148, Int(-1), "177777"},
    {"octal 8", 148, Int(8), "10"},
    {"octal 0", 148, Int(0), "0"},
    {"octal long -1", 262, Long(-1), "37777777777"},
};

TEST(RuntimeConversion, NumbersAsTextTable) {
  InRun([](RunContext* c, const Image&) {
    for (const Case& k : kCases) {
      // Names the row in a failure; the checks below are EXPECTs, so one bad row does not hide the
      // rest.
      SCOPED_TRACE(k.name);
      Outcome o = CallRuntimeBuiltin(c, k.number, {k.argument});
      EXPECT_EQ(o.error, 0);
      EXPECT_EQ(o.Text(), k.expected);
    }
  });
}

// The general format by a second route: the C library's digits (%.*e),
// trailing zeros cut, then the three forms.
std::string ReferenceGeneral(double v, int digits) {
  char b[64];
  // The precision counts digits after the point, hence digits - 1. Rounding happens here, so the
  // exponent read below already belongs to the rounded value.
  std::snprintf(b, sizeof b, "%.*e", digits - 1, v);
  std::string s(b);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  // Joins the digits around the point: 123.45 gives 1.23450000000000e+02, then 12345 once the
  // zeros are cut. This needs digits to be at least 2, or there would be no point to skip.
  std::string d = s.substr(0, 1) + s.substr(2, e - 2);
  while (!d.empty() && d.back() == '0') d.pop_back();
  // Only a zero loses all its digits; returning before the sign is used makes -0 read " 0".
  if (d.empty()) return " 0";
  std::string sign = negative ? "-" : " ";
  // Number of digits before the decimal point: 3 for 123.45, 0 for .5, and -1 for .05, which has
  // one zero after the point.
  int point = exponent + 1;
  // Builds the exponent without the C library's zero padding, and omits the point when a single
  // digit remains: 1E+7.
  auto exponentForm = [&] {
    std::string r = sign + d.substr(0, 1);
    if (d.size() > 1) r += "." + d.substr(1);
    return r + (exponent < 0 ? "E-" : "E+") + std::to_string(std::abs(exponent));
  };
  // Zeros after the point count against the digits: 1.23e-13 has 12 zeros and 3 digits, which just
  // fit in 15, while 1.234e-13 needs 16 and takes the exponent form.
  if (point < 0)
    return digits >= int(d.size()) - point ? sign + "." + std::string(-point, '0') + d
                                           : exponentForm();
  if (point > digits) return exponentForm();
  // Pads whole numbers whose trailing zeros were cut: 100 arrives as "1" with point 3. With point
  // 0 the whole part stays empty, so .5 gets no leading zero.
  std::string whole = d.substr(0, std::min<size_t>(point, d.size()));
  whole.resize(point, '0');
  return sign + whole + (int(d.size()) > point ? "." + d.substr(point) : "");
}

TEST(RuntimeConversion, NumbersMatchTheLibrary) {
  // The fixed seed repeats the same values on each run with the same library, so a failure can be
  // reproduced.
  std::mt19937_64 random(20261226);
  std::uniform_int_distribution<int32_t> anyLong(INT32_MIN, INT32_MAX);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  // The low end reaches below the smallest normal double, so denormals are drawn too.
  std::uniform_int_distribution<int> exponent(-320, 307);
  std::uniform_int_distribution<int> near(-25, 25);
  InRun([&](RunContext* c, const Image&) {
    char b[64];
    for (int i = 0; i < 1500; ++i) {
      int32_t l = anyLong(random);
      // Keeps the low 16 bits, so one draw serves both integer widths.
      int16_t w = int16_t(l);
      SCOPED_TRACE(l);
      std::snprintf(b, sizeof b, w >= 0 ? " %d" : "%d", w);
      EXPECT_EQ(CallRuntimeBuiltin(c, 252, {Int(w)}).Text(), b);
      std::snprintf(b, sizeof b, l >= 0 ? " %d" : "%d", l);
      EXPECT_EQ(CallRuntimeBuiltin(c, 229, {Long(l)}).Text(), b);
      // Going through uint16_t first stops sign extension; otherwise -1 would print as FFFFFFFF.
      std::snprintf(b, sizeof b, "%X", unsigned(uint16_t(w)));
      EXPECT_EQ(CallRuntimeBuiltin(c, 89, {Int(w)}).Text(), b);
      std::snprintf(b, sizeof b, "%X", unsigned(l));
      EXPECT_EQ(CallRuntimeBuiltin(c, 263, {Long(l)}).Text(), b);
      std::snprintf(b, sizeof b, "%o", unsigned(uint16_t(w)));
      EXPECT_EQ(CallRuntimeBuiltin(c, 148, {Int(w)}).Text(), b);
      std::snprintf(b, sizeof b, "%o", unsigned(l));
      EXPECT_EQ(CallRuntimeBuiltin(c, 262, {Long(l)}).Text(), b);
    }
    for (int i = 0; i < 3000; ++i) {
      // Wide exponents, and values around 1 where all three forms meet.
      double v = mantissa(random) * std::pow(10.0, i % 2 == 0 ? exponent(random) : near(random));
      if (i % 5 == 0) v = std::nearbyint(v * 1000) / 1000;
      SCOPED_TRACE(testing::Message() << v);
      EXPECT_EQ(CallRuntimeBuiltin(c, 227, {Double(v)}).Text(), ReferenceGeneral(v, 15));
      // The magnitude stays below 10^26, well within a float's range. Widening f back to double is
      // exact, so the reference rounds the very value the built-in receives.
      float f = float(mantissa(random) * std::pow(10.0, near(random)));
      EXPECT_EQ(CallRuntimeBuiltin(c, 228, {Single(f)}).Text(), ReferenceGeneral(f, 7));
    }
  });
}

}  // namespace
