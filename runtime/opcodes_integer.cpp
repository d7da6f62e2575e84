// Moves and 16/32-bit integer arithmetic. All arithmetic is done in wider
// or unsigned types, so no edge value is undefined behaviour in C++.
#include "instructions.h"

using namespace rt;

namespace {

// Implements the integer instructions as small handlers that take their operands from o, store a
// result and return true to let the run go on. Arithmetic is done in a wider or unsigned type and
// then narrowed by Wrap16 or Wrap32, while the multiplies and powers go through Mul16, Mul32 and
// Power. Errors leave a handler through Overflow or DivideByZero, which do not return, so whatever
// must be stored has to be stored before them. FillIntegerInstructions enters the handlers in the
// table under their opcodes.
[[noreturn]] void Overflow(RunContext* c) { RaiseRuntimeError(c, 201, 201); }
[[noreturn]] void DivideByZero(RunContext* c) { RaiseRuntimeError(c, 200, 200); }

// Keeps the low 16 bits and reads them as signed: 32768 becomes -32768 and 65537 becomes 1.
int16_t Wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFFu)); }
int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v) & 0xFFFFFFFFu)); }
// The low word comes first: 1 and 2 give 0x00020001, or 131073. Widening before the shift keeps a
// high word of 0x8000 or more from being shifted into the sign of an int.
int32_t Imm32(uint16_t low, uint16_t high) { return int32_t(uint32_t(low) | uint32_t(high) << 16); }

// The multiplies with their overflow tests; they raise before storing.
int16_t Mul16(RunContext* c, int32_t x, int32_t y) {
  // Both factors must lie in the 16-bit range; the largest product, -32768 * -32768 = 2^30, then
  // fits 32 bits. Power keeps to this because each partial result has passed the test below.
  int32_t p = x * y;
  if (p < -32768 || p > 32767) Overflow(c);
  return int16_t(p);
}
// A magnitude of 2^31 or more overflows, -2147483648 included.
int32_t Mul32(RunContext* c, int64_t x, int64_t y) {
  int64_t p = x * y;
  if (p >= 2147483648LL || p <= -2147483648LL) Overflow(c);
  return int32_t(p);
}

// Power: the exponent is an unsigned count. Bases 0, 1 and -1 need no
// repetition; any other base overflows within 32 multiplications.
template <typename Mul>
int64_t Power(int64_t x, uint64_t count, Mul mul) {
  // Tested before the base, so 0 to the power 0 is 1.
  if (count == 0) return 1;
  if (x == 0) return 0;
  if (x == 1) return 1;
  if (x == -1) return (count & 1u) != 0 ? -1 : 1;
  int64_t r = 1;
  // The loop ends early when mul raises. With Mul16 and base 2 the 14th step gives 16384 and the
  // 15th, 32768, overflows.
  for (uint64_t i = 0; i < count; ++i) r = mul(r, x);
  return r;
}

// ---- moves
bool Op3(RunContext* c, const uint16_t* o, uint16_t*) { return SetR(c, o[0], o[1]), true; }
// Op4, Op23 and Op33 load a word and differ in the address: FP(c) with an operand, R(c, o[1]), or
// GB(c) with an operand. Op57, Op67 and Op71 are their 32-bit counterparts.
bool Op4(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], S(c, At(FP(c), o[1]))), true;
}
bool Op5(RunContext* c, const uint16_t* o, uint16_t*) {
  // The matching stores are Op5, Op24 and Op30, with Op58, Op68 and Op69 for 32 bits. Op6, Op41,
  // Op59 and Op70 store a constant from the operands instead.
  return SetS(c, At(FP(c), o[0]), R(c, o[1])), true;
}
bool Op6(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS(c, At(FP(c), o[0]), o[1]), true;
}
bool Op10(RunContext* c, const uint16_t* o, uint16_t*) { return Push(c, R(c, o[0])), true; }
bool Op11(RunContext* c, const uint16_t* o, uint16_t*) { return Push(c, o[0]), true; }
bool Op12(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t v = Pop(c);
  return SetR(c, o[0], v), true;
}
bool Op21(RunContext* c, const uint16_t* o, uint16_t*) {
  // Wraps modulo 65536 without an overflow error, unlike Op16: 65535 + 1 gives 0. Op36 is the same
  // for subtraction.
  return SetR(c, o[0], uint16_t(R(c, o[0]) + o[1])), true;
}
bool Op22(RunContext* c, const uint16_t* o, uint16_t*) { return SetR(c, o[0], R(c, o[1])), true; }
bool Op23(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], S(c, R(c, o[1]))), true;
}
bool Op24(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS(c, R(c, o[0]), R(c, o[1])), true;
}
bool Op27(RunContext* c, const uint16_t* o, uint16_t*) {
  // Stores the address itself, where Op4 stores the word found there.
  return SetR(c, o[0], At(FP(c), o[1])), true;
}
bool Op29(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], At(GB(c), o[1])), true;
}
bool Op30(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS(c, At(GB(c), o[0]), R(c, o[1])), true;
}
bool Op33(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], S(c, At(GB(c), o[1]))), true;
}
bool Op36(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], uint16_t(R(c, o[0]) - o[1])), true;
}
bool Op41(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS(c, At(GB(c), o[0]), o[1]), true;
}
bool Op46(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t v = R(c, o[1]);
  // memcpy makes no demand on alignment, so the offset in o[0] may be odd.
  std::memcpy(Static(c, o[0]), &v, 2);
  return true;
}
bool Op47(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t v;
  std::memcpy(&v, Static(c, o[1]), 2);
  return SetR(c, o[0], v), true;
}
bool Op56(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], Imm32(o[1], o[2])), true;
}
bool Op57(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], S32(c, At(FP(c), o[1]))), true;
}
bool Op58(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS32(c, At(FP(c), o[0]), L(c, o[1])), true;
}
bool Op59(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS32(c, At(FP(c), o[0]), Imm32(o[1], o[2])), true;
}
bool Op67(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], S32(c, R(c, o[1]))), true;
}
bool Op68(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS32(c, R(c, o[0]), L(c, o[1])), true;
}
bool Op69(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS32(c, At(GB(c), o[0]), L(c, o[1])), true;
}
bool Op70(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetS32(c, At(GB(c), o[0]), Imm32(o[1], o[2])), true;
}
bool Op71(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], S32(c, At(GB(c), o[1]))), true;
}

// ---- 16-bit arithmetic
bool Op13(RunContext* c, const uint16_t* o, uint16_t*) {
  // The operand is promoted to int before the complement, so the cast is needed to drop the upper
  // bits: 0 gives 0xFFFF.
  return SetR(c, o[0], uint16_t(~R(c, o[0]))), true;
}
bool Op14(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], uint16_t(Mul16(c, RS(c, o[0]), RS(c, o[1])))), true;
}
// -32768 / -1 gives -32768 (the wrapped quotient), as the 32-bit divide
// gives -2147483648 for its edge.
bool Op15(RunContext* c, const uint16_t* o, uint16_t*) {
  // The quotient is cut toward zero, so -7 / 2 gives -3.
  int32_t y = RS(c, o[1]);
  if (y == 0) DivideByZero(c);
  return SetR(c, o[0], uint16_t(Wrap16(int32_t(RS(c, o[0])) / y))), true;
}
bool Op16(RunContext* c, const uint16_t* o, uint16_t*) {
  int32_t s = int32_t(RS(c, o[0])) + RS(c, o[1]);
  // The wrapped sum is stored before the error is raised: 32767 + 1 leaves -32768 behind and then
  // overflows. Op17, Op62 and Op63 keep the same order.
  SetR(c, o[0], uint16_t(Wrap16(s)));
  if (s < -32768 || s > 32767) Overflow(c);
  return true;
}
bool Op17(RunContext* c, const uint16_t* o, uint16_t*) {
  int32_t s = int32_t(RS(c, o[0])) - RS(c, o[1]);
  SetR(c, o[0], uint16_t(Wrap16(s)));
  if (s < -32768 || s > 32767) Overflow(c);
  return true;
}
bool Op19(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  Truth(R(c, o[0]) == R(c, o[1]), &t);
  return SetR(c, o[0], t), true;
}
bool Op37(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  // Order depends on the sign, so this compares through RS; for equality in Op19 the bare bits are
  // enough.
  Truth(RS(c, o[0]) > RS(c, o[1]), &t);
  return SetR(c, o[0], t), true;
}
bool Op38(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  Truth(RS(c, o[0]) >= RS(c, o[1]), &t);
  return SetR(c, o[0], t), true;
}
bool Op53(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], uint16_t(R(c, o[0]) ^ R(c, o[1]))), true;
}
// The remainder of -32768 by -1 is 0.
bool Op78(RunContext* c, const uint16_t* o, uint16_t*) {
  // The remainder takes the sign of the dividend: -7 by 2 gives -1.
  int32_t y = RS(c, o[1]);
  if (y == 0) DivideByZero(c);
  return SetR(c, o[0], uint16_t(Wrap16(int32_t(RS(c, o[0])) % y))), true;
}
bool Op79(RunContext* c, const uint16_t* o, uint16_t*) {
  // An exponent of -1 counts as 65535: base 2 then overflows, while base 1 gives 1 and base -1
  // gives -1.
  int64_t r = Power(RS(c, o[0]), R(c, o[1]), [c](int64_t a, int64_t b) {
    return int64_t(Mul16(c, int32_t(a), int32_t(b)));
  });
  return SetR(c, o[0], uint16_t(Wrap16(int32_t(r)))), true;
}
bool Op85(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], uint16_t(R(c, o[0]) & R(c, o[1]))), true;
}
bool Op86(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetR(c, o[0], uint16_t(R(c, o[0]) | R(c, o[1]))), true;
}

// ---- 32-bit arithmetic
bool Op54(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], L(c, o[0]) ^ L(c, o[1])), true;
}
bool Op60(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], Mul32(c, L(c, o[0]), L(c, o[1]))), true;
}
// -2147483648 / -1 gives -2147483648, as given.
bool Op61(RunContext* c, const uint16_t* o, uint16_t*) {
  // Dividing in 64 bits matters for -2147483648 / -1, whose quotient 2147483648 does not fit 32
  // bits.
  int64_t y = L(c, o[1]);
  if (y == 0) DivideByZero(c);
  return SetL(c, o[0], Wrap32(int64_t(L(c, o[0])) / y)), true;
}
bool Op62(RunContext* c, const uint16_t* o, uint16_t*) {
  int64_t s = int64_t(L(c, o[0])) + L(c, o[1]);
  SetL(c, o[0], Wrap32(s));
  // A sum outside 32 bits does not survive the round trip: 2147483648 comes back as -2147483648
  // and differs.
  if (s != int64_t(int32_t(s))) Overflow(c);
  return true;
}
bool Op63(RunContext* c, const uint16_t* o, uint16_t*) {
  int64_t s = int64_t(L(c, o[0])) - L(c, o[1]);
  SetL(c, o[0], Wrap32(s));
  if (s != int64_t(int32_t(s))) Overflow(c);
  return true;
}
bool Op64(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  Truth(L(c, o[0]) == L(c, o[1]), &t);
  // The operands have 32 bits, but the truth value is a 16-bit word and so goes through SetR, as
  // in Op65 and Op66.
  return SetR(c, o[0], t), true;
}
bool Op65(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  Truth(L(c, o[0]) > L(c, o[1]), &t);
  return SetR(c, o[0], t), true;
}
bool Op66(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t t;
  Truth(L(c, o[0]) >= L(c, o[1]), &t);
  return SetR(c, o[0], t), true;
}
bool Op72(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], int32_t(RS(c, o[0]))), true;
}
bool Op73(RunContext* c, const uint16_t* o, uint16_t*) {
  int32_t v = L(c, o[0]);
  // Only tests whether the value fits 16 bits and stores nothing: -5 passes, 40000 overflows.
  if (v < -32768 || v > 32767) Overflow(c);
  return true;
}
// The remainder of -2147483648 by -1 is 0.
bool Op80(RunContext* c, const uint16_t* o, uint16_t*) {
  int64_t y = L(c, o[1]);
  if (y == 0) DivideByZero(c);
  return SetL(c, o[0], Wrap32(int64_t(L(c, o[0])) % y)), true;
}
bool Op81(RunContext* c, const uint16_t* o, uint16_t*) {
  // An exponent of -1 becomes 4294967295. Power's shortcuts for 0, 1 and -1 keep such a count from
  // running the loop, since those bases never overflow.
  int64_t r = Power(L(c, o[0]), uint32_t(L(c, o[1])),
                    [c](int64_t a, int64_t b) { return int64_t(Mul32(c, a, b)); });
  return SetL(c, o[0], Wrap32(r)), true;
}
bool Op87(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], L(c, o[0]) & L(c, o[1])), true;
}
bool Op88(RunContext* c, const uint16_t* o, uint16_t*) {
  return SetL(c, o[0], L(c, o[0]) | L(c, o[1])), true;
}
bool Op89(RunContext* c, const uint16_t* o, uint16_t*) { return SetL(c, o[0], ~L(c, o[0])), true; }

}  // namespace

// Each handler's number is its opcode, so name and index must agree. Gaps such as 8 and 9 are left
// untouched; FillControlInstructions sets those two.
void FillIntegerInstructions(InstructionProc* t) {
  t[3] = Op3;
  t[4] = Op4;
  t[5] = Op5;
  t[6] = Op6;
  t[10] = Op10;
  t[11] = Op11;
  t[12] = Op12;
  t[13] = Op13;
  t[14] = Op14;
  t[15] = Op15;
  t[16] = Op16;
  t[17] = Op17;
  t[19] = Op19;
  t[21] = Op21;
  t[22] = Op22;
  t[23] = Op23;
  t[24] = Op24;
  t[27] = Op27;
  t[29] = Op29;
  t[30] = Op30;
  t[33] = Op33;
  t[36] = Op36;
  t[37] = Op37;
  t[38] = Op38;
  t[41] = Op41;
  t[46] = Op46;
  t[47] = Op47;
  t[53] = Op53;
  t[54] = Op54;
  t[56] = Op56;
  t[57] = Op57;
  t[58] = Op58;
  t[59] = Op59;
  t[60] = Op60;
  t[61] = Op61;
  t[62] = Op62;
  t[63] = Op63;
  t[64] = Op64;
  t[65] = Op65;
  t[66] = Op66;
  t[67] = Op67;
  t[68] = Op68;
  t[69] = Op69;
  t[70] = Op70;
  t[71] = Op71;
  t[72] = Op72;
  t[73] = Op73;
  t[78] = Op78;
  t[79] = Op79;
  t[80] = Op80;
  t[81] = Op81;
  t[85] = Op85;
  t[86] = Op86;
  t[87] = Op87;
  t[88] = Op88;
  t[89] = Op89;
}
