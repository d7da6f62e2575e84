// The assembler core: encodings, labels, directives, macros, errors with
// their lines, and reading the blocks back.
#include <gtest/gtest.h>

#include <cstring>

#include "kovasm.h"

namespace {

using kovasm::Assemble;
using kovasm::Diagnostic;
using kovasm::Program;

// Reads a word independently of the library's own reader. at() throws on a short block, so a wrong
// size shows up as a failed test instead of a stray read.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b.at(at) | (b.at(at + 1) << 8));
}

// The code words after the two reserved ones.
std::vector<uint16_t> CodeWords(const Program& p) {
  // Index i in the result is the word at code address 4 + 2 * i; the tests below use this to find
  // operands.
  std::vector<uint16_t> w;
  for (size_t at = kovasm::kFirstCodeAddress; at + 2 <= p.code.size(); at += 2)
    w.push_back(Word(p.code, at));
  return w;
}

// Assembles a text that must succeed. The check is an EXPECT because gtest's ASSERT macros need a
// function returning void, so after a failure the caller goes on with an empty program.
Program Ok(const std::string& source) {
  Program p;
  Diagnostic d;
  EXPECT_TRUE(Assemble(source, &p, &d)) << "line " << d.line << ": " << d.message << "\n" << source;
  return p;
}

// Shortens the expected words in the tables: W(3, 2) is 26, the first word of a movi.
constexpr uint16_t W(int opcode, int count) { return kovasm::InstructionWord(opcode, count); }

// Operand words per opcode, as the instruction set defines them.
constexpr int kOperandWords[121] = {
    0, 0, 1, 2, 2, 2, 2, 3, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2,  // 0-24
    1, 1, 2, 1, 2, 2, 1, 1, 2, 1, 1, 2, 2, 2, 3, 3, 2, 2, 3, 4, 2, 2, 2, 2, 1,  // 25-49
    0, 0, 1, 2, 2, 3, 3, 2, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 1, 1, 3,  // 50-74
    3, 0, 0, 2, 2, 2, 2, 2, 1, 0, 2, 2, 2, 2, 1, 3, 3, 5, 3, 3, 6, 1, 1, 1, 1,  // 75-99
    1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,              // 100-120
};

// Compares the word counts, which the library sums from operand kinds, with the separately written
// list above, so a wrong kind or a shifted row shows up here.
TEST(Opcodes, EveryOpcodeHasAUniqueMnemonicAndItsOperandWords) {
  for (int op = 0; op <= kovasm::kMaxOpcode; ++op) {
    const kovasm::OpcodeInfo* info = kovasm::FindOpcode(op);
    // This must stop the test, since the next lines go through the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->words, kOperandWords[op]) << "opcode " << op;
    const kovasm::OpcodeInfo* back = kovasm::FindMnemonic(info->mnemonic);
    ASSERT_NE(back, nullptr);
    // The lookup answers the first row with the name. If two opcodes shared one, the higher would
    // come back as the lower and fail here.
    EXPECT_EQ(back->opcode, op) << info->mnemonic << " names two opcodes";
  }
  // The first number past the table must give null, and capitals must find the same row as small
  // letters.
  EXPECT_EQ(kovasm::FindOpcode(121), nullptr);
  EXPECT_EQ(kovasm::FindMnemonic("MOVI")->opcode, 3);
}

// One source line and the words expected for it, without the two reserved ones.
struct Encoding {
  const char* text;
  std::vector<uint16_t> words;
};

// Each case is a program of its own, compared word by word. "enter fp" becomes 34 * 8 + 1 = 273
// followed by fp's offset 44. Negative values appear in two's complement, so -4 is FFFCh. Reals
// and longs go low word first: 2.5 is 4004000000000000h, which puts 4004h last.
TEST(Assembler, EncodesEachOpcodeFamily) {
  const Encoding cases[] = {
      // control flow and frames
      {"ret", {W(1, 0)}},
      {"end", {W(76, 0)}},
      {"stop", {W(77, 0)}},
      {"brk", {W(0, 0)}},
      {"retsub", {W(84, 0)}},
      {"enter fp", {W(34, 1), 44}},
      {"leave fp", {W(35, 1), 44}},
      {"alloc 6", {W(28, 1), 6}},
      {"bcall 290", {W(8, 1), 290}},
      {"bcall -1", {W(8, 1), 0xFFFF}},
      {"onerr off", {W(49, 1), 0}},
      {"onerr next", {W(49, 1), 2}},
      {"resume retry", {W(52, 1), 0}},
      {"resume next", {W(52, 1), 1}},
      {"penter", {W(50, 0)}},
      {"pexit", {W(51, 0)}},
      // 16-bit moves and arithmetic; registers by name and by offset
      {"movi r3, -1", {W(3, 2), 6, 0xFFFF}},
      {"movi result, 65535", {W(3, 2), 48, 0xFFFF}},
      {"ldf r0, -4", {W(4, 2), 0, 0xFFFC}},
      {"stf 6, r19", {W(5, 2), 6, 38}},
      {"stfi -2, 7", {W(6, 2), 0xFFFE, 7}},
      {"push @62", {W(10, 1), 62}},
      {"pushi 'A'", {W(11, 1), 65}},
      {"addi sp, 6", {W(21, 2), 40, 6}},
      {"subi GB, 0x10", {W(36, 2), 46, 16}},
      {"mul r1, r2", {W(14, 2), 2, 4}},
      {"pow r0, r2", {W(79, 2), 0, 4}},
      {"stx r2, r4", {W(24, 2), 4, 8}},
      {"stw r2, 4, r6", {W(55, 3), 4, 4, 12}},
      // 32-bit: immediates low word first
      {"movli r4, 0x12345678", {W(56, 3), 8, 0x5678, 0x1234}},
      {"movli r0, -2", {W(56, 3), 0, 0xFFFE, 0xFFFF}},
      {"stfli -8, 65536", {W(59, 3), 0xFFF8, 0, 1}},
      {"stgli 4, 4294967295", {W(70, 3), 4, 0xFFFF, 0xFFFF}},
      {"mull r0, r2", {W(60, 2), 0, 4}},
      {"cwl r18", {W(72, 1), 36}},
      // strings, blocks and reals
      {"sjoin r0, r1, r2", {W(7, 3), 0, 2, 4}},
      {"elem r0, r2, 3", {W(91, 3), 0, 4, 3}},
      {"dim 2, 2", {W(42, 2), 2, 2}},
      {"ldblk r0, r18, 8", {W(43, 3), 0, 36, 8}},
      {"stblk r0, r2, r4, 0x8002", {W(44, 4), 0, 4, 8, 0x8002}},
      {"movd r0, 2.5", {W(92, 5), 0, 0, 0, 0, 0x4004}},
      {"stdxi r2, 8, -1", {W(95, 6), 4, 8, 0, 0, 0, 0xBFF0}},
      {"addd r0, r8", {W(111, 2), 0, 16}},
      {"cvtdl r2", {W(101, 1), 4}},
      {"idivf r0, r4", {W(119, 2), 0, 8}},
  };
  for (const Encoding& c : cases) {
    Program p = Ok(c.text);
    EXPECT_EQ(CodeWords(p), c.words) << c.text;
  }
}

// One instruction gives three words, 6 bytes: two reserved END instructions and the one from the
// text. The first two must be there although the text never mentions them.
TEST(Assembler, StartsCodeAfterTheReservedAddresses) {
  Program p = Ok("end");
  ASSERT_EQ(p.code.size(), 6u);
  EXPECT_EQ(Word(p.code, 0), W(76, 0));
  EXPECT_EQ(Word(p.code, 2), W(76, 0));
  EXPECT_EQ(kovasm::EntryAddress(p.constants, 0), 4)
      << "no .entry: entry 0 is the first instruction";
}

TEST(Assembler, ResolvesLabelsForwardAndBack) {
  Program p =
      Ok("top:  movi r0, 3\n"         // 4
         "      jz r0, done\n"        // 10
         "      subi r0, 1\n"         // 16
         "      jmp top\n"            // 22
         "done: onerr handler + 0\n"  // 26
         "handler: resume done\n");   // 30
  // The addresses in the margin follow from the sizes: movi, jz and subi take 6 bytes each, jmp
  // and onerr 4, so "done" lies at 4 + 6 + 6 + 6 + 4 = 26.
  EXPECT_EQ(p.symbols.at("top"), 4);
  EXPECT_EQ(p.symbols.at("done"), 26);
  std::vector<uint16_t> w = CodeWords(p);
  // Word 5 is at address 14, the second operand of the jz at 10. Its label comes later in the
  // text, so the value can be known only after the lines between have been sized.
  EXPECT_EQ(w[5], 26) << "forward reference";
  EXPECT_EQ(w[10], 4) << "backward reference";
  // The handler is given as an expression, label plus 0, and still has to count as a code address.
  EXPECT_EQ(w[12], 30);
  EXPECT_EQ(w[14], 26);
}

TEST(Assembler, LaysOutConstantsStaticsTemplatesAndEntries) {
  Program p =
      Ok(".const hello, \"Hi\\n\"\n"
         ".const empty, \"\"\n"
         ".static counter, 7, -1\n"
         ".template rec, 8, 0x1111\n"
         ".equ SIZE, 2 + 2\n"
         ".entry 2, second\n"
         ".entry 0, first\n"
         "first: movi r0, hello\n"
         "second: ldh r2, counter + 2\n"
         "  tmpl -4, rec\n"
         "  alloc SIZE\n");
  const std::vector<uint8_t>& c = p.constants;
  // Handles are taken from the symbol table instead of being fixed here, so most checks hold
  // wherever an item is placed; only the first one has a known place.
  int hello = p.symbols.at("hello");
  EXPECT_EQ(hello, 18) << "data starts after the reserved bytes and the entry-table word";
  std::string text;
  ASSERT_TRUE(kovasm::ConstantString(c, uint16_t(hello), &text));
  EXPECT_EQ(text, "Hi\n");
  // The length word takes 2 bytes and the text 3, so the NUL is at offset 5 from the handle.
  EXPECT_EQ(c.at(size_t(hello) + 5), 0) << "NUL after the text";
  // An empty string still gets a handle on an even address and a length word of 0.
  EXPECT_EQ(p.symbols.at("empty") % 2, 0);
  EXPECT_EQ(Word(c, size_t(p.symbols.at("empty"))), 0);
  int counter = p.symbols.at("counter");
  EXPECT_EQ(Word(c, size_t(counter)), 7);
  EXPECT_EQ(Word(c, size_t(counter) + 2), 0xFFFF);
  int rec = p.symbols.at("rec");
  // The 8 bytes include the size word itself, leaving three words. The text gives one of them, and
  // the last is checked to be zero.
  EXPECT_EQ(Word(c, size_t(rec)), 8) << "a template's first word is its size";
  EXPECT_EQ(Word(c, size_t(rec) + 2), 0x1111);
  EXPECT_EQ(Word(c, size_t(rec) + 6), 0);
  uint16_t table = Word(c, 16);
  // The entry table starts right after the last data item, here the 8-byte template.
  EXPECT_EQ(table, rec + 8);
  // The highest index decides the length: entry 2 makes three words, though only two entries were
  // declared and in reverse order.
  EXPECT_EQ(c.size(), size_t(table) + 6u) << "three entries, the middle one empty";
  EXPECT_EQ(kovasm::EntryAddress(c, 0), p.symbols.at("first"));
  // The skipped entry 1 answers 0 because its word exists; entry 3 lies past the end of the block
  // and answers -1.
  EXPECT_EQ(kovasm::EntryAddress(c, 1), 0);
  EXPECT_EQ(kovasm::EntryAddress(c, 2), p.symbols.at("second"));
  EXPECT_EQ(kovasm::EntryAddress(c, 3), -1);
  std::vector<uint16_t> w = CodeWords(p);
  // Each symbol must arrive in the operand that uses it: the movi fills words 0 to 2, the ldh 3 to
  // 5, the tmpl 6 to 8 and the alloc 9 and 10.
  EXPECT_EQ(w[2], hello);
  EXPECT_EQ(w[5], counter + 2);
  EXPECT_EQ(w[8], rec);
  EXPECT_EQ(w[10], 4);
}

TEST(Assembler, LineTableFollowsTheTextUnlessALineIsSet) {
  Program p =
      Ok("; a comment\n"
         "  movi r0, 1\n"  // line 2, address 4
         "\n"
         "  movi r0, 2\n"  // line 4, address 10
         "  addi r0, 1\n"  // line 5, address 16
         ".line 9\n"
         "  movi r0, 3\n"  // counts for line 9, address 22
         "  end\n"         // line 9 still
         ".line\n"
         "  end\n"  // line 10, address 30
         "\n");
  std::vector<uint16_t> lines = kovasm::ReadLineTable(p.debug);
  std::vector<uint16_t> expected = {0, 4, 0, 10, 16, 0, 0, 0, 22, 30, 0};
  EXPECT_EQ(lines, expected);
  // The first word of the block leads to the table, and the size found there includes itself: 2 *
  // 12 = 24.
  EXPECT_EQ(Word(p.debug, Word(p.debug, 0)), 2 * (expected.size() + 1)) << "size word";
}

TEST(Assembler, WritesScopeRecords) {
  Program p =
      Ok("f:  prologue 4\n"
         "    movi r0, 0\n"
         "f_end: epilogue\n"
         ".scope f, f_end\n"
         ".var count, -4, 1\n"
         ".var name, 4, 0x8003\n"
         ".endscope\n");
  // The scope count is the third word of the debug block; the record itself starts at 6.
  EXPECT_EQ(Word(p.debug, 4), 1);
  std::vector<kovasm::Scope> scopes;
  ASSERT_TRUE(kovasm::ReadScopes(p.debug, &scopes));
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_EQ(scopes[0].first, 4);
  EXPECT_EQ(scopes[0].last, p.symbols.at("f_end"));
  ASSERT_EQ(scopes[0].variables.size(), 2u);
  EXPECT_EQ(scopes[0].variables[0].name, "count");
  EXPECT_EQ(scopes[0].variables[0].offset, -4);
  EXPECT_EQ(scopes[0].variables[1].type, 0x8003);
  // The size is the record's third word, at 6 + 4. The table beginning at 6 plus that size shows
  // that the size covers the whole record, names included.
  uint16_t size = Word(p.debug, 6 + 4);
  EXPECT_EQ(Word(p.debug, 0), 6 + size) << "the line table follows the scopes";
}

TEST(Assembler, ExpandsTheProcedureAndBuiltinMacros) {
  Program p =
      Ok("prologue 4\n"
         "builtin 290, r2, 100\n"
         "builtinf 291, r4, r6\n"
         "epilogue\n");
  // The prologue's 4 bytes of locals become an alloc of 6. Arguments are pushed last first, then
  // their count, and addi sp removes it all again: two arguments and the count are 6 bytes. In the
  // function form r4 holds the result address; it is pushed as well but not counted, so the count
  // is 1 while the stack still drops by 6.
  std::vector<uint16_t> expected = {
      W(34, 1), 44,       W(28, 1), 6,       W(50, 0),  // prologue
      W(11, 1), 100,      W(10, 1), 4,       W(11, 1), 2,
      W(8, 1),  290,      W(21, 2), 40,      6,  // statement
      W(10, 1), 12,       W(10, 1), 8,       W(11, 1), 1,
      W(8, 1),  291,      W(21, 2), 40,      6,  // function
      W(51, 0), W(35, 1), 44,       W(1, 0),     // epilogue
  };
  EXPECT_EQ(CodeWords(p), expected);
  // Every instruction of a macro counts for the macro's line.
  std::vector<uint16_t> lines = kovasm::ReadLineTable(p.debug);
  // Each line shows only the first address of its macro. The prologue takes 5 words and each
  // built-in call 11, so the lines start at 4, 14, 36 and 58.
  EXPECT_EQ(lines, (std::vector<uint16_t>{4, 14, 36, 58}));
}

// `message` is a fragment to look for, so the wording around it may change without breaking a
// case.
struct BadCase {
  const char* text;
  int line;
  const char* message;
};

TEST(Assembler, ReportsErrorsWithTheirLine) {
  const BadCase cases[] = {
      {"end\nfrobnicate r0", 2, "unknown instruction 'frobnicate'"},
      {"movi r0", 1, "movi takes 2 operands"},
      {"end\n\nmovi r20, 1", 3, "register expected"},
      {"movd @114, 1.0", 1, "outside the 120-byte context"},
      {"movli @117, 1", 1, "odd"},
      {"ldblk r0, r2, 122", 1, "outside the 120-byte context"},
      {"jmp nowhere", 1, "undefined symbol 'nowhere'"},
      {"a: end\na: end", 2, "already defined in line 1"},
      {".const s, \"x\"\njmp s", 2, "expects a code label"},
      {"x: end\nldh r0, x", 2, "expects a static word"},
      {".const s, \"abc", 1, "unterminated string"},
      {".const s, \"a\\q\"", 1, "bad string literal"},
      {"movi r0, 65536", 1, "out of range"},
      {"stfi 40000, 0", 1, "frame offset 40000 out of range"},
      {"alloc 3", 1, "even byte count"},
      {"movi r0, 1,", 1, "empty operand"},
      {"movd r0, abc", 1, "bad real"},
      {"end\n.entry 0, nowhere", 2, "undefined symbol"},
      {".entry 0, a\n.entry 0, a\na: end", 2, "already defined"},
      {".line 3\nend\n.line 2\nend", 2, "code of line 3 lies before that of line 2"},
      {".var x, 0, 0", 1, ".var outside a .scope"},
      {".scope a, b\nend", 1, "without .endscope"},
      {".equ a, b\n.equ b, a\nmovi r0, a", 3, "circular"},
      {".template t, 3", 1, "even"},
      {".template t, 4, 1, 2", 1, "more words"},
      {"mo-vi r0, 1", 1, "expected an instruction"},
      {"builtinf 300", 1, "result address"},
      {".bogus", 1, "unknown directive '.bogus'"},
      {"fp: end", 1, "register name"},
  };
  for (const BadCase& c : cases) {
    Program p;
    Diagnostic d;
    EXPECT_FALSE(Assemble(c.text, &p, &d)) << c.text;
    EXPECT_EQ(d.line, c.line) << c.text << " -> " << d.message;
    EXPECT_NE(d.message.find(c.message), std::string::npos) << c.text << " -> " << d.message;
    // A failed run must leave no partial blocks for a caller to pick up.
    EXPECT_TRUE(p.code.empty() && p.constants.empty() && p.debug.empty());
  }
}

// Malformed text from an editor buffer: each is refused on its line, and
// nothing reads outside the text (the sanitizer build watches).
TEST(Assembler, RefusesMalformedTextOnItsLine) {
  // Mostly texts that break off in the middle of a token, an operand or an expression, where a
  // parser is tempted to look one character too far. The jmp case has bytes above 7Fh, which are
  // negative where char is signed.
  const char* cases[] = {
      "\"",
      ":",
      "movi r0, @",
      "movi @-2, 1",
      ".const",
      "movi r0, '",
      "movi r0, 1 +",
      "movi r0, --1",
      "movi r0, 99999999999999999999999",
      ".line 0",
      ".word 1, 2, 3, 4, 5, 6, 7, 8",
      "movi r0, 0x",
      ".const s, \"\\x4\"",
      "jmp \xE9t\xE9",
      ".template t, 0",
      "builtin",
      "resume",
      ".scope a",
      "a: b: end",
  };
  for (const char* text : cases) {
    std::string source = std::string("end\n") + text + "\n";
    Program p;
    Diagnostic d;
    EXPECT_FALSE(Assemble(source, &p, &d)) << text;
    EXPECT_EQ(d.line, 2) << text << " -> " << d.message;
    EXPECT_FALSE(d.message.empty()) << text;
  }
}

TEST(Assembler, RefusesBlocksBeyondTheirLimits) {
  // 65 KB of code and a constants block whose heap copy would not fit.
  std::string code;
  for (int i = 0; i < 5500; ++i) code += "movd r0, 1.5\n";
  Program p;
  Diagnostic d;
  EXPECT_FALSE(Assemble(code, &p, &d));
  EXPECT_NE(d.message.find("code block exceeds 64 KB"), std::string::npos);
  EXPECT_GT(d.line, 5000);
  // 65,000 characters with the 18 bytes before them, the length word and the NUL come to 65,021,
  // less than 64 KB. The refusal shows that constants have a lower limit than code.
  std::string big = ".const s, \"" + std::string(65000, 'x') + "\"\nend\n";
  EXPECT_FALSE(Assemble(big, &p, &d));
  EXPECT_NE(d.message.find("constants block exceeds"), std::string::npos);
}

// A small program through the readers and the disassembler: the code comes
// back identical, and the other blocks read back what the text declared.
TEST(Assembler, RoundTripsASmallProgram) {
  // The program mixes what the disassembler must handle: calls and jumps in both directions, an
  // error handler, a 32-bit and a real immediate, a negative frame offset and the macros.
  const char* source =
      ".const greeting, \"hello\"\n"
      ".static total, 0\n"
      ".entry 0, main\n"
      ".entry 1, fib\n"
      "main: prologue 2\n"
      "  onerr trap\n"
      "  movi r0, 10\n"
      "  stf -4, r0\n"
      "  lea r2, -4\n"
      "  push r2\n"
      "  call fib\n"
      "  addi sp, 2\n"
      "  movi r4, greeting\n"
      "  builtin 290, r4\n"
      "  movd r8, 0.1\n"
      "  movli r12, -100000\n"
      "  sth total, r0\n"
      "main_end: epilogue\n"
      "trap: resume next\n"
      "fib: prologue\n"
      "  ldf r0, 4\n"
      "  ldx r0, r0\n"
      "  movi result, 1\n"
      "  gosub sub\n"
      "  jnz r0, fib_end\n"
      "fib_end: epilogue\n"
      "sub: retsub\n"
      ".scope main, main_end\n"
      ".var n, -4, 1\n"
      ".endscope\n"
      ".scope fib, fib_end\n"
      ".endscope\n";
  Program p = Ok(source);

  std::vector<kovasm::Instruction> code;
  // Decoding from 0 takes in the reserved words, hence the END in front. It succeeds only if the
  // last instruction, the retsub of "sub", ends exactly at the end of the block.
  ASSERT_TRUE(kovasm::DecodeCode(p.code, 0, &code));
  EXPECT_EQ(code.front().opcode, 76);
  EXPECT_EQ(code.back().opcode, 84);

  std::string listing = kovasm::Disassemble(p.code);
  Program again = Ok(listing);
  // Only the code can be compared. The listing carries no constants, scopes or line numbers, and
  // handles appear in it as plain numbers.
  EXPECT_EQ(again.code, p.code) << listing;

  std::vector<uint16_t> lines = kovasm::ReadLineTable(p.debug);
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[4], p.symbols.at("main")) << "line 5";
  EXPECT_EQ(lines[19], p.symbols.at("fib")) << "line 20";
  EXPECT_EQ(lines[0], 0);

  std::vector<kovasm::Scope> scopes;
  ASSERT_TRUE(kovasm::ReadScopes(p.debug, &scopes));
  ASSERT_EQ(scopes.size(), 2u);
  EXPECT_EQ(scopes[0].variables.at(0).name, "n");
  EXPECT_EQ(scopes[1].first, p.symbols.at("fib"));
  // A scope without variables is still written and read as a record of its own.
  EXPECT_TRUE(scopes[1].variables.empty());

  EXPECT_EQ(kovasm::EntryAddress(p.constants, 1), p.symbols.at("fib"));
  std::string text;
  ASSERT_TRUE(kovasm::ConstantString(p.constants, uint16_t(p.symbols.at("greeting")), &text));
  EXPECT_EQ(text, "hello");
}

TEST(Readers, StayInsideDamagedBlocks) {
  Program p = Ok(".scope a, a\n.var v, 0, 0\n.endscope\na: movi r0, 1\n");
  std::vector<uint8_t> debug = p.debug;
  std::vector<kovasm::Scope> scopes;
  // The record starts at 6 and its size is the third word. F0h claims at least 240 bytes, more
  // than this small block has.
  debug[6 + 4] = 0xF0;  // scope record size beyond the block
  EXPECT_FALSE(kovasm::ReadScopes(debug, &scopes));
  debug = p.debug;
  debug[0] = 0xFE;  // line table offset beyond the block
  EXPECT_TRUE(kovasm::ReadLineTable(debug).empty());
  // Removing one word leaves the movi without its last operand: it needs 6 bytes from address 4
  // and has 4.
  std::vector<uint8_t> cut(p.code.begin(), p.code.end() - 2);
  std::vector<kovasm::Instruction> code;
  EXPECT_FALSE(kovasm::DecodeCode(cut, 0, &code)) << "operand past the end";
  // The disassembler does not give up on the cut instruction but writes its two remaining words as
  // raw values.
  EXPECT_NE(kovasm::Disassemble(cut).find(".word"), std::string::npos);
  std::string text;
  // The length at offset 2 claims 5 characters where one follows. The string would need 2 + 3 + 5
  // = 10 bytes, and the block has 5.
  std::vector<uint8_t> c = {0, 0, 5, 0, 'a'};
  EXPECT_FALSE(kovasm::ConstantString(c, 2, &text));
}

}  // namespace
