// String instructions: join, compare, copy and free.
#include "instructions.h"

using namespace rt;

namespace {

bool OpJoin(RunContext* c, const uint16_t* o, uint16_t*) {
  // The new handle is kept in h until both operands have been read, so o[0] may name the same
  // register as o[1] or o[2].
  WORD h = JoinStrings(c, R(c, o[1]), R(c, o[2]));
  return SetR(c, o[0], h), true;
}

template <int Mode>
bool OpCompare(RunContext* c, const uint16_t* o, uint16_t*) {
  // The signed answer is stored as its 16 bits, so -1 would become 0xFFFF.
  int16_t t = CompareStrings(Mode, c, R(c, o[1]), R(c, o[2]));
  return SetR(c, o[0], uint16_t(t)), true;
}

bool OpFreeRegister(RunContext* c, const uint16_t* o, uint16_t*) {
  FreeStringValue(c, R(c, o[0]));
  return true;
}

bool OpFreeLocal(RunContext* c, const uint16_t* o, uint16_t*) {
  FreeStringValue(c, S(c, At(FP(c), o[0])));
  return true;
}

bool OpFreeGlobal(RunContext* c, const uint16_t* o, uint16_t*) {
  FreeStringValue(c, S(c, At(GB(c), o[0])));
  return true;
}

bool OpCopy(RunContext* c, const uint16_t* o, uint16_t*) {
  // The copy's handle replaces the source handle in the same operand; this routine does not free
  // the source.
  WORD h = CopyString(c, R(c, o[0]));
  return SetR(c, o[0], h), true;
}

}  // namespace

// Runs after the table's constructor has set every slot to OpNotBuilt; each index is the opcode
// that Decode takes from the word's upper 13 bits.
void FillStringInstructions(InstructionProc* t) {
  t[7] = OpJoin;
  t[18] = OpCompare<0>;
  t[25] = OpFreeRegister;
  t[26] = OpFreeLocal;
  t[31] = OpCopy;
  t[32] = OpFreeGlobal;
  t[39] = OpCompare<1>;
  t[40] = OpCompare<2>;
}
