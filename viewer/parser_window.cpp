// The parser window: a hidden child of each display window whose messages
// go to the parser module.
#include "engine.h"

using namespace vwr;

KOVVWR7_API LRESULT VWRPRSWNDPROC(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  HWND display = GetParent(w);
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
      return 0;
    case VWRM_ERROR:
      // Codes without the high bit are dropped silently.
      if (wp & 0x8000) {
        ATOM text = GlobalAddAtom(LoadText(kStrCannotDisplay));
        // Once posted, the atom is left to the display window; it is deleted here only if the post
        // cannot be made.
        if (!IsWindow(display) || !PostMessage(display, VWRM_SHOWMESSAGE, text, 0))
          GlobalDeleteAtom(text);
      }
      return 0;
    case VWRM_UNLOAD: {
      // Unload reaches the parser even while VWRW_MESSAGE is set, which blocks the general path
      // below.
      if (!IsWindow(display) || !GetWindowWord(display, VWRW_PARSERLOADED)) return 0;
      VwrFILEINFO* r = Record(display);
      WNDPROC proc = r ? LinksOf(r).parserProc : nullptr;
      return proc ? proc(w, msg, wp, lp) : 0;
    }
  }
  if (!IsWindow(display)) {
    SendMessage(w, VWRM_ERROR, kErrBadWindow, 0);
    return DefWindowProc(w, msg, wp, lp);
  }
  if (GetWindowWord(display, VWRW_PARSERLOADED) && !GetWindowWord(display, VWRW_MESSAGE)) {
    VwrFILEINFO* r = Record(display);
    if (!r) {
      PostMessage(w, VWRM_ERROR, kErrNoRecord, 0);
      return 0;
    }
    // With no parser procedure, control falls through to the default handling.
    if (WNDPROC proc = LinksOf(r).parserProc) return proc(w, msg, wp, lp);
  }
  return DefWindowProc(w, msg, wp, lp);
}
