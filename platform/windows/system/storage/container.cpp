// The container format of compound files (win16/ole2.h): reading untrusted
// bytes and writing the whole file back.
#include <cstring>

#include "storage_internal.h"

namespace storage {
namespace {

// Turns the flat element list of a Document into the bytes of one file and back, with numbers
// stored low byte first. The layout is a header, one fixed-size entry per element, then the stream
// contents in the same order. Elements name their parent by its index in the list, so the list
// order is part of the format. Parse checks each entry against those before it, and Flush
// serializes the list and overwrites the file from its start.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool SameName(const std::string& a, const std::string& b) {
  return lstrcmpi(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// A name must be shorter than its field, which leaves room for the terminator that Serialize pads
// with.
bool ValidName(LPCSTR name) {
  if (!name) return false;
  size_t n = strnlen(name, kNameField);
  if (n == 0 || n >= kNameField) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::strchr("\\/:!", name[i])) return false;
  return true;
}

HRESULT Parse(const std::string& bytes, std::vector<Element>* elements) {
  elements->clear();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint64_t size = bytes.size();
  // A missing signature means some other kind of file, so it gets a different status from a
  // damaged container.
  if (size < kHeaderSize || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return STG_E_FILEALREADYEXISTS;
  const uint32_t count = Get32(data + 8);
  // The product is taken in 64 bits so that it cannot wrap; past this test all entries lie within
  // the bytes.
  if (count > kMaxEntries || kHeaderSize + uint64_t(count) * kEntrySize > size)
    return STG_E_DOCFILECORRUPT;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeaderSize + size_t(i) * kEntrySize;
    Element el;
    el.type = e[0];
    el.parent = Get16(e + 2);
    const char* name = reinterpret_cast<const char*>(e + 4);
    if (!ValidName(name)) return STG_E_DOCFILECORRUPT;
    el.name.assign(name, strnlen(name, kNameField));
    const uint64_t offset = Get32(e + 36), length = Get32(e + 40);
    el.mtime.dwLowDateTime = Get32(e + 44);
    el.mtime.dwHighDateTime = Get32(e + 48);
    // A parent comes first, so the tree has no cycle.
    if (el.parent != kRoot && (el.parent >= i || (*elements)[el.parent].type != STGTY_STORAGE))
      return STG_E_DOCFILECORRUPT;
    // Siblings must differ by more than case, because lookup by name ignores case.
    for (const Element& other : *elements)
      if (other.parent == el.parent && SameName(other.name, el.name)) return STG_E_DOCFILECORRUPT;
    if (el.type == STGTY_STREAM) {
      // The offset is tested first, so size - offset cannot go below zero. With size 200 and
      // offset 190, a length of 10 passes and 11 fails.
      if (offset > size || length > size - offset) return STG_E_DOCFILECORRUPT;
      el.data.assign(data + offset, data + offset + length);
    } else if (el.type != STGTY_STORAGE || offset != 0 || length != 0) {
      return STG_E_DOCFILECORRUPT;
    }
    elements->push_back(std::move(el));
  }
  return S_OK;
}

std::string Serialize(const std::vector<Element>& elements) {
  std::string out(kSignature, sizeof kSignature);
  Put32(out, uint32_t(elements.size()));
  Put32(out, 0);
  // Tracks where the next stream's bytes will land. With streams of 5 and 7 bytes the second
  // starts 5 past the first; storages take no room.
  uint64_t at = kHeaderSize + elements.size() * kEntrySize;
  for (const Element& el : elements) {
    out += char(el.type);
    out += '\0';
    Put16(out, el.parent);
    std::string name = el.name;
    name.resize(kNameField, '\0');
    out += name;
    const bool stream = el.type == STGTY_STREAM;
    Put32(out, stream ? uint32_t(at) : 0);
    Put32(out, stream ? uint32_t(el.data.size()) : 0);
    Put32(out, el.mtime.dwLowDateTime);
    Put32(out, el.mtime.dwHighDateTime);
    if (stream) at += el.data.size();
  }
  for (const Element& el : elements)
    if (el.type == STGTY_STREAM) out.append(el.data.begin(), el.data.end());
  return out;
}

Document::~Document() {
  if (file != HFILE_ERROR) _lclose(file);
}

HRESULT Document::Flush() {
  std::string bytes = Serialize(elements);
  // Tested before the first write, so a document that is too large leaves the file as it was.
  if (bytes.size() > kMaxFile) return STG_E_MEDIUMFULL;
  if (_llseek(file, 0, 0) != 0) return STG_E_WRITEFAULT;
  if (_hwrite(file, bytes.data(), LONG(bytes.size())) != LONG(bytes.size()))
    return STG_E_WRITEFAULT;
  // A shorter container cuts the file at its end.
  if (_lwrite(file, "", 0) != 0) return STG_E_WRITEFAULT;
  return S_OK;
}

FILETIME Now() {
  DOSDATE d{};
  DOSTIME t{};
  DosGetDate(&d);
  DosGetTime(&t);
  FILETIME ft{};
  // DOS packing: years count from 1980 and seconds are halved, so 13:45:31 becomes 13, 45 and 15
  // and loses its odd second.
  win16::DosDateTimeToFileTime(WORD(((d.year - 1980) << 9) | (d.month << 5) | d.day),
                               WORD((t.hour << 11) | (t.minute << 5) | (t.second / 2)), &ft);
  return ft;
}

}  // namespace storage
