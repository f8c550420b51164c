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
  const LevelValue* begin() const { return entries_.begin(); }
  const LevelValue* end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // The highest level's value: its sign is the sign of the whole coefficient.
  double leading() const { return entries_.empty() ? 0.0 : entries_[0].value; }

  double get(double level) const {
    for (const LevelValue& entry : entries_) {
      if (entry.level == level) return entry.value;
    }
    return 0;
  }

  // Sets the value at a level, 0 erasing it; returns the previous value (0 when absent).
  double set(double level, double value) {
    std::size_t i = 0;
    while (i < entries_.size() && entries_[i].level > level) ++i;
    if (i < entries_.size() && entries_[i].level == level) {
      const double previous = entries_[i].value;
      if (value != 0) {
        entries_[i].value = value;
      } else {
        entries_.erase(i);
      }
      return previous;
    }
    if (value != 0) entries_.insert(i, {level, value});
    return 0;
  }

 private:
  InlineVector<LevelValue, 1> entries_;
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
    static const Levels kNone{};
    const std::size_t i = cells_.find(symbol);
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
    const std::size_t i = cells_.find(symbol);
    if (i == Positions::kNone) {
      change.value = compute(0.0);
      if (change.value == 0) return change;
      Levels levels;
      levels.set(level, change.value);
      cells_.append({symbol, std::move(levels)});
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
    if (change.empty) cells_.eraseAt(i);
    return change;
  }

 private:
  KeyedEntries<Cell> cells_;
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
