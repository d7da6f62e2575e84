// Per-task DOS state and the DOS services: drives, directories, find.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "files/internal.h"
#include "internal/hooks.h"
#include "win16/faults.h"

namespace win16::files {
namespace {

// Answers DOS drive, directory, attribute, delete, rename, find and clock calls on top of the host
// file system. Each task has its own current drive, directories and last error in g_tasks, which
// CurrentDos looks up and creates on demand. Path calls expand the text with FullPath, map it to a
// host file with ResolveFull, test the DOS rules, then act on the host and report through
// SetError. After names appear or go they call FolderChanged, and a removal or rename also carries
// the kept attributes along. DosFindFirst collects a whole search into g_finds, DosFindNext hands
// it out, and OnTaskEnded discards what a task leaves behind.
std::map<HTASK, TaskDos> g_tasks;  // task 0: the harness thread

// A search is a snapshot: the results are complete before the first one is returned, so files made
// or deleted later do not disturb the position in `next`.
struct Search {
  std::vector<DOSFINDDATA> results;
  size_t next = 0;
  HTASK owner = 0;
};
// Keyed by the id that DosFindFirst writes into the caller's DOSFINDDATA; the caller holds no
// pointer into this map.
std::map<uint16_t, Search> g_finds;
uint16_t g_nextFind = 1;
constexpr char kFindMagic[4] = {'F', 'N', 'D', '1'};
// Bounds what programs that abandon searches can pile up. At the limit DosFindFirst drops the
// entry with the lowest id, and a later DosFindNext on it reports no more files.
constexpr size_t kMaxSearches = 256;

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at the year's end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; yoe then
  // stays within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  // The inverse of DaysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which
  // is January 1; since that month is at most 2, the year is 369 + 1600 + 1 = 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = int(int64_t(yoe) + era * 400 + (*m <= 2));
}

// Whole days since 1970 of a time in seconds, rounded down.
int64_t DaysOf(int64_t s) { return s >= 0 ? s / 86400 : (s - 86399) / 86400; }

// The 11-character FCB form of a name or pattern ('*' fills with '?').
std::string Fcb(const std::string& name) {
  std::string out(11, ' ');
  // The split is at the first dot, and a name without one gets a blank extension.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t k = i; k < width; ++k) out[at + k] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// Both strings must be in the 11-character form. A '?' also matches the blank padding, so "A?.TXT"
// finds "A.TXT".
bool FcbMatch(const std::string& pattern, const std::string& name) {
  for (size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

void FillFind(DOSFINDDATA* f, const std::string& name, int attrib, int64_t mtime, uint64_t size) {
  // Clearing the whole block also leaves `reserved` zero, so a result carries no search mark until
  // DosFindFirst or DosFindNext puts one in.
  memset(f, 0, sizeof *f);
  f->attrib = BYTE(attrib);
  WORD date, time;
  ToDosDateTime(mtime, &date, &time);
  f->wr_date = date;
  f->wr_time = time;
  // DOS sizes have 32 bits; a larger host file shows the largest value instead of its size modulo
  // 4 GB.
  f->size = DWORD(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
  memcpy(f->name, name.data(), name.size() < 12 ? name.size() : 12);
}

// Turns the 1-based drive argument into the 0-based number used by DriveExists and the cwd array:
// 3 gives 2, drive C. DosSetCurrentDrive takes the 0-based number directly.
int DriveArg(int drive) {  // 0 = current, 1 = A
  return drive == 0 ? CurrentDos().drive : drive - 1;
}

}  // namespace

// The reference points into a std::map, so adding other tasks leaves it valid; it dies when
// OnTaskEnded or ResetFinds erases the entry.
TaskDos& CurrentDos() {
  HTASK t = CurrentTaskOrZero();
  return g_tasks[t];  // a task that was never announced starts at C:\ .
}

// Returns its argument so that callers can store and return a code in one statement. Success must
// store 0 too, or an older error would still be read by DosLastError.
int SetError(int error) {
  CurrentDos().lastError = error;
  return error;
}

void ToDosDateTime(int64_t s, WORD* date, WORD* time) {
  // The date takes 7 bits of year since 1980, 4 of month and 5 of day; the time takes hours,
  // minutes and two-second units. 1980-01-01 packs to 0x21, and 23:59:59 is stored as 23:59:58.
  int64_t days = DaysOf(s);
  int64_t rem = s - days * 86400;
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  // Seven bits of year reach 2107. Times outside the range become its first or last moment, since
  // a plain shift would wrap into an unrelated year.
  if (y < 1980) y = 1980, m = 1, d = 1, rem = 0;
  if (y > 2107) y = 2107, m = 12, d = 31, rem = 86399;
  *date = WORD(((y - 1980) << 9) | (m << 5) | d);
  *time = WORD(((rem / 3600) << 11) | (((rem / 60) % 60) << 5) | ((rem % 60) / 2));
}

int64_t FromDosDateTime(WORD date, WORD time) {
  int y = 1980 + (date >> 9);
  unsigned m = (date >> 5) & 15, d = date & 31;
  // Zero fields are raised to 1, so a date word of 0 reads as 1980-01-01. A day past the month's
  // end is not cut but runs on: 2001-02-31 comes out as 2001-03-03. DosDateTimeToFileTime finds
  // such values by converting back and comparing.
  if (m < 1) m = 1;
  if (m > 12) m = 12;
  if (d < 1) d = 1;
  return DaysFromCivil(y, m, d) * 86400 + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 +
         (time & 31) * 2;
}

int HostAttributes(const std::string& host, const std::string& hostName) {
  struct stat st;
  // stat follows links, so the attributes are those of the target. A failure gives -1, which has
  // every attribute bit set; a caller must test the sign before it trusts a bit.
  if (stat(host.c_str(), &st) != 0) return -1;
  bool folder = S_ISDIR(st.st_mode);
  // Read-only comes from the owner's write bit of the host mode; KeptAttributes supplies the bits
  // that are kept apart from the mode.
  int a = (folder ? _A_SUBDIR : 0) | KeptAttributes(host, folder);
  if (!(st.st_mode & S_IWUSR)) a |= _A_RDONLY;
  // A dot name counts as hidden only if the caller passes it in hostName; the path itself is not
  // examined.
  if (!hostName.empty() && hostName[0] == '.') a |= _A_HIDDEN;
  return a;
}

// Drops the drives, directories and errors of the tasks as well as the searches. g_nextFind runs
// on, so a find block from before the reset does not at once match a new search.
void ResetFinds() {
  g_finds.clear();
  g_tasks.clear();
}

void OnTaskCreated(HTASK task, HTASK parent) {
  auto it = g_tasks.find(parent);
  // The child gets a copy of its parent's drive and directories, so later changes on either side
  // stay apart. With parent 0 or an unknown parent it starts from the defaults.
  TaskDos st = parent && it != g_tasks.end() ? it->second : TaskDos{};
  st.lastError = 0;
  g_tasks[task] = st;
}

void OnTaskEnded(HTASK task) {
  CloseTaskFiles(task);
  // erase returns the following iterator; stepping from the erased one would be invalid.
  for (auto it = g_finds.begin(); it != g_finds.end();)
    it = it->second.owner == task ? g_finds.erase(it) : std::next(it);
  // Entry 0 outlives the call, since it belongs to no task that ends.
  if (task) g_tasks.erase(task);
}

}  // namespace win16::files

using namespace win16::files;

int DosLastError() { return CurrentDos().lastError; }

int DosGetCurrentDrive() { return CurrentDos().drive; }

int DosSetCurrentDrive(int drive) {
  // A rejected number leaves the current drive as it was, so the stored drive stays a valid index
  // into cwd.
  if (!DriveExists(drive)) {
    SetError(DOSERR_INVALID_DRIVE);
    return -1;
  }
  CurrentDos().drive = drive;
  SetError(0);
  // Success returns the count of drives, not the drive selected; -1 is the failure value.
  return kDrives;
}

int DosGetCurrentDirectory(int drive, char* out64) {
  int d = DriveArg(drive);
  if (!DriveExists(d)) return SetError(DOSERR_INVALID_DRIVE);
  // Directories are stored without drive and leading backslash: "C:\WINDOWS" is kept as "WINDOWS",
  // and the root as an empty string.
  const std::string& cwd = CurrentDos().cwd[d];
  if (out64) {
    // The caller's buffer has 64 bytes, so at most 63 characters and the terminator are written. A
    // null buffer makes the call a mere test of the drive.
    size_t n = cwd.size() < 63 ? cwd.size() : 63;
    memcpy(out64, cwd.data(), n);
    out64[n] = 0;
  }
  return SetError(0);
}

int DosFullPath(const char* path, char* out, int size) {
  std::string full;
  int e = FullPath(path ? path : "", &full);
  if (e) return SetError(e);
  // The terminator needs room too: a path of 12 characters is refused with size 12 and accepted
  // with 13.
  if (!out || size <= int(full.size())) return SetError(DOSERR_PATH_NOT_FOUND);
  memcpy(out, full.c_str(), full.size() + 1);
  return SetError(0);
}

// The result covers only the expansion of the path and is not yet stored as the task's error. A
// missing file still returns 0; callers must look at r->exists, r->host and r->error.
static int ResolvePath(const char* path, std::string* full, Resolved* r) {
  int e = FullPath(path ? path : "", full);
  if (e) return e;
  *r = ResolveFull(*full);
  return 0;
}

int DosChangeDirectory(const char* path) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) return SetError(e);
  // Missing paths and plain files both end as path not found; an access error from the resolution
  // is passed on.
  if (!r.exists || (HostAttributes(r.host, "") & _A_SUBDIR) == 0)
    return SetError(r.error == DOSERR_ACCESS_DENIED ? r.error : DOSERR_PATH_NOT_FOUND);
  if (full.size() - 3 > 63) return SetError(DOSERR_PATH_NOT_FOUND);  // DOS keeps 64 bytes
  // This changes the directory of the drive named in the path, not the current drive: "D:\DATA"
  // given while on C: affects later relative paths on D:.
  CurrentDos().cwd[full[0] - 'A'] = full.substr(3);
  return SetError(0);
}

int DosMakeDirectory(const char* path) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) return SetError(e);
  // Only the last component may be missing, since mkdir makes one level.
  if (r.host.empty() || !r.parentExists) return SetError(r.error ? r.error : DOSERR_PATH_NOT_FOUND);
  // A full path of at most three characters is a drive's root, which can be neither made nor
  // removed nor renamed.
  if (r.exists || full.size() <= 3) return SetError(DOSERR_ACCESS_DENIED);
  if (mkdir(r.host.c_str(), 0777) != 0) return SetError(DOSERR_ACCESS_DENIED);
  FolderChanged(r.host);
  return SetError(0);
}

int DosRemoveDirectory(const char* path) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) return SetError(e);
  if (r.host.empty() || !r.exists) return SetError(DOSERR_PATH_NOT_FOUND);
  if ((HostAttributes(r.host, "") & _A_SUBDIR) == 0) return SetError(DOSERR_PATH_NOT_FOUND);
  if (full.size() <= 3) return SetError(DOSERR_ACCESS_DENIED);
  // Compares with the calling task's directory on that drive; the root was already refused above.
  if (CurrentDos().cwd[full[0] - 'A'] == full.substr(3)) return SetError(DOSERR_CURRENT_DIRECTORY);
  // rmdir refuses a folder that still has entries, and that surfaces as access denied.
  if (rmdir(r.host.c_str()) != 0) return SetError(DOSERR_ACCESS_DENIED);
  FolderChanged(r.host);
  AttributesDropped(r.host);
  return SetError(0);
}

int DosDeleteFile(const char* path) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) return SetError(e);
  if (r.host.empty() || !r.exists) return SetError(r.error ? r.error : DOSERR_FILE_NOT_FOUND);
  int a = HostAttributes(r.host, "");
  // The host's unlink looks at the folder's permissions, not the file's, so DOS's read-only
  // protection has to be enforced here. The sign test comes first because -1 would pass for any
  // attribute.
  if (a < 0 || (a & (_A_SUBDIR | _A_RDONLY))) return SetError(DOSERR_ACCESS_DENIED);
  // The host would happily unlink an open file; DOS reports a sharing violation.
  if (IsHostFileOpen(r.host)) return SetError(DOSERR_SHARING_VIOLATION);
  if (unlink(r.host.c_str()) != 0) return SetError(DOSERR_ACCESS_DENIED);
  FolderChanged(r.host);
  AttributesDropped(r.host);
  return SetError(0);
}

int DosRenameFile(const char* from, const char* to) {
  std::string f, t;
  Resolved rf, rt;
  if (int e = ResolvePath(from, &f, &rf)) return SetError(e);
  if (int e = ResolvePath(to, &t, &rt)) return SetError(e);
  if (rf.host.empty() || !rf.exists) return SetError(rf.error ? rf.error : DOSERR_FILE_NOT_FOUND);
  // A rename may move a file between folders, but not between drives.
  if (f[0] != t[0]) return SetError(DOSERR_NOT_SAME_DEVICE);
  if (rt.host.empty() || !rt.parentExists)
    return SetError(rt.error == DOSERR_ACCESS_DENIED ? rt.error : DOSERR_PATH_NOT_FOUND);
  // rename would silently replace an existing target, while DOS refuses, so this test must come
  // before the call.
  if (rt.exists || f.size() <= 3) return SetError(DOSERR_ACCESS_DENIED);
  if (IsHostFileOpen(rf.host)) return SetError(DOSERR_SHARING_VIOLATION);
  if (rename(rf.host.c_str(), rt.host.c_str()) != 0) return SetError(DOSERR_ACCESS_DENIED);
  // Source and target may lie in different folders, so both are reported.
  FolderChanged(rf.host);
  FolderChanged(rt.host);
  AttributesMoved(rf.drive, rf.host, rt.host);
  return SetError(0);
}

int DosGetFileAttributes(const char* path) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) {
    SetError(e);
    return -1;
  }
  if (r.host.empty() || !r.exists) {
    SetError(r.error ? r.error : DOSERR_FILE_NOT_FOUND);
    return -1;
  }
  size_t slash = r.host.find_last_of('/');
  // The name comes from the host path so that dot files show as hidden. A drive's root is exempt:
  // the host folder behind it may have such a name without the drive being hidden.
  int a = HostAttributes(r.host, full.size() > 3 ? r.host.substr(slash + 1) : "");
  if (a < 0) {
    SetError(DOSERR_FILE_NOT_FOUND);
    return -1;
  }
  SetError(0);
  return a;
}

int DosSetFileAttributes(const char* path, int attributes) {
  std::string full;
  Resolved r;
  if (int e = ResolvePath(path, &full, &r)) return SetError(e);
  if (r.host.empty() || !r.exists) return SetError(r.error ? r.error : DOSERR_FILE_NOT_FOUND);
  struct stat st;
  if (stat(r.host.c_str(), &st) != 0) return SetError(DOSERR_FILE_NOT_FOUND);
  // The folder and volume bits describe what an entry is and cannot be set. A folder itself is
  // accepted when the request leaves them out.
  if ((attributes & (_A_SUBDIR | _A_VOLID)) || full.size() <= 3)
    return SetError(DOSERR_ACCESS_DENIED);
  mode_t mode = st.st_mode & 07777;
  // Read-only removes the write bits of owner, group and others, but clearing it restores just the
  // owner's: 0664 becomes 0444 and then 0644.
  mode = (attributes & _A_RDONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (chmod(r.host.c_str(), mode) != 0) return SetError(DOSERR_ACCESS_DENIED);
  // The mode can express only read-only; the remaining attributes are stored separately, after
  // chmod has succeeded.
  if (!KeepAttributes(r.drive, r.host, S_ISDIR(st.st_mode), attributes))
    return SetError(DOSERR_ACCESS_DENIED);
  return SetError(0);
}

// Returns 0 when at least one file was deleted and 0xFF otherwise; the comma expressions store the
// detailed error for DosLastError.
int DosFcbDelete(const BYTE* fcb) {
  if (!fcb) return SetError(DOSERR_INVALID_ACCESS), 0xFF;
  int drive = fcb[0] == 0 ? CurrentDos().drive : fcb[0] - 1;
  if (!DriveExists(drive)) return SetError(DOSERR_INVALID_DRIVE), 0xFF;
  std::string pattern(11, ' ');
  // Byte 0 is the drive, the next 11 are the padded name. Here '?' is the only wildcard: a '*' is
  // compared as a character because Fcb does not process this pattern.
  for (size_t i = 0; i < 11; ++i) pattern[i] = char(OemUpper(fcb[1 + i]));
  std::string dir = std::string(1, char('A' + drive)) + ":\\" + CurrentDos().cwd[drive];
  Resolved r = ResolveFull(dir);
  if (r.host.empty() || !r.exists) return SetError(DOSERR_PATH_NOT_FOUND), 0xFF;
  // The list is complete before the first unlink, so deleting cannot disturb the walk through the
  // folder.
  std::vector<DosEntry> entries = ListDosNames(drive, r.host);
  int deleted = 0;
  for (const DosEntry& e : entries) {
    if (!FcbMatch(pattern, Fcb(e.dosName))) continue;
    std::string host = r.host + "/" + e.hostName;
    if (!InsideDrive(drive, host)) continue;
    // Read-only, hidden and system files, folders and open files stay.
    int a = HostAttributes(host, e.hostName);
    if (a < 0 || (a & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR))) continue;
    // A file that cannot be deleted is passed over, and the others still go; the call fails only
    // if none went.
    if (IsHostFileOpen(host) || unlink(host.c_str()) != 0) continue;
    FolderChanged(host);
    AttributesDropped(host);
    ++deleted;
  }
  if (!deleted) return SetError(DOSERR_FILE_NOT_FOUND), 0xFF;
  return SetError(0);
}

namespace {

// DOS function 36h's answer for the file system that holds a host folder:
// 32 KB clusters and at most 65524 of them, as a large FAT16 disk.
bool FillDiskFree(const std::string& host, DOSDISKFREE* out) {
  struct statvfs vs;
  if (statvfs(host.c_str(), &vs) != 0) return false;
  const uint64_t cluster = 32768;
  // The product is formed in 64 bits before dividing. 1 GiB gives 32768 clusters; 100 GiB would
  // give 3276800 and is cut to 65524, so the disk looks just under 2 GB.
  uint64_t total = uint64_t(vs.f_blocks) * vs.f_frsize / cluster;
  uint64_t avail = uint64_t(vs.f_bavail) * vs.f_frsize / cluster;
  if (total > 65524) total = 65524;
  // Must follow the cut of `total`, or a large disk would report more free clusters than it has.
  if (avail > total) avail = total;
  if (out) {
    out->totalClusters = UINT(total);
    out->freeClusters = UINT(avail);
    // 64 sectors of 512 bytes make the 32768-byte cluster used in the division; these numbers must
    // change together.
    out->sectorsPerCluster = 64;
    out->bytesPerSector = 512;
  }
  return true;
}

}  // namespace

int DosGetDiskFree(int drive, DOSDISKFREE* out) {
  int d = DriveArg(drive);
  if (!DriveExists(d)) return SetError(DOSERR_INVALID_DRIVE);
  if (win16::ShouldFail("DosGetDiskFree")) return SetError(DOSERR_INVALID_DRIVE);
  if (!FillDiskFree(DriveRoot(d), out)) return SetError(DOSERR_INVALID_DRIVE);
  return SetError(0);
}

int DosGetPathDiskFree(const char* path, DOSDISKFREE* out) {
  std::string full;
  if (int e = FullPath(path ? path : "", &full)) return SetError(e);
  // The folder that holds the path; a drive's root holds itself.
  size_t slash = full.find_last_of('\\');
  // "C:\A\B.TXT" gives "C:\A" and "C:\X" gives "C:\", keeping the root's backslash. The last
  // component itself need not exist.
  std::string dir = full.substr(0, slash <= 2 ? 3 : slash);
  Resolved r = ResolveFull(dir);
  if (r.host.empty() || !r.exists || (HostAttributes(r.host, "") & _A_SUBDIR) == 0)
    return SetError(r.error == DOSERR_ACCESS_DENIED ? r.error : DOSERR_PATH_NOT_FOUND);
  if (win16::ShouldFail("DosGetPathDiskFree")) return SetError(DOSERR_INVALID_DRIVE);
  if (!FillDiskFree(r.host, out)) return SetError(DOSERR_INVALID_DRIVE);
  return SetError(0);
}

int DosFindFirst(const char* pattern, int attributes, DOSFINDDATA* find) {
  if (!find) return SetError(DOSERR_INVALID_ACCESS);
  // Clears any old search mark first, so after a failed call DosFindNext on this block reports no
  // more files.
  memset(find, 0, sizeof *find);
  std::string full;
  if (int e = FullPath(pattern ? pattern : "", &full)) return SetError(e);
  size_t slash = full.find_last_of('\\');
  std::string dir = full.substr(0, slash == 2 ? 3 : slash);
  std::string name = full.substr(slash + 1);
  // A pattern that ends in a backslash names no entry.
  if (name.empty()) return SetError(DOSERR_NO_MORE_FILES);
  int drive = full[0] - 'A';
  Resolved r = ResolveFull(dir);
  if (r.host.empty() || !r.exists || (HostAttributes(r.host, "") & _A_SUBDIR) == 0)
    return SetError(r.error == DOSERR_ACCESS_DENIED ? r.error : DOSERR_PATH_NOT_FOUND);
  Search s;
  s.owner = CurrentTaskOrZero();
  std::string pat = Fcb(name);
  // Just the volume bit alone asks for the label, answered with one made-up entry such as
  // "DRIVE_C". Combined with other bits it is ignored.
  if (attributes == _A_VOLID) {
    DOSFINDDATA f;
    FillFind(&f, std::string("DRIVE_") + full[0], _A_VOLID, SessionLocalMs() / 1000, 0);
    s.results.push_back(f);
  } else {
    // Hidden, system and folder entries appear only when asked for; read-only and archive never
    // exclude an entry.
    int allowed = attributes & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR);
    // "." and ".." have a blank extension: "*.*" and "*" find them, "*.TXT" does not.
    bool dotsMatch = pat.compare(0, 8, "????????") == 0 &&
                     (pat.compare(8, 3, "???") == 0 || pat.compare(8, 3, "   ") == 0);
    // The root has no dot entries, hence the length test. They are added before the listing and so
    // come first.
    if ((allowed & _A_SUBDIR) && dir.size() > 3 && dotsMatch) {
      struct stat st;
      int64_t t = stat(r.host.c_str(), &st) == 0 ? int64_t(st.st_mtime) : 0;
      for (const char* dots : {".", ".."}) {
        DOSFINDDATA f;
        FillFind(&f, dots, _A_SUBDIR, t, 0);
        s.results.push_back(f);
      }
    }
    std::vector<DosEntry> entries = ListDosNames(drive, r.host);
    for (const DosEntry& e : entries) {
      if (!FcbMatch(pat, Fcb(e.dosName))) continue;
      std::string host = r.host + "/" + e.hostName;
      struct stat st;
      // Links that leave the drive do not show.
      if (!InsideDrive(drive, host) || stat(host.c_str(), &st) != 0) continue;
      int a = HostAttributes(host, e.hostName);
      // Every special bit of the entry must be allowed: a hidden folder is skipped when only
      // folders were requested.
      if ((a & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR)) & ~allowed) continue;
      DOSFINDDATA f;
      FillFind(&f, e.dosName, a, int64_t(st.st_mtime),
               S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size));
      s.results.push_back(f);
    }
  }
  // An empty result takes no id and evicts nobody.
  if (s.results.empty()) return SetError(DOSERR_NO_MORE_FILES);
  while (g_finds.size() >= kMaxSearches) g_finds.erase(g_finds.begin());
  // Ids run from 1 to 65535 and then start again at 1, so 0 is not used.
  uint16_t id = g_nextFind++;
  if (g_nextFind == 0) g_nextFind = 1;
  *find = s.results[0];
  s.next = 1;
  g_finds[id] = std::move(s);
  // Mark and id go in after the result was copied, since that copy overwrites `reserved` with
  // zeros. DosFindNext and DosFindClose read the same layout: four bytes of mark, two of id.
  memcpy(find->reserved, kFindMagic, 4);
  memcpy(find->reserved + 4, &id, 2);
  return SetError(0);
}

int DosFindNext(DOSFINDDATA* find) {
  // The mark keeps a block that was never filled, or was closed, from being read as an id.
  if (!find || memcmp(find->reserved, kFindMagic, 4) != 0) return SetError(DOSERR_NO_MORE_FILES);
  uint16_t id;
  memcpy(&id, find->reserved + 4, 2);
  auto it = g_finds.find(id);
  if (it == g_finds.end()) return SetError(DOSERR_NO_MORE_FILES);
  Search& s = it->second;
  if (s.next >= s.results.size()) {
    // An exhausted search frees itself; further calls miss the id and give the same error, so
    // DosFindClose is then optional.
    g_finds.erase(it);
    return SetError(DOSERR_NO_MORE_FILES);
  }
  // The stored result has no mark, so the caller's reserved bytes are saved across the assignment;
  // otherwise the next call would not find its search.
  BYTE reserved[21];
  memcpy(reserved, find->reserved, sizeof reserved);
  *find = s.results[s.next++];
  memcpy(find->reserved, reserved, sizeof reserved);
  return SetError(0);
}

void DosFindClose(DOSFINDDATA* find) {
  if (!find || memcmp(find->reserved, kFindMagic, 4) != 0) return;
  uint16_t id;
  memcpy(&id, find->reserved + 4, 2);
  g_finds.erase(id);
  // Clearing the mark makes a second close harmless, even if the id has been given out again. The
  // last error is left alone.
  memset(find->reserved, 0, sizeof find->reserved);
}

void DosGetDate(DOSDATE* out) {
  if (!out) return;
  int64_t days = DaysOf(SessionLocalMs() / 1000);
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  out->year = UINT(y);
  out->month = BYTE(m);
  out->day = BYTE(d);
  // Sunday is 0: day 0 gives 4. Adding 7 keeps the remainder positive before 1970: day -1 gives
  // (-1 + 7 + 4) % 7 = 3, a Wednesday.
  out->dayOfWeek = BYTE(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

void DosGetTime(DOSTIME* out) {
  if (!out) return;
  int64_t ms = SessionLocalMs();
  // The second remainder brings times before 1970 into the day: -1 ms becomes 86399999, or
  // 23:59:59.99.
  int64_t r = ((ms % 86400000) + 86400000) % 86400000;
  out->hour = BYTE(r / 3600000);
  out->minute = BYTE(r / 60000 % 60);
  out->second = BYTE(r / 1000 % 60);
  out->hundredths = BYTE(r / 10 % 100);
}

namespace {
constexpr int64_t kDayMs = 86400000;
}  // namespace

int DosSetDate(const DOSDATE* date) {
  if (!date || date->year < 1980 || date->year > 2099 || date->month < 1 || date->month > 12 ||
      date->day < 1)
    return 0xFF;
  // The month's length is the distance between two firsts, so leap years need no table: February
  // 2000 has 29 days, February 2001 has 28. December takes January of the next year.
  int64_t first = DaysFromCivil(date->year, date->month, 1);
  int64_t next = date->month == 12 ? DaysFromCivil(date->year + 1, 1, 1)
                                   : DaysFromCivil(date->year, date->month + 1u, 1);
  if (date->day > next - first) return 0xFF;  // 02-30
  int64_t now = SessionLocalMs();
  int64_t timeOfDay = ((now % kDayMs) + kDayMs) % kDayMs;
  // The argument is a difference: the new date at the present time of day, minus now. Invalid
  // dates return 0xFF earlier and leave clock and last error alone.
  MoveSessionLocalTime((first + date->day - 1) * kDayMs + timeOfDay - now);
  SetError(0);
  return 0;
}

int DosSetTime(const DOSTIME* time) {
  if (!time || time->hour > 23 || time->minute > 59 || time->second > 59 || time->hundredths > 99)
    return 0xFF;
  int64_t now = SessionLocalMs();
  // Midnight of the present day; the new time is added to it, so the date stays.
  int64_t day = now - (((now % kDayMs) + kDayMs) % kDayMs);
  MoveSessionLocalTime(day + time->hour * int64_t(3600000) + time->minute * 60000 +
                       time->second * 1000 + time->hundredths * 10 - now);
  SetError(0);
  return 0;
}
