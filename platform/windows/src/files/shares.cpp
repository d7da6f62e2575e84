// The share table: network names \\SERVER\SHARE that stand for drives of
// the session, and the conversion between the two forms of a path.
#include <cstring>

#include "files/internal.h"
#include "internal/hooks.h"

namespace win16::files {
namespace {

struct ShareEntry {
  std::string server, share;  // OEM, upper case
  int drive;
};
std::vector<ShareEntry> g_shares;

// A server or share name: at least one character, none that separates or
// is a wildcard.
bool ShareName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (uint8_t(c) < 0x20 || strchr("\\/:*?\"<>|", c)) return false;
  return true;
}

}  // namespace

bool SetShares(const std::vector<Share>& shares) {
  g_shares.clear();
  std::vector<ShareEntry> table;
  for (const Share& sh : shares) {
    std::string oem = Utf8ToOem(sh.unc);
    if (oem.size() < 2 || oem.compare(0, 2, "\\\\") != 0) return false;
    if (oem.back() == '\\') oem.pop_back();
    size_t sep = oem.find('\\', 2);
    if (sep == std::string::npos) return false;
    ShareEntry e;
    e.server = OemUpperString(oem.substr(2, sep - 2));
    e.share = OemUpperString(oem.substr(sep + 1));
    char letter = char(sh.letter >= 'a' && sh.letter <= 'z' ? sh.letter - 32 : sh.letter);
    e.drive = letter - 'A';
    if (!ShareName(e.server) || !ShareName(e.share) || !DriveExists(e.drive)) return false;
    bool known = false;  // the first line for a share wins
    for (const ShareEntry& k : table) known = known || (k.server == e.server && k.share == e.share);
    if (!known) table.push_back(e);
  }
  g_shares = std::move(table);
  return true;
}

void ClearShares() { g_shares.clear(); }

int ShareDrive(const std::string& server, const std::string& share) {
  std::string s = OemUpperString(server), h = OemUpperString(share);
  for (const ShareEntry& e : g_shares)
    if (e.server == s && e.share == h) return e.drive;
  return -1;
}

}  // namespace win16::files

using namespace win16::files;

int DosMapSharePath(const char* path, char* out, int size) {
  std::string in = path ? path : "", full;
  if (int e = FullPath(in, &full)) return SetError(e), 0;
  std::string result = full;
  bool unc = in.size() >= 2 && in[0] == '\\' && (in[1] == '\\' || in[1] == '/');
  if (!unc) {
    const ShareEntry* share = nullptr;
    for (const ShareEntry& e : g_shares)
      if (e.drive == full[0] - 'A') {
        share = &e;
        break;
      }
    if (!share) return SetError(DOSERR_PATH_NOT_FOUND), 0;
    result = "\\\\" + share->server + "\\" + share->share + full.substr(2);
  }
  if (!out || size <= int(result.size())) return SetError(DOSERR_PATH_NOT_FOUND), 0;
  memcpy(out, result.c_str(), result.size() + 1);
  SetError(0);
  return int(result.size());
}
