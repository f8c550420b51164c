/*
 * Builds constraints between layout items, installs them on views and keeps the layout engine in
 * step with them. An anchor's relate() goes through make(), which yields an inactive constraint;
 * setActive() finds the view that will hold it and then hands it to the engine. Items register
 * four solver variables on first use, tagged with the engine's epoch, and solvedRect() reads the
 * solution back through them. A changed constant or priority is passed on to the engine only while
 * the constraint is active.
 */
#include "platform/uikit/NSLayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/uikit/UIView.h"
#include "platform/uikit/ViewRendering.h"
#include "platform/uikit/internal/LayoutEngine.h"

namespace platform {

using uikit_internal::LayoutEngine;

namespace {

std::string number(double value) { return formatPoints(value); }

const char* relationText(NSLayoutRelation relation) {
  switch (relation) {
    case NSLayoutRelation::lessThanOrEqual:
      return "<=";
    case NSLayoutRelation::equal:
      return "==";
    case NSLayoutRelation::greaterThanOrEqual:
      return ">=";
  }
  return "==";
}

// Ancestors of `view`, itself first.
std::vector<UIView*> chain(UIView* view) {
  // A null view gives an empty list, so setActive() then finds no common ancestor.
  std::vector<UIView*> out;
  for (UIView* v = view; v; v = v->superview().get()) out.push_back(v);
  return out;
}

}  // namespace

const char* attributeName(NSLayoutAttribute attribute) {
  switch (attribute) {
    case NSLayoutAttribute::notAnAttribute:
      return "notAnAttribute";
    case NSLayoutAttribute::left:
      return "left";
    case NSLayoutAttribute::right:
      return "right";
    case NSLayoutAttribute::top:
      return "top";
    case NSLayoutAttribute::bottom:
      return "bottom";
    case NSLayoutAttribute::leading:
      return "leading";
    case NSLayoutAttribute::trailing:
      return "trailing";
    case NSLayoutAttribute::width:
      return "width";
    case NSLayoutAttribute::height:
      return "height";
    case NSLayoutAttribute::centerX:
      return "centerX";
    case NSLayoutAttribute::centerY:
      return "centerY";
    case NSLayoutAttribute::firstBaseline:
      return "firstBaseline";
    case NSLayoutAttribute::lastBaseline:
      return "lastBaseline";
  }
  return "?";
}

LayoutItem::LayoutItem() = default;

LayoutItem::~LayoutItem() {
  // An item whose variables were never asked for has nothing to forget. The epoch goes along
  // because the engine may have moved on to a newer one since they were made.
  if (variables_) LayoutEngine::main().forgetVariables(*variables_, epoch_);
}

const LayoutItem::Variables& LayoutItem::variables() {
  auto& engine = LayoutEngine::main();
  // Variables from an earlier epoch are replaced, so old ones are not used with the current
  // solver. The values in the returned reference change on such a renewal.
  if (!variables_ || epoch_ != engine.epoch()) {
    epoch_ = engine.epoch();
    auto& solver = engine.solver();
    const std::string name = layoutName();
    variables_ =
        Variables{solver.addVariable(name + ".minX"), solver.addVariable(name + ".minY"),
                  solver.addVariable(name + ".width"), solver.addVariable(name + ".height")};
    // The cast gives null for a layout guide, which is a LayoutItem but not a UIView.
    engine.noteVariables(*variables_, dynamic_cast<UIView*>(this));
  }
  return *variables_;
}

CGRect LayoutItem::solvedRect() {
  const auto& v = variables();
  const auto& solver = LayoutEngine::main().solver();  // after variables(): it may renew it
  return {solver.value(v.left), solver.value(v.top), solver.value(v.width), solver.value(v.height)};
}

std::shared_ptr<NSLayoutConstraint> NSLayoutAnchorBase::relate(NSLayoutRelation relation,
                                                               const NSLayoutAnchorBase* other,
                                                               double multiplier,
                                                               double constant) const {
  // An anchor whose own item has been released passes null as the first item, and make() then
  // returns an empty constraint.
  return NSLayoutConstraint::make(item(), attribute_, relation, other ? other->item() : nullptr,
                                  other ? other->attribute_ : NSLayoutAttribute::notAnAttribute,
                                  other ? multiplier : 0, constant);
}

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::make(std::shared_ptr<LayoutItem> first,
                                                             NSLayoutAttribute firstAttribute,
                                                             NSLayoutRelation relation,
                                                             std::shared_ptr<LayoutItem> second,
                                                             NSLayoutAttribute secondAttribute,
                                                             double multiplier, double constant) {
  std::shared_ptr<NSLayoutConstraint> c(new NSLayoutConstraint());
  c->first_ = first;
  c->second_ = second;
  c->firstAttribute_ = firstAttribute;
  // Without a second item the attribute and multiplier are reset too, so "width >= 44" is stored
  // as a bare constant whatever the caller passed.
  c->secondAttribute_ = second ? secondAttribute : NSLayoutAttribute::notAnAttribute;
  c->relation_ = relation;
  c->multiplier_ = second ? multiplier : 0;
  c->constant_ = constant;
  // setActive() returns at once for such a constraint, so it never reaches a view or the engine.
  c->empty_ = !first || firstAttribute == NSLayoutAttribute::notAnAttribute;
  return c;
}

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::empty() {
  std::shared_ptr<NSLayoutConstraint> c(new NSLayoutConstraint());
  c->empty_ = true;
  return c;
}

NSLayoutConstraint::~NSLayoutConstraint() {
  // An id of 0 stands for "not in the engine". The engine is called directly because
  // setActive(false) may use shared_from_this(), which throws once the last owner is gone.
  if (engineId_.id != 0) LayoutEngine::main().remove(*this);
}

void NSLayoutConstraint::setConstant(double constant) {
  // The same value again costs no engine work; an inactive constraint just stores the new one.
  if (constant == constant_) return;
  constant_ = constant;
  if (active_) LayoutEngine::main().constantChanged(*this);
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority) {
  // NaN fails both of clamp's comparisons and would pass through, so non-finite values become
  // required first. 0 gives 1, 1500 gives 1000, and NaN or either infinity gives 1000.
  priority = std::clamp(std::isfinite(priority) ? priority : LayoutPriority::required, 1.0,
                        LayoutPriority::required);
  if (priority == priority_) return;
  priority_ = priority;
  if (active_) {
    // A priority is not updated in place as a constant is: the constraint leaves the engine and
    // enters it again, while its place in the view's list stays.
    auto& engine = LayoutEngine::main();
    engine.remove(*this);
    engine.add(*this);
  }
}

std::shared_ptr<UIView> NSLayoutConstraint::installedOn() const { return installedOn_.lock(); }

void NSLayoutConstraint::setActive(bool active) {
  // Without this check a second activation would put the constraint in the view's list twice.
  if (active == active_ || empty_) return;
  auto& engine = LayoutEngine::main();
  if (!active) {
    // The view may already be gone; then just the constraint's own state and the engine's are left
    // to clear.
    if (auto view = installedOn_.lock()) {
      auto& list = view->constraints_;
      list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
    }
    installedOn_.reset();
    active_ = false;
    engine.remove(*this);
    return;
  }
  auto first = first_.lock();
  auto second = second_.lock();
  if (!first) return;
  UIView* firstView = first->owningView();
  UIView* target = firstView;
  if (second) {
    target = nullptr;
    const auto ancestors = chain(firstView);
    // Climbs from the second item's view until it meets a view that is also above the first, or is
    // the first's own; the first hit is the nearest. For a title in root tied to root's guide, the
    // climb starts at root, which is in the title's chain, so root is chosen.
    for (UIView* v = second->owningView(); v && !target; v = v->superview().get()) {
      if (std::find(ancestors.begin(), ancestors.end(), v) != ancestors.end()) target = v;
    }
  }
  // A guide that has no owning view ends here too, even as the single item.
  if (!target) {
    engine.log("Unable to activate constraint <" + description() +
               ">: its items have no common ancestor.");
    return;
  }
  active_ = true;
  // The back reference is weak and the view's list holds the strong one, so the two do not keep
  // each other alive.
  installedOn_ = target->sharedView();
  target->constraints_.push_back(shared_from_this());
  engine.add(*this);
}

void NSLayoutConstraint::activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& c : list) {
    if (c) c->setActive(true);
  }
}

void NSLayoutConstraint::deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& list) {
  for (const auto& c : list) {
    if (c) c->setActive(false);
  }
}

std::string NSLayoutConstraint::description() const {
  if (empty_) return "(empty constraint)";
  auto first = first_.lock();
  auto second = second_.lock();
  std::string s = (first ? first->layoutName() : "(released)") + "." +
                  attributeName(firstAttribute_) + " " + relationText(relation_) + " ";
  double constant = constant_;
  // Tests the attribute, not the item, so a constraint whose second item is gone still prints its
  // full form with "(released)". A constant of -8 prints as " - 8" and 0 prints nothing.
  if (secondAttribute_ != NSLayoutAttribute::notAnAttribute) {
    s += (second ? second->layoutName() : "(released)") + "." + attributeName(secondAttribute_);
    if (multiplier_ != 1) s += " * " + number(multiplier_);
    if (constant > 0) s += " + " + number(constant);
    if (constant < 0) s += " - " + number(-constant);
  } else {
    s += number(constant);
  }
  if (priority_ < LayoutPriority::required) s += " @" + number(priority_);
  return s;
}

std::string UILayoutGuide::layoutName() const {
  const std::string owner = owner_ ? owner_->layoutName() : "(no view)";
  return owner + "." + (identifier.empty() ? "guide" : identifier);
}

CGRect UILayoutGuide::layoutFrame() {
  CGRect r = solvedRect();
  if (owner_) {
    // Both solved rectangles are in top-level coordinates: taking off the owner's origin and
    // adding its bounds origin gives the owner's own. A guide solved at y 109 in an owner at y 50
    // has y 59, or 79 when the owner's bounds start at y 20.
    const CGRect o = owner_->solvedRect();
    const CGRect b = owner_->bounds();
    r.x += b.x - o.x;
    r.y += b.y - o.y;
  }
  return r;
}

#define NIVORA_ITEM_ANCHOR(Type, name, attribute) \
  Type LayoutItem::name() { return Type(weak_from_this(), NSLayoutAttribute::attribute); }
// Anchors are made anew on each call and hold the item weakly, so keeping an anchor does not keep
// its view or guide alive.
NIVORA_ITEM_ANCHOR(NSLayoutXAxisAnchor, leadingAnchor, leading)
NIVORA_ITEM_ANCHOR(NSLayoutXAxisAnchor, trailingAnchor, trailing)
NIVORA_ITEM_ANCHOR(NSLayoutXAxisAnchor, leftAnchor, left)
NIVORA_ITEM_ANCHOR(NSLayoutXAxisAnchor, rightAnchor, right)
NIVORA_ITEM_ANCHOR(NSLayoutXAxisAnchor, centerXAnchor, centerX)
NIVORA_ITEM_ANCHOR(NSLayoutYAxisAnchor, topAnchor, top)
NIVORA_ITEM_ANCHOR(NSLayoutYAxisAnchor, bottomAnchor, bottom)
NIVORA_ITEM_ANCHOR(NSLayoutYAxisAnchor, centerYAnchor, centerY)
NIVORA_ITEM_ANCHOR(NSLayoutDimension, widthAnchor, width)
NIVORA_ITEM_ANCHOR(NSLayoutDimension, heightAnchor, height)
#undef NIVORA_ITEM_ANCHOR

}  // namespace platform
