// A relayout visits the views whose frames change: what it touches after one change, and that the
// frames, frame writes and layoutSubviews calls it makes are those of a layout visiting every view.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/uikit/LayoutLog.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/internal/LayoutEngine.h"
#include "platform/uikit/internal/TestViews.h"

namespace platform {
namespace {

using uikit_internal::LayoutEngine;
using uikit_internal::TestScreen;

// Writes down in one log every frame write made to the view and every layoutSubviews it gets.
template <typename Base>
class Logged : public Base {
 public:
  using Base::Base;
  // Logs before calling Base, so this entry comes ahead of whatever Base goes on to write.
  void setBounds(const CGRect& bounds) override {
    if (log) log->push_back("bounds " + this->accessibilityIdentifier);
    Base::setBounds(bounds);
  }
  void setCenter(CGPoint center) override {
    if (log) log->push_back("center " + this->accessibilityIdentifier);
    Base::setCenter(center);
  }
  void layoutSubviews() override {
    if (log) log->push_back("layout " + this->accessibilityIdentifier);
    Base::layoutSubviews();
  }
  // Null until logged() or the test sets it; writes made before that are not recorded.
  std::vector<std::string>* log = nullptr;
};

template <typename T = Logged<UIView>>
std::shared_ptr<T> logged(UIView& parent, const std::string& name, std::vector<std::string>& log,
                          bool autoLayout = true) {
  // The log is attached last, so what making the view and adding it to its parent write stays out
  // of it. With autoLayout false the view is placed by its frame.
  auto view = UIView::make<T>();
  view->accessibilityIdentifier = name;
  view->setTranslatesAutoresizingMaskIntoConstraints(!autoLayout);
  parent.addSubview(view);
  view->log = &log;
  return view;
}

// Text baselines a test moves without telling the view (a layout pass reads them every time).
class Baselined : public UIView {
 public:
  std::optional<TextBaselines> textBaselines() const override {
    // The two baselines keep a fixed distance of 4, so one number moves both.
    return TextBaselines{baseline, baseline + 4};
  }
  CGSize intrinsicContentSize() override { return {30, 20}; }
  // Written directly by the random test, with no setter that could mark the view as needing
  // layout.
  double baseline = 5;
};

// A view whose layoutSubviews, when asked, marks the sibling after it as needing layout: in the
// same pass, the sibling's layoutSubviews follows.
class Poking : public Logged<UIView> {
 public:
  void layoutSubviews() override {
    Logged<UIView>::layoutSubviews();
    // One request gives one mark: the flag is cleared before the sibling is looked for, so it is
    // used up even when the view has no superview or is the last of its siblings.
    if (!poke) return;
    poke = false;
    auto parent = superview();
    if (!parent) return;
    const auto& siblings = parent->subviews();
    // The test of self + 1 matters for the last sibling, where it equals end() and must not be
    // dereferenced.
    const auto self = std::find(siblings.begin(), siblings.end(), sharedView());
    if (self != siblings.end() && self + 1 != siblings.end()) (*(self + 1))->setNeedsLayout();
  }
  bool poke = false;
};

// The counters are running totals, so the work of one stretch is the difference between two
// readings.
LayoutVisits since(const LayoutVisits& before) {
  const LayoutVisits now = layoutVisits();
  return {now.synced - before.synced, now.placed - before.placed, now.laidOut - before.laidOut};
}

TEST(RelayoutTest, OneConstantTouchesTheViewsWhoseFramesChange) {
  TestScreen screen;
  std::vector<std::string> log;
  UIWindow& window = *screen.window;
  // Siblings pinned to the window, a column of views each below the one before, and a box whose
  // subviews are placed inside it.
  std::vector<std::shared_ptr<Logged<UIView>>> siblings, column, inside;
  std::vector<std::shared_ptr<NSLayoutConstraint>> leading, width, gaps;
  std::vector<std::shared_ptr<NSLayoutConstraint>> all;
  // The remainders spread the views out: s150 starts at leading 30 and top 60, s10 at 10 and 10.
  // The cases below choose constants different from these, since setConstant() ignores an
  // unchanged value.
  for (int i = 0; i < 300; ++i) {
    auto view = logged(window, "s" + std::to_string(i), log);
    leading.push_back(view->leadingAnchor().equalTo(window.leadingAnchor(), i % 40));
    width.push_back(view->widthAnchor().equalToConstant(20));
    all.insert(all.end(),
               {leading.back(), width.back(), view->topAnchor().equalTo(window.topAnchor(), i % 90),
                view->heightAnchor().equalToConstant(10)});
    siblings.push_back(view);
  }
  for (int i = 0; i < 100; ++i) {
    auto view = logged(window, "c" + std::to_string(i), log);
    // Each view is 4 high with a gap of 1, so view i starts at y 100 + 5 * i, and one changed gap
    // shifts its own view and those after it.
    gaps.push_back(i == 0 ? view->topAnchor().equalTo(window.topAnchor(), 100)
                          : view->topAnchor().equalTo(column.back()->bottomAnchor(), 1));
    all.insert(all.end(),
               {gaps.back(), view->leadingAnchor().equalTo(window.leadingAnchor(), 200),
                view->widthAnchor().equalToConstant(30), view->heightAnchor().equalToConstant(4)});
    column.push_back(view);
  }
  auto box = logged(window, "box", log);
  auto boxLeading = box->leadingAnchor().equalTo(window.leadingAnchor(), 10);
  all.insert(all.end(),
             {boxLeading, box->topAnchor().equalTo(window.topAnchor(), 500),
              box->widthAnchor().equalToConstant(300), box->heightAnchor().equalToConstant(200)});
  // View i sits at (i, i) in the box, so moving the box changes its place in the window but not
  // its frame.
  for (int i = 0; i < 50; ++i) {
    auto view = logged(*box, "b" + std::to_string(i), log);
    all.insert(all.end(),
               {view->leadingAnchor().equalTo(box->leadingAnchor(), i),
                view->topAnchor().equalTo(box->topAnchor(), i),
                view->widthAnchor().equalToConstant(5), view->heightAnchor().equalToConstant(5)});
    inside.push_back(view);
  }
  // The first layout places the whole screen; the loop below clears what it logged before the
  // first case.
  NSLayoutConstraint::activate(all);
  window.layoutIfNeeded();

  struct Case {
    std::string name;
    std::shared_ptr<NSLayoutConstraint> constraint;
    double constant;
    std::vector<std::string> touched;  // the log of the relayout
    std::uint64_t placed;              // the views whose frames were worked out
  };
  // Gap 60 ties c60 to the bottom of c59, so c0 to c59 stay and 40 views move, in column order.
  std::vector<std::string> below;  // the column's views from the 60th down move
  for (int i = 60; i < 100; ++i) below.push_back("center c" + std::to_string(i));
  // The cases run one after another on the same window with no reset, so each starts from the
  // result of the one before and the frames checked at the end carry all four changes. A move
  // writes just the centre. Widening s10 from 20 to 25 also moves its centre, from x 20 to 22.5,
  // and changes its bounds, which brings a layoutSubviews call. Moving the box works out 51
  // frames, its own and its 50 subviews', but writes one.
  std::vector<Case> cases = {
      {"a sibling moves", leading[150], 33, {"center s150"}, 1},
      {"a sibling widens: its layoutSubviews too",
       width[10],
       25,
       {"bounds s10", "center s10", "layout s10"},
       1},
      {"the column moves from one view down", gaps[60], 5, below, 40},
      // Its subviews' frames are in its own coordinates: looked at, not written.
      {"the box moves", boxLeading, 40, {"center box"}, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    const LayoutVisits before = layoutVisits();
    // The constant goes to the engine here, while frames are written in the layout that follows,
    // so the counters are read before both.
    c.constraint->setConstant(c.constant);
    window.layoutIfNeeded();
    EXPECT_EQ(log, c.touched);
    const LayoutVisits visited = since(before);
    EXPECT_EQ(visited.placed, c.placed);
    EXPECT_EQ(visited.synced, 0u);
    // The widened view is the one case whose expected log ends in a layout entry, hence one
    // layoutSubviews call there and none elsewhere.
    EXPECT_EQ(visited.laidOut, c.touched.back().starts_with("layout") ? 1u : 0u);
  }
  // s150 keeps its top of 60 and takes the new leading of 33.
  EXPECT_EQ(siblings[150]->frame(), (CGRect{33, 150 % 90, 20, 10}));
  EXPECT_EQ(siblings[10]->frame(), (CGRect{10, 10, 25, 10}));
  // Before the change c99 stood at 100 + 99 * 5 = 595; the gap grew from 1 to 5, so it now stands
  // at 599.
  EXPECT_EQ(column[99]->frame().y, 100 + 99 * 5 + 4);
  // The box went from x 10 to 40, so the subview at (7, 7) inside it is at 40 + 7 = 47 and 500 + 7
  // = 507 in the window.
  EXPECT_EQ(inside[7]->convertTo(inside[7]->bounds(), nullptr), (CGRect{47, 507, 5, 5}));
  // gtest evaluates the streamed message only on failure, so front() is not called on an empty
  // log.
  EXPECT_TRUE(screen.log.empty()) << screen.log.front();
}

// Views in a random tree, each placed inside its superview or after the sibling before it, its
// size fixed: after many changes of constants, each followed by a relayout, the frames are those
// of a fresh layout of the same screen with the last constants.
TEST(RelayoutTest, AfterManyChangesTheFramesAreThoseOfAFreshLayout) {
  struct Screen {
    std::shared_ptr<UIWindow> window;
    std::vector<std::shared_ptr<UIView>> views;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  };
  // The seed is fixed, so a failing tree comes up again on the next run.
  std::mt19937 random(2025);
  // The tree, drawn once: each view's superview, whether it follows its sibling, whether its top
  // is the window's (so it stays where it is when its superview moves).
  std::vector<int> parents, afterSibling, fromWindow;
  for (int i = 0; i < 120; ++i) {
    // Halving the draw favours early views as parents and keeps the index below i, so a parent is
    // built before its children. View 9 draws 0 to 8 and gets a parent from 0 to 4; view 0 alone
    // hangs on the window.
    parents.push_back(i == 0 ? -1 : std::uniform_int_distribution<int>(0, i - 1)(random) / 2);
    afterSibling.push_back(std::uniform_int_distribution<int>(0, 1)(random));
    // A draw of 0 out of 0 to 2: about one view in three takes its top from the window.
    fromWindow.push_back(std::uniform_int_distribution<int>(0, 2)(random) == 0);
  }
  // Builds the same tree for whatever constants it gets, drawing no random numbers itself, so two
  // screens differ in their constants alone.
  const auto build = [&](const std::vector<double>& constants) {
    Screen screen;
    screen.window = UIView::make<UIWindow>();
    std::vector<std::shared_ptr<UIView>> lastChild(parents.size());
    for (std::size_t i = 0; i < parents.size(); ++i) {
      auto view = UIView::make<UIView>();
      view->setTranslatesAutoresizingMaskIntoConstraints(false);
      UIView& parent = parents[i] < 0 ? *screen.window : *screen.views[std::size_t(parents[i])];
      auto& previous = parents[i] < 0 ? lastChild[0] : lastChild[std::size_t(parents[i])];
      parent.addSubview(view);
      // Four constants a view, in the order leading, top, width, height. The constraints are
      // pushed in that same order, so constraints[k] uses constants[k]; the change loop relies on
      // this.
      const double* c = &constants[4 * i];
      screen.constraints.push_back(
          afterSibling[i] && previous
              ? view->leadingAnchor().equalTo(previous->trailingAnchor(), c[0])
              : view->leadingAnchor().equalTo(parent.leadingAnchor(), c[0]));
      screen.constraints.push_back(view->topAnchor().equalTo(
          fromWindow[i] ? screen.window->topAnchor() : parent.topAnchor(), c[1]));
      screen.constraints.push_back(view->widthAnchor().equalToConstant(c[2]));
      screen.constraints.push_back(view->heightAnchor().equalToConstant(c[3]));
      previous = view;
      screen.views.push_back(view);
    }
    NSLayoutConstraint::activate(screen.constraints);
    screen.window->layoutIfNeeded();
    return screen;
  };
  const auto draw = [&](int low, int high) {
    return double(std::uniform_int_distribution<int>(low, high)(random));
  };
  std::vector<double> constants;
  for (std::size_t i = 0; i < parents.size(); ++i) {
    // A braced list evaluates its entries left to right, so the draws land in a set order. Sizes
    // start at 1, never at 0 or below.
    constants.insert(constants.end(), {draw(0, 9), draw(0, 9), draw(1, 30), draw(1, 30)});
  }
  // Chosen before either window is made, so both screens are built for the same device.
  UIScreen::select("iphone-15");
  Screen changed = build(constants);
  for (int step = 0; step < 300; ++step) {
    const std::size_t at = std::size_t(draw(0, int(constants.size()) - 1));
    // Indices with remainder 0 or 1 are leading and top offsets and may go negative; 2 and 3 are
    // sizes and stay at least 1. Index 402, for instance, is the width of view 100.
    constants[at] = at % 4 < 2 ? draw(-5, 20) : draw(1, 40);
    changed.constraints[at]->setConstant(constants[at]);
    // Laying out at every third step lets several changes gather in the engine before a relayout
    // has to take them up together.
    if (step % 3 == 0) changed.window->layoutIfNeeded();
  }
  // Steps 298 and 299 are not multiples of 3, so their changes are still waiting for a layout
  // here.
  changed.window->layoutIfNeeded();
  // Built from the constants as they ended up, with no history of changes: the result the
  // incremental relayouts must match exactly.
  const Screen fresh = build(constants);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    ASSERT_EQ(changed.views[i]->frame(), fresh.views[i]->frame()) << "view " << i;
  }
}

// A random screen (nested views, labels, stack views, views placed by frames, guides), changed at
// random and laid out after each change, twice: once as the engine does, visiting the views that
// owe work, once visiting every view in every pass. The frames, every frame write and every
// layoutSubviews call, in order, and the engine's log are the same.
struct Recorded {
  std::vector<std::string> log;
  // The solver's counts and the settled result of each layout, then six numbers a view, as bit
  // patterns.
  std::vector<std::uint64_t> frames;
  std::vector<std::string> engineLog;
  LayoutVisits visits;
};

// Both modes must draw the same random numbers in the same order for their logs to be comparable,
// so no draw or branch here may depend on the mode or on what it affects, such as the visit
// counters.
Recorded randomRun(std::uint32_t seed, bool everything) {
  Recorded run;
  TestScreen screen;
  LayoutEngine::main().setLogSink(
      [&run](const std::string& line) { run.engineLog.push_back(line); });
  LayoutEngine::main().setVisitingEverything(everything);
  // Constraints left over from an earlier test or run would shift the counts that snapshot()
  // records.
  EXPECT_EQ(LayoutEngine::main().solver().constraintCount(), 0u);
  std::mt19937 random(seed);
  const auto between = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  UIWindow& window = *screen.window;
  window.accessibilityIdentifier = "window";  // its log lines name it alike in both runs
  std::vector<std::shared_ptr<UIView>> views, containers;
  std::vector<std::shared_ptr<Logged<UILabel>>> labels;
  std::vector<std::shared_ptr<Logged<UIStackView>>> stacks;
  std::vector<std::shared_ptr<Logged<Baselined>>> baselined;
  std::vector<std::shared_ptr<Poking>> poking;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  // The name is the index the next view will get in views; root takes index 0, so the first box is
  // v1.
  const auto name = [&] { return "v" + std::to_string(views.size()); };
  auto root = logged(window, "root", run.log);
  views.push_back(root);
  containers.push_back(root);
  NSLayoutConstraint::activate(
      {root->topAnchor().equalTo(window.safeAreaLayoutGuide()->topAnchor()),
       root->leadingAnchor().equalTo(window.leadingAnchor(), 8),
       root->trailingAnchor().equalTo(window.trailingAnchor(), -8),
       root->bottomAnchor().equalTo(window.safeAreaLayoutGuide()->bottomAnchor())});
  const auto place = [&](UIView& view, UIView& parent) {
    // A view placed by its frame gets a random one and no constraints, so nothing of it enters the
    // list that later steps change.
    if (view.translatesAutoresizingMaskIntoConstraints()) {
      view.setFrame({double(between(0, 50)), double(between(0, 80)), double(between(10, 90)),
                     double(between(10, 60))});
      return;
    }
    std::vector<std::shared_ptr<NSLayoutConstraint>> made = {
        view.leadingAnchor().equalTo(parent.leadingAnchor(), between(0, 30)),
        view.topAnchor().equalTo(parent.topAnchor(), between(0, 40))};
    // Width is fixed in two cases out of three, and so is height; a view without a fixed height
    // gets an upper limit on its bottom half the time. What is left open must be settled by other
    // rules, such as the content's size.
    if (between(0, 2) != 0) made.push_back(view.widthAnchor().equalToConstant(between(10, 120)));
    if (between(0, 2) != 0) {
      made.push_back(view.heightAnchor().equalToConstant(between(5, 60)));
    } else if (between(0, 1) == 0) {
      made.push_back(view.bottomAnchor().lessThanOrEqualTo(parent.bottomAnchor(), -4));
    }
    // One view in four has its last constraint made optional, whichever that was; 999 at most
    // keeps it below required.
    if (between(0, 3) == 0) made.back()->setPriority(between(1, 999));
    NSLayoutConstraint::activate(made);
    // Kept so that later steps can change the constants of these constraints or switch them on and
    // off.
    constraints.insert(constraints.end(), made.begin(), made.end());
  };
  // Boxes at the window's top and bottom, under its bars, whose views are placed by their own safe
  // areas and the keyboard.
  std::vector<std::shared_ptr<UIView>> boxes;
  for (const bool top : {true, false}) {
    auto box = logged(window, name(), run.log);
    views.push_back(box);
    boxes.push_back(box);
    containers.push_back(box);
    auto inner = logged(*box, name(), run.log);
    views.push_back(inner);
    // The inner view has two upper limits on its bottom, the box's safe area and the top of the
    // keyboard's area, so both a moved box and a raised keyboard can bear on it.
    std::vector<std::shared_ptr<NSLayoutConstraint>> made = {
        top ? box->topAnchor().equalTo(window.topAnchor(), between(0, 40))
            : box->bottomAnchor().equalTo(window.bottomAnchor(), -between(0, 20)),
        box->leadingAnchor().equalTo(window.leadingAnchor(), between(0, 20)),
        box->widthAnchor().equalToConstant(between(60, 200)),
        box->heightAnchor().equalToConstant(between(40, 120)),
        inner->topAnchor().equalTo(box->safeAreaLayoutGuide()->topAnchor()),
        inner->bottomAnchor().lessThanOrEqualTo(box->safeAreaLayoutGuide()->bottomAnchor()),
        inner->bottomAnchor().lessThanOrEqualTo(window.keyboardLayoutGuide()->topAnchor()),
        inner->leadingAnchor().equalTo(box->leadingAnchor(), 4),
        inner->widthAnchor().equalToConstant(20)};
    NSLayoutConstraint::activate(made);
    constraints.insert(constraints.end(), made.begin(), made.end());
  }
  for (int i = 0; i < 40; ++i) {
    // This refers to the view itself and not to the vector's slot, so containers growing below
    // does not leave it dangling.
    UIView& parent = *containers[between(0, int(containers.size()) - 1)];
    // 0 and 1 make plain views, 2 and 3 labels, 4 and 5 stack views, and 6 a view with movable
    // baselines.
    const int kind = between(0, 6);
    if (kind <= 1) {
      std::shared_ptr<Logged<UIView>> view;
      // One plain view in four is a Poking one; of either sort, about one in five is placed by its
      // frame.
      if (between(0, 3) == 0) {
        auto poker = logged<Poking>(parent, name(), run.log, between(0, 4) != 0);
        poking.push_back(poker);
        view = poker;
      } else {
        view = logged(parent, name(), run.log, between(0, 4) != 0);
      }
      views.push_back(view);
      if (between(0, 1) == 0) containers.push_back(view);
      place(*view, parent);
      // Placed after a sibling, which may be placed by its frame.
      if (parent.subviews().size() > 1 && between(0, 2) == 0) {
        // The new view is last among the subviews, so the one before it is at size - 2; the size
        // check above keeps that index valid.
        auto& before = *parent.subviews()[parent.subviews().size() - 2];
        auto made =
            view->leadingAnchor().greaterThanOrEqualTo(before.trailingAnchor(), between(0, 10));
        // Half of these are required and may contradict the leading edge that place() has already
        // fixed. The engine then has to drop one and log it, which puts that path under comparison
        // too.
        made->setPriority(between(0, 1) == 0 ? 1000 : between(1, 999));
        made->setActive(true);
        constraints.push_back(made);
      }
      if (between(0, 6) == 0) {
        // A view placed by its own safe area: moved by every transform and frame above it.
        auto inner = logged(*view, name(), run.log);
        views.push_back(inner);
        // These are not added to constraints, so no step alters them directly and the view keeps
        // following the safe area.
        NSLayoutConstraint::activate(
            {inner->topAnchor().equalTo(view->safeAreaLayoutGuide()->topAnchor()),
             inner->leadingAnchor().equalTo(view->leadingAnchor()),
             inner->widthAnchor().equalToConstant(10), inner->heightAnchor().equalToConstant(10)});
      }
    } else if (kind <= 3) {
      auto label = logged<Logged<UILabel>>(parent, name(), run.log);
      label->setText(between(0, 1) == 0 ? "Full moon" : "A rather longer text that may wrap");
      label->setNumberOfLines(between(0, 2));
      views.push_back(label);
      labels.push_back(label);
      place(*label, parent);
    } else if (kind == 6) {
      auto view = logged<Logged<Baselined>>(parent, name(), run.log);
      views.push_back(view);
      baselined.push_back(view);
      place(*view, parent);
      // Its baseline placing a sibling.
      if (parent.subviews().size() > 1) {
        auto& other = *parent.subviews().front();
        // A sibling placed by its frame is passed over, since a baseline rule would compete with
        // that frame.
        if (&other != view.get() && !other.translatesAutoresizingMaskIntoConstraints()) {
          auto made = other.firstBaselineAnchor().equalTo(view->lastBaselineAnchor(), 2);
          made->setPriority(between(0, 1) == 0 ? 1000 : 600);
          made->setActive(true);
          constraints.push_back(made);
        }
      }
    } else {
      auto stack = logged<Logged<UIStackView>>(parent, name(), run.log);
      stack->setAxis(between(0, 1) == 0 ? UILayoutConstraintAxis::vertical
                                        : UILayoutConstraintAxis::horizontal);
      stack->setAlignment(between(0, 1) == 0 ? UIStackView::Alignment::fill
                                             : UIStackView::Alignment::firstBaseline);
      stack->setSpacing(between(0, 8));
      // The number of labels is drawn once, at the start of the loop, and is from 1 to 4.
      for (int j = between(1, 4); j > 0; --j) {
        // The stack adds its labels through addArrangedSubview(), so logged() does not fit and its
        // steps are done by hand. The log is set before the label is added here, so writes from
        // the adding are recorded.
        auto label = UIView::make<Logged<UILabel>>();
        label->accessibilityIdentifier = name();
        label->log = &run.log;
        label->setText(std::string(std::size_t(between(1, 12)), 'x'));
        stack->addArrangedSubview(label);
        views.push_back(label);
        labels.push_back(label);
      }
      views.push_back(stack);
      stacks.push_back(stack);
      place(*stack, parent);
    }
  }
  // Views taken out of the tree wait here until a later step puts the last one back, perhaps under
  // another container.
  std::vector<std::shared_ptr<UIView>> detached;
  const auto snapshot = [&] {
    window.layoutIfNeeded();
    // Rules the engine added or left out show in the solver's size before any frame does.
    const auto& solver = LayoutEngine::main().solver();
    run.frames.push_back(solver.constraintCount());
    run.frames.push_back(solver.rowCount());
    run.frames.push_back(lastLayoutSettled());
    // Adds one entry for each layout, which also marks in the engine's log where one layout ends
    // and the next begins.
    run.engineLog.push_back(lastLayoutOverflow());
    for (const auto& view : views) {
      const CGRect b = view->bounds();
      const CGPoint c = view->center();
      for (const double value : {b.x, b.y, b.width, b.height, c.x, c.y}) {
        // Comparing bits demands exact equality: 0.0 and -0.0 count as different, while a NaN
        // equals itself, which it would not as a double.
        run.frames.push_back(std::bit_cast<std::uint64_t>(value));
      }
    }
  };
  snapshot();
  // Read after the first snapshot, so the opening layout, where new views have to be placed in
  // either mode, does not blur the comparison.
  const LayoutVisits before = layoutVisits();
  for (int step = 0; step < 60; ++step) {
    // The marker ties the entries to their step, so a write that came one step late would make the
    // two logs differ.
    run.log.push_back("step " + std::to_string(step));
    // The draw starts at 1, so root is never picked. The reference stays valid because no step
    // adds to views.
    const auto& any = views[std::size_t(between(1, int(views.size()) - 1))];
    switch (between(0, 11)) {
      case 0:
      case 1:
        if (!constraints.empty()) {
          // An inactive constraint may be picked too; it just stores the number, which then counts
          // if a later step activates it.
          constraints[std::size_t(between(0, int(constraints.size()) - 1))]->setConstant(
              between(-20, 80));
        }
        break;
      case 2:
        if (!labels.empty()) {
          // The length may be 0, so a label losing its text altogether is covered.
          labels[std::size_t(between(0, int(labels.size()) - 1))]->setText(
              std::string(std::size_t(between(0, 30)), 'y'));
        }
        break;
      case 3:
        any->setHidden(!any->isHidden());
        break;
      case 4:
        if (!detached.empty() && between(0, 1) == 0) {
          containers[std::size_t(between(0, int(containers.size()) - 1))]->addSubview(
              detached.back());
          // The container holds the view by now, and views does as well, so dropping this
          // reference does not destroy it.
          detached.pop_back();
        } else if (any->superview() && any->isDescendant(*root)) {
          detached.push_back(any);
          any->removeFromSuperview();
        }
        break;
      case 5:
        if (any->translatesAutoresizingMaskIntoConstraints()) {
          any->setFrame({double(between(0, 60)), double(between(0, 60)), double(between(5, 80)),
                         double(between(5, 80))});
        } else if (auto parent = any->superview()) {
          // Asks for at least a quarter of the superview's width, at random priority. Unlike the
          // fixed sizes, this makes the view's width depend on another view's, and the new
          // constraint joins those that later steps change.
          auto made = any->widthAnchor().greaterThanOrEqualTo(parent->widthAnchor(), 0.25);
          made->setPriority(between(1, 1000));
          made->setActive(true);
          constraints.push_back(made);
        }
        break;
      case 6:
        if (!constraints.empty()) {
          // Switches on in one case out of three and off otherwise. Asking for the state it
          // already has does nothing; switching on where the items have no common ancestor, as
          // with a detached view, writes a line to the engine's log.
          constraints[std::size_t(between(0, int(constraints.size()) - 1))]->setActive(
              between(0, 2) == 0);
        }
        break;
      case 7:
        // The language leaves open which argument is drawn first, but both runs execute the same
        // compiled call, so they draw alike.
        any->setContentHuggingPriority(between(1, 1000), between(0, 1) == 0
                                                             ? UILayoutConstraintAxis::horizontal
                                                             : UILayoutConstraintAxis::vertical);
        break;
      case 8: {
        const CGRect b = any->bounds();
        // Keeps the size and shifts just the origin, as scrolling does, so the subviews move on
        // screen while the view itself stays.
        any->setBounds({double(between(-10, 10)), double(between(-10, 10)), b.width, b.height});
        break;
      }
      case 9:
        if (between(0, 1) == 0) {
          // Often a box under the bars, whose safe area follows it.
          UIView& moved = between(0, 1) == 0 ? *boxes[std::size_t(between(0, 1))] : *any;
          // Half of these moves go to one of the two boxes, chosen evenly, and the rest to
          // whichever view was drawn for this step.
          moved.setTransform(CGAffineTransform::translation(between(-30, 30), between(-30, 30)));
        } else {
          window.setKeyboardHeight(between(0, 1) == 0 ? 0 : 300);
        }
        break;
      case 10:
        if (!baselined.empty() && between(0, 1) == 0) {
          // The baseline changes without notice to its view; marking root is what asks for a
          // layout in which the new value can be read.
          baselined[std::size_t(between(0, int(baselined.size()) - 1))]->baseline = between(0, 15);
          root->setNeedsLayout();
        } else if (!stacks.empty()) {
          auto& stack = *stacks[std::size_t(between(0, int(stacks.size()) - 1))];
          stack.setSpacing(between(0, 12));
          // The axis is only ever set to vertical here, so stacks that began horizontal turn over
          // time and the others keep their direction.
          if (between(0, 1) == 0) stack.setAxis(UILayoutConstraintAxis::vertical);
        }
        break;
      default:
        if (!poking.empty()) {
          auto& poker = *poking[std::size_t(between(0, int(poking.size()) - 1))];
          // The mark makes the view's layoutSubviews run in the next layout, and the flag makes
          // that call mark the following sibling while the pass is still under way.
          poker.poke = true;
          poker.setNeedsLayout();
        }
        any->setNeedsLayout();
        // One time in ten the view goes over to being placed by its frame; otherwise it is placed
        // by constraints from now on, even if it had a frame before.
        any->setTranslatesAutoresizingMaskIntoConstraints(between(0, 9) == 0);
        break;
    }
    snapshot();
  }
  run.visits = since(before);
  // The engine is shared by the whole process, so a mode left on would carry over into later
  // tests.
  LayoutEngine::main().setVisitingEverything(false);
  return run;
}

TEST(RelayoutTest, ARandomScreenChangedAtRandomLaysOutAsAPassOverEveryViewWould) {
  std::uint64_t placedMarked = 0, placedEverything = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The two runs of a seed differ in one flag, so a difference between their records comes from
    // which views the engine visits. ASSERT stops at the first seed that differs.
    const Recorded marked = randomRun(seed, false);
    const Recorded everything = randomRun(seed, true);
    ASSERT_EQ(marked.log, everything.log);
    ASSERT_EQ(marked.frames, everything.frames);
    ASSERT_EQ(marked.engineLog, everything.engineLog);
    placedMarked += marked.visits.placed;
    placedEverything += everything.visits.placed;
  }
  // The marks left most views alone, or the comparison proves little.
  EXPECT_LT(placedMarked * 3, placedEverything);
}

}  // namespace
}  // namespace platform
