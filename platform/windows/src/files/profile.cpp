// Profile (INI) files: the Windows 3.1 reading and writing rules.
#include <sys/stat.h>

#include <cstring>

#include "common/settings.h"
#include "files/internal.h"
#include "internal/hooks.h"

namespace win16::files {
namespace {

// Reads and rewrites INI files as lists of text lines, holding nothing in memory between calls. A
// lookup resolves the profile name to a host path, loads the file, finds the section's line range
// and scans it for the key. A write follows the same path, edits the list of lines and then
// replaces the whole file, so comments and unrelated sections survive. The WIN.INI calls are the
// same functions with the file name fixed.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Splits on LF and drops one CR before it, so both line endings are read. A final line break adds
// no empty last line, but blank lines inside the file are kept because the writer puts them back.
std::vector<std::string> Lines(const std::string& data) {
  std::vector<std::string> lines;
  size_t b = 0;
  while (b < data.size()) {
    size_t e = data.find('\n', b);
    if (e == std::string::npos) e = data.size();
    std::string l = data.substr(b, e - b);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
    b = e + 1;
  }
  return lines;
}

// Section name of a header line, or false.
bool Header(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  // Without a closing bracket the rest of the line is the name; text after the bracket is ignored.
  size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// Key and value of an entry line, or false (comment, blank, header).
bool Entry(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return true;
}

std::string HostOfProfile(LPCSTR file) {
  char oem[256];
  // The copy is cut at 255 characters; a null or empty name means WIN.INI.
  lstrcpyn(oem, file && *file ? file : "WIN.INI", sizeof oem);
  AnsiToOem(oem, oem);
  std::string name = oem;
  // Only a bare name goes to the Windows folder; one with a colon or slash is resolved as given.
  if (name.find_first_of(":\\/") == std::string::npos) name = "C:\\WINDOWS\\" + name;
  return DosToHostPath(name);
}

// Lines of the first section named `section`: [begin, end) after its header.
bool FindSection(const std::vector<std::string>& lines, const char* section, size_t* header,
                 size_t* end) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Header(lines[i], &name) || lstrcmpi(name.c_str(), section) != 0) continue;
    *header = i;
    size_t j = i + 1;
    while (j < lines.size() && !Header(lines[j], &name)) ++j;
    *end = j;
    return true;
  }
  return false;
}

// Reads a profile and finds a section in it.
bool LoadSection(LPCSTR file, const char* section, std::vector<std::string>* lines, size_t* header,
                 size_t* end) {
  std::string data, host = HostOfProfile(file);
  // An unreadable file and a missing section look the same to the caller.
  if (host.empty() || !ReadHostFile(host, &data)) return false;
  *lines = Lines(data);
  return FindSection(*lines, section, header, end);
}

bool Lookup(LPCSTR section, LPCSTR key, LPCSTR file, std::string* value) {
  std::vector<std::string> lines;
  size_t h, e;
  if (!LoadSection(file, section, &lines, &h, &e)) return false;
  std::string k, v;
  for (size_t i = h + 1; i < e; ++i)
    if (Entry(lines[i], &k, &v) && lstrcmpi(k.c_str(), key) == 0) {
      // One surrounding pair of double quotes is removed. The length test keeps a lone quote from
      // counting as both ends.
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      *value = v;
      return true;
    }
  return false;
}

// Needs a size of at least 1. "hello" into 4 bytes stores "hel" and returns 3, since the
// terminator is not counted.
int CopyOut(const std::string& s, LPSTR out, int size) {
  int n = int(s.size()) < size - 1 ? int(s.size()) : size - 1;
  memcpy(out, s.data(), size_t(n));
  out[n] = 0;
  return n;
}

// Null passes, so optional arguments can be tested without a check of their own.
bool Unsafe(LPCSTR s) { return s && strpbrk(s, "\r\n"); }

}  // namespace
}  // namespace win16::files

using namespace win16::files;

int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size,
                                   LPCSTR file) {
  if (!out || size <= 0) return 0;
  std::string dflt = def ? def : "";
  if (!section) return CopyOut(dflt, out, size);
  if (!key) {
    std::vector<std::string> lines;
    size_t h, e;
    if (!LoadSection(file, section, &lines, &h, &e)) return CopyOut(dflt, out, size);
    // Each key NUL-terminated, then one more NUL; a list that does not fit
    // is cut and the count is size - 2, as Windows reports it.
    if (size < 2) {
      // With one byte there is room for the terminator only, and size - 2 below would be negative.
      out[0] = 0;
      return 0;
    }
    int pos = 0;
    std::string k, v;
    for (size_t i = h + 1; i < e; ++i) {
      if (!Entry(lines[i], &k, &v)) continue;
      if (pos + int(k.size()) + 1 > size - 1) {
        // With size 8 and keys "abc" and "defg", pos is 4 and room is 2: "de" is copied, bytes 6
        // and 7 become NUL and 6 is returned. Room can fall to 0 or -1 when the earlier keys fill
        // the buffer.
        int room = size - 2 - pos;
        if (room > 0) memcpy(out + pos, k.data(), size_t(room));
        out[size - 2] = 0;
        out[size - 1] = 0;
        return size - 2;
      }
      memcpy(out + pos, k.c_str(), k.size() + 1);
      pos += int(k.size()) + 1;
    }
    // The count includes each key's own NUL but not this closing one.
    out[pos] = 0;
    if (pos == 0 && size > 1) out[1] = 0;
    return pos;
  }
  std::string value;
  // A key with an empty value counts as found, so the default is not used for it.
  if (!Lookup(section, key, file, &value)) value = dflt;
  return CopyOut(value, out, size);
}

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
  std::string value;
  if (!section || !key || !Lookup(section, key, file, &value)) return UINT(def);
  // The value must start with a digit: "12px" gives 12, while "-5" gives the default.
  if (value.empty() || value[0] < '0' || value[0] > '9') return UINT(def);
  uint32_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    n = n * 10 + uint32_t(c - '0');
    // Stopping here also keeps the next multiplication by 10 within 32 bits.
    if (n > 0xFFFFFF) break;  // the result is 16-bit anyway
  }
  return UINT(n);
}

// A null key removes the whole section, a null value removes the key, and otherwise the entry is
// replaced or added.
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return !key && !value;  // a flush: nothing is cached
  if (win16::ShouldFail("WritePrivateProfileString")) return FALSE;
  // A line break or a stray bracket/equals would write other entries.
  if (Unsafe(section) || Unsafe(key) || Unsafe(value) || strchr(section, ']') ||
      (key &&
       (strchr(key, '=') || Trim(key).empty() || Trim(key)[0] == '[' || Trim(key)[0] == ';')))
    return FALSE;
  std::string host = HostOfProfile(file);
  if (host.empty()) return FALSE;
  // A read-only profile stays as it is (the rename would replace it), and
  // so does anything that is no regular file.
  struct stat st;
  bool exists = stat(host.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) return FALSE;
  std::string data;
  // A missing file is treated as empty and gets created. An existing one that cannot be read must
  // stop the call, or the rewrite would lose its contents.
  if (!ReadHostFile(host, &data) && exists) return FALSE;
  std::vector<std::string> lines = Lines(data);
  size_t h, e;
  bool have = FindSection(lines, section, &h, &e);
  std::string k = key ? Trim(key) : "", entry = k + "=" + (value ? Trim(value) : "");
  if (!key) {
    if (!have) return TRUE;
    // Takes the header and everything up to the next header, comments included.
    lines.erase(lines.begin() + long(h), lines.begin() + long(e));
  } else if (have) {
    // Here e stands for "not found".
    size_t found = e;
    std::string ek, ev;
    for (size_t i = h + 1; i < e; ++i)
      if (Entry(lines[i], &ek, &ev) && lstrcmpi(ek.c_str(), k.c_str()) == 0) {
        found = i;
        break;
      }
    if (found < e) {
      if (value)
        lines[found] = entry;
      else
        lines.erase(lines.begin() + long(found));
    } else if (value) {
      // Steps back over trailing blank lines so the new entry joins the others and the gap before
      // the next section stays. It never moves above the line after the header.
      size_t at = e;
      while (at > h + 1 && Trim(lines[at - 1]).empty()) --at;
      lines.insert(lines.begin() + long(at), entry);
    } else {
      // Deleting an absent key succeeds without touching the file.
      return TRUE;
    }
  } else {
    if (!value) return TRUE;
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + Trim(section) + "]");
    lines.push_back(entry);
  }
  std::string out;
  // Every line gets CR LF, so a file with bare LF endings is converted on its first change.
  for (const std::string& l : lines) out += l + "\r\n";
  return WriteHostFileAtomic(host, out) ? TRUE : FALSE;
}

int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, int size) {
  return GetPrivateProfileString(section, key, def, out, size, "WIN.INI");
}

UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def) {
  return GetPrivateProfileInt(section, key, def, "WIN.INI");
}

BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}
