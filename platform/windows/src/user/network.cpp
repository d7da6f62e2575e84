// The network calls of USER: the driver's capability query, as far as
// callers ask it, and the session's user name.
#include <cstring>

#include "common/settings.h"
#include "windows.h"

WORD WNetGetCaps(WORD nIndex) {
  switch (nIndex) {
    case WNNC_SPEC_VERSION:
      return 0x0300;
    case WNNC_NET_TYPE:
      return win16::Settings().networkInstalled ? WNNC_NET_MSNET : 0;
    default:
      return 0;
  }
}

UINT WNetGetUser(LPSTR user, UINT* size) {
  if (size == nullptr) return WN_BAD_POINTER;
  if (win16::ShouldFail("WNetGetUser")) return WN_NET_ERROR;
  const std::string& name = win16::Settings().userName;
  if (user == nullptr || *size < name.size() + 1) {
    *size = UINT(name.size() + 1);
    return WN_MORE_DATA;
  }
  std::memcpy(user, name.c_str(), name.size() + 1);
  return WN_SUCCESS;
}
