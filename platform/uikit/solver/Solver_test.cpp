/*
 * Checks the solver through its public calls alone: systems worked out by hand first, then random
 * ones compared with a second solve, then counts of the work done. Small builders turn a rule into
 * an expression related to zero, and drafts, chains, stacks and frames built from them feed the
 * solver under test and, where there is one, the solver it is compared with. Many tables write
 * variables as literal ids before a solver exists, which relies on addVariable giving 1, 2, 3 in
 * call order, so variables must be made first and in that order. Cost tests read the solver's
 * counters, mostly at two sizes a factor of ten apart.
 */
#include "platform/uikit/solver/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform::uikit::solver {
namespace {

constexpr double kRequired = kRequiredPriority;

// variable - constant
Expression minus(Variable v, double constant) { return {{{v, 1}}, -constant}; }
// a - b - constant
Expression difference(Variable a, Variable b, double constant) {
  // The constant is stored negated because the solver relates the whole expression to zero:
  // difference(y, x, 10) with equal means y - x - 10 == 0, so y = x + 10. setConstant takes this
  // stored form as well, which is why the tests pass -30 to move a target to 30.
  return {{{a, 1}, {b, -1}}, -constant};
}

// For constraints a test expects to be accepted. A refusal is recorded as a failure but does not
// stop the test, and the id returned is then none. Strength stays at its default of 1; tests that
// need another strength, or that expect a refusal, call addConstraint themselves.
ConstraintId add(Solver& solver, const Expression& e, Relation relation, double priority) {
  const Solver::AddResult result = solver.addConstraint(e, relation, priority);
  EXPECT_TRUE(result.added()) << result.error;
  return result.constraint;
}

TEST(SolverTest, ARequiredConstraintBeatsAWeightedOneInEitherOrder) {
  // The two orders take different paths to one answer. With the weak pull first, x has settled at
  // 100 and the required equality must move a solved tableau; with it second, x is already fixed
  // at 50 and the pull can only be left with an error of 50.
  for (const bool weakFirst : {true, false}) {
    Solver solver;
    const Variable x = solver.addVariable("x");
    if (weakFirst) add(solver, minus(x, 100), Relation::equal, 250);
    add(solver, minus(x, 50), Relation::equal, kRequired);
    if (!weakFirst) add(solver, minus(x, 100), Relation::equal, 250);
    EXPECT_EQ(solver.value(x), 50) << "weak first: " << weakFirst;
  }
}

TEST(SolverTest, TheHigherPriorityWins) {
  struct Case {
    double firstPriority, firstTarget, secondPriority, secondTarget, expected;
  };
  // Both orders and priorities one apart, so neither the later constraint nor the larger target
  // can win by accident: 751 against 750 gives the first target, 10, while 750 against 751 gives
  // the second, 20.
  const Case cases[] = {
      {750, 10, 250, 20, 10}, {250, 20, 750, 10, 10}, {751, 10, 750, 20, 10},
      {750, 10, 751, 20, 20}, {1, 10, 2, 20, 20},     {999, 10, 998, 20, 10},
  };
  for (const Case& c : cases) {
    Solver solver;
    const Variable x = solver.addVariable("x");
    add(solver, minus(x, c.firstTarget), Relation::equal, c.firstPriority);
    add(solver, minus(x, c.secondTarget), Relation::equal, c.secondPriority);
    EXPECT_EQ(solver.value(x), c.expected) << c.firstPriority << " vs " << c.secondPriority;
  }
}

// However large a coefficient and however many constraints a lower priority holds, it never
// outweighs one of a higher priority.
TEST(SolverTest, AHigherPriorityIsSatisfiedAsWellAsItCanBeforeAnyLowerOne) {
  struct Pull {
    Expression expression;
    Relation relation;
    double priority;
  };
  // These ids stand for x and y only because the loop below adds the two variables first, and in
  // this order, to each new solver.
  const Variable x{1}, y{2};
  struct Case {
    std::string name;
    std::vector<Pull> pulls;
    double x, y;
  };
  // At x = 200 the ten weaker pulls would all hold for a single error of 100 at 251. A solver that
  // merely summed weighted errors across the two levels would save about 1000 at 250 and go there;
  // a strict order has to stay at 100.
  std::vector<Pull> many{{minus(x, 100), Relation::equal, 251}};
  for (int i = 0; i < 10; ++i) many.push_back({minus(x, 200), Relation::equal, 250});
  // In the first case y = 300 and y - 2000 x == 0 would want x = 0.15, yet the 750 pull keeps x at
  // 100 and leaves an error of 199700 at 250. In the fourth, x <= 40 at 2 beats x >= 50 at 1, so x
  // is 40 and the sum at 999 gives y = 10 - 40 = -30. In the last, 0.001 x = 7 at 0.5 beats x = 5
  // at 0.25, hence 7000.
  const Case cases[] = {
      {"a coefficient of 2000 at 250",
       {{minus(y, 300), Relation::equal, kRequired},
        {minus(x, 100), Relation::equal, 750},
        {{{{y, 1}, {x, -2000}}, 0}, Relation::equal, 250}},
       100,
       300},
      {"two 250 pulls against one 251",
       {{minus(x, 100), Relation::equal, 251},
        {minus(x, 200), Relation::equal, 250},
        {minus(x, 200), Relation::equal, 250}},
       100,
       0},
      {"ten 250 pulls against one 251", many, 100, 0},
      {"a bound at 1 against a sum at 999 that only moves y",
       {{{{{x, 1}, {y, 1}}, -10}, Relation::equal, 999},
        {minus(x, 40), Relation::lessThanOrEqual, 2},
        {minus(x, 50), Relation::greaterThanOrEqual, 1}},
       40,
       -30},
      {"a fraction of a priority apart",
       {{minus(x, 5), Relation::equal, 0.25}, {{{{x, 0.001}}, -7}, Relation::equal, 0.5}},
       7000,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    solver.addVariable("x");
    solver.addVariable("y");
    for (const Pull& pull : c.pulls) add(solver, pull.expression, pull.relation, pull.priority);
    // A tolerance rather than equality: 0.001 has no exact binary form, so 7 / 0.001 may miss 7000
    // by a rounding error.
    EXPECT_NEAR(solver.value(x), c.x, 1e-9);
    EXPECT_NEAR(solver.value(y), c.y, 1e-9);
  }
}

// Within one priority each error counts by its constraint's strength.
TEST(SolverTest, StrengthWeighsConstraintsOfOnePriority) {
  // With strengths 3, 1 and 1 on targets 10, 20 and 30, the total error is 10 + 20 = 30 at x = 10,
  // 3 * 10 + 10 = 40 at 20 and 3 * 20 + 10 = 70 at 30, so 10 wins. Equal strengths would settle on
  // the middle target, 20, with a total of 20; the result therefore shows that strength is
  // counted.
  for (const bool strongFirst : {true, false}) {
    Solver solver;
    const Variable x = solver.addVariable("x");
    const auto pull = [&](double target, double strength) {
      EXPECT_TRUE(solver.addConstraint(minus(x, target), Relation::equal, 300, strength).added());
    };
    if (strongFirst) pull(10, 3);
    pull(20, 1);
    pull(30, 1);
    if (!strongFirst) pull(10, 3);
    EXPECT_EQ(solver.value(x), 10) << "strong first: " << strongFirst;
    // A higher priority still wins over any strength.
    add(solver, minus(x, 40), Relation::equal, 301);
    EXPECT_EQ(solver.value(x), 40);
  }
  Solver solver;
  const Variable x = solver.addVariable("x");
  // NaN compares false with every number, so a check written only as strength <= 0 would let it
  // in; it is listed so that it stays refused along with zero, negative and infinite strengths.
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    const Solver::AddResult result = solver.addConstraint(minus(x, 1), Relation::equal, 500, bad);
    EXPECT_EQ(result.error, "strength out of range") << bad;
  }
}

TEST(SolverTest, RequiredInequalitiesBoundAWeakPull) {
  struct Case {
    double target, expected;
  };
  // One pull below the range 10 to 20, one inside and one above: the result is the target clamped
  // to the bounds, so 0 stops at 10, 15 is reached and 30 stops at 20.
  for (const Case c : {Case{0, 10}, Case{15, 15}, Case{30, 20}}) {
    Solver solver;
    const Variable x = solver.addVariable("x");
    add(solver, minus(x, 10), Relation::greaterThanOrEqual, kRequired);
    add(solver, minus(x, 20), Relation::lessThanOrEqual, kRequired);
    add(solver, minus(x, c.target), Relation::equal, 250);
    EXPECT_EQ(solver.value(x), c.expected) << "pulled to " << c.target;
  }
}

TEST(SolverTest, AChainOfAdditionsPivotsToTheOptimum) {
  Solver solver;
  const Variable left = solver.addVariable("left");
  const Variable mid = solver.addVariable("mid");
  const Variable right = solver.addVariable("right");
  // The weak pulls first: each required constraint after them moves a settled solution.
  add(solver, minus(left, 90), Relation::equal, 500);
  add(solver, minus(right, 0), Relation::equal, 250);
  // mid is the midpoint of left and right. Next, right >= left + 20 pushes right to 110, since
  // left's pull at 500 outranks right's at 250. The bound right <= 100 then forces left to give
  // way, down to 80, and mid ends at (80 + 100) / 2 = 90.
  add(solver, {{{mid, 2}, {left, -1}, {right, -1}}, 0}, Relation::equal, kRequired);
  add(solver, difference(right, left, 20), Relation::greaterThanOrEqual, kRequired);
  add(solver, minus(right, 100), Relation::lessThanOrEqual, kRequired);
  add(solver, minus(left, 0), Relation::greaterThanOrEqual, kRequired);
  EXPECT_EQ(solver.value(left), 80);
  EXPECT_EQ(solver.value(right), 100);
  EXPECT_EQ(solver.value(mid), 90);
  EXPECT_GT(solver.work().pivots, 0u);
}

TEST(SolverTest, RemovingAConstraintRestoresTheEarlierSolution) {
  Solver solver;
  const Variable x = solver.addVariable("x");
  const Variable y = solver.addVariable("y");
  const ConstraintId c[] = {
      add(solver, minus(x, 0), Relation::greaterThanOrEqual, kRequired),
      add(solver, difference(y, x, 10), Relation::equal, kRequired),
      add(solver, minus(x, 20), Relation::equal, 500),
      add(solver, minus(y, 100), Relation::lessThanOrEqual, kRequired),
  };
  EXPECT_EQ(solver.value(x), 20);
  EXPECT_EQ(solver.value(y), 30);
  const std::string before = solver.describe();

  // The new pull wants x = 95, but y = x + 10 and y <= 100 stop it at 90. Once it is removed, the
  // pull at 500 is the strongest left and has to bring x back to 20.
  const ConstraintId strong = add(solver, minus(x, 95), Relation::equal, 750);
  EXPECT_EQ(solver.value(x), 90);
  EXPECT_EQ(solver.value(y), 100);
  EXPECT_TRUE(solver.removeConstraint(strong));
  EXPECT_FALSE(solver.removeConstraint(strong));
  EXPECT_FALSE(solver.hasConstraint(strong));
  // Compared with a tolerance because the way back runs through other steps than the first solve
  // did, and those may round differently.
  EXPECT_NEAR(solver.value(x), 20, 1e-9);
  EXPECT_NEAR(solver.value(y), 30, 1e-9);
  EXPECT_EQ(solver.constraintCount(), 4u);

  // Taking everything away, in another order than it came, leaves an empty tableau: no error
  // symbol of a weighted constraint is left behind.
  for (const int i : {2, 0, 3, 1}) EXPECT_TRUE(solver.removeConstraint(c[i]));
  EXPECT_EQ(solver.rowCount(), 0u);
  EXPECT_EQ(solver.constraintCount(), 0u);
  EXPECT_EQ(solver.value(x), 0);
  EXPECT_EQ(solver.value(y), 0);
  // With no rows left the text is the objective's line alone, and a term still standing in it
  // would show an error symbol that outlived its constraint.
  EXPECT_EQ(solver.describe(), "objective: 0\n");
  EXPECT_NE(before, solver.describe());
}

// A duplicate required equality is redundant (its dummy is basic). Removing the original must hand
// the duplicate the job, not leave it unenforced while a bound elsewhere decides the value.
TEST(SolverTest, ARemovedConstraintsIdNamesNothingOnceItsPlaceIsReused) {
  Solver solver;
  const Variable x = solver.addVariable("x");
  const ConstraintId removed = add(solver, minus(x, 10), Relation::equal, kRequired);
  EXPECT_TRUE(solver.removeConstraint(removed));
  const ConstraintId reused = add(solver, minus(x, 20), Relation::equal, kRequired);
  // A caller may hold an id long after its constraint went. If the new constraint answered to the
  // old id, the setConstant below would move x to 30 and the removal after it would take away a
  // constraint the caller never named.
  EXPECT_NE(reused, removed);
  EXPECT_FALSE(solver.hasConstraint(removed));
  EXPECT_FALSE(solver.setConstant(removed, -30));
  EXPECT_FALSE(solver.removeConstraint(removed));
  EXPECT_TRUE(solver.hasConstraint(reused));
  EXPECT_EQ(solver.value(x), 20);
  EXPECT_EQ(solver.constraintCount(), 1u);
}

TEST(SolverTest, RemovingAnEqualityLeavesItsDuplicateInCharge) {
  Solver solver;
  const Variable x = solver.addVariable("x");
  const ConstraintId original = add(solver, minus(x, 10), Relation::equal, kRequired);
  const ConstraintId duplicate = add(solver, minus(x, 10), Relation::equal, kRequired);
  // This bound and the pull to 0 make a lost duplicate visible: without any equality they settle x
  // at 5. Reading 10 after the original goes therefore shows that the duplicate is enforced, and 5
  // may appear only when both are gone.
  add(solver, minus(x, 5), Relation::greaterThanOrEqual, kRequired);
  add(solver, minus(x, 0), Relation::equal, 500);
  EXPECT_TRUE(solver.removeConstraint(original));
  EXPECT_EQ(solver.value(x), 10);
  EXPECT_TRUE(solver.removeConstraint(duplicate));
  EXPECT_EQ(solver.value(x), 5);
}

TEST(SolverTest, RefusesAContradictoryRequiredConstraintAndNamesTheOnesItClashesWith) {
  struct Required {
    Expression expression;
    Relation relation;
  };
  const Variable x{1}, y{2}, z{3};
  struct Case {
    std::string name;
    std::vector<Required> present;
    Required refused;
    std::vector<std::size_t> conflicts;  // indexes into present
  };
  // In the fourth case x + y = 10 and x >= 6 leave y at most 4, so y >= 6 clashes with entries 0
  // and 2 together, and z = 3 must not be named. In the last, y = 11 contradicts neither equality
  // alone: only x = 10 and y = x together fix y at 10.
  const Case cases[] = {
      {"two equalities", {{minus(x, 10), Relation::equal}}, {minus(x, 20), Relation::equal}, {0}},
      {"two inequalities",
       {{minus(x, 10), Relation::greaterThanOrEqual}},
       {minus(x, 5), Relation::lessThanOrEqual},
       {0}},
      {"an inequality against an equality",
       {{minus(x, 50), Relation::equal}},
       {minus(x, 60), Relation::greaterThanOrEqual},
       {0}},
      {"a sum and two bounds, an unrelated equality left out",
       {{{{{x, 1}, {y, 1}}, -10}, Relation::equal},
        {minus(z, 3), Relation::equal},
        {minus(x, 6), Relation::greaterThanOrEqual}},
       {minus(y, 6), Relation::greaterThanOrEqual},
       {0, 2}},
      {"a chain of equalities",
       {{minus(x, 10), Relation::equal}, {difference(y, x, 0), Relation::equal}},
       {minus(y, 11), Relation::equal},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    for (const char* name : {"x", "y", "z"}) solver.addVariable(name);
    std::vector<ConstraintId> present;
    for (const Required& required : c.present) {
      present.push_back(add(solver, required.expression, required.relation, kRequired));
    }
    add(solver, minus(x, 1000), Relation::equal, 100);  // a weak pull the refusal must not disturb
    // The whole tableau as text, so that a row or symbol left behind by the refused constraint
    // shows even when x still reads the same.
    const std::string before = solver.describe();
    const double xBefore = solver.value(x);

    const Solver::AddResult result =
        solver.addConstraint(c.refused.expression, c.refused.relation, kRequired);
    EXPECT_FALSE(result.added());
    EXPECT_EQ(result.error, "unsatisfiable");
    std::vector<ConstraintId> expected;
    for (const std::size_t i : c.conflicts) expected.push_back(present[i]);
    // Compared as an ordered list: the conflicts are expected in the order in which their
    // constraints were added.
    EXPECT_EQ(result.conflicts, expected);
    EXPECT_EQ(solver.lastConflicts(), expected);
    EXPECT_EQ(solver.describe(), before);
    EXPECT_EQ(solver.value(x), xBefore);

    // Still working: without the first clashing constraint the refused one goes in.
    EXPECT_TRUE(solver.removeConstraint(present[c.conflicts.front()]));
    // Taking out one member of the clashing set is enough. In the chain case, without x = 10, the
    // constraints y = 11 and y = x simply give x = 11.
    const ConstraintId accepted = add(solver, c.refused.expression, c.refused.relation, kRequired);
    EXPECT_TRUE(solver.hasConstraint(accepted));
  }
}

TEST(SolverTest, AWeightedContradictionIsAcceptedAndLosesToTheRequiredOne) {
  Solver solver;
  const Variable x = solver.addVariable("x");
  add(solver, minus(x, 10), Relation::equal, kRequired);
  // Below 1000 a contradiction is no reason to refuse. x == 20 and x >= 30 both go in at 999 and
  // carry errors of 10 and 20 while the required equality keeps x at 10.
  const Solver::AddResult equal = solver.addConstraint(minus(x, 20), Relation::equal, 999);
  const Solver::AddResult above =
      solver.addConstraint(minus(x, 30), Relation::greaterThanOrEqual, 999);
  EXPECT_TRUE(equal.added());
  EXPECT_TRUE(above.added());
  EXPECT_TRUE(equal.conflicts.empty());
  EXPECT_EQ(solver.value(x), 10);
}

TEST(SolverTest, RefusesInvalidInputWithAReason) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Variable x{1};
  struct Case {
    Expression expression;
    double priority;
    std::string error;
  };
  // Two terms of 1e308 on one variable are finite each, but terms of the same variable are added
  // together and the sum overflows to infinity, so the check has to look at the sum. Variable{2}
  // is unknown because the solver below makes only one variable, and a default Variable has id 0,
  // which means none.
  const Case cases[] = {
      {{{{x, nan}}, 0}, kRequired, "not finite"},
      {{{{x, inf}}, 0}, 500, "not finite"},
      {{{{x, 1}}, -inf}, kRequired, "not finite"},
      {{{{x, 1e308}, {x, 1e308}}, 0}, kRequired, "not finite"},
      {{{{x, 1}}, 0}, 0, "priority out of range"},
      {{{{x, 1}}, 0}, -0.5, "priority out of range"},
      {{{{x, 1}}, 0}, 1001, "priority out of range"},
      {{{{x, 1}}, 0}, nan, "priority out of range"},
      {{{{x, 1}}, 0}, -inf, "priority out of range"},
      {{{{Variable{2}, 1}}, 0}, kRequired, "unknown variable"},
      {{{{Variable{}, 1}}, 0}, 500, "unknown variable"},
  };
  Solver solver;
  solver.addVariable("x");
  const std::string empty = solver.describe();
  for (const Case& c : cases) {
    const Solver::AddResult result =
        solver.addConstraint(c.expression, Relation::equal, c.priority);
    EXPECT_FALSE(result.added()) << c.error;
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(result.conflicts.empty());
  }
  EXPECT_EQ(solver.constraintCount(), 0u);
  EXPECT_EQ(solver.describe(), empty);

  const ConstraintId c = add(solver, minus(x, 10), Relation::equal, kRequired);
  // setConstant returns false in two situations that must not be confused: a constant that is not
  // finite leaves the constraint in place, while one that a required constraint cannot meet
  // removes it. The hasConstraint check after these calls tells them apart.
  for (const double bad : {nan, inf, -inf}) EXPECT_FALSE(solver.setConstant(c, bad));
  EXPECT_FALSE(solver.setConstant(ConstraintId{99}, 1));
  EXPECT_TRUE(solver.hasConstraint(c));
  EXPECT_EQ(solver.value(x), 10);
  EXPECT_EQ(solver.value(Variable{7}), 0);
}

// The new constants are negated as in minus(): -70 turns x - 10 >= 0 into x >= 70 and pushes x up
// from its pull at 50, while -20 gives x >= 20 and leaves it at 50. The weighted equality moved to
// 120 is stopped at 100 by the required bound, and setConstant still succeeds, because a weighted
// constraint may go unmet.
TEST(SolverTest, SetConstantMovesTheSolution) {
  struct Case {
    std::string name;
    Relation relation;
    double priority;
    double constant;  // the new constant of `x - 10 <relation> 0`
    double expected;
  };
  // Around it: x >= 0 and x <= 100 required, x == 50 at 100.
  const Case cases[] = {
      {"a required equality", Relation::equal, kRequired, -30, 30},
      {"a required lower bound past the pull", Relation::greaterThanOrEqual, kRequired, -70, 70},
      {"a required lower bound below the pull", Relation::greaterThanOrEqual, kRequired, -20, 50},
      {"a required upper bound", Relation::lessThanOrEqual, kRequired, -5, 5},
      {"a stronger weighted equality", Relation::equal, 600, -80, 80},
      {"a stronger weighted equality against a bound", Relation::equal, 600, -120, 100},
      {"a stronger weighted upper bound", Relation::lessThanOrEqual, 600, -40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    const Variable x = solver.addVariable("x");
    add(solver, minus(x, 0), Relation::greaterThanOrEqual, kRequired);
    add(solver, minus(x, 100), Relation::lessThanOrEqual, kRequired);
    add(solver, minus(x, 50), Relation::equal, 100);
    const ConstraintId moved = add(solver, minus(x, 10), c.relation, c.priority);
    EXPECT_TRUE(solver.setConstant(moved, c.constant));
    EXPECT_NEAR(solver.value(x), c.expected, 1e-9);
    EXPECT_TRUE(solver.hasConstraint(moved));
  }
}

TEST(SolverTest, SetConstantThatBreaksARequiredConstraintRemovesIt) {
  struct Case {
    std::string name;
    std::vector<std::pair<Expression, Relation>> before;
    // Index into before of the constraint whose constant changes. In each case all the other
    // entries take part in the contradiction, which lets the test expect exactly the remaining ids
    // as the conflicts.
    std::size_t changed;
    double constant;
  };
  const Variable x{1}, y{2};
  const Case cases[] = {
      {"a bound past an equality",
       {{minus(x, 50), Relation::equal}, {minus(x, 10), Relation::greaterThanOrEqual}},
       1,
       -60},
      {"a redundant equality (a basic dummy) made contradictory",
       {{minus(x, 10), Relation::equal}, {minus(x, 10), Relation::equal}},
       1,
       -20},
      {"an equality with a redundant copy, moved up",
       {{minus(x, 10), Relation::equal}, {minus(x, 10), Relation::equal}},
       0,
       -20},
      {"an equality with a redundant copy, moved down",
       {{minus(x, 10), Relation::equal}, {minus(x, 10), Relation::equal}},
       0,
       0},
      {"an equality across a chain",
       {{minus(x, 10), Relation::equal},
        {difference(y, x, 5), Relation::equal},
        {minus(y, 15), Relation::equal}},
       2,
       -16},
  };
  // In the chain case x = 10 and y = x + 5 give y = 15, so moving the third equality to y = 16
  // clashes with both others. In the two cases that change entry 0, the constraint changed is the
  // original and its copy stays behind, so the copy must take over holding x.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    solver.addVariable("x");
    solver.addVariable("y");
    std::vector<ConstraintId> ids;
    for (const auto& [e, relation] : c.before) ids.push_back(add(solver, e, relation, kRequired));
    const double xBefore = solver.value(x);
    const ConstraintId changed = ids[c.changed];
    EXPECT_FALSE(solver.setConstant(changed, c.constant));
    EXPECT_FALSE(solver.hasConstraint(changed));
    ids.erase(ids.begin() + std::ptrdiff_t(c.changed));
    EXPECT_EQ(solver.lastConflicts(), ids);
    EXPECT_EQ(solver.constraintCount(), ids.size());
    // Exact equality: once the failed constraint is gone, the ones that remain fix x at the value
    // it had before the call.
    EXPECT_EQ(solver.value(x), xBefore);
  }
}

// ---- randomized comparisons

struct Draft {
  // A constraint as plain data, so that one system can be given to several solvers. The ids in its
  // terms name the same variable in each of them only if each makes its variables in the same
  // order before taking a draft.
  Expression expression;
  Relation relation;
  double priority;
};

// Draws from one engine with a fixed seed, so a failing trial comes back on the next run. The
// engine's state runs on from trial to trial: adding or dropping a single draw changes every
// system after it. How a range is mapped is left to the standard library, so another library may
// draw other systems from the same seed.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // Both ends are included and low must not exceed high, so a caller that picks an index with size
  // - 1 needs a list that is not empty.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
  std::mt19937& engine() { return engine_; }

 private:
  std::mt19937 engine_;
};

// One to three terms with small coefficients, a constant and a relation; the priority is the
// caller's.
Draft randomDraft(Random& random, int variables) {
  Draft draft;
  const int terms = random.between(1, 3);
  for (int t = 0; t < terms; ++t) {
    // A draw of 0 becomes 1, so no term is drawn with a zero coefficient. Two terms may still name
    // the same variable and add up, or cancel: 2 x and -2 x leave the constant alone.
    int coefficient = random.between(-3, 3);
    if (coefficient == 0) coefficient = 1;
    draft.expression.terms.push_back(
        {Variable{static_cast<std::uint32_t>(random.between(1, variables))},
         static_cast<double>(coefficient)});
  }
  draft.expression.constant = random.between(-60, 60);
  // Relies on the enum's values being 0 to 2 in their declared order; a further relation would
  // need a wider range here.
  draft.relation = static_cast<Relation>(random.between(0, 2));
  return draft;
}

// A small system with a unique optimum: every variable is pulled somewhere, and every weighted
// constraint has a priority of its own, so no two weighted pulls can balance exactly.
std::vector<Draft> randomSystem(Random& random, int variables) {
  // The priorities 1 to 998 in random order, handed out from the front, so no two weighted drafts
  // of a system share one and none is required. One is used for each variable and at most one for
  // each extra draft, far fewer than there are.
  std::vector<int> priorities(998);
  std::iota(priorities.begin(), priorities.end(), 1);
  std::shuffle(priorities.begin(), priorities.end(), random.engine());
  std::size_t nextPriority = 0;
  std::vector<Draft> drafts;
  for (int v = 1; v <= variables; ++v) {
    drafts.push_back({minus(Variable{static_cast<std::uint32_t>(v)}, random.between(-50, 50)),
                      Relation::equal, static_cast<double>(priorities[nextPriority++])});
  }
  const int extra = random.between(2, 6);
  for (int i = 0; i < extra; ++i) {
    // About one extra in six tries to be a copy; when no required equality has been drawn yet, it
    // falls through to an ordinary random draft.
    if (random.between(0, 5) == 0) {
      // A copy of a required equality: redundant, its marker a basic dummy.
      const auto original = std::find_if(drafts.begin(), drafts.end(), [](const Draft& s) {
        return s.priority == kRequired && s.relation == Relation::equal;
      });
      if (original != drafts.end()) {
        const Draft copy = *original;
        drafts.push_back(copy);
        continue;
      }
    }
    Draft draft = randomDraft(random, variables);
    draft.priority =
        random.between(0, 1) == 0 ? kRequired : static_cast<double>(priorities[nextPriority++]);
    drafts.push_back(draft);
  }
  return drafts;
}

TEST(SolverTest, SetConstantGivesWhatAFreshSolveGives) {
  Random random(20240611);
  int changes = 0, failures = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int variables = random.between(2, 4);
    std::vector<Draft> drafts = randomSystem(random, variables);
    Solver solver;
    for (int v = 0; v < variables; ++v) solver.addVariable("v" + std::to_string(v + 1));
    // Runs parallel to drafts by index. An entry is empty when its draft was refused or when a
    // failing setConstant removed it later, and the fresh solver then skips that draft.
    std::vector<std::optional<ConstraintId>> ids;
    for (const Draft& draft : drafts) {
      const Solver::AddResult result =
          solver.addConstraint(draft.expression, draft.relation, draft.priority);
      ids.push_back(result.added() ? std::optional(result.constraint) : std::nullopt);
    }
    for (int step = 0; step < 8; ++step) {
      std::vector<std::size_t> present;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i]) present.push_back(i);
      }
      // The list cannot be empty: every variable has a weighted pull, and these are neither
      // refused for a contradiction nor removed when their constant changes.
      const std::size_t changed = present[random.between(0, int(present.size()) - 1)];
      const double constant = random.between(-60, 60);
      ++changes;
      if (solver.setConstant(*ids[changed], constant)) {
        // The draft follows the solver only on success. After a failure the constraint no longer
        // exists, so its id is cleared instead and the draft drops out of the comparison.
        drafts[changed].expression.constant = constant;
      } else {
        ++failures;
        ASSERT_EQ(drafts[changed].priority, kRequired);
        ASSERT_FALSE(solver.hasConstraint(*ids[changed]));
        ids[changed].reset();
      }

      Solver fresh;
      for (int v = 0; v < variables; ++v) fresh.addVariable("v" + std::to_string(v + 1));
      for (std::size_t i = 0; i < drafts.size(); ++i) {
        if (!ids[i]) continue;
        const Solver::AddResult result =
            fresh.addConstraint(drafts[i].expression, drafts[i].relation, drafts[i].priority);
        // The constraints that survived are supposed to hold together, so a refusal here means
        // that the changed solver has kept a contradiction.
        ASSERT_TRUE(result.added()) << "constraint " << i << " of\n" << solver.describe();
      }
      for (std::uint32_t v = 1; v <= std::uint32_t(variables); ++v) {
        const double expected = fresh.value(Variable{v});
        // Values can be compared directly because randomSystem leaves one optimum; where several
        // were equally good, two correct solvers could differ. The tolerance is absolute up to 1
        // and relative above it: 1e-7 for a value of 0.5, 5e-6 for one of 50.
        ASSERT_NEAR(solver.value(Variable{v}), expected, 1e-7 * std::max(1.0, std::abs(expected)))
            << "variable " << v << " after step " << step << "\n"
            << solver.describe() << "fresh:\n"
            << fresh.describe();
      }
    }
  }
  // The draw must exercise both outcomes, or the comparison proves less than it claims.
  EXPECT_GT(failures, 0);
  // 200 trials of 8 steps make 1600 changes, so more than 800 of them have to succeed.
  EXPECT_GT(changes - failures, changes / 2);
}

// A small system whose weighted constraints share a few priorities, several to a level: where
// weighing the levels against each other would trade a higher level's error for the sum of a
// lower one's.
std::vector<Draft> randomLevels(Random& random, int variables) {
  // Six levels for at most 12 drafts, so drafts often share one, and 250 and 251 lie side by side
  // to show up any trading between neighbours. The index range 0 to 5 drawn below must match the
  // length of this list.
  static const double kLevels[] = {1, 250, 251, 500, 750, 999};
  std::vector<Draft> drafts;
  for (int v = 1; v <= variables; ++v) {
    drafts.push_back({minus(Variable{static_cast<std::uint32_t>(v)}, random.between(-50, 50)),
                      Relation::equal, kLevels[random.between(0, 5)]});
  }
  const int extra = random.between(3, 8);
  for (int i = 0; i < extra; ++i) {
    Draft draft = randomDraft(random, variables);
    draft.priority = random.between(0, 3) == 0 ? kRequired : kLevels[random.between(0, 5)];
    drafts.push_back(draft);
  }
  return drafts;
}

// The size of a draft's terms at the values: rounding in the solution grows with it.
double scaleOf(const Draft& draft, const std::vector<double>& values) {
  // Large terms that cancel still leave their rounding behind, so the tolerance follows the terms
  // and not the error: 2 x - 60 at x = 30 has an error of 0 but a scale of 60 + 60 = 120. values
  // is indexed by variable id, which leaves slot 0 unused.
  double scale = std::abs(draft.expression.constant);
  for (const Term& term : draft.expression.terms) {
    scale += std::abs(term.coefficient * values[term.variable.id]);
  }
  return std::max(1.0, scale);
}

// How far a draft is from holding at the values.
double errorOf(const Draft& draft, const std::vector<double>& values) {
  double e = draft.expression.constant;
  for (const Term& term : draft.expression.terms) e += term.coefficient * values[term.variable.id];
  // An inequality counts only on the side that breaks it: x - 10 >= 0 at x = 7 gives e = -3 and an
  // error of 3, and at x = 12 an error of 0.
  switch (draft.relation) {
    case Relation::equal:
      return std::abs(e);
    case Relation::greaterThanOrEqual:
      return std::max(0.0, -e);
    case Relation::lessThanOrEqual:
      return std::max(0.0, e);
  }
  return 0;
}

// The least total error of each level (highest first) that a strict order of priorities allows,
// computed the long way: one solve per level, each with that level's errors as variables of their
// own, minimised at one priority, and every higher level's errors held at their least by required
// bounds. No solve holds two weighted priorities, so how levels weigh against each other cannot
// enter.
std::vector<double> leastErrorsLevelByLevel(const std::vector<Draft>& drafts, int variables,
                                            const std::vector<double>& levels) {
  // Entry k is the least error of levels[k], found while the entries before it are held. The
  // levels must therefore come sorted from highest to lowest and without repeats, and each needs
  // its own solver, since the bounds differ from one round to the next.
  std::vector<double> least;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    Solver solver;
    for (int v = 0; v < variables; ++v) solver.addVariable("v");
    std::vector<Variable> errors;
    for (const Draft& draft : drafts) {
      if (draft.priority == kRequired) add(solver, draft.expression, draft.relation, kRequired);
    }
    for (std::size_t j = 0; j <= k; ++j) {
      Expression total;
      for (const Draft& draft : drafts) {
        if (draft.priority != levels[j]) continue;
        const Variable e = solver.addVariable("e");
        // Without this floor an inequality that holds with room to spare could take a negative e
        // and pay for the errors of the others in the sum.
        add(solver, minus(e, 0), Relation::greaterThanOrEqual, kRequired);
        // The two bounds press e up to the size of the error. For x - 10 == 0 at x = 7, the first
        // needs e >= -3 and the second e >= 3, so the least e is 3, just what errorOf returns. An
        // inequality needs only the bound on the side that can break: the first for <=, the second
        // for >=.
        Expression below = draft.expression, above = draft.expression;
        below.terms.push_back({e, -1});  // expression - e <= 0
        above.terms.push_back({e, 1});   // expression + e >= 0
        if (draft.relation != Relation::greaterThanOrEqual) {
          add(solver, below, Relation::lessThanOrEqual, kRequired);
        }
        if (draft.relation != Relation::lessThanOrEqual) {
          add(solver, above, Relation::greaterThanOrEqual, kRequired);
        }
        total.terms.push_back({e, 1});
        if (j == k) errors.push_back(e);
      }
      if (j < k) {
        // The total of a higher level is held at its least value plus a small margin, because a
        // bound at the computed minimum itself could fall just short through rounding and be
        // refused. For a least error of 20 the bound is 20 + 2.1e-8.
        total.constant = -(least[j] + 1e-9 * (1 + least[j]));
        add(solver, total, Relation::lessThanOrEqual, kRequired);
      }
    }
    // Each e is at least 0, so pulling all of them to 0 at one priority and equal strength
    // minimises their sum. With no other weighted constraint in this solver, the figure 500 has no
    // influence on the result.
    for (const Variable e : errors) add(solver, minus(e, 0), Relation::equal, 500);
    double sum = 0;
    for (const Variable e : errors) sum += solver.value(e);
    least.push_back(sum);
  }
  return least;
}

// Drafts may share a level here, so several solutions can be equally good and the values
// themselves prove nothing. What a strict order of priorities does settle is the total error of
// each level, and that is compared with the long computation.
TEST(SolverTest, PrioritiesAreSatisfiedLevelByLevel) {
  Random random(31);
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int variables = random.between(2, 4);
    std::vector<Draft> drafts = randomLevels(random, variables);
    Solver solver;
    for (int v = 0; v < variables; ++v) solver.addVariable("v" + std::to_string(v + 1));
    std::vector<Draft> kept;
    std::vector<ConstraintId> ids;
    for (const Draft& draft : drafts) {
      const Solver::AddResult result =
          solver.addConstraint(draft.expression, draft.relation, draft.priority);
      if (!result.added()) continue;
      kept.push_back(draft);
      ids.push_back(result.constraint);
    }
    // Checked as built, after one constant changed and after one constraint went.
    for (int step = 0; step < 3; ++step) {
      if (step > 0) {
        const std::size_t i = random.between(0, int(kept.size()) - 1);
        // Step 1 changes a constant if the draw fell on a weighted constraint and otherwise
        // removes it; step 2 removes in either case. A required constraint's constant is left
        // alone because the change could fail and take the constraint with it.
        if (step == 1 && kept[i].priority != kRequired) {
          const double constant = random.between(-60, 60);
          ASSERT_TRUE(solver.setConstant(ids[i], constant));
          kept[i].expression.constant = constant;
        } else {
          ASSERT_TRUE(solver.removeConstraint(ids[i]));
          kept.erase(kept.begin() + std::ptrdiff_t(i));
          // kept and ids are parallel lists, so both lose the same index; otherwise later steps
          // would change one constraint and check another.
          ids.erase(ids.begin() + std::ptrdiff_t(i));
        }
      }
      std::vector<double> levels;
      for (const Draft& draft : kept) {
        if (draft.priority != kRequired) levels.push_back(draft.priority);
      }
      std::sort(levels.begin(), levels.end(), std::greater<>());
      // unique drops only neighbours that are equal, so it needs the sort before it. The levels
      // come from one fixed list, which makes exact comparison of doubles sufficient.
      levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
      const std::vector<double> least = leastErrorsLevelByLevel(kept, variables, levels);
      std::vector<double> values(variables + 1);
      for (int v = 1; v <= variables; ++v) values[v] = solver.value(Variable{std::uint32_t(v)});
      for (const Draft& draft : kept) {
        if (draft.priority == kRequired) {
          ASSERT_LE(errorOf(draft, values), 1e-6 * scaleOf(draft, values)) << solver.describe();
        }
      }
      for (std::size_t k = 0; k < levels.size(); ++k) {
        double error = 0, scale = 0;
        for (const Draft& draft : kept) {
          if (draft.priority != levels[k]) continue;
          error += errorOf(draft, values);
          scale += scaleOf(draft, values);
        }
        ASSERT_NEAR(error, least[k], 1e-6 * scale)
            << "priority " << levels[k] << " after step " << step << "\n"
            << solver.describe();
      }
    }
  }
}

// Feeds a solver a fixed random sequence of additions, removals and constant changes and returns
// every variable's value after each call; `asking`: with questions of what is fixed between the
// calls, which must change nothing.
std::vector<double> replay(Solver& solver, std::uint32_t seed, bool asking = false) {
  Random random(seed);
  const int variables = 6;
  for (int v = 0; v < variables; ++v) solver.addVariable("v" + std::to_string(v + 1));
  std::vector<ConstraintId> ids;
  std::vector<double> values;
  for (int call = 0; call < 300; ++call) {
    // An empty system can only be added to. Otherwise four draws in six add, one removes and one
    // changes a constant, so the system tends to grow over the 300 calls.
    const int action = ids.empty() ? 0 : random.between(0, 5);
    if (action <= 3) {
      const std::vector<Draft> drafts = randomSystem(random, variables);
      // A whole system is drawn and one of its drafts used, which mixes weighted pulls with
      // required constraints. Priorities are distinct only within one draw, so drafts from
      // different calls may share a level.
      const Draft& draft = drafts[random.between(0, int(drafts.size()) - 1)];
      const Solver::AddResult result =
          solver.addConstraint(draft.expression, draft.relation, draft.priority);
      if (result.added()) ids.push_back(result.constraint);
    } else if (action == 4) {
      const std::size_t i = random.between(0, int(ids.size()) - 1);
      solver.removeConstraint(ids[i]);
      ids.erase(ids.begin() + std::ptrdiff_t(i));
    } else {
      // The result is ignored on purpose of the sequence, not of the outcome: a failure removes
      // the constraint while its id stays in the list, so later draws may also call the solver
      // with an id that names nothing.
      solver.setConstant(ids[random.between(0, int(ids.size()) - 1)], random.between(-60, 60));
    }
    for (std::uint32_t v = 1; v <= variables; ++v) {
      if (asking) {
        // Asks at a different priority for each variable, from about 167 for the first to 998 for
        // the sixth; the next question is about the difference to the following variable, wrapping
        // from the last to the first. Neither draws from random, or the asked run would go on with
        // other calls than the silent one.
        solver.isDetermined({{{Variable{v}, 1}}}, 1 + 997.0 * v / variables);
        solver.isDetermined({{{Variable{v}, 1}, {Variable{v % variables + 1}, -1}}}, 1);
      }
      values.push_back(solver.value(Variable{v}));
    }
  }
  return values;
}

TEST(SolverTest, TheSameCallsGiveBitIdenticalValues) {
  for (const std::uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Solver first, second, asked;
    const std::vector<double> a = replay(first, seed);
    const std::vector<double> b = replay(second, seed);
    const std::vector<double> c = replay(asked, seed, true);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Compared as bits because == treats 0.0 and -0.0 as equal and would hide a difference in
      // the path taken.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i])) << i;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(c[i])) << i;
    }
    EXPECT_EQ(first.describe(), second.describe());
    EXPECT_EQ(first.describe(), asked.describe());
  }
}

TEST(SolverTest, EqualWeakPullsSettleOnTheSameEndEveryTime) {
  for (const bool tenFirst : {true, false}) {
    // Anywhere from 10 to 20 the two errors add up to 10, so every point between the targets is
    // equally good. The solver must still pick an end, and the same one in each run. This is reset
    // for each order of the calls, so the two orders may settle on different ends.
    std::optional<double> settled;
    for (int run = 0; run < 5; ++run) {
      Solver solver;
      const Variable x = solver.addVariable("x");
      for (const double target : tenFirst ? std::vector{10.0, 20.0} : std::vector{20.0, 10.0}) {
        add(solver, minus(x, target), Relation::equal, 500);
      }
      const double value = solver.value(x);
      EXPECT_TRUE(value == 10 || value == 20) << value;  // a vertex, not somewhere between
      if (settled) {
        EXPECT_EQ(value, *settled) << "run " << run;
      }
      settled = value;
    }
  }
}

TEST(SolverTest, TellsWhatTheConstraintsFix) {
  const Variable x{1}, y{2};
  const Expression justX{{{x, 1}}}, sum{{{x, 1}, {y, 1}}};
  struct Pull {
    Expression expression;
    Relation relation;
    double priority, strength;
  };
  struct Case {
    std::string name;
    std::vector<Pull> pulls;
    Expression asked;
    double above;
    bool determined;
  };
  // With both shares at least 0 and their sum fixed at 100, the sum has one value while either
  // share can lie anywhere from 0 to 100.
  const std::vector<Pull> split{{minus(x, 0), Relation::greaterThanOrEqual, kRequired, 1},
                                {minus(y, 0), Relation::greaterThanOrEqual, kRequired, 1},
                                {{{{x, 1}, {y, 1}}, -100}, Relation::equal, kRequired, 1}};
  std::vector<Pull> splitAndPin = split;
  splitAndPin.push_back({minus(x, 30), Relation::equal, 500, 1});
  std::vector<Pull> splitInOrder = split;
  // With x + y = 100 the error at 0.5 is 2 x + y = 100 + x, least at x = 0. So the strengths fix x
  // when 0.5 counts; asked from priority 1 upwards the two pulls count for nothing and x is free
  // again.
  splitInOrder.push_back({minus(x, 0), Relation::equal, 0.5, 2});
  splitInOrder.push_back({minus(y, 0), Relation::equal, 0.5, 1});
  // A value can be fixed without an equality: x >= 10 at 750 and x <= 10 at 250 leave only 10, but
  // asked from 300 the upper side drops out and x may grow. Likewise x >= 0, y >= 0 and x + y <= 0
  // leave only 0. The pull at 500 fixes its share when asked from 1 and not when asked from 600.
  const Case cases[] = {
      {"in no constraint", {}, justX, 1, false},
      {"pinned", {{minus(x, 10), Relation::equal, kRequired, 1}}, justX, 1, true},
      {"a share of a split", split, justX, 1, false},
      {"the whole of a split", split, sum, 1, true},
      {"a share pinned at 500", splitAndPin, justX, 1, true},
      {"a share pinned below what counts", splitAndPin, justX, 600, false},
      {"shares in order of strength", splitInOrder, justX, 0.5, true},
      {"shares in order of strength, the order left out", splitInOrder, justX, 1, false},
      {"held between two levels",
       {{minus(x, 10), Relation::greaterThanOrEqual, 750, 1},
        {minus(x, 10), Relation::lessThanOrEqual, 250, 1}},
       justX,
       1,
       true},
      {"held from one side only",
       {{minus(x, 10), Relation::greaterThanOrEqual, 750, 1},
        {minus(x, 10), Relation::lessThanOrEqual, 250, 1}},
       justX,
       300,
       false},
      {"squeezed to 0 by bounds alone",
       {{minus(x, 0), Relation::greaterThanOrEqual, kRequired, 1},
        {minus(y, 0), Relation::greaterThanOrEqual, kRequired, 1},
        {{{{x, 1}, {y, 1}}}, Relation::lessThanOrEqual, kRequired, 1}},
       justX,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Solver solver;
    solver.addVariable("x");
    solver.addVariable("y");
    for (const Pull& pull : c.pulls) {
      ASSERT_TRUE(solver.addConstraint(pull.expression, pull.relation, pull.priority, pull.strength)
                      .added());
    }
    const std::string before = solver.describe();
    EXPECT_EQ(solver.isDetermined(c.asked, c.above), c.determined);
    EXPECT_EQ(solver.describe(), before);
    // The quick answer is never wrong, only sometimes unsure.
    if (c.asked.terms.size() == 1 && solver.isSurelyDetermined(x, c.above)) {
      EXPECT_TRUE(c.determined);
    }
  }
  // The quick answer holds while the shape does: constants may change under it.
  Solver solver;
  const Variable w = solver.addVariable("w");
  EXPECT_FALSE(solver.isSurelyDetermined(w, 1));
  const ConstraintId pin = add(solver, minus(w, 10), Relation::equal, kRequired);
  add(solver, minus(w, 0), Relation::greaterThanOrEqual, 250);
  EXPECT_TRUE(solver.isSurelyDetermined(w, 1));
  const std::uint64_t shape = solver.shape();
  ASSERT_TRUE(solver.setConstant(pin, -20));
  // w moves from 10 to 20 and stays above its bound at 0 throughout, so the change alters
  // constants only. Removing the pin afterwards does change the rows, and the shape has to move
  // on.
  EXPECT_EQ(solver.shape(), shape);
  EXPECT_TRUE(solver.isSurelyDetermined(w, 1));
  ASSERT_TRUE(solver.removeConstraint(pin));
  EXPECT_NE(solver.shape(), shape);
  EXPECT_FALSE(solver.isSurelyDetermined(w, 1));
}

// ---- cost, counted

struct Frame {
  Variable x, y, w, h;
};

Frame addFrame(Solver& solver) {
  // The braces are evaluated from left to right, so the four ids of a frame are consecutive and
  // frames made one after the other fill the ids without gaps. The test that reads every variable
  // of a stack by number depends on this.
  return {solver.addVariable("x"), solver.addVariable("y"), solver.addVariable("w"),
          solver.addVariable("h")};
}

// What the cost tests read after building: the row count and the work are taken once the last
// constraint is in, and childX holds one constraint of each child so that a single one can be
// changed later.
struct Groups {
  std::size_t rows = 0;
  Solver::Work work;
  std::vector<ConstraintId> childX;
};

// `count` children, each with four required constraints against one shared parent (or pinned on
// their own), plus weighted preferences that the required ones override.
Groups buildGroups(Solver& solver, int count, bool shareParent, bool parentLast, bool preferences) {
  Groups groups;
  const Frame parent = addFrame(solver);
  const auto pinParent = [&] {
    add(solver, minus(parent.x, 0), Relation::equal, kRequired);
    add(solver, minus(parent.y, 0), Relation::equal, kRequired);
    add(solver, minus(parent.w, 400), Relation::equal, kRequired);
    add(solver, minus(parent.h, 800), Relation::equal, kRequired);
  };
  // Pinning the parent after the children fixes variables that their constraints already read,
  // while pinning it first lets each child join a parent that is settled. The cost has to stay
  // proportional either way.
  if (shareParent && !parentLast) pinParent();
  for (int i = 0; i < count; ++i) {
    const Frame child = addFrame(solver);
    if (shareParent) {
      groups.childX.push_back(
          add(solver, difference(child.x, parent.x, 8), Relation::equal, kRequired));
      add(solver, difference(child.y, parent.y, 10.0 * i), Relation::equal, kRequired);
      // child.w = parent.w - 16 = 400 - 16 = 384, the width pinned directly in the other branch.
      // The positions and the least height agree as well, so both variants describe the same
      // result and differ only in how it is tied together.
      add(solver, {{{child.w, 1}, {parent.w, -1}}, 16}, Relation::equal, kRequired);
      add(solver, {{{child.h, 1}}, -10}, Relation::greaterThanOrEqual, kRequired);
    } else {
      groups.childX.push_back(add(solver, minus(child.x, 8), Relation::equal, kRequired));
      add(solver, minus(child.y, 10.0 * i), Relation::equal, kRequired);
      add(solver, minus(child.w, 384), Relation::equal, kRequired);
      add(solver, minus(child.h, 10), Relation::greaterThanOrEqual, kRequired);
    }
    // The height of 24 can hold, since it lies above the required least height of 10. The width
    // cannot: it is required to be 384, so the preference of at most 100 keeps an error of 284 and
    // its row has to carry that error.
    if (preferences) {
      add(solver, minus(child.h, 24), Relation::equal, 250);
      add(solver, minus(child.w, 100), Relation::lessThanOrEqual, 500);
    }
  }
  if (shareParent && parentLast) pinParent();
  groups.rows = solver.rowCount();
  groups.work = solver.work();
  return groups;
}

TEST(SolverTest, IndependentGroupsCostWorkInProportionToTheirNumber) {
  struct Case {
    std::string name;
    bool shareParent, parentLast, preferences;
  };
  const Case cases[] = {
      {"pinned on their own", false, false, false},
      {"against a pinned parent", true, false, false},
      {"against a parent pinned last", true, true, false},
      {"against a parent, with weighted preferences", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t writes[2], pivots[2];
    const int counts[2] = {100, 1000};
    for (int i = 0; i < 2; ++i) {
      Solver solver;
      const Groups groups =
          buildGroups(solver, counts[i], c.shareParent, c.parentLast, c.preferences);
      const std::size_t parentRows = c.shareParent ? 4 : 0;
      const std::size_t preferenceRows = c.preferences ? 2 : 0;
      // One row is expected for each constraint: four a child, two more with preferences, and four
      // for a shared parent.
      EXPECT_EQ(groups.rows, (4 + preferenceRows) * counts[i] + parentRows);
      writes[i] = groups.work.cellWrites;
      pivots[i] = groups.work.pivots;
    }
    // The product is taken before the division, so this allows 10.5 times the work for ten times
    // the groups. Work that grew with the square of the count would come to about 100 times and
    // fail clearly.
    EXPECT_LE(writes[1], writes[0] * 105 / 10);
    // The extra 1 keeps the limit meaningful when the small run hardly pivots: at 0 pivots, the
    // large run may still have one.
    EXPECT_LE(pivots[1], pivots[0] * 105 / 10 + 1);
  }
}

TEST(SolverTest, ChangingOneChildTouchesOnlyItsRows) {
  for (const int count : {100, 2000}) {
    Solver solver;
    const Groups groups = buildGroups(solver, count, true, false, true);
    const ConstraintId x = groups.childX[std::size_t(count) / 2];
    const std::uint64_t before = solver.work().cellWrites;
    EXPECT_TRUE(solver.setConstant(x, -20));
    EXPECT_TRUE(solver.removeConstraint(x));
    // The same limit serves 100 and 2000 children, which is the point: a write for each sibling,
    // or for each child of the shared parent, would break it at once.
    EXPECT_LE(solver.work().cellWrites - before, 16u) << count << " groups";
  }
}

// A column of views, each one's top at the bottom of the one before, their heights fixed: every
// top depends on each link above it, which must not make its row (or the work) grow with the
// chain.
struct Chain {
  std::vector<Variable> top, height;
  ConstraintId head;
  // links[i] ties top i + 1 to top and height i, so there is one link fewer than there are views,
  // while heights has one entry for each view.
  std::vector<ConstraintId> links, heights;
  // Where each top should be: the head's offset plus the heights above.
  std::vector<double> expected;
};

Chain buildChain(Solver& solver, int count, double headOffset = 10) {
  Chain chain;
  for (int i = 0; i < count; ++i) {
    chain.top.push_back(solver.addVariable("top"));
    chain.height.push_back(solver.addVariable("height"));
  }
  chain.head = add(solver, minus(chain.top[0], headOffset), Relation::equal, kRequired);
  double y = headOffset;
  for (int i = 0; i < count; ++i) {
    // Heights repeat as 1, 2, 3, so with the head at 10 the tops are 10, 11, 13, 16, 17 and so on.
    // They are whole numbers, whose sums a double holds exactly at this size, and expectChainAt
    // may therefore compare without a tolerance.
    const double height = 1 + i % 3;
    chain.heights.push_back(
        add(solver, minus(chain.height[i], height), Relation::equal, kRequired));
    chain.expected.push_back(y);
    y += height;
    if (i + 1 < count) {
      chain.links.push_back(
          add(solver, {{{chain.top[i + 1], 1}, {chain.top[i], -1}, {chain.height[i], -1}}},
              Relation::equal, kRequired));
    }
  }
  return chain;
}

// Tops from index from onwards are expected to have moved by shift and those before it not at all.
// A failed ASSERT_EQ returns from this helper only, so the calling test runs on after it.
void expectChainAt(const Solver& solver, const Chain& chain, double shift, std::size_t from = 0) {
  for (std::size_t i = 0; i < chain.top.size(); ++i) {
    const double expected = chain.expected[i] + (i >= from ? shift : 0);
    ASSERT_EQ(solver.value(chain.top[i]), expected) << "top " << i;
  }
}

TEST(SolverTest, AChainCostsWorkInProportionToItsLength) {
  const int counts[2] = {200, 2000};
  std::uint64_t writes[2] = {}, teardown[2] = {};
  for (int i = 0; i < 2; ++i) {
    Solver solver;
    const Chain chain = buildChain(solver, counts[i]);
    expectChainAt(solver, chain, 0);
    writes[i] = solver.work().cellWrites;
    // Taken apart from the head, each link leaves the rest of the chain hanging from the next.
    ASSERT_TRUE(solver.removeConstraint(chain.head));
    // Each round takes height j and then link j, which leaves top j + 1 as the free head of what
    // remains. The last view has no link below it, so its height is removed after the loop.
    for (std::size_t j = 0; j < chain.links.size(); ++j) {
      ASSERT_TRUE(solver.removeConstraint(chain.heights[j]));
      ASSERT_TRUE(solver.removeConstraint(chain.links[j]));
    }
    ASSERT_TRUE(solver.removeConstraint(chain.heights.back()));
    EXPECT_EQ(solver.rowCount(), 0u);
    // writes was read before the first removal, so the difference counts the teardown alone.
    teardown[i] = solver.work().cellWrites - writes[i];
  }
  EXPECT_LE(writes[1], writes[0] * 105 / 10);
  EXPECT_LE(teardown[1], teardown[0] * 105 / 10);
}

TEST(SolverTest, AChainFollowsChangesAnywhereAlongIt) {
  Solver solver;
  const int count = 500;
  const Chain chain = buildChain(solver, count);
  // The head moves every view.
  ASSERT_TRUE(solver.setConstant(chain.head, -50));
  // The head goes from 10 to 50, which shifts each top by 40.
  expectChainAt(solver, chain, 40);
  ASSERT_TRUE(solver.setConstant(chain.head, -10));
  // A link in the middle moves the views below it; taken out and put back, it holds again.
  const std::size_t middle = count / 2;
  // The link's constant goes from 0 to -7, so the top below it becomes the top plus the height
  // above it plus 7. The shift therefore starts at middle + 1 and the middle view itself stays
  // where it was.
  ASSERT_TRUE(solver.setConstant(chain.links[middle], -7));
  expectChainAt(solver, chain, 7, middle + 1);
  ASSERT_TRUE(solver.removeConstraint(chain.links[middle]));
  add(solver, {{{chain.top[middle + 1], 1}, {chain.top[middle], -1}, {chain.height[middle], -1}}},
      Relation::equal, kRequired);
  expectChainAt(solver, chain, 0);
  // A bound on the last view is kept by moving the head, and names the head when broken.
  const ConstraintId floor = add(solver, minus(chain.top.back(), chain.expected.back() + 3),
                                 Relation::greaterThanOrEqual, 500);
  // Nothing moves yet: the floor asks for 3 more than the last top has, and at 500 it loses to the
  // required head. When the head is removed further down, the chain is free to slide as a whole
  // and the floor lifts it by 3.
  expectChainAt(solver, chain, 0);
  const Solver::AddResult clash = solver.addConstraint(
      minus(chain.top.back(), chain.expected.back() + 1), Relation::equal, kRequired);
  EXPECT_FALSE(clash.added());
  // The last top follows from the links and heights above it as well, so the head is not the only
  // constraint in the clash; the test asks just that it is among those named.
  EXPECT_NE(std::find(clash.conflicts.begin(), clash.conflicts.end(), chain.head),
            clash.conflicts.end());
  ASSERT_TRUE(solver.removeConstraint(chain.head));
  expectChainAt(solver, chain, 3);
  ASSERT_TRUE(solver.removeConstraint(floor));
}

// A vertical stack as the layout engine builds one: the views against the stack and each other
// first (the first at the stack's top, the last at its bottom, each top below the one above, each
// side at the stack's sides), then the stack placed, then each view's content size: its height
// and width kept at least at its content at 750 and at most at 250. Each top is defined by the one
// above; the views' errors must not be copied into every row below them.
struct Stack {
  Frame stack;
  std::vector<Frame> views;
  std::vector<double> heights;
  // Kept in three groups so that a test can take the stack apart group by group. content holds
  // four ids for each view, at least and at most for w and then the same for h; arrangement holds
  // the stack's top and bottom first, then the links, then the sides.
  std::vector<ConstraintId> arrangement, placement, content;
};

Stack buildStack(Solver& solver, int count = 60) {
  Stack s;
  s.stack = addFrame(solver);
  for (int i = 0; i < count; ++i) {
    s.views.push_back(addFrame(solver));
    s.heights.push_back(17 + i % 3);
  }
  const Frame& first = s.views.front();
  const Frame& last = s.views.back();
  const auto arrange = [&](const Expression& e) {
    s.arrangement.push_back(add(solver, e, Relation::equal, kRequired));
  };
  arrange(difference(first.y, s.stack.y, 0));
  // Nothing places the stack's own height, so it follows from this equation and the content. Three
  // views of 17, 18 and 19 with two gaps of 8 give 70.
  arrange({{{last.y, 1}, {last.h, 1}, {s.stack.y, -1}, {s.stack.h, -1}}});
  for (int i = 1; i < count; ++i) {
    const Frame& above = s.views[i - 1];
    arrange({{{s.views[i].y, 1}, {above.y, -1}, {above.h, -1}}, -8});
  }
  for (const Frame& view : s.views) {
    arrange(difference(view.x, s.stack.x, 0));
    arrange({{{view.x, 1}, {view.w, 1}, {s.stack.x, -1}, {s.stack.w, -1}}});
  }
  for (const auto& [variable, value] :
       {std::pair{s.stack.x, 16.0}, {s.stack.y, 75.0}, {s.stack.w, 361.0}}) {
    s.placement.push_back(add(solver, minus(variable, value), Relation::equal, kRequired));
  }
  for (int i = 0; i < count; ++i) {
    const Frame& view = s.views[i];
    // For h both bounds can hold, so each view gets its content height exactly. For w the required
    // sides win: the views are stretched to 361, which meets the bound at 750 and leaves the one
    // at 250 with an error of 241.
    for (const auto& [variable, size] : {std::pair{view.w, 120.0}, {view.h, s.heights[i]}}) {
      s.content.push_back(add(solver, minus(variable, size), Relation::greaterThanOrEqual, 750));
      s.content.push_back(add(solver, minus(variable, size), Relation::lessThanOrEqual, 250));
    }
  }
  return s;
}

// Asking leaves the tableau as it was, down to the last bit of every later result.
TEST(SolverTest, AskingWhatIsFixedChangesNothingLater) {
  Random draw(11);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const int variables = draw.between(2, 4);
    const std::vector<Draft> drafts = randomSystem(draw, variables);
    Solver asked, never;
    for (Solver* solver : {&asked, &never}) {
      for (int v = 0; v < variables; ++v) solver->addVariable("v");
    }
    std::vector<ConstraintId> ids;
    for (const Draft& draft : drafts) {
      const Solver::AddResult result =
          never.addConstraint(draft.expression, draft.relation, draft.priority);
      asked.addConstraint(draft.expression, draft.relation, draft.priority);
      // The ids returned by never are used for both solvers below. That works because both receive
      // the same additions in the same order, the refused ones included.
      if (result.added()) ids.push_back(result.constraint);
      const std::uint64_t shape = asked.shape();
      for (std::uint32_t v = 1; v <= std::uint32_t(variables); ++v) {
        asked.isDetermined({{{Variable{v}, 1}}}, 1 + draw.between(0, 998));
      }
      EXPECT_EQ(asked.shape(), shape);  // answers taken at that shape still hold
    }
    ASSERT_EQ(asked.describe(), never.describe());
    const std::size_t changed = draw.between(0, int(ids.size()) - 1);
    const double constant = draw.between(-60, 60);
    // Both must also agree on whether the change succeeds, since a failing one removes the
    // constraint and would explain a difference in the values.
    EXPECT_EQ(asked.setConstant(ids[changed], constant), never.setConstant(ids[changed], constant));
    for (std::uint32_t v = 1; v <= std::uint32_t(variables); ++v) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(asked.value(Variable{v})),
                std::bit_cast<std::uint64_t>(never.value(Variable{v})));
    }
  }
  // A stack's views (rows naming definitions, with weighted content sizes), asked about here and
  // there, then changed: every value after the change is the same bit for bit.
  Solver asked, never;
  const Stack built = buildStack(asked);
  buildStack(never);
  // Starts past the first view, whose top is tied to the stack's and stays fixed at any priority
  // asked here; a later view has others above it whose growth can move it.
  for (std::size_t i = 3; i < built.views.size(); i += 7) {
    const Frame& view = built.views[i];
    for (const Variable v : {view.x, view.y, view.w, view.h}) {
      EXPECT_TRUE(asked.isDetermined({{{v, 1}}}, 1));
    }
    // Without the 250 hugging the views above may grow.
    EXPECT_FALSE(asked.isDetermined({{{view.y, 1}}}, 300));
  }
  EXPECT_EQ(asked.describe(), never.describe());
  for (Solver* solver : {&asked, &never}) {
    // With four ids a view, content[40] is the bound at 750 on w of the view at index 10, lowered
    // from 120 to 30. arrangement[5] is the link that places the view at index 4 under the one
    // before, since two ids come ahead of the links.
    ASSERT_TRUE(solver->setConstant(built.content[40], -30));
    ASSERT_TRUE(solver->removeConstraint(built.arrangement[5]));
  }
  for (std::uint32_t v = 1; v <= std::uint32_t(4 * (built.views.size() + 1)); ++v) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(asked.value(Variable{v})),
              std::bit_cast<std::uint64_t>(never.value(Variable{v})))
        << v;
  }
}

// A row of views long enough that their rows keep naming definitions (each view's width equal to
// the one before, its left at the one before's right), with random changes: the values and quick
// answers a solver keeps across changes are those a solver asked for the first time gives, and
// the variables it says changed include every one whose value did.
TEST(SolverTest, KeptAnswersAndChangedVariablesFollowEveryChange) {
  // Ids are computed instead of stored: view i owns 3 i + 1 to 3 i + 3, up to 450. build must
  // therefore add exactly these variables, before any other, to each solver it is given.
  constexpr int kViews = 150;
  // Each view's left, width and the gap after it, which nothing fixes until a change does.
  const auto x = [](int i) { return Variable{std::uint32_t(3 * i + 1)}; };
  const auto w = [](int i) { return Variable{std::uint32_t(3 * i + 2)}; };
  const auto gap = [](int i) { return Variable{std::uint32_t(3 * i + 3)}; };
  struct Step {
    int kind;  // 0: add, 1: remove, 2: set a constant
    Draft draft;
    // Index into the ids of all additions so far. A refused addition keeps its place with an id
    // that names nothing, so an index means the same constraint in each solver that plays the
    // steps.
    std::size_t target = 0;
    double constant = 0;
  };
  const auto build = [&](Solver& solver, std::vector<ConstraintId>& ids) {
    for (int i = 0; i < 3 * kViews; ++i) solver.addVariable("v");
    ids.push_back(add(solver, minus(x(0), 0), Relation::equal, kRequired));
    ids.push_back(add(solver, minus(w(0), 20), Relation::equal, kRequired));
    for (int i = 1; i < kViews; ++i) {
      ids.push_back(add(solver, difference(w(i), w(i - 1), 0), Relation::equal, kRequired));
      ids.push_back(add(solver, {{{x(i), 1}, {x(i - 1), -1}, {w(i - 1), -1}, {gap(i - 1), -1}}},
                        Relation::equal, kRequired));
    }
  };
  // Plays a recorded list of steps on a new solver. It must make the same calls as the loop below
  // makes one by one on kept, since the two are then compared bit for bit.
  const auto replay = [&](Solver& solver, const std::vector<Step>& steps) {
    std::vector<ConstraintId> ids;
    build(solver, ids);
    for (const Step& step : steps) {
      if (step.kind == 0) {
        ids.push_back(
            solver.addConstraint(step.draft.expression, step.draft.relation, step.draft.priority)
                .constraint);
      } else if (step.kind == 1) {
        solver.removeConstraint(ids[step.target]);
      } else {
        solver.setConstant(ids[step.target], step.constant);
      }
    }
    return ids;
  };
  Random random(7);
  Solver kept;
  std::vector<Step> steps;
  std::vector<ConstraintId> ids = replay(kept, steps);
  // Empties the list that building filled, so that each later call reports the changes of one
  // round only.
  kept.takeChangedVariables();
  std::vector<double> before(3 * kViews + 1);
  for (std::uint32_t v = 1; v <= 3 * kViews; ++v) before[v] = kept.value(Variable{v});
  // At 0.25 every constraint of this test counts, at 250 the weaker ones drop out, and at 1000
  // only the required ones are left.
  const double levels[] = {0.25, 250, 1000};
  int moved = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Step step;
    step.kind = random.between(0, 2);
    step.target = std::size_t(random.between(0, int(ids.size()) - 1));
    step.constant = random.between(-40, 40);
    if (step.kind == 0) {
      step.draft = randomDraft(random, 3 * kViews);
      if (random.between(0, 1) == 0) {
        // A gap tied to a width or left far along: solved for the gap, which the lefts after it
        // keep reading as a definition; a fixed width can fix the views after the gap.
        const int from = random.between(kViews / 2, kViews - 1);
        // Sets the gap to half of a far width or left, less the constant: with a width of 20 and a
        // constant of 3 the gap becomes 7, and the lefts of the views after it move along.
        step.draft.expression = {
            {{gap(random.between(0, 3)), 1}, {random.between(0, 1) == 0 ? w(from) : x(from), -0.5}},
            double(random.between(-5, 5))};
      }
      step.draft.priority = random.between(0, 2) == 0 ? kRequired : random.between(1, 999);
      ids.push_back(
          kept.addConstraint(step.draft.expression, step.draft.relation, step.draft.priority)
              .constraint);
    } else if (step.kind == 1) {
      kept.removeConstraint(ids[step.target]);
    } else {
      kept.setConstant(ids[step.target], step.constant);
    }
    steps.push_back(step);
    std::vector<bool> listed(3 * kViews + 1);
    for (const Variable v : kept.takeChangedVariables()) {
      ASSERT_TRUE(v.id >= 1 && v.id <= 3 * kViews) << v.id;
      ASSERT_FALSE(listed[v.id]) << "listed twice: " << v.id;
      listed[v.id] = true;
    }
    // This solver has not been asked anything before, so it has no earlier answers to reuse. A
    // difference from kept then points at an answer kept past the change that should have ended
    // it.
    Solver fresh;
    replay(fresh, steps);
    for (std::uint32_t v = 1; v <= 3 * kViews; ++v) {
      const double value = kept.value(Variable{v});
      // Checked in one direction only: a variable whose bits changed must be listed, while a
      // listed one may have kept its value.
      if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(before[v])) {
        ++moved;
        EXPECT_TRUE(listed[v]) << "variable " << v << " moved unlisted";
      }
      before[v] = value;
      // The value kept since an earlier change is the one read afresh, to the last bit.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(value),
                std::bit_cast<std::uint64_t>(fresh.value(Variable{v})))
          << "variable " << v;
      const double above = levels[random.between(0, 2)];
      ASSERT_EQ(kept.isSurelyDetermined(Variable{v}, above),
                fresh.isSurelyDetermined(Variable{v}, above))
          << "variable " << v << " at " << above;
    }
  }
  EXPECT_GT(moved, 100);  // the changes reached far along the row, or this proves little
  // A free variable another row reads, then tied to a width far down the row: it becomes a
  // definition that row keeps naming, and what was free is fixed.
  {
    Solver solver;
    std::vector<ConstraintId> unused;
    build(solver, unused);
    const Variable left = solver.addVariable("left"), free = solver.addVariable("free");
    add(solver, difference(left, free, 1), Relation::equal, kRequired);
    EXPECT_FALSE(solver.isSurelyDetermined(left, kRequired));
    // left = free + 1 and nothing holds free, so free reads 0 and left reads 1. Tied to the last
    // width, which equals the first one's 20, free becomes 20 and left 21.
    EXPECT_EQ(solver.value(left), 1);
    solver.takeChangedVariables();
    add(solver, difference(free, w(kViews - 1), 0), Relation::equal, kRequired);
    EXPECT_TRUE(solver.isSurelyDetermined(left, kRequired));
    EXPECT_EQ(solver.value(left), 21);
    const std::vector<Variable> changed = solver.takeChangedVariables();
    EXPECT_NE(std::find(changed.begin(), changed.end(), left), changed.end());
  }
  // Small systems of many priorities, where pivots move what the objective asks of symbols in
  // rows they leave as they are: asked after each addition, against a solver asked only then.
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("small system " + std::to_string(trial));
    const int variables = random.between(2, 4);
    const std::vector<Draft> drafts = randomSystem(random, variables);
    Solver asked;
    for (int v = 0; v < variables; ++v) asked.addVariable("v");
    for (std::size_t added = 0; added < drafts.size(); ++added) {
      asked.addConstraint(drafts[added].expression, drafts[added].relation, drafts[added].priority);
      // A new solver for each prefix of the drafts, so that the answers compared are the first it
      // gives. Rebuilding every time is affordable because a system has at most ten drafts.
      Solver once;
      for (int v = 0; v < variables; ++v) once.addVariable("v");
      for (std::size_t i = 0; i <= added; ++i) {
        once.addConstraint(drafts[i].expression, drafts[i].relation, drafts[i].priority);
      }
      for (std::uint32_t v = 1; v <= std::uint32_t(variables); ++v) {
        const double above = random.between(1, 1000);
        ASSERT_EQ(asked.isSurelyDetermined(Variable{v}, above),
                  once.isSurelyDetermined(Variable{v}, above))
            << "variable " << v << " at " << above << "\n"
            << asked.describe();
      }
    }
  }
  // What a question tries is taken back and is no change.
  for (std::uint32_t v = 1; v <= 3 * kViews; v += 5) kept.isDetermined({{{Variable{v}, 1}}}, 1);
  // The last round emptied the list and nothing but questions followed, so an entry here could
  // only come from a trial that was not fully taken back.
  EXPECT_TRUE(kept.takeChangedVariables().empty());
}

// Asking in turn whether each view's size is fixed while rules are added between the questions,
// as a layout does for views whose sizes nothing fixes: the answers kept for the rows no rule
// changed stay, so the questions cost in proportion to the views, not to the views times the
// definitions each reads.
TEST(SolverTest, QuickQuestionsBetweenAdditionsCostInProportionToTheViews) {
  const int counts[2] = {300, 3000};
  std::uint64_t worked[2] = {};
  for (int run = 0; run < 2; ++run) {
    const int count = counts[run];
    Solver solver;
    std::vector<Variable> width, height;
    for (int i = 0; i < count; ++i) {
      width.push_back(solver.addVariable("w"));
      height.push_back(solver.addVariable("h"));
      // The first width is pinned at 50 and each later one equals the width before it, so whether
      // the last is fixed depends on the whole run above it.
      add(solver, i == 0 ? minus(width[0], 50) : difference(width[i], width[i - 1], 0),
          Relation::equal, kRequired);
    }
    const std::uint64_t before = solver.work().answersWorkedOut;
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(solver.isSurelyDetermined(width[i], 0.25));
      ASSERT_FALSE(solver.isSurelyDetermined(height[i], 0.25));
      // Adds a constraint between two questions without touching the widths. If that dropped the
      // answers kept for them, question i would have to work through the i widths above it again,
      // and ten times the views would cost about 100 times the work.
      add(solver, minus(height[i], 0), Relation::greaterThanOrEqual, 0.25);
    }
    worked[run] = solver.work().answersWorkedOut - before;
  }
  EXPECT_LE(worked[1], worked[0] * 105 / 10);
}

TEST(SolverTest, AStackOfSizedViewsCostsWorkInProportionToItsLength) {
  const int counts[2] = {200, 2000};
  // Taken apart with its content sizes first (as views that go away take theirs), or with its
  // arrangement first (as a stack rebuilding it does).
  for (const bool contentFirst : {true, false}) {
    SCOPED_TRACE(contentFirst ? "content first" : "arrangement first");
    std::uint64_t writes[2] = {}, pivots[2] = {}, teardown[2] = {};
    for (int i = 0; i < 2; ++i) {
      Solver solver;
      const Stack s = buildStack(solver, counts[i]);
      writes[i] = solver.work().cellWrites;
      pivots[i] = solver.work().pivots;
      // Tops run 75, 100, 126, 153 and so on: each is the one before plus its height (17, 18, 19,
      // repeating) and a gap of 8. All are whole numbers, so they are compared exactly.
      double y = 75;
      for (int j = 0; j < counts[i]; ++j) {
        ASSERT_EQ(solver.value(s.views[j].y), y) << j;
        ASSERT_EQ(solver.value(s.views[j].h), s.heights[j]) << j;
        ASSERT_EQ(solver.value(s.views[j].w), 361) << j;
        y += s.heights[j] + 8;
      }
      // After the loop y stands one gap past the bottom of the last view, so 8 comes off for that
      // gap and 75 for the stack's top.
      EXPECT_EQ(solver.value(s.stack.h), y - 8 - 75);
      for (const auto* group : contentFirst
                                   ? std::vector{&s.content, &s.arrangement, &s.placement}
                                   : std::vector{&s.arrangement, &s.content, &s.placement}) {
        for (const ConstraintId id : *group) ASSERT_TRUE(solver.removeConstraint(id));
      }
      // Checked for both orders of removal: a row still standing would mean that some constraint
      // left a symbol behind.
      EXPECT_EQ(solver.rowCount(), 0u);
      teardown[i] = solver.work().cellWrites - writes[i];
    }
    EXPECT_LE(writes[1], writes[0] * 105 / 10);
    EXPECT_LE(pivots[1], pivots[0] * 105 / 10 + 1);
    EXPECT_LE(teardown[1], teardown[0] * 105 / 10);
  }
}

TEST(SolverTest, DescribeNamesVariablesAndShowsTheTableau) {
  Solver solver;
  const Variable width = solver.addVariable("width");
  const Variable unnamed = solver.addVariable("");
  add(solver, minus(width, 120), Relation::equal, kRequired);
  add(solver, difference(unnamed, width, 0), Relation::greaterThanOrEqual, kRequired);
  // The checks below look for pieces of the text, so other lines may be added around them, but the
  // wording and spacing of these pieces are fixed here. The constraint's terms are listed with
  // width first although the expression was given the other way round.
  const std::string text = solver.describe();
  EXPECT_NE(text.find("width = 120"), std::string::npos) << text;
  EXPECT_NE(text.find("v2 = 120"), std::string::npos) << text;
  EXPECT_NE(text.find("constraint 2: 0 - 1 width + 1 v2 >= 0 @1000"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform::uikit::solver
