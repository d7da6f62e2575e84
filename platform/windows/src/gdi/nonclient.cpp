// Non-client painting (frame, caption, menu bar, scroll bars, minimised
// windows) and PNG screenshots of the screen or of a window.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gdi/bridge.h"
#include "gdi/gdi_internal.h"
#include "internal/hooks.h"
#include "windows.h"

namespace win16::gdi {
namespace {

// System colour as a FillRect brush value.
HBRUSH Sys(int color) { return HBRUSH(color + 1); }

void Fill(HDC hdc, int l, int t, int r, int b, int color) {
  RECT rc = MakeRect(l, t, r, b);
  if (!RectEmpty(rc)) FillRect(hdc, &rc, Sys(color));
}

void Frame(HDC hdc, int l, int t, int r, int b, int color) {
  RECT rc = MakeRect(l, t, r, b);
  if (!RectEmpty(rc)) FrameRect(hdc, &rc, Sys(color));
}

// A filled triangle pointing up, down, left or right, centred in the box.
void Arrow(HDC hdc, const RECT& box, char dir, COLORREF color) {
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  int s = std::max(2, std::min(box.right - box.left, box.bottom - box.top) / 4);
  POINT p[3];
  switch (dir) {
    case 'u':
      p[0] = {int16_t(cx - s), int16_t(cy + s / 2)};
      p[1] = {int16_t(cx + s + 1), int16_t(cy + s / 2)};
      p[2] = {int16_t(cx), int16_t(cy - s / 2 - 1)};
      break;
    case 'd':
      p[0] = {int16_t(cx - s), int16_t(cy - s / 2)};
      p[1] = {int16_t(cx + s + 1), int16_t(cy - s / 2)};
      p[2] = {int16_t(cx), int16_t(cy + s / 2 + 1)};
      break;
    case 'l':
      p[0] = {int16_t(cx + s / 2), int16_t(cy - s)};
      p[1] = {int16_t(cx + s / 2), int16_t(cy + s + 1)};
      p[2] = {int16_t(cx - s / 2 - 1), int16_t(cy)};
      break;
    default:
      p[0] = {int16_t(cx - s / 2), int16_t(cy - s)};
      p[1] = {int16_t(cx - s / 2), int16_t(cy + s + 1)};
      p[2] = {int16_t(cx + s / 2 + 1), int16_t(cy)};
      break;
  }
  HBRUSH br = CreateSolidBrush(color);
  HGDIOBJ oldB = SelectObject(hdc, br);
  HGDIOBJ oldP = SelectObject(hdc, GetStockObject(NULL_PEN));
  Polygon(hdc, p, 3);
  SelectObject(hdc, oldP);
  SelectObject(hdc, oldB);
  DeleteObject(br);
}

// A push-button-like box with a black outline.
void ButtonBox(HDC hdc, const RECT& r) {
  Fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
  Frame(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
  Fill(hdc, r.left + 1, r.top + 1, r.right - 2, r.top + 2, COLOR_BTNHIGHLIGHT);
  Fill(hdc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, COLOR_BTNHIGHLIGHT);
  Fill(hdc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
  Fill(hdc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
}

struct Layout {
  RECT window{0, 0, 0, 0};  // screen
  RECT client{0, 0, 0, 0};  // window coordinates
  uint32_t style = 0;
  int frame = 0;
  bool thick = false, dlg = false;
  bool caption = false;
  int capTop = 0, capBottom = 0;  // window coordinates
  bool menu = false;
  int menuTop = 0, menuBottom = 0;
};

bool ComputeLayout(HWND hwnd, Layout* L) {
  RECT w, c;
  if (!WindowScreenRect(hwnd, &w) || !ClientScreenRect(hwnd, &c)) return false;
  L->window = w;
  L->client = MakeRect(c.left - w.left, c.top - w.top, c.right - w.left, c.bottom - w.top);
  uint32_t style = WindowStyle(hwnd);
  uint32_t ex = WindowExStyle(hwnd);
  L->style = style;
  L->thick = style & WS_THICKFRAME;
  L->dlg = !L->thick && (((style & WS_CAPTION) == WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME));
  if (L->thick)
    L->frame = SysMetric(SM_CXFRAME);
  else if (L->dlg)
    L->frame = SysMetric(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    L->frame = SysMetric(SM_CXBORDER);
  L->caption = (style & WS_CAPTION) == WS_CAPTION;
  L->menu = !(style & WS_CHILD) && HasMenu(hwnd);
  int menuH = L->menu ? SysMetric(SM_CYMENU) : 0;
  // The client area the window area computed is the reference: the menu
  // bar sits right above it and the caption above the menu bar.
  int top = L->client.top;
  if (L->menu) {
    L->menuBottom = top;
    L->menuTop = std::max(0, top - menuH);
    top = L->menuTop;
  }
  if (L->caption) {
    L->capBottom = top;
    L->capTop = std::max(0, top - SysMetric(SM_CYCAPTION));
  }
  return true;
}

void PaintFrame(HDC hdc, const Layout& L, bool active) {
  int w = L.window.right - L.window.left, h = L.window.bottom - L.window.top;
  if (L.frame <= 0) return;
  Frame(hdc, 0, 0, w, h, COLOR_WINDOWFRAME);
  int f = L.frame;
  if (f <= 1) return;
  int band = L.thick ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                     : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  Fill(hdc, 1, 1, w - 1, f - 1, band);
  Fill(hdc, 1, h - f + 1, w - 1, h - 1, band);
  Fill(hdc, 1, f - 1, f - 1, h - f + 1, band);
  Fill(hdc, w - f + 1, f - 1, w - 1, h - f + 1, band);
  if (L.thick) {
    Frame(hdc, f - 1, f - 1, w - f + 1, h - f + 1, COLOR_WINDOWFRAME);
    // Sizing marks across the frame, a caption height from each corner.
    int m = SysMetric(SM_CYCAPTION) + f - 1;
    Fill(hdc, m, 0, m + 1, f, COLOR_WINDOWFRAME);
    Fill(hdc, w - m - 1, 0, w - m, f, COLOR_WINDOWFRAME);
    Fill(hdc, m, h - f, m + 1, h, COLOR_WINDOWFRAME);
    Fill(hdc, w - m - 1, h - f, w - m, h, COLOR_WINDOWFRAME);
    Fill(hdc, 0, m, f, m + 1, COLOR_WINDOWFRAME);
    Fill(hdc, w - f, m, w, m + 1, COLOR_WINDOWFRAME);
    Fill(hdc, 0, h - m - 1, f, h - m, COLOR_WINDOWFRAME);
    Fill(hdc, w - f, h - m - 1, w, h - m, COLOR_WINDOWFRAME);
  }
}

void PaintCaption(HDC hdc, HWND hwnd, const Layout& L, bool active) {
  int w = L.window.right - L.window.left;
  int left = L.frame, right = w - L.frame;
  int top = L.capTop, bottom = L.capBottom - 1;  // last row: the line under it
  if (bottom <= top) return;
  Fill(hdc, left, bottom, right, bottom + 1, COLOR_WINDOWFRAME);
  Fill(hdc, left, top, right, bottom, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  int bw = SysMetric(SM_CXSIZE);
  int textL = left, textR = right;
  if (L.style & WS_SYSMENU) {
    RECT box = MakeRect(left, top, left + bw, bottom);
    Fill(hdc, box.left, box.top, box.right, box.bottom, COLOR_BTNFACE);
    Fill(hdc, box.right, top, box.right + 1, bottom, COLOR_WINDOWFRAME);
    // The bar of the system-menu box.
    int cy = (top + bottom) / 2;
    Fill(hdc, box.left + 3, cy - 1, box.right - 3, cy + 2, COLOR_BTNHIGHLIGHT);
    Frame(hdc, box.left + 3, cy - 1, box.right - 3, cy + 2, COLOR_WINDOWFRAME);
    Fill(hdc, box.left + 4, cy + 2, box.right - 2, cy + 3, COLOR_BTNSHADOW);
    textL = box.right + 1;
  }
  int x = right;
  if (L.style & WS_MAXIMIZEBOX) {
    RECT b = MakeRect(x - bw, top, x, bottom);
    ButtonBox(hdc, b);
    if (L.style & WS_MAXIMIZE) {
      RECT up = MakeRect(b.left, b.top, b.right, (b.top + b.bottom) / 2 + 1);
      RECT dn = MakeRect(b.left, (b.top + b.bottom) / 2 - 1, b.right, b.bottom);
      Arrow(hdc, up, 'u', SysColor(COLOR_BTNTEXT));
      Arrow(hdc, dn, 'd', SysColor(COLOR_BTNTEXT));
    } else {
      Arrow(hdc, b, 'u', SysColor(COLOR_BTNTEXT));
    }
    x -= bw;
  }
  if (L.style & WS_MINIMIZEBOX) {
    RECT b = MakeRect(x - bw, top, x, bottom);
    ButtonBox(hdc, b);
    Arrow(hdc, b, 'd', SysColor(COLOR_BTNTEXT));
    x -= bw;
  }
  textR = x;
  std::string title = WindowTitle(hwnd);
  if (title.empty() || textR <= textL) return;
  int saved = SaveDC(hdc);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, SysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT tr = MakeRect(textL, top, textR, bottom);
  DrawText(hdc, title.c_str(), int(title.size()), &tr,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(hdc, saved);
}

void PaintMenuBar(HDC hdc, HWND hwnd, const Layout& L) {
  int w = L.window.right - L.window.left;
  if (L.menuBottom <= L.menuTop) return;
  // The menu area paints its own bar, so that its hit-testing and the
  // picture agree.
  RECT bar = MakeRect(L.frame, L.menuTop, w - L.frame, L.menuBottom);
  win16::res::PaintMenuBar(hwnd, hdc, bar);
}

void PaintScrollBar(HDC hdc, HWND hwnd, const RECT& r, bool vertical) {
  if (RectEmpty(r)) return;
  int mn = 0, mx = 100, pos = 0;
  WindowScroll(hwnd, vertical ? SB_VERT : SB_HORZ, &mn, &mx, &pos);
  Fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_SCROLLBAR);
  Frame(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  COLORREF ac = SysColor(COLOR_BTNTEXT);
  RECT a1 = vertical ? MakeRect(r.left, r.top, r.right, r.top + arrow)
                     : MakeRect(r.left, r.top, r.left + arrow, r.bottom);
  RECT a2 = vertical ? MakeRect(r.left, r.bottom - arrow, r.right, r.bottom)
                     : MakeRect(r.right - arrow, r.top, r.right, r.bottom);
  ButtonBox(hdc, a1);
  ButtonBox(hdc, a2);
  Arrow(hdc, a1, vertical ? 'u' : 'l', ac);
  Arrow(hdc, a2, vertical ? 'd' : 'r', ac);
  int shaft = len - 2 * arrow;
  int thumb = vertical ? SysMetric(SM_CYVTHUMB) : SysMetric(SM_CXHTHUMB);
  if (thumb <= 0) thumb = arrow;
  if (mx <= mn || shaft < thumb) return;  // no range: no thumb
  pos = std::clamp(pos, mn, mx);
  int off = arrow + int(long(pos - mn) * (shaft - thumb) / (mx - mn));
  RECT t = vertical ? MakeRect(r.left, r.top + off, r.right, r.top + off + thumb)
                    : MakeRect(r.left + off, r.top, r.left + off + thumb, r.bottom);
  ButtonBox(hdc, t);
}

void PaintIconic(HWND hwnd, const Layout& L, bool active) {
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  int w = L.window.right - L.window.left, h = L.window.bottom - L.window.top;
  int icon = SysMetric(SM_CXICON);
  int ix = (w - icon) / 2;
  // A generic icon: a small window with a caption bar.
  Fill(hdc, ix, 0, ix + icon, icon, COLOR_WINDOW);
  Frame(hdc, ix, 0, ix + icon, icon, COLOR_WINDOWFRAME);
  Fill(hdc, ix + 1, 1, ix + icon - 1, 7, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  Fill(hdc, ix + 1, 7, ix + icon - 1, 8, COLOR_WINDOWFRAME);
  ReleaseDC(hwnd, hdc);
  std::string title = WindowTitle(hwnd);
  if (title.empty()) return;
  // The title goes under the icon (inside the window when it has room).
  bool inside = h >= icon + 12;
  HDC tdc = inside ? GetWindowDC(hwnd) : GetDC(0);
  int ox = inside ? 0 : L.window.left, oy = inside ? 0 : L.window.top;
  SelectObject(tdc, GetStockObject(ANSI_VAR_FONT));
  SetBkColor(tdc, SysColor(active ? COLOR_ACTIVECAPTION : COLOR_WINDOW));
  SetTextColor(tdc, SysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
  RECT calc = MakeRect(0, 0, 0, 0);
  DrawText(tdc, title.c_str(), int(title.size()), &calc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  int cx = ox + w / 2;
  RECT tr = MakeRect(cx - calc.right / 2 - 2, oy + icon + 2, cx + (calc.right + 1) / 2 + 2,
                     oy + icon + 2 + calc.bottom);
  DrawText(tdc, title.c_str(), int(title.size()), &tr,
           DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_NOCLIP);
  ReleaseDC(inside ? hwnd : 0, tdc);
}

}  // namespace

void PaintNonClient(HWND hwnd, bool active) {
  Layout L;
  if (!ComputeLayout(hwnd, &L)) return;
  if (WindowIconic(hwnd)) {
    PaintIconic(hwnd, L, active);
    return;
  }
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  ExcludeClipRect(hdc, L.client.left, L.client.top, L.client.right, L.client.bottom);
  PaintFrame(hdc, L, active);
  if (L.caption) PaintCaption(hdc, hwnd, L, active);
  if (L.menu) PaintMenuBar(hdc, hwnd, L);
  int sv = SysMetric(SM_CXVSCROLL), sh = SysMetric(SM_CYHSCROLL);
  bool vs = L.style & WS_VSCROLL, hs = L.style & WS_HSCROLL;
  const RECT& c = L.client;
  if (vs) PaintScrollBar(hdc, hwnd, MakeRect(c.right, c.top, c.right + sv, c.bottom), true);
  if (hs) PaintScrollBar(hdc, hwnd, MakeRect(c.left, c.bottom, c.right, c.bottom + sh), false);
  if (vs && hs) Fill(hdc, c.right, c.bottom, c.right + sv, c.bottom + sh, COLOR_BTNFACE);
  ReleaseDC(hwnd, hdc);
}

bool SaveScreenshot(const std::string& hostPath, HWND hwnd) {
  const Surface& s = Screen();
  RECT r = MakeRect(0, 0, s.width, s.height);
  if (hwnd) {
    RECT w;
    if (!WindowScreenRect(hwnd, &w) || !Intersect(w, r, &r)) return false;
  }
  int width = r.right - r.left, height = r.bottom - r.top;
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    if (png) png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  std::vector<png_byte> row(size_t(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      COLORREF c = s.At(x, y);
      size_t i = size_t(x - r.left) * 3;
      row[i] = GetRValue(c);
      row[i + 1] = GetGValue(c);
      row[i + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace win16::gdi
