// Hardware input: one session-wide system queue of scripted events, routed
// to the keyboard or mouse target when a task reads them; key state as
// injected (async) and as read (per task); character translation.
#include <algorithm>
#include <cstring>

#include "sched/state.h"

namespace win16::sched {
namespace {

// Keeps scripted keyboard and mouse events in one queue and builds a Windows message from an event
// only when a task reads it. The Inject functions update the async keys or the cursor first, then
// Queue stamps the event with a copy of the key state. InputWaiting tests the head event against a
// task and its filter; TakeInput builds the message and, when removing, pops the event and
// publishes its stamped keys as the reader's key state. TranslateMessage and GetKeyState work from
// those read keys, GetAsyncKeyState from the injected ones. Static tables link virtual keys, scan
// codes, characters and key names.
constexpr uint16_t kOemSemicolon = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                   kOemPeriod = 0xBE, kOemSlash = 0xBF, kOemTilde = 0xC0, kOemLBracket = 0xDB,
                   kOemBackslash = 0xDC, kOemRBracket = 0xDD, kOemQuote = 0xDE;

struct OemKey {
  uint16_t vk;
  char plain;
  char shifted;
};
// Searched both ways: by vk in CharForKey and by character in KeyForChar, so a row added here
// serves typing and injection alike.
const OemKey kOemKeys[] = {
    {kOemSemicolon, ';', ':'}, {kOemPlus, '=', '+'},     {kOemComma, ',', '<'},
    {kOemMinus, '-', '_'},     {kOemPeriod, '.', '>'},   {kOemSlash, '/', '?'},
    {kOemTilde, '`', '~'},     {kOemLBracket, '[', '{'}, {kOemBackslash, '\\', '|'},
    {kOemRBracket, ']', '}'},  {kOemQuote, '\'', '"'},
};
// The index is the digit: entry 2 is '@', so Shift+2 types '@' and KeyForChar turns '@' back into
// '2' with Shift.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The keys of a US keyboard (scan code set 1): one table for the scripted
// input's lParam and for MapVirtualKey both ways. Where two keys share a
// scan code (a cursor key and the keypad key it doubles as), the first row
// is what the scan code maps back to. Extended keys carry bit 24 in their
// key messages.
struct KeyScan {
  uint16_t vk;
  uint8_t scan;
  bool extended;
};
constexpr KeyScan kKeyScans[] = {
    {VK_ESCAPE, 0x01, false},     {'1', 0x02, false},          {'2', 0x03, false},
    {'3', 0x04, false},           {'4', 0x05, false},          {'5', 0x06, false},
    {'6', 0x07, false},           {'7', 0x08, false},          {'8', 0x09, false},
    {'9', 0x0A, false},           {'0', 0x0B, false},          {kOemMinus, 0x0C, false},
    {kOemPlus, 0x0D, false},      {VK_BACK, 0x0E, false},      {VK_TAB, 0x0F, false},
    {'Q', 0x10, false},           {'W', 0x11, false},          {'E', 0x12, false},
    {'R', 0x13, false},           {'T', 0x14, false},          {'Y', 0x15, false},
    {'U', 0x16, false},           {'I', 0x17, false},          {'O', 0x18, false},
    {'P', 0x19, false},           {kOemLBracket, 0x1A, false}, {kOemRBracket, 0x1B, false},
    {VK_RETURN, 0x1C, false},     {VK_CONTROL, 0x1D, false},   {'A', 0x1E, false},
    {'S', 0x1F, false},           {'D', 0x20, false},          {'F', 0x21, false},
    {'G', 0x22, false},           {'H', 0x23, false},          {'J', 0x24, false},
    {'K', 0x25, false},           {'L', 0x26, false},          {kOemSemicolon, 0x27, false},
    {kOemQuote, 0x28, false},     {kOemTilde, 0x29, false},    {VK_SHIFT, 0x2A, false},
    {kOemBackslash, 0x2B, false}, {'Z', 0x2C, false},          {'X', 0x2D, false},
    {'C', 0x2E, false},           {'V', 0x2F, false},          {'B', 0x30, false},
    {'N', 0x31, false},           {'M', 0x32, false},          {kOemComma, 0x33, false},
    {kOemPeriod, 0x34, false},    {kOemSlash, 0x35, false},    {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false},       {VK_SPACE, 0x39, false},     {VK_CAPITAL, 0x3A, false},
    {VK_F1, 0x3B, false},         {VK_F2, 0x3C, false},        {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},         {VK_F5, 0x3F, false},        {VK_F6, 0x40, false},
    {VK_F7, 0x41, false},         {VK_F8, 0x42, false},        {VK_F9, 0x43, false},
    {VK_F10, 0x44, false},        {VK_NUMLOCK, 0x45, false},   {VK_SCROLL, 0x46, false},
    {VK_HOME, 0x47, true},        {VK_UP, 0x48, true},         {VK_PRIOR, 0x49, true},
    {VK_SUBTRACT, 0x4A, false},   {VK_LEFT, 0x4B, true},       {VK_CLEAR, 0x4C, false},
    {VK_RIGHT, 0x4D, true},       {VK_ADD, 0x4E, false},       {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},        {VK_NEXT, 0x51, true},       {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},      {VK_F11, 0x57, false},       {VK_F12, 0x58, false},
    {VK_NUMPAD7, 0x47, false},    {VK_NUMPAD8, 0x48, false},   {VK_NUMPAD9, 0x49, false},
    {VK_NUMPAD4, 0x4B, false},    {VK_NUMPAD5, 0x4C, false},   {VK_NUMPAD6, 0x4D, false},
    {VK_NUMPAD1, 0x4F, false},    {VK_NUMPAD2, 0x50, false},   {VK_NUMPAD3, 0x51, false},
    {VK_NUMPAD0, 0x52, false},    {VK_DECIMAL, 0x53, false},   {VK_DIVIDE, 0x35, true},
    {VK_SHIFT, 0x36, false},  // the right Shift
};

// The first row wins here too: VK_SHIFT has two rows, so it yields scan code 0x2A, and the 0x36
// row is reached only when searching by scan code. Null when the key is not in the table.
const KeyScan* KeyOfVk(uint16_t vk) {
  for (const KeyScan& k : kKeyScans)
    if (k.vk == vk) return &k;
  return nullptr;
}

// 0 means that the key has no row; no row uses 0 as a scan code.
uint8_t ScanCode(uint16_t vk) {
  const KeyScan* k = KeyOfVk(vk);
  return k ? k->scan : 0;
}

bool IsExtendedKey(uint16_t vk) {
  const KeyScan* k = KeyOfVk(vk);
  return k && k->extended;
}

// Row order decides shared codes: 0x47 gives VK_HOME rather than VK_NUMPAD7, and 0x35 gives the
// slash key rather than VK_DIVIDE. The extended flag is not consulted.
uint16_t VkOfScan(uint8_t scan) {
  for (const KeyScan& k : kKeyScans)
    if (k.scan == scan) return k.vk;
  return 0;
}

// The names the US keyboard driver gives the keys that type no character;
// `extended` is the name with bit 24 set, where it differs.
struct KeyName {
  uint8_t scan;
  // Null when the unextended key types a character, as for 0x35; GetKeyNameText then names the key
  // by that character.
  const char* plain;
  const char* extended;
};
constexpr KeyName kKeyNames[] = {
    {0x01, "Esc", nullptr},       {0x0E, "Backspace", nullptr},   {0x0F, "Tab", nullptr},
    {0x1C, "Enter", "Num Enter"}, {0x1D, "Ctrl", "Right Ctrl"},   {0x2A, "Shift", nullptr},
    {0x35, nullptr, "Num /"},     {0x36, "Right Shift", nullptr}, {0x37, "Num *", nullptr},
    {0x38, "Alt", "Right Alt"},   {0x39, "Space", nullptr},       {0x3A, "Caps Lock", nullptr},
    {0x3B, "F1", nullptr},        {0x3C, "F2", nullptr},          {0x3D, "F3", nullptr},
    {0x3E, "F4", nullptr},        {0x3F, "F5", nullptr},          {0x40, "F6", nullptr},
    {0x41, "F7", nullptr},        {0x42, "F8", nullptr},          {0x43, "F9", nullptr},
    {0x44, "F10", nullptr},       {0x45, "Num Lock", nullptr},    {0x46, "Scroll Lock", nullptr},
    {0x47, "Num 7", "Home"},      {0x48, "Num 8", "Up"},          {0x49, "Num 9", "Page Up"},
    {0x4A, "Num -", nullptr},     {0x4B, "Num 4", "Left"},        {0x4C, "Num 5", nullptr},
    {0x4D, "Num 6", "Right"},     {0x4E, "Num +", nullptr},       {0x4F, "Num 1", "End"},
    {0x50, "Num 2", "Down"},      {0x51, "Num 3", "Page Down"},   {0x52, "Num 0", "Insert"},
    {0x53, "Num Del", "Delete"},  {0x57, "F11", nullptr},         {0x58, "F12", nullptr},
};

// The character a key types with the given state; 0 for none.
int CharForKey(uint16_t vk, bool shift, bool caps, bool ctrl) {
  // The virtual keys of letters are their capital ASCII codes, so the result comes from
  // arithmetic: Ctrl+C gives 'C' - 'A' + 1 = 3.
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other: with both on, 'A' types 'a'.
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  // Must come before the digit, keypad and punctuation cases, so that Ctrl with such a key types
  // nothing instead of its plain character.
  if (ctrl) {
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == VK_ESCAPE || vk == kOemLBracket) return 27;
    return 0;
  }
  // Caps Lock plays no part from here on; it affects letters only.
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return 13;
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_ESCAPE:
      return 27;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  for (const OemKey& k : kOemKeys)
    if (k.vk == vk) return shift ? k.shifted : k.plain;
  return 0;
}

bool IsButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
}

// Climbs from a child to its first ancestor without WS_CHILD. The style is tested before GetParent
// because for a popup GetParent returns the owner, which is not the window to activate. The guard
// ends the climb after 64 steps even if the parent links form a loop.
HWND TopLevel(HWND w) {
  for (int guard = 0; guard < 64 && w; ++guard) {
    if (!(DWORD(::GetWindowLong(w, GWL_STYLE)) & WS_CHILD)) break;
    HWND p = ::GetParent(w);
    if (!p) break;
    w = p;
  }
  return w;
}

// A keyboard event with no window to go to is read by the first task.
HTASK FirstTask() {
  for (HTASK h : S()->order)
    if (IsTask(h)) return h;
  return 0;
}

// True when the filter range and lo..hi overlap, both ends included. A filter of 0,0 accepts
// everything.
bool RangeMatches(const Filter& f, UINT lo, UINT hi) {
  if (f.min == 0 && f.max == 0) return true;
  return f.min <= hi && f.max >= lo;
}

// A key is matched by its exact message. For a mouse event the final message is not settled yet,
// since the hit test may make it a non-client one and a press may become a double click, so the
// filter is compared with the whole client and non-client ranges.
bool EventMatches(const InputEvent& ev, HWND target, const Filter& f) {
  if (f.hwnd && f.hwnd != target) return false;
  if (!ev.mouse) return RangeMatches(f, ev.msg, ev.msg);
  return RangeMatches(f, WM_MOUSEFIRST, WM_MOUSELAST) ||
         RangeMatches(f, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
}

// Works on the key state stamped on the event, so the MK_ flags tell what was held at injection,
// not at reading.
WPARAM MouseKeys(const uint8_t* keys) {
  WPARAM mk = 0;
  if (keys[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// A client hit gives client coordinates and the MK_ flags. Any other hit gives screen coordinates,
// with the hit code in wParam.
MSG MouseMessage(const InputEvent& ev, HWND w, int16_t hit, UINT msg) {
  MSG m{};
  m.hwnd = w;
  m.time = ev.time;
  m.pt = ev.pt;
  if (hit == HTCLIENT) {
    POINT c = ev.pt;
    ::ScreenToClient(w, &c);
    m.message = msg;
    m.wParam = MouseKeys(ev.keys);
    m.lParam = MAKELPARAM(uint16_t(c.x), uint16_t(c.y));
  } else {
    // The non-client messages run in the same order as the client ones, so one offset converts
    // them: WM_LBUTTONDOWN 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. This holds for the
    // double clicks too.
    m.message = UINT(msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    m.wParam = WPARAM(hit);
    m.lParam = MAKELPARAM(uint16_t(ev.pt.x), uint16_t(ev.pt.y));
  }
  return m;
}

void Queue(InputEvent ev) {
  State& s = *S();
  ev.time = Ticks();
  // The snapshot lets a task that reads late still see the keys as they were at this event.
  // Callers must therefore change asyncKeys before they call Queue.
  std::memcpy(ev.keys, s.asyncKeys, sizeof ev.keys);
  s.input.push_back(ev);
  // The reader is only worked out when the event is read, so the new-input bit is set for every
  // task.
  s.tasks.ForEach([&](uint16_t, Task& t) { t.qsNew |= ev.mouse ? QS_MOUSE : QS_KEY; });
}

// Where the event at the head of the queue goes now, worked out without
// running any window procedure: readiness is asked on any thread, often
// not the window's. *target is the window under the cursor (or the capture)
// for the mouse, the keyboard target for keys.
HTASK Route(const InputEvent& ev, HWND* target) {
  HWND w = 0;
  if (!ev.mouse)
    w = user::KeyboardTarget();
  else if (!(w = ::GetCapture()))
    w = ::WindowFromPoint(ev.pt);
  *target = w;
  // A task chosen by an earlier hit test in TakeInput overrides the owner of the window found
  // here, but *target still holds that window for the filter test.
  if (ev.forcedTask) return ev.forcedTask;
  if (w) return user::WindowTask(w);
  // 0 marks a mouse event over no window, which InputWaiting lets any task pick up.
  return ev.mouse ? 0 : FirstTask();
}

}  // namespace

// Looks only at the head of the queue. An event meant for another task therefore holds back those
// behind it, which keeps input in injection order across tasks.
bool InputWaiting(Task& t, const Filter& f) {
  State& s = *S();
  if (s.input.empty()) return false;
  const InputEvent& ev = s.input.front();
  HWND target = 0;
  HTASK reader = Route(ev, &target);
  // A click over nothing is dropped by whoever reads next.
  if (reader != t.handle) return ev.mouse && reader == 0;
  return EventMatches(ev, target, f);
}

// Returns true with *out filled when there is a message for this task. On false, *eaten says that
// the head event was consumed or handed to another task, as opposed to nothing being ready. With
// remove false the event stays queued and no key state, activation, cursor or double-click state
// changes.
bool TakeInput(Task& t, const Filter& f, bool remove, MSG* out, bool* eaten) {
  State& s = *S();
  *eaten = false;
  if (!InputWaiting(t, f)) return false;
  // A copy, because the event is still needed after pop_front destroys the queued one.
  InputEvent ev = s.input.front();
  if (!ev.mouse) {
    MSG m{};
    m.hwnd = user::KeyboardTarget();
    m.message = ev.msg;
    m.wParam = ev.wParam;
    m.lParam = ev.lParam;
    m.time = ev.time;
    m.pt = ev.pt;
    if (remove) {
      s.input.pop_front();
      std::memcpy(t.keys, ev.keys, sizeof t.keys);
      // The fallback that ReadKeys uses when no task is current.
      std::memcpy(s.lastReadKeys, ev.keys, sizeof s.lastReadKeys);
    }
    *out = m;
    return true;
  }
  int16_t hit = HTCLIENT;
  ++s.probing;  // a peek must not run other tasks
  HWND w = user::MouseTarget(ev.pt, &hit);
  --s.probing;
  if (!w) {
    // A peek leaves the event in place and reports it as not eaten.
    if (remove) s.input.pop_front();
    *eaten = remove;
    return false;
  }
  // Route finds the window by position alone, while MouseTarget's answer can differ. Recording the
  // owner in the queued event, even on a peek, makes Route pick that task next time instead of
  // offering the event here again.
  HTASK owner = user::WindowTask(w);
  if (owner && owner != t.handle) {
    // Hit-testing chose another task's window: that task reads it.
    s.input.front().forcedTask = owner;
    *eaten = true;
    return false;
  }
  if (!remove) {
    *out = MouseMessage(ev, w, hit, ev.msg);
    return true;
  }
  // MouseTarget has sent WM_NCHITTEST (unless the window has the capture):
  // `hit` is the window's own answer.
  s.input.pop_front();
  // The event is popped and its keys are published before the messages sent below, so a window
  // procedure that calls GetKeyState sees this event's keys, and one that reads input does not
  // meet the same event again.
  std::memcpy(t.keys, ev.keys, sizeof t.keys);
  std::memcpy(s.lastReadKeys, ev.keys, sizeof s.lastReadKeys);
  bool captured = ::GetCapture() == w;
  // A window with the capture gets plain client messages wherever the cursor is, and neither
  // WM_MOUSEACTIVATE nor WM_SETCURSOR.
  if (captured) hit = HTCLIENT;
  UINT msg = ev.msg;
  HWND top = TopLevel(w);
  if (IsButtonDown(msg) && !captured && ::GetActiveWindow() != w) {
    // A press on anything but the active window itself asks the window
    // under the cursor (a child through its parents in DefWindowProc;
    // an MDI child activates itself there) whether to activate.
    LRESULT ma = SendMessage(w, WM_MOUSEACTIVATE, top, MAKELPARAM(uint16_t(hit), msg));
    // The active window is read again because the handler of WM_MOUSEACTIVATE may already have
    // activated it.
    if (ma != MA_NOACTIVATE && ::GetActiveWindow() != top) ::SetActiveWindow(top);
    *eaten = ma == MA_ACTIVATEANDEAT;
  }
  if (!captured) SendMessage(w, WM_SETCURSOR, w, MAKELPARAM(uint16_t(hit), msg));
  // The eaten press ends here, after WM_SETCURSOR was sent, and leaves lastClick untouched, so it
  // cannot be the first half of a double click.
  if (*eaten) return false;
  if (IsButtonDown(msg)) {
    auto& lc = s.lastClick;
    // The non-client area gets double clicks whatever the class style.
    bool dblStyle = hit != HTCLIENT || (::GetClassWord(w, GCW_STYLE) & CS_DBLCLKS);
    int dx = ev.pt.x - lc.pt.x, dy = ev.pt.y - lc.pt.y;
    // The second press must hit the same window with the same button, in less than the
    // double-click time and within 4 pixels on each axis. After a press at (100,50), one at
    // (104,46) counts and one at (105,50) does not.
    if (dblStyle && lc.valid && lc.hwnd == w && lc.msg == msg &&
        ev.time - lc.time < s.dblClickTime && dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4) {
      msg = UINT(msg + 2);  // xBUTTONDOWN -> xBUTTONDBLCLK
      // Forgetting the click makes a third quick press start a new pair instead of a second double
      // click.
      lc.valid = false;
    } else {
      lc.valid = true;
      lc.hwnd = w;
      lc.msg = msg;
      lc.time = ev.time;
      lc.pt = ev.pt;
    }
  }
  *out = MouseMessage(ev, w, hit, msg);
  return true;
}

void InjectKey(uint16_t vk, bool down, bool repeat, uint16_t count) {
  State& s = *S();
  // Keeps the index within the 256-entry key tables.
  vk &= 0xFF;
  bool wasDown = (s.asyncKeys[vk] & 0x80) != 0;
  bool altBefore = (s.asyncKeys[VK_MENU] & 0x80) != 0;
  if (down) {
    // Bit 0 is the toggle state that Caps Lock is read from. It flips only on a real press, so
    // holding the key down does not switch it back and forth.
    if (!wasDown && !repeat) s.asyncKeys[vk] ^= 0x01;
    s.asyncKeys[vk] |= 0x80;
    // Remembered until GetAsyncKeyState reads it, so a press that is already released is still
    // reported.
    s.asyncPressed[vk] = 1;
  } else {
    s.asyncKeys[vk] &= uint8_t(~0x80);
  }
  // Taken after the update, so pressing Alt itself already counts as Alt down. On its release the
  // bit is gone, which is why altBefore was saved.
  bool alt = (s.asyncKeys[VK_MENU] & 0x80) != 0;
  bool ctrl = (s.asyncKeys[VK_CONTROL] & 0x80) != 0;
  // Releasing Alt itself is still a system key, without the Alt bit.
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && altBefore && !ctrl);
  InputEvent ev;
  ev.msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  ev.wParam = vk;
  // The low word is the repeat count, at least 1 and always 1 for a release; the scan code goes in
  // bits 16-23. Pressing VK_LEFT once without Alt gives 0x014B0001, and releasing it gives
  // 0xC14B0001.
  uint32_t lp = uint32_t(down ? (count ? count : 1) : 1) | (uint32_t(ScanCode(vk)) << 16);
  if (IsExtendedKey(vk)) lp |= 1u << 24;
  if (alt) lp |= 1u << 29;
  // Bit 30 says that the key was down before this message, which holds for every release.
  if (!down || repeat || wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  ev.lParam = LPARAM(lp);
  ev.pt = s.cursor;
  Queue(ev);
}

// Queues a finished WM_CHAR that needs no TranslateMessage. No key state changes, and the scan
// code is 0 when no key in the tables types the character.
void InjectChar(uint16_t ch) {
  State& s = *S();
  InputEvent ev;
  ev.msg = WM_CHAR;
  ev.wParam = ch;
  uint16_t vk;
  bool shift;
  // vk is set only when KeyForChar succeeds, so it may be read only on that branch.
  uint8_t scan = KeyForChar(uint8_t(ch), &vk, &shift) ? ScanCode(vk) : 0;
  ev.lParam = LPARAM(1u | (uint32_t(scan) << 16));
  ev.pt = s.cursor;
  Queue(ev);
}

// Moves the cursor for every event, then updates the button state before queuing, so a press
// carries its own button's MK_ flag. Messages other than presses and releases leave the buttons
// alone.
void InjectMouse(int x, int y, UINT msg) {
  State& s = *S();
  s.cursor = POINT{int16_t(x), int16_t(y)};
  uint16_t vk = 0;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      vk = VK_LBUTTON;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      vk = VK_RBUTTON;
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      vk = VK_MBUTTON;
      break;
    default:
      break;
  }
  if (vk) {
    if (IsButtonDown(msg)) {
      s.asyncKeys[vk] |= 0x80;
      s.asyncPressed[vk] = 1;
    } else {
      s.asyncKeys[vk] &= uint8_t(~0x80);
    }
  }
  InputEvent ev;
  ev.mouse = true;
  ev.msg = msg;
  ev.pt = s.cursor;
  Queue(ev);
}

// The reverse of CharForKey without Ctrl. It never answers with a keypad key: '*' is found among
// the shifted digits and gives '8' with Shift. On failure *vk is left unset.
bool KeyForChar(uint8_t ch, uint16_t* vk, bool* shift) {
  *shift = false;
  if (ch >= 'a' && ch <= 'z') {
    *vk = uint16_t(ch - 'a' + 'A');
    return true;
  }
  if (ch >= 'A' && ch <= 'Z') {
    *vk = ch;
    *shift = true;
    return true;
  }
  if (ch >= '0' && ch <= '9') {
    *vk = ch;
    return true;
  }
  for (int i = 0; i < 10; ++i) {
    if (ch == uint8_t(kShiftedDigits[i])) {
      *vk = uint16_t('0' + i);
      *shift = true;
      return true;
    }
  }
  switch (ch) {
    case ' ':
      *vk = VK_SPACE;
      return true;
    case '\r':
    case '\n':
      *vk = VK_RETURN;
      return true;
    case '\t':
      *vk = VK_TAB;
      return true;
    case '\b':
      *vk = VK_BACK;
      return true;
    case 27:
      *vk = VK_ESCAPE;
      return true;
    default:
      break;
  }
  for (const OemKey& k : kOemKeys) {
    if (ch == uint8_t(k.plain)) {
      *vk = k.vk;
      return true;
    }
    if (ch == uint8_t(k.shifted)) {
      *vk = k.vk;
      *shift = true;
      return true;
    }
  }
  return false;
}

}  // namespace win16::sched

// ---- public API -------------------------------------------------------------

using namespace win16;
using namespace win16::sched;

namespace {
// The running task's own key state, else the last state read by any task, else all keys up, so
// callers never get null.
const uint8_t* ReadKeys() {
  static const uint8_t kNone[256] = {};
  if (Task* t = Self()) return t->keys;
  State* s = S();
  return s ? s->lastReadKeys : kNone;
}
}  // namespace

BOOL TranslateMessage(const MSG* lpmsg) {
  if (!lpmsg) return FALSE;
  UINT m = lpmsg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) {
    // Other key messages count as translated though nothing is posted for them; for non-key
    // messages the result is FALSE.
    return (m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_SYSCHAR) ? TRUE : FALSE;
  }
  const uint8_t* k = ReadKeys();
  bool shift = (k[VK_SHIFT] & 0x80) != 0;
  bool caps = (k[VK_CAPITAL] & 0x01) != 0;
  // Ctrl together with Alt is not treated as Ctrl, so that combination types the ordinary
  // character instead of a control code.
  bool ctrl = (k[VK_CONTROL] & 0x80) != 0 && !(k[VK_MENU] & 0x80);
  int ch = CharForKey(uint16_t(lpmsg->wParam & 0xFF), shift, caps, ctrl);
  if (ch == 0) return TRUE;
  Task* t = Self();
  if (!t) return TRUE;
  // Copying the key message gives the character the same window, time and lParam, so its scan code
  // and repeat count carry over.
  MSG c = *lpmsg;
  c.message = (m == WM_SYSKEYDOWN) ? WM_SYSCHAR : WM_CHAR;
  c.wParam = WPARAM(ch);
  // The character is read before anything posted after the key.
  t->posted.push_front(c);
  t->qsNew |= QS_POSTMESSAGE;
  return TRUE;
}

// Bit 15 is the state as injected, even if no task has read the event yet. Bit 0 reports a press
// since the last call and is cleared by reading; the flag is shared by all tasks.
int16_t GetAsyncKeyState(int vKey) {
  State* s = S();
  if (!s || vKey < 0 || vKey > 255) return 0;
  uint16_t r = (s->asyncKeys[vKey] & 0x80) ? 0x8000 : 0;
  if (s->asyncPressed[vKey]) r |= 1;
  s->asyncPressed[vKey] = 0;
  return int16_t(r);
}

int16_t GetKeyState(int vKey) {
  if (vKey < 0 || vKey > 255) return 0;
  const uint8_t* k = ReadKeys();
  // 0xFF80 makes the result negative, and its low byte has the high bit set as well.
  uint16_t r = (k[vKey] & 0x80) ? 0xFF80 : 0;
  if (k[vKey] & 0x01) r |= 1;
  return int16_t(r);
}

void GetKeyboardState(BYTE* lpbKeyState) {
  if (lpbKeyState) std::memcpy(lpbKeyState, ReadKeys(), 256);
}

// Writes to the same place that ReadKeys reads from. The injected state is untouched, so
// GetAsyncKeyState does not notice, and the next event this task removes overwrites the change.
void SetKeyboardState(BYTE* lpbKeyState) {
  if (!lpbKeyState) return;
  if (Task* t = Self())
    std::memcpy(t->keys, lpbKeyState, 256);
  else if (State* s = S())
    std::memcpy(s->lastReadKeys, lpbKeyState, 256);
}

void GetCursorPos(POINT* lppt) {
  if (!lppt) return;
  State* s = S();
  *lppt = s ? s->cursor : POINT{0, 0};
}

void SetCursorPos(int x, int y) {
  // Queues no mouse event; events already waiting keep the position stamped on them.
  if (State* s = S()) s->cursor = POINT{int16_t(x), int16_t(y)};
}

UINT GetDoubleClickTime() {
  State* s = S();
  return s ? s->dblClickTime : 500;
}

void SetDoubleClickTime(UINT uInterval) {
  // An interval of 0 restores the default of 500.
  if (State* s = S()) s->dblClickTime = uInterval ? uInterval : 500;
}

BOOL GetInputState() {
  State* s = S();
  // Counts input for any task; unlike InputWaiting, it does not ask who will read it.
  return s && !s->input.empty() ? TRUE : FALSE;
}

UINT MapVirtualKey(UINT wCode, UINT wMapType) {
  switch (wMapType) {
    case 0:
      // The range test comes before the cast, which could otherwise cut a larger code down to a
      // valid key.
      return wCode > 0xFF ? 0 : ScanCode(uint16_t(wCode));
    case 1:
      return wCode > 0xFF ? 0 : VkOfScan(uint8_t(wCode));
    default:
      return 0;
  }
}

int GetKeyNameText(LONG lParam, LPSTR lpBuffer, int nSize) {
  if (!lpBuffer || nSize <= 0) return 0;
  uint8_t scan = uint8_t(uint32_t(lParam) >> 16);
  bool extended = (uint32_t(lParam) & (1u << 24)) != 0;
  // "Don't care": one name for the left and the right Ctrl, Alt and Shift.
  if (uint32_t(lParam) & (1u << 25)) {
    // Scan codes 0x1D and 0x38 tell left from right by the extended bit, while the right Shift has
    // its own scan code, so it is folded into the left one.
    if (scan == 0x1D || scan == 0x38) extended = false;
    if (scan == 0x36) scan = 0x2A;
  }
  const char* name = nullptr;
  for (const KeyName& k : kKeyNames)
    if (k.scan == scan) name = (extended && k.extended) ? k.extended : k.plain;
  char typed[2] = {0, 0};
  // Scan code 0x35 without bit 24 has no name in its row, so it becomes "/"; with bit 24 it is
  // "Num /". A scan code unknown to both tables gives an empty name and a result of 0.
  if (!name) {
    // A character key is named by the character it types unshifted,
    // letters in capitals.
    uint16_t vk = VkOfScan(scan);
    typed[0] = (vk >= 'A' && vk <= 'Z') ? char(vk) : char(CharForKey(vk, false, false, false));
    name = typed;
  }
  // One byte is kept for the terminator, which the result does not count: "Home" with nSize 4 is
  // stored as "Hom" and returns 3.
  int n = int(std::min<size_t>(std::strlen(name), size_t(nSize - 1)));
  std::memcpy(lpBuffer, name, size_t(n));
  lpBuffer[n] = '\0';
  return n;
}
