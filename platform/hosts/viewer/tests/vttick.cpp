// A test display module that animates by the engine's ticks. Opened on a
// file whose first line is "<interval> <one-shot> <value>", it registers
// its display window for ticks; each tick is logged as a "vwrtick" event
// "<value> at <tick count>". Command 1 unregisters, command 2 registers
// again from the same line.
#include <cstdio>
#include <string>

#include "kovvwr7.h"
#include "win16/module.h"
#include "win16/testing.h"

namespace {

VWRTICKINFO g_ask{};

void Register(HWND w) {
  VWRTICKINFO t = g_ask;
  t.window = w;
  t.task = GetCurrentTask();
  LRESULT ok = SendMessage(w, VWRM_TICKREGISTER, 0, LPARAM(&t));
  win16::testing::LogEvent("vwrtick", "register " + std::to_string(ok));
}

void Open(HWND w, ATOM pathAtom) {
  char path[160] = {};
  GlobalGetAtomName(pathAtom, path, sizeof path);
  VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
  OFSTRUCT of{};
  char line[64] = {};
  HFILE f = r ? VWRFILEOPEN(&r->viox, path, &of, OF_READ) : HFILE_ERROR;
  if (f != HFILE_ERROR) {
    VWRFILEREAD(&r->viox, f, line, sizeof line - 1);
    VWRFILECLOSE(&r->viox, f);
  }
  unsigned interval = 0, oneShot = 0, value = 0;
  std::sscanf(line, "%u %u %u", &interval, &oneShot, &value);
  g_ask = VWRTICKINFO{};
  g_ask.size = sizeof g_ask;
  g_ask.interval = interval;
  g_ask.oneShot = WORD(oneShot);
  g_ask.value = value;
  Register(w);
}

LRESULT VwrDspClsProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case VWRM_OPENFILE:
      Open(w, ATOM(wp));
      return 1;
    case VWRM_TICK:
      win16::testing::LogEvent("vwrtick",
                               std::to_string(DWORD(lp)) + " at " + std::to_string(GetTickCount()));
      return 0;
    case WM_COMMAND:
      if (wp == 1) {
        VWRTICKINFO t = g_ask;
        t.window = w;
        t.task = GetCurrentTask();
        SendMessage(w, VWRM_TICKUNREGISTER, 0, LPARAM(&t));
      }
      if (wp == 2) Register(w);
      return 1;
  }
  return DefWindowProc(w, msg, wp, lp);
}

}  // namespace

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "VwrDspClsProc", VwrDspClsProc, "qwwwq")
WIN16_EXPORTS_END
