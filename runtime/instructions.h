// Operand access for the instruction routines. Every register, stack and
// static access is bounds-checked here: the verifier covers the code, but
// the program can put any value in a register or in SP, FP and GB, and can
// rewrite the constants copy. A violation raises (1, 1).
#pragma once

#include <cstring>

#include "runtime.h"

// An instruction routine: the context, its operand words and the address of
// the next instruction (which a transfer replaces). False ends the run.
typedef bool (*InstructionProc)(RunContext* c, const uint16_t* o, uint16_t* next);

// The routines of each family, indexed by opcode (null: not of the family).
void FillControlInstructions(InstructionProc* table);
void FillIntegerInstructions(InstructionProc* table);
void FillStringInstructions(InstructionProc* table);
void FillBlockInstructions(InstructionProc* table);
void FillRealInstructions(InstructionProc* table);

namespace rt {

inline uint16_t R(RunContext* c, uint16_t a) {
  if (a > kCtxImageSize - 2) RaiseFatal(c);
  uint16_t v;
  std::memcpy(&v, c->image + a, 2);
  return v;
}
inline void SetR(RunContext* c, uint16_t a, uint16_t v) {
  if (a > kCtxImageSize - 2) RaiseFatal(c);
  std::memcpy(c->image + a, &v, 2);
}
inline int16_t RS(RunContext* c, uint16_t a) { return int16_t(R(c, a)); }
inline int32_t L(RunContext* c, uint16_t a) {
  if (a > kCtxImageSize - 4) RaiseFatal(c);
  int32_t v;
  std::memcpy(&v, c->image + a, 4);
  return v;
}
inline void SetL(RunContext* c, uint16_t a, int32_t v) {
  if (a > kCtxImageSize - 4) RaiseFatal(c);
  std::memcpy(c->image + a, &v, 4);
}

inline uint8_t* StackAt(RunContext* c, uint32_t y, uint32_t width) {
  if (y + width > kStackSize) RaiseFatal(c);
  return c->stack + y;
}
inline uint16_t S(RunContext* c, uint16_t y) {
  uint16_t v;
  std::memcpy(&v, StackAt(c, y, 2), 2);
  return v;
}
inline void SetS(RunContext* c, uint16_t y, uint16_t v) { std::memcpy(StackAt(c, y, 2), &v, 2); }
inline int32_t S32(RunContext* c, uint16_t y) {
  int32_t v;
  std::memcpy(&v, StackAt(c, y, 4), 4);
  return v;
}
inline void SetS32(RunContext* c, uint16_t y, int32_t v) { std::memcpy(StackAt(c, y, 4), &v, 4); }

inline uint16_t SP(RunContext* c) { return CtxWord(c, kCtxSP); }
inline uint16_t FP(RunContext* c) { return CtxWord(c, kCtxFP); }
inline uint16_t GB(RunContext* c) { return CtxWord(c, kCtxGB); }
// 16-bit address arithmetic, as the machine does it.
inline uint16_t At(uint16_t base, uint16_t offset) { return uint16_t(base + offset); }

// SP never leaves the block: a push needs SP >= 2, a pop SP <= 2046.
inline void Push(RunContext* c, uint16_t v) {
  uint16_t sp = SP(c);
  if (sp < 2 || sp > kStackSize) RaiseFatal(c);
  sp = uint16_t(sp - 2);
  SetS(c, sp, v);
  SetCtxWord(c, kCtxSP, sp);
}
inline uint16_t Pop(RunContext* c) {
  uint16_t sp = SP(c);
  uint16_t v = S(c, sp);
  SetCtxWord(c, kCtxSP, uint16_t(sp + 2));
  return v;
}

// Static words of the constants copy.
inline uint8_t* Static(RunContext* c, uint16_t offset) {
  uint8_t* base = StrHeapBase(c->hHeap);
  if (base == nullptr || uint32_t(offset) + 2 > c->constSize) RaiseFatal(c);
  return base + offset;
}

inline bool Truth(bool b, uint16_t* out) {
  *out = b ? 0xFFFF : 0;
  return true;
}

}  // namespace rt
