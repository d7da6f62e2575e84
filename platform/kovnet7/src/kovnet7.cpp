// KOVNET7 stand-in: start count and path conversion over the share table.
#include "kovnet7.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "win16/faults.h"
#include "win16/module.h"

namespace {
// Counts the library's users, keeps the data directory of the latest start, and turns network
// paths and raw addresses into text. Startup and shutdown share the two variables here; path
// conversion and address formatting use neither, so they also work before any start. Both path
// converters ask DosMapSharePath and differ in what they return for a path that is not mapped: 0
// from one, the copied length from the other.
int16_t g_users = 0;
std::string g_dataDirectory;
}  // namespace

KOVNET7_API int16_t KovNetStartup(WORD, WORD, WORD, WORD, WORD, LPCSTR dataDirectory) {
  // Tested before anything changes, so a failed start leaves the count and directory alone and
  // needs no matching shutdown.
  if (win16::ShouldFail("KovNetStartup")) return 1;
  ++g_users;
  // At most 260 characters are read and copied, so the caller's text need not outlive the call.
  g_dataDirectory = dataDirectory ? std::string(dataDirectory, strnlen(dataDirectory, 260)) : "";
  return 0;
}

KOVNET7_API int16_t KovNetShutdown(WORD) {
  if (g_users == 0) return -1;
  // With two users the first shutdown leaves the directory in place; the second clears it.
  if (--g_users == 0) g_dataDirectory.clear();
  return 0;
}

KOVNET7_API int16_t KovNetStartupCount() { return g_users; }

KOVNET7_API void KovNetGetDataDirectory(LPSTR out, int16_t size) {
  if (out && size > 0) lstrcpyn(out, g_dataDirectory.c_str(), size);
}

KOVNET7_API int16_t KovNetUncToDrivePath(WORD, LPCSTR path, LPSTR out, int16_t size) {
  if (!path || !out || size <= 0) return 0;
  char mapped[261];
  bool network = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  int length = network ? DosMapSharePath(path, mapped, sizeof mapped) : 0;
  // Strictly less, to leave room for the NUL: a 10-character result needs a size of 11.
  if (length > 0 && length < size) {
    memcpy(out, mapped, size_t(length) + 1);
    return int16_t(length);
  }
  if (out != path) {
    size_t n = strlen(path);
    // A positive length here means the share was mapped but did not fit. The buffer then gets ""
    // and not the network path, which would look like an unmapped one.
    if (length == 0 && n < size_t(size))
      memcpy(out, path, n + 1);
    else
      out[0] = '\0';
  }
  return 0;
}

KOVNET7_API int16_t KovNetMapPathForAccess(WORD, LPCSTR path, LPSTR out, int16_t size) {
  if (!path || !out || size <= 0) return 0;
  char mapped[261];
  bool network = (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
  int length = network ? DosMapSharePath(path, mapped, sizeof mapped) : 0;
  const char* result = length > 0 ? mapped : path;
  // The cap keeps the length within int16_t. A path that reaches it is refused below, since size
  // cannot exceed 32767.
  size_t n = length > 0 ? size_t(length) : strnlen(path, 32767);
  if (n >= size_t(size)) {
    if (out != path) out[0] = '\0';
    return 0;
  }
  // The source may be the output buffer itself, which memmove allows.
  memmove(out, result, n + 1);
  return int16_t(n);
}

KOVNET7_API int16_t KovNetFormatAddress(WORD, const BYTE* address, WORD, LPSTR out, WORD size,
                                        BOOL reverse) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!address) return 0;
  char network[9], node[13];
  snprintf(network, sizeof network, "%02X%02X%02X%02X", address[0], address[1], address[2],
           address[3]);
  snprintf(node, sizeof node, "%02X%02X%02X%02X%02X%02X", address[4], address[5], address[6],
           address[7], address[8], address[9]);
  std::string text =
      reverse ? std::string(node) + ":" + network : std::string(network) + ":" + node;
  // The text is always 8 + 1 + 12 = 21 characters, so 22 is the smallest size accepted.
  if (text.size() >= size) return 0;
  memcpy(out, text.c_str(), text.size() + 1);
  return int16_t(text.size());
}

// In each signature string the first letter is for the result and the others follow the parameters
// in order, so a change to a parameter list must be made here too.
WIN16_EXPORTS_BEGIN
WIN16_EXPORT(0, "KovNetStartup", KovNetStartup, "iwwwwws")
WIN16_EXPORT(0, "KovNetShutdown", KovNetShutdown, "iw")
WIN16_EXPORT(0, "KovNetStartupCount", KovNetStartupCount, "i")
WIN16_EXPORT(0, "KovNetGetDataDirectory", KovNetGetDataDirectory, "vpi")
WIN16_EXPORT(0, "KovNetUncToDrivePath", KovNetUncToDrivePath, "iwspi")
WIN16_EXPORT(0, "KovNetMapPathForAccess", KovNetMapPathForAccess, "iwspi")
WIN16_EXPORT(0, "KovNetFormatAddress", KovNetFormatAddress, "iwpwpwi")
WIN16_EXPORT(0, "KovNetSelectObjects", KovNetSelectObjects, "ip")
WIN16_EXPORT(0, "KovNetCacheBegin", KovNetCacheBegin, "ip")
WIN16_EXPORT(0, "KovNetCacheEnd", KovNetCacheEnd, "ip")
WIN16_EXPORT(0, "KovNetCacheBitmapHeight", KovNetCacheBitmapHeight, "ip")
WIN16_EXPORT(0, "KovNetObjectItemCallback", KovNetObjectItemCallback, "iwipi")
WIN16_EXPORT(0, "KovNetDrawObjectItem", KovNetDrawObjectItem, "iwppw")
WIN16_EXPORT(0, "KovNetPathToServerPath", KovNetPathToServerPath, "iwspi")
WIN16_EXPORTS_END
