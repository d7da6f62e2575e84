// The program verifier: EXECUTE checks a compiled program before anything
// of it runs, so that the interpreter's own checks only have to cover what
// the program can change while it runs (registers, the stack and the
// constants copy).
#include <array>
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

// Operand kinds per opcode, one letter per operand word:
//   i immediate           r 16-bit register      l 32-bit register
//   q 64-bit register     j jump target          h ON ERROR target (0, 2, handler)
//   R RESUME operand (0, 1 or a label)           c constant string handle
//   t constant template   s static word of the constants copy
//   x block register that opcode 43 also fills with c bytes
//   y context offset that opcode 44 copies (d AND 7FFFh) bytes from
constexpr const char* kKinds[121] = {
    "",    "",      "j",   "ri",  "ri",     "ir",   "ii", "rrr", "i",  "j",   "r",   "i",  "r",
    "r",   "rr",    "rr",  "rr",  "rr",     "rrr",  "rr", "rj",  "ri", "rr",  "rr",  "rr", "r",
    "i",   "ri",    "i",   "ri",  "ir",     "r",    "i",  "ri",  "r",  "r",   "ri",  "rr", "rr",
    "rrr", "rrr",   "ii",  "ii",  "xri",    "rryi", "it", "sr",  "rs", "ri",  "h",   "",   "",
    "R",   "rr",    "ll",  "rir", "lii",    "li",   "il", "iii", "ll", "ll",  "ll",  "ll", "ll",
    "ll",  "ll",    "lr",  "rl",  "il",     "iii",  "li", "l",   "l",  "icc", "icc", "",   "",
    "rr",  "rr",    "ll",  "ll",  "rj",     "j",    "",   "rr",  "rr", "ll",  "ll",  "l",  "crc",
    "rri", "qiiii", "qri", "riq", "riiiii", "l",    "q",  "l",   "l",  "q",   "q",   "q",  "ll",
    "ll",  "ll",    "ll",  "ll",  "ll",     "ll",   "ll", "qq",  "qq", "qq",  "qq",  "qq", "qq",
    "qq",  "qq",    "ll",  "qq",
};

uint16_t Word(const uint8_t* p, uint32_t at) { return uint16_t(p[at] | p[at + 1] << 8); }

bool ConstString(const uint8_t* k, uint32_t size, uint32_t h) {
  if (h == 0 || h + 3 > size) return false;
  uint32_t n = Word(k, h);
  return h + 3 + n <= size && k[h + 2 + n] == 0;
}

struct Target {
  uint16_t address;
  char kind;
};

}  // namespace

namespace {
constexpr std::array<uint8_t, 121> MakeCounts() {
  std::array<uint8_t, 121> a{};
  for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(std::char_traits<char>::length(kKinds[i]));
  return a;
}
}  // namespace

extern const std::array<uint8_t, 121> kOperandCount = MakeCounts();

bool IsInstructionStart(const RunContext* c, uint32_t address) {
  return address < c->insnStart.size() && c->insnStart[address] != 0;
}

bool VerifyProgram(RunContext* c, const uint8_t* k, uint32_t constSize, uint16_t entry,
                   uint16_t* start) {
  // Constants: room for the entry-table word and the heap beside the copy.
  if (constSize < 18 || constSize + kHeapGrowth > kHeapLimit) return false;
  uint32_t table = Word(k, 16);
  if (table < 18 || table + 2u * entry + 2u > constSize) return false;
  uint16_t address = Word(k, table + 2u * entry);

  const uint8_t* code = c->code;
  uint32_t size = c->codeSize;
  c->insnStart.assign(size, 0);
  std::vector<Target> targets;
  uint32_t at = 0;
  while (at + 2 <= size) {
    uint16_t w = Word(code, at);
    uint16_t op = w >> 3;
    uint16_t count = w & 7;
    if (op > 120) return false;
    const char* kinds = kKinds[op];
    if (count != kOperandCount[op]) return false;
    // An instruction cut off by the block's end is slack: nothing can
    // reach it, since it is no instruction start.
    if (at + 2 + 2u * count > size) break;
    c->insnStart[at] = 1;
    uint16_t o[7] = {};
    for (uint16_t i = 0; i < count; ++i) o[i] = Word(code, at + 2 + 2u * i);
    for (uint16_t i = 0; i < count; ++i) {
      uint32_t v = o[i];
      switch (kinds[i]) {
        case 'r':
          if (v + 2 > kCtxImageSize) return false;
          break;
        case 'l':
          if (v + 4 > kCtxImageSize) return false;
          break;
        case 'q':
          if (v + 8 > kCtxImageSize) return false;
          break;
        case 'x':
          if (v + 2 > kCtxImageSize || (o[2] & 1u) != 0 || v + o[2] > kCtxImageSize) return false;
          break;
        case 'y':
          if (v + (o[3] & 0x7FFFu) > kCtxImageSize) return false;
          break;
        case 's':
          if (v + 2 > constSize) return false;
          break;
        case 't': {
          if (v + 2 > constSize) return false;
          uint32_t n = Word(k, v);
          if (n < 2 || v + n > constSize) return false;
          break;
        }
        case 'c':
          if (!ConstString(k, constSize, v)) return false;
          break;
        case 'j':
        case 'h':
        case 'R':
          targets.push_back({uint16_t(v), kinds[i]});
          break;
        default:
          break;
      }
    }
    at += 2 + 2u * count;
  }
  for (const Target& t : targets) {
    if (t.kind == 'h' && (t.address == 0 || t.address == 2)) continue;
    if (t.kind == 'R' && t.address <= 1) continue;
    if (t.address == 0 || !IsInstructionStart(c, t.address)) return false;
    if (t.kind == 'h' && t.address < 4) return false;
  }
  if (address != 0 && (address < 4 || !IsInstructionStart(c, address))) return false;

  // Debug information: the line table and the scope records.
  c->lines.clear();
  if (c->debug != nullptr) {
    const uint8_t* d = c->debug;
    uint32_t dsize = c->debugSize;
    if (dsize < 6) return false;
    uint32_t lt = Word(d, 0);
    if (lt + 2 > dsize) return false;
    uint32_t tsize = Word(d, lt);
    if (tsize < 2 || (tsize & 1u) != 0 || lt + tsize > dsize) return false;
    uint32_t last = 0;
    for (uint32_t i = 1; i < tsize / 2; ++i) {
      uint16_t a = Word(d, lt + 2 * i);
      if (a != 0) {
        if (!IsInstructionStart(c, a) || (last != 0 && a <= last)) return false;
        last = a;
      }
      c->lines.push_back(a);
    }
    uint32_t scopes = Word(d, 4);
    uint32_t rec = 6;
    for (uint32_t s = 0; s < scopes; ++s) {
      if (rec + 8 > dsize) return false;
      uint32_t rsize = Word(d, rec + 4);
      uint32_t vars = Word(d, rec + 6);
      if (rsize < 8 || rec + rsize > dsize) return false;
      uint32_t v = rec + 8;
      for (uint32_t j = 0; j < vars; ++j) {
        if (v + 4 >= rec + rsize) return false;
        v += 4;
        while (v < rec + rsize && d[v] != 0) ++v;
        if (v >= rec + rsize) return false;
        ++v;
      }
      rec += rsize;
    }
  }
  *start = address;
  return true;
}
