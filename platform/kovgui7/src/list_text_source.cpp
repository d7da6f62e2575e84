// Type-ahead for owner-drawn lists without strings: the list reads each
// item's text through its owner's callback.
#include <map>

#include "internal.h"

namespace kovgui {
namespace {

// Subclasses a list and, on a typed character, steps through the items after the caret until the
// text from the owner's callback begins with it. The hit is selected by list messages and reported
// to the parent as LBN_SELCHANGE. g_sources holds each list's old procedure and callback until
// WM_NCDESTROY.
struct Source {
  WNDPROC old;
  KOVTEXTSOURCEPROC proc;
};

std::map<HWND, Source> g_sources;

bool StartsWith(HWND list, KOVTEXTSOURCEPROC proc, LRESULT index, char c) {
  char text[256] = "";
  proc(list, int16_t(index), text, sizeof text);
  char a[2] = {text[0], 0}, b[2] = {c, 0};
  AnsiUpper(a);
  AnsiUpper(b);
  return a[0] && a[0] == b[0];
}

LRESULT SourceProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = g_sources.find(list);
  if (it == g_sources.end()) return DefWindowProc(list, message, wParam, lParam);
  // A copy, as the entry may be erased on the next line while the old procedure is still to be
  // called.
  Source s = it->second;
  if (message == WM_NCDESTROY) g_sources.erase(it);
  if (message == WM_CHAR && wParam > ' ' && s.proc) {
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    for (LRESULT n = 1; n <= count; ++n) {
      // Wraps round and tries the caret item last: with 4 items and the caret on 2 the order is 3,
      // 0, 1, 2. An empty list never enters the loop, so count is not 0 here.
      LRESULT i = ((caret < 0 ? -1 : caret) + n) % count;
      if (!StartsWith(list, s.proc, i, char(wParam))) continue;
      if (GetWindowLong(list, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) {
        SendMessage(list, LB_SETSEL, 0, -1);
        SendMessage(list, LB_SETSEL, 1, i);
        SendMessage(list, LB_SETCARETINDEX, WPARAM(i), 0);
      } else {
        SendMessage(list, LB_SETCURSEL, WPARAM(i), 0);
      }
      // A selection made by message brings no notification from the list itself.
      SendMessage(GetParent(list), WM_COMMAND, WPARAM(GetDlgCtrlID(list)),
                  MAKELPARAM(WORD(list), LBN_SELCHANGE));
      return 0;
    }
    return 0;
  }
  return CallWindowProc(s.old, list, message, wParam, lParam);
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API BOOL KovGuiListSetTextSource(HWND list, KOVTEXTSOURCEPROC proc) {
  if (!IsWindow(list)) return FALSE;
  auto it = g_sources.find(list);
  // A second call swaps the callback only, since subclassing again would store SourceProc as its
  // own `old`. A null callback leaves typing to the list.
  if (it != g_sources.end()) {
    it->second.proc = proc;
    return TRUE;
  }
  auto old = reinterpret_cast<WNDPROC>(GetWindowLong(list, GWL_WNDPROC));
  if (!old) return FALSE;
  g_sources[list] = Source{old, proc};
  SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LPARAM>(SourceProc));
  return TRUE;
}
