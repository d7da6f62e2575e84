// The compiled-code file (.WBC): a 31-byte header, then the code, constants
// and debug-information blocks and the source text, with no gaps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kovasm.h"

namespace basasm {

#pragma pack(push, 1)
struct CODEHEADER {
  char magic[3];           // "TRZ"
  uint16_t formatVersion;  // 1
  uint16_t compilerVersion;
  uint16_t codeSize;  // the sizes in this order: code, debug, constants
  uint16_t debugSize;
  uint16_t constantsSize;
  uint16_t sourceLength;  // without a NUL
  uint32_t codeOffset;    // absolute file positions
  uint32_t debugOffset;
  uint32_t constantsOffset;
  uint32_t sourceOffset;
};
#pragma pack(pop)
static_assert(sizeof(CODEHEADER) == 31);

constexpr uint16_t kFormatVersion = 1;

// A block as the compiler library hands it over: its global size is
// rounded up to 16 bytes, and the file holds the block whole.
std::vector<uint8_t> AsGlobalBlock(const std::vector<uint8_t>& bytes);

// The text with every line ended by CR LF, as the editor keeps a script.
std::string WithCrLf(std::string_view text);

// The whole file: the header, then code, constants, debug information and
// the source, in this order. False when a block or the source does not fit
// the header's 16-bit sizes.
bool BuildCodeFile(const kovasm::Program& program, std::string_view source,
                   uint16_t compilerVersion, std::vector<uint8_t>* out);

}  // namespace basasm
