// Parameter access for built-ins: every parameter is passed by reference,
// its data-stack address in the block at SP. The program controls SP, the
// count and the addresses, so each is checked against the stack block.
#include <cstdarg>
#include <cstring>

#include "instructions.h"
#include "runtime.h"

namespace {

constexpr int16_t kCountParam = -1;
constexpr int16_t kLockSlots = 5;

// The parameter's address, with room for `width` bytes there.
uint16_t ParamAt(RunContext* c, int16_t n, uint32_t width) {
  uint16_t sp = rt::SP(c);
  uint16_t count = rt::S(c, sp);
  // A function's result is parameter 0, so `count` itself is a parameter.
  if (n < 0 || uint16_t(n) > count) RaiseFatal(c);
  uint16_t at = rt::S(c, uint16_t(sp + 2 + 2 * uint32_t(n)));
  rt::StackAt(c, at, width);
  return at;
}

void Store(RunContext* c, int16_t n, const void* value, uint32_t width) {
  if (n == kCountParam) return;
  std::memcpy(c->stack + ParamAt(c, n, width), value, width);
}

}  // namespace

uint16_t ArgAddress(RunContext* c, int16_t n) { return ParamAt(c, n, 0); }

DWORD GetArgWord(RunContext* c, int16_t n) {
  if (n == kCountParam) return rt::S(c, rt::SP(c));
  // An integer may sit in the stack's last word: its high word reads as 0.
  uint16_t at = ParamAt(c, n, 2);
  DWORD v = 0;
  std::memcpy(&v, c->stack + at, at + 4u <= kStackSize ? 4 : 2);
  return v;
}

WORD GetArgString(RunContext* c, int16_t n) { return rt::S(c, ParamAt(c, n, 2)); }

DWORD GetArgSingle(RunContext* c, int16_t n, void* destination4) {
  DWORD bits;
  std::memcpy(&bits, c->stack + ParamAt(c, n, 4), 4);
  if (destination4 != nullptr) std::memcpy(destination4, &bits, 4);
  return bits;
}

uint16_t GetArgDouble(RunContext* c, int16_t n, void* destination8) {
  uint16_t at = ParamAt(c, n, 8);
  if (destination8 != nullptr) std::memcpy(destination8, c->stack + at, 8);
  return at;
}

void SetArgWord(RunContext* c, int16_t n, WORD value) { Store(c, n, &value, 2); }
void SetArgString(RunContext* c, int16_t n, WORD handle) { Store(c, n, &handle, 2); }
void SetArgDWord(RunContext* c, int16_t n, DWORD value) { Store(c, n, &value, 4); }
void SetArgSingle(RunContext* c, int16_t n, DWORD bits) { Store(c, n, &bits, 4); }

uint16_t SetArgDouble(RunContext* c, int16_t n, const void* source8) {
  if (n == kCountParam || source8 == nullptr) return 0;
  uint16_t at = ParamAt(c, n, 8);
  std::memcpy(c->stack + at, source8, 8);
  return at;
}

char* LockArgString(RunContext* c, int16_t n) {
  WORD handle = GetArgString(c, n);
  char* text = LockStringValue(c, handle);
  if (n < kLockSlots) c->lockSlots[n] = handle;
  return text;
}

void UnlockArgString(int16_t n) {
  // Only the slots exist: anything else would unlock a handle nobody named.
  if (n < 0 || n >= kLockSlots) return;
  // The calling task's innermost run, so a nested run never touches the
  // locks of the run it interrupted.
  RunContext* c = InnermostRun(GetCurrentTask());
  if (c == nullptr) return;
  WORD handle = c->lockSlots[n];
  c->lockSlots[n] = 0;
  UnlockStringValue(c, handle);
}

void UnlockArgStrings(int16_t count, ...) {
  va_list numbers;
  va_start(numbers, count);
  for (int16_t i = 0; i < count; ++i) UnlockArgString(int16_t(va_arg(numbers, int)));
  va_end(numbers);
}
