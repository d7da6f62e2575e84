// The interpreter's run loop: fetch, dispatch, the message pump every 20
// instructions, the stop flag, and the error dispatch. The error unwind is
// the exception win16::RuntimeUnwind; this loop is the only place that
// catches it.
#include "instructions.h"

namespace {

// Opcodes outside every family (none today) end the run as a violation.
bool OpNotBuilt(RunContext* c, const uint16_t*, uint16_t*) { RaiseFatal(c); }

struct OpcodeTable {
  InstructionProc procs[121];
  OpcodeTable() {
    for (auto& p : procs) p = OpNotBuilt;
    FillControlInstructions(procs);
    FillIntegerInstructions(procs);
    FillStringInstructions(procs);
    FillBlockInstructions(procs);
    FillRealInstructions(procs);
  }
};
const OpcodeTable g_opcodes;

constexpr uint16_t kPumpInterval = 20;

uint16_t CodeWord(const RunContext* c, uint32_t at) {
  return uint16_t(c->code[at] | c->code[at + 1] << 8);
}

// Decodes the instruction at `ip` with every check the block needs.
// Returns the opcode; fills the operands and the next address.
uint16_t Decode(RunContext* c, uint16_t ip, uint16_t* o, uint16_t* next) {
  if (uint32_t(ip) + 2 > c->codeSize) RaiseFatal(c);
  uint16_t w = CodeWord(c, ip);
  uint16_t op = w >> 3;
  uint16_t count = w & 7;
  if (op > 120 || count != kOperandCount[op] || uint32_t(ip) + 2 + 2u * count > c->codeSize)
    RaiseFatal(c);
  for (uint16_t i = 0; i < count; ++i) o[i] = CodeWord(c, uint32_t(ip) + 2 + 2u * i);
  *next = uint16_t(ip + 2 + 2 * count);
  return op;
}

bool Step(RunContext* c, uint16_t ip, uint16_t* next) {
  c->ip = ip;
  SetCtxWord(c, kCtxIP, ip);
  uint16_t o[7];
  uint16_t op = Decode(c, ip, o, next);
  return g_opcodes.procs[op](c, o, next);
}

// Runs from `next` until an instruction answers end or the stop flag ends
// the run.
void Execute(RunContext* c, uint16_t next) {
  for (;;) {
    bool go = Step(c, next, &next);
    uint16_t countdown = CtxWord(c, kCtxPumpCountdown);
    if (countdown != 0) {
      SetCtxWord(c, kCtxPumpCountdown, uint16_t(countdown - 1));
      if (countdown == 1) PumpRunMessages(c);
    }
    if (!go) return;
    uint16_t stop = CtxWord(c, kCtxStopFlag);
    if (stop == 0) continue;
    if (stop == 1) return;
    SetCtxWord(c, kCtxStopFlag, 0);
    // 2 asks the debugger for a stop; without one the run simply goes on.
    if (stop == 2) continue;
    RaiseRuntimeError(c, int16_t(stop), int16_t(stop));
  }
}

bool IsLineStart(const RunContext* c, uint16_t address) {
  for (uint16_t at : c->lines)
    if (at == address && at != 0) return true;
  return false;
}

// Where a failing built-in's statement ends: the instructions that pop its
// parameters and store its results run, and nothing that leaves the
// procedure, transfers control or starts the next line.
bool EndsCompletion(uint16_t op) {
  switch (op) {
    case 0:   // breakpoint
    case 1:   // return
    case 2:   // jump
    case 8:   // built-in call
    case 9:   // call
    case 20:  // conditional jumps
    case 82:
    case 35:  // frame leave
    case 49:  // ON ERROR
    case 50:  // procedure entry and exit
    case 51:
    case 52:  // RESUME
    case 74:  // external calls
    case 75:
    case 90:
    case 76:  // END, STOP
    case 77:
    case 83:  // GOSUB and its RETURN
    case 84:
      return true;
    default:
      return false;
  }
}

void CompleteBuiltinStatement(RunContext* c, uint16_t failing) {
  uint16_t o[7];
  uint16_t at;
  Decode(c, failing, o, &at);
  // The end of the code (or a cut-off instruction) ends the statement too.
  while (IsInstructionStart(c, at) && !IsLineStart(c, at)) {
    uint16_t next;
    // A raise from here on names this instruction, so its dispatch never
    // completes the failing call's statement a second time.
    c->ip = at;
    uint16_t op = Decode(c, at, o, &next);
    if (EndsCompletion(op)) return;
    Step(c, at, &next);
    at = next;
  }
}

// Reports and ends; a report never raises, so an unwind from the host's
// report callback or the message box's pump is dropped here.
void Report(RunContext* c, int16_t value) {
  try {
    ReportRuntimeError(c, value);
  } catch (const win16::RuntimeUnwind&) {
  }
}

// Dispatches the error raised at c->ip. Answers true with the address to
// continue at, false when the run ends.
bool DispatchError(RunContext* c, int16_t value, int16_t code, uint16_t* next) {
  uint16_t failing = c->ip;
  c->errAddress = failing;
  SetCtxWord(c, kCtxErrAddress, failing);
  if (failing + 2u <= c->codeSize && CodeWord(c, failing) == 0x41) {
    CompleteBuiltinStatement(c, failing);
    c->ip = failing;
    SetCtxWord(c, kCtxIP, failing);
  }
  if (code == 1) return Report(c, value), false;
  // The dispatch's own steps end the run when they fail, rather than
  // raising into another dispatch of the same error.
  uint16_t entry;
  try {
    entry = GetErrorEntry(c);
    if (entry > 2 && (entry & 1u) == 0) SetErrorEntry(c, uint16_t(entry + 1));
  } catch (const win16::RuntimeUnwind& u) {
    return Report(c, u.error), false;
  }
  if ((entry & 1u) != 0) return Report(c, value), false;
  if (entry > 2) {
    *next = entry;
    return true;
  }
  if (entry == 2) {
    for (uint16_t at : c->lines) {
      if (at != 0 && at > failing) {
        *next = at;
        return true;
      }
    }
  }
  return Report(c, value), false;
}

}  // namespace

void PumpRunMessages(RunContext* c) {
  MSG msg;
  while (CtxWord(c, kCtxStopFlag) == 0) {
    win16::BusyPoll();
    if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_QUIT) {
      SetCtxWord(c, kCtxStopFlag, 1);
      break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  SetCtxWord(c, kCtxPumpCountdown, kPumpInterval);
}

int16_t RunLoop(RunContext* c, uint16_t start) {
  SetCtxWord(c, kCtxStopFlag, 0);
  SetCtxWord(c, kCtxPumpCountdown, 1);
  if (!RegisterRun(c->idRun, c)) return -1;
  if (!AllocErrorStack(c)) {
    UnregisterRun(c->idRun, c);
    return -1;
  }
  uint16_t next = start;
  bool pending = false;
  win16::RuntimeUnwind error{0, 0};
  for (;;) {
    try {
      if (pending) {
        pending = false;
        if (!DispatchError(c, error.error, error.code, &next)) break;
      }
      Execute(c, next);
      break;
    } catch (const win16::RuntimeUnwind& u) {
      error = u;
      pending = true;
    }
  }
  FreeErrorStack(c);
  UnregisterRun(c->idRun, c);
  return int16_t(CtxWord(c, kCtxResult));
}
