// A small byte-level builder of compiled programs for the runtime's tests:
// instruction words with their operands, labels, constant strings and
// static words, the entry table and the line table.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "windows.h"

namespace rtest {

// Register offsets of the run context.
enum : uint16_t {
  R0 = 0,
  R2 = 2,
  R4 = 4,
  R6 = 6,
  R8 = 8,
  R10 = 10,
  R12 = 12,
  R16 = 16,
  R20 = 20,
  RSP = 40,
  RFP = 44,
  RGB = 46,
  RRESULT = 48,
};

// Opcodes by name.
enum : uint16_t {
  kBreak = 0,
  kRet = 1,
  kJmp = 2,
  kMovI = 3,
  kLdLocal = 4,
  kStLocal = 5,
  kStLocalI = 6,
  kJoin = 7,
  kBuiltin = 8,
  kCall = 9,
  kPush = 10,
  kPushI = 11,
  kPop = 12,
  kNot = 13,
  kMul = 14,
  kDiv = 15,
  kAdd = 16,
  kSub = 17,
  kStrEq = 18,
  kEq = 19,
  kJz = 20,
  kAddI = 21,
  kMov = 22,
  kLoad = 23,
  kStore = 24,
  kLocalAddr = 27,
  kAlloc = 28,
  kCopyStr = 31,
  kSubI = 36,
  kGt = 37,
  kFrameEnter = 34,
  kFrameLeave = 35,
  kStatic = 46,
  kLdStatic = 47,
  kOnError = 49,
  kProcEntry = 50,
  kProcExit = 51,
  kResume = 52,
  kMovL = 56,
  kMul32 = 60,
  kDiv32 = 61,
  kAdd32 = 62,
  kSub32 = 63,
  kExt = 72,
  kNarrow = 73,
  kEnd = 76,
  kStop = 77,
  kMod = 78,
  kPow = 79,
  kMod32 = 80,
  kPow32 = 81,
  kJnz = 82,
  kGosub = 83,
  kGosubRet = 84,
};

// The operand counts of every opcode (the instruction set's table).
inline int OperandCount(uint16_t op) {
  static const uint8_t kCounts[121] = {
      0, 0, 1, 2, 2, 2, 2, 3, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 2, 2, 2, 2, 2, 2, 1, 1, 2, 1, 2, 2,
      1, 1, 2, 1, 1, 2, 2, 2, 3, 3, 2, 2, 3, 4, 2, 2, 2, 2, 1, 0, 0, 1, 2, 2, 3, 3, 2, 2, 3, 2, 2,
      2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 1, 1, 3, 3, 0, 0, 2, 2, 2, 2, 2, 1, 0, 2, 2, 2, 2, 1, 3, 3, 5,
      3, 3, 6, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  return op <= 120 ? kCounts[op] : 0;
}

// An operand: a value, or a label ("@name") resolved at Build.
struct Operand {
  // Both constructors are implicit, so an operand list can mix numbers and label names. The number
  // is cut to 16 bits: a frame offset of -4 is stored as 0xFFFC.
  Operand(int v) : value(uint16_t(v)) {}
  // The leading @ is optional, so "@top" and "top" name the same label. An empty name leaves
  // `label` empty, and Op then writes the plain value 0.
  Operand(const char* l) : label(l[0] == '@' ? l + 1 : l) {}
  uint16_t value = 0;
  std::string label;
};

struct Image {
  std::vector<uint8_t> code;
  std::vector<uint8_t> constants;
  std::vector<uint8_t> debug;
  bool withDebug = true;
};

class Program {
 public:
  // Addresses 0 and 2 are reserved: two END words fill them.
  Program() {
    // The two words take 4 bytes, so no label or line made through this class has address 0. That
    // leaves 0 free to mean "none" in the line and entry tables.
    Word(kEnd << 3);
    Word(kEnd << 3);
  }
  uint16_t Here() const { return uint16_t(code_.size()); }
  Program& Line(int n) {
    if (lines_.size() < size_t(n)) lines_.resize(size_t(n), 0);
    lines_[size_t(n - 1)] = Here();
    return *this;
  }
  // A line that produced no code.
  Program& EmptyLine(int n) {
    if (lines_.size() < size_t(n)) lines_.resize(size_t(n), 0);
    return *this;
  }
  Program& Label(const std::string& name) {
    labels_[name] = Here();
    return *this;
  }
  Program& Op(uint16_t op, std::initializer_list<Operand> operands = {}) {
    // The opcode starts at bit 3 and the low three bits hold the number of operands given: kAdd
    // (16) with two operands is 16 * 8 + 2 = 130. More than 7 operands would run into the opcode
    // bits.
    Word(uint16_t(op << 3 | uint16_t(operands.size())));
    for (const Operand& o : operands) {
      // Here() must be read before the operand word is appended, so that the fixup points at that
      // word and not at the one after it.
      if (!o.label.empty()) fixups_.push_back({Here(), o.label});
      Word(o.value);
    }
    return *this;
  }
  // The standard procedure entry and exit (locals in bytes, the GOSUB
  // counter included).
  Program& Enter(int locals = 2) {
    Op(kFrameEnter, {RFP});
    Op(kAlloc, {locals});
    return Op(kProcEntry);
  }
  Program& Leave() {
    Op(kProcExit);
    Op(kFrameLeave, {RFP});
    return Op(kRet);
  }
  Program& Entry(int index, const std::string& label) {
    // Skipped indexes get empty names, which Build writes as 0.
    if (entries_.size() <= size_t(index)) entries_.resize(size_t(index) + 1);
    entries_[size_t(index)] = label;
    return *this;
  }
  // A constant string; its handle.
  uint16_t String(const std::string& text) {
    // A handle is the offset in the finished constants block, where 16 zero bytes and the entry
    // table's offset come before the data. The first string is therefore 18.
    uint16_t h = uint16_t(data_.size() + 18);
    Data16(uint16_t(text.size()));
    data_.insert(data_.end(), text.begin(), text.end());
    data_.push_back(0);
    // Padding keeps every handle even: "ab" takes 2 + 2 + 1 = 5 bytes and is padded to 6, so the
    // next handle is 24.
    if (data_.size() & 1) data_.push_back(0);
    return h;
  }
  uint16_t Static(uint16_t value) {
    uint16_t h = uint16_t(data_.size() + 18);
    Data16(value);
    return h;
  }
  // Labels are resolved here, so code may refer to one that is defined later. The work is done on
  // copies, and the program can be extended and built again.
  Image Build() const {
    Image img;
    img.code = code_;
    for (const auto& f : fixups_) {
      auto it = labels_.find(f.second);
      // An unknown label does not stop the build: it becomes 0xFFFF in the code, but 0 in the
      // entry table.
      uint16_t v = it != labels_.end() ? it->second : 0xFFFF;
      img.code[f.first] = uint8_t(v & 0xFF);
      img.code[f.first + 1] = uint8_t(v >> 8);
    }
    img.constants.assign(16, 0);
    // The entry table follows the data, and its offset is the word at 16. With just the string
    // "ab" it is 18 + 6 = 24.
    uint16_t table = uint16_t(18 + data_.size());
    Put16(img.constants, table);
    img.constants.insert(img.constants.end(), data_.begin(), data_.end());
    for (const std::string& e : entries_) {
      auto it = labels_.find(e);
      Put16(img.constants, e.empty() || it == labels_.end() ? 0 : it->second);
    }
    // Without entries one zero word is still written, so that the table's offset points inside the
    // block.
    if (entries_.empty()) Put16(img.constants, 0);
    Put16(img.debug, 6);
    Put16(img.debug, 0);
    Put16(img.debug, 0);
    // This word counts its own 2 bytes as well as the addresses: three lines give 8.
    Put16(img.debug, uint16_t(2 + 2 * lines_.size()));
    for (uint16_t a : lines_) Put16(img.debug, a);
    return img;
  }

 private:
  void Word(uint16_t w) { Put16(code_, w); }
  void Data16(uint16_t w) { Put16(data_, w); }
  static void Put16(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(uint8_t(w & 0xFF));
    v.push_back(uint8_t(w >> 8));
  }
  std::vector<uint8_t> code_;
  std::vector<uint8_t> data_;
  std::vector<uint16_t> lines_;
  std::map<std::string, uint16_t> labels_;
  std::vector<std::pair<uint16_t, std::string>> fixups_;
  std::vector<std::string> entries_;
};

inline uint16_t Get16(const std::vector<uint8_t>& v, size_t at) {
  return uint16_t(v[at] | v[at + 1] << 8);
}
inline void Set16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = uint8_t(w & 0xFF);
  v[at + 1] = uint8_t(w >> 8);
}

// The three blocks in moveable global memory, as the compiler gives them.
inline HGLOBAL Block(const std::vector<uint8_t>& bytes) {
  // An empty block still gets 16 zeroed bytes, because a moveable block of size 0 has no memory to
  // lock. The caller frees the handle.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 16 : DWORD(bytes.size()));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

}  // namespace rtest
