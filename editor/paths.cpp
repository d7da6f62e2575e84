// Path services used by the command line and the file units.
#include <cstring>

#include "wbedit.h"

// Tests by opening for reading, so a file that cannot be opened counts as absent.
int FileExists(const char* path) {
  HFILE h = _lopen(path, OF_READ);
  if (h == HFILE_ERROR) return 0;
  _lclose(h);
  return 1;
}

int FileMatches(const char* pattern) {
  KOVFINDDATA find;
  int16_t h = KovKrnlFindFirst(pattern, 0, &find);
  if (h == -1) return 0;
  KovKrnlFindClose(h);
  return 1;
}

// Returns a pointer into path, just after the last backslash or colon. A path ending in a
// backslash gives an empty name.
const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

// Splits at the first dot of the name, so "A.B.TXT" gives "B.TXT", while MakeBackupName cuts at
// the last dot. Without a dot it points at the terminator.
const char* ExtensionPart(const char* path) {
  const char* name = FileNamePart(path);
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name + std::strlen(name);
}

int HasWildcards(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

int ChangeDriveDir(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (path[1] == ':') {
    // AnsiUpper needs a terminated string, hence the two bytes; the drive number counts from 0, so
    // C is 2.
    char letter[2] = {path[0], 0};
    AnsiUpper(letter);
    if (letter[0] < 'A' || letter[0] > 'Z') return 0;
    if (KovKrnlSetCurrentDrive(int16_t(letter[0] - 'A')) != 0) return 0;
  }
  return KovKrnlSetCurrentDirectory(path) == 0 ? 1 : 0;
}

// "C:\DIR\F.TXT" gives "C:\DIR" and length 6. Zero means either no directory part or an out buffer
// that is too small.
size_t DirectoryPart(const char* token, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  out[0] = 0;
  // Up to the last backslash (excluded).
  const char* slash = std::strrchr(token, '\\');
  size_t end = slash ? size_t(slash - token) : 0;
  if (token[0] != 0 && token[1] == ':') {
    // "X:\name" keeps the root backslash, "X:name" ends with the colon.
    if (end <= 2) end = token[2] == '\\' ? 3 : 2;
  } else if (end == 0 && token[0] == '\\') {
    end = 1;  // "\name": the root
  }
  if (end >= outSize) return 0;
  std::memcpy(out, token, end);
  out[end] = 0;
  return end;
}

int RenameFile(const char* from, const char* to) { return KovKrnlFileRename(from, to); }

int CanonicalPath(const char* path, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  out[0] = 0;
  if (path == nullptr || path[0] == 0) return 0;
  char oem[MAX_CMDLINE + 1];
  if (std::strlen(path) >= sizeof(oem)) return 0;
  // The full path is worked out in the OEM character set, then converted back to ANSI for the
  // caller.
  AnsiToOem(path, oem);
  char full[MAX_PATHNAME + 1];
  if (!KovKrnlFullPath(oem, full, sizeof(full))) return 0;
  OemToAnsi(full, full);
  size_t n = std::strlen(full);
  if (n >= outSize) return 0;
  std::memcpy(out, full, n + 1);
  return 1;
}

// On success the empty file already exists under the returned name, and the caller takes it over.
// On failure out is left empty.
int MakeNumberedName(const char* directory, size_t directoryLength, UINT formatId, char* out,
                     size_t outSize) {
  out[0] = 0;
  char format[32];
  lstrcpyn(format, GetResString(formatId), sizeof(format));
  // Tried in order from the tick count; each name is created empty only
  // when it is free, so two saves never share one.
  uint32_t counter = GetTickCount() + 1;
  for (int attempt = 0; attempt < 1000; ++attempt, ++counter) {
    char name[32];
    // The remainder keeps the number to seven digits: 12345678 becomes 2345678.
    wsprintf(name, format, uint32_t(counter % 10000000u));
    size_t nameLength = std::strlen(name);
    // Checked before copying, since candidate holds MAX_PATHNAME characters and a terminator.
    if (directoryLength + nameLength >= outSize || directoryLength + nameLength > MAX_PATHNAME)
      return 0;
    char candidate[MAX_PATHNAME + 1];
    std::memcpy(candidate, directory, directoryLength);
    std::memcpy(candidate + directoryLength, name, nameLength + 1);
    char oem[MAX_PATHNAME + 1];
    AnsiToOem(candidate, oem);
    HFILE h = DosCreateNewFile(oem);
    if (h == HFILE_ERROR) {
      if (DosLastError() == 80) continue;  // taken: the next number
      return 0;
    }
    _lclose(h);
    std::memcpy(out, candidate, directoryLength + nameLength + 1);
    return 1;
  }
  return 0;
}

int MakeTempSaveName(const char* path, char* out, size_t outSize) {
  const char* slash = std::strrchr(path, '\\');
  // Counts the backslash too, so the number name can follow directly; without one the length is 0
  // and the name stands alone.
  size_t dirLength = slash ? size_t(slash - path + 1) : 0;
  return MakeNumberedName(path, dirLength, IDS_TEMP_NAME, out, outSize);
}

int MakeBackupName(const char* path, char* out, size_t outSize) {
  out[0] = 0;
  const char* name = FileNamePart(path);
  const char* dot = std::strrchr(name, '.');
  // The last dot is cut off as well, and none is added: "A.B.TXT" keeps "A.B", followed by the
  // IDS_BACKUP_EXT text as it stands.
  size_t keep = dot ? size_t(dot - path) : std::strlen(path);
  char ext[16];
  lstrcpyn(ext, GetResString(IDS_BACKUP_EXT), sizeof(ext));
  size_t extLength = std::strlen(ext);
  if (keep + extLength >= outSize || keep + extLength > MAX_PATHNAME) return 0;
  std::memcpy(out, path, keep);
  std::memcpy(out + keep, ext, extLength + 1);
  return 1;
}
