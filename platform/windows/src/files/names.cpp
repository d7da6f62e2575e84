// Drives, DOS 8.3 names of host files and the persistent alias table.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "files/internal.h"
#include "internal/hooks.h"

namespace win16::files {
namespace {

// Binds one host name to one DOS name within one folder of one drive. `drive` is the letter
// itself, 'A' to 'Z', not an index.
struct Alias {
  char drive;
  std::string dir;       // host folder relative to the drive root, '/' separated
  std::string alias;     // OEM
  std::string longName;  // UTF-8 host name
};

// Real path of the session folder. Empty means no session is up, and the alias table is then not
// saved.
std::string g_root;
// Real host paths indexed by drive number, with C at 2. An empty string means the drive is not
// mapped.
std::string g_driveRoot[kDrives];
// Grows only at the end until it is cleared as a whole: the two maps below store positions in it,
// so erasing or reordering entries would make them point at the wrong alias.
std::vector<Alias> g_aliases;
// Indexes into g_aliases: drive, NUL, folder, NUL, then the long name or alias.
std::map<std::string, size_t> g_byLong, g_byAlias;
// Set when the aliases in memory differ from the table on disk, and reset only after a successful
// write.
bool g_dirty = false;

// A host name cannot contain NUL, so different triples give different keys. With an empty name the
// result is a prefix shared by the names of that folder but not by those of its subfolders, which
// MapFolder uses for its range scan.
std::string Key(char drive, const std::string& dir, const std::string& name) {
  std::string k(1, drive);
  k += '\0';
  k += dir;
  k += '\0';
  return k + name;
}

// Keeps the relation one to one in both directions: an entry is dropped silently when either its
// long name or its alias is already bound in the folder.
void AddAlias(Alias a) {
  std::string kl = Key(a.drive, a.dir, a.longName), ka = Key(a.drive, a.dir, a.alias);
  if (g_byLong.count(kl) || g_byAlias.count(ka)) return;  // first binding wins
  // The size before push_back is the index the new entry will get, so both maps must be filled
  // first.
  g_byLong[kl] = g_aliases.size();
  g_byAlias[ka] = g_aliases.size();
  g_aliases.push_back(std::move(a));
}
// DriveRoot returns a reference, so its "no such drive" answer needs a string that outlives the
// call.
const std::string kEmpty;

// Resolves links and dot parts. The path must exist: any failure gives "", which callers also use
// as an existence test.
std::string RealPath(const std::string& p) {
  char buf[PATH_MAX];
  if (!realpath(p.c_str(), buf)) return {};
  return buf;
}

// Compares text only, so both paths should be real paths. The test for '/' after the prefix keeps
// "/s/C2" from counting as inside "/s/C".
bool IsWithin(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates missing parents first by recursion, which ends at an existing folder or a path with no
// parent part left. The last IsDir accepts a folder that appeared between the check and mkdir.
bool MakeDirs(const std::string& p) {
  if (IsDir(p)) return true;
  size_t slash = p.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(p.substr(0, slash))) return false;
  return mkdir(p.c_str(), 0777) == 0 || IsDir(p);
}

// Expects an upper case name without its extension; callers cut at the first dot, so "NUL.TXT" is
// matched as "NUL".
bool IsDeviceName(const std::string& base) {
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* d : kDevices)
    if (base == d) return true;
  return false;
}

// An OEM name of legal characters in 8.3 form (any case).
bool Is83(const std::string& oem) {
  // Splitting at the first dot also catches names with two: "A.B.C" leaves the extension "B.C",
  // which has a fitting length but fails below because '.' is not a legal character.
  size_t dot = oem.find('.');
  std::string base = oem.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : oem.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // "NAME." is refused because FullPath drops a trailing dot, so such a name could not be looked
  // up as it stands.
  if (dot != std::string::npos && ext.empty()) return false;
  for (char c : base + ext)
    if (!LegalDosChar(uint8_t(c))) return false;
  return true;
}

// The DOS name a host name shows as itself, or "" when it needs an alias.
std::string SelfName(const std::string& hostName) {
  std::string oem;
  // "readme.txt" gives "README.TXT", while a long name or one with a character missing from the
  // OEM set gives "".
  if (!Utf8ToOemExact(hostName, &oem) || !Is83(oem)) return {};
  oem = OemUpperString(oem);
  // A host file called "aux.c" gets a numbered alias, since ResolveFull refuses device names.
  if (IsDeviceName(oem.substr(0, oem.find('.')))) return {};
  return oem;
}

// Legal OEM characters of a long name part, upper case, at most `max`.
std::string AliasPart(const std::string& utf8, size_t max) {
  std::string out;
  // `max` limits the characters produced, not the bytes read; DecodeUtf8 moves `i` on. "My file"
  // gives "MYFILE", and malformed or unmappable characters become '_'.
  for (size_t i = 0; i < utf8.size() && out.size() < max;) {
    int32_t cp = DecodeUtf8(utf8, &i);
    if (cp == ' ' || cp == '.') continue;
    int o = cp < 0 ? -1 : UnicodeToOem(uint32_t(cp));
    uint8_t c = o > 0 ? OemUpper(uint8_t(o)) : '_';
    out.push_back(LegalDosChar(c) ? char(c) : '_');
  }
  return out;
}

// Only the form the session hands out, NAME~N[.EXT]: a hand-made line
// must not give a long name a plain 8.3 name that a real file may carry.
bool GeneratedAlias(const std::string& alias) {
  // "LONGNA~1.TXT" passes; "README.TXT", "~1" and "A~01" do not.
  if (!Is83(alias) || OemUpperString(alias) != alias) return false;
  std::string base = alias.substr(0, alias.find('.'));
  // The last tilde is the one before the number, because the stem may hold tildes of its own.
  size_t tilde = base.find_last_of('~');
  if (tilde == std::string::npos || tilde == 0 || tilde + 1 == base.size()) return false;
  if (base[tilde + 1] == '0') return false;
  return base.find_first_not_of("0123456789", tilde + 1) == std::string::npos;
}

std::vector<std::string> ReadDir(const std::string& hostDir);

std::string TablePath() { return g_root + "/aliases.tsv"; }

// Needs the drive roots to be set already, since it compares the lines with the files now present
// in each folder.
void LoadAliases() {
  g_aliases.clear();
  g_byLong.clear();
  g_byAlias.clear();
  // DOS names that host files of a folder show as themselves, by folder.
  std::map<std::string, std::set<std::string>> selfNames;
  for (const std::vector<std::string>& f : ReadTable(TablePath())) {
    // The range check on the letter also keeps the index into g_driveRoot below within bounds.
    if (f.size() != 4 || f[0].size() != 1 || f[0][0] < 'A' || f[0][0] > 'Z') continue;
    Alias a{f[0][0], f[1], Utf8ToOem(f[2]), f[3]};
    // The table is outside input: a long name is one host name, an alias
    // one generated 8.3 name, a folder a plain relative path.
    if (a.longName.empty() || a.longName == "." || a.longName == ".." ||
        a.longName.find_first_of(std::string("/\0", 2)) != std::string::npos)
      continue;
    // The folder is appended to the drive root further down, so a ".." part must not get through.
    if (!GeneratedAlias(a.alias) || !PlainRelative(a.dir)) continue;
    // A real file of that name wins over the line.
    const std::string& root = g_driveRoot[a.drive - 'A'];
    // Lines of a drive that is not mapped now are kept without this check, so they survive a
    // session that runs without the drive.
    if (!root.empty()) {
      std::string key = Key(a.drive, a.dir, "");
      auto it = selfNames.find(key);
      // Each folder is read once, however many lines name it.
      if (it == selfNames.end()) {
        it = selfNames.emplace(key, std::set<std::string>()).first;
        for (const std::string& n : ReadDir(a.dir.empty() ? root : root + "/" + a.dir))
          it->second.insert(SelfName(n));
      }
      if (it->second.count(a.alias)) {
        // The dropped line is still in the file; marking the table dirty removes it with the next
        // save.
        g_dirty = true;
        continue;
      }
    }
    AddAlias(std::move(a));
  }
}

// Writes the columns in the order LoadAliases reads them: drive, folder, alias, long name. After a
// failed write the flag stays set, so the next MapFolder or Shutdown tries again.
void SaveAliasesIfDirty() {
  if (!g_dirty || g_root.empty()) return;
  std::vector<std::vector<std::string>> rows;
  for (const Alias& a : g_aliases)
    rows.push_back({std::string(1, a.drive), a.dir, OemToUtf8(a.alias), a.longName});
  if (WriteTable(TablePath(), rows)) g_dirty = false;
}

// The pointer goes into g_aliases and is valid only until the next AddAlias, which may move the
// entries.
const Alias* FindByLong(char drive, const std::string& dir, const std::string& longName) {
  auto it = g_byLong.find(Key(drive, dir, longName));
  return it == g_byLong.end() ? nullptr : &g_aliases[it->second];
}

const Alias* FindByAlias(char drive, const std::string& dir, const std::string& alias) {
  auto it = g_byAlias.find(Key(drive, dir, alias));
  return it == g_byAlias.end() ? nullptr : &g_aliases[it->second];
}

// `hostDir` must be the drive root or lie below it; this is not checked. With the root "/s/C",
// "/s/C/DOCS/A" gives "DOCS/A" and the root itself gives "".
std::string RelDir(int drive, const std::string& hostDir) {
  const std::string& root = g_driveRoot[drive];
  if (hostDir.size() <= root.size()) return {};
  return hostDir.substr(root.size() + 1);
}

// Sorted by bytes, so alias numbers do not depend on the order the host lists files in, and
// MapFolder can use a binary search. A folder that cannot be opened gives an empty list.
std::vector<std::string> ReadDir(const std::string& hostDir) {
  std::vector<std::string> names;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Names of a folder; `phantom` is a host name treated as present.
std::vector<DosEntry> MapFolder(int drive, const std::string& hostDir, const std::string& phantom) {
  char letter = char('A' + drive);
  std::string dir = RelDir(drive, hostDir);
  std::vector<std::string> names = ReadDir(hostDir);
  if (!phantom.empty() && !std::binary_search(names.begin(), names.end(), phantom)) {
    names.push_back(phantom);
    std::sort(names.begin(), names.end());
  }
  std::vector<DosEntry> out(names.size());
  std::set<std::string> taken;
  std::string prefix = Key(letter, dir, "");
  // Collects all aliases bound in this folder, including those of host files that are gone, so an
  // old alias is not handed to a different file.
  for (auto it = g_byAlias.lower_bound(prefix);
       it != g_byAlias.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    taken.insert(g_aliases[it->second].alias);
  // Bound aliases first, then names that show as themselves (the all-upper
  // one wins among case variants), then new aliases.
  std::map<std::string, size_t> selfWinner;
  for (size_t i = 0; i < names.size(); ++i) {
    out[i].hostName = names[i];
    if (const Alias* a = FindByLong(letter, dir, names[i])) {
      out[i].dosName = a->alias;
      continue;
    }
    std::string self = SelfName(names[i]);
    // A name left empty here is numbered in the last pass. That includes a plain name whose DOS
    // form is already bound as another file's alias.
    if (self.empty() || taken.count(self)) continue;
    auto it = selfWinner.find(self);
    std::string oem;
    Utf8ToOemExact(names[i], &oem);
    if (it == selfWinner.end()) {
      selfWinner[self] = i;
    } else if (oem == self) {
      it->second = i;
    }
  }
  // Winners enter `taken` only now; doing it in the loop above would have stopped later case
  // variants from competing.
  for (auto& [self, i] : selfWinner) {
    out[i].dosName = self;
    taken.insert(self);
  }
  std::map<std::string, int> nextNumber;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!out[i].dosName.empty()) continue;
    std::string n = names[i];
    // Leading dots are dropped so that ".profile" gets the stem PROFILE rather than an extension.
    // A name made only of dots becomes "_".
    size_t lead = n.find_first_not_of('.');
    n = lead == std::string::npos ? "_" : n.substr(lead);
    // The last dot separates the extension: "archive.tar.gz" has the stem ARCHIVET and the
    // extension GZ, and becomes ARCHIV~1.GZ.
    size_t dot = n.find_last_of('.');
    std::string base = AliasPart(n.substr(0, dot), 8);
    std::string ext = dot == std::string::npos ? "" : AliasPart(n.substr(dot + 1), 3);
    if (base.empty()) base = "_";
    // Numbers below the last one given for this stem are taken already.
    int& from = nextNumber[base + "." + ext];
    // The limit keeps the tail to seven characters, "~999999", which leaves at least one for the
    // stem.
    for (int k = from + 1; k < 1000000; ++k) {
      std::string tail = "~" + std::to_string(k);
      // The stem shrinks as the number grows so that both fit in eight characters: ARCHIV~9 is
      // followed by ARCHI~10. Different stems can meet after the cut, which the `taken` test sorts
      // out.
      std::string cand = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
      if (taken.count(cand)) continue;
      out[i].dosName = cand;
      taken.insert(cand);
      AddAlias(Alias{letter, dir, cand, names[i]});
      g_dirty = true;
      from = k;
      break;
    }
  }
  // Saved as soon as aliases are given, so a program that stored such a name finds the same file
  // in a later session.
  SaveAliasesIfDirty();
  // FindDosName searches this list by halves and needs exactly this byte order.
  std::sort(out.begin(), out.end(),
            [](const DosEntry& a, const DosEntry& b) { return a.dosName < b.dosName; });
  return out;
}

// Host name for a DOS name that does not exist in the folder.
std::string NewHostName(int drive, const std::string& hostDir, const std::string& dosName) {
  // Aliases outlive their files, so creating LONGNA~1.TXT again after a delete brings back the
  // long host name.
  if (const Alias* a = FindByAlias(char('A' + drive), RelDir(drive, hostDir), dosName))
    return a->longName;
  return OemToUtf8(dosName);
}

bool HasWild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// ---- the name cache
// A folder's DOS names, kept until the folder changes: the session drops
// it when it creates, renames or deletes in it, and a lookup re-reads it
// when the host modification time differs (a change from outside).
struct Folder {
  // Device and inode show when the path now leads to a different folder, even if the times happen
  // to match.
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  // Listed in the clock tick of the folder's last change: a host change
  // in the same tick would leave the time as it is, so read again.
  bool racy = true;
  std::vector<DosEntry> entries;  // sorted by DOS name
  // Positions in `entries`; rebuild it whenever that list changes.
  std::map<std::string, size_t> byHost;
};
// By host folder, NUL, drive letter (the aliases of a folder are per drive).
std::map<std::string, Folder> g_folders;
constexpr size_t kMaxFolders = 512;
// Lets ListDosNames return a reference when the folder does not exist.
const std::vector<DosEntry> kNoEntries;

// The NUL after the path lets FolderChanged drop a folder's listings for all drives by prefix,
// without touching its subfolders.
std::string FolderKey(int drive, const std::string& hostDir) {
  return hostDir + '\0' + char('A' + drive);
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// True when a change after `now` could leave `mtime` as it is. File
// systems with whole-second times get two seconds of doubt.
bool Racy(const struct timespec& mtime, const struct timespec& now) {
  // A time of 100 s is in doubt at 101 s and settled at 102 s. A time in the future gives a
  // negative difference and stays in doubt.
  if (mtime.tv_nsec == 0) return now.tv_sec - mtime.tv_sec < 2;
  return mtime.tv_sec > now.tv_sec || (mtime.tv_sec == now.tv_sec && mtime.tv_nsec >= now.tv_nsec);
}

// Gives the cached listing when it still matches the folder and builds a new one otherwise; null
// when the path is not a folder. The pointer lasts until the cache next changes.
const Folder* Listing(int drive, const std::string& hostDir) {
  // The coarse clock is the one the kernel stamps file times with.
  struct timespec now;
  // The clock is read before stat, and stat comes before the folder is read. A change during the
  // reading then either marks the listing racy or leaves a time that differs at the next lookup.
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  std::string key = FolderKey(drive, hostDir);
  struct stat st;
  if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    g_folders.erase(key);
    return nullptr;
  }
  auto it = g_folders.find(key);
  if (it != g_folders.end() && !it->second.racy && it->second.dev == st.st_dev &&
      it->second.ino == st.st_ino && SameTime(it->second.mtime, st.st_mtim))
    return &it->second;
  // Mapping may save the alias table, and that drops cached folders.
  std::vector<DosEntry> entries = MapFolder(drive, hostDir, {});
  // Emptied before the new entry is inserted, so that `f` stays valid. References handed out
  // earlier do not.
  if (g_folders.size() >= kMaxFolders) g_folders.clear();
  Folder& f = g_folders[key];
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.mtime = st.st_mtim;
  f.racy = Racy(st.st_mtim, now);
  f.entries = std::move(entries);
  f.byHost.clear();
  // Done after the sort in MapFolder, as the positions must be those of the final order.
  for (size_t i = 0; i < f.entries.size(); ++i) f.byHost[f.entries[i].hostName] = i;
  return &f;
}

// The DOS name of a host name in a folder, or "".
std::string DosNameOf(int drive, const std::string& hostDir, const std::string& hostName) {
  const Folder* f = Listing(drive, hostDir);
  if (!f) return {};
  auto it = f->byHost.find(hostName);
  return it == f->byHost.end() ? std::string() : f->entries[it->second].dosName;
}

}  // namespace

bool PlainRelative(const std::string& rel) {
  if (rel.find('\0') != std::string::npos) return false;
  if (rel.empty()) return true;
  size_t b = 0;
  // The end of the string counts as a last separator, so "/A", "A/" and "A//B" all produce an
  // empty part and are refused.
  for (size_t i = 0; i <= rel.size(); ++i)
    if (i == rel.size() || rel[i] == '/') {
      std::string part = rel.substr(b, i - b);
      if (part.empty() || part == "." || part == "..") return false;
      b = i + 1;
    }
  return true;
}

const std::string& SessionRoot() { return g_root; }

const std::string& DriveRoot(int drive) {
  return drive >= 0 && drive < kDrives ? g_driveRoot[drive] : kEmpty;
}

bool DriveExists(int drive) { return !DriveRoot(drive).empty(); }

// Takes all bytes from 0x80 up. The wildcards count as illegal here, so FullPath lets them through
// separately.
bool LegalDosChar(uint8_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c >= 0x80) return true;
  return !strchr(" \"*+,./:;<=>?[\\]|", c);
}

bool InsideDrive(int drive, const std::string& host) {
  struct stat st;
  // Looks only at the last component, so ResolveFull calls it again at each step of a path. A path
  // that is missing or is no link passes; a link with no target fails, as it has no real path.
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
  std::string real = RealPath(host);
  return !real.empty() && IsWithin(real, DriveRoot(drive));
}

const std::vector<DosEntry>& ListDosNames(int drive, const std::string& hostDir) {
  const Folder* f = Listing(drive, hostDir);
  return f ? f->entries : kNoEntries;
}

bool FindDosName(int drive, const std::string& hostDir, const std::string& dosName,
                 std::string* hostName) {
  const std::vector<DosEntry>& entries = ListDosNames(drive, hostDir);
  // lower_bound stops at the first name not below the wanted one, so equality still has to be
  // tested.
  auto it = std::lower_bound(entries.begin(), entries.end(), dosName,
                             [](const DosEntry& e, const std::string& n) { return e.dosName < n; });
  if (it == entries.end() || it->dosName != dosName) return false;
  *hostName = it->hostName;
  return true;
}

void FolderChanged(const std::string& host) {
  // The folder that holds `host`, and `host` itself with all below it.
  size_t slash = host.find_last_of('/');
  if (slash != std::string::npos) {
    // With the NUL added, only the parent's own listings match, one per drive letter, and not
    // those of its other subfolders.
    std::string parent = host.substr(0, slash) + '\0';
    for (auto it = g_folders.lower_bound(parent);
         it != g_folders.end() && it->first.compare(0, parent.size(), parent) == 0;)
      it = g_folders.erase(it);
  }
  for (auto it = g_folders.lower_bound(host);
       it != g_folders.end() && it->first.compare(0, host.size(), host) == 0;) {
    // The bare prefix "/s/C/DIR" also matches "/s/C/DIR2". Only a NUL (the folder itself) or a '/'
    // (something below it) may follow.
    char next = it->first.size() > host.size() ? it->first[host.size()] : 0;
    if (next == '\0' || next == '/')
      it = g_folders.erase(it);
    else
      ++it;
  }
}

// Writes `*out` only on success. It works on names alone and does not ask whether the file exists;
// ResolveFull does that.
int FullPath(const std::string& in, std::string* out) {
  bool unc = in.size() >= 2 && in[0] == '\\' && (in[1] == '\\' || in[1] == '/');
  if (in.empty() || in[0] == '/' || in.size() > size_t(unc ? kMaxUncPath : kMaxPath))
    return DOSERR_PATH_NOT_FOUND;
  if (in.find('\0') != std::string::npos) return DOSERR_PATH_NOT_FOUND;
  TaskDos& st = CurrentDos();
  int drive = st.drive;
  std::string p = in;
  if (unc) {
    // \\SERVER\SHARE\rest is \rest on the drive the share maps.
    size_t server = p.find_first_of("\\/", 2);
    if (server == std::string::npos || server == 2) return DOSERR_PATH_NOT_FOUND;
    size_t share = p.find_first_of("\\/", server + 1);
    if (share == std::string::npos) share = p.size();
    if (share == server + 1) return DOSERR_PATH_NOT_FOUND;
    drive = ShareDrive(p.substr(2, server - 2), p.substr(server + 1, share - server - 1));
    if (drive < 0) return DOSERR_PATH_NOT_FOUND;
    // For \\SRV\PUB\A.TXT, `server` is 5 and `share` is 9, leaving \\A.TXT, whose empty part is
    // skipped later. The added backslash makes a bare \\SRV\PUB mean the root and not the current
    // folder.
    p = "\\" + p.substr(share);
  } else if (p.size() >= 2 && p[1] == ':') {
    uint8_t l = OemUpper(uint8_t(p[0]));
    if (l < 'A' || l > 'Z') return DOSERR_INVALID_DRIVE;
    drive = l - 'A';
    // What follows may be relative: "D:FILE" starts from the task's current folder on D.
    p = p.substr(2);
  }
  if (!DriveExists(drive)) return DOSERR_INVALID_DRIVE;
  std::vector<std::string> parts;
  auto split = [](const std::string& s, std::vector<std::string>* v) {
    size_t b = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == '\\' || s[i] == '/') {
        v->push_back(s.substr(b, i - b));
        b = i + 1;
      }
    }
  };
  std::vector<std::string> in_parts;
  if (p.empty() || (p[0] != '\\' && p[0] != '/')) split(st.cwd[drive], &parts);
  // An empty current folder splits into one empty part, which would put a stray backslash in the
  // result.
  parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
  split(p, &in_parts);
  for (const std::string& part : in_parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Going above the root is an error; the path is not held at the root.
      if (parts.empty()) return DOSERR_PATH_NOT_FOUND;
      parts.pop_back();
      continue;
    }
    std::string u = OemUpperString(part);
    size_t dot = u.find('.');
    if (dot != std::string::npos && u.find('.', dot + 1) != std::string::npos)
      return DOSERR_PATH_NOT_FOUND;
    std::string base = u.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : u.substr(dot + 1);
    // Wildcards stay in the result for callers that search; ResolveFull refuses them.
    for (char c : base + ext)
      if (!LegalDosChar(uint8_t(c)) && c != '*' && c != '?') return DOSERR_PATH_NOT_FOUND;
    if (base.empty()) return DOSERR_PATH_NOT_FOUND;
    // DOS cuts longer names to 8.3.
    base = base.substr(0, 8);
    // "LONGFILENAME.HTML" becomes LONGFILE.HTM, and with an empty extension the dot goes too.
    ext = ext.substr(0, 3);
    parts.push_back(ext.empty() ? base : base + "." + ext);
  }
  std::string r = std::string(1, char('A' + drive)) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) r += (i ? "\\" : "") + parts[i];
  // Checked again because the current folder may have made a short input longer than the limit.
  if (r.size() > size_t(kMaxPath)) return DOSERR_PATH_NOT_FOUND;
  *out = r;
  return 0;
}

Resolved ResolveFull(const std::string& full) {
  Resolved r;
  // Relies on the form FullPath gives: an upper case letter, then ":\". An empty string must not
  // be passed.
  r.drive = full[0] - 'A';
  const std::string& root = DriveRoot(r.drive);
  if (root.empty()) {
    r.error = DOSERR_INVALID_DRIVE;
    return r;
  }
  std::vector<std::string> parts;
  // "X:\" alone has no parts; it resolves to the drive root, which counts as existing.
  if (full.size() > 3) {
    size_t b = 3;
    for (size_t i = 3; i <= full.size(); ++i)
      if (i == full.size() || full[i] == '\\') {
        parts.push_back(full.substr(b, i - b));
        b = i + 1;
      }
  }
  std::string host = root;
  // Once false it stays false: the remaining parts are no longer looked up, only turned into the
  // host names they would get.
  bool dirExists = true;
  r.parentExists = true;
  r.exists = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (HasWild(parts[i])) {
      r.error = last ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
      r.host.clear();
      return r;
    }
    // DOS device names are not devices here; no host file takes such a name.
    if (IsDeviceName(parts[i].substr(0, parts[i].find('.')))) {
      r.error = DOSERR_ACCESS_DENIED;
      r.host.clear();
      return r;
    }
    // Taken before this part is looked at, so it tells about the folder that holds the last
    // component.
    if (last) r.parentExists = dirExists;
    std::string next, hostName;
    bool found = dirExists && FindDosName(r.drive, host, parts[i], &hostName);
    if (found) {
      next = host + "/" + hostName;
      if (!InsideDrive(r.drive, next)) {
        r.error = DOSERR_ACCESS_DENIED;
        r.host.clear();
        return r;
      }
      // A file in the middle of a path cannot hold anything, so it is treated like a missing
      // folder.
      if (!last && !IsDir(next)) dirExists = false;
    } else {
      next = host + "/" + NewHostName(r.drive, host, parts[i]);
      if (last)
        r.exists = false;
      else
        dirExists = false;
    }
    host = next;
  }
  // Set even when the file or its folder is missing, so that callers can create it. Only
  // wildcards, device names, links out of the drive and unmapped drives leave it empty.
  r.host = host;
  if (!r.parentExists)
    r.error = DOSERR_PATH_NOT_FOUND;
  else if (!r.exists)
    r.error = DOSERR_FILE_NOT_FOUND;
  return r;
}

// The order matters: drive roots first, then the aliases that are checked against them, and only
// then the first lookups.
bool Boot(const std::string& root, const std::vector<Drive>& extraDrives) {
  Shutdown();
  if (root.empty() || !MakeDirs(root)) return false;
  // Resolved after the folder was made, since RealPath needs it to exist. IsWithin compares real
  // paths, so a root that kept a link would not match.
  g_root = RealPath(root);
  if (g_root.empty() || !MakeDirs(g_root + "/C")) return false;
  g_driveRoot[2] = g_root + "/C";
  for (const Drive& d : extraDrives) {
    char l = char(d.letter >= 'a' && d.letter <= 'z' ? d.letter - 32 : d.letter);
    // C belongs to the session folder and cannot be mapped elsewhere.
    if (l < 'A' || l > 'Z' || l == 'C') return false;
    std::string real = RealPath(d.hostPath);
    if (real.empty() || !IsDir(real)) return false;
    g_driveRoot[l - 'A'] = real;
  }
  LoadAliases();
  LoadAttributes();
  for (const char* dir : {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS\\TEMP"}) {
    // Going through ResolveFull reuses a host folder such as "windows" in another case instead of
    // making a second one.
    Resolved r = ResolveFull(dir);
    if (r.host.empty() || !MakeDirs(r.host)) return false;
  }
  Resolved ini = ResolveFull("C:\\WINDOWS\\WIN.INI");
  // An existing file is left as it is, so settings last from one session to the next.
  if (!ini.exists) {
    std::string text =
        "[windows]\r\nload=\r\nrun=\r\ndevice=PDF Printer,PDFPRN,LPT1:\r\n\r\n"
        "[devices]\r\nPDF Printer=PDFPRN,LPT1:\r\n";
    if (!WriteHostFileAtomic(ini.host, text)) return false;
  }
  return true;
}

void Shutdown() {
  // Must come first: saving needs both the alias list and g_root, which are cleared below. Before
  // the first Boot g_root is empty and nothing is written.
  SaveAliasesIfDirty();
  ResetFiles();
  ResetFinds();
  for (auto& d : g_driveRoot) d.clear();
  g_folders.clear();
  ClearShares();
  ClearAttributes();
  g_aliases.clear();
  g_byLong.clear();
  g_byAlias.clear();
  g_root.clear();
}

std::string DosToHostPath(const std::string& dosPath) {
  std::string full;
  if (FullPath(dosPath, &full) != 0) return {};
  Resolved r = ResolveFull(full);
  // A missing file or folder is no failure here: its host path is returned so it can be created. A
  // path with wildcards gives "", because ResolveFull clears the host.
  if (r.error == DOSERR_ACCESS_DENIED || r.error == DOSERR_INVALID_DRIVE) return {};
  return r.host;
}

std::string HostPathOfDosPath(std::string_view ansiPath) {
  // The conversion below works on C strings and would stop at an embedded NUL.
  if (ansiPath.find('\0') != std::string_view::npos) return {};
  std::string oem(ansiPath);
  // Converts in place, which works because each character is one byte in both sets and the length
  // stays the same.
  AnsiToOem(oem.c_str(), oem.data());
  return DosToHostPath(oem);
}

std::string HostToDosPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath.find('\0') != std::string::npos) return {};
  std::string abs = hostPath;
  if (abs[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    abs = std::string(cwd) + "/" + abs;
  }
  // Lexical clean-up, then the real path of the longest existing prefix.
  std::vector<std::string> parts;
  size_t b = 1;
  for (size_t i = 1; i <= abs.size(); ++i)
    if (i == abs.size() || abs[i] == '/') {
      std::string p = abs.substr(b, i - b);
      b = i + 1;
      if (p.empty() || p == ".") continue;
      if (p == "..") {
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      parts.push_back(p);
    }
  size_t keep = parts.size();
  std::string base;
  // Drops parts from the end until the rest exists. If only "/s/C" exists, "/s/C/NEW/A.TXT" gives
  // the base "/s/C" and the tail NEW, A.TXT.
  for (;; --keep) {
    std::string pre;
    for (size_t i = 0; i < keep; ++i) pre += "/" + parts[i];
    if (pre.empty()) pre = "/";
    base = RealPath(pre);
    if (!base.empty() || keep == 0) break;
  }
  if (base.empty()) return {};
  std::vector<std::string> tail(parts.begin() + long(keep), parts.end());
  int drive = -1;
  // The longest matching root wins when one drive lies inside another: with C at "/s/C" and D at
  // "/s/C/WORK", "/s/C/WORK/X" is D:\X.
  for (int d = 0; d < kDrives; ++d)
    if (!g_driveRoot[d].empty() && IsWithin(base, g_driveRoot[d]) &&
        (drive < 0 || g_driveRoot[d].size() > g_driveRoot[drive].size()))
      drive = d;
  if (drive < 0) return {};
  std::vector<std::string> rel;
  const std::string& root = g_driveRoot[drive];
  if (base.size() > root.size()) {
    std::string r = base.substr(root.size() + 1);
    size_t s = 0;
    for (size_t i = 0; i <= r.size(); ++i)
      if (i == r.size() || r[i] == '/') {
        rel.push_back(r.substr(s, i - s));
        s = i + 1;
      }
  }
  rel.insert(rel.end(), tail.begin(), tail.end());
  std::string dos = std::string(1, char('A' + drive)) + ":";
  std::string host = root;
  for (const std::string& name : rel) {
    // A name that does not exist yet gets the alias it will have.
    std::string dosName = DosNameOf(drive, host, name);
    // Passing the name as the phantom binds and saves a new alias now, if it needs one, so the
    // file has the same DOS name once it is created.
    if (dosName.empty() && IsDir(host))
      for (const DosEntry& e : MapFolder(drive, host, name))
        if (e.hostName == name) dosName = e.dosName;
    if (dosName.empty()) {
      // The folder itself is missing, so no alias can be numbered; only a name that is already
      // valid in DOS can go on.
      dosName = SelfName(name);
      if (dosName.empty()) return {};
    }
    dos += "\\" + dosName;
    host += "/" + name;
  }
  // The drive root has no parts, and "C:" alone would mean the current folder.
  if (dos.size() == 2) dos += "\\";
  if (dos.size() > size_t(kMaxPath)) return {};
  return dos;
}

}  // namespace win16::files
