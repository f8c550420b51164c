#pragma once
// The solver's objective: for each symbol one coefficient per priority level, compared level by
// level from the highest, so that a higher priority always outweighs every lower one whatever the
// numbers (a lexicographic objective).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/uikit/solver/internal/Row.h"

namespace platform::uikit_internal {

struct LevelValue {
  double level;  // the priority
  double value;
};

// The nonzero values of one coefficient, highest level first. Most symbols weigh in one level
// (an error of a weighted constraint), held inline; a few gather a handful.
class Levels {
 public:
  Levels() = default;
  Levels(const Levels& other) { assign(other.begin(), other.size()); }
  Levels& operator=(const Levels& other) {
    if (this != &other) {
      size_ = 0;
      assign(other.begin(), other.size());
    }
    return *this;
  }
  Levels(Levels&& other) noexcept { take(other); }
  Levels& operator=(Levels&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~Levels() { release(); }

  const LevelValue* begin() const { return data(); }
  const LevelValue* end() const { return data() + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The highest level's value: its sign is the sign of the whole coefficient.
  double leading() const { return size_ == 0 ? 0.0 : data()[0].value; }

  double get(double level) const {
    for (const LevelValue& entry : *this) {
      if (entry.level == level) return entry.value;
    }
    return 0;
  }

  // Sets the value at a level, 0 erasing it; returns the previous value (0 when absent).
  double set(double level, double value) {
    LevelValue* entries = data();
    std::size_t i = 0;
    while (i < size_ && entries[i].level > level) ++i;
    if (i < size_ && entries[i].level == level) {
      const double previous = entries[i].value;
      if (value != 0) {
        entries[i].value = value;
      } else {
        std::move(entries + i + 1, entries + size_, entries + i);
        --size_;
      }
      return previous;
    }
    if (value == 0) return 0;
    if (size_ == capacity_) grow();
    entries = data();
    std::move_backward(entries + i, entries + size_, entries + size_ + 1);
    entries[i] = {level, value};
    ++size_;
    return 0;
  }

 private:
  static constexpr std::uint32_t kInline = 1;

  LevelValue* data() { return capacity_ > kInline ? heap_ : &inline_; }
  const LevelValue* data() const { return capacity_ > kInline ? heap_ : &inline_; }

  void assign(const LevelValue* entries, std::size_t count) {
    while (capacity_ < count) grow();
    std::copy(entries, entries + count, data());
    size_ = static_cast<std::uint32_t>(count);
  }
  void take(Levels& other) {
    size_ = other.size_;
    capacity_ = other.capacity_;
    if (capacity_ > kInline) {
      heap_ = other.heap_;
    } else {
      inline_ = other.inline_;
    }
    other.size_ = 0;
    other.capacity_ = kInline;
  }
  void grow() {
    const std::uint32_t capacity = capacity_ * 2;
    auto* entries = new LevelValue[capacity];
    std::copy(data(), data() + size_, entries);
    release();
    heap_ = entries;
    capacity_ = capacity;
  }
  void release() {
    if (capacity_ > kInline) delete[] heap_;
    capacity_ = kInline;
  }

  union {
    LevelValue inline_ = {0, 0};
    LevelValue* heap_;
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = kInline;
};

// The objective's coefficients by symbol, in no meaningful order, with a hash index once it
// grows (it holds every parametric error of a layout).
class ObjectiveCells {
 public:
  struct Cell {
    Symbol symbol;
    Levels levels;
  };

  std::vector<Cell>::const_iterator begin() const { return cells_.begin(); }
  std::vector<Cell>::const_iterator end() const { return cells_.end(); }
  bool empty() const { return cells_.empty(); }

  // The symbol's coefficient; empty when it has none.
  const Levels& get(Symbol symbol) const {
    static const Levels kNone;
    const std::size_t i = find(symbol);
    return i == Positions::kNone ? kNone : cells_[i].levels;
  }

  // What an edit did to a coefficient: its value at the level, whether the coefficient was (is)
  // empty, and its sign (that of its highest level) before and after.
  struct Change {
    double previous = 0, value = 0;
    bool wasEmpty = true, wasNegative = false, empty = true, negative = false;
  };

  // Sets one level of a symbol's coefficient to `compute(previous value)` (0 erasing it), with one
  // lookup.
  template <typename Compute>
  Change update(Symbol symbol, double level, Compute compute) {
    Change change;
    std::size_t i = find(symbol);
    if (i == Positions::kNone) {
      change.value = compute(0.0);
      if (change.value == 0) return change;
      cells_.push_back({symbol, {}});
      i = cells_.size() - 1;
      if (index_) {
        index_->set(symbol, i);
      } else if (cells_.size() > kIndexFrom) {
        index_ = std::make_unique<Positions>();
        for (std::size_t j = 0; j < cells_.size(); ++j) index_->set(cells_[j].symbol, j);
      }
      cells_[i].levels.set(level, change.value);
      change.empty = false;
      change.negative = change.value < 0;
      return change;
    }
    Levels& levels = cells_[i].levels;
    change.wasEmpty = false;
    change.wasNegative = levels.leading() < 0;
    change.previous = levels.get(level);
    change.value = compute(change.previous);
    if (change.value != change.previous) levels.set(level, change.value);
    change.empty = levels.empty();
    change.negative = levels.leading() < 0;
    if (change.empty) {
      if (i + 1 != cells_.size()) {
        cells_[i] = std::move(cells_.back());
        if (index_) index_->set(cells_[i].symbol, i);
      }
      cells_.pop_back();
      if (index_) index_->erase(symbol);
    }
    return change;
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

// Whether a / aScale comes before b / bScale, level by level from the highest (the first level
// where they differ decides; a level one lacks reads 0).
inline bool lexicographicallyLess(const Levels& a, double aScale, const Levels& b, double bScale) {
  const LevelValue *i = a.begin(), *j = b.begin();
  while (i != a.end() || j != b.end()) {
    double x = 0, y = 0;
    if (j == b.end() || (i != a.end() && i->level > j->level)) {
      x = i++->value / aScale;
    } else if (i == a.end() || j->level > i->level) {
      y = j++->value / bScale;
    } else {
      x = i++->value / aScale;
      y = j++->value / bScale;
    }
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace platform::uikit_internal
