// "QGTunnelButton:7:WIN": an edit field with a browse button. The control
// keeps its two parts and its font in its extra bytes and speaks for the
// edit field towards its parent.
#include <algorithm>

#include "internal.h"

namespace kovgui {
namespace {

// Joins an edit field and a push button into one control. WM_CREATE makes both children and stores
// their handles in the window's extra bytes, where the later messages find them. Text, font,
// focus, enabling and edit messages sent to the control are passed on to the children, and the
// children's notifications go up to the parent as if the control had sent them.
constexpr int kEditSlot = 0, kButtonSlot = 2, kFontSlot = 4;
constexpr WORD kEditId = 1, kButtonId = 2;

// Slots are byte offsets of 16-bit words, hence the steps of two. A slot reads 0 until WM_CREATE
// has filled it.
HWND Part(HWND tunnel, int slot) { return HWND(GetWindowWord(tunnel, slot)); }

void Layout(HWND tunnel) {
  RECT rc;
  GetClientRect(tunnel, &rc);
  int h = rc.bottom - rc.top;
  // The button is square unless the control is narrower than it is high. At 120 x 20 the edit
  // field gets 100 and the button 20; at 10 x 20 the button takes all 10 and the edit field none.
  int bw = std::min<int>(h, rc.right - rc.left);
  MoveWindow(Part(tunnel, kEditSlot), 0, 0, rc.right - bw, h, TRUE);
  MoveWindow(Part(tunnel, kButtonSlot), rc.right - bw, 0, bw, h, TRUE);
}

void Notify(HWND tunnel, WORD code) {
  HWND parent = GetParent(tunnel);
  // The parent gets the control's own id and handle, not the child's, with the code in the high
  // word of lParam.
  if (parent)
    SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(tunnel)), MAKELPARAM(tunnel, code));
}

}  // namespace

LRESULT TunnelButtonProc(HWND tunnel, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND edit = Part(tunnel, kEditSlot);
  switch (msg) {
    case WM_CREATE: {
      const CREATESTRUCT* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
      HINSTANCE inst = cs ? cs->hInstance : 0;
      // A control created disabled needs disabled children from the start.
      DWORD enabled = (cs && (cs->style & WS_DISABLED)) ? WS_DISABLED : 0;
      HWND e = CreateWindow("EDIT", cs && cs->lpszName ? cs->lpszName : "",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | enabled, 0, 0, 0,
                            0, tunnel, HMENU(kEditId), inst, nullptr);
      HWND b = CreateWindow("BUTTON", "...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | enabled, 0, 0,
                            0, 0, tunnel, HMENU(kButtonId), inst, nullptr);
      // Answering -1 makes the creation of the whole control fail.
      if (!e || !b) return -1;
      SetWindowWord(tunnel, kEditSlot, e);
      SetWindowWord(tunnel, kButtonSlot, b);
      Layout(tunnel);
      return 0;
    }
    case WM_SIZE:
      Layout(tunnel);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The text lives in the edit field alone, so the control's own caption is not used for it.
      return edit ? SendMessage(edit, msg, wParam, lParam) : 0;
    case WM_SETFONT:
      SetWindowWord(tunnel, kFontSlot, wParam);
      for (int slot : {kEditSlot, kButtonSlot})
        if (HWND p = Part(tunnel, slot)) SendMessage(p, WM_SETFONT, wParam, lParam);
      return 0;
    case WM_GETFONT:
      return GetWindowWord(tunnel, kFontSlot);
    case WM_SETFOCUS:
      if (edit) SetFocus(edit);
      return 0;
    case WM_ENABLE:
      for (int slot : {kEditSlot, kButtonSlot})
        if (HWND p = Part(tunnel, slot)) EnableWindow(p, wParam != 0);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND: {
      WORD code = HIWORD(lParam);
      // Edit notifications go up with their code unchanged; from the button only a click does, as
      // KOVTUNNEL_BROWSE.
      if (wParam == kEditId)
        Notify(tunnel, code);
      else if (wParam == kButtonId && code == BN_CLICKED)
        Notify(tunnel, KOVTUNNEL_BROWSE);
      return 0;
    }
    default:
      // The edit messages (EM_GETSEL .. EM_GETPASSWORDCHAR).
      if (msg >= EM_GETSEL && msg <= EM_GETPASSWORDCHAR)
        return edit ? SendMessage(edit, msg, wParam, lParam) : 0;
      return DefWindowProc(tunnel, msg, wParam, lParam);
  }
}

}  // namespace kovgui
