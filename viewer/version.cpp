// The version handshake between a caller, the engine and the in-house
// libraries it uses.
#include "engine.h"
#include "kovgui7.h"
#include "kovutil7.h"

using namespace vwr;

KOVVWR7_API int16_t KOVVWRCHECKVERSION(const KOVVERSIONRECORD* caller, KOVVERSIONPROC callback) {
  KOVVERSIONRECORD own{};
  own.majorVersion = 7;
  own.minorVersion = 0;
  own.build = VWR_BUILD;
  KovGuiCheckVersion(&own, callback);
  KovKrnlCheckVersion(&own, callback);
  KovUtilCheckVersion(&own, callback);
  // Compared as numbers, not as "%2u.%2u.0.%2u" texts, so that build 100
  // is newer than 52.
  return KovCompareVersions(caller, own.majorVersion, own.minorVersion, own.build, E().instance,
                            callback);
}

KOVVWR7_API int16_t CHECKVERSION(const KOVVERSIONRECORD* caller, KOVVERSIONPROC callback) {
  return KOVVWRCHECKVERSION(caller, callback);
}

namespace vwr {
WORD BuildNumber() { return VWR_BUILD; }
}  // namespace vwr
