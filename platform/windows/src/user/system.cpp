// System metrics and colours, the cursor state, the caret and the scroll
// bar state of windows.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "user/internal.h"
#include "win16/testing.h"

namespace win16::user {
namespace {

// The standard colour scheme of a VGA session.
constexpr std::array<COLORREF, COLOR_ENDCOLORS + 1> kStandardColors = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};
// The live colour table, indexed directly by COLOR_ number. COLOR_ENDCOLORS is itself a valid
// index, hence the extra entry. SetSysColors writes here, SysColor reads here, and the session end
// copies the standard scheme back.
std::array<COLORREF, COLOR_ENDCOLORS + 1> g_colors = kStandardColors;

// The one caret shared by all tasks. The hide count and the drawn flag are separate: a count of
// zero means the caret may show, while drawn says that its inverted pixels are on the screen now.
// They differ when the owner is not visible.
struct Caret {
  HWND owner = 0;
  HBITMAP bitmap = 0;
  int16_t width = 0, height = 0;
  POINT pos{0, 0};
  int hidden = 1;  // a new caret starts hidden
  bool drawn = false;
  // Creating or destroying a caret leaves this alone, so a program's setting lasts until the
  // session ends.
  UINT blink = 530;
};
Caret g_caret;

// Draws and erases with the same operation, since inverting the same pixels twice restores them.
// The drawn flag must therefore flip with each PatBlt and stay as it is when no DC was obtained.
// Position and size must not change while the caret is drawn.
void InvertCaret() {
  Caret& c = g_caret;
  if (!W(c.owner)) return;
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, dc);
  c.drawn = !c.drawn;
}

void EraseCaret() {
  if (g_caret.drawn) InvertCaret();
}

// Inverts only when nothing is on the screen yet; a second inversion would wipe the caret out.
void DrawCaret() {
  if (!g_caret.drawn && g_caret.hidden == 0 && IsWindowVisible(g_caret.owner)) InvertCaret();
}

// Gives null for a dead window and for a bar outside SB_HORZ to SB_CTL, which also rules out
// SB_BOTH. The result points into the window record, so it must not be kept once the window may
// have gone.
ScrollState* Bar(HWND hwnd, int bar) {
  WindowRec* w = W(hwnd);
  if (!w || bar < SB_HORZ || bar > SB_CTL) return nullptr;
  return &w->scroll[bar];
}

void RedrawBar(HWND hwnd, int bar) {
  if (!IsWindowVisible(hwnd)) return;
  // A scroll bar control is a window of its own and repaints its client area; a standard bar
  // belongs to the frame, so the frame is asked to paint.
  if (bar == SB_CTL)
    InvalidateRect(hwnd, nullptr, TRUE);
  else
    Send(hwnd, WM_NCPAINT, 1, 0);
}

// Shows or hides a standard bar; the client area follows.
void SetBarVisible(HWND hwnd, int bar, bool show) {
  WindowRec* w = W(hwnd);
  if (!w) return;
  DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  // Without this test every repeated call would force a new frame calculation.
  if (bool(w->style & bit) == show) return;
  if (show)
    w->style |= bit;
  else
    w->style &= ~bit;
  // Position, size, Z order and activation stay put; the call only makes the frame be worked out
  // again with the new style bit.
  SetWindowPos(hwnd, 0, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

COLORREF SysColor(int index) {
  return (index >= 0 && index <= COLOR_ENDCOLORS) ? g_colors[size_t(index)] : 0;
}

void SystemOnSessionEnded() {
  // The caret went with its window; the settings a program changed go back
  // to the standard ones.
  g_caret = Caret{};
  g_colors = kStandardColors;
}

// IsAncestor counts the window itself, so this covers the caret's owner and any window above it.
// It has to run while the owner's record still exists, because erasing needs a DC of that window.
void CaretOnDestroy(HWND hwnd) {
  if (g_caret.owner && IsAncestor(hwnd, g_caret.owner)) DestroyCaret();
}

// Takes one hide level for the time of a paint. The flag keeps a repeated call from taking a
// second level that ShowCaretAfterPaint would not give back.
void HideCaretForPaint(WindowRec* w) {
  if (g_caret.owner == w->hwnd && !w->paintHidCaret) {
    w->paintHidCaret = true;
    HideCaret(w->hwnd);
  }
}

void ShowCaretAfterPaint(WindowRec* w) {
  if (w->paintHidCaret) {
    w->paintHidCaret = false;
    if (g_caret.owner == w->hwnd) ShowCaret(w->hwnd);
  }
}

}  // namespace win16::user

using namespace win16::user;
using win16::user::W;

// Apart from the screen size, which Desktop() takes from the display, the answers are fixed.
// Layout and CreateWindowEx build on them, so a changed value here moves frames, captions and
// default positions.
int GetSystemMetrics(int index) {
  UserState& s = S();
  switch (index) {
    case SM_CXSCREEN:
      return s.screenW;
    case SM_CYSCREEN:
      return s.screenH;
    case SM_CXVSCROLL:
      return 17;
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 20;
    case SM_CXBORDER:
      return 1;
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
      return 4;
    case SM_CYDLGFRAME:
      return 4;
    case SM_CYVTHUMB:
      return 17;
    case SM_CXHTHUMB:
      return 17;
    case SM_CXICON:
      return 32;
    case SM_CYICON:
      return 32;
    case SM_CXCURSOR:
      return 32;
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 18;
    case SM_CXFULLSCREEN:
      return s.screenW;
    case SM_CYFULLSCREEN:
      // The screen height less the caption height of 20: a 480 line screen gives 460.
      return s.screenH - 20;
    case SM_CYKANJIWINDOW:
      return 0;
    case SM_MOUSEPRESENT:
      return 1;
    case SM_CYVSCROLL:
      return 17;
    case SM_CXHSCROLL:
      return 17;
    case SM_DEBUG:
      return 0;
    case SM_SWAPBUTTON:
      return 0;
    case SM_CXMIN:
      return 100;
    case SM_CYMIN:
      return 28;
    case SM_CXSIZE:
      return 18;
    case SM_CYSIZE:
      return 18;
    case SM_CXFRAME:
      return 4;
    case SM_CYFRAME:
      return 4;
    case SM_CXMINTRACK:
      return 100;
    case SM_CYMINTRACK:
      return 28;
    case SM_CXDOUBLECLK:
      return 4;
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
      return 64;
    case SM_CYICONSPACING:
      return 64;
    case SM_MENUDROPALIGNMENT:
      return 0;
    case SM_PENWINDOWS:
      return 0;
    case SM_DBCSENABLED:
      return 0;
  }
  return 0;
}

COLORREF GetSysColor(int index) { return SysColor(index); }

// An element outside the table is skipped and the rest of the list still applies.
void SetSysColors(int count, const int16_t* elements, const COLORREF* values) {
  if (!elements || !values || count <= 0) return;
  for (int i = 0; i < count; ++i)
    if (elements[i] >= 0 && elements[i] <= COLOR_ENDCOLORS)
      win16::user::g_colors[size_t(elements[i])] = values[i];
  // Works on a copy, since a handler may create or destroy windows and so change the desktop's
  // list. Send passes over handles that have died meanwhile.
  std::vector<HWND> tops(W(Desktop())->children);
  for (HWND h : tops) Send(h, WM_SYSCOLORCHANGE, 0, 0);
  InvalidateRect(0, nullptr, TRUE);
}

void MessageBeep(UINT alert) { win16::testing::LogEvent("beep", std::to_string(alert)); }

BOOL SetDeskWallPaper(LPCSTR file) {
  win16::testing::LogEvent("wallpaper",
                           file != nullptr ? std::string(file, strnlen(file, 256)) : "");
  return TRUE;
}

// Handles the wallpaper action only. The wallpaper is set before the profile is written, so a
// failed write returns FALSE with the wallpaper event already logged and no broadcast sent.
BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT winIni) {
  if (action != SPI_SETDESKWALLPAPER || param == nullptr) return FALSE;
  const char* file = static_cast<const char*>(param);
  SetDeskWallPaper(file);
  if ((winIni & SPIF_UPDATEINIFILE) != 0 && !WriteProfileString("desktop", "Wallpaper", file))
    return FALSE;
  if ((winIni & SPIF_SENDWININICHANGE) != 0)
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("desktop"));
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = S().cursor;
  S().cursor = cursor;
  return old;
}

HCURSOR GetCursor() { return S().cursor; }

// Calls nest: two hides need two shows to get back to the same count. The new count is returned,
// not the old one.
int ShowCursor(BOOL show) {
  S().cursorCount += show ? 1 : -1;
  return S().cursorCount;
}

// ---- caret ------------------------------------------------------------------

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  // A bad window is refused before DestroyCaret, so the current caret survives the failed call.
  if (!W(hwnd)) return;
  DestroyCaret();
  Caret& c = g_caret;
  c.owner = hwnd;
  c.bitmap = bitmap;
  c.width = int16_t(width > 0 ? width : GetSystemMetrics(SM_CXBORDER));
  c.height = int16_t(height > 0 ? height : GetSystemMetrics(SM_CYBORDER));
  c.pos = POINT{0, 0};
  c.hidden = 1;
  c.drawn = false;
  if (WindowRec* w = W(hwnd); w && w->paintHidCaret) c.hidden++;
}

void DestroyCaret() {
  EraseCaret();
  // A paint under way must not give a hide level back to a caret that is gone, or to a new one
  // made in the same window.
  if (WindowRec* w = W(g_caret.owner)) w->paintHidCaret = false;
  g_caret.owner = 0;
  g_caret.hidden = 1;
  g_caret.drawn = false;
}

// Without a window the question is whether the caret belongs to the calling task; with one, it
// must be the owner itself.
static bool CaretMine(HWND hwnd) {
  Caret& c = g_caret;
  if (!W(c.owner)) return false;
  if (hwnd) return hwnd == c.owner;
  return W(c.owner)->task == win16::sched::CurrentTask();
}

void ShowCaret(HWND hwnd) {
  // The count never drops below zero, so surplus shows are not saved up. With a count of 2 the
  // first call draws nothing and the second draws the caret.
  if (!CaretMine(hwnd) || g_caret.hidden == 0) return;
  if (--g_caret.hidden == 0) DrawCaret();
}

void HideCaret(HWND hwnd) {
  if (!CaretMine(hwnd)) return;
  // Only the step from 0 to 1 erases; deeper hides just count.
  if (g_caret.hidden++ == 0) EraseCaret();
}

void SetCaretPos(int x, int y) {
  if (!W(g_caret.owner)) return;
  bool was = g_caret.drawn;
  // Must come before the position changes, because erasing inverts at the stored position and
  // would otherwise leave the old image behind.
  EraseCaret();
  g_caret.pos = POINT{int16_t(x), int16_t(y)};
  if (was) DrawCaret();
}

void GetCaretPos(POINT* p) {
  if (p) *p = g_caret.pos;
}

void SetCaretBlinkTime(UINT ms) { g_caret.blink = ms; }

UINT GetCaretBlinkTime() { return g_caret.blink; }

// Reports zeros when no live window owns the caret. Shown follows the hide count alone, not
// whether pixels are drawn.
void win16::user::CaretNow(HWND* window, POINT* pos, int* width, int* height, bool* shown) {
  const Caret& c = g_caret;
  bool live = W(c.owner) != nullptr;
  *window = live ? c.owner : 0;
  *pos = live ? c.pos : POINT{0, 0};
  *width = live ? c.width : 0;
  *height = live ? c.height : 0;
  *shown = live && c.hidden == 0;
}

// ---- scroll bars ------------------------------------------------------------

void SetScrollRange(HWND hwnd, int bar, int nMin, int nMax, BOOL redraw) {
  // Bounds of -32768 and 32767 each fit, yet together they span 65535 and are refused; 0 to 32767
  // is just accepted.
  ScrollState* st = Bar(hwnd, bar);
  // Positions are 16-bit: a bound outside that, or a wider range, is refused.
  if (!st || nMin < -32768 || nMax > 32767 || nMax < nMin || nMax - nMin > 32767) return;
  st->min = int16_t(nMin);
  st->max = int16_t(nMax);
  // A position of 80 becomes 50 when the range shrinks to 0 to 50.
  st->pos = std::clamp(st->pos, st->min, st->max);
  if (bar != SB_CTL) {
    // Equal bounds hide a standard bar, and unequal ones bring it back.
    bool show = nMin != nMax;
    WindowRec* w = W(hwnd);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    // A change of visibility already goes through a frame change, so no separate redraw follows,
    // whatever the redraw argument says.
    if (bool(w->style & bit) != show) {
      SetBarVisible(hwnd, bar, show);
      return;
    }
  }
  if (redraw) RedrawBar(hwnd, bar);
}

void GetScrollRange(HWND hwnd, int bar, LPINT lpMin, LPINT lpMax) {
  ScrollState* st = Bar(hwnd, bar);
  int16_t mn = 0, mx = 0;
  // A hidden standard bar answers 0 and 0 although its record keeps the real range.
  if (st) {
    WindowRec* w = W(hwnd);
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (bar == SB_CTL || (w->style & bit)) {
      mn = st->min;
      mx = st->max;
    }
  }
  if (lpMin) *lpMin = mn;
  if (lpMax) *lpMax = mx;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollState* st = Bar(hwnd, bar);
  if (!st) return 0;
  int16_t old = st->pos;
  st->pos = int16_t(std::clamp<int>(pos, st->min, st->max));
  // The position is stored either way; a redraw is spared when clamping or an equal value leaves
  // it unchanged.
  if (redraw && st->pos != old) RedrawBar(hwnd, bar);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollState* st = Bar(hwnd, bar);
  return st ? st->pos : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!W(hwnd)) return;
  // For SB_CTL the handle is the scroll bar control itself, so the whole window is shown or
  // hidden.
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return;
  }
  if (bar == SB_HORZ || bar == SB_BOTH) SetBarVisible(hwnd, SB_HORZ, show);
  if (bar == SB_VERT || bar == SB_BOTH) SetBarVisible(hwnd, SB_VERT, show);
}
