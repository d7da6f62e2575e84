// Path services used by the command line and the file units.
#include <cstring>

#include "wbedit.h"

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

const char* FileNamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':') name = p + 1;
  return name;
}

const char* ExtensionPart(const char* path) {
  const char* name = FileNamePart(path);
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name + std::strlen(name);
}

int HasWildcards(const char* name) { return std::strpbrk(name, "*?") != nullptr; }

int ChangeDriveDir(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  if (path[1] == ':') {
    char letter[2] = {path[0], 0};
    AnsiUpper(letter);
    if (letter[0] < 'A' || letter[0] > 'Z') return 0;
    if (KovKrnlSetCurrentDrive(int16_t(letter[0] - 'A')) != 0) return 0;
  }
  return KovKrnlSetCurrentDirectory(path) == 0 ? 1 : 0;
}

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
