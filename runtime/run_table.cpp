// The table of active runs, shared by every task that uses the library:
// created with 20 entries on first use, grown by 20, never shrunk. A free
// slot's identifier holds the index of the next free slot.
#include <vector>

#include "runtime.h"

namespace {

struct RUNENTRY {
  WORD idRun;
  RunContext* context;  // null = free slot
  HTASK task;           // the task whose EXECUTE runs it
  uint32_t serial;      // start order: a nested run's is higher
};

struct RunTable {
  std::vector<RUNENTRY> entries;  // capacity() is the table's size
  uint16_t used = 0;              // slots in use or freed
  int16_t firstFree = -1;
  uint32_t nextSerial = 1;
} g_runs;

constexpr uint16_t kRunTableStep = 20;

BOOL SendAbort(HWND hwnd, LPARAM lParam) {
  SendMessage(hwnd, Library().abortMessage, WPARAM(lParam), 0);
  return TRUE;
}

}  // namespace

bool RegisterRun(WORD idRun, RunContext* context) {
  RunTable& t = g_runs;
  if (t.entries.empty()) t.entries.assign(kRunTableStep, RUNENTRY{0, nullptr, 0, 0});
  int index;
  if (t.firstFree >= 0) {
    index = t.firstFree;
    t.firstFree = int16_t(t.entries[size_t(index)].idRun);
  } else {
    if (t.used == t.entries.size()) {
      if (t.entries.size() + kRunTableStep > 0x7FFF) return false;
      t.entries.resize(t.entries.size() + kRunTableStep, RUNENTRY{0, nullptr, 0, 0});
    }
    index = t.used++;
  }
  t.entries[size_t(index)] = RUNENTRY{idRun, context, GetCurrentTask(), t.nextSerial++};
  return true;
}

void UnregisterRun(WORD, RunContext* context) {
  RunTable& t = g_runs;
  for (uint16_t i = 0; i < t.used; ++i) {
    if (t.entries[i].context != context) continue;
    t.entries[i].context = nullptr;
    t.entries[i].idRun = WORD(t.firstFree);
    t.firstFree = int16_t(i);
    return;
  }
}

RunContext* InnermostRun(HTASK task) {
  const RunTable& t = g_runs;
  const RUNENTRY* best = nullptr;
  for (uint16_t i = 0; i < t.used; ++i) {
    const RUNENTRY& e = t.entries[i];
    if (e.context != nullptr && e.task == task && (best == nullptr || e.serial > best->serial))
      best = &e;
  }
  return best != nullptr ? best->context : nullptr;
}

uint16_t RunTableCapacity() { return uint16_t(g_runs.entries.size()); }
uint16_t RunTableCount() { return g_runs.used; }

extern "C" BOOL ABORTTASK(int16_t idRun) {
  RunTable& t = g_runs;
  for (uint16_t i = 0; i < t.used; ++i) {
    RunContext* c = t.entries[i].context;
    if (c == nullptr) continue;
    if (idRun == -1 || int16_t(t.entries[i].idRun) == idRun) {
      SetCtxWord(c, kCtxStopFlag, 1);
      if (idRun != -1) break;
    }
  }
  return EnumWindows(SendAbort, LPARAM(uint16_t(idRun)));
}
