// The math built-ins: conversions with range checks, floor and truncation,
// the library's functions, and the floating-point environment of a run.
// Each library call starts from clear flags, and its flags are turned into
// the math library's error word and cleared at once, so no stale flag can
// raise at another line. Underflow and inexact results are no errors (the
// exponential of -1000 is 0). Every conversion from a double is
// range-checked before the C++ conversion, which would be undefined outside
// the target's range.
#include <bit>
#include <cerrno>
#include <cfenv>
#include <cmath>

#include "runtime.h"

namespace {

// Library-wide, as the error word of a math library is; one task runs at
// a time and nothing yields between setting and reading it.
WORD g_mathError = kMathNoError;

constexpr int kErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
// Half-way between the largest single and 2^128: doubles from here on
// round to an infinity.
constexpr double kSingleLimit = 0x1.ffffffp127;

void BeginLibraryCall() {
  g_mathError = kMathNoError;
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
}

// The error word from what the call raised: an overflow is a range error;
// an invalid operation or a pole (division by zero) a domain error.
void EndLibraryCall() {
  int raised = std::fetestexcept(kErrorFlags);
  int library = errno;
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  if ((raised & FE_OVERFLOW) != 0)
    g_mathError = kMathRange;
  else if ((raised & (FE_INVALID | FE_DIVBYZERO)) != 0 || library == EDOM)
    g_mathError = kMathDomain;
}

double ArgDouble(RunContext* c) {
  double v;
  GetArgDouble(c, 1, &v);
  return v;
}

// The whole number nearest to the value, halves to even, when it lies in
// [low, high]; else the range error.
bool RoundInRange(double value, double low, double high, double* rounded) {
  double r = std::nearbyint(value);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (!(r >= low && r <= high)) {  // NaN fails both
    g_mathError = kMathRange;
    return false;
  }
  *rounded = r;
  return true;
}

// ---- the built-ins ---------------------------------------------------------------

void ToDouble(RunContext* c) {
  double v = ArgDouble(c);
  SetArgDouble(c, 0, &v);
}

void ToSingle(RunContext* c) {
  double v = ArgDouble(c);
  float f;
  DoubleToSingle(&v, &f);
  RaiseMathError(c);
  SetArgSingle(c, 0, std::bit_cast<DWORD>(f));
}

void ToInteger(RunContext* c) {
  double v = ArgDouble(c);
  g_mathError = kMathNoError;
  int16_t r = RoundToInt(&v);
  RaiseMathError(c);
  SetArgWord(c, 0, WORD(r));
}

// Both ways out of the range give 201 here; the conversion instructions
// give 354 below it.
void ToLong(RunContext* c) {
  double v = ArgDouble(c);
  g_mathError = kMathNoError;
  int32_t r = RoundToLong(&v);
  RaiseMathError(c);
  SetArgDWord(c, 0, DWORD(r));
}

void FloorOf(RunContext* c) {
  double r = std::floor(ArgDouble(c));
  std::feclearexcept(FE_ALL_EXCEPT);
  SetArgDouble(c, 0, &r);
}

void TruncOf(RunContext* c) {
  double r = std::trunc(ArgDouble(c));
  std::feclearexcept(FE_ALL_EXCEPT);
  SetArgDouble(c, 0, &r);
}

// The square root goes through the pending floating-point code, so it also
// raises what an unchecked instruction before it left.
void SquareRoot(RunContext* c) {
  volatile double v = ArgDouble(c);
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile double r = std::sqrt(v);
  RecordFpExceptions();
  errno = 0;
  double result = r;
  SetArgDouble(c, 0, &result);
  CheckPendingMathError(c);
}

// The functions of one shape: clear, call, store, raise the error word.
template <double (*F)(double)>
void LibraryFunction(RunContext* c) {
  volatile double v = ArgDouble(c);
  BeginLibraryCall();
  volatile double r = F(v);
  EndLibraryCall();
  double result = r;
  SetArgDouble(c, 0, &result);
  RaiseMathError(c);
}

double Exp(double x) { return std::exp(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Atan(double x) { return std::atan(x); }

}  // namespace

void BeginRunMath(std::fenv_t* saved) {
  std::fegetenv(saved);
  std::fesetenv(FE_DFL_ENV);
  g_mathError = kMathNoError;
}

void EndRunMath(const std::fenv_t* saved) { std::fesetenv(saved); }

WORD MathLibraryError() { return g_mathError; }
void ClearMathLibraryError() { g_mathError = kMathNoError; }

void RaiseMathError(RunContext* c) {
  WORD e = g_mathError;
  if (e == kMathNoError) return;
  g_mathError = kMathNoError;
  if (e == kMathRange) RaiseRuntimeError(c, 201, 201);
  RaiseRuntimeError(c, 354, 354);
}

int32_t RoundToLong(const double* value) {
  double r;
  if (!RoundInRange(*value, -2147483648.0, 2147483647.0, &r)) return 0;
  return int32_t(r);
}

int16_t RoundToInt(const double* value) {
  double r;
  if (!RoundInRange(*value, -32768.0, 32767.0, &r)) return 0;
  return int16_t(r);
}

void DoubleToSingle(const double* value, float* single) {
  double d = *value;
  if (std::isfinite(d) && std::fabs(d) >= kSingleLimit) {
    g_mathError = kMathRange;
    *single = d < 0 ? -HUGE_VALF : HUGE_VALF;
    return;
  }
  volatile float f = float(d);  // in range, an infinity or NaN
  std::feclearexcept(FE_ALL_EXCEPT);
  *single = f;
  g_mathError = kMathNoError;
}

void PowerDouble(double* base, const double* exponent, RunContext* c) {
  volatile double x = *base, y = *exponent;
  BeginLibraryCall();
  volatile double r = std::pow(x, y);
  EndLibraryCall();
  RaiseMathError(c);
  *base = r;
}

void PowerSingle(float* base, const float* exponent, RunContext* c) {
  double r = *base;
  double y = *exponent;
  PowerDouble(&r, &y, c);
  DoubleToSingle(&r, base);
  RaiseMathError(c);
}

void FillMathBuiltins(BUILTINPROC* t) {
  t[233] = ToDouble;
  t[234] = ToSingle;
  t[235] = ToInteger;
  t[236] = ToLong;
  t[237] = FloorOf;
  t[238] = TruncOf;
  t[242] = LibraryFunction<Atan>;
  t[243] = LibraryFunction<Cos>;
  t[244] = LibraryFunction<Tan>;
  t[245] = LibraryFunction<Sin>;
  t[246] = SquareRoot;
  t[247] = LibraryFunction<Exp>;
  t[248] = LibraryFunction<Log>;
}
