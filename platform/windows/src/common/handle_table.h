// Per-type tables of 16-bit handles. Values start at 32 so that "a handle
// below 32 means failure" holds; freed values are reused last (oldest freed
// first, only after every never-used value up to the cap has been tried) so
// that a stale handle keeps failing for as long as possible.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace win16 {

template <typename T>
class HandleTable {
 public:
  static constexpr uint16_t kFirst = 32;
  // Handles are spaced by the step so that tables of different types
  // rarely share values (a window handle passed as a menu fails).
  explicit HandleTable(uint16_t step = 1, uint16_t first = kFirst) : step_(step), next_(first) {}

  // Returns 0 when the table is full.
  uint16_t Add(std::unique_ptr<T> item) {
    uint16_t h = 0;
    if (uint32_t(next_) + step_ <= 0xFFFF) {
      h = next_;
      next_ = uint16_t(next_ + step_);
    } else if (!free_.empty()) {
      h = free_.front();
      free_.pop_front();
    } else {
      return 0;
    }
    if (slots_.size() <= h) slots_.resize(size_t(h) + 1);
    slots_[h] = std::move(item);
    return h;
  }

  T* Get(uint16_t h) const { return h < slots_.size() ? slots_[h].get() : nullptr; }

  // Removes and returns the item; the value goes to the end of the free list.
  std::unique_ptr<T> Remove(uint16_t h) {
    if (h >= slots_.size() || !slots_[h]) return nullptr;
    std::unique_ptr<T> item = std::move(slots_[h]);
    free_.push_back(h);
    return item;
  }

  template <typename F>
  void ForEach(F&& f) const {
    for (size_t h = 0; h < slots_.size(); ++h)
      if (slots_[h]) f(uint16_t(h), *slots_[h]);
  }

  size_t Count() const {
    size_t n = 0;
    for (auto& s : slots_) n += s ? 1 : 0;
    return n;
  }

 private:
  uint16_t step_;
  uint16_t next_;
  std::vector<std::unique_ptr<T>> slots_;
  std::deque<uint16_t> free_;
};

}  // namespace win16
