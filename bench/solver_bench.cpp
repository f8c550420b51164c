// The layout constraint solver's cost: building many views against one parent, a stack of views
// held at their content sizes, and views pulled by competing priorities; and changing one constant
// in a built system, which must cost the rows it touches, not the system.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/solver/Solver.h"

namespace {

using platform::uikit::solver::ConstraintId;
using platform::uikit::solver::Expression;
using platform::uikit::solver::kRequiredPriority;
using platform::uikit::solver::Relation;
using platform::uikit::solver::Solver;
using platform::uikit::solver::Variable;

struct Frame {
  Variable x, y, w, h;
};

struct Layout {
  Frame parent;
  std::vector<Frame> children;
  std::vector<ConstraintId> childX;  // child.x == parent.x + 8
  ConstraintId parentX;              // parent.x == 0
};

Frame addFrame(Solver& solver, const std::string& name) {
  return {solver.addVariable(name + ".x"), solver.addVariable(name + ".y"),
          solver.addVariable(name + ".w"), solver.addVariable(name + ".h")};
}

ConstraintId require(Solver& solver, const Expression& e) {
  return solver.addConstraint(e, Relation::equal, kRequiredPriority).constraint;
}

// A pinned parent and `groups` children, each pinned by four required constraints against it: a
// column of rows inside the parent's width.
Layout build(Solver& solver, int groups) {
  Layout layout;
  layout.parent = addFrame(solver, "parent");
  const Frame& p = layout.parent;
  layout.parentX = require(solver, {{{p.x, 1}}, 0});
  require(solver, {{{p.y, 1}}, 0});
  require(solver, {{{p.w, 1}}, -400});
  require(solver, {{{p.h, 1}}, -800});
  layout.children.reserve(groups);
  layout.childX.reserve(groups);
  for (int i = 0; i < groups; ++i) {
    const Frame c = addFrame(solver, "child" + std::to_string(i));
    layout.childX.push_back(require(solver, {{{c.x, 1}, {p.x, -1}}, -8}));
    require(solver, {{{c.y, 1}, {p.y, -1}}, -44.0 * i});
    require(solver, {{{c.w, 1}, {p.w, -1}}, 16});
    require(solver, {{{c.h, 1}, {p.h, -0.05}}, 0});
    layout.children.push_back(c);
  }
  return layout;
}

double sumOfValues(const Solver& solver, const Layout& layout) {
  double sum = 0;
  for (const Frame& c : layout.children) {
    sum += solver.value(c.x) + solver.value(c.y) + solver.value(c.w) + solver.value(c.h);
  }
  return sum;
}

// The solver's own work: freed memory stays in the process (see kFreedMemoryStays), so every size
// reuses the heap of the iteration before.
void BM_SolveIndependentGroups(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Solver solver;
    const Layout layout = build(solver, groups);
    benchmark::DoNotOptimize(sumOfValues(solver, layout));
  }
  state.SetComplexityN(groups);
  state.counters["constraints"] = 4.0 * groups + 4;
}
BENCHMARK(BM_SolveIndependentGroups)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same build on memory the kernel hands out anew, as a process's first layout gets it: every
// page is faulted in (about 500 bytes a constraint), which on a virtual machine can cost more than
// the solving.
void BM_SolveIndependentGroupsOnFreshMemory(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
    Solver solver;
    const Layout layout = build(solver, groups);
    benchmark::DoNotOptimize(sumOfValues(solver, layout));
  }
  state.SetComplexityN(groups);
}
BENCHMARK(BM_SolveIndependentGroupsOnFreshMemory)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One child's x moves back and forth: one row touched.
void BM_ChangeOneConstant(benchmark::State& state) {
  Solver solver;
  const Layout layout = build(solver, 10000);
  const ConstraintId changed = layout.childX[5000];
  const Variable x = layout.children[5000].x;
  double offset = 8;
  for (auto _ : state) {
    offset = offset == 8 ? 12 : 8;
    solver.setConstant(changed, -offset);
    benchmark::DoNotOptimize(solver.value(x));
  }
}
BENCHMARK(BM_ChangeOneConstant)->Unit(benchmark::kMicrosecond);

// For contrast: moving the parent moves every child, so it touches all 10000 children's x rows.
void BM_ChangeTheParentsConstant(benchmark::State& state) {
  Solver solver;
  const Layout layout = build(solver, 10000);
  double offset = 0;
  for (auto _ : state) {
    offset = offset == 0 ? 5 : 0;
    solver.setConstant(layout.parentX, -offset);
    benchmark::DoNotOptimize(solver.value(layout.children[5000].x));
  }
}
BENCHMARK(BM_ChangeTheParentsConstant)->Unit(benchmark::kMicrosecond);

// A vertical stack of `count` views as the layout engine builds one (the arrangement, the stack
// placed, then each view's content size: at least its content at 750, at most at 250): two
// priorities whose errors sit in the objective together.
struct Stack {
  Frame stack;
  std::vector<Frame> views;
  std::vector<ConstraintId> contentHeights;  // each view's height >= its content @750
};

Stack buildStack(Solver& solver, int count) {
  Stack s;
  s.stack = addFrame(solver, "stack");
  for (int i = 0; i < count; ++i) s.views.push_back(addFrame(solver, "view" + std::to_string(i)));
  const Frame& st = s.stack;
  require(solver, {{{s.views.front().y, 1}, {st.y, -1}}, 0});
  require(solver, {{{s.views.back().y, 1}, {s.views.back().h, 1}, {st.y, -1}, {st.h, -1}}, 0});
  for (int i = 1; i < count; ++i) {
    const Frame& above = s.views[i - 1];
    require(solver, {{{s.views[i].y, 1}, {above.y, -1}, {above.h, -1}}, -8});
  }
  for (const Frame& view : s.views) {
    require(solver, {{{view.x, 1}, {st.x, -1}}, 0});
    require(solver, {{{view.x, 1}, {view.w, 1}, {st.x, -1}, {st.w, -1}}, 0});
  }
  require(solver, {{{st.x, 1}}, -16});
  require(solver, {{{st.y, 1}}, -75});
  require(solver, {{{st.w, 1}}, -361});
  for (int i = 0; i < count; ++i) {
    const Frame& view = s.views[i];
    const double height = 17 + i % 3;
    for (const auto& [variable, size] : {std::pair{view.w, 120.0}, {view.h, height}}) {
      const ConstraintId at =
          solver.addConstraint({{{variable, 1}}, -size}, Relation::greaterThanOrEqual, 750)
              .constraint;
      if (variable == view.h) s.contentHeights.push_back(at);
      solver.addConstraint({{{variable, 1}}, -size}, Relation::lessThanOrEqual, 250);
    }
  }
  return s;
}

void BM_SolveStackOfSizedViews(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Solver solver;
    const Stack stack = buildStack(solver, count);
    benchmark::DoNotOptimize(solver.value(stack.stack.h));
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_SolveStackOfSizedViews)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One view's content height in the middle of a 2000-view stack grows and shrinks: the views below
// it move.
void BM_ChangeOneContentSizeInAStack(benchmark::State& state) {
  Solver solver;
  const Stack stack = buildStack(solver, 2000);
  const ConstraintId changed = stack.contentHeights[1000];
  double height = 18;
  for (auto _ : state) {
    height = height == 18 ? 30 : 18;
    solver.setConstant(changed, -height);
    benchmark::DoNotOptimize(solver.value(stack.stack.h));
  }
}
BENCHMARK(BM_ChangeOneContentSizeInAStack)->Unit(benchmark::kMicrosecond);

// `groups` children of one parent, each pulled by weighted constraints of five priorities that
// cannot all hold (a preferred width, a share of the parent's width, bounds and a pin), so the
// solution is settled by weighing the priorities against each other in every group.
void BM_SolveCompetingPriorities(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Solver solver;
    const Frame p = addFrame(solver, "parent");
    require(solver, {{{p.x, 1}}, 0});
    require(solver, {{{p.w, 1}}, -400});
    std::vector<Variable> widths;
    for (int i = 0; i < groups; ++i) {
      const Frame c = addFrame(solver, "child" + std::to_string(i));
      require(solver, {{{c.x, 1}, {p.x, -1}}, -8.0 - i % 5});
      solver.addConstraint({{{c.w, 1}}, -(100.0 + i % 7)}, Relation::equal, 750);
      solver.addConstraint({{{c.w, 1}, {p.w, -0.5}}, 0}, Relation::equal, 500);
      solver.addConstraint({{{c.w, 1}}, -90}, Relation::lessThanOrEqual, 251);
      solver.addConstraint({{{c.w, 1}}, -95}, Relation::greaterThanOrEqual, 250);
      solver.addConstraint({{{c.x, 1}, {c.w, 1}, {p.w, -1}}, 0}, Relation::equal, 249);
      widths.push_back(c.w);
    }
    double sum = 0;
    for (const Variable w : widths) sum += solver.value(w);
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(groups);
}
BENCHMARK(BM_SolveCompetingPriorities)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// glibc gives a freed heap back to the kernel once its top passes a threshold, and the next build
// faults every page in again; a small build stays under the threshold and does not. Left alone,
// the sizes would be measured differently (a 10000-group build paying page faults a 1000-group one
// escapes), so freed memory stays in the process, and fresh memory is measured on its own above.
const bool kFreedMemoryStays = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
