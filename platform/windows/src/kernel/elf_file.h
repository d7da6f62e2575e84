// The section table of a module file (a 64-bit little-endian ELF shared
// object), read from its bytes with every offset and size checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win16::kernel {

struct ElfSection {
  std::string name;
  uint32_t type = 0;
  uint64_t offset = 0;  // within the file; offset + size lies inside it
  uint64_t size = 0;    // 0 for a section that takes no room in the file
  uint32_t link = 0;    // index of a related section (a string table)
};

// False when the bytes are no 64-bit ELF shared object or a section header
// or section name lies outside them. A section without file data (NOBITS)
// is listed with size 0.
bool ReadElfSections(const std::string& file, std::vector<ElfSection>* sections);

}  // namespace win16::kernel
