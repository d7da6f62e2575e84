// Path services: full and canonical paths, 8.3 trimming, extensions, the
// program-path search and the executable-kind test.
#include <cstring>
#include <string>
#include <vector>

#include "runtime.h"

namespace {

constexpr size_t kWork = 128;

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Appends `name` to `dir` in an 80-byte buffer with one backslash between;
// false when it does not fit.
bool Compose(char* out80, const char* dir, const char* name) {
  std::string s = dir;
  if (!s.empty() && s.back() != '\\') s += '\\';
  s += name;
  // The limit counts the NUL, so 79 characters is the longest result.
  if (s.size() >= 80) return false;
  std::memcpy(out80, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

int GetDriveCurDir(char letter, char* buffer) {
  char oem[80] = {};
  // Turns the letter into DOS's drive number: 'C' is 67, which gives 3.
  int rc = DosGetCurrentDirectory(AnsiUpperChar(letter) - 64, oem);
  if (rc != 0) return rc;
  oem[sizeof(oem) - 1] = 0;
  OemToAnsi(oem, buffer);
  return 0;
}

int MakeFullPath(char* path128) { return MakeFullPathWith(path128, GetDriveCurDir); }

// Rewrites path in place, so it needs a 128-byte buffer. With WINDOWS as the current directory of
// C, "c:a.txt" becomes "C:\WINDOWS\A.TXT". On an error the code is returned and path holds just
// the drive's root.
int MakeFullPathWith(char* path, DIRQUERYPROC query) {
  AnsiUpper(path);
  const char* rest = path;
  char drive;
  if (IsLetter(path[0]) && path[1] == ':') {
    drive = AnsiUpperChar(path[0]);
    rest = path + 2;
  } else {
    drive = DosGetDriveLetter();
  }
  char work[kWork] = {drive, ':', '\\', 0};
  size_t pos = 3;
  auto rootOnly = [&](int code) {
    work[3] = 0;
    std::memcpy(path, work, 4);
    return code;
  };
  // The root in work already ends with a backslash, so the path's own is skipped and the current
  // directory is not asked for.
  if (*rest == '\\') {
    ++rest;
  } else {
    char dir[kWork] = {};
    int rc = query(drive, dir);
    if (rc != 0) return rootOnly(rc);
    size_t n = strnlen(dir, kWork - 1);
    if (pos + n >= kWork) return rootOnly(DOSERR_PATH_NOT_FOUND);
    std::memcpy(work + pos, dir, n);
    pos += n;
    work[pos] = 0;
  }
  size_t restLen = std::strlen(rest);
  // When the current directory is the root, dir is empty and work already ends with a backslash,
  // so none is added.
  if (restLen != 0 && work[pos - 1] != '\\') {
    if (pos + 1 >= kWork) return rootOnly(DOSERR_PATH_NOT_FOUND);
    work[pos++] = '\\';
  }
  // The composed path is bounded by the work buffer: longer input is refused.
  if (pos + restLen >= kWork) return rootOnly(DOSERR_PATH_NOT_FOUND);
  std::memcpy(work + pos, rest, restLen + 1);
  if (work[3] == '.') {
    rootOnly(0);
  } else {
    char out[kWork];
    // Canonicalizing and trimming can only shorten the text, so out and path are large enough for
    // whatever fitted in work.
    CanonicalizePath(work, out);
    std::memcpy(path, out, std::strlen(out) + 1);
  }
  TrimPathTo83(path);
  return 0;
}

// Resolves "." and ".." by text alone and drops empty parts: "C:\A\.\B\..\C" gives "C:\A\C" and
// answers 6. The result is built before it is written, so both arguments may be the same buffer.
int CanonicalizePath(const char* source, char* destination) {
  std::string prefix;
  const char* p = source;
  if (IsLetter(p[0]) && p[1] == ':') {
    prefix += p[0];
    prefix += p[1];
    p += 2;
  }
  bool absolute = *p == '\\';
  std::vector<std::string> parts;
  std::string part;
  auto take = [&]() {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // With nothing left to remove, ".." is dropped from an absolute path but kept in a relative
      // one, and a kept ".." is not removed by the next: "..\..\X" stays as it is.
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!absolute)
        parts.push_back(part);
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (; *p != 0; ++p) {
    if (*p == '\\')
      take();
    else
      part += *p;
  }
  // The last part has no backslash after it to trigger take, so it is stored here.
  take();
  std::string out = prefix;
  if (absolute) out += '\\';
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += '\\';
    out += parts[i];
  }
  std::memcpy(destination, out.c_str(), out.size() + 1);
  return int(out.size());
}

void TrimPathTo83(char* path) {
  std::string in = path;
  std::string out;
  size_t i = 0;
  if (in.size() >= 2 && IsLetter(in[0]) && in[1] == ':') {
    out = in.substr(0, 2);
    i = 2;
  }
  while (i <= in.size()) {
    size_t end = in.find('\\', i);
    if (end == std::string::npos) end = in.size();
    std::string comp = in.substr(i, end - i);
    if (comp != "." && comp != "..") {
      // The split is at the first dot: "LONGFILENAME.TEXT" becomes "LONGFILE.TEX". Without a dot,
      // substr takes the whole component.
      size_t dot = comp.find('.');
      std::string name = comp.substr(0, dot);
      if (name.size() > 8) name.resize(8);
      if (dot != std::string::npos) {
        std::string ext = comp.substr(dot + 1);
        if (ext.size() > 3) ext.resize(3);
        comp = name + "." + ext;
      } else {
        comp = name;
      }
    }
    out += comp;
    if (end < in.size()) out += '\\';
    i = end + 1;
  }
  std::memcpy(path, out.c_str(), out.size() + 1);
}

void AddBackslash(char* path, int size) {
  size_t n = std::strlen(path);
  if (n != 0 && path[n - 1] == '\\') return;
  // Room is needed for the backslash and the NUL: with size 80, 78 characters still fit, and 79
  // leave the path unchanged.
  if (int(n) + 2 > size) return;
  path[n] = '\\';
  path[n + 1] = 0;
}

char* FindExtension(char* path) {
  char* slash = std::strrchr(path, '\\');
  // Starting at the last backslash keeps a dot in a directory name from counting as the extension.
  return std::strchr(slash != nullptr ? slash : path, '.');
}

char* ExtensionOf(char* path) {
  char* dot = FindExtension(path);
  return dot != nullptr ? dot + 1 : nullptr;
}

char* AppendDefaultExtension(char* path, const char* extension, int size) {
  // The extension must bring its own dot. The strict comparison leaves a byte for the NUL; when it
  // does not fit, the path is returned unchanged.
  if (FindExtension(path) == nullptr && int(std::strlen(path) + std::strlen(extension)) < size)
    std::strcat(path, extension);
  return path;
}

// Tries the current, Windows and system directories, then those of PATH. On 1 buffer80 holds the
// accepted path; on 0 it may still hold a rejected candidate.
int SearchPathForFile(const char* name, char* buffer80, PATHTESTPROC test) {
  char dir[kWork];
  DosGetCurDir(dir);
  if (Compose(buffer80, dir, name) && test(buffer80)) return 1;
  GetWindowsDirectory(dir, 80);
  if (Compose(buffer80, dir, name) && test(buffer80)) return 1;
  GetSystemDirectory(dir, 80);
  if (Compose(buffer80, dir, name) && test(buffer80)) return 1;
  const char* env = GetDOSEnvironment();
  if (env == nullptr) return 0;
  // The environment block ends with an empty entry.
  for (const char* e = env; *e != 0; e += std::strlen(e) + 1) {
    static const char kPath[] = "PATH=";
    bool match = true;
    // Stops at the first difference, the NUL of a short entry included, so it does not read beyond
    // that entry.
    for (int k = 0; k < 5 && match; ++k) match = AnsiUpperChar(e[k]) == kPath[k];
    if (!match) continue;
    std::string value = e + 5;
    size_t start = 0;
    while (start <= value.size()) {
      size_t semi = value.find(';', start);
      if (semi == std::string::npos) semi = value.size();
      std::string one = value.substr(start, semi - start);
      start = semi + 1;
      // MakeFullPath works in place in full, so the entry must fit there with its NUL.
      if (one.empty() || one.size() >= kWork) continue;
      char full[kWork];
      std::memcpy(full, one.c_str(), one.size() + 1);
      if (MakeFullPath(full) != 0) continue;
      if (Compose(buffer80, full, name) && test(buffer80)) return 1;
    }
    // Only the first PATH entry of the environment is searched.
    return 0;
  }
  return 0;
}

// Answers 4 when the file cannot be opened, 3 when it does not begin with the bytes 4D 5A, 2 when
// the header that offset 60 points to begins with 4E 45, and 1 otherwise.
int GetExecutableKind(const char* path) {
  HFILE f = _lopen(path, OF_READ);
  if (f == HFILE_ERROR) return 4;
  int kind = 1;
  BYTE sig[2] = {};
  if (_lread(f, sig, 2) != 2 || sig[0] != 0x4D || sig[1] != 0x5A) {
    kind = 3;
  } else {
    BYTE off[4] = {};
    if (_llseek(f, 60, 0) == 60 && _lread(f, off, 4) == 4) {
      // The offset is stored low byte first: 80 00 00 00 gives 128. One with the top bit set turns
      // negative and is refused below.
      LONG at = LONG(uint32_t(off[0]) | uint32_t(off[1]) << 8 | uint32_t(off[2]) << 16 |
                     uint32_t(off[3]) << 24);
      BYTE ne[2] = {};
      if (at >= 0 && _llseek(f, at, 0) == at && _lread(f, ne, 2) == 2 && ne[0] == 0x4E &&
          ne[1] == 0x45)
        kind = 2;
    }
  }
  _lclose(f);
  return kind;
}
