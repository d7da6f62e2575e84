// The host's built-ins: print a string, an integer or a long, each with a
// line end, on standard output. They read their parameters as every
// built-in does (the parameter block on the run's data stack, named by the
// context's SP and stack-segment words) and treat all of it as hostile:
// every address and string is bounded by its block.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "basrun.h"
#include "kovasm.h"
#include "win16/unwind.h"

namespace {

// Offsets of the context words a built-in reads, by the registers' names.
struct ContextWords {
  int sp = kovasm::RegisterOffset("sp");
  int ss = kovasm::RegisterOffset("ss");
  int heap = kovasm::RegisterOffset("heap");
  int errval = kovasm::RegisterOffset("errval");
  int errcode = kovasm::RegisterOffset("errcode");
};
const ContextWords& Words() {
  static const ContextWords w;
  return w;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint16_t ContextWord(RunContext* c, int offset) {
  return Get16(reinterpret_cast<const uint8_t*>(c) + offset);
}

// Raises a runtime error as the runtime's own raise does: the context's
// error words, then the unwind to the run loop.
[[noreturn]] void Raise(RunContext* c, int16_t value, int16_t code) {
  auto* image = reinterpret_cast<uint8_t*>(c);
  std::memcpy(image + Words().errval, &value, 2);
  std::memcpy(image + Words().errcode, &code, 2);
  throw win16::RuntimeUnwind{value, code};
}

// A global block locked for one built-in call.
class Locked {
 public:
  explicit Locked(HGLOBAL h) : handle_(h) {
    data_ = h != 0 ? static_cast<const uint8_t*>(GlobalLock(h)) : nullptr;
    size_ = data_ != nullptr ? GlobalSize(h) : 0;
  }
  ~Locked() {
    if (data_ != nullptr) GlobalUnlock(handle_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  // The bytes [at, at + n), or null when they leave the block.
  const uint8_t* At(uint32_t at, uint32_t n) const {
    if (data_ == nullptr || at > size_ || n > size_ - at) return nullptr;
    return data_ + at;
  }

 private:
  HGLOBAL handle_;
  const uint8_t* data_;
  DWORD size_;
};

// The data-stack address of parameter n (after checking the count).
uint16_t ParameterAddress(RunContext* c, const Locked& stack, int n) {
  const uint8_t* p = stack.At(uint32_t(ContextWord(c, Words().sp)) + 2 + 2u * n, 2);
  if (p == nullptr) Raise(c, 1, 1);
  return Get16(p);
}

// The single argument of a print statement: `width` bytes at its address.
const uint8_t* Argument(RunContext* c, const Locked& stack, uint32_t width) {
  const uint8_t* count = stack.At(ContextWord(c, Words().sp), 2);
  if (count == nullptr) Raise(c, 1, 1);
  if (Get16(count) != 1) Raise(c, 307, 307);  // "Illegal function call"
  const uint8_t* p = stack.At(ParameterAddress(c, stack, 0), width);
  if (p == nullptr) Raise(c, 1, 1);
  return p;
}

void WriteLine(const char* text, size_t n) {
  std::fwrite(text, 1, n, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void PrintString(RunContext* c, const Locked& stack) {
  uint16_t handle = Get16(Argument(c, stack, 2));
  if (handle == 0) return WriteLine("", 0);
  // A string value: its length word, the characters, a NUL, inside the
  // run's heap segment (whose handle is its selector).
  Locked heap(HGLOBAL(ContextWord(c, Words().heap)));
  const uint8_t* length = heap.At(handle, 2);
  if (length == nullptr) Raise(c, 1, 1);
  uint16_t n = Get16(length);
  const uint8_t* text = heap.At(uint32_t(handle) + 2, uint32_t(n) + 1);
  if (text == nullptr || text[n] != 0) Raise(c, 1, 1);
  WriteLine(reinterpret_cast<const char*>(text), n);
}

void PrintNumber(RunContext* c, const Locked& stack, bool isLong) {
  const uint8_t* p = Argument(c, stack, isLong ? 4 : 2);
  char text[16];
  int n;
  if (isLong) {
    int32_t v;
    std::memcpy(&v, p, 4);
    n = std::snprintf(text, sizeof text, "%" PRId32, v);
  } else {
    n = std::snprintf(text, sizeof text, "%d", int(int16_t(Get16(p))));
  }
  WriteLine(text, size_t(n));
}

}  // namespace

void HostBuiltin(RunContext* c, WORD number, void*) {
  Locked stack(HGLOBAL(ContextWord(c, Words().ss)));
  switch (number) {
    case 290:
      return PrintString(c, stack);
    case 291:
      return PrintNumber(c, stack, false);
    case 292:
      return PrintNumber(c, stack, true);
    default:
      Raise(c, 307, 307);
  }
}
