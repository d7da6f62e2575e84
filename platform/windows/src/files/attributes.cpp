// The DOS attributes a host file system has no place for: hidden, system
// and archive, kept in ROOT/attributes.tsv (drive, path below the drive's
// root, bits in hex). Read-only stays the host's write permission.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "files/internal.h"

namespace win16::files {
namespace {

// Bits outside this mask are cut before they enter the table, so read-only is never kept here.
constexpr int kKept = _A_HIDDEN | _A_SYSTEM | _A_ARCH;

struct Kept {
  int drive;
  std::string rel;  // '/' separated, below the drive's root
  int bits;
};
// The order by path matters: AttributesMoved finds a folder and what lies below it in one scan.
std::map<std::string, Kept> g_kept;  // by host path

std::string TablePath() { return SessionRoot() + "/attributes.tsv"; }

// Rewrites the whole table on each change, and fails when there is no session root to write under.
bool Save() {
  if (SessionRoot().empty()) return false;
  std::vector<std::vector<std::string>> rows;
  for (const auto& [host, k] : g_kept) {
    char bits[8];
    snprintf(bits, sizeof bits, "%02X", unsigned(k.bits));
    rows.push_back({std::string(1, char('A' + k.drive)), k.rel, bits});
  }
  return WriteTable(TablePath(), rows);
}

// What a path without an entry is taken to have, so KeepAttributes stores only what differs from
// this.
int DefaultBits(bool folder) { return folder ? 0 : _A_ARCH; }

// The '/' test keeps "/r/AB" from counting as below "/r/A". A folder is not below itself.
bool Below(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

void LoadAttributes() {
  g_kept.clear();
  bool dropped = false;
  for (const std::vector<std::string>& f : ReadTable(TablePath())) {
    // Outside input: a mapped drive, a plain path, bits of the kept kind.
    if (f.size() != 3 || f[0].size() != 1 || f[0][0] < 'A' || f[0][0] > 'Z') continue;
    int drive = f[0][0] - 'A';
    if (!DriveExists(drive) || f[1].empty() || !PlainRelative(f[1]) || f[2].empty() ||
        f[2].size() > 2)
      continue;
    char* end = nullptr;
    long bits = strtol(f[2].c_str(), &end, 16);
    if (*end || bits < 0) continue;
    std::string host = DriveRoot(drive) + "/" + f[1];
    struct stat st;
    // A file deleted from outside takes its bits with it.
    if (lstat(host.c_str(), &st) != 0) {
      dropped = true;
      continue;
    }
    g_kept[host] = Kept{drive, f[1], int(bits) & kKept};
  }
  // Written back only when a row's file was gone; rows skipped as malformed do not cause a save by
  // themselves.
  if (dropped) Save();
}

void ClearAttributes() { g_kept.clear(); }

int KeptAttributes(const std::string& host, bool folder) {
  auto it = g_kept.find(host);
  return it == g_kept.end() ? DefaultBits(folder) : it->second.bits;
}

bool KeepAttributes(int drive, const std::string& host, bool folder, int bits) {
  bits &= kKept;
  const std::string& root = DriveRoot(drive);
  if (!Below(host, root)) return false;
  auto it = g_kept.find(host);
  // Default bits are stored as no entry at all. When nothing changes, the call succeeds without
  // touching the disk.
  if (bits == DefaultBits(folder)) {
    if (it == g_kept.end()) return true;
    g_kept.erase(it);
  } else {
    if (it != g_kept.end() && it->second.bits == bits) return true;
    g_kept[host] = Kept{drive, host.substr(root.size() + 1), bits};
  }
  return Save();
}

void AttributesMoved(int drive, const std::string& from, const std::string& to) {
  const std::string& root = DriveRoot(drive);
  if (!Below(to, root)) return;
  std::vector<std::pair<std::string, int>> moved;
  // Names such as "DIR.TXT" sort between "DIR" and "DIR/A", because '.' comes before '/'. They
  // share the prefix but did not move, so they are stepped over; the first path without the prefix
  // ends the scan.
  for (auto it = g_kept.lower_bound(from); it != g_kept.end();) {
    if (it->first != from && !Below(it->first, from)) {
      if (it->first.compare(0, from.size(), from) != 0) break;
      ++it;
      continue;
    }
    // The new paths are put in only after the scan, so that it can't meet an entry it has just
    // moved.
    moved.push_back({to + it->first.substr(from.size()), it->second.bits});
    it = g_kept.erase(it);
  }
  if (moved.empty()) return;
  for (auto& [host, bits] : moved) g_kept[host] = Kept{drive, host.substr(root.size() + 1), bits};
  Save();
}

// Drops this one path only; entries below a folder stay.
void AttributesDropped(const std::string& host) {
  if (g_kept.erase(host)) Save();
}

// A file without an entry already counts as archive. Once archive is the only bit left, the entry
// says no more than the default and goes.
void MarkArchive(const std::string& host) {
  auto it = g_kept.find(host);
  if (it == g_kept.end() || (it->second.bits & _A_ARCH)) return;
  it->second.bits |= _A_ARCH;
  if (it->second.bits == _A_ARCH) g_kept.erase(it);
  Save();
}

}  // namespace win16::files
