// KOVKRNL7 stand-in. Everything goes through the session's public file
// and DOS calls.
#include "kovkrnl7.h"

#include <cstring>
#include <string>

#include "kovgui7.h"
#include "kovutil7.h"
#include "win16/faults.h"
#include "win16/module.h"

namespace {

// Checks library versions and wraps the DOS and Windows calls for files, searches, drives and
// directories behind plain return codes. A version check copies a name out of the names block,
// looks up that library's version and compares the two, showing a message box at the first
// failure. Searches share the g_searches table: KovKrnlFindFirst takes a slot and returns its
// index, KovKrnlFindNext reads on through it, and KovKrnlFindClose must be called to free it. Most
// other calls check their arguments, convert the path where needed and pass the result on.
constexpr KOVLIBVERSION kOwnVersion = {7, 0, 76, 52};

// The name at `offset` in the names block, copied out with a bound; false
// when the offset lies outside or the name is not terminated inside.
bool NameAt(const char* names, WORD namesSize, WORD offset, char* out, size_t outSize) {
  if (names == nullptr || offset >= namesSize) return false;
  size_t n = 0;
  for (size_t i = offset; i < namesSize; ++i) {
    if (names[i] == 0) {
      out[n] = 0;
      return true;
    }
    // One byte is kept for the terminator, so a 16-byte `out` takes names of up to 15 characters;
    // a longer one is refused, not cut.
    if (n + 1 >= outSize) return false;
    out[n++] = names[i];
  }
  return false;
}

// Matches without regard to case. An unknown name gives false and leaves `v` alone, which the
// caller treats like a wrong version.
bool VersionOf(const char* name, KOVLIBVERSION* v) {
  if (lstrcmpi(name, "KOVKRNL7") == 0) {
    *v = kOwnVersion;
    return true;
  }
  if (lstrcmpi(name, "KOVGUI7") == 0) {
    KovGuiGetVersion(v);
    return true;
  }
  if (lstrcmpi(name, "KOVUTIL7") == 0) {
    KovUtilGetVersion(v);
    return true;
  }
  return false;
}

// The major version must be equal, while minor version, build and interface level may be higher
// than asked. A request for 7.1 fails against 7.0, but one for 7.0 can be met by 7.1. The build is
// compared even when the minor version is higher, unless minimumBuild is 0xFFFF, which accepts any
// build.
bool Fits(const KOVLIBCHECK& r, const KOVLIBVERSION& v) {
  if (r.majorVersion != v.majorVersion) return false;
  if (v.minorVersion < r.minorVersion) return false;
  if (r.minimumBuild != 0xFFFF && v.build < r.minimumBuild) return false;
  return r.interfaceLevel <= v.interfaceLevel;
}

void ReportFailure(HWND owner, const char* name) {
  // Callers pass names of at most 15 characters, so the finished sentence stays well inside 128
  // bytes.
  char text[128];
  wsprintf(text, "The library %s is missing or has the wrong version.", name);
  MessageBox(owner, text, "KOVKRNL7", MB_OK | MB_ICONHAND);
}

// Open searches: a fixed table of DOS find records.
constexpr int kMaxSearches = 16;
// One slot of the table. `dta` holds the DOS search state between calls and has meaning only while
// `open` is true.
struct Search {
  bool open = false;
  DOSFINDDATA dta{};
};
Search g_searches[kMaxSearches];

void FillFind(const DOSFINDDATA& d, KOVFINDDATA* f) {
  std::memset(f, 0, sizeof(*f));
  f->attributes = d.attrib;
  f->date = d.wr_date;
  f->time = d.wr_time;
  f->size = d.size;
  // The DOS name need not be terminated inside its field.
  lstrcpyn(f->name, d.name, int(sizeof(d.name)) + 1);
}

constexpr int16_t kErrorFileNotFound = 2;
constexpr int16_t kErrorAccessDenied = 5;

// The result has the same byte length as the input, since the conversion maps each byte to one
// byte. Used before the DOS delete, rename and remove calls, which get OEM names.
std::string Oem(const char* ansi) {
  std::string oem(std::strlen(ansi), '\0');
  AnsiToOemBuff(ansi, oem.data(), UINT(oem.size()));
  return oem;
}

// Gives 0 for "A:", 2 for "c:\DOCS" and -1 for a path without a drive letter. path[1] is read only
// after path[0] is known not to be the terminator.
int DriveOfPath(const char* path) {
  if (path[0] != 0 && path[1] == ':') {
    uint8_t c = win16::files::OemUpper(uint8_t(path[0]));
    if (c >= 'A' && c <= 'Z') return c - 'A';
  }
  return -1;
}

}  // namespace

KOVKRNL7_API void KovKrnlGetVersion(KOVLIBVERSION* out) {
  if (out) *out = kOwnVersion;
}

KOVKRNL7_API int16_t KovKrnlCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback) {
  const KOVLIBVERSION& own = kOwnVersion;
  // Hands over this library's own numbers and module handle; the comparison and any use of the
  // callback happen in KovCompareVersions.
  return KovCompareVersions(given, own.majorVersion, own.minorVersion, own.interfaceLevel,
                            GetModuleHandle("KOVKRNL7.DLL"), callback);
}

KOVKRNL7_API int16_t KovKrnlCheckLibraryVersions(HWND owner, int16_t count,
                                                 const KOVLIBCHECK* records, const char* names,
                                                 WORD namesSize) {
  if (win16::ShouldFail("KovKrnlCheckLibraryVersions")) {
    ReportFailure(owner, "KOVKRNL7");
    return -1;
  }
  // A count of zero is valid even with null records and ends in success.
  if (count < 0 || (count > 0 && records == nullptr)) return -1;
  for (int16_t i = 0; i < count; ++i) {
    KOVLIBCHECK r;
    // A bytewise copy, so the caller's records need no particular alignment.
    std::memcpy(&r, &records[i], sizeof(r));
    char name[16];
    KOVLIBVERSION v{};
    // Reached for an offset outside the block, an unterminated name or one over 15 characters;
    // with no usable name, the message says "(unnamed)".
    if (!NameAt(names, namesSize, r.nameOffset, name, sizeof(name))) {
      ReportFailure(owner, "(unnamed)");
      return -1;
    }
    if (!VersionOf(name, &v) || !Fits(r, v)) {
      ReportFailure(owner, name);
      return -1;
    }
  }
  return 0;
}

KOVKRNL7_API HFILE KovKrnlFileOpen(LPCSTR path, WORD mode) {
  if (path == nullptr) return HFILE_ERROR;
  // Keeps the access bits (0x0003) and the sharing bits (0x0070) and drops the rest, so flags such
  // as OF_CREATE or OF_DELETE cannot turn an open into something else: 0x1022 becomes 0x0022.
  return _lopen(path, mode & 0x0073);
}

KOVKRNL7_API HFILE KovKrnlFileCreate(LPCSTR path, WORD attributes) {
  if (path == nullptr || win16::ShouldFail("KovKrnlFileCreate")) return HFILE_ERROR;
  // Passes only the low two bits, so 0x0021 becomes 1.
  return _lcreat(path, attributes & 0x0003);
}

KOVKRNL7_API int16_t KovKrnlFileDelete(LPCSTR path) {
  if (path == nullptr) return kErrorFileNotFound;
  if (win16::ShouldFail("KovKrnlFileDelete")) return kErrorAccessDenied;
  return int16_t(DosDeleteFile(Oem(path).c_str()));
}

KOVKRNL7_API int16_t KovKrnlFileRename(LPCSTR from, LPCSTR to) {
  if (from == nullptr || to == nullptr) return kErrorFileNotFound;
  if (win16::ShouldFail("KovKrnlFileRename")) return kErrorAccessDenied;
  return int16_t(DosRenameFile(Oem(from).c_str(), Oem(to).c_str()));
}

KOVKRNL7_API int16_t KovKrnlFullPath(LPCSTR path, LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return 0;
  out[0] = 0;
  if (path == nullptr || path[0] == 0) return 0;
  char full[128];
  if (DosFullPath(path, full, int(sizeof(full))) != 0) return 0;
  size_t n = std::strlen(full);
  // A path that does not fit is refused with `out` left empty, because a cut path could name
  // another file.
  if (n >= size_t(outSize)) return 0;
  std::memcpy(out, full, n + 1);
  return 1;
}

KOVKRNL7_API int16_t KovKrnlFindFirst(LPCSTR pattern, WORD attributes, KOVFINDDATA* find) {
  if (pattern == nullptr || find == nullptr) return -1;
  // Takes the lowest free slot. When all 16 are open, the loop ends and the caller gets -1, the
  // same as when nothing matches.
  for (int16_t h = 0; h < kMaxSearches; ++h) {
    Search& s = g_searches[h];
    if (s.open) continue;
    s.dta = DOSFINDDATA{};
    if (DosFindFirst(pattern, attributes, &s.dta) != 0) {
      // The slot was never marked open, so a failed search has to be closed here; the caller gets
      // no handle to close it with.
      DosFindClose(&s.dta);
      return -1;
    }
    s.open = true;
    FillFind(s.dta, find);
    return h;
  }
  return -1;
}

KOVKRNL7_API int16_t KovKrnlFindNext(int16_t handle, KOVFINDDATA* find) {
  if (handle < 0 || handle >= kMaxSearches || !g_searches[handle].open || find == nullptr) return 0;
  Search& s = g_searches[handle];
  // Running out of matches does not free the slot. The caller still has to call KovKrnlFindClose,
  // or the slot stays taken.
  if (DosFindNext(&s.dta) != 0) return 0;
  FillFind(s.dta, find);
  return 1;
}

KOVKRNL7_API void KovKrnlFindClose(int16_t handle) {
  // A second close of the same handle does nothing, as `open` is already false.
  if (handle < 0 || handle >= kMaxSearches || !g_searches[handle].open) return;
  DosFindClose(&g_searches[handle].dta);
  g_searches[handle].open = false;
}

KOVKRNL7_API int16_t KovKrnlGetCurrentDrive() { return int16_t(DosGetCurrentDrive()); }

KOVKRNL7_API int16_t KovKrnlSetCurrentDrive(int16_t drive) {
  if (drive < 0 || drive >= 26) return -1;
  DosSetCurrentDrive(drive);
  // Success is judged by reading the drive back, since the result of the set call is not used.
  return DosGetCurrentDrive() == drive ? 0 : -1;
}

KOVKRNL7_API int16_t KovKrnlSetCurrentDirectory(LPCSTR path) {
  if (path == nullptr || path[0] == 0) return -1;
  int drive = DriveOfPath(path);
  // A bare "D:" changes neither drive nor directory; it only tests that the drive's current
  // directory can be read. DriveOfPath gives 0 for A while the DOS call counts from 1, hence drive
  // + 1.
  if (drive >= 0 && path[2] == 0) {
    char dir[80];
    return DosGetCurrentDirectory(drive + 1, dir) == 0 ? 0 : -1;
  }
  return DosChangeDirectory(path) == 0 ? 0 : -1;
}

KOVKRNL7_API int16_t KovKrnlGetCurrentDirectory(LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return 0;
  out[0] = 0;
  int drive = DosGetCurrentDrive();
  char dir[80] = {};
  if (drive < 0 || DosGetCurrentDirectory(drive + 1, dir) != 0) return 0;
  dir[sizeof(dir) - 1] = 0;
  std::string full;
  // DOS gives the directory without drive or leading backslash, so drive 2 with "DOCS" becomes
  // "C:\DOCS" and an empty text becomes "C:\".
  full += char('A' + drive);
  full += ":\\";
  full += dir;
  if (full.size() >= size_t(outSize)) return 0;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return 1;
}

KOVKRNL7_API int16_t KovKrnlGetConfigDirectory(LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return 0;
  char dir[144];
  UINT n = GetWindowsDirectory(dir, sizeof(dir));
  // GetWindowsDirectory returns the size it needs when the buffer is too small, so a value of
  // sizeof(dir) or more means `dir` holds no usable path. The last test leaves room for the
  // terminator.
  if (n == 0 || n >= sizeof(dir) || n >= UINT(outSize)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, dir, n + 1);
  return int16_t(n);
}

// ---- directories and open files (the viewer engine's calls) --------------

KOVKRNL7_API int16_t KovKrnlRemoveDirectory(LPCSTR path) {
  if (path == nullptr || path[0] == 0) return DOSERR_PATH_NOT_FOUND;
  return int16_t(DosRemoveDirectory(Oem(path).c_str()));
}

// The table also lists functions defined in the library's other sources, such as
// KovKrnlConfigBlockRead and KovKrnlCompactPath.
WIN16_EXPORTS_BEGIN
// The file checks, the directory part, date and time.
WIN16_EXPORT(0, "KovKrnlGetFileAttributes", KovKrnlGetFileAttributes, "is")
WIN16_EXPORT(0, "KovKrnlPathExists", KovKrnlPathExists, "is")
WIN16_EXPORT(0, "KovKrnlIsValidPath", KovKrnlIsValidPath, "is")
WIN16_EXPORT(0, "KovKrnlGetDirectory", KovKrnlGetDirectory, "ispi")
WIN16_EXPORT(0, "KovKrnlGetDate", KovKrnlGetDate, "vp")
WIN16_EXPORT(0, "KovKrnlGetTime", KovKrnlGetTime, "vp")
WIN16_EXPORT(0, "KovKrnlFormatDate", KovKrnlFormatDate, "ippi")
WIN16_EXPORT(0, "KovKrnlFormatTime", KovKrnlFormatTime, "ippiww")
WIN16_EXPORT(0, "KovKrnlIsDbcsEnabled", KovKrnlIsDbcsEnabled, "w")

WIN16_EXPORT(403, "KovKrnlSetCurrentDirectory", KovKrnlSetCurrentDirectory, "is")
WIN16_EXPORT(420, "KovKrnlFileCreate", KovKrnlFileCreate, "wsw")
WIN16_EXPORT(434, "KovKrnlFileOpen", KovKrnlFileOpen, "wsw")
WIN16_EXPORT(422, "KovKrnlFileDelete", KovKrnlFileDelete, "is")
WIN16_EXPORT(601, "KovKrnlGetExtension", KovKrnlGetExtension, "ispi")
WIN16_EXPORT(602, "KovKrnlGetFileName", KovKrnlGetFileName, "ispi")
WIN16_EXPORT(603, "KovKrnlStripFileName", KovKrnlStripFileName, "ip")
WIN16_EXPORT(0, "KovKrnlStripExtension", KovKrnlStripExtension, "ip")
WIN16_EXPORT(0, "KovKrnlSetExtension", KovKrnlSetExtension, "ipsi")
WIN16_EXPORT(705, "KovKrnlGetConfigDirectory", KovKrnlGetConfigDirectory, "ipi")
WIN16_EXPORT(0, "KovKrnlCheckLibraryVersions", KovKrnlCheckLibraryVersions, "iwippw")
WIN16_EXPORT(0, "KovKrnlGetVersion", KovKrnlGetVersion, "vp")
WIN16_EXPORT(2002, "KovKrnlCheckVersion", KovKrnlCheckVersion, "ipf")
WIN16_EXPORT(0, "KovKrnlFullPath", KovKrnlFullPath, "ispi")
WIN16_EXPORT(0, "KovKrnlFindFirst", KovKrnlFindFirst, "iswp")
WIN16_EXPORT(0, "KovKrnlFindNext", KovKrnlFindNext, "iip")
WIN16_EXPORT(0, "KovKrnlFindClose", KovKrnlFindClose, "vi")
WIN16_EXPORT(0, "KovKrnlGetCurrentDrive", KovKrnlGetCurrentDrive, "i")
WIN16_EXPORT(0, "KovKrnlSetCurrentDrive", KovKrnlSetCurrentDrive, "ii")
WIN16_EXPORT(0, "KovKrnlGetCurrentDirectory", KovKrnlGetCurrentDirectory, "ipi")
WIN16_EXPORT(0, "KovKrnlFileRename", KovKrnlFileRename, "iss")
WIN16_EXPORT(0, "KovKrnlAppendPath", KovKrnlAppendPath, "ipsi")
WIN16_EXPORT(0, "KovKrnlParseLong", KovKrnlParseLong, "ds")
WIN16_EXPORT(0, "KovKrnlNormalizePath", KovKrnlNormalizePath, "ipi")
// Directories and open files.
WIN16_EXPORT(401, "KovKrnlRemoveDirectory", KovKrnlRemoveDirectory, "is")
WIN16_EXPORT(424, "KovKrnlFileLength", KovKrnlFileLength, "li")
WIN16_EXPORT(429, "KovKrnlGetFileDateTime", KovKrnlGetFileDateTime, "iiwp")
WIN16_EXPORT(472, "KovKrnlSplitDateTime", KovKrnlSplitDateTime, "ippp")
// The configuration store and the texts of the viewer engine's settings
// and captions.
WIN16_EXPORT(700, "KovKrnlConfigLoad", KovKrnlConfigLoad, "ww")
WIN16_EXPORT(701, "KovKrnlConfigUnload", KovKrnlConfigUnload, "ww")
WIN16_EXPORT(707, "KovKrnlConfigBlockRead", KovKrnlConfigBlockRead, "wp")
WIN16_EXPORT(708, "KovKrnlConfigBlockWrite", KovKrnlConfigBlockWrite, "wp")
WIN16_EXPORT(620, "KovKrnlCompactPath", KovKrnlCompactPath, "ispi")
WIN16_EXPORT(3060, "KovKrnlStrChr", KovKrnlStrChr, "psw")
WIN16_EXPORTS_END
