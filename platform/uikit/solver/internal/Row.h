#pragma once
// The sparse rows of the solver's tableau.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::uikit_internal {

// Symbols are numbered in creation order from 1; every tie in the solver is broken by this number.
using Symbol = std::uint32_t;

// What is left of a sum below kEpsilon, or below kRelativeEpsilon of its larger operand, is
// rounding from a cancellation and is read as exactly zero: a coefficient that should have vanished
// must not linger as 1e-17 and be chosen to enter the basis, and a constant that should be 0 must
// not read as a tiny negative and mark its row infeasible. The relative bound matters where many
// weighted terms pile up in one cell (the objective), where rounding grows past any fixed bound.
// A sum that overflowed stays infinite (or NaN): it is no rounding, and the values it reaches must
// show that they cannot be computed rather than read as 0.
inline constexpr double kEpsilon = 1e-8;
inline constexpr double kRelativeEpsilon = 1e-12;

inline double addNearZero(double a, double b) {
  const double sum = a + b;
  const double magnitude = std::abs(sum);
  if (!std::isfinite(sum)) return sum;
  if (magnitude < kEpsilon || magnitude <= kRelativeEpsilon * std::max(std::abs(a), std::abs(b))) {
    return 0;
  }
  return sum;
}

struct Cell {
  Symbol symbol;
  double coefficient;
};

// Where each symbol sits in a sequence that has grown large: open addressing over one flat array
// (linear probing, an erase shifting the rest of its run back), so growing rehashes a contiguous
// array rather than chasing a node per entry. Symbol 0 never occurs and marks an empty slot.
class Positions {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t find(Symbol key) const {
    if (slots_.empty()) return kNone;
    for (std::size_t i = home(key);; i = next(i)) {
      if (slots_[i].key == key) return slots_[i].position;
      if (slots_[i].key == 0) return kNone;
    }
  }

  void set(Symbol key, std::size_t position) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    std::size_t i = home(key);
    while (slots_[i].key != 0 && slots_[i].key != key) i = next(i);
    if (slots_[i].key == 0) ++count_;
    slots_[i] = {key, static_cast<std::uint32_t>(position)};
  }

  void erase(Symbol key) {
    if (slots_.empty()) return;
    std::size_t hole = home(key);
    while (slots_[hole].key != key) {
      if (slots_[hole].key == 0) return;
      hole = next(hole);
    }
    // Move back every later entry of the run whose home is not between the hole and itself.
    for (std::size_t j = next(hole); slots_[j].key != 0; j = next(j)) {
      const std::size_t h = home(slots_[j].key);
      const bool stays = hole < j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (!stays) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = {};
    --count_;
  }

 private:
  struct Slot {
    Symbol key = 0;
    std::uint32_t position = 0;
  };

  // Fibonacci hashing: symbols are consecutive numbers, spread over the table by their top bits.
  std::size_t home(Symbol key) const {
    return static_cast<std::uint32_t>(key * 2654435769u) >> (32 - bits_);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    bits_ = old.empty() ? 5 : bits_ + 1;
    slots_.assign(std::size_t{1} << bits_, Slot{});
    count_ = 0;
    for (const Slot& slot : old) {
      if (slot.key != 0) set(slot.key, slot.position);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  unsigned bits_ = 0;
};

inline constexpr std::size_t kIndexFrom = 16;

// The nonzero coefficients of a row, in no meaningful order (nothing the solver computes depends
// on it). Most rows hold a handful of cells, searched in a plain vector; a row that grows large
// (the objective, a sum over many children) gets a hash index so a lookup stays O(1). The index is
// held by pointer so a small row costs a vector and nothing more.
class Cells {
 public:
  Cells() = default;
  Cells(Cells&&) noexcept = default;
  Cells& operator=(Cells&&) noexcept = default;
  Cells(const Cells& other) : cells_(other.cells_) {
    if (other.index_) index_ = std::make_unique<Positions>(*other.index_);
  }
  Cells& operator=(const Cells& other) {
    if (this != &other) *this = Cells(other);
    return *this;
  }

  std::vector<Cell>::const_iterator begin() const { return cells_.begin(); }
  std::vector<Cell>::const_iterator end() const { return cells_.end(); }
  std::size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }

  double get(Symbol symbol) const {
    const std::size_t i = find(symbol);
    return i == Positions::kNone ? 0.0 : cells_[i].coefficient;
  }

  // Sets a coefficient, 0 erasing the cell; returns the previous coefficient (0 when absent).
  double set(Symbol symbol, double coefficient) {
    const std::size_t i = find(symbol);
    if (i == Positions::kNone) {
      if (coefficient != 0) {
        if (cells_.empty()) cells_.reserve(2);
        cells_.push_back({symbol, coefficient});
        if (index_) {
          index_->set(symbol, cells_.size() - 1);
        } else if (cells_.size() > kIndexFrom) {
          index_ = std::make_unique<Positions>();
          for (std::size_t j = 0; j < cells_.size(); ++j) index_->set(cells_[j].symbol, j);
        }
      }
      return 0;
    }
    const double previous = cells_[i].coefficient;
    if (coefficient != 0) {
      cells_[i].coefficient = coefficient;
      return previous;
    }
    if (i + 1 != cells_.size()) {
      cells_[i] = cells_.back();
      if (index_) index_->set(cells_[i].symbol, i);
    }
    cells_.pop_back();
    if (index_) index_->erase(symbol);
    return previous;
  }

  void scale(double factor) {
    for (Cell& cell : cells_) cell.coefficient *= factor;
  }

 private:
  std::size_t find(Symbol symbol) const {
    if (index_) return index_->find(symbol);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
      if (cells_[i].symbol == symbol) return i;
    }
    return Positions::kNone;
  }

  std::vector<Cell> cells_;
  std::unique_ptr<Positions> index_;
};

// The rows holding one symbol as a parametric, by their keys, in no meaningful order. Most
// symbols sit in a row or two, kept inline with no allocation; a parent's sits in every child's.
// A large column gets a position index the first time a key must be erased from it, and keeps it
// from then on, so an erase stays O(1) while building a layout (which only inserts) never pays
// for an index.
class Column {
 public:
  Column() = default;
  Column(Column&& other) noexcept { *this = std::move(other); }
  Column& operator=(Column&& other) noexcept {
    if (this != &other) {
      release();
      size_ = other.size_;
      capacity_ = other.capacity_;
      if (capacity_ > kInline) {
        heap_ = other.heap_;
      } else {
        std::copy(other.inline_, other.inline_ + kInline, inline_);
      }
      index_ = std::move(other.index_);
      other.size_ = 0;
      other.capacity_ = kInline;
    }
    return *this;
  }
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  ~Column() { release(); }

  const Symbol* begin() const { return data(); }
  const Symbol* end() const { return data() + size_; }
  std::size_t size() const { return size_; }

  // `key` must be absent.
  void insert(Symbol key) {
    if (size_ == capacity_) grow();
    data()[size_++] = key;
    if (index_) index_->set(key, size_ - 1);
  }

  // `key` must be present.
  void erase(Symbol key) {
    Symbol* keys = data();
    if (!index_ && size_ > kIndexFrom) {
      index_ = std::make_unique<Positions>();
      for (std::size_t j = 0; j < size_; ++j) index_->set(keys[j], j);
    }
    std::size_t i = 0;
    if (index_) {
      i = index_->find(key);
    } else {
      while (keys[i] != key) ++i;
    }
    if (i + 1 != size_) {
      keys[i] = keys[size_ - 1];
      if (index_) index_->set(keys[i], i);
    }
    --size_;
    if (index_) index_->erase(key);
  }

 private:
  static constexpr std::uint32_t kInline = 2;

  Symbol* data() { return capacity_ > kInline ? heap_ : inline_; }
  const Symbol* data() const { return capacity_ > kInline ? heap_ : inline_; }

  void grow() {
    const std::uint32_t capacity = capacity_ * 2;
    Symbol* keys = new Symbol[capacity];
    std::copy(data(), data() + size_, keys);
    release();
    heap_ = keys;
    capacity_ = capacity;
  }

  void release() {
    if (capacity_ > kInline) delete[] heap_;
    capacity_ = kInline;
  }

  union {
    Symbol inline_[kInline] = {};
    Symbol* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
  std::unique_ptr<Positions> index_;
};

// A basic row reads `basic = constant + sum(cells)`; a row being built for a new constraint reads
// `0 = constant + sum(cells)`.
struct Row {
  double constant = 0;
  Cells cells;
};

}  // namespace platform::uikit_internal
