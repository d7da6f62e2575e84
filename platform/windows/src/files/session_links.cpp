// What the files area needs from the other areas: the current task, the
// session clock, the program's folder and the session environment.
#include "files/internal.h"
#include "internal/hooks.h"
#include "win16/kernel.h"

namespace win16::files {

HTASK CurrentTaskOrZero() { return sched::CurrentTask(); }

int64_t SessionLocalMs() { return sched::LocalTimeMs(); }
void MoveSessionLocalTime(int64_t deltaMs) { sched::MoveLocalTime(deltaMs); }

std::string CurrentProgramDir() {
  HTASK task = CurrentTaskOrZero();
  if (!task) return {};
  std::string path = kernel::ModuleDosPath(sched::TaskModule(task));
  size_t slash = path.find_last_of('\\');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 2 ? 3 : slash);
}

std::string SessionEnv(const std::string& name) { return win16::SessionEnvironment(name); }

}  // namespace win16::files
