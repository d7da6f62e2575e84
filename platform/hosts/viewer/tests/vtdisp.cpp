// A test display module: logs what the engine tells it as "vwrdisplay"
// events ("<NAME> <what>") and draws the first line of the file it was
// opened on, read through the engine's file services.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kovvwr7.h"
#include "win16/module.h"
#include "win16/testing.h"

namespace {

std::map<HWND, std::string>& Texts() {
  static std::map<HWND, std::string> texts;
  return texts;
}

void Log(const std::string& what) {
  win16::testing::LogEvent("vwrdisplay", std::string(VT_NAME) + " " + what);
}

std::string Hex(DWORD v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", unsigned(v));
  return b;
}

void Open(HWND w, ATOM pathAtom) {
  char path[160] = {};
  GlobalGetAtomName(pathAtom, path, sizeof path);
  VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
  std::string text;
  OFSTRUCT of{};
  HFILE f = r ? VWRFILEOPEN(&r->viox, path, &of, OF_READ) : HFILE_ERROR;
  if (f != HFILE_ERROR) {
    char buffer[256];
    WORD n = VWRFILEREAD(&r->viox, f, buffer, sizeof buffer);
    if (n != 0xFFFF) text.assign(buffer, n);
    VWRFILECLOSE(&r->viox, f);
  }
  Texts()[w] = text.substr(0, text.find_first_of("\r\n"));
  Log("open " + std::string(path) + " size=" + std::to_string(r ? r->size : 0) +
      " text=" + Texts()[w]);
  InvalidateRect(w, nullptr, TRUE);
}

LRESULT VwrDspClsProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case VWRM_OPENFILE:
      Open(w, ATOM(wp));
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      const std::string& text = Texts()[w];
      TextOut(dc, 4, 4, text.c_str(), int(text.size()));
      EndPaint(w, &ps);
      return 0;
    }
    case VWRM_UNLOAD:
      Texts().erase(w);
      Log("unload");
      return 0;
    case VWRM_SETSTYLE:
      Log("setstyle " + Hex(DWORD(lp)));
      return 0;
    case VWRM_SETFONT:
      Log("setfont");
      return 0;
    case VWRM_FONTCAPS:
      return VT_FONTCAPS;
    case VWRM_BEFOREFONTDIALOG:
      Log("beforefontdialog");
      return 0;
    case WM_COMMAND:
      Log("command " + std::to_string(wp));
      return 0;
    case WM_KEYDOWN:
      Log("keydown " + std::to_string(wp));
      return 0;
    case WM_DESTROY:
      Log("destroy");
      return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

int16_t WEP(int16_t) {
  Log("wep");
  return 1;
}

}  // namespace

WIN16_EXPORTS_BEGIN
WIN16_EXPORT(1, "VwrDspClsProc", VwrDspClsProc, "qwwwq")
WIN16_EXPORT(0, "WEP", WEP, "ii")
WIN16_EXPORTS_END
