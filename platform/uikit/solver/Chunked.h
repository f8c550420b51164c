#pragma once
// Storage for the solver's per-symbol tables. Private to the solver.

#include <cstddef>
#include <memory>
#include <vector>

namespace platform::uikit::solver::detail {

// A sequence indexed like a vector that grows by fixed blocks: growing never moves an element, so
// a large tableau is never copied to grow and references into it stay valid.
template <typename T>
class Chunked {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }

  // Appends a default element.
  T& emplace_back() {
    if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
    return (*this)[size_++];
  }

  // Drops the elements from `count` on, leaving their slots as new for reuse.
  void truncate(std::size_t count) {
    while (size_ > count) (*this)[--size_] = T{};
  }

 private:
  static constexpr std::size_t kShift = 10;
  static constexpr std::size_t kBlock = std::size_t{1} << kShift;
  static constexpr std::size_t kMask = kBlock - 1;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace platform::uikit::solver::detail
