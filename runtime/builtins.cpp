// Built-in dispatch: the runtime's table for numbers 0-289, the host's
// callback from 290.
#include <array>

#include "placeholders/placeholders.h"
#include "runtime.h"

namespace {

// Each family fills its own numbers; 289 is the routine of 227.
std::array<BUILTINPROC, kRuntimeBuiltinCount> MakeBuiltinTable() {
  std::array<BUILTINPROC, kRuntimeBuiltinCount> t{};
  FillPendingBuiltins(t.data());
  FillMathBuiltins(t.data());
  FillConversionBuiltins(t.data());
  FillTextBuiltins(t.data());
  FillItemBuiltins(t.data());
  FillDateTimeBuiltins(t.data());
  FillChannelBuiltins(t.data());
  FillFileSystemBuiltins(t.data());
  FillEnvironmentBuiltins(t.data());
  FillWindowsEnvironmentBuiltins(t.data());
  t[289] = t[227];
  return t;
}

const std::array<BUILTINPROC, kRuntimeBuiltinCount> g_builtins = MakeBuiltinTable();

}  // namespace

BUILTINPROC RuntimeBuiltinRoutine(uint16_t number) {
  return number < kRuntimeBuiltinCount ? g_builtins[number] : nullptr;
}

void CallBuiltin(RunContext* c, uint16_t number) {
  if (number < kRuntimeBuiltinCount) {
    BUILTINPROC routine = g_builtins[number];
    // Every number has a routine; a gap would be a build fault, not the
    // script's, so it fails like any operation that cannot complete.
    if (routine == nullptr) RaiseRuntimeError(c, 349, 349);
    routine(c);
    return;
  }
  if (c->builtin != nullptr) {
    c->builtin(c, number, c->hostData);
    return;
  }
  // No host to take it: the message, and the script goes on.
  char text[300];
  lstrcpyn(text, LoadResText(1016), sizeof(text));
  ShowStopBox(c, text);
}
