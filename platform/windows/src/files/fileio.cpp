// The kernel's file calls: handles, sharing, OpenFile, temporary names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "common/settings.h"
#include "files/internal.h"
#include "internal/hooks.h"

namespace win16::files {
namespace {

// Implements the Windows file calls over host descriptors, with one handle table shared by all
// tasks. Opening calls expand and resolve a DOS path, then go through OpenHost, which applies
// access and sharing rules before it touches the file and enters a Handle. Reads, writes, seeks
// and time calls find that entry through Get and leave their outcome in the task's last error.
// _lclose, CloseTaskFiles and ResetFiles end it through StampAndClose, which gives changed files
// the session's time. The whole-file helpers and GetTempFileName use short-lived descriptors
// outside the table.
struct Handle {
  int fd = -1;
  // Device and inode identify the file itself, so sharing holds even when it is reached by two
  // names or through a link.
  dev_t dev = 0;
  ino_t ino = 0;
  int access = 0;  // OF_READ, OF_WRITE, OF_READWRITE
  int share = 0;   // OF_SHARE_*
  HTASK owner = 0;
  bool written = false;  // set the session time as mtime at close
  std::string host;      // for the archive bit
};

enum class Create { kNo, kTruncate, kNew };

// Numbers 0 to 4 are DOS's standard handles. Starting above them also keeps the value 1, which
// OpenFile returns for success without an open file, apart from real handles.
constexpr int kFirstHandle = 5;
constexpr int kMaxOpen = 255;
std::map<int, Handle> g_handles;

bool Reads(int access) { return access == OF_READ || access == OF_READWRITE; }
bool Writes(int access) { return access == OF_WRITE || access == OF_READWRITE; }
// Compatibility mode counts as denying nothing here; Conflicts treats it before these tests
// matter.
bool DeniesRead(int share) { return share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_READ; }
bool DeniesWrite(int share) { return share == OF_SHARE_EXCLUSIVE || share == OF_SHARE_DENY_WRITE; }

// SHARE's rule: compatibility mode goes only with compatibility mode;
// otherwise each side's deny mode must allow the other's access.
bool Conflicts(int access, int share, const Handle& h) {
  bool compat = share == OF_SHARE_COMPAT, otherCompat = h.share == OF_SHARE_COMPAT;
  // Two compatibility opens always get along; one against any other mode always conflicts.
  if (compat || otherCompat) return compat != otherCompat;
  // The test runs both ways. If a reader holds the file with deny-write, a new writer fails; if
  // the newcomer itself denies writing, it fails against a handle already open for writing.
  return (DeniesRead(h.share) && Reads(access)) || (DeniesWrite(h.share) && Writes(access)) ||
         (DeniesRead(share) && Reads(h.access)) || (DeniesWrite(share) && Writes(h.access));
}

// The pointer goes into the map and stays valid until that handle is erased, so it must not be
// used after the erase.
Handle* Get(HFILE file) {
  auto it = g_handles.find(int(file));
  return it == g_handles.end() ? nullptr : &it->second;
}

// Sets both host times of an open file to `seconds` (session-local).
bool SetHostTime(int fd, int64_t seconds) {
  struct timespec ts[2];
  ts[0].tv_sec = ts[1].tv_sec = time_t(seconds);
  ts[0].tv_nsec = ts[1].tv_nsec = 0;
  return futimens(fd, ts) == 0;
}

// The time is set through the descriptor, so this must come before close. The table entry stays;
// the caller erases it.
void StampAndClose(Handle& h) {
  if (h.written) SetHostTime(h.fd, SessionLocalMs() / 1000);
  close(h.fd);
}

// Opens a resolved host file; kTruncate creates or truncates it, kNew
// creates it only when the name is free. Only regular files open: a FIFO,
// socket or device is refused with 5 and never waited on. Returns the
// handle or HFILE_ERROR with the DOS error set. `attribute` is _lcreat's.
HFILE OpenHost(const Resolved& r, int mode, Create create, int attribute) {
  // The low four bits are the access and 0x70 the sharing mode: 0x42 is read-write with sharing
  // 0x40. Values beyond the known ones, and bit 0x80, are refused before the file is looked at.
  int access = mode & 0x0F, share = mode & 0x70;
  if (access > OF_READWRITE || share > OF_SHARE_DENY_NONE || (mode & 0x80)) {
    SetError(DOSERR_INVALID_ACCESS);
    return HFILE_ERROR;
  }
  if (r.host.empty() || !r.parentExists) {
    SetError(r.error ? r.error : DOSERR_PATH_NOT_FOUND);
    return HFILE_ERROR;
  }
  struct stat st;
  // lstat sees a link itself, so a link with no target still occupies the name for kNew.
  bool exists = lstat(r.host.c_str(), &st) == 0;
  if (exists && create == Create::kNew) {
    SetError(DOSERR_FILE_EXISTS);
    return HFILE_ERROR;
  }
  // Now the link is followed: one without a target counts as missing, and a plain open reports
  // file not found.
  exists = exists && stat(r.host.c_str(), &st) == 0;
  if (!exists && create == Create::kNo) {
    SetError(DOSERR_FILE_NOT_FOUND);
    return HFILE_ERROR;
  }
  bool makes = create != Create::kNo;
  if (exists) {
    // Creating over a file empties it and so needs write permission just as writing does.
    if (!S_ISREG(st.st_mode) || ((makes || Writes(access)) && !(st.st_mode & S_IWUSR))) {
      SetError(DOSERR_ACCESS_DENIED);
      return HFILE_ERROR;
    }
    // Has to come before the open, because O_TRUNC would empty a file that another handle still
    // protects.
    for (auto& [n, h] : g_handles)
      if (h.dev == st.st_dev && h.ino == st.st_ino && Conflicts(access, share, h)) {
        SetError(DOSERR_SHARING_VIOLATION);
        return HFILE_ERROR;
      }
  }
  // Also tested before the open, so a full table neither creates nor truncates anything.
  if (g_handles.size() >= size_t(kMaxOpen)) {
    SetError(DOSERR_TOO_MANY_OPEN_FILES);
    return HFILE_ERROR;
  }
  int flags = access == OF_READ ? O_RDONLY : access == OF_WRITE ? O_WRONLY : O_RDWR;
  if (create == Create::kTruncate) flags |= O_CREAT | O_TRUNC;
  if (create == Create::kNew) flags |= O_CREAT | O_EXCL;
  // Non-blocking keeps the open from waiting if the name turns into a FIFO after the check; the
  // flag is removed once the file is known to be regular.
  flags |= O_CLOEXEC | O_NONBLOCK;
  int fd = open(r.host.c_str(), flags | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == ELOOP) fd = open(r.host.c_str(), flags, 0666);
  // The name was free when checked but was taken before the open; O_EXCL makes that visible.
  if (fd < 0 && errno == EEXIST) {
    SetError(DOSERR_FILE_EXISTS);
    return HFILE_ERROR;
  }
  // fstat describes what was really opened, including a file created just now. The device and
  // inode stored below come from here, not from the earlier check.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    SetError(DOSERR_ACCESS_DENIED);
    return HFILE_ERROR;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // `exists` still tells the state before the open, so only a new name is reported as a folder
  // change.
  if (!exists) FolderChanged(r.host);
  if (makes) {
    // _lcreat's attribute is a number: 1 read-only, 2 hidden, 3 system.
    if (attribute == 1) fchmod(fd, st.st_mode & 0555);
    int kept = _A_ARCH | (attribute == 2 ? _A_HIDDEN : attribute == 3 ? _A_SYSTEM : 0);
    KeepAttributes(r.drive, r.host, false, kept);
  }
  // The lowest free number is reused: with 5 and 7 open, the next file gets 6.
  int n = kFirstHandle;
  while (g_handles.count(n)) ++n;
  Handle h;
  h.fd = fd;
  h.dev = st.st_dev;
  h.ino = st.st_ino;
  h.access = access;
  h.share = share;
  h.owner = CurrentTaskOrZero();
  // A created file gets the session's time at close even if nothing is written to it.
  h.written = makes;
  h.host = r.host;
  g_handles[n] = h;
  SetError(0);
  return HFILE(n);
}

// True when a resolved path is an existing file (not a folder).
bool IsFile(const Resolved& r) {
  struct stat st;
  return r.exists && !r.host.empty() && stat(r.host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The opening of _lopen and _lcreat: the injected failure, then the ANSI path.
bool ResolveToOpen(const char* api, LPCSTR path, Resolved* r) {
  if (win16::ShouldFail(api)) {
    SetError(DOSERR_ACCESS_DENIED);
    return false;
  }
  char oem[256];
  // The copy is cut to the buffer, with a terminator; a null path is handled as an empty one.
  lstrcpyn(oem, path ? path : "", sizeof oem);
  AnsiToOem(oem, oem);
  std::string full;
  if (int e = FullPath(oem, &full)) {
    SetError(e);
    return false;
  }
  *r = ResolveFull(full);
  // A missing file passes, since _lcreat may create it; OpenHost makes the decision.
  if (r->error == DOSERR_ACCESS_DENIED || r->host.empty()) {
    SetError(r->error ? r->error : DOSERR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

// Avoids a doubled backslash after a root: "C:\" and "A.TXT" give "C:\A.TXT", while "C:\WINDOWS"
// gets a separator.
std::string JoinDos(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

}  // namespace

// Files a task leaves open are closed as by _lclose, so written ones still get their time.
void CloseTaskFiles(HTASK task) {
  for (auto it = g_handles.begin(); it != g_handles.end();) {
    if (it->second.owner == task) {
      StampAndClose(it->second);
      it = g_handles.erase(it);
    } else {
      ++it;
    }
  }
}

void ResetFiles() {
  for (auto& [n, h] : g_handles) StampAndClose(h);
  g_handles.clear();
}

bool IsHostFileOpen(const std::string& host) {
  struct stat st;
  // Compares device and inode rather than names, so a file opened through another link is found
  // too. A file that cannot be examined counts as not open.
  if (stat(host.c_str(), &st) != 0) return false;
  for (auto& [n, h] : g_handles)
    if (h.dev == st.st_dev && h.ino == st.st_ino) return true;
  return false;
}

bool ReadRegularFile(const std::string& host, size_t limit, std::string* data) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the
  // session between the check and the open.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  // The type is tested on the descriptor, so it holds for the file that is read. Failing here
  // leaves `data` unchanged.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) {
    close(fd);
    return false;
  }
  data->clear();
  char buf[8192];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    data->append(buf, size_t(n));
    // The size is tested again while reading because the file may grow after fstat. Exactly
    // `limit` bytes are still accepted; on failure `data` may hold a part.
    if (data->size() > limit) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

bool ReadHostFile(const std::string& host, std::string* data) {
  return ReadRegularFile(host, size_t(64) << 20, data);  // no profile or table is this large
}

bool WriteHostFileAtomic(const std::string& host, const std::string& data) {
  size_t slash = host.find_last_of('/');
  // The temporary file lies in the same folder, since rename can replace a file only within one
  // file system: "/d/WIN.INI" is first written as "/d/.WIN.INI.~tmp".
  std::string tmp = host.substr(0, slash + 1) + "." + host.substr(slash + 1) + ".~tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the new name
  // with incomplete contents.
  bool ok = done == data.size() && fsync(fd) == 0;
  if (ok) SetHostTime(fd, SessionLocalMs() / 1000);
  // close stands first in the expression so that it runs even after a failed write.
  ok = close(fd) == 0 && ok;
  bool renamed = ok && rename(tmp.c_str(), host.c_str()) == 0;
  // On failure the old file is still whole and the temporary one is removed.
  if (!renamed) unlink(tmp.c_str());
  FolderChanged(host);
  if (renamed) MarkArchive(host);
  return renamed;
}

}  // namespace win16::files

using namespace win16::files;

HFILE WINAPI _lopen(LPCSTR path, int mode) {
  Resolved r;
  if (!ResolveToOpen("_lopen", path, &r)) return HFILE_ERROR;
  return OpenHost(r, mode, Create::kNo, 0);
}

// An existing file is emptied, after OpenHost's permission and sharing tests. The handle can read
// and write, whatever the attribute.
HFILE WINAPI _lcreat(LPCSTR path, int attribute) {
  Resolved r;
  if (!ResolveToOpen("_lcreat", path, &r)) return HFILE_ERROR;
  return OpenHost(r, OF_READWRITE, Create::kTruncate, attribute);
}

// The path goes to FullPath without the ANSI conversion that _lcreat does, and an existing name is
// an error instead of being truncated.
HFILE DosCreateNewFile(const char* path) {
  std::string full;
  if (int e = FullPath(path ? path : "", &full)) return SetError(e), HFILE_ERROR;
  Resolved r = ResolveFull(full);
  if (r.exists && r.error != DOSERR_ACCESS_DENIED) return SetError(DOSERR_FILE_EXISTS), HFILE_ERROR;
  return OpenHost(r, OF_READWRITE, Create::kNew, 0);
}

UINT WINAPI _lread(HFILE file, void* buffer, UINT count) {
  // The handle is looked up first so that a bad one reports invalid handle even when a failure is
  // injected.
  if (Get(file) && win16::ShouldFail("_lread")) return SetError(DOSERR_ACCESS_DENIED), HFILE_ERROR;
  LONG n = _hread(file, buffer, count);
  return n < 0 ? UINT(HFILE_ERROR) : UINT(n);
}

UINT WINAPI _lwrite(HFILE file, const void* buffer, UINT count) {
  LONG n = _hwrite(file, buffer, count);
  return n < 0 ? UINT(HFILE_ERROR) : UINT(n);
}

LONG WINAPI _hread(HFILE file, void* buffer, LONG count) {
  Handle* h = Get(file);
  if (!h) return SetError(DOSERR_INVALID_HANDLE), -1;
  if (!Reads(h->access) || count < 0 || (!buffer && count))
    return SetError(DOSERR_ACCESS_DENIED), -1;
  LONG done = 0;
  // A host read may deliver less than asked, so the loop goes on until the count is reached or the
  // file ends; a short result therefore means end of file. An error gives -1 even after some bytes
  // arrived.
  while (done < count) {
    ssize_t n = read(h->fd, static_cast<char*>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SetError(DOSERR_ACCESS_DENIED), -1;
    if (n == 0) break;
    done += LONG(n);
  }
  SetError(0);
  return done;
}

LONG WINAPI _hwrite(HFILE file, const void* buffer, LONG count) {
  Handle* h = Get(file);
  if (!h) return SetError(DOSERR_INVALID_HANDLE), -1;
  if (!Writes(h->access) || count < 0 || (!buffer && count))
    return SetError(DOSERR_ACCESS_DENIED), -1;
  // The injected failure sits here under _lwrite's name, so it covers both calls, since _lwrite
  // comes through this function.
  if (win16::ShouldFail("_lwrite")) return SetError(DOSERR_ACCESS_DENIED), -1;
  // Set before the data moves, so an empty or partial write also gets the session's time at close.
  h->written = true;
  MarkArchive(h->host);
  if (count == 0) {
    // DOS: a write of no bytes sets the end of the file here.
    off_t pos = lseek(h->fd, 0, SEEK_CUR);
    // At position 100 of a 500-byte file this leaves 100 bytes; with the position past the end,
    // the file grows to it.
    if (pos < 0 || ftruncate(h->fd, pos) != 0) return SetError(DOSERR_ACCESS_DENIED), -1;
    SetError(0);
    return 0;
  }
  LONG done = 0;
  while (done < count) {
    ssize_t n = write(h->fd, static_cast<const char*>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // disk full: a short count, as DOS
    done += LONG(n);
  }
  SetError(0);
  return done;
}

LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  Handle* h = Get(file);
  if (!h) return SetError(DOSERR_INVALID_HANDLE), -1;
  if (win16::ShouldFail("_llseek")) return SetError(DOSERR_ACCESS_DENIED), -1;
  // Other origins give -1 and are refused before the position moves.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return SetError(1), -1;
  off_t pos = lseek(h->fd, off_t(offset), whence);
  // The position is returned as a signed 32-bit LONG, so anything above 0x7FFFFFFF is reported as
  // an error.
  if (pos < 0 || pos > 0x7FFFFFFF) return SetError(DOSERR_ACCESS_DENIED), -1;
  SetError(0);
  return LONG(pos);
}

HFILE WINAPI _lclose(HFILE file) {
  Handle* h = Get(file);
  if (!h) {
    SetError(DOSERR_INVALID_HANDLE);
    return HFILE_ERROR;
  }
  // `h` points into the table, so the file is closed before its entry is erased.
  StampAndClose(*h);
  g_handles.erase(int(file));
  SetError(0);
  return 0;
}

int DosGetFileTime(HFILE file, WORD* date, WORD* time) {
  Handle* h = Get(file);
  if (!h) return SetError(DOSERR_INVALID_HANDLE);
  struct stat st;
  if (fstat(h->fd, &st) != 0) return SetError(DOSERR_INVALID_HANDLE);
  WORD d, t;
  // A file written through this handle gets the session time at close.
  ToDosDateTime(h->written ? SessionLocalMs() / 1000 : int64_t(st.st_mtime), &d, &t);
  if (date) *date = d;
  if (time) *time = t;
  return SetError(0);
}

int DosSetFileTime(HFILE file, WORD date, WORD time) {
  Handle* h = Get(file);
  if (!h) return SetError(DOSERR_INVALID_HANDLE);
  if (!SetHostTime(h->fd, FromDosDateTime(date, time))) return SetError(DOSERR_ACCESS_DENIED);
  // Keeps StampAndClose from replacing the time just set; a later write sets the flag again.
  h->written = false;
  return SetError(0);
}

HFILE WINAPI OpenFile(LPCSTR path, OFSTRUCT* of, UINT style) {
  OFSTRUCT local;
  if (!of) of = &local;
  // The date and time of an earlier OpenFile are saved for OF_VERIFY, because the block is filled
  // anew below.
  BYTE wanted[4];
  memcpy(wanted, of->reserved, 4);
  char name[256];
  // A reopen takes the full path stored by the earlier call, which is in the OEM set, and ignores
  // `path`; it is converted so both cases go on with an ANSI name.
  if (style & OF_REOPEN) {
    char buf[sizeof of->szPathName + 1];
    memcpy(buf, of->szPathName, sizeof of->szPathName);
    buf[sizeof of->szPathName] = 0;
    OemToAnsi(buf, name);
  } else {
    lstrcpyn(name, path ? path : "", sizeof name);
  }
  of->cBytes = sizeof(OFSTRUCT);
  of->fFixedDisk = 1;
  of->nErrCode = 0;
  memset(of->szPathName, 0, sizeof of->szPathName);
  // Puts the same code in the block and in the task's last error, then yields the failure value.
  auto fail = [&](int error) {
    of->nErrCode = WORD(error);
    SetError(error);
    return HFILE_ERROR;
  };
  if (win16::ShouldFail("OpenFile")) return fail(DOSERR_ACCESS_DENIED);
  char oem[256];
  AnsiToOem(name, oem);
  std::string full;
  if (int e = FullPath(oem, &full)) return fail(e);
  // A bare name not in the current directory is searched for; r is the
  // resolution of `full` whenever `resolved` is set.
  Resolved r;
  bool resolved = false;
  // A name with a drive or folder is used as given. Creating and parsing skip the search as well,
  // so a new file lands in the current directory.
  bool bare = !strpbrk(oem, ":\\/");
  if (bare && !(style & (OF_CREATE | OF_PARSE))) {
    r = ResolveFull(full);
    resolved = true;
  }
  if (resolved && !IsFile(r)) {
    // The current directory was tried first; then come these three and the PATH folders, and the
    // first match wins. If none has the file, `full` still names the current directory.
    std::vector<std::string> dirs = {"C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", CurrentProgramDir()};
    std::string path = SessionEnv("PATH");
    // For "C:\A;C:\B" the pieces start at 0 and 5, and b = 10 ends the loop. Empty pieces are
    // added too and skipped in the search.
    for (size_t b = 0; b <= path.size();) {
      size_t e = path.find(';', b);
      if (e == std::string::npos) e = path.size();
      dirs.push_back(Utf8ToOem(AnsiToUtf8(path.substr(b, e - b))));
      b = e + 1;
    }
    for (const std::string& d : dirs) {
      std::string cand;
      if (d.empty() || FullPath(JoinDos(d, oem), &cand) != 0) continue;
      Resolved rc = ResolveFull(cand);
      if (IsFile(rc)) {
        full = cand;
        r = rc;
        break;
      }
    }
  }
  memcpy(of->szPathName, full.c_str(), full.size() + 1);
  // Parsing ends with the full path filled in; the file is neither looked up nor opened, and 1 is
  // not a handle.
  if (style & OF_PARSE) return SetError(0), HFILE(1);
  if (!resolved) r = ResolveFull(full);
  if (r.error == DOSERR_ACCESS_DENIED || r.host.empty())
    return fail(r.error ? r.error : DOSERR_PATH_NOT_FOUND);
  if (style & OF_DELETE) {
    if (int e = DosDeleteFile(full.c_str())) return fail(e);
    return HFILE(1);
  }
  // The mask keeps access and sharing and drops the OpenFile options, which OpenHost would not
  // understand.
  HFILE h = OpenHost(r, style & 0x7F, (style & OF_CREATE) ? Create::kTruncate : Create::kNo, 0);
  if (h == HFILE_ERROR) return fail(DosLastError());
  WORD date, time;
  DosGetFileTime(h, &date, &time);
  BYTE now[4];
  memcpy(now, &date, 2);
  memcpy(now + 2, &time, 2);
  // Compares the file's present date and time with those saved at the start. The handle is closed
  // first, because _lclose stores success and would hide the error.
  if ((style & OF_VERIFY) && memcmp(now, wanted, 4) != 0) {
    _lclose(h);
    return fail(DOSERR_ACCESS_DENIED);
  }
  memcpy(of->reserved, now, 4);
  // The file is really opened and closed again, so a sharing conflict or missing permission makes
  // the existence test fail.
  if (style & OF_EXIST) {
    _lclose(h);
    SetError(0);
    return HFILE(1);
  }
  SetError(0);
  return h;
}

// TEMP is used only if it names an existing folder; otherwise the fixed path is returned without a
// test.
static std::string TempDir() {
  std::string env = Utf8ToOem(AnsiToUtf8(SessionEnv("TEMP"))), full;
  if (!env.empty() && FullPath(env, &full) == 0) {
    Resolved r = ResolveFull(full);
    struct stat st;
    if (r.exists && stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return full;
  }
  return "C:\\WINDOWS\\TEMP";
}

int WINAPI GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  std::string dir = TempDir();
  // The low seven bits are the drive letter. A forced drive that exists puts the file in its root;
  // otherwise the TEMP folder stays in use.
  if ((drive & TF_FORCEDRIVE) && DriveExists(OemUpper(drive & 0x7F) - 'A'))
    dir = std::string(1, char(OemUpper(drive & 0x7F))) + ":\\";
  char pre[4] = {0};
  // At most three characters of the prefix are kept, so '~', the prefix and four hex digits fit
  // the eight of a DOS name: "ABC" and 0x1A give "~ABC001A.TMP".
  if (prefix) lstrcpyn(pre, prefix, sizeof pre);
  AnsiToOem(pre, pre);
  // A separator or wildcard would name a file in another folder, or none.
  size_t kept = 0;
  while (pre[kept] && LegalDosChar(uint8_t(pre[kept]))) ++kept;
  pre[kept] = 0;
  auto make = [&](unsigned n) {
    char name[16];
    snprintf(name, sizeof name, "~%s%04X.TMP", pre, n & 0xFFFF);
    std::string full;
    FullPath(JoinDos(dir, name), &full);
    return full;
  };
  std::string full;
  unsigned n = unique;
  // With a number from the caller the name is just composed: no file is created and an existing
  // one is not noticed. With 0 a free name is searched for and its file created.
  if (unique == 0) {
    unsigned start = unsigned(SessionLocalMs() & 0xFFFF);
    bool made = false;
    // Starts at the clock's low 16 bits and tries each number once, wrapping from FFFF. 0 is
    // skipped because it is the failure result.
    for (unsigned k = 0; k < 0x10000 && !made; ++k) {
      n = (start + k) & 0xFFFF;
      if (n == 0) continue;
      full = make(n);
      Resolved r = ResolveFull(full);
      if (r.exists || r.host.empty() || !r.parentExists) continue;
      // O_EXCL claims the name in one step: if another program takes it after the check, the open
      // fails and the next number is tried.
      int fd = open(r.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      close(fd);
      FolderChanged(r.host);
      KeepAttributes(r.drive, r.host, false, _A_ARCH);
      made = true;
    }
    if (!made) return SetError(DOSERR_ACCESS_DENIED), 0;
  } else {
    full = make(n);
  }
  if (tempFileName) OemToAnsi(full.c_str(), tempFileName);
  SetError(0);
  return int(n & 0xFFFF);
}

BYTE WINAPI GetTempDrive(char) { return BYTE(TempDir()[0]); }

static UINT CopyDir(const char* dir, LPSTR buffer, UINT size) {
  UINT len = UINT(strlen(dir));
  // A short or null buffer gets the size needed with the terminator, success the length without
  // it: "C:\WINDOWS" needs 11 and returns 10.
  if (!buffer || size <= len) return len + 1;
  memcpy(buffer, dir, len + 1);
  return len;
}

UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size) {
  return CopyDir("C:\\WINDOWS", buffer, size);
}

UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size) {
  return CopyDir("C:\\WINDOWS\\SYSTEM", buffer, size);
}

// The drive is 0-based, and each existing one is reported as fixed.
UINT WINAPI GetDriveType(int drive) { return DriveExists(drive) ? DRIVE_FIXED : 0; }
