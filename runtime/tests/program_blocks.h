// Programs for the runtime's tests: assembler text through the assembler
// core, and the three blocks in moveable global memory as the compiler
// gives them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kovasm.h"
#include "windows.h"

namespace rtest {

// Offsets of the assembler's registers r0..r19 (rN is offset 2N) and of
// the named ones, for reading captured images.
enum : uint16_t {
  R0 = 0,
  R1 = 2,
  R2 = 4,
  R3 = 6,
  R4 = 8,
  R5 = 10,
  R6 = 12,
  R8 = 16,
  R10 = 20,
  RSP = 40,
  RFP = 44,
  RRESULT = 48,
};

struct Image {
  std::vector<uint8_t> code;
  std::vector<uint8_t> constants;
  std::vector<uint8_t> debug;
  std::map<std::string, int32_t> symbols;  // labels, constants, statics
  bool withDebug = true;
  uint16_t At(const std::string& symbol) const {
    auto it = symbols.find(symbol);
    EXPECT_NE(it, symbols.end()) << symbol;
    return it != symbols.end() ? uint16_t(it->second) : 0;
  }
};

// Assembles the text; each instruction's line is its text line.
inline Image Asm(const std::string& text) {
  kovasm::Program p;
  kovasm::Diagnostic d;
  bool ok = kovasm::Assemble(text, &p, &d);
  EXPECT_TRUE(ok) << "line " << d.line << ": " << d.message;
  Image img;
  img.code = p.code;
  img.constants = p.constants;
  img.debug = p.debug;
  img.symbols = p.symbols;
  return img;
}

inline uint16_t Get16(const std::vector<uint8_t>& v, size_t at) {
  return uint16_t(v[at] | v[at + 1] << 8);
}
inline void Set16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = uint8_t(w & 0xFF);
  v[at + 1] = uint8_t(w >> 8);
}

inline HGLOBAL Block(const std::vector<uint8_t>& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.empty() ? 16 : DWORD(bytes.size()));
  auto* p = static_cast<uint8_t*>(GlobalLock(h));
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

}  // namespace rtest
