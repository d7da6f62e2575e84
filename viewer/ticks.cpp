// Background ticks: a table of 20 registrations shared by every task, and
// VWRBACKGROUND, which a host calls from its idle loop to post the ticks
// that are due to its own windows.
#include <algorithm>

#include "engine.h"

namespace vwr {
namespace {

VWRTICKINFO g_slots[VWR_TICK_SLOTS];

// "Now": the later of the message's time and the tick counter (counted
// modulo 2^32), so that an idle host, whose last message grows old, still
// ticks, and a registration made after that message is not due at once.
DWORD Now(DWORD messageTime) {
  DWORD ticks = GetTickCount();
  return int32_t(ticks - messageTime) > 0 ? ticks : messageTime;
}

int ActiveCount() {
  int n = 0;
  for (const VWRTICKINFO& s : g_slots) n += s.active ? 1 : 0;
  return n;
}

// A slot whose window is gone is freed when it is met.
void FreeGone() {
  for (VWRTICKINFO& s : g_slots)
    if (s.active && !IsWindow(s.window)) s.active = 0;
}

VWRTICKINFO* Find(HWND window, HTASK task) {
  for (VWRTICKINFO& s : g_slots)
    if (s.active && s.window == window && s.task == task) return &s;
  return nullptr;
}

}  // namespace

void DropTicks(HWND window) {
  for (VWRTICKINFO& s : g_slots)
    if (s.active && s.window == window) s.active = 0;
}

LRESULT TickMessage(HWND, UINT msg, WPARAM, LPARAM lp) {
  auto* info = reinterpret_cast<VWRTICKINFO*>(lp);
  if (!info) return 0;
  VWRTICKINFO asked;
  std::memcpy(&asked, info, sizeof asked);
  FreeGone();
  VWRTICKINFO* slot = Find(asked.window, asked.task);
  switch (msg) {
    case VWRM_TICKQUERY: {
      if (!slot) return 0;
      // As many bytes as the caller's size word asks, never past the slot.
      size_t n = std::min<size_t>(asked.size, sizeof(VWRTICKINFO));
      std::memcpy(info, slot, n);
      return 1;
    }
    case VWRM_TICKREGISTER: {
      if (!IsWindow(asked.window)) return 0;
      if (!slot)
        for (VWRTICKINFO& s : g_slots)
          if (!s.active) {
            slot = &s;
            break;
          }
      if (!slot) return 0;
      *slot = asked;
      slot->size = sizeof(VWRTICKINFO);
      slot->active = 1;
      slot->lastTick = GetTickCount();
      return 1;
    }
    case VWRM_TICKUNREGISTER:
      if (!slot) return 0;
      slot->active = 0;
      return 1;
  }
  return 0;
}

}  // namespace vwr

using namespace vwr;

KOVVWR7_API WORD VWRBACKGROUND(const MSG* last) {
  MSG waiting;
  if (ActiveCount() == 0 || PeekMessage(&waiting, 0, 0, 0, PM_NOREMOVE | PM_NOYIELD)) return 0;
  const DWORD now = Now(last ? last->time : 0);
  const HTASK task = GetCurrentTask();
  WORD posted = 0;
  int left = ActiveCount();
  for (int i = 0; i < VWR_TICK_SLOTS && left > 0; ++i) {
    VWRTICKINFO& s = g_slots[i];
    if (!s.active) continue;
    --left;
    if (s.task != task) continue;
    if (!IsWindow(s.window)) {
      s.active = 0;
      continue;
    }
    if (DWORD(now - s.lastTick) <= s.interval) continue;
    HWND window = s.window;
    if (!PostMessage(window, VWRM_TICK, 0, LPARAM(s.value))) continue;
    posted = 1;
    if (s.oneShot) s.active = 0;
    s.lastTick = now;
    // The tick and whatever else waits for the window are served now.
    MSG m;
    while (IsWindow(window) && PeekMessage(&m, window, 0, 0, PM_REMOVE | PM_NOYIELD)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  return posted;
}
