// Array and block instructions: array creation, element offsets, block
// loads and stores, template copies. Arrays and records are blocks of the
// run's string heap. The program can write any handle into a register and
// any word into a descriptor, so every access is checked against the live
// block it names: a handle that names no live block, or a range outside
// it, is a violation (1, 1).
#include "instructions.h"

using namespace rt;

namespace {

constexpr uint32_t kMaxArrayData = 32767;

uint8_t* BlockAt(RunContext* c, uint16_t handle, uint32_t offset, uint32_t width) {
  uint32_t size = StrHeapBlockSize(c->hHeap, handle);
  if (size == 0 || offset + width > size) RaiseFatal(c);
  return StrHeapBase(c->hHeap) + handle + offset;
}

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v & 0xFF);
  p[1] = uint8_t(v >> 8);
}

// Extent of a {upper, lower} pair; negative for an empty-below-zero pair.
int32_t Extent(const uint8_t* pair) {
  return int32_t(int16_t(Word(pair))) - int32_t(int16_t(Word(pair + 2))) + 1;
}

// Opcode 42. Sizes are computed in 32 bits: a negative extent, data above
// 32,767 bytes or a failed allocation is the trappable (5, 5).
bool OpDim(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t elementSize = o[0];
  uint16_t n = o[1];
  uint32_t header = 4 + 4u * n;
  const uint8_t* pairs = StackAt(c, SP(c), 4u * n);
  uint32_t size = elementSize;
  if (size > kMaxArrayData) RaiseRuntimeError(c, 5, 5);
  for (uint16_t i = 0; i < n; ++i) {
    int32_t extent = Extent(pairs + 4u * i);
    if (extent < 0) RaiseRuntimeError(c, 5, 5);
    size *= uint32_t(extent);
    if (size > kMaxArrayData) RaiseRuntimeError(c, 5, 5);
  }
  WORD h = StrHeapAlloc(c->hHeap, UINT(header + size));
  if (h == 0) RaiseRuntimeError(c, 5, 5);
  uint8_t* p = StrHeapBase(c->hHeap) + h;
  PutWord(p, n);
  PutWord(p + 2, elementSize);
  std::memcpy(p + 4, pairs, 4u * n);
  SetR(c, 0, h);
  return true;
}

// Opcode 91. The descriptor must describe its own block: the program can
// have rewritten it.
bool OpElement(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t array = R(c, o[1]);
  uint16_t count = o[2];
  uint32_t blockSize = StrHeapBlockSize(c->hHeap, array);
  const uint8_t* p = BlockAt(c, array, 0, 4);
  uint32_t n = Word(p);
  uint32_t header = 4 + 4 * n;
  if (header > blockSize) RaiseFatal(c);
  uint64_t data = Word(p + 2);
  for (uint32_t i = 0; i < n; ++i) {
    int32_t extent = Extent(p + 4 + 4 * i);
    if (extent < 0) RaiseFatal(c);
    data *= uint32_t(extent);
    if (data > blockSize) RaiseFatal(c);
  }
  if (header + data > blockSize) RaiseFatal(c);
  if (n != count) RaiseRuntimeError(c, 3, 3);
  const uint8_t* subscripts = StackAt(c, SP(c), 2u * count);
  uint32_t stride = Word(p + 2);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* pair = p + 4 + 4 * i;
    int32_t upper = int16_t(Word(pair));
    int32_t lower = int16_t(Word(pair + 2));
    int32_t s = int16_t(Word(subscripts + 2 * i));
    if (s > upper || s < lower) RaiseRuntimeError(c, 2, 2);
    offset += uint32_t(s - lower) * stride;
    stride *= uint32_t(upper - lower + 1);
  }
  // The descriptor check bounds both products by the block's size.
  SetR(c, o[0], uint16_t(offset + header));
  SetCtxWord(c, kCtxSP, uint16_t(SP(c) + 2 * count));
  return true;
}

// Opcode 43: R[a] is read before the copy overwrites it.
bool OpLoadBlock(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t count = o[2];
  if (uint32_t(o[0]) + count > kCtxImageSize) RaiseFatal(c);
  const uint8_t* from = BlockAt(c, R(c, o[0]), R(c, o[1]), count);
  std::memcpy(c->image + o[0], from, count);
  return true;
}

// Opcode 44. A string element's old heap string is freed unless the new
// handle is the same one; freeing a handle that is no longer live is a
// no-op of the heap.
bool OpStoreBlock(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t count = o[3] & 0x7FFF;
  if (uint32_t(o[2]) + count > kCtxImageSize) RaiseFatal(c);
  uint8_t* to = BlockAt(c, R(c, o[0]), R(c, o[1]), count);
  if ((o[3] & 0x8000) != 0 && count >= 2) {
    uint16_t old = Word(to);
    if (old == R(c, o[2])) return true;
    FreeStringValue(c, old);
  }
  std::memcpy(to, c->image + o[2], count);
  return true;
}

// Opcode 45. The template lies in the constants copy, which the program
// can rewrite, so its size word is checked against the copy.
bool OpTemplate(RunContext* c, const uint16_t* o, uint16_t*) {
  uint16_t slot = At(FP(c), o[0]);
  StackAt(c, slot, 2);
  const uint8_t* t = Static(c, o[1]);
  uint32_t size = Word(t);
  if (size < 2 || uint32_t(o[1]) + size > c->constSize) RaiseFatal(c);
  WORD h = StrHeapAlloc(c->hHeap, size);
  if (h == 0) RaiseRuntimeError(c, 301, 1);
  std::memcpy(StrHeapBase(c->hHeap) + h, StrHeapBase(c->hHeap) + o[1], size);
  SetS(c, slot, h);
  return true;
}

bool OpLoadWord(RunContext* c, const uint16_t* o, uint16_t*) {
  SetR(c, o[0], Word(BlockAt(c, R(c, o[0]), o[1], 2)));
  return true;
}

bool OpStoreWord(RunContext* c, const uint16_t* o, uint16_t*) {
  PutWord(BlockAt(c, R(c, o[0]), o[1], 2), R(c, o[2]));
  return true;
}

}  // namespace

void FillBlockInstructions(InstructionProc* t) {
  t[42] = OpDim;
  t[43] = OpLoadBlock;
  t[44] = OpStoreBlock;
  t[45] = OpTemplate;
  t[48] = OpLoadWord;
  t[55] = OpStoreWord;
  t[91] = OpElement;
}
