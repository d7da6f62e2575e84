// Built-in dispatch: the runtime's own numbers 0-289, the host's from 290.
#include "placeholders/placeholders.h"
#include "runtime.h"

void CallBuiltin(RunContext* c, uint16_t number) {
  if (number < 290) {
    CallRuntimeBuiltin(c, number);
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
