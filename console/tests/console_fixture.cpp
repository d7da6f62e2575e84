// The console task of the frame tests.
#include "console_fixture.h"

#include <cstring>

namespace contest {

namespace {

// Runs a console as a task inside a test session and gives tests ways to feed it and read it back.
// The constructor clears the shared module and view maps, then starts a task that creates the
// frame, appends the modules and enters the message loop. A command sent to a module's table entry
// arrives in its Slot procedure, which looks up the instance and passes the call to
// FakeCommandProc. The maps and slots are shared by the whole process, so a second Console resets
// what the first one uses.
LRESULT CommandProcFor(HWND, WORD command, WORD wParam, LPARAM lParam, HINSTANCE instance) {
  return FakeCommandProc(Modules()[instance], command, wParam, lParam);
}

// One command procedure per module slot, since a procedure has no context.
template <int N>
LRESULT Slot(HWND console, WORD command, WORD wParam, LPARAM lParam);
// Slot<N> reads entry N, so AddModule fills it before the module's entry reaches the table.
HINSTANCE slotInstance[4];
template <int N>
LRESULT Slot(HWND console, WORD command, WORD wParam, LPARAM lParam) {
  return CommandProcFor(console, command, wParam, lParam, slotInstance[N]);
}
// Four procedures allow four modules per Console; a fifth needs an entry here and room in
// slotInstance.
const QNLCOMMANDPROC kSlots[] = {Slot<0>, Slot<1>, Slot<2>, Slot<3>};
int slotsUsed = 0;

}  // namespace

// Appends the module to the console's table as a load would.
void AddModule(HWND frame, FakeModule module) {
  int slot = slotsUsed++;
  slotInstance[slot] = module.instance;
  // Keyed by instance: a second module with the same instance replaces the first one's settings,
  // though both table entries stay.
  Modules()[module.instance] = module;
  ConsoleLock lock(frame);
  ASSERT_TRUE(lock);
  WORD n = lock->moduleCount;
  HGLOBAL grown = QNL_ALLOC(WORD(n + 1));
  ASSERT_NE(grown, 0);
  if (n) QNL_COPY(grown, lock->moduleTable, n);
  MODULEENTRY entry{module.instance, module.id, kSlots[slot], 0};
  QNL_APPEND(grown, n, &entry);
  QNL_FREE(lock->moduleTable);
  lock->moduleTable = grown;
  lock->moduleCount = WORD(n + 1);
}

Console::Console(std::vector<FakeModule> modules, bool show,
                 const std::function<void(Session&)>& seed) {
  if (seed) seed(s);
  // These statics outlive a Console, so modules and views of an earlier test would otherwise
  // answer in this one.
  Modules().clear();
  Views().clear();
  NextView() = {};
  slotsUsed = 0;
  task_ = s.StartTask(
      "QADMIN", "C:\\QORVIN\\QADMIN.EXE",
      [this, modules, show](HINSTANCE inst, HINSTANCE, char*, int) {
        LIBMAIN(inst, 0, 0, nullptr);
        QCON_APIINIT();
        QCON_CONSOLEAPIINIT();
        for (const char* cls : {kViewClass, kOtherViewClass}) {
          WNDCLASS vc{};
          vc.lpfnWndProc = ViewProc;
          vc.hInstance = inst;
          vc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
          vc.lpszClassName = cls;
          RegisterClass(&vc);
        }
        frame_ = QCON_CONSOLECREATE("Qorvin Administrator", 0, 0);
        QCON_DIRSETDATA(frame_, "C:\\DATA");
        for (FakeModule m : modules) {
          // The task's instance is known only once it runs, so a zero is filled in here.
          if (!m.instance) m.instance = inst;
          AddModule(frame_, m);
        }
        if (show) {
          ShowWindow(frame_, SW_SHOWNORMAL);
          UpdateWindow(frame_);
        }
        WORD result = QCON_CONSOLEMESSAGELOOP(frame_);
        // The Done calls undo the two Init calls in reverse order.
        QCON_CONSOLEAPIDONE();
        QCON_APIDONE();
        return int(result);
      },
      "", SW_SHOWNORMAL, win16_resources, win16_resources_size);
  s.RunUntilIdle();
}

Console::~Console() {
  if (s.TaskRunning(task_)) {
    // PostQuitMessage reaches the calling task's queue, so it must run inside the console task.
    s.RunInTask(task_, [] { PostQuitMessage(0); });
    s.RunUntilIdle();
  }
}

HWND Console::View(const std::string& title, const char* cls, DWORD style, ViewSettings settings) {
  HWND view = 0;
  Run([&] {
    // ViewProc copies NextView at WM_NCCREATE, so the settings must be in place before the window
    // is created.
    NextView() = settings;
    view = QCON_CHILDCREATE(frame_, cls, title.c_str(), style, nullptr);
  });
  return view;
}

std::vector<std::string> Console::BarTexts() {
  std::vector<std::string> out;
  HMENU bar = GetMenu(frame_);
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char t[64] = {};
    GetMenuString(bar, UINT(i), t, sizeof t, MF_BYPOSITION);
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> Console::Items(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      out.push_back("-");
      continue;
    }
    char t[128] = {};
    GetMenuString(menu, UINT(i), t, sizeof t, MF_BYPOSITION);
    // A popup item has no command id, so only its text and "=>" are listed.
    if (GetSubMenu(menu, i))
      out.push_back(std::string(t) + "=>");
    else
      out.push_back(std::string(t) + "=" + std::to_string(GetMenuItemID(menu, i)));
  }
  return out;
}

std::vector<std::string> Console::EventsOf(const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

}  // namespace contest
