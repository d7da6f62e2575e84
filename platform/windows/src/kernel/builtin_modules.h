// Name tables of the session's built-in modules (KERNEL, USER, GDI, ...):
// what GetProcAddress finds in them. Ordinals are the table positions + 1.
// The tables (builtin_tables.cpp) are generated from the public headers by
// gen_builtin_tables.py; run it again when the headers grow.
#pragma once

#include <cstddef>
#include <vector>

#include "win16/types.h"

namespace win16::kernel {

struct BuiltinName {
  const char* name;       // as GetProcAddress takes it
  const char* linkName;   // the function's linker name in the session library
  const char* signature;  // win16/module.h alphabet; "" when not callable
};

struct BuiltinTable {
  const char* name;      // module name
  const char* fileName;  // file name as Windows 3.1 has it
  const BuiltinName* names;
  size_t count;
};

const std::vector<BuiltinTable>& BuiltinTables();

}  // namespace win16::kernel
