// A test display module: logs what the engine tells it as "vwrdisplay"
// events ("<NAME> <what>") and draws the first line of the file it was
// opened on, read through the engine's file services. It answers
// VWRM_GETCAPS with VT_CAPS; built with VT_TABLE it is a table module that
// answers the table requests of the scan library's dialogs.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "kovvwr7.h"
#ifdef VT_TABLE
#include "qefscal7.h"
#endif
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

#ifndef VT_CAPS
#define VT_CAPS 0
#endif

// The engine's commands to the module, logged by name.
struct Named {
  UINT message;
  const char* name;
} const kCommands[] = {
    {VWRM_COPY, "copy"},
    {VWRM_FIND, "find"},
    {VWRM_FINDNEXT, "findnext"},
    {VWRM_FINDPREV, "findprev"},
    {VWRM_GOTO, "goto"},
    {VWRM_MODULECOMMAND, "modulecommand"},
    {VWRM_IMAGETOFRAME, "imagetoframe"},
    {VWRM_FRAMETOIMAGE, "frametoimage"},
    {VWRM_TABLEOPTIONS, "tableoptions"},
};

#ifdef VT_TABLE
// One table of three fields, its field list set, unsorted.
QSTABLEINFO g_table = {46, {}, "NAME,SIZE,DATE", 0, 3, {}, QSTI_FIELDSSET, 0};
DWORD g_sortKey = VWRSORT_NONE;

bool Table(UINT msg, WPARAM wp, LPARAM lp, LRESULT* answer) {
  char text[300] = {};
  switch (msg) {
    case VWRM_GETTABLEINFO:
      *answer = LRESULT(&g_table);
      return true;
    case VWRM_GETSORT:
      *answer = LRESULT(g_sortKey);
      return true;
    case VWRM_SETSORT:
      g_sortKey = DWORD(lp);
      Log("setsort " + Hex(g_sortKey));
      return true;
    case VWRM_SETFIELDS:
      GlobalGetAtomName(ATOM(wp), text, sizeof text);
      GlobalDeleteAtom(ATOM(wp));
      Log(std::string("setfields ") + text);
      return true;
    case VWRM_QUERYBEGIN: {
      auto* r = reinterpret_cast<VWRQUERYREQUEST*>(lp);
      std::strcpy(r->text, "SIZE>10");
      Log("querybegin");
      return true;
    }
    case VWRM_QUERYAPPLY: {
      auto* r = reinterpret_cast<const VWRQUERYREQUEST*>(lp);
      std::string block = r->block ? std::string(static_cast<const char*>(r->block)) : "none";
      Log(std::string("queryapply ") + r->text + " block=" + block +
          " size=" + std::to_string(r->size));
      // The block's handle, so a test can see that the engine freed it.
      Log("queryblock " + std::to_string(r->block ? GlobalPtrHandle(r->block) : 0));
      return true;
    }
  }
  return false;
}
#endif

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
  for (const Named& c : kCommands)
    if (c.message == msg) {
      Log(c.name);
      return 0;
    }
#ifdef VT_TABLE
  LRESULT answer = 0;
  if (Table(msg, wp, lp, &answer)) return answer;
#endif
  switch (msg) {
    case VWRM_GETCAPS:
      return VT_CAPS;
    case VWRM_CUSTOMIZE:
      Log("customize " + std::to_string(wp));
      return 0;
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
#ifdef VT_TABLE
      if (wp == VWRCMD_TABLEOPTIONS) return 1;  // a table runs its own options
#endif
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
