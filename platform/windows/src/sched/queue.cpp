// Message queues: posted and sent messages, WM_QUIT, WM_PAINT, timers, and
// the message trace.
#include <algorithm>
#include <cinttypes>

#include "common/settings.h"
#include "sched/state.h"

namespace win16::sched {
namespace {

// A zero window matches every window, and a zero min and max together match every message.
// Otherwise both ends of the range count. A message posted without a window fails as soon as the
// filter names one.
bool Matches(const Filter& f, HWND hwnd, UINT msg) {
  if (f.hwnd && f.hwnd != hwnd) return false;
  if (f.min == 0 && f.max == 0) return true;
  return msg >= f.min && msg <= f.max;
}

POINT CursorNow() {
  State* s = S();
  return s ? s->cursor : POINT{0, 0};
}

// Returns the matching timer that fell due first, or null. With now at 150, a timer with base 100
// and interval 50 is just due, but one with base 120 and interval 10 was due at 130 and wins. The
// pointer leads into the shared timer list, so use it before that list changes.
Timer* DueTimer(Task& t, const Filter& f) {
  State& s = *S();
  uint64_t now = Elapsed();
  Timer* best = nullptr;
  for (Timer& tm : s.timers) {
    if (tm.task != t.handle || !Matches(f, tm.hwnd, tm.message)) continue;
    if (now - tm.base < tm.interval) continue;
    if (!best || tm.base + tm.interval < best->base + best->interval) best = &tm;
  }
  return best;
}

HWND PaintWindow(Task& t, const Filter& f) {
  // Passing the filter's own window makes the window test pass, so this checks only the message
  // range. The window itself is compared below, once it is known.
  if (!Matches(f, f.hwnd, WM_PAINT)) return 0;
  HWND w = user::NextWindowToPaint(t.handle);
  if (!w || (f.hwnd && f.hwnd != w)) return 0;
  return w;
}

// Stamps the message with the present tick and cursor. A posted message therefore carries the time
// of its posting, while quit, paint and timer messages carry the time they were looked up.
MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = Ticks();
  m.pt = CursorNow();
  return m;
}

// Fails when the task is dead or already holds queueSize posted messages; the caller must pass
// that on. The qsNew bit stays set until GetQueueStatus is asked for it.
bool PostToTask(Task& t, const MSG& m) {
  NoteActivity();
  if (t.dead || t.posted.size() >= t.queueSize) return false;
  t.posted.push_back(m);
  t.qsNew |= QS_POSTMESSAGE;
  return true;
}

// Finds the next message for `t` in the order the queue keeps. Sent
// messages are served before this is called.
bool FindMessage(Task& t, const Filter& f, bool remove, MSG* out) {
  // Only a swallowed click goes round again. Every other path returns, in the order posted, quit,
  // input, paint, timer.
  for (;;) {
    for (auto it = t.posted.begin(); it != t.posted.end(); ++it) {
      if (!Matches(f, it->hwnd, it->message)) continue;
      *out = *it;
      if (remove) t.posted.erase(it);
      return true;
    }
    // Quit ignores the filter, so even a loop that reads only keys gets to see it. It comes after
    // the posted messages that match, which are therefore still delivered first.
    if (t.quit) {
      *out = MakeMsg(0, WM_QUIT, WPARAM(t.quitCode), 0);
      if (remove) t.quit = false;
      return true;
    }
    bool eaten = false;
    if (TakeInput(t, f, remove, out, &eaten)) return true;
    if (eaten) continue;  // a click that activation swallowed: look again
    // There is nothing to remove for a paint message: it comes back for as long as the window is
    // reported as needing paint.
    if (HWND w = PaintWindow(t, f)) {
      *out = MakeMsg(w, WM_PAINT, 0, 0);
      return true;
    }
    if (Timer* tm = DueTimer(t, f)) {
      *out = MakeMsg(tm->hwnd, tm->message, WPARAM(tm->id),
                     LPARAM(reinterpret_cast<intptr_t>(tm->proc)));
      // The next period counts from this read, not from the missed due time, so a late reader gets
      // one message and no burst. With interval 10 and base 0, a read at 35 makes the timer due
      // again at 45. A peek that does not remove leaves it due.
      if (remove) tm->base = Elapsed();
      return true;
    }
    return false;
  }
}

// Keeps what GetMessageTime and GetMessagePos report. PeekMessage calls this even when it leaves
// the message in the queue.
void NoteRead(Task& t, const MSG& m) {
  t.msgTime = m.time;
  t.msgPos = m.pt;
}

struct MsgName {
  UINT msg;
  const char* name;
};
// Serves the trace only. A message without an entry is still traced, by its number, so the table
// need not be complete.
const MsgName kMsgNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETREDRAW, "WM_SETREDRAW"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUERYENDSESSION, "WM_QUERYENDSESSION"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_ENDSESSION, "WM_ENDSESSION"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_CTLCOLOR, "WM_CTLCOLOR"},
    {WM_WININICHANGE, "WM_WININICHANGE"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_CANCELMODE, "WM_CANCELMODE"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
    {WM_DRAWITEM, "WM_DRAWITEM"},
    {WM_MEASUREITEM, "WM_MEASUREITEM"},
    {WM_SETFONT, "WM_SETFONT"},
    {WM_GETFONT, "WM_GETFONT"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_GETDLGCODE, "WM_GETDLGCODE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},
    {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_MENUCHAR, "WM_MENUCHAR"},
    {WM_ENTERIDLE, "WM_ENTERIDLE"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_MDICREATE, "WM_MDICREATE"},
    {WM_MDIDESTROY, "WM_MDIDESTROY"},
    {WM_MDIACTIVATE, "WM_MDIACTIVATE"},
    {WM_DROPFILES, "WM_DROPFILES"},
    {WM_CUT, "WM_CUT"},
    {WM_COPY, "WM_COPY"},
    {WM_PASTE, "WM_PASTE"},
    {WM_CLEAR, "WM_CLEAR"},
    {WM_UNDO, "WM_UNDO"},
    {WM_DDE_INITIATE, "WM_DDE_INITIATE"},
    {WM_DDE_TERMINATE, "WM_DDE_TERMINATE"},
    {WM_DDE_ADVISE, "WM_DDE_ADVISE"},
    {WM_DDE_UNADVISE, "WM_DDE_UNADVISE"},
    {WM_DDE_ACK, "WM_DDE_ACK"},
    {WM_DDE_DATA, "WM_DDE_DATA"},
    {WM_DDE_REQUEST, "WM_DDE_REQUEST"},
    {WM_DDE_POKE, "WM_DDE_POKE"},
    {WM_DDE_EXECUTE, "WM_DDE_EXECUTE"},
};

// Collects the handles before anything is sent or posted, because a window procedure run by a
// broadcast may create or destroy windows during the walk.
std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
        return TRUE;
      },
      LPARAM(reinterpret_cast<intptr_t>(&out)));
  return out;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window may have been destroyed while its message waited, so the handle is checked at the
  // moment of the call.
  if (!user::IsWindowHandle(hwnd)) return 0;
  return user::CallWindowProcedure(hwnd, msg, wParam, lParam);
}

}  // namespace

// Cross-task send from a task or from the harness thread: `m` waits in the
// receiver's queue until it is served, the receiver ends or (harness) no
// task can run any more.
void SendToTask(Task& receiver, SentMsg& m) {
  State& s = *S();
  Task* self = Self();
  // Sender 0 stands for the harness thread, which has no task handle to give the next turn to.
  m.sender = self ? self->handle : 0;
  HTASK rh = receiver.handle;
  // The queue holds a pointer to the sender's own message, not a copy, which is why this function
  // must not return while the receiver can still reach it.
  receiver.sentIn.push_back(&m);
  receiver.qsNew |= QS_SENDMESSAGE;
  s.directed = rh;
  // Whatever ends the wait, the receiver must not keep a pointer to `m`.
  struct Forget {
    HTASK rh;
    SentMsg* m;
    ~Forget() {
      // Looked up again by handle, since the receiver may have ended during the wait and a
      // reference to it would be stale.
      Task* r = FindTask(rh);
      if (!r) return;
      r->sentIn.erase(std::remove(r->sentIn.begin(), r->sentIn.end(), m), r->sentIn.end());
      // Entries being served are set to null, not erased: Answer pops one entry for each message
      // served, so the depth of the stack must stay the same.
      for (SentMsg*& p : r->serving)
        if (p == m) p = nullptr;
    }
  } forget{rh, &m};
  if (self) {
    // While it waits for the reply, the task serves what others send to it; otherwise two tasks
    // sending to each other would wait for ever. Serving may itself send and wait, so the wait
    // fields are set anew each round.
    while (!m.done && !self->unwinding) {
      self->wait = Wait::Reply;
      self->waitingFor = &m;
      SwitchOut(*self);
      self->wait = Wait::None;
      self->waitingFor = nullptr;
      ServeSent(*self);
    }
  } else {
    // The harness thread is not a task and cannot switch out, so it runs the tasks itself until
    // the answer is there.
    HarnessScope hs;
    while (!m.done && RunOne()) {
    }
  }
}

// Tests the same sources as FindMessage without taking anything, so the two must change together.
// Sent messages are not counted; callers serve those first.
bool HasMessage(Task& t, const Filter& f) {
  for (const MSG& m : t.posted)
    if (Matches(f, m.hwnd, m.message)) return true;
  if (t.quit) return true;
  if (InputWaiting(t, f)) return true;
  if (PaintWindow(t, f)) return true;
  return DueTimer(t, f) != nullptr;
}

namespace {

// Ends the innermost message `t` is serving with `r`, unless a reply or a
// gone sender ended it already.
void Answer(Task& t, LRESULT r) {
  // Null here means that the sender stopped waiting and its message may no longer exist. An entry
  // already done keeps its first result: after ReplyMessage(5), a procedure that returns 7 does
  // not change the 5.
  SentMsg* still = t.serving.back();
  t.serving.pop_back();
  if (still && !still->done) {
    still->result = r;
    still->done = true;
  }
  if (still && still->sender) S()->directed = still->sender;
  NoteActivity();
}

}  // namespace

// Each message leaves sentIn before its procedure runs, so a nested call cannot serve it twice.
// While it runs it is the last entry of serving, where InSendMessage and ReplyMessage look for it.
bool ServeSent(Task& t) {
  bool any = false;
  while (!t.sentIn.empty()) {
    SentMsg* m = t.sentIn.front();
    t.sentIn.pop_front();
    t.serving.push_back(m);
    LRESULT r = 0;
    try {
      // A message with a function runs it in the receiver's task instead of calling a window
      // procedure, and its result is 0. Do not use m after the call: its sender may have gone on,
      // and only the serving entry tells.
      if (m->fn)
        m->fn();
      else
        r = CallProc(m->hwnd, m->msg, m->wParam, m->lParam);
    } catch (const RuntimeUnwind&) {
      // A script error unwinds this task's own frames only: its sender goes
      // on with 0 and the unwind goes on here.
      Answer(t, 0);
      throw;
    }
    Answer(t, r);
    any = true;
  }
  return any;
}

void TraceMessage(const char* kind, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  State* s = S();
  // Nothing that the trace itself sends (WM_GETTEXT) is traced.
  if (!s || s->probing || s->inTrace) return;
  const SessionSettings& cfg = Settings();
  if (cfg.traceFile.empty()) {
    CloseTrace();
    return;
  }
  // The file is opened on first use and again when the setting names another path. Appending keeps
  // the lines written before a close.
  if (!s->trace || s->tracePath != cfg.traceFile) {
    CloseTrace();
    s->trace = std::fopen(cfg.traceFile.c_str(), "a");
    s->tracePath = cfg.traceFile;
    if (!s->trace) return;
  }
  char cls[64] = "";
  char text[33] = "";
  if (hwnd && user::IsWindowHandle(hwnd) && msg != WM_GETTEXT && msg != WM_GETTEXTLENGTH) {
    // Reading the text may run the window's own procedure, and the messages that causes must not
    // come back into the trace.
    s->inTrace = true;
    ::GetClassName(hwnd, cls, sizeof cls);
    ::GetWindowText(hwnd, text, sizeof text);
    s->inTrace = false;
    // Code run by that procedure may have closed the trace, so the file is checked again before
    // writing.
    if (!s->trace) return;
  }
  cls[sizeof cls - 1] = '\0';
  text[sizeof text - 1] = '\0';
  char name[16];
  const char* msgName = nullptr;
  for (const MsgName& n : kMsgNames)
    if (n.msg == msg) msgName = n.name;
  // For example, message 0x0401 has no entry and is written as 0x0401.
  if (!msgName) {
    std::snprintf(name, sizeof name, "0x%04X", unsigned(msg));
    msgName = name;
  }
  std::fprintf(s->trace,
               "%s %" PRIu32 " task=%04X hwnd=%04X class=\"%s\" text=\"%s\" %s %04X %08" PRIX64
               "\n",
               kind, Ticks(), unsigned(CurrentTask()), unsigned(hwnd), cls, text, msgName,
               unsigned(wParam), uint64_t(uintptr_t(lParam)));
  // Flushed line by line, so the trace is complete up to the last message if the process dies.
  std::fflush(s->trace);
}

void CloseTrace() {
  State* s = S();
  if (s && s->trace) {
    std::fclose(s->trace);
    s->trace = nullptr;
  }
}

}  // namespace win16::sched

// ---- public API -------------------------------------------------------------

using namespace win16;
using namespace win16::sched;

// Each round serves sent messages before it looks for others, and being run again is no proof of a
// message, hence the loop. FALSE means WM_QUIT, but also a null pointer or a caller that is no
// task.
BOOL GetMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
  Task* t = Self();
  if (!t || !lpmsg) return FALSE;
  Filter f{hwnd, uMsgFilterMin, uMsgFilterMax};
  for (;;) {
    ServeSent(*t);
    if (FindMessage(*t, f, true, lpmsg)) {
      NoteRead(*t, *lpmsg);
      NoteActivity();
      return lpmsg->message != WM_QUIT;
    }
    // Checked only after the search, so messages still waiting are delivered first. The made-up
    // WM_QUIT ends the program's message loop, as this task must not wait any more.
    if (t->unwinding) {
      *lpmsg = MakeMsg(0, WM_QUIT, 0, 0);
      return FALSE;
    }
    t->wait = Wait::Get;
    t->filter = f;
    SwitchOut(*t);
    t->wait = Wait::None;
  }
}

// Returns TRUE for WM_QUIT too, unlike GetMessage, so the caller has to look at the message
// itself.
BOOL PeekMessage(MSG* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax, UINT fuRemove) {
  Task* t = Self();
  if (!t || !lpmsg) return FALSE;
  Filter f{hwnd, uMsgFilterMin, uMsgFilterMax};
  ServeSent(*t);
  if (FindMessage(*t, f, (fuRemove & PM_REMOVE) != 0, lpmsg)) {
    NoteRead(*t, *lpmsg);
    NoteActivity();
    return TRUE;
  }
  if (fuRemove & PM_NOYIELD) return FALSE;
  // An empty peek gives the others a turn, so a polling loop does not starve them. What arrives
  // meanwhile is not looked for here; the next call finds it.
  YieldOnce(*t);
  t->wait = Wait::None;
  ServeSent(*t);
  return FALSE;
}

void WaitMessage() {
  Task* t = Self();
  if (!t) return;
  for (;;) {
    ServeSent(*t);
    // The message stays in the queue for the caller to fetch. An unwinding task returns with none,
    // as it must not wait.
    if (HasMessage(*t, Filter{}) || t->unwinding) return;
    t->wait = Wait::Get;
    t->filter = Filter{};
    SwitchOut(*t);
    t->wait = Wait::None;
  }
}

BOOL Yield() {
  Task* t = Self();
  if (!t) return TRUE;
  YieldOnce(*t);
  t->wait = Wait::None;
  ServeSent(*t);
  return TRUE;
}

BOOL DirectedYield(HTASK htask) {
  State* s = S();
  // An unknown handle leaves the choice of the next task alone, and the call becomes a plain
  // Yield.
  if (s && sched::IsTask(htask)) s->directed = htask;
  return Yield();
}

// The message has no window, so DispatchMessage drops it; the receiving program must handle it in
// its own loop. It is traced even if the queue then turns out to be full.
BOOL PostAppMessage(HTASK htask, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  Task* t = FindTask(htask);
  if (!t || t->dead) return FALSE;
  TraceMessage("post", 0, uMsg, wParam, lParam);
  return PostToTask(*t, MakeMsg(0, uMsg, wParam, lParam)) ? TRUE : FALSE;
}

BOOL PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!S()) return FALSE;
  if (hwnd == 0) {
    Task* t = Self();
    if (!t) return FALSE;
    TraceMessage("post", 0, uMsg, wParam, lParam);
    return PostToTask(*t, MakeMsg(0, uMsg, wParam, lParam)) ? TRUE : FALSE;
  }
  if (hwnd == HWND_BROADCAST) {
    // Each window is posted to separately, and a full queue or a window gone meanwhile does not
    // change the TRUE returned.
    for (HWND w : TopLevelWindows()) PostMessage(w, uMsg, wParam, lParam);
    return TRUE;
  }
  if (!user::IsWindowHandle(hwnd)) return FALSE;
  Task* t = FindTask(user::WindowTask(hwnd));
  if (!t) return FALSE;
  TraceMessage("post", hwnd, uMsg, wParam, lParam);
  return PostToTask(*t, MakeMsg(hwnd, uMsg, wParam, lParam)) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (!S()) return 0;
  if (hwnd == HWND_BROADCAST) {
    // One window after another: each send to another task waits for its answer before the next
    // begins, and the results are dropped.
    for (HWND w : TopLevelWindows()) SendMessage(w, uMsg, wParam, lParam);
    return 0;
  }
  if (!user::IsWindowHandle(hwnd)) return 0;
  NoteActivity();
  TraceMessage("send", hwnd, uMsg, wParam, lParam);
  Task* self = Self();
  Task* receiver = FindTask(user::WindowTask(hwnd));
  // Same task, a window without a live task, or a task that is being torn
  // down (the others may be gone): a direct call.
  if (!receiver || receiver->dead || receiver == self || (self && self->unwinding) || S()->probing)
    return CallProc(hwnd, uMsg, wParam, lParam);
  SentMsg m;
  m.hwnd = hwnd;
  m.msg = uMsg;
  m.wParam = wParam;
  m.lParam = lParam;
  SendToTask(*receiver, m);
  return m.result;
}

BOOL InSendMessage() {
  Task* t = Self();
  if (!t || t->serving.empty()) return FALSE;
  SentMsg* m = t->serving.back();
  // Only the innermost message counts. One from the harness has sender 0, which differs from every
  // task's handle, so it counts as sent from outside.
  return m && m->sender != t->handle ? TRUE : FALSE;
}

void ReplyMessage(LRESULT lResult) {
  Task* t = Self();
  if (!t || t->serving.empty()) return;
  SentMsg* m = t->serving.back();
  // The first reply stands; later ones are ignored, as is a reply to a sender that is gone.
  if (!m || m->done) return;
  m->result = lResult;
  m->done = true;
  // The sender goes on now; this task runs again in its turn.
  if (m->sender) {
    S()->directed = m->sender;
    // The task stays ready to run, as it waits for nothing. Once it has switched out, m may no
    // longer exist and must not be touched.
    t->wait = Wait::None;
    SwitchOut(*t);
  }
}

// A flag, not a queue entry: it takes no room, so it works with a full queue. A second call before
// the quit is read replaces the exit code.
void PostQuitMessage(int nExitCode) {
  Task* t = Self();
  if (!t) return;
  t->quit = true;
  t->quitCode = nExitCode;
}

DWORD GetMessageTime() {
  Task* t = Self();
  return t ? t->msgTime : 0;
}

DWORD GetMessagePos() {
  Task* t = Self();
  if (!t) return 0;
  // Packs x into the low word and y into the high word, 16 bits each: x 10 and y 20 give
  // 0x0014000A.
  return DWORD(MAKELONG(t->msgPos.x, t->msgPos.y));
}

DWORD GetQueueStatus(UINT fuFlags) {
  Task* t = Self();
  if (!t) return 0;
  UINT now = 0;
  if (!t->posted.empty() || t->quit) now |= QS_POSTMESSAGE;
  if (!t->sentIn.empty()) now |= QS_SENDMESSAGE;
  Filter keys{0, WM_KEYFIRST, WM_KEYLAST};
  Filter mouse{0, WM_MOUSEFIRST, WM_MOUSELAST};
  if (InputWaiting(*t, keys)) now |= QS_KEY;
  if (InputWaiting(*t, mouse)) now |= QS_MOUSE;
  if (PaintWindow(*t, Filter{})) now |= QS_PAINT;
  if (DueTimer(*t, Filter{})) now |= QS_TIMER;
  // The low word tells what is new since the last call, the high word what waits now. After one
  // post, a first call shows QS_POSTMESSAGE in both words and a second, with nothing read, only in
  // the high one. A due timer counts as new every time.
  UINT fresh = (t->qsNew | (now & QS_TIMER)) & fuFlags;
  t->qsNew &= UINT(~fuFlags);
  return DWORD(MAKELONG(fresh, now & fuFlags));
}

BOOL SetMessageQueue(int cMsg) {
  Task* t = Self();
  if (!t || cMsg < 1 || cMsg > 120) return FALSE;
  // Changing the size discards the posted messages, but not a pending quit or messages sent by
  // other tasks. A size outside 1 to 120 fails and changes nothing.
  t->posted.clear();
  t->queueSize = size_t(cMsg);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* lpmsg) {
  if (!lpmsg || !S()) return 0;
  NoteActivity();
  if (lpmsg->message == WM_TIMER && lpmsg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(lpmsg->lParam);
    // Only a timer that still exists calls its procedure.
    for (const Timer& tm : S()->timers) {
      // The procedure must match too, so a message read before its timer was killed or given
      // another procedure calls nothing.
      if (tm.hwnd == lpmsg->hwnd && tm.id == lpmsg->wParam && tm.proc == proc) {
        TraceMessage("dispatch", lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
        proc(lpmsg->hwnd, WM_TIMER, lpmsg->wParam, Ticks());
        // Returns without another step through the list, since the procedure may have set or
        // killed timers.
        return 0;
      }
    }
    return 0;
  }
  if (!lpmsg->hwnd) return 0;
  TraceMessage("dispatch", lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
  return CallProc(lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
}

namespace win16::sched {

namespace {

// Sets or resets the timer (hwnd, idTimer) of kind `message`; without a
// window a fresh id is made.
UINT SetTimerOf(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc, UINT message) {
  State* s = S();
  if (!s) return 0;
  NoteActivity();
  HTASK task = CurrentTask();
  if (hwnd) {
    if (!user::IsWindowHandle(hwnd)) return 0;
    // The timer belongs to the task that owns the window, even if another task sets it, because
    // DueTimer looks by task.
    if (HTASK wt = user::WindowTask(hwnd)) task = wt;
  }
  if (!task) return 0;
  uint32_t interval = uTimeout ? uTimeout : 1;
  if (hwnd) {
    for (Timer& tm : s->timers) {
      // The message kind is part of the key, so a system timer and a program's timer can share a
      // window and id. A match restarts its period from now.
      if (tm.hwnd == hwnd && tm.id == idTimer && tm.message == message) {
        tm.interval = interval;
        tm.base = Elapsed();
        tm.proc = tmprc;
        return idTimer ? idTimer : 1;
      }
    }
  } else {
    // A fresh id that no window-less timer uses.
    for (;;) {
      // The caller's id is ignored here. 0 is skipped because as a return value it means failure.
      idTimer = UINT(s->nextTimerId++);
      if (idTimer == 0) continue;
      bool used = false;
      for (const Timer& tm : s->timers) used = used || (tm.hwnd == 0 && tm.id == idTimer);
      if (!used) break;
    }
  }
  s->timers.push_back(Timer{hwnd, idTimer, task, interval, Elapsed(), tmprc, message});
  // A window timer with id 0 returns 1, since 0 would read as failure, but it is stored under 0
  // and must be killed with 0.
  return idTimer ? idTimer : 1;
}

// Needs the same window, id and kind the timer was set with. FindMessage makes timer messages on
// demand, so none of them has to be cleared from the queue.
BOOL KillTimerOf(HWND hwnd, UINT idTimer, UINT message) {
  State* s = S();
  if (!s) return FALSE;
  NoteActivity();
  for (auto it = s->timers.begin(); it != s->timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == idTimer && it->message == message) {
      s->timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// Needs a window, and does not pass the ShouldFail check that SetTimer makes.
bool SetSystemTimer(HWND hwnd, UINT id, UINT ms) {
  return hwnd && SetTimerOf(hwnd, id, ms, nullptr, WM_SYSTIMER) != 0;
}

void KillSystemTimer(HWND hwnd, UINT id) { KillTimerOf(hwnd, id, WM_SYSTIMER); }

}  // namespace win16::sched

UINT SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc) {
  // A call made to fail returns before any timer is touched, so an existing one keeps its period.
  if (ShouldFail("SetTimer")) return 0;
  return win16::sched::SetTimerOf(hwnd, idTimer, uTimeout, tmprc, WM_TIMER);
}

BOOL KillTimer(HWND hwnd, UINT idTimer) {
  return win16::sched::KillTimerOf(hwnd, idTimer, WM_TIMER);
}
