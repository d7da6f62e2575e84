// String values: {16-bit length, the characters, a NUL} named by handles.
// 0 is the empty string, a handle below the constants size a constant in
// the run's copy of the constants block, anything else a heap block. The
// program can rewrite the constants copy, so every length is checked where
// it is used.
#include <cstring>

#include "runtime.h"

namespace {

// The library's empty text: a zero length word, then the NUL.
char g_empty[4] = {0, 0, 0, 0};

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The string value of a handle (length word address), checked; raises
// (1, 1) when the handle names no well-formed string of this run.
uint8_t* StringAt(RunContext* c, WORD handle) {
  uint8_t* base = StrHeapBase(c->hHeap);
  if (base == nullptr) RaiseFatal(c);
  uint32_t room;
  if (handle < c->constSize) {
    room = c->constSize - handle;
  } else {
    room = StrHeapBlockSize(c->hHeap, handle);
    if (room == 0) RaiseFatal(c);
  }
  if (room < 3) RaiseFatal(c);
  uint32_t length = Get16(base + handle);
  if (length + 3 > room || base[handle + 2 + length] != 0) RaiseFatal(c);
  return base + handle;
}

WORD NewString(RunContext* c, const char* text, size_t length) {
  if (length + 3 > 0xFFFF) return 0;
  WORD h = StrHeapAlloc(c->hHeap, UINT(length + 3));
  if (h == 0) return 0;
  uint8_t* p = StrHeapBase(c->hHeap) + h;
  p[0] = uint8_t(length & 0xFF);
  p[1] = uint8_t(length >> 8);
  if (length != 0) std::memcpy(p + 2, text, length);
  p[2 + length] = 0;
  return h;
}

}  // namespace

char* LockStringValue(RunContext* c, WORD handle) {
  if (handle == 0) return g_empty + 2;
  uint8_t* s = StringAt(c, handle);
  if (handle >= c->constSize) StrHeapLock(c->hHeap, handle);
  return reinterpret_cast<char*>(s + 2);
}

void UnlockStringValue(RunContext* c, WORD handle) {
  if (handle >= c->constSize && handle != 0) StrHeapUnlock(c->hHeap, handle);
}

WORD StringValueLength(const char* characters) {
  const auto* p = reinterpret_cast<const uint8_t*>(characters) - 2;
  return Get16(p);
}

WORD CreateStringValue(RunContext* c, const char* text) {
  size_t n = text != nullptr ? strnlen(text, 0xFFFF) : 0;
  return NewString(c, text, n);
}

WORD NewStringOrFail(RunContext* c, const char* text) {
  WORD h = CreateStringValue(c, text);
  if (h == 0) RaiseRuntimeError(c, 301, 1);
  return h;
}

WORD AllocStringValue(RunContext* c, UINT length) {
  if (uint32_t(length) + 3 > 0xFFFF) return 0;
  WORD h = StrHeapAlloc(c->hHeap, UINT(length + 3));
  if (h == 0) return 0;
  uint8_t* p = StrHeapBase(c->hHeap) + h;
  p[0] = uint8_t(length & 0xFF);
  p[1] = uint8_t(length >> 8);
  return h;
}

void FreeStringValue(RunContext* c, WORD handle) {
  if (handle == 0 || handle < c->constSize) return;
  StrHeapFree(c->hHeap, handle);
}

WORD CopyString(RunContext* c, WORD handle) {
  if (handle == 0) return 0;
  uint8_t* s = StringAt(c, handle);
  uint16_t n = Get16(s);
  if (n == 0) return 0;
  WORD h = StrHeapAlloc(c->hHeap, UINT(n) + 3);
  if (h == 0) RaiseRuntimeError(c, 301, 1);
  // The heap never moves, so `s` is still valid after the allocation.
  std::memcpy(StrHeapBase(c->hHeap) + h, s, size_t(n) + 3);
  return h;
}

WORD JoinStrings(RunContext* c, WORD a, WORD b) {
  if (a == b && a == 0) return 0;
  uint8_t* x = a != 0 ? StringAt(c, a) : reinterpret_cast<uint8_t*>(g_empty);
  uint8_t* y = b != 0 ? StringAt(c, b) : reinterpret_cast<uint8_t*>(g_empty);
  uint32_t m = Get16(x);
  uint32_t n = Get16(y);
  if (m != 0 && n != 0) {
    if (m + n + 3 > 0xFFFF) RaiseRuntimeError(c, 301, 1);
    WORD h = StrHeapAlloc(c->hHeap, UINT(m + n + 3));
    if (h == 0) RaiseRuntimeError(c, 301, 1);
    uint8_t* p = StrHeapBase(c->hHeap) + h;
    p[0] = uint8_t((m + n) & 0xFF);
    p[1] = uint8_t((m + n) >> 8);
    std::memcpy(p + 2, x + 2, m);
    std::memcpy(p + 2 + m, y + 2, n);
    p[2 + m + n] = 0;
    return h;
  }
  if (m != 0) return CopyString(c, a);
  if (n != 0) return CopyString(c, b);
  return NewStringOrFail(c, "");
}

int CompareTexts(const char* x, const char* y) {
  uint32_t m = StringValueLength(x);
  uint32_t n = StringValueLength(y);
  if (m != n) {
    if (m == 0) return -1;
    if (n == 0) return 1;
  }
  uint32_t k = m < n ? m : n;
  int d = k != 0 ? std::memcmp(x, y, k) : 0;
  if (d != 0) return d < 0 ? -1 : 1;
  if (m == n) return 0;
  return m < n ? -1 : 1;
}

int16_t CompareStrings(int mode, RunContext* c, WORD a, WORD b) {
  int r = 0;
  if (a != b) {
    const char* x = LockStringValue(c, a);
    const char* y = LockStringValue(c, b);
    r = CompareTexts(x, y);
    UnlockStringValue(c, a);
    UnlockStringValue(c, b);
  }
  bool truth = mode == 0 ? r == 0 : mode == 1 ? r > 0 : r >= 0;
  return truth ? -1 : 0;
}
