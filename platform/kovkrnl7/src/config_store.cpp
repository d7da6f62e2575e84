// The configuration store: blocks by id in one file of the stand-in's own
// in the configuration directory, read at every call and replaced whole.
#include <cstring>
#include <string>
#include <vector>

#include "kovkrnl7.h"
#include "win16/faults.h"

namespace {

// Serves the two block calls by parsing the whole file into a vector of Block and, for a write,
// serialising that vector again. The file is this 8-byte mark followed by records of a 2-byte id,
// a 2-byte size and that many bytes. ReadStore gives an empty list on failure, so a reader sees
// "no block" rather than a file error. WriteStore fills a second file first and gives it the real
// name only once it is written and closed without error.
constexpr char kMagic[8] = {'K', 'O', 'V', 'C', 'F', 'G', '1', 0x1A};
constexpr LONG kMaxFile = 1L << 20;  // a larger file is not ours
int g_users = 0;

struct Block {
  WORD id;
  std::vector<BYTE> bytes;
};

std::string StorePath(const char* name) {
  char dir[144] = {};
  if (KovKrnlGetConfigDirectory(dir, int16_t(sizeof dir)) <= 0) return {};
  std::string path = dir;
  // A root such as "C:\" already ends in a backslash; "C:\WINDOWS" needs one.
  if (path.back() != '\\') path += '\\';
  return path + name;
}

// The blocks the file holds, in file order; a record cut short ends them.
std::vector<Block> ReadStore() {
  std::vector<Block> blocks;
  std::string path = StorePath("KOVKRNL7.CFG");
  HFILE f = path.empty() ? HFILE_ERROR : _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_WRITE);
  if (f == HFILE_ERROR) return blocks;
  LONG length = _llseek(f, 0, 2);
  std::vector<BYTE> data;
  if (length > LONG(sizeof kMagic) && length <= kMaxFile && _llseek(f, 0, 0) == 0) {
    data.resize(size_t(length));
    if (_hread(f, data.data(), length) != length) data.clear();
  }
  _lclose(f);
  if (data.size() < sizeof kMagic || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0)
    return blocks;
  size_t at = sizeof kMagic;
  // `at` never passes data.size(), because each advance is checked first, so the unsigned
  // subtraction cannot wrap.
  while (data.size() - at >= 4) {
    WORD id, size;
    std::memcpy(&id, &data[at], 2);
    std::memcpy(&size, &data[at + 2], 2);
    at += 4;
    // With size 0x7FFF and two bytes left, the record is dropped and the blocks before it are
    // kept.
    if (data.size() - at < size) break;
    blocks.push_back(
        Block{id, std::vector<BYTE>(data.begin() + long(at), data.begin() + long(at + size))});
    at += size;
  }
  return blocks;
}

bool WriteStore(const std::vector<Block>& blocks) {
  std::vector<BYTE> data(kMagic, kMagic + sizeof kMagic);
  for (const Block& b : blocks) {
    WORD size = WORD(b.bytes.size());
    data.insert(data.end(), reinterpret_cast<const BYTE*>(&b.id),
                reinterpret_cast<const BYTE*>(&b.id) + 2);
    data.insert(data.end(), reinterpret_cast<const BYTE*>(&size),
                reinterpret_cast<const BYTE*>(&size) + 2);
    data.insert(data.end(), b.bytes.begin(), b.bytes.end());
  }
  std::string target = StorePath("KOVKRNL7.CFG"), temp = StorePath("KOVKRNL7.CF$");
  if (target.empty()) return false;
  HFILE f = _lcreat(temp.c_str(), 0);
  if (f == HFILE_ERROR) return false;
  bool written = _hwrite(f, data.data(), LONG(data.size())) == LONG(data.size());
  // A failed close counts as a failed write, so the old file is not touched.
  if (_lclose(f) != 0) written = false;
  // The names are plain ASCII, the same in OEM.
  if (written) {
    // On the very first write there is no old file, so "not found" counts as success.
    int gone = DosDeleteFile(target.c_str());
    written = (gone == 0 || gone == DOSERR_FILE_NOT_FOUND) &&
              DosRenameFile(temp.c_str(), target.c_str()) == 0;
  }
  if (!written) DosDeleteFile(temp.c_str());
  return written;
}

bool Usable(const KOVCONFIGBLOCK* block) { return block && block->buffer && block->size > 0; }

}  // namespace

KOVKRNL7_API WORD KovKrnlConfigBlockRead(KOVCONFIGBLOCK* block) {
  if (!Usable(block)) return KOVCFG_ERR_ARGUMENT;
  // Cleared before the search, so a missing block leaves zeros and a short one is padded:
  // "settings" read into 12 bytes ends in four zeros.
  std::memset(block->buffer, 0, block->size);
  for (const Block& b : ReadStore()) {
    if (b.id != block->id) continue;
    size_t n = std::min<size_t>(b.bytes.size(), block->size);
    if (n) std::memcpy(block->buffer, b.bytes.data(), n);
    return KOVCFG_OK;
  }
  return KOVCFG_ERR_NOBLOCK;
}

KOVKRNL7_API WORD KovKrnlConfigBlockWrite(KOVCONFIGBLOCK* block) {
  if (!Usable(block)) return KOVCFG_ERR_ARGUMENT;
  if (win16::ShouldFail("KovKrnlConfigBlockWrite")) return KOVCFG_ERR_FILE;
  std::vector<Block> blocks = ReadStore();
  const auto* bytes = static_cast<const BYTE*>(block->buffer);
  Block fresh{block->id, std::vector<BYTE>(bytes, bytes + block->size)};
  bool replaced = false;
  // The loop runs on after a match, so duplicates of an id all get the new bytes.
  for (Block& b : blocks)
    if (b.id == block->id) {
      b = fresh;
      replaced = true;
    }
  if (!replaced) blocks.push_back(fresh);
  return WriteStore(blocks) ? KOVCFG_OK : KOVCFG_ERR_FILE;
}

KOVKRNL7_API WORD KovKrnlConfigLoad(WORD) {
  ++g_users;
  return 0;
}

KOVKRNL7_API WORD KovKrnlConfigUnload(WORD) {
  if (g_users > 0) --g_users;
  return 0;
}
