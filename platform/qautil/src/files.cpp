// File checks, removal and opening with a sharing mode, and the queue
// file conversion.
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
constexpr WORD kAccessBits = 0x0003, kShareBits = 0x0070, kWritePermission = 0x0080;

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

// The runtime's open flags over the session's file calls, which keep the
// sharing rules.
QAUTIL_API HFILE QAutilFileOpenShared(LPCSTR path, WORD mode, WORD share, WORD permission) {
  WORD access = mode & kAccessBits;
  if (path == nullptr || !path[0] || access > OF_READWRITE || (share & ~kShareBits))
    return HFILE_ERROR;
  int style = access | share;
  bool create = mode & QAO_CREAT, exclusive = create && (mode & QAO_EXCL);
  bool exists = !exclusive && DosGetFileAttributes(Oem(path).c_str()) >= 0;
  HFILE file = HFILE_ERROR;
  bool made = false;
  if (exclusive) {
    // Made atomically only when the name is free; then opened again under
    // the caller's access and sharing mode.
    HFILE created = DosCreateNewFile(Oem(path).c_str());
    if (created == HFILE_ERROR) return HFILE_ERROR;
    _lclose(created);
    made = true;
    file = _lopen(path, style);
    if (file == HFILE_ERROR) DosDeleteFile(Oem(path).c_str());
  } else if (!exists && create) {
    OFSTRUCT of;
    file = OpenFile(path, &of, UINT(OF_CREATE | style));
    made = file != HFILE_ERROR;
  } else {
    // No search along the path, as the runtime's open does.
    file = _lopen(path, style);
    // A file that could not be cut is not handed out as if it had been.
    if (file != HFILE_ERROR && (mode & QAO_TRUNC) && access != OF_READ &&
        _lwrite(file, "", 0) != 0) {
      _lclose(file);
      return HFILE_ERROR;
    }
  }
  if (file == HFILE_ERROR) return HFILE_ERROR;
  // The file stays writable through this handle; only later opens see it
  // read-only.
  if (made && !(permission & kWritePermission))
    DosSetFileAttributes(Oem(path).c_str(), _A_RDONLY | _A_ARCH);
  if (mode & QAO_APPEND) _llseek(file, 0, 2);
  return file;
}
