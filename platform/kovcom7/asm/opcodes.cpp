// The instruction set: one mnemonic per opcode with its operand kinds, in
// opcode order, and the symbolic register names of the run context.
#include <strings.h>

#include <cstring>

#include "kovasm.h"

namespace kovasm {
namespace {

using O = Operand;
// The three kinds differ in how many bytes of the context the instruction touches, not in its
// encoding: each takes one operand word, the register's byte offset.
constexpr O R16 = O::Reg16, R32 = O::Reg32, R64 = O::Reg64;

// Operand words an operand kind takes in the instruction.
constexpr int WordsOf(O kind) { return kind == O::Long ? 2 : kind == O::Real ? 4 : 1; }

// One line of the hand-written table. Slots of `operands` past `count` are zero-filled, and zero
// is Reg16, so they look like real register operands; code must stop at `count`. A count larger
// than the list would compile and add such registers to the instruction.
struct Row {
  const char* mnemonic;
  int count;
  O operands[6];
};

// Indexed by opcode.
constexpr Row kRows[kMaxOpcode + 1] = {
    {"brk", 0, {}},                                   // 0 breakpoint trap
    {"ret", 0, {}},                                   // 1 return
    {"jmp", 1, {O::Code}},                            // 2
    {"movi", 2, {R16, O::Word}},                      // 3 R[a] = b
    {"ldf", 2, {R16, O::Frame}},                      // 4 R[a] = S[FP + b]
    {"stf", 2, {O::Frame, R16}},                      // 5 S[FP + a] = R[b]
    {"stfi", 2, {O::Frame, O::Word}},                 // 6 S[FP + a] = b
    {"sjoin", 3, {R16, R16, R16}},                    // 7 string join
    {"bcall", 1, {O::Builtin}},                       // 8 built-in call
    {"call", 1, {O::Code}},                           // 9
    {"push", 1, {R16}},                               // 10
    {"pushi", 1, {O::Word}},                          // 11
    {"pop", 1, {R16}},                                // 12
    {"not", 1, {R16}},                                // 13
    {"mul", 2, {R16, R16}},                           // 14
    {"div", 2, {R16, R16}},                           // 15
    {"add", 2, {R16, R16}},                           // 16
    {"sub", 2, {R16, R16}},                           // 17
    {"streq", 3, {R16, R16, R16}},                    // 18
    {"eq", 2, {R16, R16}},                            // 19
    {"jz", 2, {R16, O::Code}},                        // 20
    {"addi", 2, {R16, O::Word}},                      // 21 wraps
    {"mov", 2, {R16, R16}},                           // 22
    {"ldx", 2, {R16, R16}},                           // 23 R[a] = S[R[b]]
    {"stx", 2, {R16, R16}},                           // 24 S[R[a]] = R[b]
    {"sfree", 1, {R16}},                              // 25
    {"sfreef", 1, {O::Frame}},                        // 26
    {"lea", 2, {R16, O::Frame}},                      // 27 R[a] = FP + b
    {"alloc", 1, {O::Count}},                         // 28
    {"leag", 2, {R16, O::Global}},                    // 29 R[a] = GB + b
    {"stg", 2, {O::Global, R16}},                     // 30
    {"scopy", 1, {R16}},                              // 31
    {"sfreeg", 1, {O::Global}},                       // 32
    {"ldg", 2, {R16, O::Global}},                     // 33
    {"enter", 1, {R16}},                              // 34 frame enter
    {"leave", 1, {R16}},                              // 35 frame leave
    {"subi", 2, {R16, O::Word}},                      // 36 wraps
    {"gt", 2, {R16, R16}},                            // 37
    {"ge", 2, {R16, R16}},                            // 38
    {"strgt", 3, {R16, R16, R16}},                    // 39
    {"strge", 3, {R16, R16, R16}},                    // 40
    {"stgi", 2, {O::Global, O::Word}},                // 41
    {"dim", 2, {O::Count, O::Count}},                 // 42 element size, dimensions
    {"ldblk", 3, {O::RegSized, R16, O::Count}},       // 43
    {"stblk", 4, {R16, R16, O::RegSized, O::Flags}},  // 44
    {"tmpl", 2, {O::Frame, O::Const}},                // 45
    {"sth", 2, {O::Static, R16}},                     // 46 H[a] = R[b]
    {"ldh", 2, {R16, O::Static}},                     // 47 R[a] = H[b]
    {"ldw", 2, {R16, O::Word}},                       // 48 word of a block
    {"onerr", 1, {O::Handler}},                       // 49
    {"penter", 0, {}},                                // 50
    {"pexit", 0, {}},                                 // 51
    {"resume", 1, {O::Resume}},                       // 52
    {"xor", 2, {R16, R16}},                           // 53
    {"xorl", 2, {R32, R32}},                          // 54
    {"stw", 3, {R16, O::Word, R16}},                  // 55 word of a block
    {"movli", 2, {R32, O::Long}},                     // 56
    {"ldfl", 2, {R32, O::Frame}},                     // 57
    {"stfl", 2, {O::Frame, R32}},                     // 58
    {"stfli", 2, {O::Frame, O::Long}},                // 59
    {"mull", 2, {R32, R32}},                          // 60
    {"divl", 2, {R32, R32}},                          // 61
    {"addl", 2, {R32, R32}},                          // 62
    {"subl", 2, {R32, R32}},                          // 63
    {"eql", 2, {R32, R32}},                           // 64
    {"gtl", 2, {R32, R32}},                           // 65
    {"gel", 2, {R32, R32}},                           // 66
    {"ldxl", 2, {R32, R16}},                          // 67 L[a] = S32[R[b]]
    {"stxl", 2, {R16, R32}},                          // 68 S32[R[a]] = L[b]
    {"stgl", 2, {O::Global, R32}},                    // 69
    {"stgli", 2, {O::Global, O::Long}},               // 70
    {"ldgl", 2, {R32, O::Global}},                    // 71
    {"cwl", 1, {R32}},                                // 72 sign-extend R[a] into L[a]
    {"chkw", 1, {R32}},                               // 73 L[a] fits 16 bits
    {"dllsub", 3, {O::Count, O::Const, O::Const}},    // 74
    {"dllfn", 3, {O::Count, O::Const, O::Const}},     // 75
    {"end", 0, {}},                                   // 76
    {"stop", 0, {}},                                  // 77
    {"mod", 2, {R16, R16}},                           // 78
    {"pow", 2, {R16, R16}},                           // 79
    {"modl", 2, {R32, R32}},                          // 80
    {"powl", 2, {R32, R32}},                          // 81
    {"jnz", 2, {R16, O::Code}},                       // 82
    {"gosub", 1, {O::Code}},                          // 83
    {"retsub", 0, {}},                                // 84
    {"and", 2, {R16, R16}},                           // 85
    {"or", 2, {R16, R16}},                            // 86
    {"andl", 2, {R32, R32}},                          // 87
    {"orl", 2, {R32, R32}},                           // 88
    {"notl", 1, {R32}},                               // 89
    {"inline", 3, {O::Const, R16, O::Const}},         // 90
    {"elem", 3, {R16, R16, O::Count}},                // 91
    {"movd", 2, {R64, O::Real}},                      // 92
    {"lddx", 3, {R64, R16, O::Word}},                 // 93 D[a] = S64[R[b] + c]
    {"stdx", 3, {R16, O::Word, R64}},                 // 94 S64[R[a] + b] = D[c]
    {"stdxi", 3, {R16, O::Word, O::Real}},            // 95
    {"cvtwf", 1, {R32}},                              // 96 F[a] = R[a]
    {"cvtld", 1, {R64}},                              // 97 D[a] = L[a]
    {"cvtlf", 1, {R32}},                              // 98 F[a] = L[a]
    {"cvtfl", 1, {R32}},                              // 99 L[a] = F[a] rounded
    {"cvtfd", 1, {R64}},                              // 100 D[a] = F[a]
    {"cvtdl", 1, {R64}},                              // 101 L[a] = D[a] rounded
    {"cvtdf", 1, {R64}},                              // 102 F[a] = D[a]
    {"addf", 2, {R32, R32}},                          // 103
    {"subf", 2, {R32, R32}},                          // 104
    {"mulf", 2, {R32, R32}},                          // 105
    {"divf", 2, {R32, R32}},                          // 106
    {"powf", 2, {R32, R32}},                          // 107
    {"eqf", 2, {R32, R32}},                           // 108
    {"gtf", 2, {R32, R32}},                           // 109
    {"gef", 2, {R32, R32}},                           // 110
    {"addd", 2, {R64, R64}},                          // 111
    {"subd", 2, {R64, R64}},                          // 112
    {"muld", 2, {R64, R64}},                          // 113
    {"divd", 2, {R64, R64}},                          // 114
    {"powd", 2, {R64, R64}},                          // 115
    {"eqd", 2, {R64, R64}},                           // 116
    {"gtd", 2, {R64, R64}},                           // 117
    {"ged", 2, {R64, R64}},                           // 118
    {"idivf", 2, {R32, R32}},                         // 119
    {"idivd", 2, {R64, R64}},                         // 120
};

// Builds the public descriptions from the rows, adding the two things the rows leave out: the
// opcode, which is the row's position, and the number of operand words. FindOpcode and
// FindMnemonic hand out pointers into this table, so they stay valid for the whole run.
struct Table {
  OpcodeInfo info[kMaxOpcode + 1];
  // The empty initializer clears the unused operand slots as well, since the loop below fills in
  // just the first `count` of them.
  constexpr Table() : info{} {
    for (int op = 0; op <= kMaxOpcode; ++op) {
      const Row& r = kRows[op];
      OpcodeInfo& i = info[op];
      // The opcode comes from the row's place alone. Inserting or removing a row renumbers every
      // opcode after it, and code blocks assembled earlier would then decode as other
      // instructions.
      i.mnemonic = r.mnemonic;
      i.opcode = uint8_t(op);
      i.operandCount = uint8_t(r.count);
      // Words are summed from the kinds, so a row cannot disagree with its own operand list. For
      // stdxi, a register, a word and a real give 1 + 1 + 4 = 6.
      int words = 0;
      for (int k = 0; k < r.count; ++k) {
        i.operands[k] = r.operands[k];
        words += WordsOf(r.operands[k]);
      }
      // An instruction word has three bits for this number, so a row may need at most 7 words. The
      // widest one now is stdxi with 6.
      i.words = uint8_t(words);
    }
  }
};
constexpr Table kTable;
// Checks at build time that a Real counts four words: movd is a register and a real, 1 + 4, and
// stdxi has an offset word more.
static_assert(kTable.info[92].words == 5 && kTable.info[95].words == 6);
// The same for Long: 1 + 2 words in movli and stfli. The fixed indexes also guard the row order.
// With one extra row before 56, index 56 would hold stw, which has 3 words too, but index 59 would
// hold stfl with 2, and the build would stop.
static_assert(kTable.info[56].words == 3 && kTable.info[59].words == 3);

// A context field and its byte offset. The names live apart from the mnemonics, so "stop" can be
// both the register at 70 and opcode 77.
struct Named {
  const char* name;
  int offset;
};
// The context's fields that compiled code may address by name.
constexpr Named kNamed[] = {
    {"sp", 40},       {"ss", 42},      {"fp", 44},       {"gb", 46},      {"result", 48},
    {"heap", 50},     {"env", 52},     {"csize", 54},    {"ip", 56},      {"cs", 58},
    {"errstack", 60}, {"parent", 62},  {"errval", 64},   {"errcode", 66}, {"erraddr", 68},
    {"stop", 70},     {"pump", 72},    {"hostdata", 74}, {"hostfn", 78},  {"debuginfo", 82},
    {"errtext", 86},  {"debugfn", 90}, {"debugrec", 94}, {"errorfn", 98}, {"catch", 102},
};
// The index is half the byte offset, so r19 sits at 38, right below sp at 40. Each name stands for
// 16 bits; a wider operand takes in the following ones, so a 32-bit value at r4 also covers r5.
constexpr const char* kGeneral[20] = {"r0",  "r1",  "r2",  "r3",  "r4",  "r5",  "r6",
                                      "r7",  "r8",  "r9",  "r10", "r11", "r12", "r13",
                                      "r14", "r15", "r16", "r17", "r18", "r19"};

}  // namespace

const OpcodeInfo* FindOpcode(int opcode) {
  // The disassembler passes the upper 13 bits of an arbitrary word, up to 8191, and relies on null
  // for values that are no opcode. The check must therefore come before the index.
  if (opcode < 0 || opcode > kMaxOpcode) return nullptr;
  return &kTable.info[opcode];
}

// Walks the rows in opcode order and answers the first match, so a mnemonic used twice would hide
// the later opcode. An empty name matches nothing, since no row has an empty mnemonic.
const OpcodeInfo* FindMnemonic(std::string_view mnemonic) {
  for (const OpcodeInfo& i : kTable.info) {
    // The lengths must agree first. strncasecmp alone compares as many characters as the caller's
    // text has, and "mov" would then match "movi", opcode 3, before reaching its own row at 22.
    // The view also need not end in a NUL, so its size bounds the comparison.
    if (std::strlen(i.mnemonic) == mnemonic.size() &&
        strncasecmp(i.mnemonic, mnemonic.data(), mnemonic.size()) == 0)
      return &i;
  }
  return nullptr;
}

// The answer is in bytes of the context, not in operand words: a Reg64 covers 8 bytes but takes
// one word in the code. At offset 114 it would reach 122, past the context's 120.
int RegisterWidth(Operand kind) {
  switch (kind) {
    case Operand::Reg16:
      return 2;
    case Operand::Reg32:
      return 4;
    case Operand::Reg64:
      return 8;
    // A RegSized operand also lands here, so 0 does not prove that an operand is no register.
    default:
      return 0;
  }
}

const char* RegisterName(int offset) {
  // Even offsets below 40 map straight to the general registers: 6 / 2 gives r3. An odd one such
  // as 7 falls through to the named fields, which start at 40, and ends as null.
  if (offset >= 0 && offset < 40 && offset % 2 == 0) return kGeneral[offset / 2];
  for (const Named& n : kNamed)
    if (n.offset == offset) return n.name;
  // Offsets inside a wider field have no name either. "hostdata" is at 74 and the next name at 78,
  // so 76 answers null and the disassembler writes @76.
  return nullptr;
}

// The reverse of RegisterName: what that function prints, this one reads back to the same offset.
// Comparing lengths keeps "r1" from matching the start of "r10".
int RegisterOffset(std::string_view name) {
  for (int i = 0; i < 20; ++i)
    if (std::strlen(kGeneral[i]) == name.size() &&
        strncasecmp(kGeneral[i], name.data(), name.size()) == 0)
      return i * 2;
  for (const Named& n : kNamed)
    if (std::strlen(n.name) == name.size() && strncasecmp(n.name, name.data(), name.size()) == 0)
      return n.offset;
  // Offsets start at 0, which is r0, so a caller must test for a negative answer and not for zero.
  return -1;
}

}  // namespace kovasm
