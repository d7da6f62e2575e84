// Two passes over the text: the first splits lines, expands the macros,
// places every instruction and constant and collects the symbols; the
// second evaluates operands and writes the three blocks.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "kovasm.h"

namespace kovasm {
namespace {

// Turns assembly text into a code, a constants and a debug block plus a symbol map. Run hands each
// text line to Line, which defines a label and passes the rest to Statement; that expands macros,
// forwards directives to Directive and queues instructions through Emit. Operands stay as text
// until the whole source has been read, so they may name symbols defined further down. Encode, the
// fixup loop, BuildEntries and BuildDebug then evaluate them. An error at either stage is thrown
// as a Failure and caught in Run, which empties the output and fills the diagnostic.
constexpr int kMaxLines = 32766;    // the line table's size word is 16-bit
constexpr size_t kMaxCode = 65520;  // so that its global size (rounded to 16) fits a word
constexpr size_t kMaxConstants = 65536 - 1024;  // the run's heap copies it plus 1 KB
constexpr size_t kMaxDebug = 65520;             // likewise
// Bounds the entry table, which has a word for each index up to the highest one used: at most 8192
// bytes.
constexpr int kMaxEntries = 4096;
constexpr uint16_t kEndWord = InstructionWord(76, 0);

enum class SymKind { Label, String, Template, Static, Equ };

// For a label the value is a code address, for a string, template or static word a byte offset in
// the constants block. An .equ leaves it 0 and is evaluated from its text at each use.
struct Symbol {
  SymKind kind;
  int32_t value = 0;
  std::string equ;  // the expression of an .equ
  int line = 0;
};

// An instruction or raw code words to be encoded in the second pass.
struct Item {
  int line;              // text line, for errors
  int codeLine;          // line it counts for in the line table
  const OpcodeInfo* op;  // null: raw .word values
  std::vector<std::string> operands;
  // Fixed in the first pass from the operand word count. Encode has to write exactly that many
  // words, or the labels after it point to the wrong place.
  uint16_t address;
};

// Words of the constants block whose values come from expressions.
struct DataFixup {
  int line;
  // A byte offset and not a pointer, because the vector can reallocate while later constants are
  // added.
  size_t offset;
  std::string expr;
};

// Offset and type are kept as text until BuildDebug, so they may use an .equ that follows.
struct PendingVar {
  std::string name, offset, type;
  int line;
};
struct PendingScope {
  int line;
  std::string first, last;
  std::vector<PendingVar> vars;
};

struct EntryRef {
  int line;
  std::string label;
};

// Without a kind the value is a plain number, and the kind checks in Address and Encode let it
// pass; they refuse only a symbol of the wrong kind.
struct Value {
  int64_t value = 0;
  std::optional<SymKind> kind;  // the kind of the one symbol it adds, if any
};

struct Failure {
  int line;
  std::string message;
};

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}
// The dot makes names such as loop.1 a single symbol. The number scan in Evaluate uses this test
// too, so 12ab is taken whole and then refused.
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '.'; }

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentStart(s[0])) return false;
  for (char c : s)
    if (!IsIdentChar(c)) return false;
  return true;
}

// Compares the sizes first: a string_view need not end in a zero, so the comparison must stay
// within its length.
bool EqualsNoCase(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// Good for one source only: symbols, items and code pile up in the members and Run does not clear
// them.
class Assembler {
 public:
  bool Run(std::string_view source, Program* out, Diagnostic* error);

 private:
  // Never returns, so the callers rely on a failed check ending the work and go on without a
  // return of their own.
  void Fail(int line, std::string message) { throw Failure{line, std::move(message)}; }

  // Pass 1.
  void Line(int line, std::string_view text);
  void Statement(int line, const std::string& keyword, std::vector<std::string>& args);
  void Directive(int line, const std::string& name, std::vector<std::string>& args);
  void Emit(int line, const OpcodeInfo* op, std::vector<std::string> operands);
  // The mnemonic must exist in the opcode table, because an Item with a null op is encoded as raw
  // words.
  void EmitNamed(int line, const char* mnemonic, std::vector<std::string> operands) {
    Emit(line, FindMnemonic(mnemonic), std::move(operands));
  }
  void Define(int line, const std::string& name, Symbol s);
  // Call this before Define, since a symbol takes the current size as its offset: with 7 bytes
  // present, one zero is added and the symbol gets 8.
  void AlignConstants() {
    if (constants_.size() % 2) constants_.push_back(0);
  }
  // Reserves two zero bytes now and leaves the value to the fixup loop in Run, so the expression
  // can name symbols that come later.
  void ConstantWord(int line, const std::string& expr) {
    fixups_.push_back({line, constants_.size(), expr});
    constants_.push_back(0);
    constants_.push_back(0);
  }

  // Expressions.
  Value Evaluate(int line, std::string_view text, int depth = 0);
  int64_t Number(int line, const std::string& text, int64_t low, int64_t high, const char* what);
  int Register(int line, const std::string& text, int width);
  uint16_t Address(int line, const std::string& text, const char* what);

  // Pass 2.
  void Encode(const Item& item);
  void BuildDebug();
  void BuildEntries();

  std::map<std::string, Symbol> symbols_;
  std::vector<Item> items_;
  std::vector<DataFixup> fixups_;
  std::vector<PendingScope> scopes_;
  std::optional<PendingScope> openScope_;
  // Ordered by index, so BuildEntries finds the highest index in the last element.
  std::map<int, EntryRef> entries_;
  std::vector<uint8_t> code_, constants_, debug_;
  // Wider than the 16-bit addresses it hands out, so that passing the limit is noticed before the
  // value is cut to a word.
  uint32_t nextAddress_ = kFirstCodeAddress;
  int lineOverride_ = 0;  // 0: instructions count for their own text line
  int textLines_ = 0;
};

// --- Lines -----------------------------------------------------------------

// Cuts the comment and splits the operands at commas outside strings.
bool SplitOperands(std::string_view rest, std::vector<std::string>* out, bool* unterminated) {
  *unterminated = false;
  std::string current;
  bool inString = false, any = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (inString) {
      current += c;
      // Takes the character after a backslash along unseen, so an escaped quote does not end the
      // string. ParseString decodes the escapes later.
      if (c == '\\' && i + 1 < rest.size()) {
        current += rest[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == ';') break;
    if (c == '"') inString = true;
    if (c == ',') {
      out->push_back(Trim(current));
      current.clear();
      any = true;
      continue;
    }
    current += c;
  }
  if (inString) {
    *unterminated = true;
    return false;
  }
  std::string last = Trim(current);
  // After a comma the last piece is kept even if blank, so "a," gives two operands and the check
  // below refuses the empty one. A blank rest gives no operands and is valid.
  if (any || !last.empty()) out->push_back(last);
  for (const std::string& s : *out)
    if (s.empty()) return false;
  return true;
}

void Assembler::Line(int line, std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size() || text[i] == ';') return;
  size_t j = i;
  while (j < text.size() && IsIdentChar(text[j])) ++j;
  // The colon must touch the name. An instruction may follow on the same line, in which case the
  // scan starts again behind the label.
  if (j > i && j < text.size() && text[j] == ':' && IsIdentStart(text[i])) {
    std::string name(text.substr(i, j - i));
    Symbol s{SymKind::Label, 0, {}, 0};
    // The address of whatever is emitted next, so a label alone on its line belongs to the next
    // instruction, and several labels may share one address.
    s.value = int32_t(nextAddress_);
    Define(line, name, s);
    i = j + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size() || text[i] == ';') return;
    j = i;
  }
  if (text[j] == '.') ++j;
  while (j < text.size() && IsIdentChar(text[j])) ++j;
  std::string keyword(text.substr(i, j - i));
  if (keyword.empty() || (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ';'))
    Fail(line, "expected an instruction, a directive or a label");
  std::vector<std::string> args;
  bool unterminated = false;
  if (!SplitOperands(text.substr(j), &args, &unterminated))
    Fail(line, unterminated ? "unterminated string" : "empty operand");
  Statement(line, keyword, args);
}

void Assembler::Statement(int line, const std::string& keyword, std::vector<std::string>& args) {
  if (keyword[0] == '.') return Directive(line, keyword, args);
  if (EqualsNoCase(keyword, "prologue")) {
    // The standard entry: frame on FP, the GOSUB counter and the locals
    // zero-filled, a new ON ERROR entry.
    if (args.size() > 1) Fail(line, "prologue takes at most one operand: the locals' bytes");
    EmitNamed(line, "enter", {"fp"});
    // Joined as text and evaluated in the second pass: "prologue 10" gives alloc the operand
    // "2+10", which is 12. The operand may therefore be a symbol defined later.
    EmitNamed(line, "alloc", {args.empty() ? std::string("2") : "2+" + args[0]});
    EmitNamed(line, "penter", {});
    return;
  }
  if (EqualsNoCase(keyword, "epilogue")) {
    if (!args.empty()) Fail(line, "epilogue takes no operands");
    EmitNamed(line, "pexit", {});
    EmitNamed(line, "leave", {"fp"});
    EmitNamed(line, "ret", {});
    return;
  }
  bool function = EqualsNoCase(keyword, "builtinf");
  if (function || EqualsNoCase(keyword, "builtin")) {
    // The parameter block: addresses of the parameters, parameter 0 nearest
    // the count, then the count (a function's result slot not counted).
    if (args.empty() || (function && args.size() < 2))
      Fail(line,
           function ? "builtinf needs a number and a result address" : "builtin needs a number");
    // Includes the result address of builtinf. For "builtinf 5, r, a" this is 2: a and then r are
    // pushed, the count pushed is 1, and the final addi is 2 + 2*2 = 6, which drops both
    // parameters and the count.
    size_t params = args.size() - 1;
    // Runs from the last operand down so that the first is pushed last. It stops at 1 because
    // operand 0 is the builtin's number, which also keeps the unsigned index from wrapping.
    for (size_t k = args.size() - 1; k >= 1; --k) {
      const std::string& a = args[k];
      // A register name or @offset is pushed from the register, anything else as an immediate.
      // Reading a[0] relies on SplitOperands having refused empty operands.
      bool reg = a[0] == '@' || RegisterOffset(a) >= 0;
      EmitNamed(line, reg ? "push" : "pushi", {a});
    }
    EmitNamed(line, "pushi", {std::to_string(function ? params - 1 : params)});
    EmitNamed(line, "bcall", {args[0]});
    EmitNamed(line, "addi", {"sp", std::to_string(2 + 2 * params)});
    return;
  }
  const OpcodeInfo* op = FindMnemonic(keyword);
  if (op == nullptr) Fail(line, "unknown instruction '" + keyword + "'");
  // Encode indexes the operands by the table's operand count and does not check again, so the
  // number has to match here.
  if (args.size() != op->operandCount)
    Fail(line, std::string(op->mnemonic) + " takes " + std::to_string(op->operandCount) +
                   " operand" + (op->operandCount == 1 ? "" : "s"));
  Emit(line, op, args);
}

void Assembler::Emit(int line, const OpcodeInfo* op, std::vector<std::string> operands) {
  Item item{line, lineOverride_ ? lineOverride_ : line, op, std::move(operands),
            uint16_t(nextAddress_)};
  // One word for the instruction itself plus its operand words: with two operand words the next
  // address is 6 bytes on. Raw items have no instruction word.
  nextAddress_ += 2 * uint32_t(op ? 1 + op->words : item.operands.size());
  if (nextAddress_ > kMaxCode) Fail(line, "the code block exceeds 64 KB");
  items_.push_back(std::move(item));
}

void Assembler::Define(int line, const std::string& name, Symbol s) {
  if (!IsIdentifier(name)) Fail(line, "'" + name + "' is not a valid name");
  // Register names are looked up ahead of symbols when an operand is classified, so a symbol of
  // the same name would be ambiguous.
  if (RegisterOffset(name) >= 0) Fail(line, "'" + name + "' is a register name");
  // A duplicate leaves the first definition in place, and its line goes into the message.
  auto [it, added] = symbols_.emplace(name, s);
  if (!added)
    Fail(line, "'" + name + "' is already defined in line " + std::to_string(it->second.line));
  it->second.line = line;
}

// A string literal's bytes.
bool ParseString(const std::string& text, std::string* out) {
  // The size test comes first because a lone quote would otherwise count as both the opening and
  // the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  std::string_view in(text.data() + 1, text.size() - 2);
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // A bare quote inside means that text follows the closing quote, as in "a" "b".
    if (c == '"') return false;
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (++i >= in.size()) return false;
    switch (in[i]) {
      case 'n':
        *out += '\n';
        break;
      case 'r':
        *out += '\r';
        break;
      case 't':
        *out += '\t';
        break;
      case '0':
        *out += '\0';
        break;
      case '\\':
        *out += '\\';
        break;
      case '"':
        *out += '"';
        break;
      case 'x': {
        // Both digits must be there: \x41 gives byte 65, while \x4 at the end of the string is
        // refused.
        if (i + 2 >= in.size()) return false;
        char hex[3] = {in[i + 1], in[i + 2], 0};
        char* end = nullptr;
        long v = std::strtol(hex, &end, 16);
        if (end != hex + 2) return false;
        *out += char(v);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

void Assembler::Directive(int line, const std::string& name, std::vector<std::string>& args) {
  auto need = [&](size_t low, size_t high, const char* usage) {
    if (args.size() < low || args.size() > high) Fail(line, std::string("usage: ") + usage);
  };
  if (EqualsNoCase(name, ".const")) {
    need(2, 2, ".const NAME, \"text\"");
    std::string text;
    if (!ParseString(args[1], &text)) Fail(line, "bad string literal");
    AlignConstants();
    Define(line, args[0], Symbol{SymKind::String, int32_t(constants_.size()), {}, 0});
    // Layout: a length word with the low byte first, the text, then a zero that the length leaves
    // out. "Hi" becomes 2, 0, 'H', 'i', 0. The symbol points to the length word, and the text may
    // itself contain zero bytes.
    size_t n = text.size();
    if (n > 0xFFFF) Fail(line, "string too long");
    constants_.push_back(uint8_t(n));
    constants_.push_back(uint8_t(n >> 8));
    constants_.insert(constants_.end(), text.begin(), text.end());
    constants_.push_back(0);
  } else if (EqualsNoCase(name, ".static")) {
    need(2, 4096, ".static NAME, WORD[, WORD...]");
    AlignConstants();
    Define(line, args[0], Symbol{SymKind::Static, int32_t(constants_.size()), {}, 0});
    for (size_t k = 1; k < args.size(); ++k) ConstantWord(line, args[k]);
  } else if (EqualsNoCase(name, ".template")) {
    need(2, 4096, ".template NAME, SIZE[, WORD...]");
    // Evaluated at once because the space is reserved now, so any symbol used here must be defined
    // above this line.
    int64_t size = Number(line, args[1], 2, 0xFFFE, "template size");
    if (size % 2) Fail(line, "a template's size must be even");
    // The size is in bytes and includes the size word itself. ".template T, 8, 1, 2" needs 2*3 = 6
    // bytes for 8, 1 and 2, and the resize below adds two zero bytes.
    if (2 * int64_t(args.size() - 1) > size) Fail(line, "more words than the template's size");
    AlignConstants();
    Define(line, args[0], Symbol{SymKind::Template, int32_t(constants_.size()), {}, 0});
    size_t start = constants_.size();
    ConstantWord(line, args[1]);
    for (size_t k = 2; k < args.size(); ++k) ConstantWord(line, args[k]);
    constants_.resize(start + size_t(size), 0);
  } else if (EqualsNoCase(name, ".entry")) {
    need(2, 2, ".entry INDEX, LABEL");
    // The index is needed now to detect duplicates, so its symbols must be defined above; the
    // label stays text and may come later.
    int index = int(Number(line, args[0], 0, kMaxEntries - 1, "entry index"));
    if (!entries_.emplace(index, EntryRef{line, args[1]}).second)
      Fail(line, "entry " + std::to_string(index) + " is already defined");
  } else if (EqualsNoCase(name, ".line")) {
    need(0, 1, ".line [N]");
    // Stays in force for all following code until the next .line; a bare .line goes back to
    // counting text lines.
    lineOverride_ = args.empty() ? 0 : int(Number(line, args[0], 1, kMaxLines, "line number"));
  } else if (EqualsNoCase(name, ".scope")) {
    need(2, 2, ".scope FIRST, LAST");
    // Scopes do not nest, so one pending scope is enough and .var needs no scope name.
    if (openScope_) Fail(line, "scope of line " + std::to_string(openScope_->line) + " not closed");
    openScope_ = PendingScope{line, args[0], args[1], {}};
  } else if (EqualsNoCase(name, ".var")) {
    need(3, 3, ".var NAME, OFFSET, TYPE");
    if (!openScope_) Fail(line, ".var outside a .scope");
    if (!IsIdentifier(args[0])) Fail(line, "'" + args[0] + "' is not a valid name");
    openScope_->vars.push_back({args[0], args[1], args[2], line});
  } else if (EqualsNoCase(name, ".endscope")) {
    need(0, 0, ".endscope");
    if (!openScope_) Fail(line, ".endscope without .scope");
    scopes_.push_back(std::move(*openScope_));
    openScope_.reset();
  } else if (EqualsNoCase(name, ".equ")) {
    need(2, 2, ".equ NAME, VALUE");
    Symbol s{SymKind::Equ, 0, {}, 0};
    // Only the text is stored, so an .equ may refer to names defined below it. A bad expression
    // shows up when something evaluates it, at the latest when Run fills the symbol map.
    s.equ = args[1];
    Define(line, args[0], s);
  } else if (EqualsNoCase(name, ".word")) {
    need(1, 7, ".word VALUE[, VALUE...] (at most 7)");
    Item item{line, lineOverride_ ? lineOverride_ : line, nullptr, args, uint16_t(nextAddress_)};
    // Just the values, with no instruction word in front; the addresses must match the raw branch
    // in Encode.
    nextAddress_ += 2 * uint32_t(args.size());
    if (nextAddress_ > kMaxCode) Fail(line, "the code block exceeds 64 KB");
    items_.push_back(std::move(item));
  } else {
    Fail(line, "unknown directive '" + name + "'");
  }
  // Checked after each directive, which keeps the offsets given to later symbols within 16 bits.
  if (constants_.size() > kMaxConstants) Fail(line, "the constants block exceeds 63 KB");
}

// --- Expressions -----------------------------------------------------------

// term {(+|-) term}; term: [-] number | name | 'c'. The value takes the
// kind of its symbol when exactly one symbol is added and none subtracted.
Value Assembler::Evaluate(int line, std::string_view text, int depth) {
  // Each .equ inside an .equ adds one level, so ".equ A, A" ends here instead of recursing without
  // limit. A chain of more than 32 nested names that is not circular is refused as well.
  if (depth > 32) Fail(line, "circular .equ");
  int64_t total = 0;
  int added = 0;
  bool subtracted = false;
  std::optional<SymKind> kind;
  size_t i = 0;
  int sign = 1;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  for (;;) {
    skip();
    // Combines the operator with a leading minus: in "5 - -3" the sign is -1, the second minus
    // turns it to 1, and the total is 8.
    int termSign = sign;
    if (i < text.size() && text[i] == '-') {
      termSign = -termSign;
      ++i;
      skip();
    }
    if (i >= text.size()) Fail(line, "expression expected");
    char c = text[i];
    int64_t term = 0;
    std::optional<SymKind> termKind;
    if (c >= '0' && c <= '9') {
      size_t b = i;
      while (i < text.size() && IsIdentChar(text[i])) ++i;
      std::string digits(text.substr(b, i - b));
      bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
      char* end = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(digits.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
      // Requires all characters to be used up and the value to fit 32 bits. Callers narrow the
      // range further for the sum, not for the single terms.
      if (*end != 0 || errno != 0 || n > 0xFFFFFFFFull) Fail(line, "bad number '" + digits + "'");
      term = int64_t(n);
    } else if (c == '\'' && i + 2 < text.size() && text[i + 2] == '\'') {
      // Goes through uint8_t so that a character above 127 counts as a positive code even where
      // char is signed.
      term = uint8_t(text[i + 1]);
      i += 3;
    } else if (IsIdentStart(c)) {
      size_t b = i;
      while (i < text.size() && IsIdentChar(text[i])) ++i;
      std::string name(text.substr(b, i - b));
      auto it = symbols_.find(name);
      if (it == symbols_.end()) Fail(line, "undefined symbol '" + name + "'");
      if (it->second.kind == SymKind::Equ) {
        Value inner = Evaluate(line, it->second.equ, depth + 1);
        term = inner.value;
        // An .equ passes on the kind of its expression, so a name for label+2 still counts as a
        // code label.
        termKind = inner.kind;
      } else {
        term = it->second.value;
        termKind = it->second.kind;
      }
    } else {
      Fail(line, "bad expression '" + std::string(text) + "'");
    }
    if (termKind) {
      if (termSign > 0) {
        ++added;
        kind = termKind;
      } else {
        subtracted = true;
      }
    }
    total += termSign * term;
    skip();
    if (i >= text.size()) break;
    if (text[i] == '+') {
      sign = 1;
    } else if (text[i] == '-') {
      sign = -1;
    } else {
      Fail(line, "bad expression '" + std::string(text) + "'");
    }
    ++i;
  }
  Value v;
  v.value = total;
  // The difference of two labels is a distance and not an address, so it becomes a plain number;
  // label+2 keeps its kind.
  if (added == 1 && !subtracted) v.kind = kind;
  return v;
}

int64_t Assembler::Number(int line, const std::string& text, int64_t low, int64_t high,
                          const char* what) {
  // Ignores the kind, so a label or a constant's offset is accepted wherever a number is expected,
  // for example in .word.
  int64_t v = Evaluate(line, text).value;
  if (v < low || v > high)
    Fail(line, std::string(what) + " " + std::to_string(v) + " out of range " +
                   std::to_string(low) + ".." + std::to_string(high));
  return v;
}

// Accepts a register name or @offset and returns the byte offset in the context. The whole width
// has to fit: in a 120-byte context an 8-byte value fits at @112 but not at @114.
int Assembler::Register(int line, const std::string& text, int width) {
  int offset = RegisterOffset(text);
  if (offset < 0) {
    if (text.empty() || text[0] != '@') Fail(line, "register expected, not '" + text + "'");
    offset = int(Number(line, text.substr(1), 0, kContextSize - 1, "register offset"));
  }
  if (offset % 2) Fail(line, "register offset " + std::to_string(offset) + " is odd");
  if (offset + width > kContextSize)
    Fail(line, "register " + text + " with width " + std::to_string(width) +
                   " lies outside the 120-byte context");
  return offset;
}

uint16_t Assembler::Address(int line, const std::string& text, const char* what) {
  Value v = Evaluate(line, text);
  // Stops the offset of a string or static word from being used as a jump target; a plain number
  // is taken as an address as it stands.
  if (v.kind && *v.kind != SymKind::Label) Fail(line, std::string(what) + " expects a code label");
  if (v.value < 0 || v.value > 0xFFFF) Fail(line, "address out of range");
  return uint16_t(v.value);
}

// --- Pass 2 ------------------------------------------------------------------

void PutWord(std::vector<uint8_t>& b, uint16_t w) {
  b.push_back(uint8_t(w));
  b.push_back(uint8_t(w >> 8));
}
// Overwrites a word that is already there and does not grow the block, so both bytes must exist.
void SetWord(std::vector<uint8_t>& b, size_t at, uint16_t w) {
  b[at] = uint8_t(w);
  b[at + 1] = uint8_t(w >> 8);
}

bool ParseReal(const std::string& text, double* out) {
  const char* s = text.c_str();
  char* end = nullptr;
  *out = std::strtod(s, &end);
  // The whole text must be a number. Infinity and NaN are refused, and so is a value too large for
  // a double, which strtod returns as infinity.
  return end != s && *end == 0 && std::isfinite(*out);
}

// Appends the item at the end of code_, so the items must be encoded in the order in which they
// were given addresses.
void Assembler::Encode(const Item& item) {
  const int line = item.line;
  if (item.op == nullptr) {
    for (const std::string& w : item.operands)
      PutWord(code_, uint16_t(Number(line, w, -32768, 0xFFFF, "word")));
    return;
  }
  const OpcodeInfo& op = *item.op;
  PutWord(code_, InstructionWord(op.opcode, op.words));
  // Widths of sized registers come from their count operand.
  auto sizedWidth = [&]() -> int {
    if (op.opcode == 43) return int(Number(line, item.operands[2], 0, 0xFFFF, "byte count"));
    return int(Number(line, item.operands[3], 0, 0xFFFF, "flags") & 0x7FFF);
  };
  for (int k = 0; k < op.operandCount; ++k) {
    const std::string& t = item.operands[size_t(k)];
    switch (op.operands[k]) {
      case Operand::Reg16:
      case Operand::Reg32:
      case Operand::Reg64:
        PutWord(code_, uint16_t(Register(line, t, RegisterWidth(op.operands[k]))));
        break;
      case Operand::RegSized:
        PutWord(code_, uint16_t(Register(line, t, sizedWidth())));
        break;
      case Operand::Word:
      case Operand::Global:
      case Operand::Builtin:
      case Operand::Flags:
        PutWord(code_, uint16_t(Number(line, t, -32768, 0xFFFF, "value")));
        break;
      case Operand::Frame:
        // Signed only, unlike the plain words: -2 is valid, but its unsigned form 65534 is
        // refused.
        PutWord(code_, uint16_t(Number(line, t, -32768, 32767, "frame offset")));
        break;
      case Operand::Count: {
        int64_t n = Number(line, t, 0, 0xFFFF, "count");
        if ((op.opcode == 28 || op.opcode == 43) && n % 2)
          Fail(line, std::string(op.mnemonic) + " needs an even byte count");
        PutWord(code_, uint16_t(n));
        break;
      }
      case Operand::Static:
      case Operand::Const: {
        Value v = Evaluate(line, t);
        bool isStatic = op.operands[k] == Operand::Static;
        // Keeps the two uses of the constants block apart: a string's name is refused where a
        // static word is expected, and the other way round. A plain number passes as a raw offset.
        if (v.kind && (isStatic ? *v.kind != SymKind::Static
                                : *v.kind != SymKind::String && *v.kind != SymKind::Template))
          Fail(line, std::string(op.mnemonic) + " expects " +
                         (isStatic ? "a static word" : "a constant string or template"));
        if (v.value < 0 || v.value > 0xFFFF) Fail(line, "offset out of range");
        PutWord(code_, uint16_t(v.value));
        break;
      }
      case Operand::Code:
        PutWord(code_, Address(line, t, op.mnemonic));
        break;
      case Operand::Handler:
        // The words are tested before the symbols, so a label named off or next cannot be given
        // here by its bare name. The codes 0 and 2 match no label, because both addresses are
        // reserved.
        if (EqualsNoCase(t, "off")) {
          PutWord(code_, 0);
        } else if (EqualsNoCase(t, "next")) {
          PutWord(code_, 2);
        } else {
          PutWord(code_, Address(line, t, op.mnemonic));
        }
        break;
      case Operand::Resume:
        // Here next is 1 and retry 0, not the codes of the handler operand. Labels begin above
        // both.
        if (EqualsNoCase(t, "retry")) {
          PutWord(code_, 0);
        } else if (EqualsNoCase(t, "next")) {
          PutWord(code_, 1);
        } else {
          PutWord(code_, Address(line, t, op.mnemonic));
        }
        break;
      case Operand::Long: {
        // Takes signed and unsigned notation and stores the low word first: 0x12345678 becomes
        // 0x5678, 0x1234.
        uint32_t v = uint32_t(Number(line, t, INT32_MIN, UINT32_MAX, "long value"));
        PutWord(code_, uint16_t(v));
        PutWord(code_, uint16_t(v >> 16));
        break;
      }
      case Operand::Real: {
        double d = 0;
        if (!ParseReal(t, &d)) Fail(line, "bad real '" + t + "'");
        uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        // Lowest word first: 1.5 has the bits 0x3FF8000000000000 and is written as 0, 0, 0,
        // 0x3FF8.
        for (int w = 0; w < 4; ++w) PutWord(code_, uint16_t(bits >> (16 * w)));
        break;
      }
    }
  }
}

void Assembler::BuildDebug() {
  // Reserves the header. The word at 4 gets the number of scopes, and the word at 0 gets the line
  // table's offset once the scopes are written.
  debug_.assign(kScopesStart, 0);
  SetWord(debug_, 4, uint16_t(scopes_.size()));
  for (const PendingScope& s : scopes_) {
    size_t start = debug_.size();
    PutWord(debug_, Address(s.line, s.first, ".scope"));
    PutWord(debug_, Address(s.line, s.last, ".scope"));
    PutWord(debug_, 0);  // the record's size, below
    PutWord(debug_, uint16_t(s.vars.size()));
    for (const PendingVar& v : s.vars) {
      PutWord(debug_, uint16_t(Number(v.line, v.offset, -32768, 32767, "frame offset")));
      PutWord(debug_, uint16_t(Number(v.line, v.type, 0, 0xFFFF, "type")));
      debug_.insert(debug_.end(), v.name.begin(), v.name.end());
      debug_.push_back(0);
    }
    // Keeps each record's length even. A scope with one variable n takes 8 bytes for its four
    // words, 4 for offset and type and 2 for the name with its zero: 14, so no padding.
    if (debug_.size() % 2) debug_.push_back(0);
    if (debug_.size() - start > 0xFFFF) Fail(s.line, "scope record too large");
    SetWord(debug_, start + 4, uint16_t(debug_.size() - start));
    if (debug_.size() > kMaxDebug) Fail(s.line, "the debug block exceeds 64 KB");
  }

  // The line table: each line's first instruction, 0 for a line without code.
  int lines = textLines_;
  // A .line number can lie beyond the end of the text, so the table has to reach the larger of the
  // two.
  for (const Item& i : items_) lines = std::max(lines, i.codeLine);
  if (lines > kMaxLines) Fail(lines, "more than 32766 lines");
  std::vector<uint16_t> first(size_t(lines) + 1, 0);
  std::vector<int> firstText(size_t(lines) + 1, 0);
  for (const Item& i : items_) {
    // Zero can stand for "no code yet" because instructions start at kFirstCodeAddress. Items are
    // in address order, so the first one seen has the lowest address of its line.
    if (first[size_t(i.codeLine)] == 0) {
      first[size_t(i.codeLine)] = i.address;
      firstText[size_t(i.codeLine)] = i.line;
    }
  }
  uint16_t last = 0;
  int lastLine = 0;
  for (int l = 1; l <= lines; ++l) {
    if (first[size_t(l)] == 0) continue;
    if (first[size_t(l)] <= last)
      Fail(firstText[size_t(l)], "code of line " + std::to_string(l) +
                                     " lies before that of line " + std::to_string(lastLine));
    last = first[size_t(l)];
    lastLine = l;
  }
  SetWord(debug_, 0, uint16_t(debug_.size()));
  // The table's size in bytes, counting this word itself: three lines give 2 * (3 + 1) = 8.
  PutWord(debug_, uint16_t(2 * (lines + 1)));
  for (int l = 1; l <= lines; ++l) PutWord(debug_, first[size_t(l)]);
  if (debug_.size() > kMaxDebug) Fail(0, "the debug block exceeds 64 KB");
}

void Assembler::BuildEntries() {
  // The table goes behind all the constants, so this has to follow the first pass; the offsets
  // already given to symbols stay valid.
  AlignConstants();
  SetWord(constants_, kEntryTableOffsetAt, uint16_t(constants_.size()));
  if (entries_.empty()) {
    // No .entry: entry 0 is the first instruction.
    PutWord(constants_, items_.empty() ? 0 : kFirstCodeAddress);
  } else {
    // Indexes without an .entry stay 0: entries 0 and 3 alone give four words, with zeros at 1 and
    // 2. The address check below keeps a defined entry from looking like such a gap.
    int count = entries_.rbegin()->first + 1;
    size_t at = constants_.size();
    constants_.resize(at + 2 * size_t(count), 0);
    for (const auto& [index, ref] : entries_) {
      uint16_t a = Address(ref.line, ref.label, ".entry");
      if (a < kFirstCodeAddress) Fail(ref.line, "an entry cannot start at address 0 or 2");
      SetWord(constants_, at + 2 * size_t(index), a);
    }
  }
  if (constants_.size() > kMaxConstants) Fail(0, "the constants block exceeds 63 KB");
}

bool Assembler::Run(std::string_view source, Program* out, Diagnostic* error) {
  *out = Program{};
  try {
    // Leaves room for the header, which later receives the entry table's offset, so the first
    // symbol lies behind it.
    constants_.assign(kConstantsDataStart, 0);
    int line = 0;
    size_t pos = 0;
    while (pos < source.size()) {
      size_t eol = source.find('\n', pos);
      if (eol == std::string_view::npos) eol = source.size();
      std::string_view text = source.substr(pos, eol - pos);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      ++line;
      if (line > kMaxLines) Fail(line, "more than 32766 lines");
      Line(line, text);
      // Steps over the newline, so a final newline does not count as another, empty line.
      pos = eol + 1;
    }
    textLines_ = line;
    if (openScope_) Fail(openScope_->line, ".scope without .endscope");

    // These two words must fill the space below kFirstCodeAddress, because the items' addresses
    // were counted from there.
    PutWord(code_, kEndWord);  // addresses 0 and 2 are reserved
    PutWord(code_, kEndWord);
    for (const Item& i : items_) Encode(i);
    for (const DataFixup& f : fixups_)
      SetWord(constants_, f.offset, uint16_t(Number(f.line, f.expr, -32768, 0xFFFF, "word")));
    BuildEntries();
    BuildDebug();
    // Evaluates each .equ, even one that no operand uses, so a faulty one makes the assembly fail
    // here.
    for (const auto& [name, sym] : symbols_)
      out->symbols[name] =
          sym.kind == SymKind::Equ ? int32_t(Evaluate(sym.line, sym.equ).value) : sym.value;
  } catch (const Failure& f) {
    *out = Program{};
    // The caller may pass a null error pointer and go by the return value alone.
    if (error) *error = Diagnostic{f.line, f.message};
    return false;
  }
  out->code = std::move(code_);
  out->constants = std::move(constants_);
  out->debug = std::move(debug_);
  if (error) *error = Diagnostic{};
  return true;
}

}  // namespace

// Uses a new Assembler per call, so nothing carries over between sources. The out pointer must not
// be null; after a failure it holds an empty Program.
bool Assemble(std::string_view source, Program* out, Diagnostic* error) {
  Assembler a;
  return a.Run(source, out, error);
}

}  // namespace kovasm
