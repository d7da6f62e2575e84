// Shared state of the files area: drives, names, per-task DOS state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win16/files.h"
#include "win16/types.h"

namespace win16::files {

constexpr int kMaxPath = 80;      // DOS limit of a full path
constexpr int kMaxUncPath = 128;  // DOS limit of a network path
constexpr int kDrives = 26;

// ---- code pages (codepage.cpp)
uint8_t AnsiToOemChar(uint8_t c);
uint8_t OemToAnsiChar(uint8_t c);
uint8_t AnsiUpperChar(uint8_t c);
uint8_t AnsiLowerChar(uint8_t c);
void AppendUtf8(std::string* out, uint32_t cp);
// Decodes one UTF-8 sequence at s[*i]; returns -1 for malformed input.
int32_t DecodeUtf8(std::string_view s, size_t* i);
// cp437 bytes of a UTF-8 host name; false when a character is missing.
bool Utf8ToOemExact(const std::string& utf8, std::string* oem);
std::string OemUpperString(std::string s);

// ---- names and drives (names.cpp)
// Host folder of a drive (0 = A), empty when not mapped.
const std::string& DriveRoot(int drive);
bool DriveExists(int drive);
// A character DOS allows in a file name (OEM).
bool LegalDosChar(uint8_t c);
// False when `host` is a symbolic link that leads out of the drive.
bool InsideDrive(int drive, const std::string& host);
// Result of resolving a full DOS path (OEM, "X:\..." as DosFullPath gives).
struct Resolved {
  int error = 0;  // DOS error; 0 when the host path is usable
  int drive = 0;
  std::string host;     // host path (may not exist)
  bool exists = false;  // the final component exists
  bool parentExists = false;
};
Resolved ResolveFull(const std::string& fullDos);
// Full OEM DOS path, qualified for the current task; DOS error or 0.
int FullPath(const std::string& oem, std::string* out);
// Entries of a host folder as DOS sees them, sorted by DOS name.
struct DosEntry {
  std::string dosName;   // OEM, upper case
  std::string hostName;  // UTF-8
};
// From the name cache: valid until the next call into this unit.
const std::vector<DosEntry>& ListDosNames(int drive, const std::string& hostDir);
// Host name of a DOS name (OEM, upper case) in a folder; false when none.
bool FindDosName(int drive, const std::string& hostDir, const std::string& dosName,
                 std::string* hostName);
// The session created, renamed or deleted `host`: the cached names of its
// folder (and of `host` and below, when it was a folder) go.
void FolderChanged(const std::string& host);
const std::string& SessionRoot();
// A path below a folder made only of plain names ("" for the folder).
bool PlainRelative(const std::string& rel);

// ---- the share table (shares.cpp)
// Drive a share maps (names OEM, any case), or -1.
int ShareDrive(const std::string& server, const std::string& share);
void ClearShares();

// ---- the session's tables in its root (tables.cpp)
std::vector<std::vector<std::string>> ReadTable(const std::string& host);
bool WriteTable(const std::string& host, const std::vector<std::vector<std::string>>& rows);

// ---- kept attributes (attributes.cpp)
// Hidden, system and archive bits of a host file or folder, as set in the
// session (a file is archive, a folder nothing, until set otherwise).
int KeptAttributes(const std::string& host, bool folder);
// Keeps `bits` (of _A_HIDDEN | _A_SYSTEM | _A_ARCH); false when the table
// could not be written.
bool KeepAttributes(int drive, const std::string& host, bool folder, int bits);
void AttributesMoved(int drive, const std::string& from, const std::string& to);
void AttributesDropped(const std::string& host);
// A write: the archive bit goes on again.
void MarkArchive(const std::string& host);
void LoadAttributes();
void ClearAttributes();

// ---- per-task state (dos.cpp)
struct TaskDos {
  int drive = 2;
  std::string cwd[kDrives];  // without drive and leading backslash, OEM
  int lastError = 0;
};
TaskDos& CurrentDos();
int SetError(int error);  // stores and returns it

// ---- session services (from the other areas)
HTASK CurrentTaskOrZero();
int64_t SessionLocalMs();
void MoveSessionLocalTime(int64_t deltaMs);
std::string CurrentProgramDir();  // OEM "C:\DIR" of the current task's program, or ""
std::string SessionEnv(const std::string& name);

// DOS date and time words of a session-local time (seconds since 1970).
void ToDosDateTime(int64_t localSeconds, WORD* date, WORD* time);
int64_t FromDosDateTime(WORD date, WORD time);

// ---- files (fileio.cpp)
void CloseTaskFiles(HTASK task);
// True when a handle of the session has the host file open.
bool IsHostFileOpen(const std::string& host);
void ResetFiles();
// Reads/writes a whole host file (used by profiles). Reading takes only a
// regular file of at most 64 MB and never blocks.
bool ReadHostFile(const std::string& host, std::string* data);
bool WriteHostFileAtomic(const std::string& host, const std::string& data);

// ---- find (dos.cpp)
void ResetFinds();
// DOS attributes of a host path (-1 when it does not exist); `hostName`
// is its last component ("" for none: never hidden).
int HostAttributes(const std::string& host, const std::string& hostName);

}  // namespace win16::files
