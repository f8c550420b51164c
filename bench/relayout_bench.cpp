// A relayout after one changed constant, for callgrind: `relayout_bench SHAPE VIEWS RELAYOUTS`
// lays out VIEWS views of one shape, then changes one constant and lays out again RELAYOUTS times
// inside relayoutAfterOneConstant (which scripts/bench counts alone, with callgrind's
// --toggle-collect), and prints how many views each relayout visited: placed (their frames worked
// out), synced and laid out (layoutSubviews called).
//   siblings  views pinned to the window by four constraints each; the middle one's leading moves
//   chain     views each below the one before, as wide as it; the last one's gap moves
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace {

using platform::NSLayoutConstraint;
using platform::UIView;

struct Screen {
  std::shared_ptr<platform::UIWindow> window;
  std::vector<std::shared_ptr<UIView>> views;
  std::shared_ptr<NSLayoutConstraint> moving;
};

Screen build(const std::string& shape, int count) {
  Screen screen;
  screen.window = UIView::make<platform::UIWindow>();
  auto& window = *screen.window;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  for (int i = 0; i < count; ++i) {
    auto view = UIView::make<UIView>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    window.addSubview(view);
    std::shared_ptr<NSLayoutConstraint> movable;
    if (shape == "siblings" || i == 0) {
      movable = view->leadingAnchor().equalTo(window.leadingAnchor(), i % 37);
      constraints.insert(constraints.end(),
                         {movable, view->topAnchor().equalTo(window.topAnchor(), i % 101),
                          view->widthAnchor().equalToConstant(20 + i % 7),
                          view->heightAnchor().equalToConstant(10 + i % 5)});
    } else {
      const auto& above = screen.views.back();
      movable = view->topAnchor().equalTo(above->bottomAnchor(), 1);
      constraints.insert(constraints.end(),
                         {movable, view->leadingAnchor().equalTo(above->leadingAnchor()),
                          view->widthAnchor().equalTo(above->widthAnchor()),
                          view->heightAnchor().equalToConstant(10 + i % 5)});
    }
    if (shape == "siblings" ? i == count / 2 : i == count - 1) screen.moving = movable;
    screen.views.push_back(view);
  }
  NSLayoutConstraint::activate(constraints);
  return screen;
}

}  // namespace

// Kept out of line and named, for callgrind's --toggle-collect.
[[gnu::noinline]] void relayoutAfterOneConstant(Screen& screen, int relayouts) {
  const double constant = screen.moving->constant();
  for (int i = 0; i < relayouts; ++i) {
    screen.moving->setConstant(i % 2 == 0 ? constant + 5 : constant);
    screen.window->layoutIfNeeded();
  }
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: relayout_bench siblings|chain VIEWS RELAYOUTS\n");
    return 2;
  }
  const std::string shape = argv[1];
  const int count = std::atoi(argv[2]), relayouts = std::atoi(argv[3]);
  if ((shape != "siblings" && shape != "chain") || count < 2 || relayouts < 1) {
    std::fprintf(stderr, "relayout_bench: unknown shape or counts\n");
    return 2;
  }
  platform::UIScreen::select("iphone-15");
  Screen screen = build(shape, count);
  screen.window->layoutIfNeeded();
  const platform::LayoutVisits before = platform::layoutVisits();
  relayoutAfterOneConstant(screen, relayouts);
  const platform::LayoutVisits after = platform::layoutVisits();
  std::printf("%g placed, %g synced, %g laid out\n",
              double(after.placed - before.placed) / relayouts,
              double(after.synced - before.synced) / relayouts,
              double(after.laidOut - before.laidOut) / relayouts);
  return 0;
}
