// Drag lists: list boxes subclassed so that a press and a move drag an
// item from a source list to a target list, told to the targets' parents
// through the registered drag-list message.
#include <cstdlib>
#include <map>

#include "internal.h"

namespace kovgui {
namespace {

// Subclassed lists are kept in Lists() and the single drag in g_drag. A press on an item of a
// source list arms the drag, and moving past the threshold starts it. Track then asks the parent
// of the target under the cursor, first with KOVDRAG_BEGIN and after a yes with KOVDRAG_OVER.
// Release sends KOVDRAG_DROP if the last answer was yes, and EndDrag clears the state. Parents run
// their own code inside a notification, so the state is checked again after it.
struct DragList {
  WNDPROC previous = nullptr;
  WORD flags = 0;
  HCURSOR dragCursor = 0;
  HCURSOR noDropCursor = 0;
  WORD id = 0;
};

std::map<HWND, DragList>& Lists() {
  static std::map<HWND, DragList> lists;
  return lists;
}

// The one drag that the mouse can make at a time.
struct Drag {
  HWND source = 0;  // armed: the button went down on an item of this list
  POINT press{};    // screen
  bool dragging = false;
  bool begun = false;  // the begin notification was answered yes
  // Offered as the preset of the next KOVDRAG_OVER, so a parent that leaves `accept` alone repeats
  // its last answer.
  bool lastAnswer = false;
  bool accepted = false;  // the cursor is over a target whose last answer accepted
  HWND target = 0;        // that target
  POINT last{};
  HCURSOR before = 0;
};
Drag g_drag;

DragList* Find(HWND list) {
  auto it = Lists().find(list);
  return it == Lists().end() ? nullptr : &it->second;
}

void ShowCursorFor(bool accepted) {
  DragList* src = Find(g_drag.source);
  HCURSOR c = src ? (accepted ? src->dragCursor : src->noDropCursor) : 0;
  SetCursor(c ? c : LoadCursor(0, IDC_ARROW));
}

void EndDrag() {
  HWND source = g_drag.source;
  bool dragging = g_drag.dragging;
  HCURSOR before = g_drag.before;
  // Cleared before the capture is let go, so that a message arriving meanwhile finds no drag to
  // act on.
  g_drag = Drag();
  if (source && GetCapture() == source) ReleaseCapture();
  if (dragging) SetCursor(before);
}

// Sends one notification to the target's parent; the answer.
bool Notify(WORD code, HWND target, POINT pt, bool preset) {
  DragList* t = Find(target);
  DragList* s = Find(g_drag.source);
  HWND parent = GetParent(target);
  if (!t || !s || !parent) return false;
  KOVDRAGINFO info{};
  info.code = code;
  info.source = g_drag.source;
  info.target = target;
  info.sourceId = s->id;
  info.item = KovGuiListItemFromPoint(target, pt);
  info.accept = preset ? 1 : 0;
  info.point = pt;
  SendMessage(parent, RegisterWindowMessage(KOVDRAG_MESSAGE), t->id,
              reinterpret_cast<LPARAM>(&info));
  return info.accept != 0;
}

void Track(POINT pt) {
  g_drag.last = pt;
  HWND under = WindowFromPoint(pt);
  DragList* t = Find(under);
  if (!t || !(t->flags & KOVDRAG_TARGET)) {
    g_drag.accepted = false;
    g_drag.target = 0;
    ShowCursorFor(false);
    return;
  }
  HWND source = g_drag.source;
  bool answer = g_drag.begun ? Notify(KOVDRAG_OVER, under, pt, g_drag.lastAnswer)
                             : Notify(KOVDRAG_BEGIN, under, pt, false);
  // The parent's handler may have ended the drag, for example by destroying the source list; a
  // cleared g_drag must not be filled in again.
  if (g_drag.source != source || !g_drag.dragging) return;  // ended meanwhile
  if (!g_drag.begun) {
    // A no to the begin ends the whole drag, while a no to a later move only shows the no-drop
    // cursor.
    if (!answer) {
      EndDrag();
      return;
    }
    g_drag.begun = true;
  }
  g_drag.lastAnswer = answer;
  g_drag.accepted = answer;
  g_drag.target = under;
  ShowCursorFor(answer);
}

void Release(POINT pt) {
  // The button may come up at a point that no move reported. Tracking it first makes the drop go
  // by the answer for that very point.
  if (pt.x != g_drag.last.x || pt.y != g_drag.last.y) Track(pt);
  if (g_drag.dragging && g_drag.accepted && IsWindow(g_drag.target))
    Notify(KOVDRAG_DROP, g_drag.target, pt, true);
  EndDrag();
}

POINT ScreenPoint(HWND list, LPARAM lParam) {
  // Read as signed, since under capture the mouse can be left of or above the list, where client
  // coordinates are negative.
  POINT pt = {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  ClientToScreen(list, &pt);
  return pt;
}

LRESULT DragListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  DragList* d = Find(list);
  if (!d) return DefWindowProc(list, msg, wParam, lParam);
  WNDPROC previous = d->previous;
  bool mine = g_drag.source == list;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      // The list handles the press first, so its own selection is done before a drag can start.
      // That can run parent code which destroys the list, hence the second Find.
      LRESULT r = CallWindowProc(previous, list, msg, wParam, lParam);
      d = Find(list);
      POINT pt = ScreenPoint(list, lParam);
      if (d && (d->flags & KOVDRAG_SOURCE) && !g_drag.source &&
          KovGuiListItemFromPoint(list, pt) >= 0) {
        g_drag.source = list;
        g_drag.press = pt;
        SetCapture(list);
      }
      return r;
    }
    case WM_MOUSEMOVE:
      if (mine) {
        POINT pt = ScreenPoint(list, lParam);
        if (!g_drag.dragging) {
          if (std::abs(pt.x - g_drag.press.x) <= KOVDRAG_THRESHOLD &&
              std::abs(pt.y - g_drag.press.y) <= KOVDRAG_THRESHOLD)
            return 0;
          g_drag.dragging = true;
          g_drag.before = GetCursor();
        }
        Track(pt);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (mine) {
        // Copied, since both calls below clear g_drag. The button-up of a plain click still goes
        // on to the list, that of a drag does not.
        bool dragging = g_drag.dragging;
        if (dragging)
          Release(ScreenPoint(list, lParam));
        else
          EndDrag();
        if (dragging) return 0;
      }
      break;
    case WM_KEYDOWN:
      if (mine && g_drag.dragging && wParam == VK_ESCAPE) {
        EndDrag();
        return 0;
      }
      break;
    case WM_CANCELMODE:
      if (mine) EndDrag();
      break;
    case WM_NCDESTROY:
      // The window's last message: an entry left behind would be applied to a later window with
      // the same handle. `previous` was copied above, so the final call works after the erase.
      if (mine || g_drag.target == list) EndDrag();
      Lists().erase(list);
      SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LPARAM>(previous));
      break;
  }
  return CallWindowProc(previous, list, msg, wParam, lParam);
}

}  // namespace
}  // namespace kovgui

using namespace kovgui;

KOVGUI7_API BOOL KovGuiMakeDragList(HWND list, WORD flags, HCURSOR dragCursor, HCURSOR noDropCursor,
                                    WORD id) {
  char cls[16] = {0};
  if (!IsWindow(list) || !GetClassName(list, cls, sizeof cls) || lstrcmpi(cls, "LISTBOX") != 0)
    return FALSE;
  DragList* d = Find(list);
  // Subclassed once only: a second time `previous` would be DragListProc itself, and a message
  // would call it without end.
  if (!d) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLong(list, GWL_WNDPROC));
    if (!previous) return FALSE;
    d = &Lists()[list];
    d->previous = previous;
    SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LPARAM>(&DragListProc));
  }
  d->flags = flags;
  d->dragCursor = dragCursor;
  d->noDropCursor = noDropCursor;
  d->id = id;
  return TRUE;
}

KOVGUI7_API int16_t KovGuiListItemFromPoint(HWND list, POINT point) {
  if (!IsWindow(list)) return -1;
  POINT c = point;
  ScreenToClient(list, &c);
  RECT rc;
  GetClientRect(list, &rc);
  if (c.x < rc.left || c.x >= rc.right || c.y < rc.top || c.y >= rc.bottom) return -1;
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
  // Starts at the first visible item and stops below the client area. With top index 5, items 16
  // high and y = 40, the spans 0-16, 16-32 and 32-48 are tried and 7 is returned. The 0x7FFF limit
  // keeps the index within int16_t.
  for (LRESULT i = top < 0 ? 0 : top; i < count && i < 0x7FFF; ++i) {
    RECT r;
    if (SendMessage(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR ||
        r.top >= rc.bottom)
      break;
    if (c.y >= r.top && c.y < r.bottom) return int16_t(i);
  }
  return -1;
}
