// KOVKRNL7 path texts: appending, splitting and normalising paths without
// touching the file system. Every result is bounded by the caller's size.
#include <cstdint>
#include <cstring>
#include <string>

#include "kovkrnl7.h"

namespace {

// Edits path strings on a std::string copy in most calls and writes the result back once it is
// known to fit, so a failed append, extension change or normalisation leaves the caller's path as
// it was. RootLength and NamePart do the splitting: the first marks what must not be removed, the
// second where the last component begins. Calls that return a file name, an extension or a
// compacted path cut the text to the buffer through CopyCut instead. Both slash characters count
// as separators throughout.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies `text` into out[size], cut to fit; true when it fitted whole.
bool CopyCut(const std::string& text, LPSTR out, int16_t size) {
  size_t n = text.size();
  bool whole = n < size_t(size);
  // `size` must be at least 1, which callers check. "FILE.TXT" into 8 bytes becomes "FILE.TX" plus
  // the terminator.
  if (!whole) n = size_t(size) - 1;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return whole;
}

// Length of the root of `path`: "C:\" 3, "C:" 2, "\" 1, "\\SERVER\SHARE"
// up to the share's end, 0 for a relative path.
size_t RootLength(const std::string& p) {
  // The network form is tested first, or its first backslash would pass for a root of length 1.
  // "\\SRV\SHARE\ALPHA" gives 11, without the separator after the share.
  if (p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    size_t server = p.find_first_of("\\/", 2);
    if (server == std::string::npos) return p.size();
    size_t share = p.find_first_of("\\/", server + 1);
    return share == std::string::npos ? p.size() : share;
  }
  if (p.size() >= 2 && p[1] == ':') return p.size() >= 3 && IsSeparator(p[2]) ? 3 : 2;
  return !p.empty() && IsSeparator(p[0]) ? 1 : 0;
}

// Start of the last component: after the last separator or colon.
size_t NamePart(const char* path) {
  // A path that ends in a separator gives its full length, so its last component is empty.
  size_t start = 0;
  for (size_t i = 0; path[i] != 0; ++i)
    if (IsSeparator(path[i]) || path[i] == ':') start = i + 1;
  return start;
}

}  // namespace

KOVKRNL7_API int16_t KovKrnlAppendPath(LPSTR path, LPCSTR name, int16_t pathSize) {
  if (path == nullptr || name == nullptr || pathSize < 1) return -1;
  std::string p(path, strnlen(path, size_t(pathSize)));
  while (IsSeparator(name[0])) ++name;
  // Leading separators of `name` are gone by now, so exactly one joins the parts. None follows a
  // colon: "C:" and "A.TXT" give "C:A.TXT", which stays relative to that drive's current
  // directory.
  if (!p.empty() && !IsSeparator(p.back()) && p.back() != ':' && name[0] != 0) p += '\\';
  p += name;
  if (p.size() >= size_t(pathSize)) return -1;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return 0;
}

KOVKRNL7_API int16_t KovKrnlGetFileName(LPCSTR path, LPSTR out, int16_t outSize) {
  if (path == nullptr || out == nullptr || outSize < 1) return -1;
  return CopyCut(path + NamePart(path), out, outSize) ? 0 : 1;
}

KOVKRNL7_API int16_t KovKrnlGetExtension(LPCSTR path, LPSTR out, int16_t outSize) {
  if (path == nullptr || out == nullptr || outSize < 1) return -1;
  // Searches from the name on, so a dot in a directory is ignored. The first dot counts: "A.B.C"
  // gives "B.C".
  const char* dot = std::strchr(path + NamePart(path), '.');
  return CopyCut(dot ? dot + 1 : "", out, outSize) ? 0 : 1;
}

KOVKRNL7_API int16_t KovKrnlStripExtension(LPSTR path) {
  if (path == nullptr) return -1;
  // The extension is what KovKrnlGetExtension gives: after the first dot.
  if (char* dot = std::strchr(path + NamePart(path), '.')) *dot = '\0';
  return 0;
}

KOVKRNL7_API int16_t KovKrnlSetExtension(LPSTR path, LPCSTR extension, int16_t pathSize) {
  if (path == nullptr || extension == nullptr || pathSize < 1) return -1;
  std::string p(path, strnlen(path, size_t(pathSize)));
  size_t name = NamePart(p.c_str());
  size_t dot = p.find('.', name);
  if (dot != std::string::npos) p.resize(dot);
  // An empty extension adds no dot, so the call then only removes the old one.
  if (extension[0] != 0) p.append(".").append(extension);
  if (p.size() >= size_t(pathSize)) return -1;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return 0;
}

KOVKRNL7_API int16_t KovKrnlStripFileName(LPSTR path) {
  if (path == nullptr) return -1;
  std::string p(path);
  size_t root = RootLength(p);
  while (p.size() > root && IsSeparator(p.back())) p.pop_back();
  if (p.size() <= root) return -1;  // a root: nothing above it
  // "C:\DOCS\A.TXT" is cut at 8, after the backslash, then at 7, giving "C:\DOCS"; "C:\A.TXT"
  // stops at the root's 3 and gives "C:\". The text only gets shorter, so no buffer size is
  // needed.
  size_t cut = p.size();
  while (cut > root && !IsSeparator(p[cut - 1])) --cut;
  if (cut == 0) return -1;  // a bare name: no directory to keep
  // Keep the root's own backslash ("C:\"), drop any other.
  while (cut > root && IsSeparator(p[cut - 1])) --cut;
  if (cut < root) cut = root;
  path[cut] = 0;
  return 0;
}

KOVKRNL7_API int16_t KovKrnlNormalizePath(LPSTR path, int16_t pathSize) {
  if (path == nullptr || pathSize < 1) return -1;
  std::string p(path, strnlen(path, size_t(pathSize)));
  for (char& c : p)
    if (c == '/') c = '\\';
  size_t rootLen = RootLength(p);
  std::string out = p.substr(0, rootLen);
  bool unc = rootLen >= 2 && out[0] == '\\' && out[1] == '\\';
  // A server without a share, such as "\\SRV", is refused.
  if (unc && rootLen == p.size() && out.find('\\', 2) == std::string::npos) return -1;
  bool absolute = !out.empty() && out.back() == '\\';
  size_t keep = out.size();  // nothing above this may be removed
  size_t i = rootLen;
  while (i < p.size()) {
    while (i < p.size() && p[i] == '\\') ++i;
    size_t end = p.find('\\', i);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(i, end - i);
    i = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      size_t last = out.rfind('\\');
      bool hasComponent = out.size() > keep;
      if (!hasComponent) {
        if (absolute || unc || rootLen > 0) return -1;  // would climb above the root
        out += out.empty() || out.back() == ':' ? ".." : "\\..";
        // A leading ".." in a relative path has nothing to cancel, so it is kept and protected: in
        // "..\..\A" the second ".." must not remove the first.
        keep = out.size();
        continue;
      }
      // Removes the last component with its separator, but never goes below `keep`: "A\B" becomes
      // "A", while "C:\A" becomes "C:\", where the last backslash belongs to the root.
      out.resize(last == std::string::npos || last < keep ? keep : last);
      continue;
    }
    if (!out.empty() && out.back() != '\\' && out.back() != ':') out += '\\';
    out += part;
  }
  if (out.size() >= size_t(pathSize)) return -1;
  std::memcpy(path, out.c_str(), out.size() + 1);
  return 0;
}

KOVKRNL7_API int16_t KovKrnlGetDirectory(LPCSTR path, LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return -1;
  out[0] = 0;
  if (path == nullptr) return -1;
  std::string dir(path, NamePart(path));
  size_t root = RootLength(dir);
  while (dir.size() > root && IsSeparator(dir.back())) dir.pop_back();
  if (dir.size() >= size_t(outSize)) return -1;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return int16_t(dir.size());
}

KOVKRNL7_API DWORD KovKrnlParseLong(LPCSTR text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + uint64_t(*text - '0');
    // Checked after each digit, so `value` stays small enough for the next multiplication in 64
    // bits. 4294967296 returns 0xFFFFFFFF, and "12AB" stops at the letter and returns 12.
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return DWORD(value);
}

KOVKRNL7_API int16_t KovKrnlCompactPath(LPCSTR path, LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return 0;
  out[0] = 0;
  if (path == nullptr) return 0;
  std::string p(path, strnlen(path, 0x7FFF));
  if (p.size() < size_t(outSize)) {
    CopyCut(p, out, outSize);
    return int16_t(p.size());
  }
  // Root, "...\" and the last components that fit, taken from the end.
  size_t root = RootLength(p);
  std::string head = p.substr(0, root);
  if (!head.empty() && !IsSeparator(head.back())) head += '\\';
  head += "...";
  std::string tail;
  size_t end = p.size();
  // For "C:\ONE\TWO\THREE\FILE.TXT" and size 22, the head "C:\..." takes 6, "\FILE.TXT" makes 15
  // and "\THREE" 21; "\TWO" would make 25, so the loop stops. With size 17 only the file name is
  // kept.
  while (end > root) {
    size_t sep = p.find_last_of("\\/", end - 1);
    size_t start = sep == std::string::npos || sep < root ? root : sep + 1;
    std::string part = "\\" + p.substr(start, end - start);
    if (head.size() + tail.size() + part.size() >= size_t(outSize)) break;
    tail = part + tail;
    if (sep == std::string::npos || sep < root) break;
    end = sep;
  }
  if (tail.empty()) {
    // Not even the last component fits beside the root: the name alone, cut.
    CopyCut(p.substr(NamePart(path)), out, outSize);
    return int16_t(std::strlen(out));
  }
  CopyCut(head + tail, out, outSize);
  return int16_t(std::strlen(out));
}

KOVKRNL7_API LPSTR KovKrnlStrChr(LPCSTR text, WORD ch) {
  if (text == nullptr) return nullptr;
  // Only the low byte of `ch` counts. Zero finds the terminator, so the result then points at the
  // end of the text, not null.
  return const_cast<LPSTR>(std::strchr(text, char(ch & 0xFF)));
}
