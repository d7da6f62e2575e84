// Execute: runs a compiled script through the runtime's EXECUTE and turns
// its result into what the editor reads (0 ended, 0xFFFF failed without a
// line, else the failing line). The runtime answers the script's own
// result, which the editor would take for an error line, so the error is
// learnt from the report instead: the request goes on with our own
// lpfnError, which records the line and shows the report as the runtime
// would, or hands it to the caller's callback when one was set.
#include <cstddef>
#include <cstring>
#include <vector>

#include "kovpub7.h"
#include "run_report.h"

namespace {

constexpr WORD kNoLine = 0xFFFF;

typedef int16_t (*EXECUTEPROC)(const EXECBLOCK*);

// EXECUTE of the runtime this library imports at load time, found through
// its export table (the runtime exports nothing else).
EXECUTEPROC RuntimeExecute() {
  HMODULE runtime = GetModuleHandle("KOVRUN7");
  if (runtime == 0) return nullptr;
  return reinterpret_cast<EXECUTEPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(runtime, "EXECUTE")));
}

// One per active Execute, innermost last; a report belongs to the
// innermost run of its parent window.
struct RunState {
  HWND parent;
  WORD idRun;
  RUNERRORPROC chained;
  bool failed;
  WORD line;
};
std::vector<RunState*> g_runs;

void ReportError(HWND parent, WORD line, LPCSTR text) {
  RunState* run = nullptr;
  for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it) {
    if ((*it)->parent == parent) {
      run = *it;
      break;
    }
  }
  if (run == nullptr) return;
  run->failed = true;
  run->line = line;
  if (run->chained != nullptr) {
    run->chained(parent, line, text);
  } else {
    ShowRunReport(parent, text, run->idRun);
  }
}

}  // namespace

WORD Execute(const EXECBLOCK* request) {
  if (request == nullptr) return 0;
  EXECUTEPROC execute = RuntimeExecute();
  if (execute == nullptr) return kNoLine;
  // The optional fields are read only from a record that has them.
  EXECBLOCK copy{};
  size_t bytes =
      request->cbSize > EXECBLOCK_BASE_SIZE ? sizeof(EXECBLOCK) : offsetof(EXECBLOCK, lpszHostText);
  std::memcpy(&copy, request, bytes);
  RunState run{request->hwndParent, request->idRun, request->lpfnError, false, 0};
  copy.lpfnError = ReportError;
  g_runs.push_back(&run);
  int16_t result = execute(&copy);
  g_runs.pop_back();
  if (run.failed) return run.line > 0 ? run.line : kNoLine;
  return result == -1 ? kNoLine : 0;
}
