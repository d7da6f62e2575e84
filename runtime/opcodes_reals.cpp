// Single and double real instructions: moves, conversions, arithmetic and
// comparison. The floating-point unit's invalid-operation, division-by-zero
// and overflow exceptions become the pending floating-point code (what
// MATHERROR records); only the checked instructions turn it into an error.
// The host's flags are cleared around every operation, so no stale flag
// reaches another instruction, and underflow and inexact results stay
// silent. Every conversion from a real is range-checked before the C++
// conversion, which would be undefined outside the target's range.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include "instructions.h"

using namespace rt;

namespace {

constexpr int kWatched = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

double D(RunContext* c, uint16_t a) {
  if (a > kCtxImageSize - 8) RaiseFatal(c);
  double v;
  std::memcpy(&v, c->image + a, 8);
  return v;
}
void SetD(RunContext* c, uint16_t a, double v) {
  if (a > kCtxImageSize - 8) RaiseFatal(c);
  std::memcpy(c->image + a, &v, 8);
}
float F(RunContext* c, uint16_t a) {
  if (a > kCtxImageSize - 4) RaiseFatal(c);
  float v;
  std::memcpy(&v, c->image + a, 4);
  return v;
}
void SetF(RunContext* c, uint16_t a, float v) {
  if (a > kCtxImageSize - 4) RaiseFatal(c);
  std::memcpy(c->image + a, &v, 4);
}

// Double to single with the unit's overflow: values that round beyond the
// largest single become infinities and record overflow.
float ToSingle(double d) {
  constexpr double kLimit = 0x1.ffffffp127;  // halfway to 2^128 rounds up
  if (std::isfinite(d) && std::fabs(d) >= kLimit) {
    MATHERROR(0x84);
    return d < 0 ? -HUGE_VALF : HUGE_VALF;
  }
  volatile double v = d;
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile float f = float(v);
  RecordFpExceptions();
  return f;
}

// Rounding to a long: ties to even; above the range records overflow and
// leaves the target, below it (or NaN) is the unit's invalid operation,
// which stores the integer indefinite.
void RoundToLongInto(RunContext* c, uint16_t a, double v) {
  double r = std::nearbyint(v);
  std::feclearexcept(FE_ALL_EXCEPT);
  if (r > 2147483647.0) {
    MATHERROR(0x84);
  } else if (!(r >= -2147483648.0)) {
    MATHERROR(0x81);
    SetL(c, a, INT32_MIN);
  } else {
    SetL(c, a, int32_t(r));
  }
  CheckPendingMathError(c);
}

enum class Arith { Add, Sub, Mul, Div, IntDiv };

// The operands and results pass through volatiles so that the operation
// stays between the flag clear and the flag test. A single integer
// division divides in double and rounds the quotient once.
template <typename T>
T Apply(Arith k, T a, T b) {
  if constexpr (std::is_same_v<T, float>) {
    if (k == Arith::IntDiv) return ToSingle(Apply<double>(k, a, b));
  }
  volatile T x = a, y = b;
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile T r = 0;
  switch (k) {
    case Arith::Add:
      r = x + y;
      break;
    case Arith::Sub:
      r = x - y;
      break;
    case Arith::Mul:
      r = x * y;
      break;
    case Arith::Div:
      r = x / y;
      break;
    case Arith::IntDiv:
      r = std::trunc(std::nearbyint(x) / std::nearbyint(y));
      break;
  }
  RecordFpExceptions();
  return r;
}

template <Arith K>
bool OpArithF(RunContext* c, const uint16_t* o, uint16_t*) {
  SetF(c, o[0], Apply<float>(K, F(c, o[0]), F(c, o[1])));
  CheckPendingMathError(c);
  return true;
}
template <Arith K>
bool OpArithD(RunContext* c, const uint16_t* o, uint16_t*) {
  SetD(c, o[0], Apply<double>(K, D(c, o[0]), D(c, o[1])));
  CheckPendingMathError(c);
  return true;
}

bool OpPowF(RunContext* c, const uint16_t* o, uint16_t*) {
  float x = F(c, o[0]), y = F(c, o[1]);
  PowerSingle(&x, &y, c);
  SetF(c, o[0], x);
  return true;
}
bool OpPowD(RunContext* c, const uint16_t* o, uint16_t*) {
  double x = D(c, o[0]), y = D(c, o[1]);
  PowerDouble(&x, &y, c);
  SetD(c, o[0], x);
  return true;
}

// Comparisons are unchecked: an unordered operand leaves the invalid
// operation pending for the next checked instruction.
template <typename T, int Mode>
bool Compare(T x, T y) {
  std::feclearexcept(FE_ALL_EXCEPT);
  bool r = Mode == 0 ? x == y : Mode == 1 ? x > y : x >= y;
  if (std::isnan(x) || std::isnan(y)) {
    r = false;
    if (Mode != 0) MATHERROR(0x81);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  return r;
}
template <int Mode>
bool OpCompareF(RunContext* c, const uint16_t* o, uint16_t*) {
  bool r = Compare<float, Mode>(F(c, o[0]), F(c, o[1]));
  return SetR(c, o[0], r ? 0xFFFF : 0), true;
}
template <int Mode>
bool OpCompareD(RunContext* c, const uint16_t* o, uint16_t*) {
  bool r = Compare<double, Mode>(D(c, o[0]), D(c, o[1]));
  return SetR(c, o[0], r ? 0xFFFF : 0), true;
}

double Immediate(const uint16_t* w) {
  uint8_t bytes[8];
  for (int i = 0; i < 4; ++i) {
    bytes[2 * i] = uint8_t(w[i] & 0xFF);
    bytes[2 * i + 1] = uint8_t(w[i] >> 8);
  }
  double v;
  std::memcpy(&v, bytes, 8);
  return v;
}

bool OpMoveImmediate(RunContext* c, const uint16_t* o, uint16_t*) {
  SetD(c, o[0], Immediate(o + 1));
  return true;
}
bool OpLoadStack(RunContext* c, const uint16_t* o, uint16_t*) {
  double v;
  std::memcpy(&v, StackAt(c, At(R(c, o[1]), o[2]), 8), 8);
  SetD(c, o[0], v);
  return true;
}
bool OpStoreStack(RunContext* c, const uint16_t* o, uint16_t*) {
  double v = D(c, o[2]);
  std::memcpy(StackAt(c, At(R(c, o[0]), o[1]), 8), &v, 8);
  return true;
}
bool OpStoreStackImmediate(RunContext* c, const uint16_t* o, uint16_t*) {
  double v = Immediate(o + 2);
  std::memcpy(StackAt(c, At(R(c, o[0]), o[1]), 8), &v, 8);
  return true;
}

bool OpIntToSingle(RunContext* c, const uint16_t* o, uint16_t*) {
  SetF(c, o[0], float(RS(c, o[0])));
  CheckPendingMathError(c);
  return true;
}
bool OpLongToDouble(RunContext* c, const uint16_t* o, uint16_t*) {
  SetD(c, o[0], double(L(c, o[0])));
  CheckPendingMathError(c);
  return true;
}
bool OpLongToSingle(RunContext* c, const uint16_t* o, uint16_t*) {
  SetF(c, o[0], float(L(c, o[0])));
  std::feclearexcept(FE_ALL_EXCEPT);
  return true;
}
bool OpSingleToLong(RunContext* c, const uint16_t* o, uint16_t*) {
  RoundToLongInto(c, o[0], F(c, o[0]));
  return true;
}
bool OpSingleToDouble(RunContext* c, const uint16_t* o, uint16_t*) {
  volatile float f = F(c, o[0]);
  std::feclearexcept(FE_ALL_EXCEPT);
  volatile double d = f;
  RecordFpExceptions();
  SetD(c, o[0], d);
  CheckPendingMathError(c);
  return true;
}
bool OpDoubleToLong(RunContext* c, const uint16_t* o, uint16_t*) {
  RoundToLongInto(c, o[0], D(c, o[0]));
  return true;
}
bool OpDoubleToSingle(RunContext* c, const uint16_t* o, uint16_t*) {
  SetF(c, o[0], ToSingle(D(c, o[0])));
  CheckPendingMathError(c);
  return true;
}

}  // namespace

// The pending code of the first exception that the operation raised, then clears them.
void RecordFpExceptions() {
  int raised = std::fetestexcept(kWatched);
  std::feclearexcept(FE_ALL_EXCEPT);
  if ((raised & FE_INVALID) != 0)
    MATHERROR(0x81);
  else if ((raised & FE_DIVBYZERO) != 0)
    MATHERROR(0x83);
  else if ((raised & FE_OVERFLOW) != 0)
    MATHERROR(0x84);
}

void FillRealInstructions(InstructionProc* t) {
  t[92] = OpMoveImmediate;
  t[93] = OpLoadStack;
  t[94] = OpStoreStack;
  t[95] = OpStoreStackImmediate;
  t[96] = OpIntToSingle;
  t[97] = OpLongToDouble;
  t[98] = OpLongToSingle;
  t[99] = OpSingleToLong;
  t[100] = OpSingleToDouble;
  t[101] = OpDoubleToLong;
  t[102] = OpDoubleToSingle;
  t[103] = OpArithF<Arith::Add>;
  t[104] = OpArithF<Arith::Sub>;
  t[105] = OpArithF<Arith::Mul>;
  t[106] = OpArithF<Arith::Div>;
  t[107] = OpPowF;
  t[108] = OpCompareF<0>;
  t[109] = OpCompareF<1>;
  t[110] = OpCompareF<2>;
  t[111] = OpArithD<Arith::Add>;
  t[112] = OpArithD<Arith::Sub>;
  t[113] = OpArithD<Arith::Mul>;
  t[114] = OpArithD<Arith::Div>;
  t[115] = OpPowD;
  t[116] = OpCompareD<0>;
  t[117] = OpCompareD<1>;
  t[118] = OpCompareD<2>;
  t[119] = OpArithF<Arith::IntDiv>;
  t[120] = OpArithD<Arith::IntDiv>;
}
