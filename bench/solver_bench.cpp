// The layout constraint solver's cost: building many views against one parent, and changing one
// constant in a built system, which must cost the rows it touches, not the system.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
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
