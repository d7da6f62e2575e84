// What the files area needs from the other areas. The references are weak
// so that the area also works (and is testable) in a process where the
// scheduler or the kernel is not there: the harness thread's state is used.
#include "files/internal.h"
#include "internal/hooks.h"
#include "win16/kernel.h"

namespace win16::sched {
HTASK CurrentTask() __attribute__((weak));
HMODULE TaskModule(HTASK task) __attribute__((weak));
int64_t LocalTimeMs() __attribute__((weak));
}  // namespace win16::sched

namespace win16::kernel {
std::string ModuleDosPath(HMODULE module) __attribute__((weak));
}

namespace win16 {
std::string SessionEnvironment(const std::string& name) __attribute__((weak));
}

namespace win16::files {

HTASK CurrentTaskOrZero() { return sched::CurrentTask ? sched::CurrentTask() : 0; }

int64_t SessionLocalMs() {
  // Without a session clock: 1992-04-06 12:00, a fixed moment.
  return sched::LocalTimeMs ? sched::LocalTimeMs() : 702561600000LL;
}

std::string CurrentProgramDir() {
  HTASK task = CurrentTaskOrZero();
  if (!task || !sched::TaskModule || !kernel::ModuleDosPath) return {};
  std::string path = kernel::ModuleDosPath(sched::TaskModule(task));
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 2 ? 3 : slash);
}

std::string SessionEnv(const std::string& name) {
  return win16::SessionEnvironment ? win16::SessionEnvironment(name) : std::string();
}

}  // namespace win16::files
