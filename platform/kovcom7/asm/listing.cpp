// Reading program blocks back: instructions, the disassembly, the line
// table, scopes, entries and constant strings. Every read is bounded by the
// block's size.
#include <cstdio>
#include <cstring>
#include <set>

#include "kovasm.h"

namespace kovasm {
namespace {

// Words in the blocks are stored low byte first. On a read past the end `out` keeps its value, so
// callers start it at 0; `at` is a size_t, so sums of 16-bit offsets taken from a block do not
// wrap before the check.
bool WordAt(const std::vector<uint8_t>& b, size_t at, uint16_t* out) {
  if (at + 2 > b.size()) return false;
  *out = uint16_t(b[at] | (b[at + 1] << 8));
  return true;
}

// An offset without a name is written @N, the assembler's raw form: 6 gives r3, 7 gives @7.
std::string RegisterText(uint16_t offset) {
  if (const char* n = RegisterName(offset)) return n;
  return "@" + std::to_string(offset);
}

std::string Label(uint16_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "a_%04X", address);
  return text;
}

// Separates code addresses from the small values with a meaning of their own. Handler 0 and 2 and
// Resume 0 and 1 stay plain numbers; Handler 4 becomes a label.
bool IsAddressOperand(Operand kind, uint16_t value) {
  if (kind == Operand::Code) return true;
  if (kind == Operand::Handler) return value != 0 && value != 2;
  if (kind == Operand::Resume) return value > 1;
  return false;
}

// The instruction at `at`; 0 when the word there is no instruction or its
// operands run past the block, else the instruction's size in bytes.
size_t DecodeOne(const std::vector<uint8_t>& code, size_t at, Instruction* out) {
  uint16_t word = 0;
  // An Instruction keeps its address in 16 bits, so nothing from 65,536 on is decoded.
  if (at > 0xFFFF || !WordAt(code, at, &word)) return 0;
  const OpcodeInfo* op = FindOpcode(word >> 3);
  // The word count in the low three bits must match the table. 26 is opcode 3 with 2 words, a
  // movi; 25 claims 1 word and is refused.
  if (op == nullptr || op->words != (word & 7)) return 0;
  size_t size = 2 + 2 * size_t(op->words);
  if (at + size > code.size()) return 0;
  *out = Instruction{uint16_t(at), op->opcode, {}};
  for (int k = 0; k < op->words; ++k) {
    uint16_t w = 0;
    WordAt(code, at + 2 + 2 * size_t(k), &w);
    out->operands.push_back(w);
  }
  return size;
}

}  // namespace

// A failure leaves the instructions before the bad word in `out`. A `start` at or past the end
// gives true and an empty list.
bool DecodeCode(const std::vector<uint8_t>& code, uint16_t start, std::vector<Instruction>* out) {
  out->clear();
  size_t at = start;
  while (at < code.size()) {
    Instruction i;
    size_t size = DecodeOne(code, at, &i);
    if (size == 0) return false;
    out->push_back(std::move(i));
    at += size;
  }
  return true;
}

std::string Disassemble(const std::vector<uint8_t>& code) {
  // Decode as far as instructions go; the rest comes out as raw words.
  std::vector<Instruction> all;
  // The assembler writes the two reserved words itself; listing them would put them in the block
  // twice.
  size_t at = kFirstCodeAddress;
  for (;;) {
    Instruction i;
    size_t size = DecodeOne(code, at, &i);
    if (size == 0) break;
    all.push_back(std::move(i));
    at += size;
  }
  // Targets are gathered before printing, because a jump further down may point back at an
  // instruction printed earlier.
  std::set<uint16_t> targets;
  for (const Instruction& i : all) {
    const OpcodeInfo* op = FindOpcode(i.opcode);
    // Indexing the words by operand number needs every operand before an address to be one word
    // wide, which holds for each row with a Code, Handler or Resume operand.
    for (int k = 0; k < op->operandCount; ++k)
      if (IsAddressOperand(op->operands[k], i.operands[size_t(k)]))
        targets.insert(i.operands[size_t(k)]);
  }
  std::string out;
  std::set<uint16_t> placed;
  for (const Instruction& i : all) {
    if (targets.count(i.address)) {
      out += Label(i.address) + ":\n";
      placed.insert(i.address);
    }
    const OpcodeInfo* op = FindOpcode(i.opcode);
    out += "  ";
    out += op->mnemonic;
    // Operand k and word w part ways at a Long or Real: stdxi has three operands in six words.
    size_t w = 0;
    for (int k = 0; k < op->operandCount; ++k) {
      out += k == 0 ? " " : ", ";
      Operand kind = op->operands[k];
      uint16_t v = i.operands[w];
      switch (kind) {
        case Operand::Reg16:
        case Operand::Reg32:
        case Operand::Reg64:
        case Operand::RegSized:
          out += RegisterText(v);
          ++w;
          break;
        case Operand::Long:
          out += std::to_string(uint32_t(v) | (uint32_t(i.operands[w + 1]) << 16));
          w += 2;
          break;
        case Operand::Real: {
          uint64_t bits = 0;
          for (int q = 0; q < 4; ++q) bits |= uint64_t(i.operands[w + size_t(q)]) << (16 * q);
          double d = 0;
          std::memcpy(&d, &bits, 8);
          char text[40];
          // Seventeen significant digits are enough to bring a finite double back bit for bit.
          std::snprintf(text, sizeof text, "%.17g", d);
          out += text;
          w += 4;
          break;
        }
        case Operand::Frame:
          out += std::to_string(int16_t(v));
          ++w;
          break;
        default:
          out += IsAddressOperand(kind, v) ? Label(v) : std::to_string(v);
          ++w;
          break;
      }
    }
    out += "\n";
  }
  for (; at + 2 <= code.size(); at += 2) {
    uint16_t word = 0;
    WordAt(code, at, &word);
    out += "  .word " + std::to_string(word) + "\n";
  }
  // Targets that fall inside an instruction or beyond the code still need
  // a name to assemble; place them where they are, as raw positions.
  for (uint16_t t : targets)
    if (!placed.count(t)) out += ".equ " + Label(t) + ", " + std::to_string(t) + "\n";
  return out;
}

std::vector<uint16_t> ReadLineTable(const std::vector<uint8_t>& debug) {
  std::vector<uint16_t> lines;
  uint16_t offset = 0, size = 0;
  if (!WordAt(debug, 0, &offset) || !WordAt(debug, offset, &size)) return lines;
  if (size < 2 || size_t(offset) + size > debug.size()) return lines;
  // The size counts its own word, so a table for 11 lines has size 24.
  for (size_t at = size_t(offset) + 2; at + 2 <= size_t(offset) + size; at += 2) {
    uint16_t w = 0;
    WordAt(debug, at, &w);
    lines.push_back(w);
  }
  return lines;
}

bool ReadScopes(const std::vector<uint8_t>& debug, std::vector<Scope>* out) {
  out->clear();
  uint16_t count = 0;
  if (!WordAt(debug, 4, &count)) return false;
  size_t at = kScopesStart;
  for (uint16_t s = 0; s < count; ++s) {
    Scope scope{};
    uint16_t size = 0, vars = 0;
    // The record size includes the 8-byte header; a size of 0 would leave `at` on the same record.
    if (!WordAt(debug, at, &scope.first) || !WordAt(debug, at + 2, &scope.last) ||
        !WordAt(debug, at + 4, &size) || !WordAt(debug, at + 6, &vars) || size < 8 ||
        at + size > debug.size())
      return false;
    // The next record is found by this size, not by where the last name ends.
    size_t end = at + size, p = at + 8;
    for (uint16_t v = 0; v < vars; ++v) {
      ScopeVariable var{};
      uint16_t offset = 0;
      if (p + 4 > end || !WordAt(debug, p, &offset) || !WordAt(debug, p + 2, &var.type))
        return false;
      var.offset = int16_t(offset);
      p += 4;
      while (p < end && debug[p] != 0) var.name += char(debug[p++]);
      if (p >= end) return false;
      ++p;
      scope.variables.push_back(std::move(var));
    }
    out->push_back(std::move(scope));
    at = end;
  }
  return true;
}

// An index skipped inside the table reads as 0; the wider return type keeps -1 apart from address
// FFFFh.
int32_t EntryAddress(const std::vector<uint8_t>& constants, int index) {
  uint16_t table = 0, address = 0;
  if (index < 0 || !WordAt(constants, kEntryTableOffsetAt, &table) ||
      !WordAt(constants, size_t(table) + 2 * size_t(index), &address))
    return -1;
  return address;
}

bool ConstantString(const std::vector<uint8_t>& constants, uint16_t handle, std::string* out) {
  uint16_t length = 0;
  // The 3 covers the length word and the closing NUL. Handle 2 with length 5 needs a block of 10
  // bytes.
  if (!WordAt(constants, handle, &length) || size_t(handle) + 3 + length > constants.size())
    return false;
  out->assign(reinterpret_cast<const char*>(constants.data()) + handle + 2, length);
  return true;
}

}  // namespace kovasm
