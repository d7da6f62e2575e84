// The owner record, read from the owner library's file as an installer
// stamped it there.
#include <algorithm>
#include <cstring>
#include <string>

#include "kovutil7.h"

namespace {

// 64 MiB, a bound on the memory one call can take.
constexpr DWORD kMaxFile = 64u << 20;

// The whole file (at most kMaxFile bytes); false when it cannot be read.
bool ReadWhole(LPCSTR path, std::string* data) {
  // Sharing is left open so the file can be read while others have it open.
  HFILE f = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (f == HFILE_ERROR) return false;
  // Seeking to the end yields the length; the file must then be rewound before reading.
  LONG length = _llseek(f, 0, 2);
  bool ok = length >= 0 && DWORD(length) <= kMaxFile && _llseek(f, 0, 0) == 0;
  if (ok) {
    data->resize(size_t(length));
    size_t at = 0;
    while (ok && at < data->size()) {
      // A 70000-byte file is read as 32768, 32768 and 4464 bytes. A short or failed read ends the
      // loop with false.
      UINT piece = UINT(std::min<size_t>(data->size() - at, 0x8000));
      UINT got = _lread(f, data->data() + at, piece);
      ok = got == piece;
      at += piece;
    }
  }
  _lclose(f);
  return ok;
}

// N comes from the array itself, so each field is cut at its own last byte.
template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = 0;
}

}  // namespace

// On failure the caller's record is left all zero, unless the pointer itself is null.
KOVUTIL7_API int16_t KovUtilReadOwnerInfo(LPCSTR moduleFile, KOVOWNERINFO* info) {
  if (info == nullptr) return 0;
  std::memset(info, 0, sizeof(*info));
  std::string data;
  if (moduleFile == nullptr || !ReadWhole(moduleFile, &data)) return 0;
  const char tag[] = KOVOWNERINFO_TAG;
  const size_t tagSize = sizeof(tag) - 1;
  for (size_t at = data.find(tag, 0, tagSize); at != std::string::npos;
       at = data.find(tag, at + 1, tagSize)) {
    // Later matches would have even fewer bytes left, so the search ends here.
    if (data.size() - at < sizeof(KOVOWNERSTAMP)) break;
    KOVOWNERINFO found;
    // Copied out because the record can start at any byte of the file.
    std::memcpy(&found, data.data() + at + tagSize, sizeof(found));
    // A tag without the right size word is taken for chance bytes, and the search resumes one byte
    // further on.
    if (found.size != sizeof(KOVOWNERINFO)) continue;
    Terminate(found.product);
    Terminate(found.userName);
    Terminate(found.companyName);
    Terminate(found.serialNumber);
    *info = found;
    return 1;
  }
  return 0;
}
