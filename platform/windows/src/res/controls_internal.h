// Pieces the standard control classes share: each class lives in a file of
// its own (controls.cpp keeps the small ones and the registration).
#pragma once

#include <string>

#include "windows.h"

namespace win16::res::ctl {

DWORD Style(HWND h);
// WM_COMMAND with a notification code to the control's parent.
void Notify(HWND h, UINT code);
// The parent's WM_CTLCOLOR brush, or the class default.
HBRUSH CtlColor(HWND h, HDC hdc, int type);

// A DC with the control's font selected; released on scope exit.
struct FontDC {
  HWND hwnd;
  HDC dc;
  HGDIOBJ old;
  FontDC(HWND h, HFONT f) : hwnd(h), dc(GetDC(h)) {
    old = SelectObject(dc, f ? HGDIOBJ(f) : GetStockObject(SYSTEM_FONT));
  }
  ~FontDC() {
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  int Width(const std::string& s) const {
    return s.empty() ? 0 : int(LOWORD(GetTextExtent(dc, s.c_str(), int(s.size()))));
  }
  int Height() const {
    TEXTMETRIC tm{};
    return GetTextMetrics(dc, &tm) && tm.tmHeight > 0 ? tm.tmHeight : 16;
  }
};

// BeginPaint, and EndPaint however the painting ends: a parent's
// WM_CTLCOLOR or WM_DRAWITEM may raise a script error (win16/unwind.h).
struct PaintScope {
  HWND hwnd;
  PAINTSTRUCT ps;
  HDC hdc;
  explicit PaintScope(HWND h) : hwnd(h), ps{}, hdc(BeginPaint(h, &ps)) {}
  ~PaintScope() { EndPaint(hwnd, &ps); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
};

void SelectFont(HDC dc, HFONT f);
// WM_DRAWITEM to the control's parent: one item of it, or the control.
void OwnerDraw(HWND h, UINT type, UINT itemID, UINT action, UINT state, HDC hdc, const RECT& r,
               LPARAM data);
void FrameBox(HDC hdc, const RECT& r, int color);
// WM_PAINT for a control whose painting is one function.
LRESULT PaintWith(HWND h, void (*paint)(HWND, HDC));
// WM_SETFONT: keeps the font and redraws when lParam asks.
LRESULT StoreFont(HWND h, HFONT* slot, WPARAM wParam, LPARAM lParam);
// A string argument of a message, bounded; empty for null.
std::string TextArg(LPARAM lParam);
// WM_GETTEXT from a control's own copy of its text.
LRESULT CopyText(const std::string& t, WPARAM wParam, LPARAM lParam);
// Whether a mouse message's point lies in the client area.
bool InClient(HWND h, LPARAM lParam);

// The edit field of a combo box leaves its arrow keys and F4 to the combo.
void MarkComboEdit(HWND edit);

// Whether a list box keeps text for its items (an owner-drawn list keeps
// only item data unless it has LBS_HASSTRINGS).
bool HasStrings(HWND list);

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16::res::ctl
