// The error unwind: the one exception that crosses module boundaries. It is
// thrown by RaiseRuntimeError and caught only by the run loop.
// Until the session layer's own declaration (win16/unwind.h) is in the tree,
// the runtime declares the same type here; switch to the layer's header
// once it exists.
#pragma once

#include <cstdint>

#if __has_include("win16/unwind.h")
#include "win16/unwind.h"
#else
namespace win16 {
// Default visibility: one type for every module that throws or catches it.
struct __attribute__((visibility("default"))) RuntimeUnwind {
  int16_t error;
  int16_t code;
};
}  // namespace win16
#endif
