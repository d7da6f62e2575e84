// "QGTrayWindow:7:WIN": the status tray, a strip of text panes that the
// console adds once and then fills by pane id.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "internal.h"

namespace kovgui {
namespace {

// Keeps a list of panes for each tray window and draws them as sunken text boxes. The window
// procedure looks the list up by window handle, and its messages add a pane, set a pane's text or
// read it back. A change only invalidates the pane's rectangle, and the drawing follows with the
// next WM_PAINT. The lists live in one static map, so a tray's entry is dropped when its window is
// destroyed.
struct Pane {
  WORD id;
  RECT rect;
  std::string text;
};

std::map<HWND, std::vector<Pane>>& Trays() {
  static std::map<HWND, std::vector<Pane>> trays;
  return trays;
}

// The result points into the vector's own storage, so it is good only until the next pane is
// added.
Pane* Find(std::vector<Pane>& panes, WPARAM id) {
  for (Pane& p : panes)
    if (p.id == id) return &p;
  return nullptr;
}

void Paint(HWND tray, const std::vector<Pane>& panes) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tray, &ps);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldPen = SelectObject(dc, shadow);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (const Pane& p : panes) {
    const RECT& r = p.rect;
    // Sunken: shadow on the top and left, light on the bottom and right.
    SelectObject(dc, shadow);
    MoveTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, light);
    // LineTo leaves out its end point: the top right corner pixel comes out light, and the bottom
    // left one keeps its shadow.
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    RECT inside = {int16_t(r.left + 3), int16_t(r.top + 1), int16_t(r.right - 3),
                   int16_t(r.bottom - 1)};
    DrawText(dc, p.text.c_str(), -1, &inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The pens must be out of the device context before they are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(shadow);
  DeleteObject(light);
  EndPaint(tray, &ps);
}

}  // namespace

LRESULT TrayWindowProc(HWND tray, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCDESTROY) {
    Trays().erase(tray);
    return DefWindowProc(tray, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_PAINT:
      Paint(tray, Trays()[tray]);
      return 0;
    case KOVTRAY_ADDPANE: {
      std::vector<Pane>& panes = Trays()[tray];
      const auto* rec = reinterpret_cast<const KOVTRAYPANE*>(lParam);
      // A null record, an id already in use or a full tray gives -1; otherwise the answer is the
      // new pane's index, from 0.
      if (!rec || Find(panes, rec->id) || panes.size() >= KOVTRAY_MAX_PANES) return -1;
      panes.push_back({rec->id, RECT{rec->left, rec->top, rec->right, rec->bottom}, ""});
      InvalidateRect(tray, &panes.back().rect, TRUE);
      return LRESULT(panes.size() - 1);
    }
    case KOVTRAY_SETTEXT: {
      Pane* p = Find(Trays()[tray], wParam);
      if (!p) return -1;
      const char* text = reinterpret_cast<const char*>(lParam);
      // At most KOVTRAY_MAX_TEXT characters are read, so longer text is cut; null empties the
      // pane.
      p->text = text ? std::string(text, strnlen(text, KOVTRAY_MAX_TEXT)) : std::string();
      InvalidateRect(tray, &p->rect, TRUE);
      return 1;
    }
    case KOVTRAY_GETTEXT: {
      Pane* p = Find(Trays()[tray], wParam);
      char* out = reinterpret_cast<char*>(lParam);
      if (!p || !out) return FALSE;
      // The caller's buffer must have room for KOVTRAY_MAX_TEXT characters and the terminator.
      memcpy(out, p->text.c_str(), p->text.size() + 1);
      return TRUE;
    }
    default:
      return DefWindowProc(tray, msg, wParam, lParam);
  }
}

}  // namespace kovgui
