// Raising runtime errors, the ON ERROR stack and the error report.
#include <cstring>

#include "runtime.h"

namespace {

// These four bytes sit at the start of the block and the 2-byte entries follow, so the first entry
// is at offset 4.
struct ErrorStackHeader {
  uint16_t top;   // offset of the current entry
  uint16_t size;  // bytes, a multiple of 512
};
constexpr uint16_t kErrorStackStep = 512;

// Each caller must unlock again. The pointer is good only until then, as the block is moveable.
uint8_t* LockErrorStack(RunContext* c) {
  if (c->hErrorStack == 0) RaiseFatal(c);
  auto* p = static_cast<uint8_t*>(LocalLock(c->hErrorStack));
  if (p == nullptr) RaiseFatal(c);
  return p;
}

ErrorStackHeader ReadHeader(const uint8_t* p) {
  ErrorStackHeader h;
  std::memcpy(&h, p, sizeof(h));
  return h;
}

void WriteHeader(uint8_t* p, ErrorStackHeader h) { std::memcpy(p, &h, sizeof(h)); }

}  // namespace

[[noreturn]] void RaiseRuntimeError(RunContext* c, int16_t value, int16_t code) {
  // A raise of error 0 would read as "no error" to a handler: it is the
  // unknown error 8, keeping its trappability.
  if (code == 0) code = value;
  // With value 0, a code of 0 or 5 gives 8/8, while code 1 gives 8/1.
  if (value == 0) {
    value = 8;
    if (code != 1) code = 8;
  }
  if (c != nullptr) {
    SetCtxWord(c, kCtxErrValue, uint16_t(value));
    SetCtxWord(c, kCtxErrCode, uint16_t(code));
  }
  throw win16::RuntimeUnwind{value, code};
}

[[noreturn]] void RaiseFatal(RunContext* c) { RaiseRuntimeError(c, 1, 1); }

[[noreturn]] void MapDosError(RunContext* c, int code) { RaiseDosError(c, DosLastError(), code); }

// DOS errors 19 to 34 become 329 whatever code the caller passed; otherwise the caller's code is
// used, or 349 when it is 0.
[[noreturn]] void RaiseDosError(RunContext* c, int dosError, int code) {
  if (dosError >= 19 && dosError <= 34) RaiseRuntimeError(c, 329, 329);
  if (code == 0) code = 349;
  RaiseRuntimeError(c, int16_t(code), int16_t(code));
}

void CheckPendingMathError(RunContext* c) {
  WORD pending = Library().pendingMathError;
  if (pending == 0) return;
  // Cleared before the raise, which does not return; otherwise the next check would raise the same
  // error again.
  Library().pendingMathError = 0;
  if (pending == 0x83) RaiseRuntimeError(c, 200, 200);
  if (pending == 0x84) RaiseRuntimeError(c, 201, 201);
  RaiseRuntimeError(c, 354, 354);
}

// ---- the ON ERROR stack ----------------------------------------------------------

bool AllocErrorStack(RunContext* c) {
  c->hErrorStack = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kErrorStackStep);
  if (c->hErrorStack == 0) return false;
  auto* p = static_cast<uint8_t*>(LocalLock(c->hErrorStack));
  WriteHeader(p, {4, kErrorStackStep});
  LocalUnlock(c->hErrorStack);
  SetCtxWord(c, kCtxErrorStack, c->hErrorStack);
  return true;
}

void FreeErrorStack(RunContext* c) {
  if (c->hErrorStack != 0) LocalFree(c->hErrorStack);
  c->hErrorStack = 0;
}

void PushErrorEntry(RunContext* c) {
  uint8_t* p = LockErrorStack(c);
  ErrorStackHeader h = ReadHeader(p);
  LocalUnlock(c->hErrorStack);
  uint32_t top = uint32_t(h.top) + 2;
  // With size 512 the last entry that fits is at 510. The next would be at 512 and end at 514, so
  // the block grows to 1024.
  if (top + 2 > h.size) {
    uint32_t grown = uint32_t(h.size) + kErrorStackStep;
    // The size must fit the header's 16 bits: 65024 is the largest multiple of 512 allowed, since
    // the next one is 65536.
    if (grown > 0xFFF0) RaiseRuntimeError(c, 301, 1);
    HLOCAL n = LocalReAlloc(c->hErrorStack, UINT(grown), LMEM_MOVEABLE | LMEM_ZEROINIT);
    if (n == 0) RaiseRuntimeError(c, 301, 1);
    // The handle may change, so the field and its context word are updated together. The header is
    // written only after this, so a failed growth leaves the old stack intact.
    c->hErrorStack = n;
    SetCtxWord(c, kCtxErrorStack, n);
    h.size = uint16_t(grown);
  }
  p = LockErrorStack(c);
  h.top = uint16_t(top);
  WriteHeader(p, h);
  // The slot may still hold the value of an entry popped earlier.
  std::memset(p + top, 0, 2);
  LocalUnlock(c->hErrorStack);
}

void PopErrorEntry(RunContext* c) {
  uint8_t* p = LockErrorStack(c);
  ErrorStackHeader h = ReadHeader(p);
  LocalUnlock(c->hErrorStack);
  // The entry procedure's own entry is never popped.
  if (h.top <= 4) RaiseFatal(c);
  h.top = uint16_t(h.top - 2);
  // Shrinks only when the current entry lies wholly in the smaller block: from 1024 to 512 at top
  // 510, but not at 512. If the shrink fails, the larger size stays in the header.
  if (h.size > kErrorStackStep && h.top < h.size - kErrorStackStep) {
    HLOCAL n = LocalReAlloc(c->hErrorStack, UINT(h.size - kErrorStackStep), LMEM_MOVEABLE);
    if (n != 0) {
      c->hErrorStack = n;
      SetCtxWord(c, kCtxErrorStack, n);
      h.size = uint16_t(h.size - kErrorStackStep);
    }
  }
  p = LockErrorStack(c);
  WriteHeader(p, h);
  LocalUnlock(c->hErrorStack);
}

void SetErrorEntry(RunContext* c, uint16_t value) {
  uint8_t* p = LockErrorStack(c);
  ErrorStackHeader h = ReadHeader(p);
  std::memcpy(p + h.top, &value, 2);
  LocalUnlock(c->hErrorStack);
}

uint16_t GetErrorEntry(RunContext* c) {
  uint8_t* p = LockErrorStack(c);
  ErrorStackHeader h = ReadHeader(p);
  uint16_t v;
  std::memcpy(&v, p + h.top, 2);
  LocalUnlock(c->hErrorStack);
  return v;
}

// ---- lines and the report --------------------------------------------------------

uint16_t CurrentLine(RunContext* c, uint16_t address) {
  uint16_t line = 0;
  for (size_t i = 0; i < c->lines.size(); ++i) {
    uint16_t at = c->lines[i];
    if (at == 0) continue;
    if (at > address) break;
    line = uint16_t(i + 1);
  }
  return line;
}

// The caller's buffer must hold 256 bytes; the message gets what the prefix leaves, so a prefix of
// 20 leaves 236 including the NUL.
void FormatErrorReport(int16_t value, uint16_t line, char* out) {
  char prefix[64];
  lstrcpyn(prefix, LoadResText(1014), sizeof(prefix));
  int n = wsprintf(out, prefix, int(value), int(line));
  if (n < 0 || n > 255) n = 0;
  out[n] = 0;
  int room = 256 - n;
  if (value != 0) {
    // The cast through 16 bits keeps a negative value from being sign-extended into the string id.
    // A number without text gets that of error 8.
    if (LoadString(Library().instance, UINT(uint16_t(value)), out + n, room) == 0)
      LoadString(Library().instance, 8, out + n, room);
  } else {
    lstrcpyn(out + n, Library().externalErrorText, room);
  }
}

void ReportRuntimeError(RunContext* c, int16_t value) {
  uint16_t line = CurrentLine(c, c->errAddress);
  SetCtxWord(c, kCtxResult, line);
  char text[256];
  FormatErrorReport(value, line, text);
  if (c->errorProc != nullptr)
    c->errorProc(c->parent, line, text);
  else
    ShowStopBox(c, text);
}
