#pragma once
// Storage for the solver's per-symbol tables.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace platform::uikit_internal {

// A sequence indexed like a vector that grows by blocks: growing never moves an element, so a
// large tableau is never copied to grow and references into it stay valid. The first blocks
// double from 16 elements up to 1024, then every block holds 1024: the table of a small layout
// (a screen of a few views) stays small, and a large one grows by blocks the allocator can reuse.
template <typename T>
class Chunked {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) {
    const auto [block, offset] = locate(i);
    return blocks_[block][offset];
  }
  const T& operator[](std::size_t i) const {
    const auto [block, offset] = locate(i);
    return blocks_[block][offset];
  }

  // Appends a default element.
  T& emplace_back() {
    if (size_ == capacity(blocks_.size())) {
      blocks_.push_back(std::make_unique<T[]>(blockSize(blocks_.size())));
    }
    return (*this)[size_++];
  }

  // Drops the elements from `count` on, leaving their slots as new for reuse.
  void truncate(std::size_t count) {
    while (size_ > count) (*this)[--size_] = T{};
  }

 private:
  static constexpr std::size_t kFirstShift = 4;     // the first block: 16
  static constexpr std::size_t kGrowingBlocks = 7;  // 16, 32, ... 1024
  static constexpr std::size_t kLastShift = kFirstShift + kGrowingBlocks - 1;
  // The elements the growing blocks hold together.
  static constexpr std::size_t kGrown = ((std::size_t{1} << kGrowingBlocks) - 1) << kFirstShift;

  static constexpr std::size_t blockSize(std::size_t block) {
    return std::size_t{1} << (kFirstShift + std::min(block, kGrowingBlocks - 1));
  }
  // The elements the first `blocks` blocks hold.
  static constexpr std::size_t capacity(std::size_t blocks) {
    if (blocks <= kGrowingBlocks) return ((std::size_t{1} << blocks) - 1) << kFirstShift;
    return kGrown + ((blocks - kGrowingBlocks) << kLastShift);
  }
  static std::pair<std::size_t, std::size_t> locate(std::size_t i) {
    if (i >= kGrown) {
      const std::size_t past = i - kGrown;
      return {kGrowingBlocks + (past >> kLastShift), past & ((std::size_t{1} << kLastShift) - 1)};
    }
    const auto block = static_cast<std::size_t>(std::bit_width((i >> kFirstShift) + 1)) - 1;
    return {block, i - capacity(block)};
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace platform::uikit_internal
