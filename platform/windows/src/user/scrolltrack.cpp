// Scroll-bar tracking: a press on a window's scroll bar or a scroll-bar
// control runs a modal loop until the button comes up. Arrows and the shaft
// repeat on the session clock; the thumb follows the mouse.
#include <algorithm>

#include "user/internal.h"

namespace win16::user {

namespace {

constexpr UINT kTrackTimer = 1;

enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// Where the thumb starts along the bar (relative to the bar's start).
int ThumbStart(const ScrollBarParts& p, int length) {
  int room = std::max(0, length - 2 * p.arrow - p.thumb);
  int range = p.max - p.min;
  int pos = std::clamp(int(p.pos), int(p.min), int(p.max));
  return p.arrow + (range > 0 ? (pos - p.min) * room / range : 0);
}

int Length(const ScrollBarParts& p) {
  return p.vertical ? p.bar.bottom - p.bar.top : p.bar.right - p.bar.left;
}

int Along(const ScrollBarParts& p, POINT screen) {
  return p.vertical ? screen.y - p.bar.top : screen.x - p.bar.left;
}

Part PartAt(const ScrollBarParts& p, POINT screen) {
  if (!(screen.x >= p.bar.left && screen.x < p.bar.right && screen.y >= p.bar.top &&
        screen.y < p.bar.bottom))
    return Part::None;
  int len = Length(p), at = Along(p, screen);
  if (at < p.arrow) return Part::LineUp;
  if (at >= len - p.arrow) return Part::LineDown;
  int thumb = ThumbStart(p, len);
  if (at < thumb) return Part::PageUp;
  if (at >= thumb + p.thumb) return Part::PageDown;
  return Part::Thumb;
}

int CodeOf(Part part) {
  switch (part) {
    case Part::LineUp:
      return SB_LINEUP;
    case Part::LineDown:
      return SB_LINEDOWN;
    case Part::PageUp:
      return SB_PAGEUP;
    case Part::PageDown:
      return SB_PAGEDOWN;
    default:
      return -1;
  }
}

// The position whose thumb starts at `thumbStart`, rounded to the nearest.
int PosAt(const ScrollBarParts& p, int thumbStart) {
  int room = Length(p) - 2 * p.arrow - p.thumb;
  int range = p.max - p.min;
  if (room <= 0 || range <= 0) return p.min;
  int at = std::clamp(thumbStart - p.arrow, 0, room);
  return p.min + (at * range + room / 2) / room;
}

POINT ScreenPointOf(const MSG& m) {
  POINT pt{int16_t(LOWORD(m.lParam)), int16_t(HIWORD(m.lParam))};
  bool nonClient = m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK;
  if (!nonClient) ClientToScreen(m.hwnd, &pt);
  return pt;
}

}  // namespace

void TrackScrollBar(HWND capture, const std::function<bool(ScrollBarParts*)>& parts,
                    const std::function<void(int code, int pos)>& notify, POINT screen) {
  ScrollBarParts p{};
  if (!parts(&p)) return;
  Part part = PartAt(p, screen);
  if (part == Part::None) return;
  int grab = Along(p, screen) - ThumbStart(p, Length(p));  // where the thumb was taken
  int trackPos = p.pos;
  POINT cursor = screen;
  if (part != Part::Thumb) notify(CodeOf(part), 0);
  // A press that a program sent, with the button not down, is one click.
  bool held = GetKeyState(VK_LBUTTON) < 0 && IsWindow(capture);
  if (held) {
    SetCapture(capture);
    if (part != Part::Thumb) sched::SetSystemTimer(capture, kTrackTimer, kScrollFirstDelay);
  }
  while (held) {
    if (!IsWindow(capture) || GetCapture() != capture) break;  // taken away
    MSG m;
    if (!GetMessage(&m, 0, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      cursor = ScreenPointOf(m);
      if (part == Part::Thumb && parts(&p)) {
        int pos = PosAt(p, Along(p, cursor) - grab);
        if (pos != trackPos) {
          trackPos = pos;
          notify(SB_THUMBTRACK, trackPos);
        }
      }
      continue;
    }
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      continue;  // other buttons mean nothing while one is held
    if (m.message == WM_SYSTIMER && m.hwnd == capture && m.wParam == kTrackTimer) {
      // Held over the part it started on: once more. The program has moved
      // the thumb since, so the parts are read again.
      if (parts(&p) && PartAt(p, cursor) == part) notify(CodeOf(part), 0);
      sched::SetSystemTimer(capture, kTrackTimer, kScrollRepeat);
      continue;
    }
    DispatchMessage(&m);
  }
  sched::KillSystemTimer(capture, kTrackTimer);
  if (IsWindow(capture) && GetCapture() == capture) ReleaseCapture();
  if (!IsWindow(capture)) return;
  if (part == Part::Thumb) notify(SB_THUMBPOSITION, trackPos);
  notify(SB_ENDSCROLL, 0);
}

}  // namespace win16::user
