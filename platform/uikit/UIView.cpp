#include "platform/uikit/UIView.h"

#include <cxxabi.h>

#include <algorithm>
#include <typeinfo>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/internal/AnimationContext.h"
#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::AnimationContext;
using uikit_internal::currentMediaTime;
using uikit_internal::LayoutEngine;
using uikit_internal::scheduleAtMediaTime;

namespace {
std::uint64_t nextSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}
}  // namespace

UIView::UIView(CGRect frame) : initialFrame_(frame), serial_(nextSerial()) {}

UIView::~UIView() {
  auto& engine = LayoutEngine::main();
  if (!engine_.parentGone && superview_.expired()) engine.releaseHierarchy(*this);
  for (auto& c : constraints_) {
    c->active_ = false;
    engine.remove(*c);
  }
  auto& s = engine_;
  for (auto* slots : {s.content, s.autoresizing, s.safeArea, s.keyboard}) {
    for (int i = 0; i < 4; ++i) {
      if (slots[i]) {
        slots[i]->active_ = false;
        engine.remove(*slots[i]);
      }
    }
  }
  for (auto* slots : {s.nonNegative, s.baselinePlacement}) {
    for (int i = 0; i < 2; ++i) {
      if (slots[i]) {
        slots[i]->active_ = false;
        engine.remove(*slots[i]);
      }
    }
  }
  for (auto& guide : s.baselines) {
    if (guide) guide->owner_ = nullptr;
  }
  for (auto& sub : subviews_) {
    sub->superview_.reset();
    sub->engine_.parentGone = true;  // released with this one, not a hierarchy of its own
    for (auto& owed : sub->engine_.owed) owed.listed = false;
  }
  for (auto& guide : guides_) guide->owner_ = nullptr;
  if (safeAreaGuide_) safeAreaGuide_->owner_ = nullptr;
  if (keyboardGuide_) keyboardGuide_->owner_ = nullptr;
  if (layer_) layer_->setDelegate(nullptr);
  engine.bump();
}

std::shared_ptr<CALayer> UIView::makeBackingLayer() { return std::make_shared<CALayer>(); }

void UIView::attachLayer() {
  layer_ = makeBackingLayer();
  if (!layer_) layer_ = std::make_shared<CALayer>();
  layer_->setDelegate(this);
  AnimationContext::suspend([&] { layer_->setFrame(initialFrame_); });
}

std::string UIView::className() const {
  int status = 0;
  const char* mangled = typeid(*this).name();
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::string UIView::layoutName() const {
  if (!accessibilityIdentifier.empty()) return accessibilityIdentifier;
  return className() + "#" + std::to_string(serial_);
}

CGRect UIView::frame() const { return layer_->frame(); }

void UIView::setFrame(const CGRect& frame) {
  const CGRect b = bounds();
  setBounds({b.x, b.y, frame.width, frame.height});
  setCenter({frame.x + frame.width / 2, frame.y + frame.height / 2});
}

CGRect UIView::bounds() const { return layer_->bounds(); }

void UIView::setBounds(const CGRect& bounds) {
  const CGRect old = layer_->bounds();
  layer_->setBounds(bounds);
  if (old.size() != bounds.size()) {
    needsLayout_ = true;
    LayoutEngine::owe(*this, LayoutEngine::kOwesLayout);
    if (contentMode_ == UIViewContentMode::redraw) setNeedsDisplay();
  }
  if (old == bounds) return;
  auto& engine = LayoutEngine::main();
  if (translatesAutoresizing_) engine.bump();
  // A frame the program sets is the toolkit's constraints' (autoresizing) or is placed anew by
  // the next layout (Auto Layout); a new bounds origin moves the subviews' frames.
  if (!engine.applying()) {
    LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
    LayoutEngine::owe(*this, LayoutEngine::kOwesFrame);
  }
  if (old.x != bounds.x || old.y != bounds.y) {
    for (const auto& sub : subviews_) LayoutEngine::owe(*sub, LayoutEngine::kOwesSync);
  }
}

CGPoint UIView::center() const { return layer_->position(); }

void UIView::setCenter(CGPoint center) {
  if (center == layer_->position()) return;
  layer_->setPosition(center);
  auto& engine = LayoutEngine::main();
  if (translatesAutoresizing_) engine.bump();
  if (!engine.applying()) {
    LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
    LayoutEngine::owe(*this, LayoutEngine::kOwesFrame);
  }
}

CGAffineTransform UIView::transform() const { return layer_->affineTransform(); }
void UIView::setTransform(const CGAffineTransform& t) { layer_->setAffineTransform(t); }

std::optional<UIColor> UIView::backgroundColor() const { return layer_->backgroundColor(); }
void UIView::setBackgroundColor(std::optional<UIColor> c) { layer_->setBackgroundColor(c); }
double UIView::alpha() const { return layer_->opacity(); }
void UIView::setAlpha(double alpha) { layer_->setOpacity(std::clamp(alpha, 0.0, 1.0)); }
bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool hidden) {
  if (hidden == layer_->isHidden()) return;
  layer_->setHidden(hidden);
  if (auto parent = superview()) {
    parent->setNeedsLayout();
    parent->subviewHiddenChanged(*this);
  }
}
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
void UIView::setContentMode(UIViewContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
  insertSubview(std::move(view), subviews_.size() + 1);
}

void UIView::insertSubview(std::shared_ptr<UIView> view, size_t index) {
  // A view cannot contain itself or an ancestor.
  if (!view || view.get() == this || isDescendant(*view)) return;
  size_t renumberFrom = subviews_.size();
  if (view->superview().get() == this) {
    const size_t at = indexOf(*view);
    subviews_.erase(subviews_.begin() + static_cast<std::ptrdiff_t>(at));
    if (index > at) --index;
    renumberFrom = at;
  } else {
    view->removeFromSuperview();
  }
  index = std::min(index, subviews_.size());
  renumberFrom = std::min(renumberFrom, index);
  // The layer goes just below the layer of the view it is inserted before, so that layers the
  // view's own code added keep their places.
  size_t layerIndex = layer_->sublayers().size();
  if (index < subviews_.size()) {
    const auto& sublayers = layer_->sublayers();
    auto found = std::find(sublayers.begin(), sublayers.end(), subviews_[index]->layer_);
    layerIndex = static_cast<size_t>(found - sublayers.begin());
  }
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  for (size_t i = renumberFrom; i < subviews_.size(); ++i)
    subviews_[i]->engine_.indexInSuperview = i;
  view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  view->engine_.parentGone = false;
  // Its constraints and frame follow the new superview; what it owes below it is listed there.
  LayoutEngine::owe(*view, LayoutEngine::kOwesSync);
  LayoutEngine::owe(*view, LayoutEngine::kOwesFrame);
  if (view->layer_->superlayer().get() == layer_.get()) view->layer_->removeFromSuperlayer();
  layer_->insertSublayer(view->layer_, layerIndex);
  setNeedsLayout();
  view->setNeedsLayout();
  didAddSubview(*view);
  view->didMoveToSuperview();
}

size_t UIView::indexOf(const UIView& subview) const {
  const size_t at = subview.engine_.indexInSuperview;
  if (at < subviews_.size() && subviews_[at].get() == &subview) return at;
  // Kept by every change of the list, so this is only a guard.
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const std::shared_ptr<UIView>& v) { return v.get() == &subview; });
  return static_cast<size_t>(it - subviews_.begin());
}

void UIView::removeFromSuperview() {
  auto parent = superview();
  if (!parent) return;
  auto self = sharedView();  // kept alive until the removal is done
  parent->willRemoveSubview(*this);
  deactivateConstraintsLeaving(*this);
  LayoutEngine::unlist(*this);
  auto& list = parent->subviews_;
  const size_t at = parent->indexOf(*this);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  for (size_t i = at; i < list.size(); ++i) list[i]->engine_.indexInSuperview = i;
  layer_->removeFromSuperlayer();
  superview_.reset();
  parent->setNeedsLayout();
  setNeedsLayout();
  didMoveToSuperview();
}

void UIView::deactivateConstraintsLeaving(UIView& subtree) {
  // Constraints above the subtree that refer into it go, as the platform removes them.
  auto inSubtree = [&](const std::shared_ptr<LayoutItem>& item) {
    if (!item) return false;
    UIView* v = item->owningView();
    return v && (v == &subtree || v->isDescendant(subtree));
  };
  for (auto ancestor = subtree.superview(); ancestor; ancestor = ancestor->superview()) {
    std::vector<std::shared_ptr<NSLayoutConstraint>> leaving;
    for (const auto& c : ancestor->constraints_) {
      if (inSubtree(c->firstItem()) || inSubtree(c->secondItem())) leaving.push_back(c);
    }
    NSLayoutConstraint::deactivate(leaving);
  }
  // The frame's constraints refer to the old superview.
  for (auto& slot : subtree.engine_.autoresizing) {
    if (!slot) continue;
    LayoutEngine::main().remove(*slot);
    slot->active_ = false;
    slot.reset();
  }
}

bool UIView::isDescendant(const UIView& ancestor) const {
  for (const UIView* v = this; v; v = v->superview_.lock().get()) {
    if (v == &ancestor) return true;
  }
  return false;
}

UIWindow* UIView::window() const {
  const UIView* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return dynamic_cast<UIWindow*>(const_cast<UIView*>(v));
}

UIView& UIView::topLevelView() {
  UIView* v = this;
  while (auto parent = v->superview_.lock()) v = parent.get();
  return *v;
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  if (translates == translatesAutoresizing_) return;
  translatesAutoresizing_ = translates;
  engine_.intrinsicValid = false;
  LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
  LayoutEngine::owe(*this, LayoutEngine::kOwesFrame);
  LayoutEngine::main().bump();
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
  if (constraint) constraint->setActive(true);
}
void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
  if (constraint && constraint->installedOn().get() == this) constraint->setActive(false);
}

UIEdgeInsets UIView::safeAreaInsets() const {
  if (dynamic_cast<const UIWindow*>(this)) return safeAreaInsets_;
  return computeSafeAreaInsets();
}

UIEdgeInsets UIView::computeSafeAreaInsets() const {
  UIWindow* window = this->window();
  if (!window || window == this) return window ? safeAreaInsets_ : UIEdgeInsets{};
  const CGRect safe = inset(window->bounds(), window->safeAreaInsets_);
  const CGRect mine = convertTo(bounds(), window);
  const double h = std::max(0.0, mine.height), w = std::max(0.0, mine.width);
  return {
      std::clamp(safe.minY() - mine.minY(), 0.0, h), std::clamp(safe.minX() - mine.minX(), 0.0, w),
      std::clamp(mine.maxY() - safe.maxY(), 0.0, h), std::clamp(mine.maxX() - safe.maxX(), 0.0, w)};
}

std::shared_ptr<UILayoutGuide> UIView::safeAreaLayoutGuide() {
  if (!safeAreaGuide_) {
    safeAreaGuide_ = std::make_shared<UILayoutGuide>();
    safeAreaGuide_->identifier = "safeArea";
    safeAreaGuide_->owner_ = this;
    LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
    LayoutEngine::owe(*this, LayoutEngine::kOwesFrame);
    LayoutEngine::main().bump();
  }
  return safeAreaGuide_;
}

std::shared_ptr<UILayoutGuide> UIView::keyboardLayoutGuide() {
  if (!keyboardGuide_) {
    keyboardGuide_ = std::make_shared<UILayoutGuide>();
    keyboardGuide_->identifier = "keyboard";
    keyboardGuide_->owner_ = this;
    LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
    LayoutEngine::owe(*this, LayoutEngine::kOwesFrame);
    LayoutEngine::main().bump();
  }
  return keyboardGuide_;
}

void UIView::addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide) {
  if (!guide || guide->owner_ == this) return;
  guide->owner_ = this;
  guides_.push_back(guide);
}

void UIView::removeLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide) {
  auto it = std::find(guides_.begin(), guides_.end(), guide);
  if (it == guides_.end()) return;
  // Constraints on the guide go with it.
  std::vector<std::shared_ptr<NSLayoutConstraint>> leaving;
  for (auto v = sharedView(); v; v = v->superview()) {
    for (const auto& c : v->constraints_) {
      if (c->firstItem() == guide || c->secondItem() == guide) leaving.push_back(c);
    }
  }
  NSLayoutConstraint::deactivate(leaving);
  guide->owner_ = nullptr;
  guides_.erase(it);
}

CGSize UIView::intrinsicContentSize() { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }

NSLayoutYAxisAnchor UIView::firstBaselineAnchor() {
  return NSLayoutYAxisAnchor(weak_from_this(), NSLayoutAttribute::firstBaseline);
}

NSLayoutYAxisAnchor UIView::lastBaselineAnchor() {
  return NSLayoutYAxisAnchor(weak_from_this(), NSLayoutAttribute::lastBaseline);
}

UILayoutGuide& UIView::baselineGuide(bool last) {
  auto& guide = engine_.baselines[last ? 1 : 0];
  if (!guide) {
    guide = std::make_shared<UILayoutGuide>();
    guide->identifier = last ? "lastBaseline" : "firstBaseline";
    guide->owner_ = this;
    LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
    LayoutEngine::main().bump();
  }
  return *guide;
}

void UIView::invalidateIntrinsicContentSize() {
  engine_.intrinsicValid = false;
  LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
  LayoutEngine::main().bump();
}

UILayoutPriority UIView::contentHuggingPriority(UILayoutConstraintAxis axis) const {
  return engine_.hugging[static_cast<int>(axis)];
}
void UIView::setContentHuggingPriority(UILayoutPriority p, UILayoutConstraintAxis axis) {
  engine_.hugging[static_cast<int>(axis)] = std::clamp(p, 1.0, 1000.0);
  LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
  LayoutEngine::main().bump();
}
UILayoutPriority UIView::contentCompressionResistancePriority(UILayoutConstraintAxis axis) const {
  return engine_.compression[static_cast<int>(axis)];
}
void UIView::setContentCompressionResistancePriority(UILayoutPriority p,
                                                     UILayoutConstraintAxis axis) {
  engine_.compression[static_cast<int>(axis)] = std::clamp(p, 1.0, 1000.0);
  LayoutEngine::owe(*this, LayoutEngine::kOwesSync);
  LayoutEngine::main().bump();
}

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  LayoutEngine::owe(*this, LayoutEngine::kOwesLayout);
  LayoutEngine::main().bump();
}

bool UIView::hasAmbiguousLayout() {
  layoutIfNeeded();
  return !LayoutEngine::main().ambiguousParts(*this).empty();
}

void UIView::layoutIfNeeded() {
  UIView& top = topLevelView();
  auto& engine = LayoutEngine::main();
  if (top.laidOutGeneration_ == engine.generation()) return;
  engine.layout(top);
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const { return bounds().contains(point); }

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
  if (!userInteractionEnabled_ || isHidden() || alpha() < 0.01) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& sub = *it;
    const CGPoint local = inverted(sub->layer_->transformToSuperlayer()).apply(point);
    if (auto hit = sub->hitTest(local, event)) return hit;
  }
  return sharedView();
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer) {
  if (!recognizer) return;
  recognizer->view_ = std::static_pointer_cast<UIView>(shared_from_this());
  recognizers_.push_back(std::move(recognizer));
}

namespace {
// The map from a view's bounds coordinates to its top-level view's.
CGAffineTransform toTopLevel(const UIView& view) {
  CGAffineTransform t;
  const UIView* v = &view;
  while (auto parent = v->superview()) {
    t = v->layer()->transformToSuperlayer().after(t);
    v = parent.get();
  }
  return t;
}
}  // namespace

CGPoint UIView::convertTo(CGPoint point, const UIView* view) const {
  const CGPoint top = toTopLevel(*this).apply(point);
  return view ? inverted(toTopLevel(*view)).apply(top) : top;
}

CGPoint UIView::convertFrom(CGPoint point, const UIView* view) const {
  const CGPoint top = view ? toTopLevel(*view).apply(point) : point;
  return inverted(toTopLevel(*this)).apply(top);
}

CGRect UIView::convertTo(const CGRect& rect, const UIView* view) const {
  CGAffineTransform t = toTopLevel(*this);
  if (view) t = inverted(toTopLevel(*view)).after(t);
  return applyTransform(rect, t);
}

void UIView::animate(double duration, double delay, UIViewAnimationOptions options,
                     const std::function<void()>& animations,
                     std::function<void(bool)> completion) {
  const double begin = currentMediaTime() + std::max(0.0, delay);
  duration = std::max(0.0, duration);
  {
    AnimationContext context(begin, duration, options.curve);
    if (animations) animations();
  }
  if (!completion) return;
  // With nothing animated the completion still waits for the delay and duration.
  scheduleAtMediaTime(begin + duration, [completion = std::move(completion)] { completion(true); });
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
  AnimationContext::suspend(actions);
}

std::shared_ptr<void> UIView::associatedObject(const void* key) const {
  auto it = associated_.find(key);
  return it == associated_.end() ? nullptr : it->second;
}

void UIView::setAssociatedObject(const void* key, std::shared_ptr<void> object) {
  if (object) {
    associated_[key] = std::move(object);
  } else {
    associated_.erase(key);
  }
}

}  // namespace platform
