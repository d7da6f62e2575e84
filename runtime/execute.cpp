// EXECUTE: takes a run request, verifies the program, builds the run's
// memory (string heap, data stack, environment), runs it and frees it all.
// ISHANDLER answers whether the program has a procedure for an entry.
#include <cstring>
#include <memory>
#include <new>

#include "runtime.h"

namespace {

uint16_t Word(const uint8_t* p, uint32_t at) { return uint16_t(p[at] | p[at + 1] << 8); }

// The global blocks of the program stay locked for the whole run, so the
// host cannot free them under it.
struct LockedBlock {
  HGLOBAL handle = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  bool Lock(HGLOBAL h) {
    handle = h;
    data = static_cast<uint8_t*>(GlobalLock(h));
    if (data == nullptr) return false;
    DWORD s = GlobalSize(h);
    size = s > 0x10000 ? 0x10000 : uint32_t(s);
    return true;
  }
  ~LockedBlock() {
    if (data != nullptr) GlobalUnlock(handle);
  }
};

// Everything a run owns; the destructor frees what was made, in reverse.
struct RunResources {
  std::unique_ptr<RunContext> context;
  ~RunResources() {
    RunContext* c = context.get();
    if (c == nullptr) return;
    if (c->hEnv != 0) DestroyRunEnv(c->hEnv);
    FreeStringHeap(c->hHeap);
    if (c->hStack != 0) {
      GlobalUnlock(c->hStack);
      GlobalFree(c->hStack);
    }
  }
};

// Pushes the arguments and their addresses; false when they do not fit.
bool PushExecuteArgs(RunContext* c, uint32_t* sp, WORD count, const BYTE* args) {
  std::vector<uint16_t> addresses;
  addresses.reserve(count);
  auto room = [&](uint32_t n) { return *sp >= n; };
  const BYTE* p = args;
  for (WORD i = 0; i < count; ++i) {
    uint16_t type = uint16_t(p[0] | p[1] << 8);
    p += 2;
    switch (type) {
      case EXECARG_WORD:
        if (!room(2)) return false;
        *sp -= 2;
        std::memcpy(c->stack + *sp, p, 2);
        p += 2;
        break;
      case EXECARG_LONG:
      case EXECARG_DWORD:
        if (!room(4)) return false;
        *sp -= 4;
        std::memcpy(c->stack + *sp, p, 4);
        p += 4;
        break;
      case EXECARG_DOUBLE:
        if (!room(8)) return false;
        *sp -= 8;
        std::memcpy(c->stack + *sp, p, 8);
        p += 8;
        break;
      case EXECARG_STRING: {
        HGLOBAL h = HGLOBAL(p[0] | p[1] << 8);
        p += 2;
        WORD handle = 0;
        if (h != 0) {
          const char* text = static_cast<const char*>(GlobalLock(h));
          if (text != nullptr) {
            // The text ends at its NUL or at the block's end.
            size_t n = strnlen(text, GlobalSize(h));
            std::string copy(text, n);
            GlobalUnlock(h);
            // A text that does not fit the heap arrives as the empty string.
            if (n != 0) handle = CreateStringValue(c, copy.c_str());
          }
        }
        if (!room(2)) return false;
        *sp -= 2;
        std::memcpy(c->stack + *sp, &handle, 2);
        break;
      }
      default:
        break;
    }
    addresses.push_back(uint16_t(*sp));
  }
  for (uint16_t a : addresses) {
    if (!room(2)) return false;
    *sp -= 2;
    std::memcpy(c->stack + *sp, &a, 2);
  }
  return true;
}

int16_t Execute(const EXECBLOCK* r) {
  LockedBlock constants;
  LockedBlock code;
  LockedBlock debug;
  if (!constants.Lock(r->program.hConstants) || !code.Lock(r->program.hCode)) return -1;
  if (r->program.hDebugInfo != 0 && !debug.Lock(r->program.hDebugInfo)) return -1;
  // The entry table's word for this entry, when the block has it.
  if (constants.size < 18 || constants.size >= 0x10000) return -1;
  uint32_t table = Word(constants.data, 16);
  if (table + 2u * r->nEntry + 2u > constants.size) return -1;
  if (Word(constants.data, table + 2u * r->nEntry) == 0) return -1;

  RunResources res;
  res.context.reset(new (std::nothrow) RunContext());
  RunContext* c = res.context.get();
  if (c == nullptr) return -1;
  std::memset(c->image, 0, sizeof(c->image));
  c->code = code.data;
  c->codeSize = code.size;
  c->debug = debug.data;
  c->debugSize = debug.size;
  uint16_t start = 0;
  if (!VerifyProgram(c, constants.data, constants.size, r->nEntry, &start) || start == 0) return -1;

  c->hHeap = CreateStringHeap(r->program.hConstants);
  if (c->hHeap == 0) return -1;
  c->constSize = StrHeapConstSize(c->hHeap);
  c->hStack = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kStackSize);
  c->stack = c->hStack != 0 ? static_cast<uint8_t*>(GlobalLock(c->hStack)) : nullptr;
  if (c->stack == nullptr) return -1;
  uint32_t sp = kStackSize - 2;
  if (r->nArgs != 0 && (r->lpArgs == nullptr || !PushExecuteArgs(c, &sp, r->nArgs, r->lpArgs)))
    return -1;
  if (sp < 2) return -1;
  sp -= 2;  // the return address 0 that ends the run
  std::memset(c->stack + sp, 0, 2);

  c->env = CreateRunEnv(&c->hEnv);
  if (c->env == nullptr) return -1;
  c->env->idRun = r->idRun;
  if (r->cbSize > EXECBLOCK_BASE_SIZE) {
    c->env->hostText = r->lpszHostText;
    c->env->matchControl = r->lpfnMatchControl;
  }
  c->parent = r->hwndParent;
  c->idRun = r->idRun;
  c->hostData = r->lpHostData;
  c->builtin = r->lpfnBuiltin;
  c->debugProc = r->lpfnDebug;
  c->errorProc = r->lpfnError;

  SetCtxWord(c, kCtxSP, uint16_t(sp));
  SetCtxWord(c, kCtxStackSeg, c->hStack);
  SetCtxWord(c, kCtxHeap, c->hHeap);
  SetCtxWord(c, kCtxEnv, c->hEnv);
  SetCtxWord(c, kCtxConstSize, c->constSize);
  SetCtxWord(c, kCtxIP, start);
  SetCtxWord(c, kCtxCodeSeg, r->program.hCode);
  SetCtxWord(c, kCtxParent, c->parent);
  SetCtxDword(c, kCtxHostData, FarPtrFromPointer(c->hostData));
  SetCtxDword(c, kCtxBuiltinProc, FarPtrFromPointer(reinterpret_cast<const void*>(c->builtin)));
  SetCtxDword(c, kCtxDebugInfo, FarPtrFromPointer(c->debug));
  SetCtxDword(c, kCtxErrorText, FarPtrFromPointer(Library().externalErrorText));
  SetCtxDword(c, kCtxDebugProc, FarPtrFromPointer(reinterpret_cast<const void*>(c->debugProc)));
  SetCtxDword(c, kCtxErrorProc, FarPtrFromPointer(reinterpret_cast<const void*>(c->errorProc)));

  UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The run's floating-point environment, the task's own restored at the
  // end, also when the run unwinds.
  struct RunMath {
    std::fenv_t saved;
    RunMath() { BeginRunMath(&saved); }
    ~RunMath() { EndRunMath(&saved); }
  } math;
  Library().pendingMathError = 0;
  char directory[80];
  bool haveDirectory = DosGetCurDir(directory) != 0;
  int16_t result = RunLoop(c, start);
  if (haveDirectory) DosChangeDirAndDrive(directory);
  SetErrorMode(previousMode);
  return result;
}

}  // namespace

extern "C" int16_t EXECUTE(const EXECBLOCK* request) {
  if (request == nullptr || request->program.hCode == 0 || request->program.hConstants == 0)
    return 0;
  try {
    return Execute(request);
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const win16::RuntimeUnwind&) {
    // A raise outside the run loop (while the run was being built).
    return -1;
  }
}

extern "C" BOOL ISHANDLER(const PROGRAMRECORD* program, WORD entry) {
  if (program == nullptr || program->hConstants == 0) return 0;
  const auto* k = static_cast<const uint8_t*>(GlobalLock(program->hConstants));
  if (k == nullptr) return 0;
  DWORD size = GlobalSize(program->hConstants);
  BOOL found = 0;
  if (size >= 18 && size < 0x10000) {
    uint32_t table = Word(k, 16);
    if (table >= 18 && table + 2u * entry + 2u <= size && Word(k, table + 2u * entry) != 0)
      found = 1;
  }
  GlobalUnlock(program->hConstants);
  return found;
}
