// The library's start and end, display window creation, the broadcast and
// the communication window's procedure.
#include "engine.h"

namespace vwr {

// A class that is already known for this instance is left as it is, so a repeated call does not
// fail on a duplicate.
bool RegisterClasses(HINSTANCE instance) {
  WNDCLASS wc{};
  if (!GetClassInfo(instance, VWR_DISPLAY_CLASS, &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = VWRDSPWNDPROC;
    wc.cbWndExtra = 30;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour is passed as its index plus one, so that index 0 is not taken for a null
    // brush.
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = VWR_DISPLAY_CLASS;
    if (!RegisterClass(&wc)) return false;
  }
  if (!GetClassInfo(instance, VWR_PARSER_CLASS, &wc)) {
    // The structure may still hold the display class's cursor and brush, which this class does not
    // set.
    wc = WNDCLASS{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = VWRPRSWNDPROC;
    wc.cbWndExtra = 30;
    wc.hInstance = instance;
    wc.lpszClassName = VWR_PARSER_CLASS;
    if (!RegisterClass(&wc)) return false;
  }
  return true;
}

}  // namespace vwr

using namespace vwr;

// The engine is reset first, because RegisterClasses and Report come after it and the instance
// must be in place. Returning 0 makes the load fail; the two libraries below are optional and do
// not affect the result.
extern "C" int LibMain(HINSTANCE instance, WORD, WORD, LPSTR) {
  E() = Engine{};
  E().instance = instance;
  if (!RegisterClasses(instance)) {
    Report(0, kErrRegister, 1, 1);
    return 0;
  }
  ClearDefaultFonts();
  ErrorModeScope mode(0x8001);
  HINSTANCE storage = LoadLibrary("STORAGE.DLL");
  // In 16-bit Windows a LoadLibrary result below 32 is an error code. Only real handles are
  // stored, which lets WEP test for nonzero before freeing.
  if (storage >= 32) {
    E().storageLibrary = storage;
    E().stgOpenStorage = GetProcAddress(storage, "StgOpenStorage");
  }
  HINSTANCE compobj = LoadLibrary("COMPOBJ.DLL");
  if (compobj >= 32) {
    E().compobjLibrary = compobj;
    FARPROC init = GetProcAddress(compobj, "CoInitialize");
    FARPROC uninit = GetProcAddress(compobj, "CoUninitialize");
    FARPROC malloc = GetProcAddress(compobj, "CoGetMalloc");
    // The three entry points are stored together or not at all, so finding one set means the
    // others are too.
    if (init && uninit && malloc) {
      E().coInitialize = init;
      E().coUninitialize = uninit;
      E().coGetMalloc = malloc;
    }
  }
  return 1;
}

extern "C" int16_t WEP(int16_t exitCode) {
  // Windows passes 1 when the whole system is exiting; the libraries are then left alone.
  if (exitCode != 1) {
    if (E().storageLibrary) FreeLibrary(E().storageLibrary);
    if (E().compobjLibrary) FreeLibrary(E().compobjLibrary);
    E().storageLibrary = E().compobjLibrary = 0;
    E().stgOpenStorage = nullptr;
    E().coInitialize = E().coUninitialize = E().coGetMalloc = nullptr;
  }
  return 1;
}

KOVVWR7_API WORD VWRINIT(WORD flag) {
  if (flag)
    ++E().hostStarts;
  else
    --E().hostStarts;
  return 0;
}

// The new handle is written only on success, and display may be null if the caller does not need
// it.
KOVVWR7_API WORD VWRCREATE(HWND parent, HWND* display, WORD id, int16_t x, int16_t y, int16_t width,
                           int16_t height) {
  if (!IsWindow(parent)) return Report(0, kErrBadParent, 1, 2);
  // For a child window the menu argument carries the control's id.
  HWND w = CreateWindow(VWR_DISPLAY_CLASS, "",
                        WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_GROUP | WS_TABSTOP, x,
                        y, width, height, parent, HMENU(id), E().instance, nullptr);
  if (!w) return Report(parent, kErrCreateWindow, 2, 2);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  if (display) *display = w;
  return 0;
}

// With a null proc, installs our procedure and returns the one it replaced, or 0 if ours was
// already there. Passing that returned procedure in a later call puts it back.
KOVVWR7_API LPARAM VWRSUBCLASSOLDVWR(HWND window, WNDPROC proc) {
  if (proc) {
    SetWindowLong(window, GWL_WNDPROC, LPARAM(proc));
    return LPARAM(proc);
  }
  auto current = reinterpret_cast<WNDPROC>(GetWindowLong(window, GWL_WNDPROC));
  if (current == VWRDSPWNDPROC) return 0;
  SetWindowLong(window, GWL_WNDPROC, LPARAM(&VWRDSPWNDPROC));
  return LPARAM(current);
}

namespace {
struct Broadcast {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
}  // namespace

KOVVWR7_API BOOL VWRCHILDENUMPROC(HWND child, LPARAM data) {
  const auto* b = reinterpret_cast<const Broadcast*>(data);
  char name[64] = {};
  GetClassName(child, name, sizeof name);
  if (lstrcmpi(name, VWR_DISPLAY_CLASS) == 0 || lstrcmpi(name, VWR_DISPLAY_CLASS_OLD) == 0)
    SendMessage(child, b->msg, b->wp, b->lp);
  // TRUE keeps the enumeration going, whether or not this child matched.
  return TRUE;
}

KOVVWR7_API WORD VWRBROADCASTMSG(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  // May live on the stack, because EnumChildWindows and SendMessage both finish before this
  // function returns.
  Broadcast b{msg, wp, lp};
  EnumChildWindows(window, VWRCHILDENUMPROC, LPARAM(&b));
  return 0;
}

KOVVWR7_API LRESULT VWRCOMMWNDPROC(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      E().commWindow = w;  // the one the last display window tells to close
      break;
    case VWRM_FREEMODULES:
      // The low and high words each carry one module handle, and a zero word means there is none.
      if (LOWORD(DWORD(lp))) FreeLibrary(HINSTANCE(LOWORD(DWORD(lp))));
      if (HIWORD(DWORD(lp))) FreeLibrary(HINSTANCE(HIWORD(DWORD(lp))));
      return 0;
    case VWRM_CLOSECOMM:
      FreeTables();
      // A communication window created later may have replaced this one in the engine, and its
      // handle must stay.
      if (E().commWindow == w) E().commWindow = 0;
      DestroyWindow(w);
      return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}
