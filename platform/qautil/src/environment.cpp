// Environment expansion and the network form of a drive path.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "qautil.h"

namespace {

// The value of `name` in the session environment block; empty when unset.
std::string_view EnvironmentValue(std::string_view name) {
  const char* p = GetDOSEnvironment();
  if (!p || name.empty()) return {};
  while (*p) {
    std::string_view entry(p);
    size_t eq = entry.find('=');
    if (eq == name.size()) {
      bool same = true;
      for (size_t i = 0; i < eq && same; ++i)
        same = toupper(uint8_t(entry[i])) == toupper(uint8_t(name[i]));
      if (same) return entry.substr(eq + 1);
    }
    p += entry.size() + 1;
  }
  return {};
}

// Copies `s` with its NUL into out[size]; false (out untouched) when it
// does not fit.
bool CopyFitting(std::string_view s, LPSTR out, int16_t size) {
  if (!out || size <= 0 || s.size() + 1 > size_t(size)) return false;
  memmove(out, s.data(), s.size());
  out[s.size()] = '\0';
  return true;
}

}  // namespace

QAUTIL_API int16_t QAutilExpandEnvironment(LPSTR text, int16_t size) {
  if (!text || size <= 0) return -1;
  std::string_view in(text, strnlen(text, size_t(size)));
  if (in.size() == size_t(size)) return -1;  // not terminated inside the buffer
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    size_t close = in.find('%', i + 1);
    if (close == std::string_view::npos) {
      out += in.substr(i);
      break;
    }
    if (close == i + 1)
      out += '%';
    else
      out += EnvironmentValue(in.substr(i + 1, close - i - 1));
    i = close;
  }
  return CopyFitting(out, text, size) ? int16_t(out.size()) : int16_t(-1);
}

QAUTIL_API int16_t QAutilPathToUnc(LPCSTR path, LPSTR out, int16_t size) {
  if (!path) return 0;
  std::string in(path);
  char mapped[261];
  bool hasDrive = in.size() >= 2 && in[1] == ':' && isalpha(uint8_t(in[0]));
  if (hasDrive && DosMapSharePath(in.c_str(), mapped, sizeof mapped) > 0) in = mapped;
  return CopyFitting(in, out, size) ? int16_t(in.size()) : int16_t(0);
}
