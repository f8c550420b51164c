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

// Entries keyed by symbol (each with a `symbol` member) in one vector, in no meaningful order.
// Most hold a handful, searched in place; past kIndexFrom entries a hash index keeps a lookup
// O(1). The index is held by pointer so a small one costs a vector and nothing more. Erasing
// moves the last entry into the hole.
template <typename Entry>
class KeyedEntries {
 public:
  KeyedEntries() = default;
  KeyedEntries(KeyedEntries&&) noexcept = default;
  KeyedEntries& operator=(KeyedEntries&&) noexcept = default;
  KeyedEntries(const KeyedEntries& other) : entries_(other.entries_) {
    if (other.index_) index_ = std::make_unique<Positions>(*other.index_);
  }
  KeyedEntries& operator=(const KeyedEntries& other) {
    if (this != &other) *this = KeyedEntries(other);
    return *this;
  }

  typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  typename std::vector<Entry>::iterator begin() { return entries_.begin(); }
  typename std::vector<Entry>::iterator end() { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Entry& operator[](std::size_t i) { return entries_[i]; }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

  // Where the symbol's entry is; Positions::kNone when it has none.
  std::size_t find(Symbol symbol) const {
    if (index_) return index_->find(symbol);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].symbol == symbol) return i;
    }
    return Positions::kNone;
  }

  // Adds the entry of a symbol that has none; returns where it is.
  std::size_t append(Entry entry) {
    if (entries_.empty()) entries_.reserve(2);
    entries_.push_back(std::move(entry));
    const std::size_t at = entries_.size() - 1;
    if (index_) {
      index_->set(entries_[at].symbol, at);
    } else if (entries_.size() > kIndexFrom) {
      index_ = std::make_unique<Positions>();
      for (std::size_t j = 0; j < entries_.size(); ++j) index_->set(entries_[j].symbol, j);
    }
    return at;
  }

  void eraseAt(std::size_t i) {
    const Symbol symbol = entries_[i].symbol;
    if (i + 1 != entries_.size()) {
      entries_[i] = std::move(entries_.back());
      if (index_) index_->set(entries_[i].symbol, i);
    }
    entries_.pop_back();
    if (index_) index_->erase(symbol);
  }

 private:
  std::vector<Entry> entries_;
  std::unique_ptr<Positions> index_;
};

// The nonzero coefficients of a row, in no meaningful order (nothing the solver computes depends
// on it); a row that grows large (a sum over many children) gets its hash index.
class Cells {
 public:
  std::vector<Cell>::const_iterator begin() const { return cells_.begin(); }
  std::vector<Cell>::const_iterator end() const { return cells_.end(); }
  std::size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }

  double get(Symbol symbol) const {
    const std::size_t i = cells_.find(symbol);
    return i == Positions::kNone ? 0.0 : cells_[i].coefficient;
  }

  // Sets a coefficient, 0 erasing the cell; returns the previous coefficient (0 when absent).
  double set(Symbol symbol, double coefficient) {
    const std::size_t i = cells_.find(symbol);
    if (i == Positions::kNone) {
      if (coefficient != 0) cells_.append({symbol, coefficient});
      return 0;
    }
    const double previous = cells_[i].coefficient;
    if (coefficient != 0) {
      cells_[i].coefficient = coefficient;
    } else {
      cells_.eraseAt(i);
    }
    return previous;
  }

  void scale(double factor) {
    for (Cell& cell : cells_) cell.coefficient *= factor;
  }

 private:
  KeyedEntries<Cell> cells_;
};

// A vector of trivially copyable elements that keeps up to `kInline` of them in place, so that a
// handful costs no allocation; more go to the heap, doubling.
template <typename T, std::uint32_t kInline>
class InlineVector {
 public:
  InlineVector() = default;
  InlineVector(const InlineVector& other) { assign(other.data(), other.size_); }
  InlineVector& operator=(const InlineVector& other) {
    if (this != &other) {
      size_ = 0;
      assign(other.data(), other.size_);
    }
    return *this;
  }
  InlineVector(InlineVector&& other) noexcept { take(other); }
  InlineVector& operator=(InlineVector&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~InlineVector() { release(); }

  T* data() { return capacity_ > kInline ? heap_ : inline_; }
  const T* data() const { return capacity_ > kInline ? heap_ : inline_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }

  void push_back(const T& value) {
    if (size_ == capacity_) grow();
    data()[size_++] = value;
  }
  // Inserts before position `at`, moving the later elements up.
  void insert(std::size_t at, const T& value) {
    if (size_ == capacity_) grow();
    T* elements = data();
    std::move_backward(elements + at, elements + size_, elements + size_ + 1);
    elements[at] = value;
    ++size_;
  }
  // Erases position `at`, moving the later elements down.
  void erase(std::size_t at) {
    T* elements = data();
    std::move(elements + at + 1, elements + size_, elements + at);
    --size_;
  }
  void pop_back() { --size_; }

 private:
  void assign(const T* elements, std::size_t count) {
    while (capacity_ < count) grow();
    std::copy(elements, elements + count, data());
    size_ = static_cast<std::uint32_t>(count);
  }
  void take(InlineVector& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (capacity_ > kInline) {
      heap_ = other.heap_;
    } else {
      std::copy(other.inline_, other.inline_ + kInline, inline_);
    }
    other.size_ = 0;
    other.capacity_ = kInline;
  }
  void grow() {
    const std::uint32_t capacity = capacity_ * 2;
    T* elements = new T[capacity];
    std::copy(data(), data() + size_, elements);
    release();
    heap_ = elements;
    capacity_ = capacity;
  }
  void release() {
    if (capacity_ > kInline) delete[] heap_;
    capacity_ = kInline;
  }

  union {
    T inline_[kInline] = {};
    T* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
};

// The rows holding one symbol as a parametric, by their keys, in no meaningful order. Most
// symbols sit in a row or two, kept inline with no allocation; a parent's sits in every child's.
// A large column gets a position index the first time a key must be erased from it, and keeps it
// from then on, so an erase stays O(1) while building a layout (which only inserts) never pays
// for an index.
class Column {
 public:
  Column() = default;
  Column(Column&&) noexcept = default;
  Column& operator=(Column&&) noexcept = default;
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;

  const Symbol* begin() const { return keys_.begin(); }
  const Symbol* end() const { return keys_.end(); }
  std::size_t size() const { return keys_.size(); }

  // `key` must be absent.
  void insert(Symbol key) {
    keys_.push_back(key);
    if (index_) index_->set(key, keys_.size() - 1);
  }

  // `key` must be present.
  void erase(Symbol key) {
    if (!index_ && keys_.size() > kIndexFrom) {
      index_ = std::make_unique<Positions>();
      for (std::size_t j = 0; j < keys_.size(); ++j) index_->set(keys_[j], j);
    }
    std::size_t i = 0;
    if (index_) {
      i = index_->find(key);
    } else {
      while (keys_[i] != key) ++i;
    }
    if (i + 1 != keys_.size()) {
      keys_[i] = keys_[keys_.size() - 1];
      if (index_) index_->set(keys_[i], i);
    }
    keys_.pop_back();
    if (index_) index_->erase(key);
  }

 private:
  InlineVector<Symbol, 2> keys_;
  std::unique_ptr<Positions> index_;
};

// A basic row reads `basic = constant + sum(cells)`; a row being built for a new constraint reads
// `0 = constant + sum(cells)`.
struct Row {
  double constant = 0;
  Cells cells;
};

}  // namespace platform::uikit_internal
