// STORAGE.DLL's pieces: the document an open compound file is, and the
// interface objects over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win16/ole2.h"
#include "windows.h"

namespace storage {

constexpr uint16_t kRoot = 0xFFFF;  // the implicit root storage
constexpr size_t kMaxFile = 16u * 1024 * 1024;
constexpr size_t kMaxEntries = 4096;
constexpr size_t kNameField = 32;
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 52;
constexpr char kSignature[8] = {'W', '1', '6', 'S', 'T', 'G', '0', '1'};

struct Element {
  BYTE type = STGTY_STREAM;
  uint16_t parent = kRoot;
  std::string name;
  std::vector<uint8_t> data;  // a stream's bytes
  FILETIME mtime{};
  bool open = false;  // an interface on it is alive
};

// An open compound file: its elements in memory, the file kept open with
// the root's share mode and rewritten after every change.
struct Document {
  HFILE file = HFILE_ERROR;
  DWORD access = STGM_READ;  // of the root
  std::string path;
  FILETIME rootTime{};
  std::vector<Element> elements;
  ~Document();
  // Writes the whole container; STG_E_WRITEFAULT when the file refuses.
  HRESULT Flush();
};

// The container's bytes as elements: S_OK, STG_E_FILEALREADYEXISTS for a
// file without the signature, STG_E_DOCFILECORRUPT when anything in it
// does not hold.
HRESULT Parse(const std::string& bytes, std::vector<Element>* elements);
std::string Serialize(const std::vector<Element>& elements);

// A name an element may have: 1..31 characters, none of \ / : ! (a
// control character may lead, as in "\1Ole10Native").
bool ValidName(LPCSTR name);
// The session's time now.
FILETIME Now();
// A copy of `text` from the task allocator (CoGetMalloc) into *out.
HRESULT AllocName(const std::string& text, LPSTR* out);

IStream* NewStream(std::shared_ptr<Document> doc, uint16_t index, DWORD mode);
IStorage* NewStorage(std::shared_ptr<Document> doc, uint16_t index, DWORD mode);

// The element information of an element (or the root), its name allocated
// unless STATFLAG_NONAME.
HRESULT StatOf(const Document& doc, uint16_t index, DWORD mode, DWORD flags, STATSTG* out);

}  // namespace storage
