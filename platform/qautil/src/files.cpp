// File checks and removal, and the queue file conversion.
#include <cstdio>
#include <cstring>
#include <string>

#include "qautil.h"
#include "win16/faults.h"

namespace {

std::string Oem(LPCSTR path) {
  std::string oem(strnlen(path, 260), '\0');
  AnsiToOemBuff(path, oem.data(), UINT(oem.size()));
  return oem;
}

constexpr int kReadOnly = 0x01, kDirectory = 0x10;

}  // namespace

QAUTIL_API int16_t QAutilFileAccess(LPCSTR path, WORD mode) {
  if (!path || !path[0]) return -1;
  int attributes = DosGetFileAttributes(Oem(path).c_str());
  if (attributes < 0 || (attributes & kDirectory)) return -1;
  if ((mode & 2) && (attributes & kReadOnly)) return -1;
  return 0;
}

QAUTIL_API int16_t QAutilFileRemove(LPCSTR path) {
  if (!path || !path[0] || win16::ShouldFail("QAutilFileRemove")) return -1;
  return DosDeleteFile(Oem(path).c_str()) == 0 ? 0 : -1;
}

QAUTIL_API int16_t QAutilConvertDatabase(LPCSTR path) {
  int16_t result = -1;
  if (path) {
    // The store is found at run time: this library does not import it.
    HMODULE store = GetModuleHandle("QDQ.DLL");
    using Update = int16_t (*)(LPCSTR);
    auto update = store ? reinterpret_cast<Update>(reinterpret_cast<void (*)()>(
                              GetProcAddress(store, "QDQUPDATEHEADERFORMAT")))
                        : nullptr;
    if (update) result = update(path);
  }
  char line[300];
  snprintf(line, sizeof line, "QAutilConvertDatabase %s %d", path ? path : "", int(result));
  OutputDebugString(line);
  return result;
}
