// Shared state of the kernel area's files.
#pragma once

#include <string>

#include "win16/types.h"

namespace win16::kernel {

// memory.cpp: frees the task's global blocks, the GMEM_SHARE blocks of a
// module whose last instance ended (0 = none), and an instance's local heap.
void FreeTaskMemory(HTASK task, HMODULE lastInstanceModule, HINSTANCE instance);
// memory.cpp: frees every block a module owns (GlobalAllocOwned, GMEM_SHARE),
// when the module is unloaded.
void FreeModuleMemory(HMODULE module);

// modules.cpp: whether a module may own blocks: a loaded library or
// program module, not a built-in one.
bool ModuleCanOwnMemory(HMODULE module);

// atoms.cpp: drops an instance's local atom table.
void FreeInstanceAtoms(HINSTANCE instance);

// version.cpp: forgets a task's error mode.
void ForgetTaskMode(HTASK task);

// version.cpp: the session's program folder (for PATH), "C:\QORVIN" unless
// set.
std::string ProgramFolder();

// ASCII upper case (module names, atoms).
std::string UpperAscii(std::string s);

}  // namespace win16::kernel

namespace win16::kernel {

// memory.cpp: a global block as the heap walk (TOOLHELP) sees it.
struct GlobalBlockView {
  uint16_t handle = 0;
  DWORD size = 0;  // as GlobalSize reports it
  UINT flags = 0;
  uint16_t locks = 0;
  uint16_t pageLocks = 0;
  HTASK ownerTask = 0;
  HMODULE ownerModule = 0;
};
// The block with the lowest handle at or above `from` that holds memory
// (neither discarded nor a registered range); false when there is none.
bool NextGlobalBlock(uint32_t from, GlobalBlockView* out);

}  // namespace win16::kernel
