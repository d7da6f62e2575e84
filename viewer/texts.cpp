// The engine's texts: one shared buffer for string-table texts, and the
// reports of coded errors through the error service.
#include "engine.h"
#include "kovutil7.h"

namespace vwr {

Engine& E() {
  static Engine engine;
  return engine;
}

const char* LoadText(UINT id) {
  char* buffer = E().text;
  if (LoadString(E().instance, id, buffer, sizeof E().text) <= 0) buffer[0] = 0;
  return buffer;
}

std::string Text(UINT id) { return LoadText(id); }

WORD Report(HWND owner, WORD code, WORD place, WORD unit, LPCSTR a, LPCSTR b, LPCSTR c) {
  KovUtilReportError(E().instance, IsWindow(owner) ? owner : HWND(0), code, place, unit, 0, 0, -1,
                     a, b, c);
  return code;
}

Hourglass::Hourglass() : old(SetCursor(LoadCursor(0, IDC_WAIT))) {}
Hourglass::~Hourglass() { SetCursor(old); }

}  // namespace vwr
