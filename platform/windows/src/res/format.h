// The index that wraps a module's compiled resources (written by win16rc,
// read by the loader). All fields little-endian.
//
//   header (12 bytes): "W16R", WORD version (1), WORD entry count,
//                      DWORD total size of the blob
//   entries (16 bytes each): DWORD type, DWORD name, DWORD offset, DWORD size
//     type/name: bit 31 set = integer id in the low 16 bits; otherwise the
//     offset of a NUL-ended upper-case name (at most 255 chars) in the blob
//   then names and resource data, anywhere inside the total size.
//
// The reader treats the blob as hostile: every offset and size is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace win16::resfmt {

constexpr char kMagic[4] = {'W', '1', '6', 'R'};
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr size_t kEntrySize = 16;
constexpr uint32_t kIdFlag = 0x80000000u;
constexpr size_t kMaxName = 255;

// A dialog template names a predefined control class by one byte:
// kClassByteBase + its index here.
constexpr uint8_t kClassByteBase = 0x80;
constexpr const char* kPredefinedClasses[6] = {"BUTTON",  "EDIT",      "STATIC",
                                               "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// A type or name: integer id, or upper-case string.
struct Ref {
  bool isId = true;
  uint16_t id = 0;
  std::string name;
};

struct Entry {
  Ref type;
  Ref name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

inline bool ReadRef(const uint8_t* data, size_t size, uint32_t raw, Ref* out) {
  if (raw & kIdFlag) {
    if (raw & 0x7FFF0000u) return false;
    out->isId = true;
    out->id = uint16_t(raw);
    return true;
  }
  if (raw >= size) return false;
  const uint8_t* s = data + raw;
  size_t avail = size - raw;
  size_t n = 0;
  while (n < avail && n <= kMaxName && s[n] != 0) ++n;
  if (n >= avail || n > kMaxName || n == 0) return false;
  out->isId = false;
  out->name.assign(reinterpret_cast<const char*>(s), n);
  return true;
}

// Parses and validates the index; false when anything is out of bounds.
inline bool ParseIndex(const uint8_t* data, size_t size, std::vector<Entry>* out) {
  out->clear();
  if (!data || size < kHeaderSize) return false;
  if (std::memcmp(data, kMagic, 4) != 0) return false;
  if (Get16(data + 4) != kVersion) return false;
  size_t count = Get16(data + 6);
  size_t total = Get32(data + 8);
  if (total > size || total < kHeaderSize) return false;
  if (count > (total - kHeaderSize) / kEntrySize) return false;
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeaderSize + i * kEntrySize;
    Entry entry;
    if (!ReadRef(data, total, Get32(e), &entry.type)) return false;
    if (!ReadRef(data, total, Get32(e + 4), &entry.name)) return false;
    entry.offset = Get32(e + 8);
    entry.size = Get32(e + 12);
    if (entry.offset > total || entry.size > total - entry.offset) return false;
    out->push_back(std::move(entry));
  }
  return true;
}

// Builds a blob from entries whose data are given separately.
struct BuildEntry {
  Ref type;
  Ref name;
  std::vector<uint8_t> data;
};

inline std::vector<uint8_t> BuildIndex(const std::vector<BuildEntry>& entries) {
  std::vector<uint8_t> out(kHeaderSize + entries.size() * kEntrySize, 0);
  std::vector<uint32_t> refs;  // type, name, offset per entry
  auto addName = [&](const Ref& r) -> uint32_t {
    if (r.isId) return kIdFlag | r.id;
    uint32_t at = uint32_t(out.size());
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.push_back(0);
    return at;
  };
  for (const BuildEntry& e : entries) {
    refs.push_back(addName(e.type));
    refs.push_back(addName(e.name));
  }
  std::vector<uint32_t> offsets;
  for (const BuildEntry& e : entries) {
    while (out.size() % 4) out.push_back(0);
    offsets.push_back(uint32_t(out.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  std::vector<uint8_t> head;
  head.insert(head.end(), kMagic, kMagic + 4);
  Put16(head, kVersion);
  Put16(head, uint32_t(entries.size()));
  Put32(head, uint32_t(out.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    Put32(head, refs[2 * i]);
    Put32(head, refs[2 * i + 1]);
    Put32(head, offsets[i]);
    Put32(head, uint32_t(entries[i].data.size()));
  }
  std::memcpy(out.data(), head.data(), head.size());
  return out;
}

}  // namespace win16::resfmt
