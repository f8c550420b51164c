#include "platform/uikit/UIStackView.h"

#include <algorithm>

#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::LayoutEngine;

namespace {
using A = NSLayoutAttribute;
using R = NSLayoutRelation;
}  // namespace

UIStackView::UIStackView(CGRect frame) : UIView(frame) {}

UIStackView::UIStackView(std::vector<std::shared_ptr<UIView>> arranged)
    : arranged_(std::move(arranged)) {}

// The views handed to the constructor become subviews here, because addSubview() needs the backing
// layer and a shared pointer to the stack, and neither is available during construction.
void UIStackView::didCreate() {
  // Set before the rebuild() below, which does nothing while the flag is false.
  created_ = true;
  for (const auto& v : arranged_) {
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (v->superview().get() != this) addSubview(v);
  }
  rebuild();
}

void UIStackView::setAxis(UILayoutConstraintAxis axis) {
  axis_ = axis;
  rebuild();
}
void UIStackView::setDistribution(Distribution distribution) {
  distribution_ = distribution;
  rebuild();
}
void UIStackView::setAlignment(Alignment alignment) {
  alignment_ = alignment;
  rebuild();
}
void UIStackView::setSpacing(double spacing) {
  if (spacing == spacing_) return;
  spacing_ = spacing;
  // Only the gaps' constants change (of the arrangement as the engine has it: a pending rebuild
  // runs first, as it would have when it was asked for).
  LayoutEngine::main().runDeferred();
  // The identifier is what tells the gaps from the other constraints, so it has to match the one
  // given in updateDeferredConstraints().
  for (const auto& c : arrangement_) {
    if (c->identifier == "UISV-spacing") c->setConstant(spacing);
  }
  setNeedsLayout();
}

void UIStackView::addArrangedSubview(std::shared_ptr<UIView> view) {
  insertArrangedSubview(std::move(view), arranged_.size());
}

// For a view already arranged, the index counts positions after the view has been taken out. With
// a, b, c arranged, inserting a at 2 gives b, c, a; an index of 3 is cut to 2 and gives the same.
void UIStackView::insertArrangedSubview(std::shared_ptr<UIView> view, size_t index) {
  if (!view || view.get() == this) return;
  // Arranged views are subviews: a view from elsewhere is not in the arrangement, and adding one
  // costs no search.
  if (view->superview().get() == this) {
    arranged_.erase(std::remove(arranged_.begin(), arranged_.end(), view), arranged_.end());
  }
  index = std::min(index, arranged_.size());
  arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  // If the view comes from another stack, addSubview() first removes it there, and that stack's
  // willRemoveSubview() drops it from its own arrangement.
  if (view->superview().get() != this) addSubview(view);
  rebuild();
}

void UIStackView::removeArrangedSubview(const std::shared_ptr<UIView>& view) {
  auto it = std::find(arranged_.begin(), arranged_.end(), view);
  if (it == arranged_.end()) return;
  arranged_.erase(it);
  rebuild();
}

// Covers a view that leaves through removeFromSuperview() instead of removeArrangedSubview(), so
// that arranged_ does not go on holding it.
void UIStackView::willRemoveSubview(UIView& subview) {
  auto it = std::find_if(arranged_.begin(), arranged_.end(),
                         [&](const auto& v) { return v.get() == &subview; });
  if (it == arranged_.end()) return;
  arranged_.erase(it);
  rebuild();
}

// Subviews that are not arranged have no part in the constraints, so hiding or showing one needs
// no rebuild.
void UIStackView::subviewHiddenChanged(UIView& subview) {
  if (std::any_of(arranged_.begin(), arranged_.end(),
                  [&](const auto& v) { return v.get() == &subview; })) {
    rebuild();
  }
}

// Settings changed before didCreate() are only stored; the rebuild that didCreate() asks for picks
// them up.
void UIStackView::rebuild() {
  if (!created_) return;
  LayoutEngine::main().defer(*this);
  setNeedsLayout();
}

void UIStackView::updateDeferredConstraints() {
  NSLayoutConstraint::deactivate(arrangement_);
  arrangement_.clear();
  for (const auto& guide : spacers_) removeLayoutGuide(guide);
  spacers_.clear();

  std::vector<std::shared_ptr<UIView>> views;
  for (const auto& v : arranged_) {
    if (!v->isHidden() && v->superview().get() == this) views.push_back(v);
  }
  const bool horizontal = axis_ == UILayoutConstraintAxis::horizontal;
  const A lead = horizontal ? A::leading : A::top, trail = horizontal ? A::trailing : A::bottom;
  const A length = horizontal ? A::width : A::height, center = horizontal ? A::centerX : A::centerY;
  const A crossLead = horizontal ? A::top : A::leading;
  const A crossTrail = horizontal ? A::bottom : A::trailing;
  const A crossCenter = horizontal ? A::centerY : A::centerX;
  const A crossLength = horizontal ? A::height : A::width;
  auto self = sharedView();
  auto add = [&](const std::shared_ptr<LayoutItem>& a, A aa, R r,
                 const std::shared_ptr<LayoutItem>& b, A ba, double multiplier, double constant,
                 const char* id, UILayoutPriority priority = LayoutPriority::required) {
    auto c = NSLayoutConstraint::make(a, aa, r, b, ba, multiplier, constant);
    c->identifier = id;
    c->origin = NSLayoutConstraint::Origin::stackView;
    if (priority < 1) {
      LayoutEngine::setInternalPriority(*c, priority);
    } else {
      c->setPriority(priority);
    }
    arrangement_.push_back(c);
  };

  // A hidden view takes no room but keeps its place along the axis: where the view shown before it
  // ends (the stack's own start when none is), with no length, just short of required so that a
  // size it must have of its own is kept without a conflict. Across the axis it is aligned as the
  // views shown are, by rules that only settle what nothing else does: it never sets the stack's
  // thickness.
  const std::shared_ptr<UIView>* shownBefore = nullptr;
  for (const auto& v : arranged_) {
    if (v->superview().get() != this) continue;
    if (!v->isHidden()) {
      shownBefore = &v;
      continue;
    }
    constexpr UILayoutPriority kHiding = LayoutPriority::required - 1;
    const auto& after = shownBefore ? std::shared_ptr<LayoutItem>(*shownBefore) : self;
    add(v, lead, R::equal, after, shownBefore ? trail : lead, 1, 0, "UISV-hiding", kHiding);
    add(v, length, R::equal, nullptr, A::notAnAttribute, 0, 0, "UISV-hiding", kHiding);
    constexpr UILayoutPriority kAcross = uikit_internal::kArrangementOrderPriority;
    switch (alignment_) {
      case Alignment::fill:
        // Its leading edge first, where its own size keeps it from filling the stack.
        add(v, crossLead, R::equal, self, crossLead, 1, 0, "UISV-alignment", kAcross);
        LayoutEngine::setInternalPriority(*arrangement_.back(), kAcross, 2);
        add(v, crossTrail, R::equal, self, crossTrail, 1, 0, "UISV-alignment", kAcross);
        break;
      case Alignment::leading:
      case Alignment::top:
      case Alignment::firstBaseline:
        add(v, crossLead, R::equal, self, crossLead, 1, 0, "UISV-alignment", kAcross);
        break;
      case Alignment::trailing:
      case Alignment::bottom:
      case Alignment::lastBaseline:
        add(v, crossTrail, R::equal, self, crossTrail, 1, 0, "UISV-alignment", kAcross);
        break;
      case Alignment::center:
        add(v, crossCenter, R::equal, self, crossCenter, 1, 0, "UISV-alignment", kAcross);
        break;
    }
  }
  if (views.empty()) {
    NSLayoutConstraint::activate(arrangement_);
    setNeedsLayout();
    return;
  }

  add(views.front(), lead, R::equal, self, lead, 1, 0, "UISV-canvas-connection");
  add(views.back(), trail, R::equal, self, trail, 1, 0, "UISV-canvas-connection");
  const bool distributing =
      distribution_ == Distribution::equalSpacing || distribution_ == Distribution::equalCentering;
  for (size_t i = 1; i < views.size(); ++i) {
    add(views[i], lead, distributing ? R::greaterThanOrEqual : R::equal, views[i - 1], trail, 1,
        spacing_, "UISV-spacing");
  }
  if (distribution_ == Distribution::fill || distribution_ == Distribution::equalSpacing) {
    // What hugging and compression resistance leave open is settled by the views' order: below
    // every priority a program gives, each view is held to no length the harder the later it
    // comes. So the first view the constraints leave free takes the room to spare, and a
    // shortfall is taken from the last.
    for (size_t i = 0; i < views.size(); ++i) {
      auto order =
          NSLayoutConstraint::make(views[i], length, R::equal, nullptr, A::notAnAttribute, 0, 0);
      order->identifier = "UISV-ambiguity-order";
      order->origin = NSLayoutConstraint::Origin::stackView;
      LayoutEngine::setInternalPriority(*order, uikit_internal::kArrangementOrderPriority,
                                        static_cast<double>(i + 1));
      arrangement_.push_back(order);
    }
  }
  if (distribution_ == Distribution::fillEqually) {
    for (size_t i = 1; i < views.size(); ++i) {
      add(views[i], length, R::equal, views[0], length, 1, 0, "UISV-fill-equally");
    }
  } else if (distribution_ == Distribution::fillProportionally) {
    auto lengthOf = [&](UIView& v) {
      const CGSize s = v.intrinsicContentSize();
      return std::max(horizontal ? s.width : s.height, 0.0);
    };
    const double first = lengthOf(*views[0]);
    for (size_t i = 1; i < views.size() && first > 0; ++i) {
      const double mine = lengthOf(*views[i]);
      if (mine > 0) {
        add(views[i], length, R::equal, views[0], length, mine / first, 0,
            "UISV-fill-proportionally", 999);
      }
    }
  } else if (distributing) {
    // Equal gaps (or equal centre distances) through guides between neighbours.
    std::shared_ptr<UILayoutGuide> firstGuide;
    for (size_t i = 1; i < views.size(); ++i) {
      auto guide = std::make_shared<UILayoutGuide>();
      guide->identifier = "UISV-distributing";
      addLayoutGuide(guide);
      spacers_.push_back(guide);
      const bool centres = distribution_ == Distribution::equalCentering;
      add(guide, lead, R::equal, views[i - 1], centres ? center : trail, 1, 0, "UISV-distributing");
      add(guide, trail, R::equal, views[i], centres ? center : lead, 1, 0, "UISV-distributing");
      if (!firstGuide) {
        firstGuide = guide;
      } else {
        add(guide, length, R::equal, firstGuide, length, 1, 0, "UISV-distributing-edge");
      }
    }
  }

  const bool fill = alignment_ == Alignment::fill;
  const bool baselines = horizontal && (alignment_ == Alignment::firstBaseline ||
                                        alignment_ == Alignment::lastBaseline);
  if (baselines) {
    // Every view's baseline at the first view's, all inside the stack, and the row as high up
    // (first baseline) or as low down (last) as the stack lets it be.
    const A baseline = alignment_ == Alignment::firstBaseline ? A::firstBaseline : A::lastBaseline;
    for (const auto& v : views) {
      if (v != views.front()) {
        add(v, baseline, R::equal, views.front(), baseline, 1, 0, "UISV-alignment");
      }
      add(v, crossLead, R::greaterThanOrEqual, self, crossLead, 1, 0, "UISV-spanning-boundary");
      add(v, crossTrail, R::lessThanOrEqual, self, crossTrail, 1, 0, "UISV-spanning-boundary");
    }
    const A edge = alignment_ == Alignment::firstBaseline ? crossLead : crossTrail;
    add(views.front(), edge, R::equal, self, edge, 1, 0, "UISV-alignment",
        uikit_internal::kArrangementOrderPriority);
  }
  for (const auto& v : views) {
    if (baselines) break;
    switch (alignment_) {
      case Alignment::fill:
        add(v, crossLead, R::equal, self, crossLead, 1, 0, "UISV-alignment");
        add(v, crossTrail, R::equal, self, crossTrail, 1, 0, "UISV-alignment");
        break;
      case Alignment::leading:
      case Alignment::top:
      case Alignment::firstBaseline:
        add(v, crossLead, R::equal, self, crossLead, 1, 0, "UISV-alignment");
        add(v, crossTrail, R::lessThanOrEqual, self, crossTrail, 1, 0, "UISV-spanning-boundary");
        break;
      case Alignment::trailing:
      case Alignment::bottom:
      case Alignment::lastBaseline:
        add(v, crossTrail, R::equal, self, crossTrail, 1, 0, "UISV-alignment");
        add(v, crossLead, R::greaterThanOrEqual, self, crossLead, 1, 0, "UISV-spanning-boundary");
        break;
      case Alignment::center:
        add(v, crossCenter, R::equal, self, crossCenter, 1, 0, "UISV-alignment");
        add(v, crossLead, R::greaterThanOrEqual, self, crossLead, 1, 0, "UISV-spanning-boundary");
        break;
    }
  }
  if (!fill) {
    // The stack is as thick as its thickest view, unless told otherwise.
    auto fit =
        NSLayoutConstraint::make(self, crossLength, R::equal, nullptr, A::notAnAttribute, 0, 0);
    fit->identifier = "UISV-canvas-fit";
    fit->origin = NSLayoutConstraint::Origin::stackView;
    fit->setPriority(49);
    arrangement_.push_back(fit);
  }
  NSLayoutConstraint::activate(arrangement_);
  setNeedsLayout();
}

}  // namespace platform
