// The section table of a module file, read from untrusted bytes.
#include "kernel/elf_file.h"

#include <elf.h>

#include <cstring>

#include "internal/hooks.h"

namespace win16::kernel {

// Reads the section headers of a 64-bit little-endian ELF shared object held in memory and finds
// one section's bytes by name. ReadElfSections checks offsets and sizes against the file's length
// before it follows them, and ReadModuleFileSection relies on that when it copies a range out. On
// failure the list may already hold the sections before the bad one, so use it only after true.
bool ReadElfSections(const std::string& file, std::vector<ElfSection>* sections) {
  sections->clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint64_t size = file.size();
  if (size < sizeof(Elf64_Ehdr)) return false;
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes, sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN)
    return false;
  // No section table is still a valid file, with an empty list.
  if (eh.e_shnum == 0) return true;
  if (eh.e_shentsize != sizeof(Elf64_Shdr)) return false;
  const uint64_t shEnd = eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr);
  if (eh.e_shoff > size || shEnd > size || shEnd < eh.e_shoff) return false;
  // Subtracts instead of adding off and len, whose sum could wrap round to a small number and
  // pass.
  auto inFile = [&](uint64_t off, uint64_t len) { return off <= size && len <= size - off; };
  std::vector<Elf64_Shdr> headers(eh.e_shnum);
  // Copied because the table may start at an offset unaligned for Elf64_Shdr.
  for (size_t i = 0; i < headers.size(); ++i)
    std::memcpy(&headers[i], bytes + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof(Elf64_Shdr));
  // Section names come from the section-name string table, when there is one.
  const Elf64_Shdr* names = nullptr;
  if (eh.e_shstrndx != SHN_UNDEF && eh.e_shstrndx < headers.size()) {
    names = &headers[eh.e_shstrndx];
    if (names->sh_type != SHT_STRTAB || !inFile(names->sh_offset, names->sh_size)) return false;
  }
  for (const Elf64_Shdr& sh : headers) {
    ElfSection s;
    s.type = sh.sh_type;
    s.link = sh.sh_link;
    s.offset = sh.sh_offset;
    // SHT_NOBITS sections such as .bss take no room in the file; their stated size could fail the
    // range check.
    s.size = sh.sh_type == SHT_NOBITS ? 0 : sh.sh_size;
    if (!inFile(s.offset, s.size)) return false;
    if (names && sh.sh_name) {
      if (sh.sh_name >= names->sh_size) return false;
      const char* at = reinterpret_cast<const char*>(bytes + names->sh_offset + sh.sh_name);
      const size_t room = size_t(names->sh_size - sh.sh_name);
      const size_t len = strnlen(at, room);
      // No NUL before the table's end, so the name would run past it.
      if (len == room) return false;
      s.name.assign(at, len);
    }
    sections->push_back(std::move(s));
  }
  return true;
}

bool ReadModuleFileSection(const std::string& hostPath, const char* section, std::string* bytes) {
  std::string file;
  std::vector<ElfSection> sections;
  if (!files::ReadRegularFile(hostPath, size_t(512) << 20, &file)) return false;
  if (!ReadElfSections(file, &sections)) return false;
  for (const ElfSection& s : sections) {
    // The first section of that name wins; an empty one still counts as found.
    if (s.name != section) continue;
    bytes->assign(file, size_t(s.offset), size_t(s.size));
    return true;
  }
  return false;
}

}  // namespace win16::kernel
