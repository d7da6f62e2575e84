// KOVKRNL7 file checks: a file's attributes, and whether a typed path can
// name a file at all, before anything is created under it.
#include <cstring>
#include <string>

#include "kovkrnl7.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The characters DOS takes in a name (OEM; bytes from 0x80 up are letters).
bool LegalNameChar(uint8_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c >= 0x80) return true;
  return std::strchr(" \"*+,./:;<=>?[\\]|", c) == nullptr;
}

// One component of at most 8.3 legal characters; "NAME." (no extension)
// counts, as DOS drops the dot.
bool IsNameComponent(const std::string& part) {
  size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : base + ext)
    if (!LegalNameChar(uint8_t(c))) return false;
  return true;
}

// Every component after the root (drive, leading backslashes) is a name,
// "." or ".."; the last one must be a name.
bool WellFormed(const std::string& p) {
  size_t i = 0;
  if (p.size() >= 2 && p[1] == ':') {
    char d = p[0];
    if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) return false;
    i = 2;
  } else if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    i = 2;  // a network path: server and share are names too
  }
  if (i < p.size() && IsSeparator(p[i])) ++i;
  std::string last;
  while (true) {
    size_t end = i;
    while (end < p.size() && !IsSeparator(p[end])) ++end;
    last = p.substr(i, end - i);
    if (last != "." && last != ".." && !IsNameComponent(last)) return false;
    if (end >= p.size()) break;
    i = end + 1;
  }
  return last != "." && last != "..";
}

}  // namespace

KOVKRNL7_API int16_t KovKrnlGetFileAttributes(LPCSTR path) {
  if (path == nullptr || path[0] == 0) return -1;
  std::string oem(std::strlen(path), '\0');
  AnsiToOemBuff(path, oem.data(), UINT(oem.size()));
  return int16_t(DosGetFileAttributes(oem.c_str()));
}

KOVKRNL7_API int16_t KovKrnlIsValidPath(LPCSTR path) {
  if (path == nullptr || path[0] == 0 || !WellFormed(path)) return 0;
  char full[128];
  if (DosFullPath(path, full, int(sizeof(full))) != 0) return 0;
  std::string dir(full);
  size_t slash = dir.find_last_of('\\');
  if (slash == std::string::npos) return 0;
  // A directory is no file name; the folder it would go into must exist.
  int self = DosGetFileAttributes(full);
  if (self != -1 && (self & _A_SUBDIR)) return 0;
  dir.resize(slash);
  if (dir.size() == 2 && dir[1] == ':') return 1;  // a root: DosFullPath knew the drive
  int attributes = DosGetFileAttributes(dir.c_str());
  return attributes != -1 && (attributes & _A_SUBDIR) ? 1 : 0;
}
