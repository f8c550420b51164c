#include "platform/uikit/internal/LayoutEngine.h"

#include <cmath>
#include <iostream>
#include <new>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIWindow.h"

namespace platform::uikit_internal {
namespace {

using uikit::solver::Expression;
using uikit::solver::Relation;

bool isPosition(NSLayoutAttribute attribute) {
  return attribute != NSLayoutAttribute::width && attribute != NSLayoutAttribute::height &&
         attribute != NSLayoutAttribute::notAnAttribute;
}

bool isXAxis(NSLayoutAttribute attribute) {
  switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::leading:
    case NSLayoutAttribute::trailing:
    case NSLayoutAttribute::centerX:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<NSLayoutConstraint> makeInternal(LayoutItem& first, NSLayoutAttribute a1,
                                                 NSLayoutRelation relation, LayoutItem* second,
                                                 NSLayoutAttribute a2, double constant,
                                                 UILayoutPriority priority,
                                                 NSLayoutConstraint::Origin origin) {
  auto c = NSLayoutConstraint::make(first.shared_from_this(), a1, relation,
                                    second ? second->shared_from_this() : nullptr, a2, 1, constant);
  c->setPriority(priority);
  c->origin = origin;
  return c;
}

double roundToPixels(double value, double scale) { return std::round(value * scale) / scale; }

}  // namespace

void LayoutEngine::setInternalPriority(NSLayoutConstraint& constraint, UILayoutPriority priority,
                                       double strength) {
  constraint.priority_ = priority;
  constraint.strength_ = strength;
}

std::vector<std::string> LayoutEngine::ambiguousParts(UIView& view) {
  const auto& own = view.variables();
  auto superview = view.superview();
  const LayoutItem::Variables* parent = superview ? &superview->variables() : nullptr;
  // After variables(): making them may renew the solver.
  auto& solver = *solver_;
  const auto fixed = [&](uikit::solver::Variable v, const uikit::solver::Variable* from) {
    Expression e{{{v, 1}}};
    if (from) e.terms.push_back({*from, -1});
    return solver.isDetermined(e, kArrangementOrderPriority);
  };
  std::vector<std::string> parts;
  if (!fixed(own.left, parent ? &parent->left : nullptr)) parts.push_back("x");
  if (!fixed(own.top, parent ? &parent->top : nullptr)) parts.push_back("y");
  if (!fixed(own.width, nullptr)) parts.push_back("width");
  if (!fixed(own.height, nullptr)) parts.push_back("height");
  return parts;
}

AmbiguityReport LayoutEngine::ambiguousViews(const std::vector<UIView*>& views,
                                             std::uint64_t budget) {
  AmbiguityReport report;
  std::uint64_t spent = 0;
  for (std::size_t i = 0; i < views.size(); ++i) {
    if (spent > budget) {
      report.unchecked = views.size() - i;
      break;
    }
    const std::uint64_t before = solver_->work().questionCellWrites;
    std::vector<std::string> free = ambiguousParts(*views[i]);
    const std::uint64_t after = solver_->work().questionCellWrites;
    spent += after >= before ? after - before : after;
    if (!free.empty()) report.views.push_back({views[i], std::move(free)});
  }
  return report;
}

// The engine expression of an item's attribute (leading is left: layouts run left to right).
void LayoutEngine::addAttribute(Expression& e, LayoutItem& item, NSLayoutAttribute attribute,
                                double factor) {
  const auto& v = item.variables();
  switch (attribute) {
    case NSLayoutAttribute::left:
    case NSLayoutAttribute::leading:
      e.terms.push_back({v.left, factor});
      return;
    case NSLayoutAttribute::right:
    case NSLayoutAttribute::trailing:
      e.terms.push_back({v.left, factor});
      e.terms.push_back({v.width, factor});
      return;
    case NSLayoutAttribute::top:
      e.terms.push_back({v.top, factor});
      return;
    case NSLayoutAttribute::bottom:
      e.terms.push_back({v.top, factor});
      e.terms.push_back({v.height, factor});
      return;
    case NSLayoutAttribute::centerX:
      e.terms.push_back({v.left, factor});
      e.terms.push_back({v.width, factor / 2});
      return;
    case NSLayoutAttribute::centerY:
      e.terms.push_back({v.top, factor});
      e.terms.push_back({v.height, factor / 2});
      return;
    case NSLayoutAttribute::firstBaseline:
    case NSLayoutAttribute::lastBaseline:
      // A view's baseline guide, which the layout passes place; anything else has its bottom.
      if (auto* view = dynamic_cast<UIView*>(&item)) {
        auto& guide = view->baselineGuide(attribute == NSLayoutAttribute::lastBaseline);
        e.terms.push_back({guide.variables().top, factor});
      } else {
        e.terms.push_back({v.top, factor});
        e.terms.push_back({v.height, factor});
      }
      return;
    case NSLayoutAttribute::width:
      e.terms.push_back({v.width, factor});
      return;
    case NSLayoutAttribute::height:
      e.terms.push_back({v.height, factor});
      return;
    case NSLayoutAttribute::notAnAttribute:
      return;
  }
}

LayoutEngine& LayoutEngine::main() {
  // Never destroyed: views and constraints released during exit still reach it.
  static LayoutEngine* engine = new LayoutEngine();
  return *engine;
}

void LayoutEngine::setLogSink(std::function<void(const std::string&)> sink) {
  sink_ = std::move(sink);
}

void LayoutEngine::log(const std::string& line) {
  if (sink_) {
    sink_(line);
  } else {
    std::cerr << line << '\n';
  }
}

std::vector<std::string> LayoutEngine::takeConflicts() {
  std::vector<std::string> out;
  out.swap(conflicts_);
  return out;
}

void LayoutEngine::defer(UIView& view) {
  if (!deferred_.empty() && deferred_.back().lock().get() == &view) return;
  std::erase_if(deferred_, [&view](const std::weak_ptr<UIView>& v) {
    auto locked = v.lock();
    return !locked || locked.get() == &view;
  });
  deferred_.push_back(view.sharedView());
}

void LayoutEngine::runDeferred() {
  if (runningDeferred_ || deferred_.empty()) return;
  runningDeferred_ = true;
  try {
    while (!deferred_.empty()) {
      auto view = deferred_.front().lock();
      deferred_.erase(deferred_.begin());
      if (view) view->updateDeferredConstraints();
    }
  } catch (...) {
    runningDeferred_ = false;
    throw;
  }
  runningDeferred_ = false;
}

bool LayoutEngine::add(NSLayoutConstraint& c) {
  if (c.engineId_.id != 0) return true;
  auto first = c.first_.lock();
  if (!first) return false;
  runDeferred();
  if (c.engineId_.id != 0) return true;
  bump();
  if (c.priority_ < 1 && !addingRules_) {
    waitingRules_.push_back(c.weak_from_this());
    return true;
  }
  Expression e;
  addAttribute(e, *first, c.firstAttribute_, 1);
  if (auto second = c.second_.lock();
      second && c.secondAttribute_ != NSLayoutAttribute::notAnAttribute) {
    addAttribute(e, *second, c.secondAttribute_, -c.multiplier_);
    // Positions are taken in the coordinates of the items' nearest common ancestor (the view the
    // constraint is installed on): `first - origin == m * (second - origin) + c`, whose origin
    // terms cancel unless a multiplier scales them. So a multiplier works on the ancestor's own
    // bounds, and moving the ancestor never moves what it holds.
    auto ancestor = c.installedOn_.lock();
    if (c.multiplier_ != 1 && isPosition(c.firstAttribute_) && ancestor) {
      const auto& v = ancestor->variables();
      e.terms.push_back({isXAxis(c.firstAttribute_) ? v.left : v.top, c.multiplier_ - 1});
    }
  }
  e.constant = -c.constant_;
  const Relation relation = c.relation_ == NSLayoutRelation::equal ? Relation::equal
                            : c.relation_ == NSLayoutRelation::greaterThanOrEqual
                                ? Relation::greaterThanOrEqual
                                : Relation::lessThanOrEqual;
  uikit::solver::Solver::AddResult result;
  try {
    result = solver_->addConstraint(e, relation, c.priority_, c.strength_);
  } catch (const std::bad_alloc&) {
    abandonSolver();
    throw;
  }
  if (!result.added()) {
    reportConflict(c, result.conflicts);
    return false;
  }
  c.engineId_ = result.constraint;
  owners_[result.constraint.id] = c.weak_from_this();
  return true;
}

void LayoutEngine::remove(NSLayoutConstraint& c) {
  if (c.engineId_.id == 0) return;
  bump();
  try {
    runDeferred();
    if (c.engineId_.id == 0) return;
    solver_->removeConstraint(c.engineId_);
  } catch (const std::bad_alloc&) {
    // Removal runs in destructors, which must not throw: the request already failing (or done)
    // is told by the next layout.
    abandonSolver();
    return;
  }
  owners_.erase(c.engineId_.id);
  c.engineId_ = {};
  if (solver_->constraintCount() == 0) {
    solver_ = std::make_unique<uikit::solver::Solver>();
    ++epoch_;
  }
}

void LayoutEngine::releaseHierarchy(UIView& top) {
  const std::size_t inSolver = solver_->constraintCount();
  if (inSolver == 0) return;
  std::size_t held = 0;
  const auto count = [&held](const std::shared_ptr<NSLayoutConstraint>& c) {
    if (c && c->engineId_.id != 0) ++held;
  };
  std::vector<UIView*> stack{&top};
  while (!stack.empty()) {
    UIView* view = stack.back();
    stack.pop_back();
    for (const auto& c : view->constraints_) count(c);
    const auto& s = view->engine_;
    for (const auto* slots : {s.content, s.autoresizing, s.safeArea, s.keyboard}) {
      for (int i = 0; i < 4; ++i) count(slots[i]);
    }
    for (const auto* slots : {s.nonNegative, s.baselinePlacement}) {
      for (int i = 0; i < 2; ++i) count(slots[i]);
    }
    for (const auto& sub : view->subviews_) {
      // A subview the program still holds outlives this release with its constraints.
      if (sub.use_count() > 1) return;
      stack.push_back(sub.get());
    }
  }
  if (held != inSolver) return;
  for (auto& [id, owner] : owners_) {
    if (auto constraint = owner.lock()) constraint->engineId_ = {};
  }
  owners_.clear();
  solver_ = std::make_unique<uikit::solver::Solver>();
  ++epoch_;
  bump();
}

void LayoutEngine::constantChanged(NSLayoutConstraint& c) {
  bump();
  runDeferred();
  if (c.engineId_.id == 0) {
    // A constraint dropped for a conflict gets another chance with its new constant.
    add(c);
    return;
  }
  bool changed = false;
  try {
    changed = solver_->setConstant(c.engineId_, -c.constant_);
  } catch (const std::bad_alloc&) {
    abandonSolver();
    throw;
  }
  if (!changed) {
    owners_.erase(c.engineId_.id);
    c.engineId_ = {};
    reportConflict(c, solver_->lastConflicts());
  }
}

void LayoutEngine::addWaitingRules(UIView& root) {
  // Added in place: an addition here adds what it brings at once, so neither list grows on the
  // way, and both keep their room for the next pass.
  addingRules_ = true;
  try {
    for (std::size_t i = 0; i < waitingRules_.size(); ++i) {
      if (auto c = waitingRules_[i].lock(); c && c->active_) add(*c);
    }
    waitingRules_.clear();
    // The views this pass did not sync were last found fixed at the shape their hierarchy
    // settled at; where the shape moved since, every such view of the hierarchy is asked again,
    // in tree order, as a pass syncing them all would.
    auto& settled = root.engine_;
    const bool unmoved =
        settled.sizesSettledEpoch == epoch_ && settled.sizesSettledShape == solver_->shape();
    if (!unmoved) {
      sizesToKeep_.clear();
      std::vector<UIView*> stack{&root};
      while (!stack.empty()) {
        UIView* view = stack.back();
        stack.pop_back();
        const auto& e = view->engine_;
        if (!view->translatesAutoresizing_ && (!e.nonNegative[0] || !e.nonNegative[1])) {
          sizesToKeep_.push_back(view);
        }
        for (auto it = view->subviews_.rbegin(); it != view->subviews_.rend(); ++it) {
          stack.push_back(it->get());
        }
      }
    }
    bool ruled = false;
    // What nothing else decides about a size, this does: never below 0. A size everything else
    // fixes needs no such rule (most do, and each rule costs a weighted constraint); one that may
    // vary gets it, and keeps it.
    for (std::size_t i = 0; i < sizesToKeep_.size(); ++i) {
      UIView* view = sizesToKeep_[i];
      auto& s = view->engine_;
      const auto& v = view->variables();
      if (s.sizesFixedEpoch == epoch_ && s.sizesFixedShape == solver_->shape()) continue;
      for (int axis = 0; axis < 2; ++axis) {
        auto& slot = s.nonNegative[axis];
        if (slot ||
            solver_->isSurelyDetermined(axis == 0 ? v.width : v.height, kNonNegativeSizePriority)) {
          continue;
        }
        using A = NSLayoutAttribute;
        slot = makeInternal(*view, axis == 0 ? A::width : A::height,
                            NSLayoutRelation::greaterThanOrEqual, nullptr, A::notAnAttribute, 0,
                            LayoutPriority::required, NSLayoutConstraint::Origin::contentSize);
        setInternalPriority(*slot, kNonNegativeSizePriority);
        slot->active_ = true;
        slot->installedOn_ = view->sharedView();
        add(*slot);
        ruled = true;
      }
      s.sizesFixedEpoch = epoch_;
      s.sizesFixedShape = solver_->shape();
    }
    sizesToKeep_.clear();
    // With no rule added, every view without one was found fixed at this very shape.
    settled.sizesSettledEpoch = ruled ? 0 : epoch_;
    settled.sizesSettledShape = ruled ? 0 : solver_->shape();
  } catch (...) {
    waitingRules_.clear();
    sizesToKeep_.clear();
    addingRules_ = false;
    throw;
  }
  addingRules_ = false;
}

void LayoutEngine::abandonSolver() {
  solver_.reset();  // first: its memory is what the next steps need
  for (auto& [id, owner] : owners_) {
    if (auto constraint = owner.lock()) constraint->engineId_ = {};
  }
  owners_.clear();
  solver_ = std::make_unique<uikit::solver::Solver>();
  ++epoch_;
  solverLost_ = true;
  bump();
}

void LayoutEngine::reportConflict(NSLayoutConstraint& refused,
                                  const std::vector<uikit::solver::ConstraintId>& conflicts) {
  std::string line = "Unable to simultaneously satisfy constraints: ";
  bool firstName = true;
  for (const auto& id : conflicts) {
    auto it = owners_.find(id.id);
    if (it == owners_.end()) continue;
    if (auto other = it->second.lock()) {
      line += (firstName ? "<" : ", <") + other->description() + ">";
      firstName = false;
    }
  }
  line += (firstName ? "<" : ", <") + refused.description() + ">; breaking <" +
          refused.description() + ">";
  conflicts_.push_back(refused.description());
  log(line);
}

void LayoutEngine::owe(UIView& view, Owed kind) {
  view.engine_.owed[kind].own = true;
  listUp(view, kind);
}

void LayoutEngine::listUp(UIView& view, Owed kind) {
  // As far as the first view already listed (or the top-level view).
  for (UIView* v = &view;;) {
    auto& owed = v->engine_.owed[kind];
    if (owed.listed) return;
    const auto parent = v->superview_.lock();
    if (!parent) return;
    owed.listed = true;
    parent->engine_.owed[kind].below.push_back(v);
    v = parent.get();
  }
}

void LayoutEngine::unlist(UIView& view) {
  const auto parent = view.superview_.lock();
  for (int kind = 0; kind < 3; ++kind) {
    auto& owed = view.engine_.owed[kind];
    if (!owed.listed) continue;
    owed.listed = false;
    if (!parent) continue;
    auto& below = parent->engine_.owed[kind].below;
    if (auto it = std::find(below.begin(), below.end(), &view); it != below.end()) below.erase(it);
  }
}

template <typename Visitor>
void LayoutEngine::walk(UIView& view, Owed kind, bool all, Visitor& visitor) {
  auto& owed = view.engine_.owed[kind];
  if (all || owed.own) {
    owed.own = false;
    visitor.visit(view);
  }
  visitor.enter(view);
  // The subviews as they stand after the view's own work (a layoutSubviews may add some).
  const auto take = [&owed, kind] {
    std::vector<std::shared_ptr<UIView>> taken;
    taken.reserve(owed.below.size());
    for (UIView* sub : owed.below) {
      sub->engine_.owed[kind].listed = false;
      taken.push_back(sub->sharedView());
    }
    owed.below.clear();
    return taken;
  };
  if (all) {
    take();
    const std::vector<std::shared_ptr<UIView>> subviews = view.subviews_;
    for (const auto& sub : subviews) walk(*sub, kind, true, visitor);
    visitor.leave(view);
    return;
  }
  // The subviews owing `kind`, in their order; one listed while the walk is below the view joins
  // it where the walk has not yet been, else waits for the next pass, as a walk over every view
  // would have passed it.
  const auto byIndex = [](const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b) {
    return a->engine_.indexInSuperview < b->engine_.indexInSuperview;
  };
  std::vector<std::shared_ptr<UIView>> queue = take();
  std::sort(queue.begin(), queue.end(), byIndex);
  std::vector<std::shared_ptr<UIView>> later;
  std::size_t next = 0;
  bool started = false;
  std::size_t last = 0;
  for (;;) {
    if (!owed.below.empty()) {
      for (auto& sub : take()) {
        const std::size_t at = sub->engine_.indexInSuperview;
        if (started && at <= last) {
          later.push_back(std::move(sub));
          continue;
        }
        const auto place = std::lower_bound(queue.begin() + static_cast<std::ptrdiff_t>(next),
                                            queue.end(), sub, byIndex);
        if (place == queue.end() || *place != sub) queue.insert(place, std::move(sub));
      }
    }
    if (next == queue.size()) break;
    const std::shared_ptr<UIView> sub = std::move(queue[next++]);
    if (sub->superview_.lock().get() != &view) continue;  // moved away by the walk
    started = true;
    last = sub->engine_.indexInSuperview;
    walk(*sub, kind, false, visitor);
  }
  for (const auto& sub : later) {
    if (sub->superview_.lock().get() == &view) listUp(*sub, kind);
  }
  visitor.leave(view);
}

void LayoutEngine::noteVariables(const LayoutItem::Variables& variables, UIView* view) {
  if (itemsEpoch_ != epoch_) {
    viewOfItem_.clear();
    itemsEpoch_ = epoch_;
  }
  const std::size_t item = (variables.left.id - 1) / 4;
  if (viewOfItem_.size() <= item) viewOfItem_.resize(item + 1, nullptr);
  viewOfItem_[item] = view;
}

void LayoutEngine::forgetVariables(const LayoutItem::Variables& variables, std::uint64_t epoch) {
  const std::size_t item = (variables.left.id - 1) / 4;
  if (epoch == itemsEpoch_ && item < viewOfItem_.size()) viewOfItem_[item] = nullptr;
}

void LayoutEngine::syncView(UIView& view) {
  auto& s = view.engine_;
  auto setInternal = [&](std::shared_ptr<NSLayoutConstraint>& slot, NSLayoutAttribute a1,
                         NSLayoutRelation relation, LayoutItem* second, NSLayoutAttribute a2,
                         double constant, UILayoutPriority priority,
                         NSLayoutConstraint::Origin origin, LayoutItem& first) {
    if (slot && slot->secondItem().get() != second) {
      remove(*slot);
      slot.reset();
    }
    if (!slot) {
      slot = makeInternal(first, a1, relation, second, a2, constant, priority, origin);
      slot->active_ = true;
      slot->installedOn_ = view.sharedView();
      add(*slot);
      return;
    }
    slot->setPriority(priority);
    slot->setConstant(constant);
  };
  auto clear = [&](std::shared_ptr<NSLayoutConstraint>& slot) {
    if (!slot) return;
    remove(*slot);
    slot->active_ = false;
    slot.reset();
  };
  using A = NSLayoutAttribute;
  using R = NSLayoutRelation;
  using O = NSLayoutConstraint::Origin;

  auto superview = view.superview();
  if (view.translatesAutoresizing_) {
    const CGRect b = view.bounds();
    const CGPoint c = view.center();
    const double left = c.x - b.width / 2, top = c.y - b.height / 2;
    UIView* parent = superview.get();
    const CGRect pb = parent ? parent->bounds() : CGRect{};
    setInternal(s.autoresizing[0], A::left, R::equal, parent, parent ? A::left : A::notAnAttribute,
                left - pb.x, LayoutPriority::required, O::autoresizing, view);
    setInternal(s.autoresizing[1], A::top, R::equal, parent, parent ? A::top : A::notAnAttribute,
                top - pb.y, LayoutPriority::required, O::autoresizing, view);
    setInternal(s.autoresizing[2], A::width, R::equal, nullptr, A::notAnAttribute, b.width,
                LayoutPriority::required, O::autoresizing, view);
    setInternal(s.autoresizing[3], A::height, R::equal, nullptr, A::notAnAttribute, b.height,
                LayoutPriority::required, O::autoresizing, view);
    for (auto& slot : s.content) clear(slot);
    for (auto& slot : s.nonNegative) clear(slot);
  } else {
    for (auto& slot : s.autoresizing) clear(slot);
    if (!s.nonNegative[0] || !s.nonNegative[1]) sizesToKeep_.push_back(&view);
    if (!s.intrinsicValid) {
      s.intrinsic = view.intrinsicContentSize();
      s.measuredWidth = view.bounds().width;
      s.intrinsicValid = true;
    }
    const double metric[2] = {s.intrinsic.width, s.intrinsic.height};
    const A attribute[2] = {A::width, A::height};
    for (int axis = 0; axis < 2; ++axis) {
      if (metric[axis] >= 0 && std::isfinite(metric[axis])) {
        setInternal(s.content[axis * 2], attribute[axis], R::greaterThanOrEqual, nullptr,
                    A::notAnAttribute, metric[axis], s.compression[axis], O::contentSize, view);
        setInternal(s.content[axis * 2 + 1], attribute[axis], R::lessThanOrEqual, nullptr,
                    A::notAnAttribute, metric[axis], s.hugging[axis], O::contentSize, view);
      } else {
        clear(s.content[axis * 2]);
        clear(s.content[axis * 2 + 1]);
      }
    }
  }
  syncGuides(view);
  // Baselines asked for: at the text's (from the view's centre, as text is drawn centred), or at
  // the bottom of a view without text.
  if (s.baselines[0] || s.baselines[1]) {
    const std::optional<UIView::TextBaselines> text = view.textBaselines();
    for (int which = 0; which < 2; ++which) {
      if (!s.baselines[which]) continue;
      const A attribute = text ? A::centerY : A::bottom;
      const double offset = !text ? 0 : which == 0 ? text->first : text->last;
      auto& slot = s.baselinePlacement[which];
      if (slot && slot->secondAttribute() != attribute) clear(slot);
      if (!slot) {
        slot = makeInternal(*s.baselines[which], A::top, R::equal, &view, attribute, offset,
                            LayoutPriority::required, O::guide);
        slot->active_ = true;
        slot->installedOn_ = view.sharedView();
        add(*slot);
      } else {
        slot->setConstant(offset);
      }
    }
    // Text measured anew may move its baselines with nothing telling: read at every pass.
    owe(view, kOwesSync);
  }
  ++visits_.synced;
}

void LayoutEngine::syncGuides(UIView& view) {
  auto& s = view.engine_;
  using A = NSLayoutAttribute;
  using R = NSLayoutRelation;
  using O = NSLayoutConstraint::Origin;
  auto set = [&](std::shared_ptr<NSLayoutConstraint>& slot, UILayoutGuide& guide, A a1, A a2,
                 double constant) {
    if (!slot) {
      slot = makeInternal(guide, a1, R::equal, &view, a2, constant, LayoutPriority::required,
                          O::guide);
      slot->active_ = true;
      slot->installedOn_ = view.sharedView();
      add(*slot);
    } else {
      slot->setConstant(constant);
    }
  };
  const UIEdgeInsets i = view.safeAreaInsets_;
  if (view.safeAreaGuide_) {
    auto& g = *view.safeAreaGuide_;
    set(s.safeArea[0], g, A::left, A::left, i.left);
    set(s.safeArea[1], g, A::top, A::top, i.top);
    set(s.safeArea[2], g, A::width, A::width, -(i.left + i.right));
    set(s.safeArea[3], g, A::height, A::height, -(i.top + i.bottom));
  }
  if (view.keyboardGuide_) {
    auto& g = *view.keyboardGuide_;
    const double height = std::max(view.keyboardHeight_, i.bottom);
    set(s.keyboard[0], g, A::left, A::left, 0);
    set(s.keyboard[1], g, A::bottom, A::bottom, 0);
    set(s.keyboard[2], g, A::width, A::width, 0);
    if (!s.keyboard[3]) {
      s.keyboard[3] = makeInternal(g, A::height, R::equal, nullptr, A::notAnAttribute, height,
                                   LayoutPriority::required, O::guide);
      s.keyboard[3]->active_ = true;
      s.keyboard[3]->installedOn_ = view.sharedView();
      add(*s.keyboard[3]);
    } else {
      s.keyboard[3]->setConstant(height);
    }
  }
}

// The frame walk's visitor: the solved rectangle and bounds of each view whose subviews it
// reaches, for placing them.
struct LayoutEngine::Placing {
  LayoutEngine& engine;
  UIView& root;
  std::vector<UIView*>& moving;
  std::vector<const UIView*> parents;

  void visit(UIView& view) {
    if (&view != &root) engine.place(view, *parents.back(), moving);
  }
  void enter(UIView& view) {
    // The subviews are placed from the view's solved origin and bounds origin: where either moved,
    // every subview's frame moves with it.
    auto& e = view.engine_;
    const CGRect rect = view.solvedRect();
    const CGRect bounds = view.bounds();
    const CGPoint origin{rect.x, rect.y}, boundsOrigin{bounds.x, bounds.y};
    if (!e.placed || e.placedOrigin != origin || e.placedBoundsOrigin != boundsOrigin) {
      for (const auto& sub : view.subviews_) owe(*sub, kOwesFrame);
      e.placed = true;
      e.placedOrigin = origin;
      e.placedBoundsOrigin = boundsOrigin;
    }
    parents.push_back(&view);
  }
  void leave(UIView&) { parents.pop_back(); }
};

void LayoutEngine::applyFrames(UIView& root, bool all, std::vector<UIView*>& moving) {
  for (const uikit::solver::Variable moved : solver_->takeChangedVariables()) {
    const std::size_t item = (moved.id - 1) / 4;
    if (itemsEpoch_ == epoch_ && item < viewOfItem_.size() && viewOfItem_[item]) {
      owe(*viewOfItem_[item], kOwesFrame);
    }
  }
  Placing placing{*this, root, moving, {}};
  walk(root, kOwesFrame, all, placing);
}

void LayoutEngine::place(UIView& view, const UIView& parent, std::vector<UIView*>& moving) {
  ++visits_.placed;
  auto& s = view.engine_;
  // Safe areas follow the frames, and with them every transform above (kept only where a guide
  // needs them): a view with a guide is looked at by every pass.
  const bool guided = view.safeAreaGuide_ || view.keyboardGuide_;
  if (guided) owe(view, kOwesFrame);
  if (!view.translatesAutoresizing_) {
    const CGRect r = view.solvedRect();
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height)) {
      if (overflow_.empty()) overflow_ = view.layoutName();
      return;
    }
    // In the superview's bounds, from where enter() found it, edges on the pixel grid, as the
    // platform places them.
    const double scale = UIScreen::main().scale();
    const CGPoint from = parent.engine_.placedOrigin, bounds = parent.engine_.placedBoundsOrigin;
    const double x0 = roundToPixels(r.x - from.x + bounds.x, scale);
    const double y0 = roundToPixels(r.y - from.y + bounds.y, scale);
    const double x1 = roundToPixels(r.x + r.width - from.x + bounds.x, scale);
    const double y1 = roundToPixels(r.y + r.height - from.y + bounds.y, scale);
    const CGRect old = view.bounds();
    if (old.width != x1 - x0 || old.height != y1 - y0) {
      view.setBounds({old.x, old.y, x1 - x0, y1 - y0});
    }
    const CGPoint center{(x0 + x1) / 2, (y0 + y1) / 2};
    if (view.center() != center) view.setCenter(center);
  }
  // Wrapping text measured for another width is measured again.
  bool moved = false;
  if (!view.translatesAutoresizing_ && view.intrinsicHeightDependsOnWidth() && s.intrinsicValid &&
      s.measuredWidth != view.bounds().width) {
    s.intrinsicValid = false;
    moved = true;
  }
  if (guided) {
    const UIEdgeInsets insets = view.computeSafeAreaInsets();
    if (insets != view.safeAreaInsets_) {
      view.safeAreaInsets_ = insets;
      moved = true;
    }
  }
  if (moved) {
    owe(view, kOwesSync);
    moving.push_back(&view);
  }
}

void LayoutEngine::layout(UIView& root) {
  if (solverLost_) {
    solverLost_ = false;
    throw std::bad_alloc();
  }
  overflow_.clear();
  auto& e = root.engine_;
  const double scale = UIScreen::main().scale();
  bool everything =
      visitingEverything_ || e.laidOutEpoch != epoch_ || e.laidOutScale != scale || e.overflowed;
  // layoutSubviews may move the views it places or change what they show, which the engine must
  // solve again: a few passes leave the tree at rest, so the next layoutIfNeeded has nothing to do.
  constexpr int kPasses = 4;
  struct LayingOut {
    LayoutEngine& engine;
    void visit(UIView& view) {
      if (!view.needsLayout_) return;
      view.needsLayout_ = false;
      ++engine.visits_.laidOut;
      view.layoutSubviews();
    }
    void enter(UIView&) {}
    void leave(UIView&) {}
  } layingOut{*this};
  const auto finish = [&] {
    e.laidOutEpoch = epoch_;
    e.laidOutScale = scale;
    e.overflowed = !overflow_.empty();
    logOverflow();
  };
  try {
    for (int pass = 0; pass < kPasses; ++pass) {
      solve(root, everything);
      root.laidOutGeneration_ = generation_;
      // layoutSubviews, parents first, for every view that needs it.
      walk(root, kOwesLayout, everything, layingOut);
      everything = visitingEverything_;
      if (root.laidOutGeneration_ == generation_) {
        finish();
        return;
      }
    }
  } catch (...) {
    // Marks taken by a pass cut short are lost: the next one visits every view. The views it
    // listed for size rules may not outlive it.
    applying_ = false;
    sizesToKeep_.clear();
    e.laidOutEpoch = 0;
    throw;
  }
  // Views that change their subviews on every pass: the frames shown are the last pass's.
  settled_ = false;
  finish();
  log("Layout did not come to rest after " + std::to_string(kPasses) +
      " passes: layoutSubviews keeps changing the views it places");
}

void LayoutEngine::logOverflow() {
  if (overflow_.empty()) return;
  log("Layout overflowed: the frame of " + overflow_ +
      " is not a finite number (sizes or positions compound past what can be represented); it "
      "keeps its previous frame");
}

void LayoutEngine::solve(UIView& root, bool everything) {
  // Frames written back change safe areas and wrapping heights, which change the constraints:
  // a real layout settles in a round or two. Frames that keep feeding back (a view placed by the
  // safe area of a view it places) stop at a bound, with a line that names the views.
  constexpr int kRounds = 10;
  std::vector<UIView*> moving;
  settled_ = false;
  struct Syncing {
    LayoutEngine& engine;
    void visit(UIView& view) { engine.syncView(view); }
    void enter(UIView&) {}
    void leave(UIView&) {}
  } syncing{*this};
  for (int round = 0; round < kRounds && !settled_; ++round) {
    const bool all = everything && (round == 0 || visitingEverything_);
    runDeferred();
    if (all) sizesToKeep_.clear();
    walk(root, kOwesSync, all, syncing);
    addWaitingRules(root);
    moving.clear();
    applying_ = true;
    applyFrames(root, all, moving);
    applying_ = false;
    settled_ = moving.empty();
  }
  if (!settled_) {
    std::string names;
    for (size_t i = 0; i < moving.size() && i < 3; ++i) {
      names += (i ? ", " : "") + moving[i]->layoutName();
    }
    if (moving.size() > 3) names += " and " + std::to_string(moving.size() - 3) + " more";
    log("Layout did not settle after " + std::to_string(kRounds) + " passes: the frames of " +
        names + " keep changing the safe areas or text heights they are placed by");
  }
}

}  // namespace platform::uikit_internal
