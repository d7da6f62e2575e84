// Files: DOS drives and 8.3 names, code pages and string functions, the
// kernel's file calls, DOS services and the profile (INI) functions.
//
// Character sets: the kernel's file calls (_lopen, _lcreat, OpenFile's
// input, GetTempFileName's prefix, the profile functions) take ANSI
// (cp1252) names; OFSTRUCT.szPathName, find results and DosFullPath come
// out in OEM (cp437). Every Dos* function takes and returns OEM, as DOS
// does. Host names are UTF-8; the session converts.
//
// Names: a host name that fits 8.3 in cp437 shows as itself in DOS upper
// case (a letter whose capital exists in cp437 takes it, e.g. e-acute 0x82
// -> 0x90; accented letters without one, e.g. a-circumflex, stay); any
// other name shows as an alias NAME~1.EXT kept in ROOT/aliases.tsv. A DOS
// name that is longer than 8.3 is cut to 8.3, as DOS does. Device names
// (CON, NUL, LPT1, ...) are no devices: file calls on them fail with 5.
// '/' separates like '\', but a path that starts with '/' is a host path
// and is refused; full paths hold at most 80 characters; ".." stops at a
// drive's root (error 3); a symlink that leaves its drive is refused (5).
// Only regular files open: a FIFO, socket or device node is refused with 5
// (never waited on), by the file calls, the profile calls and the loader.
// Network paths: \\SERVER\SHARE\rest is \rest on the drive that the
// session's share table maps the share to (any case; ".." stops at the
// share, the drive path keeps the 80-character limit; a network path
// itself may have 128). A share that is not in the table, or a path with
// no share part, is refused with 3.
// Files written in the session get the session's local time as their host
// mtime (stored as if it were UTC), and DOS times are read back the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "win16/types.h"

// ---- string functions (ANSI, cp1252) ----------------------------------

// AnsiUpper/AnsiLower convert a string in place and return it; a value of
// at most 0xFFFF in the pointer slot is one character instead (its low byte
// is converted and returned in the low byte of the result).
LPSTR WINAPI AnsiUpper(LPSTR str);
LPSTR WINAPI AnsiLower(LPSTR str);
// Convert `length` bytes and return the count. A length of 0 converts
// nothing (Windows 3.1 took it as 64 KB: an empty buffer must not be overrun).
UINT WINAPI AnsiUpperBuff(LPSTR str, UINT length);
UINT WINAPI AnsiLowerBuff(LPSTR str, UINT length);
// Single-byte code page: next/previous character; AnsiNext stops at the
// terminating NUL, AnsiPrev at `start`.
LPSTR WINAPI AnsiNext(LPCSTR current);
LPSTR WINAPI AnsiPrev(LPCSTR start, LPCSTR current);
BOOL WINAPI IsCharAlpha(char ch);
BOOL WINAPI IsCharAlphaNumeric(char ch);
BOOL WINAPI IsCharUpper(char ch);
BOOL WINAPI IsCharLower(char ch);

// OEM (cp437) <-> ANSI (cp1252). A character without a counterpart maps
// to a look-alike (accents dropped, box drawing to + - |) or to '_'.
// Source and destination may be the same buffer.
void WINAPI AnsiToOem(LPCSTR ansi, LPSTR oem);
void WINAPI OemToAnsi(LPCSTR oem, LPSTR ansi);
void WINAPI AnsiToOemBuff(LPCSTR ansi, LPSTR oem, UINT length);
void WINAPI OemToAnsiBuff(LPCSTR oem, LPSTR ansi, UINT length);

// lstrcmp: word-sort order (punctuation < digits < letters; letters by base
// letter first, accents next, then case with lower before upper).
// lstrcmpi: byte order of the AnsiUpper'd strings. Both return <0, 0, >0.
int WINAPI lstrcmp(LPCSTR a, LPCSTR b);
int WINAPI lstrcmpi(LPCSTR a, LPCSTR b);
int WINAPI lstrlen(LPCSTR str);
LPSTR WINAPI lstrcpy(LPSTR dst, LPCSTR src);
// Copies at most max-1 characters and always terminates (when max > 0).
LPSTR WINAPI lstrcpyn(LPSTR dst, LPCSTR src, int max);
LPSTR WINAPI lstrcat(LPSTR dst, LPCSTR src);

// ---- file calls -------------------------------------------------------

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4

#define TF_FORCEDRIVE ((BYTE)0x80)

#pragma pack(push, 1)
struct OFSTRUCT {
  BYTE cBytes;           // 136
  BYTE fFixedDisk;       // 1 for every mapped drive
  WORD nErrCode;         // DOS error code on failure
  BYTE reserved[4];      // DOS date and time words of the file
  char szPathName[128];  // full OEM path
};
#pragma pack(pop)
static_assert(sizeof(OFSTRUCT) == 136);
typedef OFSTRUCT* LPOFSTRUCT;

// HFILE values are small per-session numbers from 5 up; HFILE_ERROR on
// failure (DosLastError() then gives the reason). At most 255 files open.
HFILE WINAPI _lopen(LPCSTR path, int mode);
// attribute: 0 normal, 1 read-only, 2 hidden, 3 system (each with the
// archive bit). Truncates an existing file and gives it that attribute;
// opens read/write.
HFILE WINAPI _lcreat(LPCSTR path, int attribute);
UINT WINAPI _lread(HFILE file, void* buffer, UINT count);         // HFILE_ERROR on error
UINT WINAPI _lwrite(HFILE file, const void* buffer, UINT count);  // 0 bytes truncates here
LONG WINAPI _llseek(HFILE file, LONG offset, int origin);         // 0 SET, 1 CUR, 2 END; -1 error
HFILE WINAPI _lclose(HFILE file);                                 // 0 or HFILE_ERROR
LONG WINAPI _hread(HFILE file, void* buffer, LONG count);
LONG WINAPI _hwrite(HFILE file, const void* buffer, LONG count);

// OpenFile: a bare name (no drive, no backslash) is searched in the current
// directory, the Windows directory, the system directory, the directory of
// the current task's program, then the session PATH (not for OF_CREATE).
// OF_EXIST, OF_PARSE and OF_DELETE return 1 on success (no handle stays
// open); OF_PROMPT shows nothing (the session is headless); OF_VERIFY fails
// with error 5 when the file's date/time differs from the one in `of`.
HFILE WINAPI OpenFile(LPCSTR path, OFSTRUCT* of, UINT style);

// "X:\WINDOWS\TEMP\~PRE1234.TMP" in the TEMP directory (drive is ignored
// unless TF_FORCEDRIVE; there is only one temp folder). unique 0: a number
// is chosen and the file is created; returns the number used.
int WINAPI GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR tempFileName);
BYTE WINAPI GetTempDrive(char drive);                      // 'C'
UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size);  // "C:\WINDOWS"
UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size);   // "C:\WINDOWS\SYSTEM"
UINT WINAPI GetDriveType(int drive);  // 0 = A; DRIVE_FIXED for mapped drives, else 0

// ---- profile functions (ANSI) -----------------------------------------
// A file name without a path is in the Windows directory. Section and key
// names compare case-insensitively; blanks around keys and values are
// dropped; one pair of matching double quotes around a value is removed;
// ';' starts a comment line. A null key returns every key of the section,
// each NUL-terminated, with a final extra NUL. A null section is not
// supported (returns the default). Values are copied up to size-1
// characters. GetProfileInt parses leading decimal digits (no sign;
// nothing parsable gives the default). In writes, a null key deletes the
// section and a null value deletes the key; files are rewritten through a
// temporary file and a rename; a missing file is created.
int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size);
UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def);
BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size,
                                   LPCSTR file);
UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// ---- DOS services (OEM names) -------------------------------------------
// The deliverables call these where the originals used DOS interrupts.
// Each call sets the calling task's last DOS error (0 on success).

#define DOSERR_FILE_NOT_FOUND 2
#define DOSERR_PATH_NOT_FOUND 3
#define DOSERR_TOO_MANY_OPEN_FILES 4
#define DOSERR_ACCESS_DENIED 5
#define DOSERR_INVALID_HANDLE 6
#define DOSERR_INVALID_ACCESS 12
#define DOSERR_INVALID_DRIVE 15
#define DOSERR_CURRENT_DIRECTORY 16
#define DOSERR_NOT_SAME_DEVICE 17
#define DOSERR_NO_MORE_FILES 18
#define DOSERR_SHARING_VIOLATION 32
#define DOSERR_FILE_EXISTS 80

#ifndef _A_NORMAL
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
#endif

// The DOS disk transfer area of a find.
#pragma pack(push, 1)
struct DOSFINDDATA {
  BYTE reserved[21];  // search state (do not touch between calls)
  BYTE attrib;
  WORD wr_time;  // DOS time: hour << 11 | minute << 5 | second / 2
  WORD wr_date;  // DOS date: (year - 1980) << 9 | month << 5 | day
  DWORD size;
  char name[13];  // OEM 8.3, upper case
};
#pragma pack(pop)
static_assert(sizeof(DOSFINDDATA) == 43);

struct DOSDISKFREE {
  UINT totalClusters;
  UINT freeClusters;
  UINT sectorsPerCluster;
  UINT bytesPerSector;
};
struct DOSDATE {
  UINT year;  // 1980..2099
  BYTE month;
  BYTE day;
  BYTE dayOfWeek;  // 0 = Sunday
};
struct DOSTIME {
  BYTE hour;
  BYTE minute;
  BYTE second;
  BYTE hundredths;
};

int DosLastError();
int DosGetCurrentDrive();           // 0 = A
int DosSetCurrentDrive(int drive);  // 0 = A; returns 26, or -1 (no such drive)
// Current directory of a drive (0 = current, 1 = A) without drive letter
// and leading backslash ("" at the root); 0 or a DOS error code.
int DosGetCurrentDirectory(int drive, char* out64);
// The calls below return 0 on success or a DOS error code.
int DosChangeDirectory(const char* path);  // may name a drive; does not change the current drive
int DosMakeDirectory(const char* path);
int DosRemoveDirectory(const char* path);             // 5 when not empty or current
int DosDeleteFile(const char* path);                  // 5 for a read-only file or a directory
int DosRenameFile(const char* from, const char* to);  // one drive; 5 when `to` exists
// Creates and opens (read/write) a file only when the name is free: an
// existing one is refused with 80 and left as it was. HFILE_ERROR on
// failure, the reason in DosLastError().
HFILE DosCreateNewFile(const char* path);
// The FCB delete: `fcb` is a file control block, the drive byte (0 the
// current drive, 1 A) and the 11-character blank-padded name, '?' matching
// any character. Deletes every file of that drive's current directory whose
// DOS name matches (a long host name only through its alias), except
// read-only, hidden and system files, folders and files open in the
// session. 0 when at least one was deleted, 0xFF when none was.
int DosFcbDelete(const BYTE* fcb);
// Attributes: _A_RDONLY from the host mode, _A_SUBDIR; _A_HIDDEN, _A_SYSTEM
// and _A_ARCH as last set (kept in ROOT/attributes.tsv; a rename keeps them,
// a delete drops them); a new file has _A_ARCH and so has a file written
// to; a host dot-file is always hidden. -1 on error.
int DosGetFileAttributes(const char* path);
// _A_RDONLY, _A_HIDDEN, _A_SYSTEM and _A_ARCH; 5 for _A_SUBDIR, _A_VOLID or
// a drive's root.
int DosSetFileAttributes(const char* path, int attributes);
int DosGetFileTime(HFILE file, WORD* date, WORD* time);
int DosSetFileTime(HFILE file, WORD date, WORD time);
// DOS function 36h: 0, or 15 for an unknown drive (also when a test fails
// "DosGetDiskFree" through win16::InjectFailure).
int DosGetDiskFree(int drive /* 0 = current, 1 = A */, DOSDISKFREE* out);
// The same answer for the disk of the folder that holds `path` (a drive
// path, relative or full, or a network path of a share the session maps).
// 0; 3 for a network path no share maps or a folder that does not exist;
// 15 for an unknown drive or when the host cannot tell (also when a test
// fails "DosGetPathDiskFree").
int DosGetPathDiskFree(const char* path, DOSDISKFREE* out);
// Normal files always; hidden, system and directories only when asked (with
// "." and ".." in a subfolder); only the volume label ("DRIVE_C") with
// exactly _A_VOLID. Sorted by DOS name. 18 when nothing matches, 3 for a
// missing folder. A search is freed when it runs out or by DosFindClose.
int DosFindFirst(const char* pattern, int attributes, DOSFINDDATA* find);
int DosFindNext(DOSFINDDATA* find);
void DosFindClose(DOSFINDDATA* find);
void DosGetDate(DOSDATE* out);
void DosGetTime(DOSTIME* out);
// DOS services 2Bh and 2Dh: 0, or 0xFF for what DOS refuses (a year outside
// 1980-2099, a month outside 1-12, a day its month does not have, an hour
// above 23, a minute or second above 59, hundredths above 99). The session
// keeps the change as an offset on its local time, so DosGetDate,
// DosGetTime and the times of files written afterwards see it, while
// GetTickCount, message times and timers do not move; on the host clock it
// is an offset too, never a change to the host's clock. dayOfWeek is
// ignored.
int DosSetDate(const DOSDATE* date);
int DosSetTime(const DOSTIME* time);
// Qualifies a path with the current drive and directory, resolves "." and
// "..", upper-cases. 0 or a DOS error code (3 when leaving the root or
// longer than 80 characters; 15 for an unknown drive).
int DosFullPath(const char* path, char* out, int size);
// Converts between the two forms of a path through the share table: a
// network path gives its full drive path ("D:\DATA"), any other path the
// network form of its full path on the first share that maps its drive
// ("\\SERVER\SHARE\DATA"; the drive's root ends in a backslash).
// Returns the length written, or 0, leaving `out` untouched, when no share
// maps the path or the result does not fit in `size` (with its NUL).
int DosMapSharePath(const char* path, char* out, int size);

// ---- file times ----------------------------------------------------------
namespace win16 {
// A DOS date and time (the forms of DOSFINDDATA) as a FILETIME. A DOS
// field out of its range (month 0 or 13, second 60, ...) gives FALSE and a
// zero time.
BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out);
// The other way, to the even second below; FALSE, with both words 0, for a
// time before 1980-01-01 or after 2107-12-31 23:59:58.
BOOL FileTimeToDosDateTime(const FILETIME* in, WORD* date, WORD* time);
}  // namespace win16

// ---- for the other areas of the session ---------------------------------
namespace win16::files {

// Code page tables: Unicode of a byte; byte of a Unicode code point (-1
// when the code page has none).
uint16_t OemToUnicode(uint8_t c);
uint16_t AnsiToUnicode(uint8_t c);
int UnicodeToOem(uint32_t cp);
int UnicodeToAnsi(uint32_t cp);
// Whole strings. Characters without a counterpart become '_'.
std::string OemToUtf8(std::string_view oem);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToOem(std::string_view utf8);
std::string Utf8ToAnsi(std::string_view utf8);
// DOS upper case of an OEM byte (see "Names" above).
uint8_t OemUpper(uint8_t c);
// The host path of an ANSI DOS path, for stand-ins that hand a file to a
// host library: qualified against the current task's drive and directory,
// under the rules of the file calls above (drive containment, 80
// characters, 8.3 names and aliases; a new name is allowed). Empty when the
// path is invalid or would leave its drive.
std::string HostPathOfDosPath(std::string_view ansiPath);

}  // namespace win16::files
