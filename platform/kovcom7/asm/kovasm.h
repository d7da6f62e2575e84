// The bytecode assembler: turns assembler text for the script runtime's
// instruction set into the three program blocks (code, constants, debug
// information) that the runtime runs, and reads such blocks back. Plain C++
// over byte buffers; it knows nothing of the session layer, so the compiler
// and publics stand-ins, the command-line front end and the tests share it.
// The syntax is described in README.md beside this header.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovasm {

// The version of the instruction set: the runtime's version, which the
// compiler reports and every compiled-code header carries.
constexpr uint16_t kVersion = 262;
// Bytes of the run context that register operands address.
constexpr int kContextSize = 120;
constexpr int kMaxOpcode = 120;
// Code addresses 0 and 2 are reserved by the runtime; the assembler fills
// them with two END instructions, so user code starts here.
constexpr uint16_t kFirstCodeAddress = 4;
// Constants block: 16 reserved bytes, the entry-table offset word, data.
constexpr uint16_t kEntryTableOffsetAt = 16;
constexpr uint16_t kConstantsDataStart = 18;
// Debug block: line-table offset word, a word not read, scope count, scopes.
constexpr uint16_t kScopesStart = 6;
// Bits 0-2 of an instruction word: operand words; bits 3-15: the opcode.
constexpr uint16_t InstructionWord(int opcode, int words) {
  return uint16_t((opcode << 3) | (words & 7));
}

// What an operand word means, and for registers how many bytes of the
// context the instruction reads or writes there.
enum class Operand : uint8_t {
  Reg16,     // register, 2 bytes
  Reg32,     // register pair, 4 bytes
  Reg64,     // register quadruple, 8 bytes
  RegSized,  // register whose width is a later operand (opcode 43: c; 44: d AND 7FFFh)
  Word,      // 16-bit immediate: value, handle, offset
  Long,      // 32-bit immediate, two words, low first
  Real,      // 64-bit real immediate, four words, low first
  Frame,     // signed offset from FP
  Global,    // offset from GB
  Static,    // offset of a static word in the constants copy
  Const,     // handle of a constant string or template
  Code,      // code address
  Handler,   // ON ERROR: 0 off, 2 resume next, or a handler address
  Resume,    // RESUME: 0 the failing line, 1 the next line, or an address
  Count,     // byte, element or argument count
  Builtin,   // built-in number
  Flags,     // opcode 44's d: byte count, bit 15 marks a string element
};

struct OpcodeInfo {
  const char* mnemonic;
  uint8_t opcode;
  uint8_t words;  // operand words after the instruction word (0-7)
  uint8_t operandCount;
  Operand operands[6];
};

// The opcode's description, or null above 120.
const OpcodeInfo* FindOpcode(int opcode);
// The opcode of a mnemonic (any case), or null.
const OpcodeInfo* FindMnemonic(std::string_view mnemonic);
// Bytes an operand of this kind covers in the context (0 for non-registers;
// RegSized answers 0 since its width depends on another operand).
int RegisterWidth(Operand kind);
// The register's symbolic name ("r0".."r19", "sp", "fp", ...) or null.
const char* RegisterName(int offset);
// The offset of a register name (any case), or -1.
int RegisterOffset(std::string_view name);

struct Program {
  std::vector<uint8_t> code;
  std::vector<uint8_t> constants;
  std::vector<uint8_t> debug;
  // Every symbol the text defined: labels (code addresses), constant and
  // template handles, static offsets and .equ values.
  std::map<std::string, int32_t> symbols;
};

struct Diagnostic {
  int line = 0;  // 1-based line of the text; 0 when the text as a whole fails
  std::string message;
};

// Assembles the text. On failure answers false with the first error and
// leaves `out` empty.
bool Assemble(std::string_view source, Program* out, Diagnostic* error);

// Reading blocks back. All readers bound every access by the block's size.
struct Instruction {
  uint16_t address;
  uint8_t opcode;
  std::vector<uint16_t> operands;
};
// Splits the code block into instructions from `start`; stops with false at
// a word that is no instruction or runs past the block.
bool DecodeCode(const std::vector<uint8_t>& code, uint16_t start, std::vector<Instruction>* out);
// Assembler text for the code block after the two reserved words: labels
// a_XXXX at every jump target, registers by name, reals exact. Assembled
// again it gives the same code block; undecodable words come out as .word.
std::string Disassemble(const std::vector<uint8_t>& code);
// The line table: the code address of each line, line 1 first. Empty when
// the block is too short or the table lies outside it.
std::vector<uint16_t> ReadLineTable(const std::vector<uint8_t>& debug);
struct ScopeVariable {
  int16_t offset;
  uint16_t type;
  std::string name;
};
struct Scope {
  uint16_t first;
  uint16_t last;
  std::vector<ScopeVariable> variables;
};
// The scope records; false when a record runs outside the block.
bool ReadScopes(const std::vector<uint8_t>& debug, std::vector<Scope>* out);
// The code address of entry `index`; -1 when it lies outside the block.
int32_t EntryAddress(const std::vector<uint8_t>& constants, int index);
// The text of the constant string whose length word is at `handle`; false
// when it does not fit in the block.
bool ConstantString(const std::vector<uint8_t>& constants, uint16_t handle, std::string* out);

}  // namespace kovasm
