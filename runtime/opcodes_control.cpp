// Control flow: jumps, calls, frames, GOSUB, built-in calls, ON ERROR and
// RESUME, END and STOP.
#include "instructions.h"
#include "placeholders/placeholders.h"

using namespace rt;

namespace {

// A return address must be an instruction start (0 only where it ends the
// run, which the caller checks).
uint16_t CheckedReturn(RunContext* c, uint16_t address) {
  if (!IsInstructionStart(c, address)) RaiseFatal(c);
  return address;
}

bool OpBreakpoint(RunContext* c, const uint16_t*, uint16_t* next) {
  return OpBreakpointTrap(c, next);
}

bool OpReturn(RunContext* c, const uint16_t*, uint16_t* next) {
  uint16_t to = Pop(c);
  if (to == 0) return false;  // the entry's final return ends the run
  *next = CheckedReturn(c, to);
  return true;
}

bool OpJump(RunContext*, const uint16_t* o, uint16_t* next) {
  *next = o[0];
  return true;
}

bool OpBuiltin(RunContext* c, const uint16_t* o, uint16_t*) {
  CallBuiltin(c, o[0]);
  return true;
}

bool OpCall(RunContext* c, const uint16_t* o, uint16_t* next) {
  // On entry *next is the address after the call, so it has to be pushed before the target
  // overwrites it. OpReturn pops it again.
  Push(c, *next);
  *next = o[0];
  return true;
}

bool OpJumpIfZero(RunContext* c, const uint16_t* o, uint16_t* next) {
  // When the test fails, *next stays as it came in and the run goes on with the following
  // instruction.
  if (R(c, o[0]) == 0) *next = o[1];
  return true;
}

bool OpJumpIfNotZero(RunContext* c, const uint16_t* o, uint16_t* next) {
  if (R(c, o[0]) != 0) *next = o[1];
  return true;
}

bool OpAllocate(RunContext* c, const uint16_t* o, uint16_t*) {
  uint32_t sp = SP(c);
  // Tested before the subtraction, which is unsigned and would wrap to a huge offset. Allocating 6
  // bytes at SP 200 moves SP to 194 and clears bytes 194 to 199.
  if (o[0] > sp || sp > kStackSize) RaiseFatal(c);
  sp -= o[0];
  std::memset(c->stack + sp, 0, size_t(o[0] / 2) * 2);
  SetCtxWord(c, kCtxSP, uint16_t(sp));
  return true;
}

// The reserve test in full integers: SP 129 or below cannot enter a frame.
bool OpFrameEnter(RunContext* c, const uint16_t* o, uint16_t*) {
  int32_t sp = SP(c);
  if (sp == 0 || sp - 2 < int32_t(kStackReserve)) RaiseRuntimeError(c, 11, 11);
  Push(c, R(c, o[0]));
  SetR(c, o[0], SP(c));
  return true;
}

bool OpFrameLeave(RunContext* c, const uint16_t* o, uint16_t*) {
  // SP goes back to the frame's base first, dropping whatever was left above the saved value, so
  // that the pop finds the word OpFrameEnter pushed.
  SetCtxWord(c, kCtxSP, R(c, o[0]));
  SetR(c, o[0], Pop(c));
  return true;
}

bool OpOnError(RunContext* c, const uint16_t* o, uint16_t*) {
  SetErrorEntry(c, o[0]);
  SetCtxWord(c, kCtxErrCode, 0);
  return true;
}

bool OpProcEntry(RunContext* c, const uint16_t*, uint16_t*) {
  PushErrorEntry(c);
  return true;
}

bool OpProcExit(RunContext* c, const uint16_t*, uint16_t*) {
  PopErrorEntry(c);
  return true;
}

bool OpResume(RunContext* c, const uint16_t* o, uint16_t* next) {
  uint16_t entry = GetErrorEntry(c);
  // The low bit of the entry must be set for RESUME to be accepted. As it is known to be set,
  // subtracting 1 clears just that bit: 0x0121 becomes 0x0120.
  if ((entry & 1u) == 0) RaiseRuntimeError(c, 4, 1);
  SetErrorEntry(c, uint16_t(entry - 1));
  uint16_t to;
  if (o[0] >= 2) {
    to = o[0];
  } else {
    uint16_t failing = 0;
    uint16_t following = 0;
    // Relies on ascending addresses, with 0 for entries to skip. For 10, 24, 40 and an error at
    // 30, failing ends as 24 and following as 40.
    for (uint16_t at : c->lines) {
      if (at == 0) continue;
      if (at > c->errAddress) {
        following = at;
        break;
      }
      failing = at;
    }
    // A retry needs only the failing line; RESUME NEXT needs a line after it.
    to = o[0] == 0 ? failing : following;
    if (to == 0) RaiseRuntimeError(c, 4, 1);
  }
  // The error words are cleared only once a target is known, so a failed RESUME does not reach
  // this point.
  SetCtxWord(c, kCtxErrValue, 0);
  SetCtxWord(c, kCtxErrCode, 0);
  *next = to;
  return true;
}

bool OpDll(RunContext* c, const uint16_t* o, uint16_t* next) {
  return OpCallDllRoutine(c, o, false, next);
}
bool OpDllFunction(RunContext* c, const uint16_t* o, uint16_t* next) {
  return OpCallDllRoutine(c, o, true, next);
}
bool OpInline(RunContext* c, const uint16_t* o, uint16_t* next) { return OpInlineCode(c, o, next); }

bool OpEnd(RunContext*, const uint16_t*, uint16_t*) { return false; }

bool OpStop(RunContext* c, const uint16_t*, uint16_t*) {
  char text[64];
  wsprintf(text, LoadResText(1015), int(CurrentLine(c, c->ip)));
  ShowStopBox(c, text);
  return false;
}

bool OpGosub(RunContext* c, const uint16_t* o, uint16_t* next) {
  int32_t sp = SP(c);
  if (sp - 2 < int32_t(kStackReserve)) RaiseRuntimeError(c, 11, 11);
  // The word at FP(c) - 2 counts the GOSUBs still open in this frame; OpGosubReturn refuses to
  // return when it is 0.
  uint16_t counter = uint16_t(FP(c) - 2);
  uint16_t pending = S(c, counter);
  Push(c, *next);
  SetS(c, counter, uint16_t(pending + 1));
  *next = o[0];
  return true;
}

bool OpGosubReturn(RunContext* c, const uint16_t*, uint16_t* next) {
  uint16_t counter = uint16_t(FP(c) - 2);
  uint16_t pending = S(c, counter);
  if (pending == 0) RaiseRuntimeError(c, 9, 9);
  // The address is read without popping it, so the counter and SP change only after the checks
  // have passed.
  uint16_t to = S(c, SP(c));
  // Only the entry's final return may go to address 0.
  if (to == 0) RaiseFatal(c);
  CheckedReturn(c, to);
  SetS(c, counter, uint16_t(pending - 1));
  Pop(c);
  *next = to;
  return true;
}

}  // namespace

// The index is the opcode. Slots not named here are left as they are, and t must reach at least
// index 90.
void FillControlInstructions(InstructionProc* t) {
  t[0] = OpBreakpoint;
  t[1] = OpReturn;
  t[2] = OpJump;
  t[8] = OpBuiltin;
  t[9] = OpCall;
  t[20] = OpJumpIfZero;
  t[28] = OpAllocate;
  t[34] = OpFrameEnter;
  t[35] = OpFrameLeave;
  t[49] = OpOnError;
  t[50] = OpProcEntry;
  t[51] = OpProcExit;
  t[52] = OpResume;
  t[74] = OpDll;
  t[75] = OpDllFunction;
  t[76] = OpEnd;
  t[77] = OpStop;
  t[82] = OpJumpIfNotZero;
  t[83] = OpGosub;
  t[84] = OpGosubReturn;
  t[90] = OpInline;
}
