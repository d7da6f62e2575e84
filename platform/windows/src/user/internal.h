// Private state of the window manager: classes, window records and the
// session-wide focus/activation/caret state. Only one task runs at a time,
// so none of this needs a lock.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "internal/hooks.h"
#include "win16/faults.h"
#include "windows.h"

namespace win16::user {

struct ClassRec {
  std::string name;  // as registered
  ATOM atom = 0;
  HMODULE module = 0;  // 0 = system
  bool global = false;
  WNDCLASS wc{};  // lpszMenuName/lpszClassName point into the strings below
  std::string menuName;
  std::vector<uint8_t> extra;
  std::map<int, LPARAM> longs;  // full values of Set*Long slots
  int windows = 0;
};

struct ScrollState {
  int16_t min = 0, max = 0, pos = 0;
};

struct Prop {
  std::string name;  // as given; empty for an atom key
  ATOM atom = 0;
  HANDLE data = 0;
};

struct WindowRec {
  HWND hwnd = 0;
  ClassRec* cls = nullptr;
  HTASK task = 0;
  HINSTANCE instance = 0;
  DWORD style = 0, exStyle = 0;
  HWND parent = 0;  // the desktop for top-level windows
  HWND owner = 0;
  std::vector<HWND> children;  // Z order, topmost first
  RECT rc{};                   // window rect in the parent's client coordinates
  RECT client{};               // client rect in window coordinates
  RECT normal{};               // restored rect while minimised or maximised
  bool hasNormal = false;
  WNDPROC proc = nullptr;
  std::string text;
  HMENU menu = 0;  // menu, or the id of a child window
  std::vector<uint8_t> extra;
  std::map<int, LPARAM> longs;
  std::vector<Prop> props;
  // Painting.
  std::vector<RECT> update;  // client coordinates
  bool erase = false;
  bool ncDirty = false;
  bool internalPaint = false;
  bool paintHidCaret = false;
  bool noRedraw = false;  // WM_SETREDRAW FALSE: no painting in this tree
  // Scroll bars: [SB_HORZ], [SB_VERT], [SB_CTL].
  ScrollState scroll[3];
  bool ncActive = false;  // caption drawn active (WM_NCACTIVATE)
  bool altAlone = false;  // Alt went down with no other key yet
  bool destroying = false;
  bool created = false;  // WM_NCCREATE has been answered
  HWND lastActivePopup = 0;
};

struct UserState {
  HandleTable<WindowRec> windows{1};
  std::vector<std::unique_ptr<ClassRec>> classes;
  std::map<std::string, ATOM> atoms;  // upper-case class name -> atom
  ATOM nextAtom = 0xC000;
  HWND desktop = 0;
  HWND focus = 0, active = 0, capture = 0;
  HTASK activeTask = 0;
  int cascade = 0;
  HCURSOR cursor = 0;
  int cursorCount = 0;
  int16_t screenW = 640, screenH = 480;
};

UserState& S();
WindowRec* W(HWND hwnd);  // null for stale handles
HWND Desktop();           // created on first use
bool IsTopLevel(const WindowRec* w);
HWND TopLevelOf(HWND hwnd);
bool IsAncestor(HWND ancestor, HWND hwnd);  // ancestor == hwnd counts
// ANSI upper case of a class or property name (as lstrcmpi compares them).
std::string UpperName(LPCSTR name);

// Messages: through the scheduler when it is there.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Geometry.
RECT WindowScreenRect(const WindowRec* w);
RECT ClientScreenRect(const WindowRec* w);
POINT ClientOrigin(const WindowRec* w);  // screen
void ComputeLayout(const WindowRec* w, const RECT& window, FrameLayout* out);
void RecalcClient(WindowRec* w);  // WM_NCCALCSIZE
// What WM_GETMINMAXINFO starts from: maximised over a cx by cy area with
// the frame (of width `frame`) lying outside it.
MINMAXINFO DefaultMinMaxInfo(int cx, int cy, int frame);

// Rect helpers.
bool RectEmpty(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
RECT Offset(RECT r, int dx, int dy);
bool PtIn(const RECT& r, POINT p);
void SubtractRect(std::vector<RECT>* list, const RECT& cut);

// Painting helpers used by window positioning.
// Invalidates what lies under a screen rect: in every window but the
// skipped tree, or only in `onlyTree`.
void InvalidateScreenArea(const RECT& screen, HWND skipTree, HWND onlyTree = 0);
// A window raised above `above` (its former upper siblings) repaints what
// they covered.
void RepaintCoveredParts(HWND hwnd, const std::vector<HWND>& above);
void InvalidateWhole(HWND hwnd, bool withChildren);
// WM_SETREDRAW: whether the window or an ancestor has redraw off; turning
// it on wakes the tree's kept paint work.
bool RedrawOff(const WindowRec* w);
void SetRedraw(WindowRec* w, bool on);
void PaintDesktopArea(const RECT& screen);

// Activation and focus internals.
void ActivateWindow(HWND hwnd, int how);
void ActivateOtherThan(HWND hwnd);

// Caret and scroll bars.
void CaretOnDestroy(HWND hwnd);
void HideCaretForPaint(WindowRec* w);
void ShowCaretAfterPaint(WindowRec* w);
LRESULT ScrollBarClick(HWND hwnd, int hit, POINT screen);

// Clipboard: a destroyed owner renders its promised formats first; a
// destroyed opener or an ended task closes the clipboard.
// Without `render` it only forgets the window.
void ClipboardOnWindowDestroyed(HWND hwnd, bool render = true);
void ClipboardOnTaskEnded(HTASK task);

// MDI client class, registered with the desktop.
void RegisterMdiClient();

// Colour defaults.
COLORREF SysColor(int index);

}  // namespace win16::user
