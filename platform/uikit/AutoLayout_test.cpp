#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/ViewRendering.h"
#include "platform/uikit/internal/LayoutEngine.h"
#include "platform/uikit/internal/TestViews.h"

namespace platform {
namespace {

using uikit_internal::autoLayoutView;
using uikit_internal::expectRect;
using uikit_internal::LayoutEngine;
using uikit_internal::SizedView;
using uikit_internal::TestScreen;

// Bottom and trailing insets are negative constants because they count from the parent's far
// edges. The card at (20, 100), 200 x 120, gives x 20 + 16 = 36, y 100 + 8 = 108, width 200 - 32 =
// 168 and height 120 - 16 = 104.
TEST(AutoLayoutTest, EdgesInsetInAFrameBasedParent) {
  TestScreen screen;
  auto card = UIView::make<UIView>(CGRect{20, 100, 200, 120});
  screen.window->addSubview(card);
  auto inner = autoLayoutView(*card);
  NSLayoutConstraint::activate({inner->topAnchor().equalTo(card->topAnchor(), 8),
                                inner->leadingAnchor().equalTo(card->leadingAnchor(), 16),
                                inner->bottomAnchor().equalTo(card->bottomAnchor(), -8),
                                inner->trailingAnchor().equalTo(card->trailingAnchor(), -16)});
  expectRect(screen.frameOf(*inner), {36, 108, 168, 104}, "inner");
  EXPECT_EQ(inner->frame(), (CGRect{16, 8, 168, 104}));  // in its superview

  // Moving the frame-based parent moves the child; a constant change relays out.
  card->setFrame({0, 0, 300, 100});
  // The same insets in the new card give 300 - 32 = 268 by 100 - 16 = 84, with no constraint
  // touched.
  expectRect(screen.frameOf(*inner), {16, 8, 268, 84}, "after the parent moved");
  EXPECT_TRUE(screen.log.empty());
}

// A multiplier scales positions in the coordinates of the two items' nearest common ancestor (a
// view and its superview: the superview's own bounds), so where the container sits never changes
// what its views do inside it.
TEST(AutoLayoutTest, AMultiplierOnAPositionWorksInTheCommonAncestorsBounds) {
  using A = NSLayoutAttribute;
  struct Case {
    std::string name;
    A attribute;
    bool toBox;  // else to a sibling inside the box
    A other;
    double multiplier, constant;
    CGRect inBox;  // the view's frame in the box
  };
  const Case cases[] = {
      {"centre at half the box's centre", A::centerX, true, A::centerX, 0.5, 0, {45, 0, 10, 10}},
      {"trailing at half the box's trailing",
       A::trailing,
       true,
       A::trailing,
       0.5,
       0,
       {90, 0, 10, 10}},
      {"leading at twice a sibling's, plus 4",
       A::leading,
       false,
       A::leading,
       2,
       4,
       {64, 0, 10, 10}},
      {"top at a quarter of the box's bottom", A::top, true, A::bottom, 0.25, 0, {0, 25, 10, 10}},
      {"leading at the box's plus 10, no multiplier",
       A::leading,
       true,
       A::leading,
       1,
       10,
       {10, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    for (const double boxX : {0.0, 100.0, 37.5}) {
      SCOPED_TRACE(c.name + ", the box at " + std::to_string(boxX));
      TestScreen screen;
      auto box = autoLayoutView(*screen.window);
      auto view = autoLayoutView(*box);
      auto other = autoLayoutView(*box);
      auto boxLeading = box->leadingAnchor().equalTo(screen.window->leadingAnchor(), boxX);
      NSLayoutConstraint::activate(
          {boxLeading, box->topAnchor().equalTo(screen.window->topAnchor(), 50),
           box->widthAnchor().equalToConstant(200), box->heightAnchor().equalToConstant(100),
           other->leadingAnchor().equalTo(box->leadingAnchor(), 30),
           other->topAnchor().equalTo(box->topAnchor(), 60),
           other->widthAnchor().equalToConstant(10), other->heightAnchor().equalToConstant(10),
           view->widthAnchor().equalToConstant(10), view->heightAnchor().equalToConstant(10)});
      const bool vertical = c.attribute == A::top;
      NSLayoutConstraint::activate(
          {NSLayoutConstraint::make(view, c.attribute, NSLayoutRelation::equal,
                                    c.toBox ? std::shared_ptr<UIView>(box) : other, c.other,
                                    c.multiplier, c.constant),
           vertical ? view->leadingAnchor().equalTo(box->leadingAnchor())
                    : view->topAnchor().equalTo(box->topAnchor())});
      screen.window->layoutIfNeeded();
      expectRect(view->frame(), c.inBox, "in the box");
      // Moved after the layout, the box takes its views along unchanged.
      boxLeading->setConstant(boxX + 60);
      screen.window->layoutIfNeeded();
      expectRect(view->frame(), c.inBox, "in the moved box");
      EXPECT_TRUE(screen.log.empty());
    }
  }
}

// A required upper limit of 120 beats a weak wish for 300. The rest of the test changes one active
// constraint at a time and expects the width to follow.
TEST(AutoLayoutTest, WeightedConstraintsGiveWayToRequiredOnes) {
  TestScreen screen;
  auto view = autoLayoutView(*screen.window);
  auto weak = view->widthAnchor().equalToConstant(300);
  weak->setPriority(LayoutPriority::defaultLow);
  auto cap = view->widthAnchor().lessThanOrEqualToConstant(120);
  NSLayoutConstraint::activate({weak, cap, view->heightAnchor().equalToConstant(10),
                                view->leadingAnchor().equalTo(screen.window->leadingAnchor()),
                                view->topAnchor().equalTo(screen.window->topAnchor())});
  EXPECT_NEAR(screen.frameOf(*view).width, 120, 1e-9);
  // With the limit gone nothing opposes the weak constraint, so its full 300 applies.
  cap->setActive(false);
  EXPECT_NEAR(screen.frameOf(*view).width, 300, 1e-9);
  // A stronger weighted constraint wins over a weaker one.
  auto strong = view->widthAnchor().equalToConstant(200);
  strong->setPriority(LayoutPriority::defaultHigh);
  strong->setActive(true);
  EXPECT_NEAR(screen.frameOf(*view).width, 200, 1e-9);
  // Changing the priority of an active constraint must take effect too: 200 ranks below
  // defaultLow, so the 300 wins again.
  strong->setPriority(200);
  EXPECT_NEAR(screen.frameOf(*view).width, 300, 1e-9);
}

// Two views with natural widths 60 and 80 and a gap of 10 fill a row, so one of them has to leave
// its natural width. Only the left view's priorities vary; the right one keeps its defaults, which
// the cases place between 200 and 300 for hugging and between 700 and 800 for compression
// resistance.
TEST(AutoLayoutTest, HuggingAndCompressionResistanceChooseWhoGivesWay) {
  TestScreen screen;
  struct Case {
    double rowWidth;
    UILayoutPriority leftHugging, leftCompression;
    double leftWidth, rightWidth;
  } cases[] = {
      // Room to spare: the view that hugs less grows.
      {300, 200, 750, 300 - 10 - 80, 80},
      {300, 300, 750, 60, 300 - 10 - 60},
      // Too little room: the view that resists less shrinks.
      {100, 250, 700, 100 - 10 - 80, 80},
      {100, 250, 800, 60, 100 - 10 - 60},
  };
  // In the first case the 300-point row leaves 210 for the left view beside the right one's 80. In
  // the third, a 100-point row leaves it only 10.
  for (const auto& c : cases) {
    auto row = UIView::make<UIView>(CGRect{0, 0, c.rowWidth, 40});
    screen.window->addSubview(row);
    auto left = autoLayoutView<SizedView>(*row, CGSize{60, 20});
    auto right = autoLayoutView<SizedView>(*row, CGSize{80, 20});
    left->setContentHuggingPriority(c.leftHugging, UILayoutConstraintAxis::horizontal);
    left->setContentCompressionResistancePriority(c.leftCompression,
                                                  UILayoutConstraintAxis::horizontal);
    NSLayoutConstraint::activate({left->leadingAnchor().equalTo(row->leadingAnchor()),
                                  right->leadingAnchor().equalTo(left->trailingAnchor(), 10),
                                  right->trailingAnchor().equalTo(row->trailingAnchor()),
                                  left->topAnchor().equalTo(row->topAnchor()),
                                  right->topAnchor().equalTo(row->topAnchor())});
    const std::string what = "row " + std::to_string(c.rowWidth) + " hugging " +
                             std::to_string(c.leftHugging) + " compression " +
                             std::to_string(c.leftCompression);
    expectRect(screen.frameOf(*left), {0, 0, c.leftWidth, 20}, what + ": left");
    expectRect(screen.frameOf(*right), {c.leftWidth + 10, 0, c.rightWidth, 20}, what + ": right");
    row->removeFromSuperview();
  }
}

// Gaps take 20 of the 300 points, leaving 280 for the views. Fill gives the spare 100 to the
// middle view, 60 + 100 = 160. Equal spacing leaves (300 - 180) / 2 = 60 between views. Equal
// centering puts the outer centres at 20 and 260, so the middle one is at 140 and its view starts
// at 110.
TEST(AutoLayoutTest, StackDistributions) {
  using D = UIStackView::Distribution;
  struct Case {
    D distribution;
    double x[3], width[3];
  } cases[] = {
      // Intrinsic widths 40, 60, 80 in 300 points, 10 apart; the middle view hugs least.
      {D::fill, {0, 50, 220}, {40, 160, 80}},
      {D::fillEqually, {0, 103.3333, 206.6667}, {93.3333, 93.3333, 93.3333}},
      {D::fillProportionally, {0, 72.3333, 175.6667}, {62.3333, 93.3333, 124.3333}},
      {D::equalSpacing, {0, 100, 220}, {40, 60, 80}},
      {D::equalCentering, {0, 110, 220}, {40, 60, 80}},
  };
  TestScreen screen;
  for (const auto& c : cases) {
    auto stack = UIView::make<UIStackView>(CGRect{0, 0, 300, 50});
    stack->setSpacing(10);
    stack->setDistribution(c.distribution);
    screen.window->addSubview(stack);
    std::vector<std::shared_ptr<SizedView>> views;
    for (double w : {40.0, 60.0, 80.0}) {
      views.push_back(UIView::make<SizedView>(CGSize{w, 20}));
      stack->addArrangedSubview(views.back());
    }
    // Lower hugging than its neighbours makes the middle view the one that stretches under fill;
    // with equal priorities the choice would be ambiguous.
    views[1]->setContentHuggingPriority(200, UILayoutConstraintAxis::horizontal);
    for (int i = 0; i < 3; ++i) {
      const CGRect f = screen.frameOf(*views[i]);
      SCOPED_TRACE("distribution " + std::to_string(static_cast<int>(c.distribution)) + " view " +
                   std::to_string(i));
      // The tolerance covers rounding to thirds of a point: the exact proportional share of the
      // first view is 280 * 40 / 180 = 62.22, while the table holds 62.3333.
      EXPECT_NEAR(f.x, c.x[i], 0.34);
      EXPECT_NEAR(f.width, c.width[i], 0.34);
      EXPECT_NEAR(f.height, 50, 1e-9);  // alignment fill
    }
    EXPECT_TRUE(screen.log.empty()) << screen.log.front();
    stack->removeFromSuperview();
  }
}

// Views added one by one to a stack on screen: the stack builds its arrangement once for the next
// layout, not once a view (which made N views cost N^2 constraints), and places them as a stack
// given all of them at once does.
TEST(AutoLayoutTest, AStackBuildsItsArrangementOnceForViewsAddedOneByOne) {
  TestScreen screen;
  const auto build = [&](int count, bool oneByOne) {
    std::vector<std::shared_ptr<UIView>> views;
    for (int i = 0; i < count; ++i) {
      views.push_back(UIView::make<SizedView>(CGSize{10.0 + i % 7, 5.0 + i % 3}));
    }
    auto stack = oneByOne ? UIView::make<UIStackView>() : UIView::make<UIStackView>(views);
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(2);
    stack->setAlignment(UIStackView::Alignment::leading);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    screen.window->addSubview(stack);
    NSLayoutConstraint::activate(
        {stack->topAnchor().equalTo(screen.window->topAnchor(), 3),
         stack->leadingAnchor().equalTo(screen.window->leadingAnchor(), 4)});
    screen.window->layoutIfNeeded();
    const std::uint64_t before = LayoutEngine::main().solver().work().additions;
    if (oneByOne) {
      for (const auto& view : views) stack->addArrangedSubview(view);
    }
    std::vector<CGRect> frames;
    for (const auto& view : views) frames.push_back(screen.frameOf(*view));
    const std::uint64_t additions = LayoutEngine::main().solver().work().additions - before;
    stack->removeFromSuperview();
    return std::make_pair(additions, frames);
  };
  for (const int count : {40, 80}) {
    SCOPED_TRACE(count);
    const auto [additions, frames] = build(count, true);
    // Its arrangement (canvas, spacing, alignment, order: about 4 constraints a view), the
    // views' own content sizes (4 a view; a size nothing fixes would add one keeping it above 0)
    // and a few of the stack's own: no rebuild per view added.
    EXPECT_LE(additions, 10u * count + 10);
    EXPECT_EQ(frames, build(count, false).second);
    EXPECT_EQ(frames.back().x, 4);
    EXPECT_GT(frames.back().y, frames.front().y);
  }
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// A long vertical stack of views with content sizes, as a list of labels is: each view's top is
// defined by the one above, and the views' compression and hugging priorities must not copy every
// error above into each row below (which made N views cost N^2 / 2 cells).
TEST(AutoLayoutTest, AStackOfSizedViewsCostsWorkInProportionToItsLength) {
  TestScreen screen;
  screen.window->layoutIfNeeded();  // its own constraints keep the engine's solver
  // Held by reference across both builds, so the work counters read before and after belong to one
  // solver. The check at the end confirms that the engine still uses it.
  const uikit::solver::Solver& solver = LayoutEngine::main().solver();
  // Returns the cell writes spent on building and laying out a stack of `count` views, and checks
  // each frame on the way so that low cost cannot come from a wrong layout.
  const auto build = [&](int count) {
    const std::uint64_t before = solver.work().cellWrites;
    std::vector<std::shared_ptr<UIView>> views;
    for (int i = 0; i < count; ++i) {
      views.push_back(UIView::make<SizedView>(CGSize{40.0 + i % 7, 20.0 + i % 3}));
    }
    auto stack = UIView::make<UIStackView>(views);
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(8);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    screen.window->addSubview(stack);
    NSLayoutConstraint::activate(
        {stack->topAnchor().equalTo(screen.window->topAnchor(), 16),
         stack->leadingAnchor().equalTo(screen.window->leadingAnchor(), 16),
         stack->trailingAnchor().equalTo(screen.window->trailingAnchor(), -16)});
    screen.window->layoutIfNeeded();
    const std::uint64_t writes = solver.work().cellWrites - before;
    double y = 0;
    for (int i = 0; i < count; ++i) {
      // The width of 361 is the window's 393 less a margin of 16 on each side. Heights cycle
      // through 20, 21 and 22 with 8 between, so the first tops are 0, 28, 57 and 87, counted from
      // the stack's own top.
      EXPECT_EQ(views[i]->frame(), (CGRect{0, y, 361, 20.0 + i % 3})) << i;
      y += 20 + i % 3 + 8;
    }
    stack->removeFromSuperview();
    return writes;
  };
  const std::uint64_t writes = build(200);
  // Ten times the views may cost at most 10.5 times the writes. Quadratic growth would come to
  // about a hundred times.
  EXPECT_LE(build(2000), writes * 105 / 10);
  EXPECT_EQ(&solver, &LayoutEngine::main().solver());
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// A column of views each below the one before, as wide as the one before, their heights free: the
// layout asks of every view whether its sizes are fixed and adds a rule against a negative height
// between the questions, which must not make each question read every width above it again.
TEST(AutoLayoutTest, AColumnOfFreeHeightsLaysOutInProportionToItsLength) {
  TestScreen screen;
  screen.window->layoutIfNeeded();
  const uikit::solver::Solver& solver = LayoutEngine::main().solver();
  const auto build = [&](int count) {
    std::vector<std::shared_ptr<UIView>> views;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
    for (int i = 0; i < count; ++i) {
      auto view = autoLayoutView(*screen.window);
      if (i == 0) {
        constraints.push_back(view->topAnchor().equalTo(screen.window->topAnchor(), 20));
        constraints.push_back(view->leadingAnchor().equalTo(screen.window->leadingAnchor(), 16));
        constraints.push_back(view->widthAnchor().equalToConstant(100));
      } else {
        constraints.push_back(view->topAnchor().equalTo(views.back()->bottomAnchor(), 1));
        constraints.push_back(view->leadingAnchor().equalTo(views.back()->leadingAnchor()));
        constraints.push_back(view->widthAnchor().equalTo(views.back()->widthAnchor()));
      }
      views.push_back(view);
    }
    NSLayoutConstraint::activate(constraints);
    const std::uint64_t before = solver.work().answersWorkedOut;
    screen.window->layoutIfNeeded();
    const std::uint64_t worked = solver.work().answersWorkedOut - before;
    EXPECT_EQ(views.back()->frame(), (CGRect{16, 20.0 + count - 1, 100, 0}));
    for (const auto& view : views) view->removeFromSuperview();
    return worked;
  };
  const std::uint64_t worked = build(200);
  EXPECT_LE(build(2000), worked * 105 / 10);
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// A window whose views hold every constraint of the engine goes at once; one that shares the
// engine with another leaves the other's constraints and layout as they were.
TEST(AutoLayoutTest, ReleasingAWindowLeavesTheOtherWindowsLayout) {
  TestScreen screen;
  auto place = [](UIWindow& window, double x) {
    auto view = autoLayoutView(window);
    auto left = view->leadingAnchor().equalTo(window.leadingAnchor(), x);
    NSLayoutConstraint::activate({left, view->topAnchor().equalTo(window.topAnchor(), 10),
                                  view->widthAnchor().equalToConstant(30),
                                  view->heightAnchor().equalToConstant(20)});
    window.layoutIfNeeded();
    return std::pair{view, left};
  };
  auto [kept, keptLeft] = place(*screen.window, 5);
  {
    auto other = UIView::make<UIWindow>();
    auto [view, left] = place(*other, 50);
    EXPECT_EQ(view->frame(), (CGRect{50, 10, 30, 20}));
    const std::uint64_t epoch = LayoutEngine::main().epoch();
    other.reset();
    view.reset();
    left.reset();
    EXPECT_EQ(LayoutEngine::main().epoch(), epoch);  // the kept window's constraints are there
  }
  keptLeft->setConstant(7);
  screen.window->layoutIfNeeded();
  EXPECT_EQ(kept->frame(), (CGRect{7, 10, 30, 20}));
  const std::uint64_t epoch = LayoutEngine::main().epoch();
  kept.reset();
  keptLeft.reset();
  screen.window.reset();
  EXPECT_EQ(LayoutEngine::main().solver().constraintCount(), 0u);
  EXPECT_EQ(LayoutEngine::main().epoch(), epoch + 1);
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// A view the program keeps when its window goes keeps its constraints, and lays out by them in
// the next window.
TEST(AutoLayoutTest, AViewKeptPastItsWindowKeepsItsConstraints) {
  TestScreen screen;
  std::shared_ptr<UIView> kept;
  {
    auto window = UIView::make<UIWindow>();
    kept = autoLayoutView(*window);
    NSLayoutConstraint::activate(
        {kept->widthAnchor().equalToConstant(77), kept->heightAnchor().equalToConstant(33)});
    window->layoutIfNeeded();
  }
  screen.window->addSubview(kept);
  NSLayoutConstraint::activate({kept->leadingAnchor().equalTo(screen.window->leadingAnchor(), 4),
                                kept->topAnchor().equalTo(screen.window->topAnchor(), 6)});
  screen.window->layoutIfNeeded();
  EXPECT_EQ(kept->frame(), (CGRect{4, 6, 77, 33}));
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// Widths that compound past what a double holds: the engine names the first view whose frame is
// not finite and leaves its frame as it was, rather than reading the overflow as 0.
TEST(AutoLayoutTest, AFrameThatOverflowsIsNamedNotApplied) {
  // Each width is a million times the one before, starting at 10: v51 reaches 1e307 and v52 would
  // be 1e313, beyond the largest double of about 1.8e308. Sixty views are therefore enough to
  // overflow.
  TestScreen screen;
  std::vector<std::shared_ptr<UIView>> views;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  for (int i = 0; i < 60; ++i) {
    auto view = autoLayoutView(*screen.window);
    view->accessibilityIdentifier = "v" + std::to_string(i);
    constraints.push_back(view->topAnchor().equalTo(screen.window->topAnchor()));
    constraints.push_back(view->leadingAnchor().equalTo(screen.window->leadingAnchor()));
    constraints.push_back(view->heightAnchor().equalToConstant(10));
    constraints.push_back(i == 0 ? view->widthAnchor().equalToConstant(10)
                                 : view->widthAnchor().equalTo(views.back()->widthAnchor(), 1e6));
    views.push_back(view);
  }
  NSLayoutConstraint::activate(constraints);
  screen.window->layoutIfNeeded();
  const std::string& overflow = LayoutEngine::main().lastLayoutOverflow();
  ASSERT_FALSE(overflow.empty());
  // Only one message is expected, although the views after the first overflowing one depend on its
  // width too.
  ASSERT_EQ(screen.log.size(), 1u);
  EXPECT_NE(screen.log.front().find(overflow), std::string::npos) << screen.log.front();
  // Covers every view, not just the named one, since no frame may take an infinite or NaN value
  // from the solution.
  for (const auto& view : views) {
    const CGRect frame = view->frame();
    EXPECT_TRUE(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
                std::isfinite(frame.height))
        << view->layoutName();
  }
  // Takes the overflowing chain out and empties the log, so that what follows can only come from
  // the next layout.
  for (const auto& view : views) view->removeFromSuperview();
  screen.log.clear();
  // The next layout that fits says nothing of it.
  auto fits = autoLayoutView(*screen.window);
  NSLayoutConstraint::activate({fits->widthAnchor().equalToConstant(5)});
  screen.window->layoutIfNeeded();
  EXPECT_EQ(LayoutEngine::main().lastLayoutOverflow(), "");
  EXPECT_TRUE(screen.log.empty());
}

TEST(AutoLayoutTest, StackAlignmentsAndHiddenViews) {
  using A = UIStackView::Alignment;
  struct Case {
    A alignment;
    double y[3], height[3];  // a, the hidden view, b
  } cases[] = {
      {A::fill, {0, 0, 0}, {100, 30, 100}},
      {A::top, {0, 0, 0}, {20, 30, 40}},
      {A::center, {40, 35, 30}, {20, 30, 40}},
      {A::bottom, {80, 70, 60}, {20, 30, 40}},
  };
  TestScreen screen;
  for (const auto& c : cases) {
    auto stack = UIView::make<UIStackView>(CGRect{0, 0, 200, 100});
    stack->setAlignment(c.alignment);
    screen.window->addSubview(stack);
    auto a = UIView::make<SizedView>(CGSize{30, 20});
    auto hidden = UIView::make<SizedView>(CGSize{30, 30});
    auto b = UIView::make<SizedView>(CGSize{50, 40});
    for (const auto& v : {a, hidden, b}) stack->addArrangedSubview(v);
    hidden->setHidden(true);
    SCOPED_TRACE("alignment " + std::to_string(static_cast<int>(c.alignment)));
    const CGRect fa = screen.frameOf(*a), fh = screen.frameOf(*hidden), fb = screen.frameOf(*b);
    EXPECT_NEAR(fa.y, c.y[0], 1e-9);
    EXPECT_NEAR(fa.height, c.height[0], 1e-9);
    EXPECT_NEAR(fb.y, c.y[2], 1e-9);
    EXPECT_NEAR(fb.height, c.height[2], 1e-9);
    // The hidden view takes no room (b follows a directly) but keeps its place, with no width,
    // aligned across as the others are.
    EXPECT_NEAR(fb.x, fa.x + fa.width, 1e-9);
    EXPECT_NEAR(fh.x, fa.x + fa.width, 1e-9);
    EXPECT_EQ(fh.width, 0);
    EXPECT_NEAR(fh.y, c.y[1], 1e-9);
    EXPECT_NEAR(fh.height, c.height[1], 1e-9);
    EXPECT_FALSE(hidden->hasAmbiguousLayout());
    stack->removeFromSuperview();
  }
  // Hidden first (nothing shown before it: at the stack's start), and hidden with a height it
  // must have: it keeps that height, and nothing conflicts. Across, each keeps its own width.
  auto stack = UIView::make<UIStackView>(CGRect{0, 0, 200, 100});
  stack->setAxis(UILayoutConstraintAxis::vertical);
  screen.window->addSubview(stack);
  auto first = UIView::make<SizedView>(CGSize{30, 20});
  auto shown = UIView::make<SizedView>(CGSize{50, 40});
  auto wide = UIView::make<SizedView>(CGSize{30, 30});
  for (const auto& v : {first, shown, wide}) stack->addArrangedSubview(v);
  first->setHidden(true);
  wide->setHidden(true);
  wide->heightAnchor().equalToConstant(25)->setActive(true);
  expectRect(screen.frameOf(*first), {0, 0, 30, 0}, "hidden first");
  expectRect(screen.frameOf(*shown), {0, 0, 200, 100}, "shown");
  expectRect(screen.frameOf(*wide), {0, 100, 30, 25}, "hidden with a height of its own");
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// A row aligned at its first (last) baselines puts every view's first (last) text baseline where
// the first view's is; a view without text has its baseline at its bottom. The view reaching
// furthest above (below) the baseline touches the stack's top (bottom).
TEST(AutoLayoutTest, BaselineAlignmentsAlignTheTextsBaselines) {
  using A = UIStackView::Alignment;
  TestScreen screen;
  for (const A alignment : {A::firstBaseline, A::lastBaseline}) {
    const bool first = alignment == A::firstBaseline;
    SCOPED_TRACE(first ? "first baseline" : "last baseline");
    auto stack = UIView::make<UIStackView>(CGRect{0, 0, 390, 200});
    stack->setAlignment(alignment);
    stack->setSpacing(5);
    screen.window->addSubview(stack);
    auto small = UIView::make<UILabel>();
    small->setText("Moon");
    small->setFont(UIFont{"Roobert-Regular", 13});
    auto large = UIView::make<UILabel>();
    large->setText("Full moon tonight over the quiet sea");
    large->setFont(UIFont{"Roobert-SemiBold", 30});
    large->setNumberOfLines(0);
    auto box = UIView::make<SizedView>(CGSize{30, 30});  // no text: its bottom
    auto button = UIView::make<UIButton>();
    button->setTitle("Open");
    const std::vector<std::shared_ptr<UIView>> row{small, large, box, button};
    for (const auto& v : row) stack->addArrangedSubview(v);
    screen.window->layoutIfNeeded();
    const auto baseline = [&](UIView& view) {
      const CGRect frame = screen.frameOf(view);
      const auto text = view.textBaselines();
      if (!text) return frame.maxY();
      return frame.y + frame.height / 2 + (first ? text->first : text->last);
    };
    ASSERT_GT(screen.frameOf(*large).height, 60);  // two lines at least: the baselines differ
    const double at = baseline(*small);
    double top = 1e9, bottom = -1e9;
    for (const auto& view : row) {
      EXPECT_NEAR(baseline(*view), at, 0.34) << view->className();  // on the pixel grid
      top = std::min(top, screen.frameOf(*view).y);
      bottom = std::max(bottom, screen.frameOf(*view).maxY());
    }
    if (first) {
      EXPECT_NEAR(top, 0, 1e-9);
    } else {
      EXPECT_NEAR(bottom, 200, 1e-9);
    }
    EXPECT_FALSE(small->hasAmbiguousLayout());
    EXPECT_TRUE(screen.log.empty()) << screen.log.front();
    stack->removeFromSuperview();
  }
}

// Both widths are required and cannot hold together. The one activated later is given up, the log
// names both, and layout goes on with the remaining 100.
TEST(AutoLayoutTest, ContradictoryRequiredConstraintsDropOneAndSayWhich) {
  TestScreen screen;
  auto view = autoLayoutView(*screen.window);
  view->accessibilityIdentifier = "box";
  auto first = view->widthAnchor().equalToConstant(100);
  auto second = view->widthAnchor().equalToConstant(150);
  NSLayoutConstraint::activate({first, second, view->heightAnchor().equalToConstant(10)});
  ASSERT_EQ(screen.log.size(), 1u);
  EXPECT_EQ(screen.log[0],
            "Unable to simultaneously satisfy constraints: <box.width == 100>, "
            "<box.width == 150>; breaking <box.width == 150>");
  EXPECT_EQ(LayoutEngine::main().takeConflicts(), std::vector<std::string>{"box.width == 150"});
  EXPECT_NEAR(screen.frameOf(*view).width, 100, 1e-9);
  // The dropped constraint comes back when the one it fought goes.
  first->setActive(false);
  // Expecting 160 and not 150 shows that the dropped constraint is in force again and still takes
  // changes to its constant.
  second->setConstant(160);
  EXPECT_NEAR(screen.frameOf(*view).width, 160, 1e-9);
}

// The views need 100 of the 300 points and nothing decides who gets the other 200. The test
// accepts either answer and only requires that it stays the same.
TEST(AutoLayoutTest, AmbiguousLayoutsResolveTheSameWayEveryTime) {
  // Each call makes its own screen and views, so equal dumps cannot come from a solution kept in
  // the views.
  auto build = [] {
    TestScreen screen;
    auto a = autoLayoutView<SizedView>(*screen.window, CGSize{50, 20});
    auto b = autoLayoutView<SizedView>(*screen.window, CGSize{50, 20});
    // Two equally weak views share 300 points: nothing says which grows.
    NSLayoutConstraint::activate({a->leadingAnchor().equalTo(screen.window->leadingAnchor()),
                                  b->leadingAnchor().equalTo(a->trailingAnchor()),
                                  b->trailingAnchor().equalTo(screen.window->leadingAnchor(), 300),
                                  a->topAnchor().equalTo(screen.window->topAnchor()),
                                  b->topAnchor().equalTo(screen.window->topAnchor())});
    return dumpFrames(*screen.window);
  };
  const std::string first = build();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(build(), first);
}

// What hugging and compression resistance leave open in a fill (or equal spacing) stack is
// settled by the views' order: the first view the constraints leave free takes the room to
// spare, the last gives way when there is too little.
TEST(AutoLayoutTest, AStackResizesTheViewsItsConstraintsLeaveOpenByTheirOrder) {
  using D = UIStackView::Distribution;
  struct Case {
    std::string name;
    D distribution;
    UILayoutConstraintAxis axis;
    double length;
    std::vector<CGSize> sizes;  // intrinsic; negative: none
    std::vector<double> starts, lengths;
  };
  const CGSize none{-1, -1};
  const Case cases[] = {
      {"plain views in a row",
       D::fill,
       UILayoutConstraintAxis::horizontal,
       300,
       {none, none, none},
       {0, 290, 300},
       {280, 0, 0}},
      {"plain views in a column",
       D::fill,
       UILayoutConstraintAxis::vertical,
       200,
       {none, none, none},
       {0, 190, 200},
       {180, 0, 0}},
      {"room to spare, equal hugging",
       D::fill,
       UILayoutConstraintAxis::horizontal,
       300,
       {{60, 20}, {80, 20}},
       {0, 220},
       {210, 80}},
      {"too little room, equal compression",
       D::fill,
       UILayoutConstraintAxis::horizontal,
       300,
       {{200, 20}, {200, 20}},
       {0, 210},
       {200, 90}},
      {"too little room, equal spacing",
       D::equalSpacing,
       UILayoutConstraintAxis::horizontal,
       300,
       {{200, 20}, {200, 20}},
       {0, 210},
       {200, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen screen;
    const bool horizontal = c.axis == UILayoutConstraintAxis::horizontal;
    auto stack = UIView::make<UIStackView>(
        CGRect{0, 0, horizontal ? c.length : 100, horizontal ? 100 : c.length});
    stack->setAxis(c.axis);
    stack->setDistribution(c.distribution);
    stack->setSpacing(10);
    screen.window->addSubview(stack);
    std::vector<std::shared_ptr<UIView>> views;
    for (const CGSize size : c.sizes) {
      views.push_back(size.width < 0 ? UIView::make<UIView>() : UIView::make<SizedView>(size));
      stack->addArrangedSubview(views.back());
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
      const CGRect frame = screen.frameOf(*views[i]);
      EXPECT_NEAR(horizontal ? frame.x : frame.y, c.starts[i], 1e-9) << i;
      EXPECT_NEAR(horizontal ? frame.width : frame.height, c.lengths[i], 1e-9) << i;
      EXPECT_FALSE(views[i]->hasAmbiguousLayout()) << i;  // the order settles it
    }
  }
}

// Outside stacks nothing settles an ambiguous layout by order, but no size falls below 0 for it,
// and the views it leaves free say so.
TEST(AutoLayoutTest, AnAmbiguousLayoutHasNoNegativeSizesAndSaysWhichViewsAreFree) {
  TestScreen screen;
  std::vector<std::shared_ptr<UIView>> row;
  for (int i = 0; i < 3; ++i) row.push_back(autoLayoutView(*screen.window));
  auto fixed = autoLayoutView(*screen.window);
  NSLayoutConstraint::activate(
      {row[0]->leadingAnchor().equalTo(screen.window->leadingAnchor()),
       row[1]->leadingAnchor().equalTo(row[0]->trailingAnchor(), 10),
       row[2]->leadingAnchor().equalTo(row[1]->trailingAnchor(), 10),
       row[2]->trailingAnchor().equalTo(screen.window->leadingAnchor(), 300),
       fixed->leadingAnchor().equalTo(screen.window->leadingAnchor()),
       fixed->topAnchor().equalTo(screen.window->topAnchor(), 100),
       fixed->widthAnchor().equalToConstant(50), fixed->heightAnchor().equalToConstant(20)});
  for (const auto& view : row) {
    NSLayoutConstraint::activate({view->topAnchor().equalTo(screen.window->topAnchor()),
                                  view->heightAnchor().equalToConstant(20)});
  }
  double total = 0;
  for (const auto& view : row) {
    const CGRect frame = screen.frameOf(*view);
    EXPECT_GE(frame.width, 0);
    total += frame.width;
    EXPECT_TRUE(view->hasAmbiguousLayout());
    EXPECT_EQ(ambiguousFrameParts(*view).back(), "width");
  }
  EXPECT_NEAR(total, 280, 1e-9);
  EXPECT_EQ(ambiguousFrameParts(*row[0]), std::vector<std::string>{"width"});  // its x is 0
  EXPECT_FALSE(fixed->hasAmbiguousLayout());
  // Checked together, in the order given, within a bound of work: past it the rest are counted.
  const std::vector<UIView*> all{row[0].get(), fixed.get(), row[1].get(), row[2].get()};
  const AmbiguityReport report = findAmbiguousViews(all);
  ASSERT_EQ(report.views.size(), 3u);
  EXPECT_EQ(report.views[0].view, row[0].get());
  EXPECT_EQ(report.views[2].view, row[2].get());
  EXPECT_EQ(report.unchecked, 0u);
  const AmbiguityReport bounded = LayoutEngine::main().ambiguousViews(all, 0);
  ASSERT_EQ(bounded.views.size(), 1u);  // the first view's trials already spend the bound
  EXPECT_EQ(bounded.unchecked, 3u);
  // Asking moves nothing.
  const std::string before = dumpFrames(*screen.window);
  screen.window->setNeedsLayout();
  screen.window->layoutIfNeeded();
  EXPECT_EQ(dumpFrames(*screen.window), before);
}

// Expected values are the y positions of the safe area's edges in the window, not inset sizes: a
// height of 852 with 34 kept free at the bottom gives 818, and 667 means nothing is kept free
// there.
TEST(AutoLayoutTest, SafeAreaFollowsTheDevice) {
  struct Case {
    const char* device;
    double top, bottom;
  } cases[] = {{"iphone-15", 59, 852 - 34}, {"iphone-se", 20, 667}, {"ipad-air", 24, 1180 - 20}};
  for (const auto& c : cases) {
    TestScreen screen(c.device);
    auto root = UIView::make<UIView>(screen.window->bounds());
    screen.window->addSubview(root);
    auto content = autoLayoutView(*root);
    auto guide = root->safeAreaLayoutGuide();
    NSLayoutConstraint::activate({content->topAnchor().equalTo(guide->topAnchor()),
                                  content->bottomAnchor().equalTo(guide->bottomAnchor()),
                                  content->leadingAnchor().equalTo(guide->leadingAnchor()),
                                  content->trailingAnchor().equalTo(guide->trailingAnchor())});
    const CGRect f = screen.frameOf(*content);
    SCOPED_TRACE(c.device);
    EXPECT_NEAR(f.y, c.top, 1e-9);
    EXPECT_NEAR(f.y + f.height, c.bottom, 1e-9);
    // These devices have no side insets here, so the guide spans the full screen width.
    EXPECT_NEAR(f.width, UIScreen::main().bounds().width, 1e-9);
    // A nested view's safe area is what of it lies inside the window's.
    EXPECT_EQ(content->safeAreaInsets(), UIEdgeInsets{});
    // The root covers the whole window and so takes the full top inset.
    EXPECT_NEAR(root->safeAreaInsets().top, c.top, 1e-9);
  }
}

// With b's top equal to a's and an inset of 59, the loop constraint reads y = 0.75 * (y + 59),
// which gives y = 177. There b is clear of the status bar, the inset is 0, and y = 0.75 * y gives
// 0 again.
TEST(AutoLayoutTest, FramesThatFeedBackIntoTheirSafeAreaStopAndSayWhich) {
  using A = NSLayoutAttribute;
  using R = NSLayoutRelation;
  TestScreen screen;
  auto a = autoLayoutView(*screen.window);
  auto b = autoLayoutView(*screen.window);
  a->accessibilityIdentifier = "a";
  b->accessibilityIdentifier = "b";
  // b sits where a is, and a is placed by b's safe area: at y 0 b (taller than the 59-point status
  // bar) has it all as its inset, which puts a at 177, out from under it, which puts a back at 0.
  // No frame is right.
  auto loop =
      NSLayoutConstraint::make(a, A::top, R::equal, b->safeAreaLayoutGuide(), A::top, 0.75, 0);
  NSLayoutConstraint::activate(
      {b->topAnchor().equalTo(a->topAnchor()), loop,
       a->leadingAnchor().equalTo(screen.window->leadingAnchor()),
       b->leadingAnchor().equalTo(screen.window->leadingAnchor()),
       a->widthAnchor().equalToConstant(10), a->heightAnchor().equalToConstant(10),
       b->widthAnchor().equalToConstant(10), b->heightAnchor().equalToConstant(100)});
  const double y = screen.frameOf(*a).y;
  // Either value will do, since the pass limit merely stops the alternation at one of them. What
  // matters is that the engine reports the layout as unsettled.
  EXPECT_TRUE(y == 0 || y == 177) << y;
  EXPECT_FALSE(LayoutEngine::main().lastLayoutSettled());
  ASSERT_EQ(screen.log.size(), 1u);
  EXPECT_EQ(screen.log[0],
            "Layout did not settle after 10 passes: the frames of b keep changing the safe areas "
            "or text heights they are placed by");

  // Without the loop the same views settle, and say nothing more.
  loop->setActive(false);
  // Takes over the vertical placement that the loop constraint gave; without it a's top would be
  // undetermined. b follows a to 100, below the status bar.
  NSLayoutConstraint::activate({a->topAnchor().equalTo(screen.window->topAnchor(), 100)});
  EXPECT_EQ(screen.frameOf(*b).y, 100);
  EXPECT_TRUE(LayoutEngine::main().lastLayoutSettled());
  EXPECT_EQ(screen.log.size(), 1u);
}

// The label has a fixed width and no height constraint, so its height has to come from wrapping
// the text at that width.
TEST(AutoLayoutTest, WrappingLabelsTakeTheHeightOfTheirWidth) {
  TestScreen screen;
  auto label = autoLayoutView<UILabel>(*screen.window);
  label->setNumberOfLines(0);
  label->setFont(UIFont{"Roobert-Regular", 17});
  label->setText("The moon enters Taurus tonight, a good time to slow down and rest.");
  NSLayoutConstraint::activate({label->leadingAnchor().equalTo(screen.window->leadingAnchor(), 20),
                                label->widthAnchor().equalToConstant(150),
                                label->topAnchor().equalTo(screen.window->topAnchor(), 100)});
  const CGRect wrapped = screen.frameOf(*label);
  // The font size serves as a rough line height: at 17 points, the wrapped label must be taller
  // than 51 and the single line shorter than 34.
  const double oneLine = label->textDraw(std::nullopt).style.font.size;
  EXPECT_EQ(wrapped.width, 150);
  EXPECT_GT(wrapped.height, 3 * oneLine);  // several lines at 150 points
  label->setNumberOfLines(1);
  // Changing the line limit alone must bring a new height, with the width still fixed at 150.
  EXPECT_LT(screen.frameOf(*label).height, 2 * oneLine);
}

// A constraint between a child and its parent is installed on the parent, their nearest common
// ancestor. Taking the child out must deactivate it, clear it from the parent's list and remove it
// from the solver.
TEST(AutoLayoutTest, RemovingAViewDropsTheConstraintsThatReachIntoIt) {
  TestScreen screen;
  auto parent = UIView::make<UIView>(CGRect{0, 0, 100, 100});
  screen.window->addSubview(parent);
  auto child = autoLayoutView(*parent);
  auto pin = child->topAnchor().equalTo(parent->topAnchor(), 5);
  pin->setActive(true);
  EXPECT_EQ(pin->installedOn(), parent);
  const size_t before = LayoutEngine::main().solver().constraintCount();
  child->removeFromSuperview();
  EXPECT_FALSE(pin->isActive());
  EXPECT_TRUE(parent->constraints().empty());
  EXPECT_LT(LayoutEngine::main().solver().constraintCount(), before);
  // Constraints between views without a common ancestor are not activated.
  auto loose = UIView::make<UIView>();
  auto orphan = child->topAnchor().equalTo(loose->topAnchor());
  // The child has left its parent and `loose` was never added anywhere, so activation is refused
  // with a message and the constraint stays inactive.
  orphan->setActive(true);
  EXPECT_FALSE(orphan->isActive());
  ASSERT_FALSE(screen.log.empty());
  EXPECT_NE(screen.log.back().find("no common ancestor"), std::string::npos);
}

// Guards against constraints left in the solver after their views are gone: the count must return
// exactly to its starting value.
TEST(AutoLayoutTest, ReleasedViewsTakeTheirConstraintsAlong) {
  TestScreen screen;
  // Brings the window's own constraints into the solver first, so that they are part of the
  // starting count.
  screen.window->layoutIfNeeded();
  const size_t before = LayoutEngine::main().solver().constraintCount();
  {
    auto view = autoLayoutView(*screen.window);
    NSLayoutConstraint::activate(
        {view->widthAnchor().equalToConstant(10), view->heightAnchor().equalToConstant(10)});
    screen.window->layoutIfNeeded();
    EXPECT_GT(LayoutEngine::main().solver().constraintCount(), before);
    // Drops the tree's hold on the view; the local pointer goes at the end of the block, before
    // the count is read again.
    view->removeFromSuperview();
  }
  screen.window->layoutIfNeeded();
  EXPECT_EQ(LayoutEngine::main().solver().constraintCount(), before);
}

}  // namespace
}  // namespace platform
