// The network driver's capability query, as far as callers ask it.
#include "common/settings.h"
#include "win16/user.h"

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
