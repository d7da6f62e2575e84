// Library start and the resource check.
#include "qautil.h"
#include "win16/faults.h"

namespace {
int16_t g_users = 0;
}

QAUTIL_API BOOL QAutilInit(HINSTANCE) {
  if (win16::ShouldFail("QAutilInit")) return FALSE;
  // Reached only when the start succeeds, so a failed QAutilInit needs no matching QAutilDone.
  ++g_users;
  return TRUE;
}

QAUTIL_API void QAutilDone() {
  // A surplus call leaves the count at zero.
  if (g_users > 0) --g_users;
}

QAUTIL_API int16_t QAutilInitCount() { return g_users; }

QAUTIL_API int16_t QAutilCheckResources(HWND, WORD, WORD, WORD, WORD) {
  return win16::ShouldFail("QAutilCheckResources") ? 1 : 0;
}
