// KOVKRNL7 stand-in: the start-up library check, file opening with sharing
// modes, path qualification, directory search and the current drive and
// directory. Only what the editor relies on; built on the session's DOS
// services. Paths going in and coming out are in the OEM character set,
// except the calls that open, create, delete or rename files and remove
// directories, which take ANSI names like _lopen. Drive numbers are 0 for
// A:, 1 for B:, 2 for C: ...
#pragma once

#include "windows.h"

#ifndef KOVKRNL7_API
#define KOVKRNL7_API extern "C" __attribute__((visibility("default")))
#endif

// One record of the start-up library check (16 bytes, as the caller lays
// it out). `nameOffset` is the near offset of the library's name in the
// caller's data; since a near offset means nothing here, the caller passes
// that data (a block of NUL-terminated names) beside the records and the
// offset is taken within it.
#pragma pack(push, 1)
struct KOVLIBCHECK {
  WORD nameOffset;    // offset of the name within the names block
  WORD minimumBuild;  // oldest build accepted; 0xFFFF = any build
  WORD majorVersion;  // must equal the library's major version (7)
  WORD minorVersion;  // oldest minor version accepted
  WORD reserved1;
  WORD interfaceLevel;  // highest interface level the caller needs (52)
  WORD reserved2;
  WORD reserved3;
};
#pragma pack(pop)
static_assert(sizeof(KOVLIBCHECK) == 16);

// The version a stand-in reports about itself.
struct KOVLIBVERSION {
  WORD majorVersion;
  WORD minorVersion;
  WORD build;
  WORD interfaceLevel;
};

// Checks `count` records against the stand-ins' own versions (KOVGUI7,
// KOVKRNL7, KOVUTIL7, matched without regard to case). A record whose name
// offset lies outside the names block, whose name is unknown or whose
// version does not fit fails the check. On failure a message box names the
// library (owner `owner`) and -1 is returned; 0 on success. Can be made to
// fail with win16::InjectFailure("KovKrnlCheckLibraryVersions") (the
// message box is shown then too).
KOVKRNL7_API int16_t KovKrnlCheckLibraryVersions(HWND owner, int16_t count,
                                                 const KOVLIBCHECK* records, const char* names,
                                                 WORD namesSize);
KOVKRNL7_API void KovKrnlGetVersion(KOVLIBVERSION* out);

// ---- the version handshake ------------------------------------------------
// The version record that the viewer engine's handshake passes (12 bytes):
// 16-bit fields, the major version at byte 4, the minor at 6 and the build
// at 10, the other bytes 0.
#pragma pack(push, 1)
struct KOVVERSIONRECORD {
  WORD reserved0;
  WORD reserved2;
  WORD majorVersion;  // 4
  WORD minorVersion;  // 6
  WORD reserved8;
  WORD build;  // 10
};
#pragma pack(pop)
static_assert(sizeof(KOVVERSIONRECORD) == 12);
// The caller's answer when a library is newer than the record it was given:
// (the library's instance, the record it was given, the library's own).
typedef int16_t (*KOVVERSIONPROC)(HINSTANCE library, const KOVVERSIONRECORD* given,
                                  const KOVVERSIONRECORD* own);
// The version checks of the in-house libraries (KOVKRNL7 2002, KOVGUI7
// 2001, KOVUTIL7 2001) compare `given` with the library's own version as
// numbers, field by field: major, minor, then the build of `given` with
// the library's interface level (52, the build of the interface a caller
// is made for; the libraries' own builds, 76, 60 and 40, are not
// interfaces). They answer with the sign of given - own: 1 when `given` is
// the newer, 0 when they are equal. When the library is the newer one they
// call `callback` with the library's instance, `given` and the library's
// own record (its interface level as the build), and return its answer
// (-1 without a callback). A null record gives -1. Nothing is kept.
KOVKRNL7_API int16_t KovKrnlCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback);
// The comparison the checks and the viewer engine's handshake share.
inline int16_t KovCompareVersions(const KOVVERSIONRECORD* given, WORD major, WORD minor, WORD build,
                                  HINSTANCE library, KOVVERSIONPROC callback) {
  if (!given) return -1;
  const WORD mine[3] = {major, minor, build};
  const WORD theirs[3] = {given->majorVersion, given->minorVersion, given->build};
  for (int i = 0; i < 3; ++i) {
    if (theirs[i] > mine[i]) return 1;
    if (theirs[i] < mine[i]) {
      KOVVERSIONRECORD own{};
      own.majorVersion = major;
      own.minorVersion = minor;
      own.build = build;
      return callback ? callback(library, given, &own) : int16_t(-1);
    }
  }
  return 0;
}

// Opens a file (ANSI name). Mode: access in the low two bits (0 read,
// 1 write, 2 read/write) ORed with a sharing mode: 0x00 compatibility,
// 0x10 exclusive, 0x20 deny write, 0x30 deny read, 0x40 deny none (the
// OF_* values). Returns the file handle or HFILE_ERROR (-1); close it with
// _lclose.
KOVKRNL7_API HFILE KovKrnlFileOpen(LPCSTR path, WORD mode);
// Creates or truncates a file (ANSI name) for reading and writing;
// attributes 0 normal, 1 read-only. Handle or HFILE_ERROR.
// win16::InjectFailure("KovKrnlFileCreate") makes it fail.
KOVKRNL7_API HFILE KovKrnlFileCreate(LPCSTR path, WORD attributes);
// Deletes a file (ANSI name). 0 on success, else the DOS error (2 not
// found, 5 read-only or a directory, 32 open). Injectable as
// "KovKrnlFileDelete" (then 5, nothing deleted).
KOVKRNL7_API int16_t KovKrnlFileDelete(LPCSTR path);
// Renames or moves a file within one drive (ANSI names). 0 on success,
// else the DOS error (5 when `to` exists). Injectable as
// "KovKrnlFileRename" (then 5, nothing renamed).
KOVKRNL7_API int16_t KovKrnlFileRename(LPCSTR from, LPCSTR to);

// ---- path texts (OEM; no file system access) ----------------------------
// A "root" is "C:\", "C:", "\" or "\\SERVER\SHARE"; '/' counts as '\'.

// Appends `name` to the directory in `path` (pathSize bytes) with one
// backslash between them (none after a drive colon or an empty path).
// 0 on success; -1 when the result does not fit (path unchanged).
KOVKRNL7_API int16_t KovKrnlAppendPath(LPSTR path, LPCSTR name, int16_t pathSize);
// The unsigned decimal number at the start of `text` (blanks before it
// skipped, reading stops at the first other character); 0 for a text that
// does not begin with a digit or for null, 0xFFFFFFFF for one past 32 bits.
KOVKRNL7_API DWORD KovKrnlParseLong(LPCSTR text);
// The last component of `path` (after the last backslash or colon; empty
// for a root) into out[outSize], cut to fit. 0 when it fitted whole, 1
// when it was cut, -1 for a missing argument.
KOVKRNL7_API int16_t KovKrnlGetFileName(LPCSTR path, LPSTR out, int16_t outSize);
// The extension of the last component, without its dot (text after the
// first dot; empty when none), into out[outSize], cut to fit; so it is
// the form of the viewer's [Viewer-FileMap] keys ("TXT"). 0 whole, 1 cut,
// -1 for a missing argument.
KOVKRNL7_API int16_t KovKrnlGetExtension(LPCSTR path, LPSTR out, int16_t outSize);
// Cuts the extension of the last component off `path` in place, with its
// dot ("C:\DOS\AUTOEXEC.BAT" -> "C:\DOS\AUTOEXEC"; from the first dot, as
// KovKrnlGetExtension reads it); a name without one is left. 0, or -1 for
// a missing argument.
KOVKRNL7_API int16_t KovKrnlStripExtension(LPSTR path);
// Puts `extension` (given without its dot) on the last component of
// `path` (pathSize bytes): it replaces the extension KovKrnlGetExtension
// reads (from the first dot of the last component), or is appended with a
// dot when there is none; an empty `extension` leaves a bare name with no
// dot. 0; -1 for a missing argument or when the result with its NUL would
// not fit in pathSize (path unchanged then).
KOVKRNL7_API int16_t KovKrnlSetExtension(LPSTR path, LPCSTR extension, int16_t pathSize);
// Cuts the last component off `path` in place ("C:\A\B" -> "C:\A",
// "C:\A" -> "C:\"); a trailing backslash is dropped first. 0 on success;
// -1 at a root or for a bare name (path unchanged), so a walk upwards ends.
KOVKRNL7_API int16_t KovKrnlStripFileName(LPSTR path);
// Normalises `path` in place: '/' becomes '\', repeated backslashes and
// "." components go, ".." removes the component before it, a trailing
// backslash goes except at a root; case is kept. -1 (path unchanged) when
// ".." would climb above a root, for "\\SERVER" without a share, or when
// the result does not fit; 0 otherwise.
KOVKRNL7_API int16_t KovKrnlNormalizePath(LPSTR path, int16_t pathSize);

// Fully qualifies `path` (OEM) against the current drive and directory,
// resolving "." and "..", upper case, at most 80 characters. Writes the
// OEM result into `out` (outSize bytes, at least 1) and returns 1; returns
// 0 with `out` empty when the path is invalid or does not fit.
KOVKRNL7_API int16_t KovKrnlFullPath(LPCSTR path, LPSTR out, int16_t outSize);

// The search record. The found name (OEM, 8.3) lies at offset 44.
#pragma pack(push, 1)
struct KOVFINDDATA {
  DWORD attributes;  // _A_* bits of the file found
  BYTE reserved1[16];
  WORD date;       // DOS date of the last write
  WORD time;       // DOS time of the last write
  DWORD sizeHigh;  // always 0
  DWORD size;
  BYTE reserved2[12];
  char name[260];  // offset 44
};
#pragma pack(pop)
static_assert(sizeof(KOVFINDDATA) == 304);
static_assert(offsetof(KOVFINDDATA, name) == 44);

// Starts a search for `pattern` (OEM, may hold a drive, a directory and
// wildcards). Attributes as DOS takes them: 0 finds normal files only.
// Returns a search handle (>= 0) and fills `find` with the first file, or
// -1 when nothing matches (no handle stays open then). At most 16 searches
// are open at a time.
KOVKRNL7_API int16_t KovKrnlFindFirst(LPCSTR pattern, WORD attributes, KOVFINDDATA* find);
// Non-zero while a further file is found (and `find` is filled).
KOVKRNL7_API int16_t KovKrnlFindNext(int16_t handle, KOVFINDDATA* find);
// Ends a search; unknown handles are ignored.
KOVKRNL7_API void KovKrnlFindClose(int16_t handle);

// Current drive (0 = A:).
KOVKRNL7_API int16_t KovKrnlGetCurrentDrive();
// Selects a drive (0 = A:); 0 on success, -1 for a drive that does not exist.
KOVKRNL7_API int16_t KovKrnlSetCurrentDrive(int16_t drive);
// Changes the current directory of the drive the path names (or of the
// current drive); does not change the current drive. "X:" alone changes
// nothing and succeeds when the drive exists. 0 on success, -1 on failure.
KOVKRNL7_API int16_t KovKrnlSetCurrentDirectory(LPCSTR path);
// The current drive and directory as a full OEM path ("C:\", "C:\DATA");
// returns 1, or 0 with `out` empty when it does not fit.
KOVKRNL7_API int16_t KovKrnlGetCurrentDirectory(LPSTR out, int16_t outSize);
// The directory where programs keep their INI and settings files: the
// Windows directory ("C:\WINDOWS", no trailing backslash). Returns its
// length, 0 when it does not fit.
KOVKRNL7_API int16_t KovKrnlGetConfigDirectory(LPSTR out, int16_t outSize);

// ---- directories and open files -----------------------------------------
// The 8-byte time of these calls is FILETIME (win16/types.h), the form the
// storage stand-in's Stat gives too, so KovKrnlSplitDateTime takes either.

// Removes an empty directory (ANSI name, as KovKrnlFileDelete). 0 on
// success, else the DOS error: 3 not found (or a file), 5 not empty, 16
// the current directory of its drive.
KOVKRNL7_API int16_t KovKrnlRemoveDirectory(LPCSTR path);
// Length in bytes of an open file; its position is left where it was. -1
// for a handle that is not open (or a seek that fails).
KOVKRNL7_API LONG KovKrnlFileLength(HFILE file);
// The time of an open file's last write as an 8-byte file time (`reserved`
// is 0). 0 on success; else the DOS error (6 for a handle that is not open)
// and a zero time.
KOVKRNL7_API int16_t KovKrnlGetFileDateTime(HFILE file, WORD reserved, FILETIME* out);
// Splits an 8-byte file time into the DOS date ((year - 1980) << 9 |
// month << 5 | day) and time (hour << 11 | minute << 5 | second / 2)
// words; either output may be null. 0 on success; -1, with both words 0,
// for a time that DOS cannot hold (before 1980 or after 2107).
KOVKRNL7_API int16_t KovKrnlSplitDateTime(const FILETIME* value, WORD* date, WORD* time);

// ---- file checks, the directory part, date and time ---------------------

// The _A_* attributes of a file or directory (ANSI name, as the file calls
// take it): _A_RDONLY, _A_HIDDEN, _A_SYSTEM, _A_SUBDIR, _A_ARCH. -1 when
// nothing of that name exists or the path is invalid.
KOVKRNL7_API int16_t KovKrnlGetFileAttributes(LPCSTR path);
// 1 when a file or directory of that name (ANSI) exists, else 0 (also for
// a null or empty path).
KOVKRNL7_API int16_t KovKrnlPathExists(LPCSTR path);
// 1 when `path` (OEM, relative or full) can name a file: an optional drive
// letter, components of at most 8.3 legal DOS characters ("NAME." counts;
// no wildcards, blanks or "+,;=[]|<>"), "." and ".." that stay inside the
// root, at most 80 characters when fully qualified, a last component that
// is a name and not an existing directory, and a folder above it that
// exists. 0 otherwise. Longer names are refused rather than cut to 8.3 as
// DOS would, so two long names never meet in one file.
KOVKRNL7_API int16_t KovKrnlIsValidPath(LPCSTR path);
// The directory part of `path` (no file system access; only '\', '/' and
// ':' are looked at, so OEM and ANSI alike): everything before the last
// component, without its trailing backslash except at a root
// ("C:\A\B.TXT" -> "C:\A", "C:\B.TXT" -> "C:\", "C:B.TXT" -> "C:",
// "B.TXT" -> ""). Returns its length; -1 with `out` empty when it does not
// fit in outSize bytes (a cut directory would be another one) or for a
// missing argument.
KOVKRNL7_API int16_t KovKrnlGetDirectory(LPCSTR path, LPSTR out, int16_t outSize);

// The date and the time on the session clock (DosGetDate, DosGetTime).
#pragma pack(push, 1)
struct KOVDATE {
  WORD year;       // 1980-2099
  BYTE month;      // 1-12
  BYTE day;        // 1-31
  BYTE dayOfWeek;  // 0 = Sunday
  BYTE reserved;
};
struct KOVTIME {
  BYTE hour;  // 0-23
  BYTE minute;
  BYTE second;
  BYTE hundredths;
};
#pragma pack(pop)
static_assert(sizeof(KOVDATE) == 6);
static_assert(sizeof(KOVTIME) == 4);

KOVKRNL7_API void KovKrnlGetDate(KOVDATE* out);
KOVKRNL7_API void KovKrnlGetTime(KOVTIME* out);
// "MM/DD/YYYY" ("06/15/1994"). Return the length written; 0 with `out`
// empty when a field is out of range or the text does not fit.
KOVKRNL7_API int16_t KovKrnlFormatDate(const KOVDATE* date, LPSTR out, int16_t outSize);
// `withSeconds` adds ":SS"; `twelveHour` gives the hour without a leading
// zero on the 12-hour clock and " AM"/" PM" ("9:05 AM", "12:30:07 PM"),
// else the 24-hour clock with two digits ("09:05", "21:05:07"). So the
// editor's stamp (0, 1) reads "9:05 AM". Length, or 0 as FormatDate.
KOVKRNL7_API int16_t KovKrnlFormatTime(const KOVTIME* time, LPSTR out, int16_t outSize,
                                       WORD withSeconds, WORD twelveHour);
// Nonzero when a double-byte character set is active. The session's code
// pages are single-byte: always 0.
KOVKRNL7_API WORD KovKrnlIsDbcsEnabled();

// ---- the configuration store (the viewer engine's settings) ---------------
// Blocks of bytes kept by a 16-bit id in the stand-in's own file
// KOVKRNL7.CFG in KovKrnlGetConfigDirectory (the Windows directory), so
// they outlive the task that wrote them and the session's programs share
// them. The file is read at every call: "KOVCFG1" and a 0x1A byte, then
// one record per block {WORD id, WORD size, size bytes}; a record cut short
// ends the file (what came before it stays readable).

// The descriptor (16 bytes in the original layout: id, 0, size, far
// buffer, 4 zero bytes). Native: it passes only in memory.
struct KOVCONFIGBLOCK {
  WORD id;         // 0: the block's id (the viewer's settings: 3008)
  WORD reserved2;  // 2: 0
  WORD size;       // 4: bytes of the buffer
  void* buffer;    // 6
  DWORD reserved;  // 10: 0
};

// Results of the block calls.
#define KOVCFG_OK 0
#define KOVCFG_ERR_ARGUMENT 1  // no descriptor or buffer, or size 0
#define KOVCFG_ERR_NOBLOCK 2   // no block of that id is stored
#define KOVCFG_ERR_FILE 3      // the store's file cannot be written

// Reads a block into the buffer: min(stored size, size) bytes, the rest of
// the buffer zeroed. A missing block gives KOVCFG_ERR_NOBLOCK with the
// buffer zeroed.
KOVKRNL7_API WORD KovKrnlConfigBlockRead(KOVCONFIGBLOCK* block);
// Stores `size` bytes of the buffer as the block (replacing one of the
// same id). The file is written whole to KOVKRNL7.CF$ and renamed over the
// old one, so a failed write leaves the stored blocks as they were.
// win16::InjectFailure("KovKrnlConfigBlockWrite") makes it fail with
// KOVCFG_ERR_FILE.
KOVKRNL7_API WORD KovKrnlConfigBlockWrite(KOVCONFIGBLOCK* block);
// Take and release the store (`reserved` 0). The store needs neither (its
// file is read at every call); they count their users and return 0.
KOVKRNL7_API WORD KovKrnlConfigLoad(WORD reserved);
KOVKRNL7_API WORD KovKrnlConfigUnload(WORD reserved);

// ---- texts ----------------------------------------------------------------
// Shortens `path` to fit out[outSize] (a caption's 130): whole when it
// fits, else its root, "...\" and as many of its last components as fit
// ("C:\...\DOCS\REPORT.TXT"); a last component too long for that is cut at
// the end. Returns the length written; 0 with `out` empty for a missing
// argument or outSize < 1.
KOVKRNL7_API int16_t KovKrnlCompactPath(LPCSTR path, LPSTR out, int16_t outSize);
// The first character `ch` (its low byte) in `text` (its terminating NUL
// for 0), or null; null for a null text.
KOVKRNL7_API LPSTR KovKrnlStrChr(LPCSTR text, WORD ch);
