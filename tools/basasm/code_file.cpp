/*
 * Lays out a compiled program as one byte vector: each block is padded to 16 bytes first, and the
 * header's sizes and offsets are then computed from the padded blocks.
 */
#include "code_file.h"

#include <cstring>

namespace basasm {

std::vector<uint8_t> AsGlobalBlock(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> block = bytes;
  block.resize((bytes.size() + 15) & ~size_t(15), 0);
  return block;
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string_view line = text.substr(pos, eol == std::string_view::npos ? eol : eol - pos);
    // Dropping the old CR first keeps a CR LF line from ending in CR CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(line);
    out += "\r\n";
    if (eol == std::string_view::npos) break;
    pos = eol + 1;
  }
  return out;
}

bool BuildCodeFile(const kovasm::Program& program, std::string_view source,
                   uint16_t compilerVersion, std::vector<uint8_t>* out) {
  std::vector<uint8_t> code = AsGlobalBlock(program.code);
  std::vector<uint8_t> constants = AsGlobalBlock(program.constants);
  std::vector<uint8_t> debug = AsGlobalBlock(program.debug);
  // The check sees padded sizes: 65,521 bytes of code round up to 65,536 and are refused. It comes
  // before out is touched, so a refusal leaves out unchanged.
  for (size_t n : {code.size(), constants.size(), debug.size(), source.size()})
    if (n > 0xFFFF) return false;

  CODEHEADER h{};
  std::memcpy(h.magic, "TRZ", 3);
  h.formatVersion = kFormatVersion;
  h.compilerVersion = compilerVersion;
  h.codeSize = uint16_t(code.size());
  h.debugSize = uint16_t(debug.size());
  h.constantsSize = uint16_t(constants.size());
  h.sourceLength = uint16_t(source.size());
  h.codeOffset = sizeof(CODEHEADER);
  // Constants come before debug here, unlike in the header's fields; 20 bytes of code pad to 32,
  // which puts the constants at 31 + 32 = 63.
  h.constantsOffset = h.codeOffset + h.codeSize;
  h.debugOffset = h.constantsOffset + h.constantsSize;
  h.sourceOffset = h.debugOffset + h.debugSize;

  out->resize(sizeof h);
  std::memcpy(out->data(), &h, sizeof h);
  out->insert(out->end(), code.begin(), code.end());
  out->insert(out->end(), constants.begin(), constants.end());
  out->insert(out->end(), debug.begin(), debug.end());
  out->insert(out->end(), source.begin(), source.end());
  return true;
}

}  // namespace basasm
