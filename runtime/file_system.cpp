// The file-system built-ins: drives and directories, deletion, renaming,
// the run's own file search, and the dates, sizes and attributes of files.
// Paths come in ANSI and reach DOS in OEM through the support layer, at
// most 80 characters; names from DOS go back to ANSI.
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

constexpr size_t kPathMax = 80;
constexpr int kNormalFiles = _A_RDONLY | _A_ARCH;
constexpr int kAnyFile = _A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_ARCH;

[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

void ReturnText(RunContext* c, const char* text) {
  SetArgString(c, 0, NewTextOrFail(c, text, std::strlen(text), 1));
}

// A path argument DOS can take: at most 80 characters and no NUL, else
// `refused` is raised.
std::string PathArg(RunContext* c, int16_t n, int16_t refused) {
  ArgText t(c, n);
  if (t.length > kPathMax || std::memchr(t.text, 0, t.length) != nullptr) Raise(c, refused);
  return std::string(t.text, t.length);
}

// The drive letter a text starts with (upper case), or the current drive
// for an empty text.
char DriveArg(RunContext* c, int16_t n) {
  ArgText t(c, n);
  return t.length > 0 ? AnsiUpperChar(t.text[0]) : DosGetDriveLetter();
}

// ---- drives and directories --------------------------------------------------

void CurrentDir(RunContext* c) {
  char letter = GetArgWord(c, -1) >= 1 ? DriveArg(c, 1) : DosGetDriveLetter();
  if (DosDriveExists(letter) == 0) Raise(c, 326);
  char previous = DosGetDriveLetter();
  DosSelectDrive(letter);
  char directory[80];
  int ok = DosGetCurDir(directory);
  int error = DosLastError();
  DosSelectDrive(previous);
  if (ok == 0) RaiseDosError(c, error, 0);
  ReturnText(c, directory);
}

void ChangeDir(RunContext* c) {
  if (DosChangeDir(PathArg(c, 0, 310).c_str()) != 0) MapDosError(c, 0);
}

void ChangeDrive(RunContext* c) {
  ArgText t(c, 0);
  char letter = t.length > 0 ? AnsiUpperChar(t.text[0]) : 0;
  if (DosDriveExists(letter) == 0) Raise(c, 326);
  DosSelectDrive(letter);
}

void MakeDir(RunContext* c) {
  if (DosMakeDir(PathArg(c, 0, 310).c_str()) != 0) MapDosError(c, 0);
}

void RemoveDir(RunContext* c) {
  if (DosRemoveDir(PathArg(c, 0, 315).c_str()) != 0) MapDosError(c, 315);
}

void RenameOrMoveFile(RunContext* c) {
  std::string from = PathArg(c, 0, 313);
  std::string to = PathArg(c, 1, 313);
  if (DosRename(from.c_str(), to.c_str()) == 0) MapDosError(c, 313);
}

// ---- deletion --------------------------------------------------------------

// One field of a file control block: the name part up to its period (or
// its end), a '*' filling the rest with '?', blanks padding.
const char* FcbField(const char* name, BYTE* field, int width) {
  int i = 0;
  for (; *name != 0 && *name != '.' && i < width; ++name) {
    if (*name == '*') {
      while (i < width) field[i++] = '?';
      break;
    }
    field[i++] = BYTE(*name);
  }
  while (i < width) field[i++] = ' ';
  while (*name != 0 && *name != '.') ++name;
  return *name == '.' ? name + 1 : name;
}

void DeleteFiles(RunContext* c) {
  char full[128];
  {
    std::string pattern = PathArg(c, 0, 314);
    lstrcpyn(full, pattern.c_str(), sizeof(full));
  }
  int rc = MakeFullPath(full);
  if (rc != 0) RaiseDosError(c, rc, 0);
  char* slash = std::strrchr(full, '\\');
  char name[13];
  lstrcpyn(name, slash + 1, sizeof(name));
  slash[slash == full + 2 ? 1 : 0] = 0;  // the root keeps its backslash

  char previous[80];
  DosGetCurDir(previous);
  if (DosChangeDirAndDrive(full) != 0) MapDosError(c, 314);
  int error = 0;
  if (DosFileExists(name) == 0) {
    error = -1;
  } else {
    BYTE fcb[12] = {0};
    char oem[13];
    AnsiToOem(name, oem);
    FcbField(FcbField(oem, fcb + 1, 8), fcb + 9, 3);
    // Files the delete skips (read-only or open ones) still
    // match afterwards: that is a failure too.
    if (RtDosFcbDelete(fcb) != 0 || DosFileExists(name) != 0)
      error = DosLastError() != 0 ? DosLastError() : DOSERR_ACCESS_DENIED;
  }
  DosChangeDirAndDrive(previous);
  if (error == -1) Raise(c, 332);
  if (error != 0) RaiseDosError(c, error, 314);
}

// ---- the run's file search ------------------------------------------------------

void FindFile(RunContext* c) {
  RUNENV* env = c->env;
  bool start = GetArgWord(c, -1) >= 1;
  std::string pattern;
  if (start) {
    ArgText t(c, 1);
    pattern.assign(t.text, strnlen(t.text, t.length));
  } else if (env->searchActive == 0) {
    Raise(c, 307);
  }
  // An unfinished search is given back before a new one starts: the
  // session keeps only so many.
  if (start && env->searchActive != 0) DosFindClose(&env->dta);
  env->searchActive = 0;
  DOSFINDDATA* previous = DosGetDta();
  DosSetDta(&env->dta);
  int rc = start ? RtDosFindFirst(pattern.c_str(), kNormalFiles) : RtDosFindNext();
  DosSetDta(previous);
  if (rc == DOSERR_NO_MORE_FILES) {
    SetArgString(c, 0, 0);
    return;
  }
  if (rc != 0) RaiseDosError(c, rc, 0);
  env->searchActive = 1;
  char oem[sizeof(env->dta.name) + 1] = {};
  std::memcpy(oem, env->dta.name, sizeof(env->dta.name));
  char ansi[sizeof(oem)];
  OemToAnsi(oem, ansi);
  ReturnText(c, ansi);
}

// ---- dates, sizes and attributes -------------------------------------------------

DOSFINDDATA FindOrRaise(RunContext* c, int attributes) {
  std::string path = PathArg(c, 1, 332);
  DOSFINDDATA f{};
  if (DosFindOne(path.c_str(), attributes, &f) != 0) Raise(c, 332);
  return f;
}

void FileDateTime(RunContext* c) {
  DOSFINDDATA f = FindOrRaise(c, kAnyFile);
  DATEPARTS p{};
  p.hour = uint8_t(f.wr_time >> 11);
  p.minute = uint8_t((f.wr_time >> 5) & 63);
  p.second = uint8_t((f.wr_time & 31) * 2);
  p.year = uint16_t(1980 + (f.wr_date >> 9));
  p.month = uint8_t((f.wr_date >> 5) & 15);
  p.day = uint8_t(f.wr_date & 31);
  double serial = DateToSerial(&p);
  SetArgDouble(c, 0, &serial);
}

void FileLength(RunContext* c) { SetArgDWord(c, 0, FindOrRaise(c, kAnyFile).size); }

void FileAttributes(RunContext* c) {
  SetArgWord(c, 0, FindOrRaise(c, kAnyFile | _A_SUBDIR).attrib);
}

void SetFileAttributes(RunContext* c) {
  std::string path = PathArg(c, 0, 310);
  if (DosSetAttributes(path.c_str(), GetArgInt(c, 1)) == 0) MapDosError(c, 0);
}

}  // namespace

void EndRunFileSearch(RUNENV* env) {
  if (env != nullptr && env->searchActive != 0) DosFindClose(&env->dta);
  if (env != nullptr) env->searchActive = 0;
}

void FillFileSystemBuiltins(BUILTINPROC* table) {
  table[48] = CurrentDir;
  table[55] = ChangeDir;
  table[56] = ChangeDrive;
  table[66] = FindFile;
  table[71] = MakeDir;
  table[98] = DeleteFiles;
  table[99] = RemoveDir;
  table[114] = RenameOrMoveFile;
  table[279] = FileDateTime;
  table[280] = FileLength;
  table[281] = FileAttributes;
  table[282] = SetFileAttributes;
}
