// The view toolkit's layout engine: solving and laying out many sibling views, and the cost of a
// relayout after one constant changes (the incremental path), against the first solve.
#include <benchmark/benchmark.h>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

using platform::NSLayoutConstraint;
using platform::UIView;

// N views, each pinned by four constraints to their common superview.
struct Siblings {
  explicit Siblings(int n) {
    window = UIView::make<platform::UIWindow>();
    for (int i = 0; i < n; ++i) {
      auto view = UIView::make<UIView>();
      view->setTranslatesAutoresizingMaskIntoConstraints(false);
      window->addSubview(view);
      const double x = i % 37, y = i % 101;
      auto left = view->leadingAnchor().equalTo(window->leadingAnchor(), x);
      NSLayoutConstraint::activate({left, view->topAnchor().equalTo(window->topAnchor(), y),
                                    view->widthAnchor().equalToConstant(20 + i % 7),
                                    view->heightAnchor().equalToConstant(10 + i % 5)});
      if (i == n / 2) middle = left;
    }
  }
  std::shared_ptr<platform::UIWindow> window;
  std::shared_ptr<NSLayoutConstraint> middle;
};

void BM_SolveAndLayOutSiblings(benchmark::State& state) {
  platform::UIScreen::select("iphone-15");
  for (auto _ : state) {
    Siblings siblings(static_cast<int>(state.range(0)));
    siblings.window->layoutIfNeeded();
    benchmark::DoNotOptimize(siblings.window->subviews().back()->frame());
    state.PauseTiming();  // tearing the views down is not part of the solve
    siblings = Siblings(0);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SolveAndLayOutSiblings)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_RelayoutAfterOneConstant(benchmark::State& state) {
  platform::UIScreen::select("iphone-15");
  Siblings siblings(static_cast<int>(state.range(0)));
  siblings.window->layoutIfNeeded();
  double constant = 0;
  for (auto _ : state) {
    siblings.middle->setConstant(constant = constant == 0 ? 5 : 0);
    siblings.window->layoutIfNeeded();
  }
}
BENCHMARK(BM_RelayoutAfterOneConstant)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
