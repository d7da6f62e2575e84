// Hardware input: one session-wide system queue of scripted events, routed
// to the keyboard or mouse target when a task reads them; key state as
// injected (async) and as read (per task); character translation.
#include <cstring>

#include "sched/state.h"

namespace win16::sched {
namespace {

constexpr uint16_t kOemSemicolon = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD,
                   kOemPeriod = 0xBE, kOemSlash = 0xBF, kOemTilde = 0xC0, kOemLBracket = 0xDB,
                   kOemBackslash = 0xDC, kOemRBracket = 0xDD, kOemQuote = 0xDE;

struct OemKey {
  uint16_t vk;
  char plain;
  char shifted;
};
const OemKey kOemKeys[] = {
    {kOemSemicolon, ';', ':'}, {kOemPlus, '=', '+'},     {kOemComma, ',', '<'},
    {kOemMinus, '-', '_'},     {kOemPeriod, '.', '>'},   {kOemSlash, '/', '?'},
    {kOemTilde, '`', '~'},     {kOemLBracket, '[', '{'}, {kOemBackslash, '\\', '|'},
    {kOemRBracket, ']', '}'},  {kOemQuote, '\'', '"'},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

// Scan codes of a US keyboard (set 1) for the keys scripts use.
uint8_t ScanCode(uint16_t vk) {
  static const char kRow1[] = "1234567890";
  static const char kLetters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
  static const uint8_t kLetterScan[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                        0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                        0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
  for (int i = 0; i < 10; ++i)
    if (vk == uint16_t(kRow1[i])) return uint8_t(0x02 + i);
  for (int i = 0; i < 26; ++i)
    if (vk == uint16_t(kLetters[i])) return kLetterScan[i];
  if (vk >= VK_F1 && vk <= VK_F10) return uint8_t(0x3B + (vk - VK_F1));
  switch (vk) {
    case VK_ESCAPE:
      return 0x01;
    case VK_BACK:
      return 0x0E;
    case VK_TAB:
      return 0x0F;
    case VK_RETURN:
      return 0x1C;
    case VK_CONTROL:
      return 0x1D;
    case VK_SHIFT:
      return 0x2A;
    case VK_MENU:
      return 0x38;
    case VK_SPACE:
      return 0x39;
    case VK_CAPITAL:
      return 0x3A;
    case VK_F11:
      return 0x57;
    case VK_F12:
      return 0x58;
    case VK_HOME:
      return 0x47;
    case VK_UP:
      return 0x48;
    case VK_PRIOR:
      return 0x49;
    case VK_LEFT:
      return 0x4B;
    case VK_RIGHT:
      return 0x4D;
    case VK_END:
      return 0x4F;
    case VK_DOWN:
      return 0x50;
    case VK_NEXT:
      return 0x51;
    case VK_INSERT:
      return 0x52;
    case VK_DELETE:
      return 0x53;
    case kOemMinus:
      return 0x0C;
    case kOemPlus:
      return 0x0D;
    case kOemLBracket:
      return 0x1A;
    case kOemRBracket:
      return 0x1B;
    case kOemSemicolon:
      return 0x27;
    case kOemQuote:
      return 0x28;
    case kOemTilde:
      return 0x29;
    case kOemBackslash:
      return 0x2B;
    case kOemComma:
      return 0x33;
    case kOemPeriod:
      return 0x34;
    case kOemSlash:
      return 0x35;
    default:
      return 0;
  }
}

// The character a key types with the given state; 0 for none.
int CharForKey(uint16_t vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return vk - 'A' + 1;
    return (shift != caps) ? vk : vk - 'A' + 'a';
  }
  if (ctrl) {
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == VK_ESCAPE || vk == kOemLBracket) return 27;
    return 0;
  }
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

bool RangeMatches(const Filter& f, UINT lo, UINT hi) {
  if (f.min == 0 && f.max == 0) return true;
  return f.min <= hi && f.max >= lo;
}

bool EventMatches(const InputEvent& ev, HWND target, const Filter& f) {
  if (f.hwnd && f.hwnd != target) return false;
  if (!ev.mouse) return RangeMatches(f, ev.msg, ev.msg);
  return RangeMatches(f, WM_MOUSEFIRST, WM_MOUSELAST) ||
         RangeMatches(f, WM_NCMOUSEMOVE, WM_NCMBUTTONDBLCLK);
}

WPARAM MouseKeys(const uint8_t* keys) {
  WPARAM mk = 0;
  if (keys[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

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
    m.message = UINT(msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE);
    m.wParam = WPARAM(hit);
    m.lParam = MAKELPARAM(uint16_t(ev.pt.x), uint16_t(ev.pt.y));
  }
  return m;
}

void Queue(InputEvent ev) {
  State& s = *S();
  ev.time = Ticks();
  std::memcpy(ev.keys, s.asyncKeys, sizeof ev.keys);
  s.input.push_back(ev);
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
  if (ev.forcedTask) return ev.forcedTask;
  if (w) return user::WindowTask(w);
  return ev.mouse ? 0 : FirstTask();
}

}  // namespace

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

bool TakeInput(Task& t, const Filter& f, bool remove, MSG* out, bool* eaten) {
  State& s = *S();
  *eaten = false;
  if (!InputWaiting(t, f)) return false;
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
    if (remove) s.input.pop_front();
    *eaten = remove;
    return false;
  }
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
  std::memcpy(t.keys, ev.keys, sizeof t.keys);
  std::memcpy(s.lastReadKeys, ev.keys, sizeof s.lastReadKeys);
  bool captured = ::GetCapture() == w;
  if (captured) hit = HTCLIENT;
  UINT msg = ev.msg;
  HWND top = TopLevel(w);
  if (IsButtonDown(msg) && !captured && ::GetActiveWindow() != w) {
    // A press on anything but the active window itself asks the window
    // under the cursor (a child through its parents in DefWindowProc;
    // an MDI child activates itself there) whether to activate.
    LRESULT ma = SendMessage(w, WM_MOUSEACTIVATE, top, MAKELPARAM(uint16_t(hit), msg));
    if (ma != MA_NOACTIVATE && ::GetActiveWindow() != top) ::SetActiveWindow(top);
    *eaten = ma == MA_ACTIVATEANDEAT;
  }
  if (!captured) SendMessage(w, WM_SETCURSOR, w, MAKELPARAM(uint16_t(hit), msg));
  if (*eaten) return false;
  if (IsButtonDown(msg)) {
    auto& lc = s.lastClick;
    // The non-client area gets double clicks whatever the class style.
    bool dblStyle = hit != HTCLIENT || (::GetClassWord(w, GCW_STYLE) & CS_DBLCLKS);
    int dx = ev.pt.x - lc.pt.x, dy = ev.pt.y - lc.pt.y;
    if (dblStyle && lc.valid && lc.hwnd == w && lc.msg == msg &&
        ev.time - lc.time < s.dblClickTime && dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4) {
      msg = UINT(msg + 2);  // xBUTTONDOWN -> xBUTTONDBLCLK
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
  vk &= 0xFF;
  bool wasDown = (s.asyncKeys[vk] & 0x80) != 0;
  bool altBefore = (s.asyncKeys[VK_MENU] & 0x80) != 0;
  if (down) {
    if (!wasDown && !repeat) s.asyncKeys[vk] ^= 0x01;
    s.asyncKeys[vk] |= 0x80;
    s.asyncPressed[vk] = 1;
  } else {
    s.asyncKeys[vk] &= uint8_t(~0x80);
  }
  bool alt = (s.asyncKeys[VK_MENU] & 0x80) != 0;
  bool ctrl = (s.asyncKeys[VK_CONTROL] & 0x80) != 0;
  // Releasing Alt itself is still a system key, without the Alt bit.
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && altBefore && !ctrl);
  InputEvent ev;
  ev.msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  ev.wParam = vk;
  uint32_t lp = uint32_t(down ? (count ? count : 1) : 1) | (uint32_t(ScanCode(vk)) << 16);
  if (alt) lp |= 1u << 29;
  if (!down || repeat || wasDown) lp |= 1u << 30;
  if (!down) lp |= 1u << 31;
  ev.lParam = LPARAM(lp);
  ev.pt = s.cursor;
  Queue(ev);
}

void InjectChar(uint16_t ch) {
  State& s = *S();
  InputEvent ev;
  ev.msg = WM_CHAR;
  ev.wParam = ch;
  uint16_t vk;
  bool shift;
  uint8_t scan = KeyForChar(uint8_t(ch), &vk, &shift) ? ScanCode(vk) : 0;
  ev.lParam = LPARAM(1u | (uint32_t(scan) << 16));
  ev.pt = s.cursor;
  Queue(ev);
}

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
    return (m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_SYSCHAR) ? TRUE : FALSE;
  }
  const uint8_t* k = ReadKeys();
  bool shift = (k[VK_SHIFT] & 0x80) != 0;
  bool caps = (k[VK_CAPITAL] & 0x01) != 0;
  bool ctrl = (k[VK_CONTROL] & 0x80) != 0 && !(k[VK_MENU] & 0x80);
  int ch = CharForKey(uint16_t(lpmsg->wParam & 0xFF), shift, caps, ctrl);
  if (ch == 0) return TRUE;
  Task* t = Self();
  if (!t) return TRUE;
  MSG c = *lpmsg;
  c.message = (m == WM_SYSKEYDOWN) ? WM_SYSCHAR : WM_CHAR;
  c.wParam = WPARAM(ch);
  // The character is read before anything posted after the key.
  t->posted.push_front(c);
  t->qsNew |= QS_POSTMESSAGE;
  return TRUE;
}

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
  uint16_t r = (k[vKey] & 0x80) ? 0xFF80 : 0;
  if (k[vKey] & 0x01) r |= 1;
  return int16_t(r);
}

void GetKeyboardState(BYTE* lpbKeyState) {
  if (lpbKeyState) std::memcpy(lpbKeyState, ReadKeys(), 256);
}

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
  if (State* s = S()) s->cursor = POINT{int16_t(x), int16_t(y)};
}

UINT GetDoubleClickTime() {
  State* s = S();
  return s ? s->dblClickTime : 500;
}

void SetDoubleClickTime(UINT uInterval) {
  if (State* s = S()) s->dblClickTime = uInterval ? uInterval : 500;
}

BOOL GetInputState() {
  State* s = S();
  return s && !s->input.empty() ? TRUE : FALSE;
}
