// The colour box "QGColorBox:7:WIN": a grid of colour cells, the standard
// colours and then sixteen custom ones, one of them selected. The user's
// new choice is told to the parent; a choice by message is not.
#include <cstring>
#include <map>

#include "internal.h"

namespace kovgui {
namespace {

// Keeps one record per window in g_boxes, made with the standard colours when first asked for and
// erased at WM_DESTROY. Mouse and key input both end in Choose, which changes the selection,
// repaints and notifies the parent, while KOVCOLOR_SETSEL writes the selection directly. Painting
// and hit testing divide the client area by the same arithmetic, so CellRect and CellAt must
// change together.
constexpr COLORREF kStandard[KOVCOLOR_CUSTOM_FIRST] = KOVCOLOR_STANDARD_COLORS;
constexpr int kRows = KOVCOLOR_CELLS / KOVCOLOR_COLUMNS;

struct ColorBox {
  COLORREF colors[KOVCOLOR_CELLS] = {};
  int16_t selected = 0;
  bool focus = false;
};

std::map<HWND, ColorBox> g_boxes;

ColorBox& Of(HWND box) {
  auto it = g_boxes.find(box);
  if (it != g_boxes.end()) return it->second;
  // The new record is zero-filled, so the custom cells stay 0 (black) until KOVCOLOR_SETCUSTOM.
  // The reference stays good while other boxes come and go, as map nodes do not move.
  ColorBox& b = g_boxes[box];
  std::memcpy(b.colors, kStandard, sizeof kStandard);
  return b;
}

bool Valid(long index) { return index >= 0 && index < KOVCOLOR_CELLS; }

// Cell `index` inside the client area: the grid fills it evenly.
RECT CellRect(HWND box, int index) {
  RECT client;
  GetClientRect(box, &client);
  int w = client.right / KOVCOLOR_COLUMNS, h = client.bottom / kRows;
  int col = index % KOVCOLOR_COLUMNS, row = index / KOVCOLOR_COLUMNS;
  return {int16_t(col * w), int16_t(row * h), int16_t((col + 1) * w), int16_t((row + 1) * h)};
}

int CellAt(HWND box, int x, int y) {
  RECT client;
  GetClientRect(box, &client);
  int w = client.right / KOVCOLOR_COLUMNS, h = client.bottom / kRows;
  // A client area narrower than the column count gives w = 0, which must be caught before the
  // divisions below.
  if (w <= 0 || h <= 0 || x < 0 || y < 0) return -1;
  int col = x / w, row = y / h;
  // Rounding down can leave a strip right of or below the grid that belongs to no cell: with w =
  // 10, an x of 10 * KOVCOLOR_COLUMNS is already past the last column. Choose ignores the -1.
  if (col >= KOVCOLOR_COLUMNS || row >= kRows) return -1;
  return row * KOVCOLOR_COLUMNS + col;
}

RECT Shrunk(RECT r, int by) {
  return {int16_t(r.left + by), int16_t(r.top + by), int16_t(r.right - by), int16_t(r.bottom - by)};
}

void Paint(HWND window, ColorBox& b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, HBRUSH(COLOR_BTNFACE + 1));
  HBRUSH frame = HBRUSH(GetStockObject(BLACK_BRUSH));
  for (int i = 0; i < KOVCOLOR_CELLS; ++i) {
    RECT cell = CellRect(window, i);
    // The selection frame takes the outermost pixel, the focus rectangle the next one in, and the
    // colour starts two pixels in, so none covers another.
    if (i == b.selected) FrameRect(dc, &cell, frame);
    cell = Shrunk(cell, 2);
    HBRUSH brush = CreateSolidBrush(b.colors[i]);
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
    FrameRect(dc, &cell, HBRUSH(GetStockObject(GRAY_BRUSH)));
  }
  if (b.focus) {
    RECT cell = Shrunk(CellRect(window, b.selected), 1);
    DrawFocusRect(dc, &cell);
  }
  EndPaint(window, &ps);
}

// A choice of the user's: told to the parent when it changes the selection.
void Choose(HWND window, ColorBox& b, int index) {
  if (!Valid(index) || index == b.selected) return;
  b.selected = int16_t(index);
  InvalidateRect(window, nullptr, TRUE);
  // The selection is stored before the parent is told, so a KOVCOLOR_GETSEL from its handler sees
  // the new one. Nothing touches b afterwards, as that handler may destroy the window.
  HWND parent = GetParent(window);
  if (parent)
    SendMessage(parent, WM_COMMAND, GetWindowWord(window, GWW_ID),
                MAKELPARAM(window, KOVCOLOR_NOTIFY_SELECT));
}

// At an edge the index comes back unchanged, so the key counts as handled but Choose does nothing;
// -1 leaves the key to DefWindowProc. Left and Right run on across row ends.
int Moved(int index, WPARAM key) {
  int row = index / KOVCOLOR_COLUMNS;
  switch (key) {
    case VK_LEFT:
      return index > 0 ? index - 1 : index;
    case VK_RIGHT:
      return index + 1 < KOVCOLOR_CELLS ? index + 1 : index;
    case VK_UP:
      return row > 0 ? index - KOVCOLOR_COLUMNS : index;
    case VK_DOWN:
      return row + 1 < kRows ? index + KOVCOLOR_COLUMNS : index;
    case VK_HOME:
      return 0;
    case VK_END:
      return KOVCOLOR_CELLS - 1;
    default:
      return -1;
  }
}

}  // namespace

LRESULT ColorBoxProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      Of(window);
      return 0;
    case WM_DESTROY:
      g_boxes.erase(window);
      return 0;
    case WM_PAINT:
      Paint(window, Of(window));
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between its controls.
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Of(window).focus = msg == WM_SETFOCUS;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != window) SetFocus(window);
      Choose(window, Of(window), CellAt(window, int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))));
      return 0;
    case WM_KEYDOWN: {
      ColorBox& b = Of(window);
      int to = Moved(b.selected, wParam);
      if (to < 0) break;
      Choose(window, b, to);
      return 0;
    }
    case KOVCOLOR_SETSEL: {
      if (!Valid(long(int16_t(wParam)))) return -1;
      ColorBox& b = Of(window);
      if (b.selected != int16_t(wParam)) InvalidateRect(window, nullptr, TRUE);
      b.selected = int16_t(wParam);
      return b.selected;
    }
    case KOVCOLOR_GETSEL:
      return Of(window).selected;
    case KOVCOLOR_GETCOLOR:
      return Valid(long(int16_t(wParam))) ? LRESULT(Of(window).colors[int16_t(wParam)]) : 0;
    case KOVCOLOR_SETCUSTOM: {
      const auto* custom = reinterpret_cast<const COLORREF*>(lParam);
      if (!custom) return FALSE;
      ColorBox& b = Of(window);
      // The caller's array must hold a colour for every custom cell, as the copy takes them all.
      std::memcpy(b.colors + KOVCOLOR_CUSTOM_FIRST, custom,
                  sizeof(COLORREF) * (KOVCOLOR_CELLS - KOVCOLOR_CUSTOM_FIRST));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    }
    case KOVCOLOR_FIND: {
      const ColorBox& b = Of(window);
      // The lowest index wins, so a colour that is both standard and custom is found as the
      // standard one.
      for (int i = 0; i < KOVCOLOR_CELLS; ++i)
        if (b.colors[i] == COLORREF(lParam)) return i;
      return -1;
    }
    default:
      break;
  }
  return DefWindowProc(window, msg, wParam, lParam);
}

}  // namespace kovgui
