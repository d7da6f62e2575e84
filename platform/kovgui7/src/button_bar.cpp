// "QGButtonBar:7:WIN": a bar of buttons and separators, laid out in a row
// (or a column when the bar is taller than wide), pressed with the mouse.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "internal.h"

namespace kovgui {
namespace {

// Keeps one Bar per window and turns window messages into layout, drawing and command notices for
// it. Adding a button, resizing the window or changing a size runs Layout, which stores a
// rectangle in each Button; painting and hit testing then read those rectangles, so they must be
// current before either runs. A press is held in the Bar from button down to button up, with the
// mouse captured, and ends in a WM_COMMAND to the parent if the mouse is released over the same
// enabled button. Buttons are addressed by position or by command, and separators count as
// positions.
struct Button {
  WORD command = 0;
  WORD style = 0;
  WORD picture = 0;
  bool separator = false;
  bool imageIndex = false;  // picture is an image index, else a bitmap handle
  bool enabled = true;
  LONG data = 0;
  std::string label;
  // In client coordinates, written by Layout; empty until the button has been laid out.
  RECT rect{};
};

// The pressed member is an index into buttons, or -1 when no press is under way, so whatever
// empties the vector must also reset it. The down flag counts only while pressed is 0 or more.
struct Bar {
  std::vector<Button> buttons;
  int width = KOVBAR_DEFAULT_SIZE, height = KOVBAR_DEFAULT_SIZE;
  int metric = 0;  // 0: the default
  WORD style = KOVBAR_STYLE_PICTURE;
  int pressed = -1;   // button under a press
  bool down = false;  // the pressed button is drawn down
};

// Entries are made on first lookup and erased at WM_NCDESTROY. References into a std::map stay
// valid when other entries are added, so a Bar& survives the creation of another bar during a
// nested message.
std::map<HWND, Bar>& Bars() {
  static std::map<HWND, Bar> bars;
  return bars;
}

constexpr int kMargin = 2;

int Metric(const Bar& b) { return b.metric > 0 ? b.metric : KOVBAR_DEFAULT_METRIC; }

// Recomputes the rectangles from scratch and invalidates the whole window. A square window counts
// as horizontal, because the test for vertical is strict.
void Layout(HWND hwnd, Bar& b) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool vertical = (rc.bottom - rc.top) > (rc.right - rc.left);
  // Across the bar the buttons keep inside it: a bar no thicker than its
  // buttons gives them its whole thickness, without margin.
  int thickness = vertical ? rc.right - rc.left : rc.bottom - rc.top;
  int across = vertical ? b.width : b.height;
  // With buttons 24 across, a bar 30 thick gets margin 2, one 26 thick gets 1, and one 20 thick
  // gets 0 with the buttons cut to 20.
  int margin = std::clamp((thickness - across) / 2, 0, kMargin);
  // The floor of 1 keeps the rectangle from collapsing or turning inside out when the window has
  // no thickness, as when it is sized to nothing.
  if (across > thickness - 2 * margin) across = std::max(1, thickness - 2 * margin);
  int pos = kMargin;
  for (Button& btn : b.buttons) {
    // A separator is only a gap along the bar: it advances the position by the metric, but is
    // neither painted nor hit.
    int along = btn.separator ? Metric(b) : (vertical ? b.height : b.width);
    if (vertical)
      btn.rect =
          RECT{int16_t(margin), int16_t(pos), int16_t(margin + across), int16_t(pos + along)};
    else
      btn.rect =
          RECT{int16_t(pos), int16_t(margin), int16_t(pos + along), int16_t(margin + across)};
    pos += along;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Right and bottom edges are exclusive, so touching buttons don't overlap: with rectangles 2 to 26
// and 26 to 50, x = 26 hits the second. Disabled buttons are returned too; callers check that
// themselves.
int HitTest(const Bar& b, int x, int y) {
  for (size_t i = 0; i < b.buttons.size(); ++i) {
    const Button& btn = b.buttons[i];
    if (!btn.separator && x >= btn.rect.left && x < btn.rect.right && y >= btn.rect.top &&
        y < btn.rect.bottom)
      return int(i);
  }
  return -1;
}

// A plain glyph per image index: one of four shapes in one of seven
// colours, so that neighbouring buttons look apart.
void DrawGlyph(HDC dc, const RECT& r, WORD index, bool enabled) {
  static const COLORREF kColours[] = {RGB(0, 0, 128),   RGB(128, 0, 0),   RGB(0, 128, 0),
                                      RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 0),
                                      RGB(0, 0, 255)};
  // Halving the index gives both indexes of an even-odd pair the same glyph. Index 10 becomes 5,
  // which selects colour 5 and shape 5 % 4 = 1, the ellipse. Disabling changes the colour but
  // keeps the shape.
  COLORREF colour = enabled ? kColours[(index / 2) % 7] : GetSysColor(COLOR_GRAYTEXT);
  HBRUSH brush = CreateSolidBrush(colour);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Half the glyph's extent: a 20 by 20 area gives 20 / 2 - 2 = 8. The minimum of 2 keeps
  // something visible in a tiny button.
  int s = std::max(2, std::min<int>(r.right - r.left, r.bottom - r.top) / 2 - 2);
  switch ((index / 2) % 4) {
    case 0:
      Rectangle(dc, cx - s, cy - s, cx + s, cy + s);
      break;
    case 1:
      Ellipse(dc, cx - s, cy - s, cx + s, cy + s);
      break;
    case 2: {
      POINT pts[3] = {{int16_t(cx), int16_t(cy - s)},
                      {int16_t(cx + s), int16_t(cy + s)},
                      {int16_t(cx - s), int16_t(cy + s)}};
      Polygon(dc, pts, 3);
      break;
    }
    default: {
      POINT pts[4] = {{int16_t(cx), int16_t(cy - s)},
                      {int16_t(cx + s), int16_t(cy)},
                      {int16_t(cx), int16_t(cy + s)},
                      {int16_t(cx - s), int16_t(cy)}};
      Polygon(dc, pts, 4);
      break;
    }
  }
  // The old objects go back first, since a brush or pen must not be deleted while selected into a
  // device context.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// Draws the bitmap centred at its own size, without scaling; one larger than the area loses its
// right and bottom parts. A null or unreadable handle draws nothing. The bitmap is not deleted
// here.
void DrawBitmap(HDC dc, const RECT& r, HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return;
  HGDIOBJ old = SelectObject(mem, bitmap);
  int w = std::min<int>(bm.bmWidth, r.right - r.left);
  int h = std::min<int>(bm.bmHeight, r.bottom - r.top);
  BitBlt(dc, (r.left + r.right - w) / 2, (r.top + r.bottom - h) / 2, w, h, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Paints from the outside in: face, frame, bevel, then picture and label. The font must already be
// selected into dc, because the text height is measured with it.
void DrawButton(HDC dc, const Bar& b, const Button& btn, bool down) {
  RECT r = btn.rect;
  FillRect(dc, &r, HBRUSH(COLOR_BTNFACE + 1));
  FrameRect(dc, &r, HBRUSH(COLOR_WINDOWFRAME + 1));
  // The bevel: light top and left, shadow bottom and right (swapped when down).
  RECT top = {int16_t(r.left + 1), int16_t(r.top + 1), int16_t(r.right - 1), int16_t(r.top + 2)};
  RECT left = {int16_t(r.left + 1), int16_t(r.top + 1), int16_t(r.left + 2), int16_t(r.bottom - 1)};
  RECT bottom = {int16_t(r.left + 1), int16_t(r.bottom - 2), int16_t(r.right - 1),
                 int16_t(r.bottom - 1)};
  RECT right = {int16_t(r.right - 2), int16_t(r.top + 1), int16_t(r.right - 1),
                int16_t(r.bottom - 1)};
  HBRUSH light = HBRUSH(COLOR_BTNHIGHLIGHT + 1), shadow = HBRUSH(COLOR_BTNSHADOW + 1);
  FillRect(dc, &top, down ? shadow : light);
  FillRect(dc, &left, down ? shadow : light);
  FillRect(dc, &bottom, down ? light : shadow);
  FillRect(dc, &right, down ? light : shadow);

  RECT inner = {int16_t(r.left + 2), int16_t(r.top + 2), int16_t(r.right - 2),
                int16_t(r.bottom - 2)};
  // Moving the content one pixel right and down makes the button look pushed in; picture and text
  // both derive from this rectangle, so they move together.
  if (down)
    inner = {int16_t(inner.left + 1), int16_t(inner.top + 1), int16_t(inner.right + 1),
             int16_t(inner.bottom + 1)};
  // A style with neither bit set falls back to text, so the button is not left blank.
  bool text = (b.style & KOVBAR_STYLE_TEXT) || !(b.style & KOVBAR_STYLE_PICTURE);
  bool picture = (b.style & KOVBAR_STYLE_PICTURE) != 0;
  RECT pictureRect = inner, textRect = inner;
  if (text && picture) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // With both shown, the text takes a strip one line high at the bottom and the picture the
    // rest. For an inner area from 2 to 22 and a text height of 13, the split is at 9.
    textRect.top = int16_t(std::max<int>(inner.top, inner.bottom - tm.tmHeight));
    pictureRect.bottom = textRect.top;
  }
  if (picture) {
    if (btn.imageIndex)
      DrawGlyph(dc, pictureRect, btn.picture, btn.enabled);
    else
      DrawBitmap(dc, pictureRect, HBITMAP(btn.picture));
  }
  if (text && !btn.label.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(btn.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, btn.label.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void Paint(HWND hwnd, Bar& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HFONT font = HFONT(GetStockObject(ANSI_VAR_FONT));
  HGDIOBJ oldFont = SelectObject(dc, font);
  for (size_t i = 0; i < b.buttons.size(); ++i)
    if (!b.buttons[i].separator) DrawButton(dc, b, b.buttons[i], int(i) == b.pressed && b.down);
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void Redraw(HWND hwnd, const Button& btn) { InvalidateRect(hwnd, &btn.rect, TRUE); }

// Returns the new button's index, or -1 for a null record or a full bar. The record's values are
// copied into a new Button, and appending can move the vector's storage, so Button pointers must
// not be kept across this call.
LRESULT Add(HWND hwnd, Bar& b, const KOVBUTTONRECORD* rec) {
  if (!rec || b.buttons.size() >= KOVBAR_MAX_BUTTONS) return -1;
  Button btn;
  btn.style = rec->style;
  btn.separator = (rec->style & KOVBAR_SEPARATOR) != 0;
  if (!btn.separator) {
    btn.command = rec->command;
    btn.picture = rec->picture;
    btn.imageIndex = (rec->style & KOVBAR_IMAGEINDEX) != 0;
    btn.label = BoundedText(rec->label);
    // '&' marks no mnemonic on a bar; "&&" stands for itself.
    std::string shown;
    for (size_t i = 0; i < btn.label.size(); ++i) {
      if (btn.label[i] == '&') {
        if (i + 1 < btn.label.size() && btn.label[i + 1] == '&') shown += btn.label[++i];
        continue;
      }
      shown += btn.label[i];
    }
    btn.label = shown;
  }
  b.buttons.push_back(btn);
  Layout(hwnd, b);
  return LRESULT(b.buttons.size() - 1);
}

// TRUE means the button exists, even if its state was already as asked; the repaint happens only
// on a real change.
BOOL Enable(HWND hwnd, Button* btn, bool on) {
  if (!btn || btn->separator) return FALSE;
  if (btn->enabled != on) {
    btn->enabled = on;
    Redraw(hwnd, *btn);
  }
  return TRUE;
}

// Separators are skipped because their command stays 0 and would match a search for 0. If several
// buttons share a command, the first one wins.
Button* ByCommand(Bar& b, WORD command) {
  for (Button& btn : b.buttons)
    if (!btn.separator && btn.command == command) return &btn;
  return nullptr;
}

Button* ByIndex(Bar& b, LPARAM index) {
  return index >= 0 && size_t(index) < b.buttons.size() ? &b.buttons[size_t(index)] : nullptr;
}

}  // namespace

LRESULT ButtonBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handled before the lookup below, which would otherwise create a fresh entry for a window that
  // is going away.
  if (msg == WM_NCDESTROY) {
    Bars().erase(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Bar& b = Bars()[hwnd];
  switch (msg) {
    case WM_SIZE:
      Layout(hwnd, b);
      return 0;
    case WM_PAINT:
      Paint(hwnd, b);
      return 0;
    case WM_LBUTTONDOWN: {
      // The casts keep the sign: while the mouse is captured, coordinates left of or above the
      // window are negative and must not turn into large positive ones.
      int i = HitTest(b, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
      if (i < 0 || !b.buttons[size_t(i)].enabled) return 0;
      b.pressed = i;
      b.down = true;
      SetCapture(hwnd);
      Redraw(hwnd, b.buttons[size_t(i)]);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b.pressed >= 0) {
        // Sliding off the button raises it and sliding back lowers it again; the press itself
        // lasts until release or cancellation.
        bool over = HitTest(b, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))) == b.pressed;
        if (over != b.down) {
          b.down = over;
          Redraw(hwnd, b.buttons[size_t(b.pressed)]);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (b.pressed < 0) return 0;
      int i = b.pressed;
      bool fire = HitTest(b, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))) == i;
      // The press is cleared before capture is released and the parent is called, so messages
      // arriving meanwhile find no press under way.
      b.pressed = -1;
      b.down = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      Redraw(hwnd, b.buttons[size_t(i)]);
      const Button& btn = b.buttons[size_t(i)];
      // The enabled state is tested again because the button can be disabled during the press.
      // Nothing touches the bar after SendMessage, as the parent's handler may clear or destroy
      // it.
      if (fire && btn.enabled)
        if (HWND parent = GetParent(hwnd))
          SendMessage(parent, WM_COMMAND, btn.command, MAKELPARAM(hwnd, KOVBAR_NOTIFY));
      return 0;
    }
    // Abandons the press without notifying the parent.
    case WM_CANCELMODE:
      if (b.pressed >= 0) {
        b.pressed = -1;
        b.down = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case KOVBAR_ADDBUTTON:
      return Add(hwnd, b, reinterpret_cast<const KOVBUTTONRECORD*>(lParam));
    case KOVBAR_CLEAR:
      if (GetCapture() == hwnd) ReleaseCapture();
      b.buttons.clear();
      // A stale index would make the next mouse move or release read past the emptied vector.
      b.pressed = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case KOVBAR_SETBUTTONSIZE: {
      int w = LOWORD(lParam), h = HIWORD(lParam);
      // A size outside 1 to 1024 is refused and the old one stays.
      if (w < 1 || h < 1 || w > 1024 || h > 1024) return FALSE;
      b.width = w;
      b.height = h;
      Layout(hwnd, b);
      return TRUE;
    }
    case KOVBAR_SETMETRIC:
      // Read as signed: zero or negative restores the default, and 2000 is cut to 1024.
      b.metric = int16_t(wParam) > 0 ? std::min<int>(int16_t(wParam), 1024) : 0;
      Layout(hwnd, b);
      return 0;
    case KOVBAR_GETMETRIC:
      return Metric(b);
    case KOVBAR_ENABLEBUTTON:
      return Enable(hwnd, ByIndex(b, LPARAM(LONG(lParam))), wParam != 0);
    case KOVBAR_ENABLECOMMAND:
      return Enable(hwnd, ByCommand(b, LOWORD(lParam)), wParam != 0);
    case KOVBAR_SETDATA: {
      // Data is stored by position here but fetched by command below, where 0 can mean either a
      // stored 0 or no such button.
      Button* btn = ByIndex(b, wParam);
      if (!btn || btn->separator) return FALSE;
      btn->data = LONG(lParam);
      return TRUE;
    }
    case KOVBAR_GETDATA: {
      Button* btn = ByCommand(b, wParam);
      return btn ? LRESULT(DWORD(btn->data)) : 0;
    }
    case KOVBAR_SETSTYLE: {
      WORD old = b.style;
      b.style = wParam;
      // Style affects only how buttons are drawn, not their rectangles, so a repaint is enough.
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case KOVBAR_GETSTYLE:
      return b.style;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace kovgui
