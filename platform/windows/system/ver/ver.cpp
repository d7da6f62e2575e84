// VER.DLL: version resources of module files, read from the files.
#include "win16/ver.h"

#include <cstring>
#include <vector>

#include "win16/module.h"

namespace {

// Fetches the RT_VERSION resource with id 1 from a module file and serves it in two steps, first
// its size, then its bytes. Each call reads the file again, so no state links them, and an empty
// resource counts as none.
bool VersionResource(LPCSTR fileName, std::vector<uint8_t>* data) {
  return win16::ReadModuleFileResource(fileName, RT_VERSION, MAKEINTRESOURCE(1), data) &&
         !data->empty();
}

}  // namespace

VER_API DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle) {
  if (handle) *handle = 0;
  std::vector<uint8_t> data;
  return VersionResource(fileName, &data) ? DWORD(data.size()) : 0;
}

VER_API BOOL GetFileVersionInfo(LPCSTR fileName, DWORD, DWORD size, void* out) {
  if (!out || size == 0) return FALSE;
  std::vector<uint8_t> data;
  if (!VersionResource(fileName, &data)) return FALSE;
  // Copies the smaller size: a 100-byte resource and a 60-byte buffer give the first 60 bytes and
  // TRUE.
  std::memcpy(out, data.data(), size < data.size() ? size : data.size());
  return TRUE;
}

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "GetFileVersionInfoSize", GetFileVersionInfoSize, "dsp")
WIN16_EXPORT(0, "GetFileVersionInfo", GetFileVersionInfo, "isddp")
WIN16_EXPORTS_END
