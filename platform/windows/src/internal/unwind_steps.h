// Clean-up that must run to its end although a step calls code that may
// raise a script error (win16/unwind.h): every step runs; Finish lets the
// first raise go on after the last step. Steps that end without Finish drop
// their raise, for clean-up on the way out of an unwind already under way.
#pragma once

#include <exception>
#include <utility>

#include "win16/unwind.h"

namespace win16 {

class UnwindSteps {
 public:
  template <class F>
  void Run(F&& step) {
    try {
      step();
    } catch (const RuntimeUnwind&) {
      if (!first_) first_ = std::current_exception();
    }
  }
  bool Raised() const { return first_ != nullptr; }
  void Finish() {
    if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
  }

 private:
  std::exception_ptr first_;
};

}  // namespace win16
