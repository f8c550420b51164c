#pragma once
// Storage for the solver's per-symbol tables. Private to the solver.

#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace platform::uikit::solver::detail {

// A sequence indexed like a vector that grows by blocks: growing never moves an element, so a
// large tableau is never copied to grow and references into it stay valid. Block b holds
// 16 << b elements, so the table of a small layout stays small (a screen of a few views) and a
// large one needs few blocks.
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
      blocks_.push_back(std::make_unique<T[]>(kFirst << blocks_.size()));
    }
    return (*this)[size_++];
  }

  // Drops the elements from `count` on, leaving their slots as new for reuse.
  void truncate(std::size_t count) {
    while (size_ > count) (*this)[--size_] = T{};
  }

 private:
  static constexpr std::size_t kFirstShift = 4;
  static constexpr std::size_t kFirst = std::size_t{1} << kFirstShift;

  // The elements the first `blocks` blocks hold.
  static constexpr std::size_t capacity(std::size_t blocks) {
    return ((std::size_t{1} << blocks) - 1) << kFirstShift;
  }
  static std::pair<std::size_t, std::size_t> locate(std::size_t i) {
    const auto block = static_cast<std::size_t>(std::bit_width((i >> kFirstShift) + 1)) - 1;
    return {block, i - capacity(block)};
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace platform::uikit::solver::detail
