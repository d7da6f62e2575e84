// The spin button "QGSpinButton:7:WIN": a number field with up and down
// arrows. Its position is an offset from the range's low end; it shows
// low + position in its display format.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "internal.h"

namespace kovgui {
namespace {

// Keeps one record per spin window in g_spins and paints the field and both arrows from it.
// Messages, arrow keys and clicks change the record through Clamp and SetFormat and then
// invalidate; Paint and the text messages build the shown text afresh with Shown, so there is no
// stored text to keep in step. WM_CREATE makes the record and WM_NCDESTROY drops it.
struct Spin {
  int16_t low = 0, high = 100;
  int16_t position = 0;        // 0 .. high - low
  std::string prefix, suffix;  // the format around its one number
  bool unsignedNumber = false;
};

std::map<HWND, Spin> g_spins;

// An unknown window gets a default record here, so it is meant for use between WM_CREATE and
// WM_NCDESTROY.
Spin& Of(HWND spin) { return g_spins[spin]; }

// With a range of 5 to 20 the top is 15: 18 becomes 15 and -3 becomes 0.
int16_t Clamp(const Spin& s, long position) {
  long top = long(s.high) - long(s.low);
  if (position > top) position = top;
  if (position < 0) position = 0;
  return int16_t(position);
}

// A caller's format holds at most one number (%d, %i or %u) and "%%";
// anything else makes the plain "%d".
void SetFormat(Spin& s, const char* format) {
  // "Page %u of 9" gives the prefix "Page " and the suffix " of 9". A format without a number
  // becomes all prefix, and the number follows it.
  std::string f = BoundedText(format), prefix, suffix;
  bool number = false, isUnsigned = false;
  for (size_t i = 0; i < f.size(); ++i) {
    std::string& out = number ? suffix : prefix;
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    // A "%" at the very end reads as '\0' and so falls to the plain format.
    char c = i + 1 < f.size() ? f[i + 1] : '\0';
    ++i;
    if (c == '%') {
      out += '%';
    } else if (!number && (c == 'd' || c == 'i' || c == 'u')) {
      number = true;
      isUnsigned = c == 'u';
    } else {
      // Reached by a second number as well: "%d/%d" loses its slash and shows the number alone.
      prefix.clear();
      suffix.clear();
      number = true;
      isUnsigned = false;
      break;
    }
  }
  s.prefix = prefix;
  s.suffix = suffix;
  s.unsignedNumber = isUnsigned;
}

std::string Shown(const Spin& s) {
  // Low 5 with position 3 shows 8.
  long value = long(s.low) + s.position;
  char number[16];
  if (s.unsignedNumber)
    snprintf(number, sizeof number, "%u", unsigned(uint16_t(value)));
  else
    snprintf(number, sizeof number, "%ld", value);
  return s.prefix + number + s.suffix;
}

// The arrows' column at the right: as wide as the control is high, at most
// half its width.
int ArrowLeft(const RECT& r) {
  // A control 60 wide and 20 high has its arrows from x = 40; at 30 wide the column shrinks to 15.
  int w = r.bottom - r.top;
  if (w > (r.right - r.left) / 2) w = (r.right - r.left) / 2;
  return r.right - w;
}

void Step(HWND spin, int by) {
  Spin& s = Of(spin);
  int16_t p = Clamp(s, long(s.position) + by);
  // At either end of the range nothing changes, so nothing is repainted.
  if (p == s.position) return;
  s.position = p;
  InvalidateRect(spin, nullptr, TRUE);
}

void DrawArrow(HDC dc, const RECT& box, bool up, bool enabled) {
  FillRect(dc, &box, HBRUSH(COLOR_BTNFACE + 1));
  FrameRect(dc, &box, HBRUSH(GetStockObject(BLACK_BRUSH)));
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  // Three lines, 1, 3 and 5 pixels long, widening away from the tip. LineTo leaves out its end
  // point, hence the + 1.
  for (int i = 0; i < 3; ++i) {
    int y = up ? cy - 1 + i : cy + 1 - i;
    MoveTo(dc, cx - i, y);
    LineTo(dc, cx + i + 1, y);
  }
  // The pen must be out of the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

void Paint(HWND spin) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(spin, &ps);
  RECT r;
  GetClientRect(spin, &r);
  bool enabled = IsWindowEnabled(spin);
  int arrows = ArrowLeft(r);
  RECT field = r;
  field.right = int16_t(arrows);
  HBRUSH back = CreateSolidBrush(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  FillRect(dc, &field, back);
  DeleteObject(back);
  // The control stores no font and draws in its parent's.
  HFONT font = HFONT(SendMessage(GetParent(spin), WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ(0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  std::string text = Shown(Of(spin));
  field.left = int16_t(field.left + 2);
  DrawText(dc, text.c_str(), int(text.size()), &field, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (oldFont) SelectObject(dc, oldFont);
  RECT up = {int16_t(arrows), r.top, r.right, int16_t((r.top + r.bottom) / 2)};
  RECT down = {int16_t(arrows), up.bottom, r.right, r.bottom};
  DrawArrow(dc, up, true, enabled);
  DrawArrow(dc, down, false, enabled);
  EndPaint(spin, &ps);
}

}  // namespace

LRESULT SpinButtonProc(HWND spin, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_spins[spin] = Spin{};
      return 0;
    case WM_NCDESTROY:
      g_spins.erase(spin);
      // Goes on to DefWindowProc, which still has its own clean-up for this message.
      break;
    case KOVSPIN_SETFORMAT:
      SetFormat(Of(spin), reinterpret_cast<const char*>(lParam));
      InvalidateRect(spin, nullptr, TRUE);
      return TRUE;
    case KOVSPIN_SETRANGE: {
      Spin& s = Of(spin);
      int16_t low = int16_t(LOWORD(lParam)), high = int16_t(HIWORD(lParam));
      if (high < low) std::swap(low, high);
      s.low = low;
      s.high = high;
      // The position is an offset, so a new low end shifts the shown value even where the clamp
      // changes nothing.
      s.position = Clamp(s, s.position);
      InvalidateRect(spin, nullptr, TRUE);
      return TRUE;
    }
    case KOVSPIN_SETPOS: {
      Spin& s = Of(spin);
      // wParam is the offset, not the shown value; the answer is the position after clamping.
      s.position = Clamp(s, int16_t(wParam));
      InvalidateRect(spin, nullptr, TRUE);
      return s.position;
    }
    case KOVSPIN_GETPOS:
      return Of(spin).position;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN:
      if (wParam == VK_UP || wParam == VK_DOWN) {
        Step(spin, wParam == VK_UP ? 1 : -1);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN: {
      RECT r;
      GetClientRect(spin, &r);
      int x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
      if (GetFocus() != spin) SetFocus(spin);
      // The upper half of the column steps up, the lower half down; clicks in the field only take
      // the focus.
      if (x >= ArrowLeft(r)) Step(spin, y < (r.top + r.bottom) / 2 ? 1 : -1);
      return 0;
    }
    case WM_ENABLE:
      InvalidateRect(spin, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only flicker.
      return 1;
    case WM_PAINT:
      Paint(spin);
      return 0;
    case WM_GETTEXT: {
      std::string t = Shown(Of(spin));
      if (!lParam || wParam == 0) return 0;
      auto* out = reinterpret_cast<char*>(lParam);
      // wParam counts the terminator: a buffer of 4 gets "123" from "12345", and 3 is returned.
      size_t n = t.size() < size_t(wParam) - 1 ? t.size() : size_t(wParam) - 1;
      memcpy(out, t.data(), n);
      out[n] = '\0';
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
      return LRESULT(Shown(Of(spin)).size());
    default:
      break;
  }
  return DefWindowProc(spin, msg, wParam, lParam);
}

}  // namespace kovgui
