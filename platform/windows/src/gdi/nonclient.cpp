// Non-client painting (frame, caption, menu bar, scroll bars, minimised
// windows) and PNG screenshots of the screen or of a window.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "gdi/gdi_internal.h"
#include "internal/hooks.h"
#include "windows.h"

namespace win16::gdi {
namespace {

// System colour as a FillRect brush value.
HBRUSH Sys(int color) { return HBRUSH(color + 1); }

// The right and bottom edges are exclusive. An empty or reversed rectangle paints nothing, so
// callers can pass parts that have no room without checking first.
void Fill(HDC hdc, int l, int t, int r, int b, int color) {
  RECT rc = MakeRect(l, t, r, b);
  if (!RectEmpty(rc)) FillRect(hdc, &rc, Sys(color));
}

// Draws a border just inside the rectangle, with the same edges and the same treatment of empty
// rectangles as Fill.
void Frame(HDC hdc, int l, int t, int r, int b, int color) {
  RECT rc = MakeRect(l, t, r, b);
  if (!RectEmpty(rc)) FrameRect(hdc, &rc, Sys(color));
}

// A filled triangle pointing up, down, left or right, centred in the box.
void Arrow(HDC hdc, const RECT& box, char dir, COLORREF color) {
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // s is half the length of the triangle's base and at least 2, so arrows stay visible in tiny
  // boxes. In a 16 x 16 box s is 4: the base of an up arrow runs from cx - 4 to cx + 5 at cy + 2,
  // and its tip is at cy - 3.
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
    // Any other letter points right; callers pass 'r'.
    default:
      p[0] = {int16_t(cx - s / 2), int16_t(cy - s)};
      p[1] = {int16_t(cx - s / 2), int16_t(cy + s + 1)};
      p[2] = {int16_t(cx + s / 2 + 1), int16_t(cy)};
      break;
  }
  HBRUSH br = CreateSolidBrush(color);
  HGDIOBJ oldB = SelectObject(hdc, br);
  // Without a pen the polygon is just its filled interior, with no outline to thicken the small
  // shape.
  HGDIOBJ oldP = SelectObject(hdc, GetStockObject(NULL_PEN));
  Polygon(hdc, p, 3);
  // The old objects go back into the DC before the brush is deleted, because a brush must not be
  // deleted while it is selected.
  SelectObject(hdc, oldP);
  SelectObject(hdc, oldB);
  DeleteObject(br);
}

// A push-button-like box with a black outline.
void ButtonBox(HDC hdc, const RECT& r) {
  // The order matters: the face covers the box, then the outline and the edges go over it. In a 16
  // x 16 box the highlight runs along row 1 and column 1 up to pixel 13, and the shadow along row
  // 14 and column 14, which leaves the two shared corners to the shadow.
  Fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
  Frame(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
  Fill(hdc, r.left + 1, r.top + 1, r.right - 2, r.top + 2, COLOR_BTNHIGHLIGHT);
  Fill(hdc, r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, COLOR_BTNHIGHLIGHT);
  Fill(hdc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
  Fill(hdc, r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
}

std::string Title(HWND hwnd) {
  char buf[256] = {0};
  // The clamp keeps the length within the buffer whatever the call returns, so longer titles are
  // cut to 255 characters.
  int n = std::clamp(GetWindowText(hwnd, buf, int(sizeof buf)), 0, int(sizeof buf) - 1);
  return std::string(buf, size_t(n));
}

// Parts are painted where the window area lays them out, so that hit-testing
// and the picture agree.
void PaintFrame(HDC hdc, const user::FrameLayout& L, bool thick, bool active) {
  // The window rectangle is taken to start at 0, 0, so its right and bottom serve as width and
  // height.
  int w = L.window.right, h = L.window.bottom;
  if (L.frame <= 0) return;
  Frame(hdc, 0, 0, w, h, COLOR_WINDOWFRAME);
  int f = L.frame;
  // A frame one pixel wide is just the outline; there is no room for a coloured band.
  if (f <= 1) return;
  // Sizing frames use the border colours, other wide frames the caption colours.
  int band = thick ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                   : (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  // The bands lie inside the outer outline. With a frame of 4, the top band covers rows 1 and 2,
  // and row 3 is where a sizing frame gets its inner outline. The side bands start below the top
  // one, so they don't overlap.
  Fill(hdc, 1, 1, w - 1, f - 1, band);
  Fill(hdc, 1, h - f + 1, w - 1, h - 1, band);
  Fill(hdc, 1, f - 1, f - 1, h - f + 1, band);
  Fill(hdc, w - f + 1, f - 1, w - 1, h - f + 1, band);
  if (thick) {
    Frame(hdc, f - 1, f - 1, w - f + 1, h - f + 1, COLOR_WINDOWFRAME);
    // Sizing marks across the frame, a caption height from each corner.
    int m = GetSystemMetrics(SM_CYCAPTION) + f - 1;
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

// Paints from the outside in: background, system-menu box, buttons, then the title in what
// remains. Boxes that are empty in the layout are skipped and leave their room to the title.
void PaintCaption(HDC hdc, HWND hwnd, const user::FrameLayout& L, bool maximized, bool active) {
  const RECT& cap = L.caption;
  int top = cap.top, bottom = cap.bottom - 1;  // last row: the line under it
  if (bottom <= top) return;
  Fill(hdc, cap.left, bottom, cap.right, bottom + 1, COLOR_WINDOWFRAME);
  Fill(hdc, cap.left, top, cap.right, bottom, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  // The space for the title. Each box painted below moves one of these limits inwards.
  int textL = cap.left, textR = cap.right;
  COLORREF arrow = GetSysColor(COLOR_BTNTEXT);
  if (!RectEmpty(L.sysMenu)) {
    const RECT& box = L.sysMenu;
    Fill(hdc, box.left, box.top, box.right, box.bottom, COLOR_BTNFACE);
    // A dividing line just right of the box, which is why the title area starts at box.right + 1.
    Fill(hdc, box.right, box.top, box.right + 1, box.bottom, COLOR_WINDOWFRAME);
    // The bar of the system-menu box.
    int cy = (box.top + box.bottom) / 2;
    // The bar is three pixels high. Framing it after the fill leaves the highlight in the middle
    // row, and the shadow then goes below it, shifted right by one.
    Fill(hdc, box.left + 3, cy - 1, box.right - 3, cy + 2, COLOR_BTNHIGHLIGHT);
    Frame(hdc, box.left + 3, cy - 1, box.right - 3, cy + 2, COLOR_WINDOWFRAME);
    Fill(hdc, box.left + 4, cy + 2, box.right - 2, cy + 3, COLOR_BTNSHADOW);
    textL = box.right + 1;
  }
  if (!RectEmpty(L.maxButton)) {
    const RECT& b = L.maxButton;
    ButtonBox(hdc, b);
    if (maximized) {
      // A maximised window shows two arrows, in halves that overlap slightly: a button from 0 to
      // 20 gives 0..11 for the upper one and 9..20 for the lower.
      RECT up = MakeRect(b.left, b.top, b.right, (b.top + b.bottom) / 2 + 1);
      RECT dn = MakeRect(b.left, (b.top + b.bottom) / 2 - 1, b.right, b.bottom);
      Arrow(hdc, up, 'u', arrow);
      Arrow(hdc, dn, 'd', arrow);
    } else {
      Arrow(hdc, b, 'u', arrow);
    }
    textR = b.left;
  }
  if (!RectEmpty(L.minButton)) {
    ButtonBox(hdc, L.minButton);
    Arrow(hdc, L.minButton, 'd', arrow);
    // Replaces the limit set by the maximise button, so this block has to stay after that one.
    textR = L.minButton.left;
  }
  std::string title = Title(hwnd);
  if (title.empty() || textR <= textL) return;
  // Saving the DC means the font, text colour and background mode set for the title don't carry
  // over to the parts painted later with the same DC.
  int saved = SaveDC(hdc);
  SelectObject(hdc, GetStockObject(SYSTEM_FONT));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT tr = MakeRect(textL, top, textR, bottom);
  // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
  DrawText(hdc, title.c_str(), int(title.size()), &tr,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  RestoreDC(hdc, saved);
}

// Paints the shaft over the full length, then an arrow button at both ends, then the thumb between
// them. One routine serves both directions by swapping the axis it measures along.
void PaintScrollBar(HDC hdc, HWND hwnd, const RECT& r, bool vertical) {
  if (RectEmpty(r)) return;
  int bar = vertical ? SB_VERT : SB_HORZ;
  int16_t mn = 0, mx = 0;
  GetScrollRange(hwnd, bar, &mn, &mx);
  int pos = GetScrollPos(hwnd, bar);
  Fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_SCROLLBAR);
  Frame(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  // Arrow buttons are as long as the bar is thick, unless the bar is too short: a length of 20
  // with a thickness of 16 gives two buttons of 10, which meet in the middle.
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  COLORREF ac = GetSysColor(COLOR_BTNTEXT);
  RECT a1 = vertical ? MakeRect(r.left, r.top, r.right, r.top + arrow)
                     : MakeRect(r.left, r.top, r.left + arrow, r.bottom);
  RECT a2 = vertical ? MakeRect(r.left, r.bottom - arrow, r.right, r.bottom)
                     : MakeRect(r.right - arrow, r.top, r.right, r.bottom);
  ButtonBox(hdc, a1);
  ButtonBox(hdc, a2);
  Arrow(hdc, a1, vertical ? 'u' : 'l', ac);
  Arrow(hdc, a2, vertical ? 'd' : 'r', ac);
  int shaft = len - 2 * arrow;
  int thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (thumb <= 0) thumb = arrow;
  // A shaft too short for the thumb also ends here. The arrows are already painted by then.
  if (mx <= mn || shaft < thumb) return;  // no range: no thumb
  // Keeps the thumb between the arrows even if the position lies outside the range.
  pos = std::clamp(pos, int(mn), int(mx));
  // Only shaft - thumb pixels are free for movement. With arrows of 16, a shaft of 84, a thumb of
  // 16 and a range of 0..100, position 50 gives 16 + 50 * 68 / 100 = 50. At 100 the offset is 84,
  // and the thumb ends where the second arrow starts.
  int off = arrow + int(long(pos - mn) * (shaft - thumb) / (mx - mn));
  RECT t = vertical ? MakeRect(r.left, r.top + off, r.right, r.top + off + thumb)
                    : MakeRect(r.left + off, r.top, r.left + off + thumb, r.bottom);
  ButtonBox(hdc, t);
}

// Draws the icon through the window's own DC and releases it, then gets a second DC for the title,
// which may have to lie outside the window.
void PaintIconic(HWND hwnd, const RECT& screen, bool active) {
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  int w = screen.right - screen.left, h = screen.bottom - screen.top;
  int icon = GetSystemMetrics(SM_CXICON);
  int ix = (w - icon) / 2;
  // A generic icon: a small window with a caption bar.
  Fill(hdc, ix, 0, ix + icon, icon, COLOR_WINDOW);
  Frame(hdc, ix, 0, ix + icon, icon, COLOR_WINDOWFRAME);
  Fill(hdc, ix + 1, 1, ix + icon - 1, 7, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  Fill(hdc, ix + 1, 7, ix + icon - 1, 8, COLOR_WINDOWFRAME);
  ReleaseDC(hwnd, hdc);
  std::string title = Title(hwnd);
  if (title.empty()) return;
  // The title goes under the icon (inside the window when it has room).
  bool inside = h >= icon + 12;
  // A window with fewer than 12 pixels below the icon gets its title through the screen DC.
  // Coordinates there are relative to the screen, so the window's position is added; in the
  // window's own DC the origin is 0, 0.
  HDC tdc = inside ? GetWindowDC(hwnd) : GetDC(0);
  int ox = inside ? 0 : screen.left, oy = inside ? 0 : screen.top;
  SelectObject(tdc, GetStockObject(ANSI_VAR_FONT));
  SetBkColor(tdc, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_WINDOW));
  SetTextColor(tdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
  RECT calc = MakeRect(0, 0, 0, 0);
  // This first call measures the text and draws nothing.
  DrawText(tdc, title.c_str(), int(title.size()), &calc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  int cx = ox + w / 2;
  // Centres the text with a margin of 2 on both sides. Rounding up on the right keeps odd widths
  // whole: 31 pixels give cx - 17 to cx + 18, which is 35 wide.
  RECT tr = MakeRect(cx - calc.right / 2 - 2, oy + icon + 2, cx + (calc.right + 1) / 2 + 2,
                     oy + icon + 2 + calc.bottom);
  DrawText(tdc, title.c_str(), int(title.size()), &tr,
           DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_NOCLIP);
  // The DC goes back to the window it was obtained from, or to the screen.
  ReleaseDC(inside ? hwnd : 0, tdc);
}

}  // namespace

// Paints everything outside the client area from a single layout. Minimised windows take a
// separate path, since they have no frame parts to draw. Without a layout or a DC nothing is
// painted.
void PaintNonClient(HWND hwnd, bool active) {
  user::FrameLayout L;
  if (!user::GetFrameLayout(hwnd, &L)) return;
  if (IsIconic(hwnd)) {
    RECT screen;
    GetWindowRect(hwnd, &screen);
    PaintIconic(hwnd, screen, active);
    return;
  }
  HDC hdc = GetWindowDC(hwnd);
  if (!hdc) return;
  uint32_t style = uint32_t(GetWindowLong(hwnd, GWL_STYLE));
  // Cuts the client area out of the DC before any painting, so the parts below can't draw over the
  // window's contents.
  ExcludeClipRect(hdc, L.client.left, L.client.top, L.client.right, L.client.bottom);
  PaintFrame(hdc, L, style & WS_THICKFRAME, active);
  PaintCaption(hdc, hwnd, L, style & WS_MAXIMIZE, active);
  // The menu area paints its own bar, so that its hit-testing and the
  // picture agree.
  if (!RectEmpty(L.menuBar)) win16::res::PaintMenuBar(hwnd, hdc, L.menuBar);
  PaintScrollBar(hdc, hwnd, L.vScroll, true);
  PaintScrollBar(hdc, hwnd, L.hScroll, false);
  // Without a size box the rectangle is empty and Fill does nothing.
  Fill(hdc, L.sizeBox.left, L.sizeBox.top, L.sizeBox.right, L.sizeBox.bottom, COLOR_BTNFACE);
  ReleaseDC(hwnd, hdc);
}

// Writes the screen, or the part of it that a window covers, as an 8-bit RGB file. A window
// picture is cut from the screen surface, so it also shows whatever is painted over the window
// there.
bool SaveScreenshot(const std::string& hostPath, HWND hwnd) {
  const Surface& s = Screen();
  RECT r = MakeRect(0, 0, s.width, s.height);
  if (hwnd) {
    RECT w;
    if (!IsWindow(hwnd)) return false;
    GetWindowRect(hwnd, &w);
    // Limits the area to the screen, because At reads pixels without a bounds check. A window
    // entirely off the screen gives false before any file is opened.
    if (!Intersect(w, r, &r)) return false;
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
  // Created before setjmp, so the return on the error path still frees it. Objects with
  // destructors must not be created between setjmp and the last libpng call, since the jump would
  // skip them.
  std::vector<png_byte> row(size_t(width) * 3);
  // With no error handler set, libpng reports a failure in any of the calls below by jumping back
  // here. This branch then releases both structures and the file.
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
      // Columns count from the left edge of the cut-out: with r.left at 100, x = 102 is stored
      // from byte 6.
      size_t i = size_t(x - r.left) * 3;
      row[i] = GetRValue(c);
      row[i + 1] = GetGValue(c);
      row[i + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing writes out what is still buffered, so an error such as a full disk may show up only
  // here.
  return std::fclose(f) == 0;
}

}  // namespace win16::gdi
