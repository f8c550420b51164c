#pragma once
// A linear constraint solver for layout: the Cassowary algorithm (an incremental simplex over a
// tableau in basic feasible solved form, with required constraints kept exactly and weaker ones
// satisfied as well as their weights allow; Badros, Borning and Stuckey, 2001).
//
// Constraints are linear expressions over variables, related to zero:
//   expression == 0,  expression >= 0  or  expression <= 0,
// each with a priority above 0 and up to 1000. Priority 1000 is required: it holds exactly or is
// refused. Lower priorities are strictly ordered: the solver satisfies the highest priority as well
// as it can (the least total error of its constraints) before it considers any lower one, so no
// number of 250 constraints and no coefficient outweighs a 251 one. Among the constraints of one
// priority, each error counts by the constraint's strength (1 unless given).
//
// Every change is incremental: adding, removing a constraint or changing its constant costs work in
// proportion to the rows it touches, not to the size of the whole system, so N independent views
// cost about N times one view. A chain of N views (each placed after the one before) costs about N
// times one link too, in time and memory: rows do not grow with the chain's length, also where
// weighted constraints hold each view's size (a stack of labels with their content sizes, hugging
// and compression resistance). Results are deterministic: the same calls in the same order give the
// same values on every run (ties are broken by creation order, never by addresses).
//
// Thread-safety: none; one solver belongs to one thread (the toolkit's main thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::uikit::solver {

// A variable of one solver; its value is 0 until constraints say otherwise.
struct Variable {
  std::uint32_t id = 0;  // 0: no variable
  bool operator==(const Variable&) const = default;
};

struct Term {
  Variable variable;
  double coefficient = 1;
};

// sum(coefficient * variable) + constant. Terms of the same variable are added together.
struct Expression {
  std::vector<Term> terms;
  double constant = 0;
};

enum class Relation { lessThanOrEqual, equal, greaterThanOrEqual };

inline constexpr double kRequiredPriority = 1000;

// A constraint of one solver; stays valid (and refers to nothing) after removal.
struct ConstraintId {
  std::uint64_t id = 0;  // 0: none
  bool operator==(const ConstraintId&) const = default;
};

class Solver {
 public:
  Solver();
  ~Solver();
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // A new variable; `name` is kept for describe().
  Variable addVariable(std::string name);

  struct AddResult {
    // The new constraint, or none when it was refused.
    ConstraintId constraint;
    // When refused: why ("unsatisfiable", "not finite", "priority out of range", "strength out
    // of range", "unknown variable").
    std::string error;
    // When a required constraint was refused because it contradicts required constraints already
    // in the solver: those constraints (a set that, with the refused one, cannot all hold).
    std::vector<ConstraintId> conflicts;
    bool added() const { return constraint.id != 0; }
  };

  // Adds `expression relation 0` at `priority` (above 0, up to 1000) with `strength` (above 0,
  // finite; it weighs the constraint against the others of its priority). A required constraint
  // that cannot hold together with the required constraints present is refused and the solver is
  // left as it was; so is one with a coefficient or constant that is not finite.
  AddResult addConstraint(const Expression& expression, Relation relation, double priority,
                          double strength = 1);

  // Removes a constraint; false when it is not in the solver.
  bool removeConstraint(ConstraintId constraint);

  // Changes the constant of a constraint's expression (as given to addConstraint) without
  // rebuilding the tableau. A required constraint that can no longer hold makes this fail: the
  // constraint is removed and false is returned (the conflicts are reported by
  // addConstraint's rules through lastConflicts()). Not finite: false, nothing changes.
  bool setConstant(ConstraintId constraint, double constant);

  // The constraints the last refused addition or failed setConstant conflicted with; replaced at
  // every refusal (emptied by one for bad input), kept through successes.
  const std::vector<ConstraintId>& lastConflicts() const;

  bool hasConstraint(ConstraintId constraint) const;

  // The value of a variable in the current solution. Where the constraints leave freedom, some
  // variables read 0 and the rest follow (x - y == 10 alone reads x = 10, y = 0); which ones is
  // settled by the calls made, the same on every run. A variable of no constraint, or one this
  // solver did not make, reads 0.
  double value(Variable variable) const;

  // Whether the constraints of priority `above` and higher fix the value of the expression's
  // terms (a variable, or a difference such as a view's edge from its parent's): no solution that
  // satisfies each of those priorities as well as the current one does gives it another value.
  // Constraints below `above` count for nothing; a variable of no constraint is free. Asking
  // changes nothing: the values, and every later result, are those of a solver never asked.
  // False for an unknown variable or a coefficient that is not finite.
  bool isDetermined(const Expression& expression, double above);
  // A quick and certain part of the same answer for one variable: true when its value depends on
  // nothing that could move (so isDetermined would say so); false when it may vary, or when only
  // isDetermined's trials could tell.
  bool isSurelyDetermined(Variable variable, double above) const;
  // Moves on whenever a change may alter what isSurelyDetermined answers (a symbol joins or
  // leaves a row, or the basis); changing constants alone leaves it, so an answer taken at one
  // shape holds while the shape does.
  std::uint64_t shape() const;

  // The variables whose values may have changed since the last call (or since the solver was
  // made), each once, in an order the calls made settle: every variable whose value changed is
  // among them, and a few whose value stayed may be too. The cost is the rows the changes touched
  // and those reading them, so a caller that reads these alone after a change of one constant
  // reads what moved, not the whole system. A question (isDetermined) changes nothing here.
  std::vector<Variable> takeChangedVariables();

  // Sizes, for tests and benchmarks.
  std::size_t constraintCount() const;
  std::size_t rowCount() const;

  // Work done since construction, for tests that check a change costs in proportion to the rows
  // it touches (counted, never timed).
  struct Work {
    std::uint64_t pivots = 0;
    std::uint64_t cellWrites = 0;  // row coefficients and constants written or cleared
    std::uint64_t additions = 0;   // constraints added (refused ones included)
    std::uint64_t removals = 0;    // constraints removed
    // Cell writes of isDetermined's trials, which are taken back (the counts above leave them
    // out): what the questions cost.
    std::uint64_t questionCellWrites = 0;
    // Rows whose answer the quick part of a question (isSurelyDetermined, the first step of
    // isDetermined) worked out rather than found kept.
    std::uint64_t answersWorkedOut = 0;
  };
  Work work() const;

  // The tableau as text, one row a line, for debugging.
  std::string describe() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::uikit::solver
