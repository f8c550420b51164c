#include "NivoraUI/LayoutHelpers.h"

#include <algorithm>

namespace nivora {

using platform::NSLayoutConstraint;
using platform::UIView;

namespace detail {

platform::NSLayoutRelation relation(ConstraintType type) {
  switch (type) {
    case ConstraintType::greaterThanOrEqual:
      return platform::NSLayoutRelation::greaterThanOrEqual;
    case ConstraintType::lessThanOrEqual:
      return platform::NSLayoutRelation::lessThanOrEqual;
    case ConstraintType::equal:
      break;
  }
  return platform::NSLayoutRelation::equal;
}

platform::NSLayoutXAxisAnchor anchor(UIView& view, PositionContraint<_HorizontalAxis> p,
                                     bool useSafeArea) {
  if (useSafeArea) {
    auto guide = view.safeAreaLayoutGuide();
    return p.kind == PositionKind::leading    ? guide->leadingAnchor()
           : p.kind == PositionKind::trailing ? guide->trailingAnchor()
                                              : guide->centerXAnchor();
  }
  return p.kind == PositionKind::leading    ? view.leadingAnchor()
         : p.kind == PositionKind::trailing ? view.trailingAnchor()
                                            : view.centerXAnchor();
}

platform::NSLayoutYAxisAnchor anchor(UIView& view, PositionContraint<_VerticalAxis> p,
                                     bool useSafeArea) {
  if (useSafeArea) {
    auto guide = view.safeAreaLayoutGuide();
    return p.kind == PositionKind::top      ? guide->topAnchor()
           : p.kind == PositionKind::bottom ? guide->bottomAnchor()
                                            : guide->centerYAnchor();
  }
  return p.kind == PositionKind::top      ? view.topAnchor()
         : p.kind == PositionKind::bottom ? view.bottomAnchor()
                                          : view.centerYAnchor();
}

}  // namespace detail

namespace {

// The edges of a view or a guide, in the order edge operations bind them.
template <typename Item>
std::vector<ConstraintRef> edgeConstraints(UIView& self, Item& other,
                                           const platform::UIEdgeInsets& insets,
                                           ConstriantsToIgnore ignore, bool activateEach) {
  std::vector<ConstraintRef> made;
  auto keep = [&](ConstraintRef c) {
    if (activateEach) c->setActive(true);
    made.push_back(std::move(c));
  };
  if (!ignore.contains(ConstriantsToIgnore::top)) {
    keep(self.topAnchor().equalTo(other.topAnchor(), insets.top));
  }
  if (!ignore.contains(ConstriantsToIgnore::leading)) {
    keep(self.leadingAnchor().equalTo(other.leadingAnchor(), insets.left));
  }
  if (!ignore.contains(ConstriantsToIgnore::bottom)) {
    keep(self.bottomAnchor().equalTo(other.bottomAnchor(), -insets.bottom));
  }
  if (!ignore.contains(ConstriantsToIgnore::trailing)) {
    keep(self.trailingAnchor().equalTo(other.trailingAnchor(), -insets.right));
  }
  return made;
}

template <typename Item>
ConstraintRef sameSide(UIView& self, SameSideConstraint side, Item& other, double multiplier,
                       ConstraintType type) {
  auto own = side == SameSideConstraint::height ? self.heightAnchor() : self.widthAnchor();
  auto theirs = side == SameSideConstraint::height ? other.heightAnchor() : other.widthAnchor();
  auto c = own.constraint(detail::relation(type), theirs, multiplier, 0);
  c->setActive(true);
  return c;
}

}  // namespace

UIView& autolayout(UIView& self) {
  self.setTranslatesAutoresizingMaskIntoConstraints(false);
  return self;
}

void addSubviews(UIView& self, const std::vector<std::shared_ptr<UIView>>& views) {
  for (const auto& view : views) self.addSubview(view);
}

void addTapGesture(UIView& self, int tapNumber,
                   std::function<void(platform::UIGestureRecognizer&)> action) {
  auto recognizer = std::make_shared<platform::UITapGestureRecognizer>(std::move(action));
  recognizer->numberOfTapsRequired = tapNumber;
  self.addGestureRecognizer(recognizer);
  self.setUserInteractionEnabled(true);
}

std::vector<ConstraintRef> bindEdges(UIView& self, UIView& view, platform::UIEdgeInsets edgeInsets,
                                     ConstriantsToIgnore ignore) {
  return edgeConstraints(self, view, edgeInsets, ignore, true);
}

std::vector<ConstraintRef> bindEdges(UIView& self, UIView& view, double verticalInsets,
                                     double horizontalInsets, ConstriantsToIgnore ignore) {
  return bindEdges(self, view, {verticalInsets, horizontalInsets, verticalInsets, horizontalInsets},
                   ignore);
}

std::vector<ConstraintRef> bindEdges(UIView& self, platform::UILayoutGuide& guide,
                                     platform::UIEdgeInsets edgeInsets,
                                     ConstriantsToIgnore ignore) {
  auto made = edgeConstraints(self, guide, edgeInsets, ignore, false);
  NSLayoutConstraint::activate(made);
  return made;
}

std::vector<ConstraintRef> bindEdgesToSuperview(UIView& self, platform::UIEdgeInsets edgeInsets,
                                                ConstriantsToIgnore ignore) {
  auto superview = self.superview();
  if (!superview) return {};
  return bindEdges(self, *superview, edgeInsets, ignore);
}

void bindCenterToSuperview(UIView& self) {
  auto superview = self.superview();
  if (!superview) return;
  self.centerXAnchor().equalTo(superview->centerXAnchor())->setActive(true);
  self.centerYAnchor().equalTo(superview->centerYAnchor())->setActive(true);
}

ConstraintRef bindBottomToKeyboard(UIView& self, UIView& view, double constant) {
  auto c = self.bottomAnchor().equalTo(view.keyboardLayoutGuide()->topAnchor(), constant);
  c->setActive(true);
  return c;
}

ConstraintRef bindSameSize(UIView& self, SameSideConstraint side, UIView& view, double multiplier,
                           ConstraintType constraintType) {
  return sameSide(self, side, view, multiplier, constraintType);
}

ConstraintRef bindSameSize(UIView& self, SameSideConstraint side, platform::UILayoutGuide& guide,
                           double multiplier, ConstraintType constraintType) {
  return sameSide(self, side, guide, multiplier, constraintType);
}

void bindSameSize(UIView& self, UIView& view) {
  bindSameSize(self, SameSideConstraint::height, view);
  bindSameSize(self, SameSideConstraint::width, view);
}

void bindSquareConstraints(UIView& self, double size) { bindSidesConstraints(self, {size, size}); }

std::vector<ConstraintRef> bindSidesConstraints(UIView& self, platform::CGSize size,
                                                ConstriantsToIgnore ignore,
                                                ConstraintType constriantType) {
  const auto relation = detail::relation(constriantType);
  std::vector<ConstraintRef> made;
  if (!ignore.contains(ConstriantsToIgnore::width)) {
    made.push_back(self.widthAnchor().constraint(relation, size.width));
  }
  if (!ignore.contains(ConstriantsToIgnore::height)) {
    made.push_back(self.heightAnchor().constraint(relation, size.height));
  }
  NSLayoutConstraint::activate(made);
  return made;
}

ConstraintRef bindSize(UIView& self, SizeConstraint size, ConstraintType constriantType) {
  const bool width = size.side == SizeConstraint::Case::width;
  auto made = bindSidesConstraints(self, {size.value, size.value},
                                   width ? ConstriantsToIgnore::height : ConstriantsToIgnore::width,
                                   constriantType);
  return made.front();
}

void addArranged(platform::UIStackView& self,
                 const std::vector<std::shared_ptr<UIView>>& subviews) {
  for (const auto& view : subviews) self.addArrangedSubview(view);
}

void safelyRemoveArrangedSubviews(platform::UIStackView& self) {
  std::vector<std::shared_ptr<UIView>> removed;
  const auto arranged = self.arrangedSubviews();
  for (const auto& view : arranged) {
    self.removeArrangedSubview(view);
    removed.push_back(view);
  }
  std::vector<ConstraintRef> own;
  for (const auto& view : removed) {
    own.insert(own.end(), view->constraints().begin(), view->constraints().end());
  }
  NSLayoutConstraint::deactivate(own);
  for (const auto& view : removed) view->removeFromSuperview();
}

double nivoraCornerRadius(const UIView& self) { return self.layer()->cornerRadius(); }

void setNivoraCornerRadius(UIView& self, double radius) {
  self.layer()->setCornerRadius(radius);
  self.layer()->setMasksToBounds(radius > 0);
}

double nivoraBorderWidth(const UIView& self) { return self.layer()->borderWidth(); }
void setNivoraBorderWidth(UIView& self, double width) { self.layer()->setBorderWidth(width); }

std::optional<platform::UIColor> nivoraBorderColor(const UIView& self) {
  return self.layer()->borderColor();
}
void setNivoraBorderColor(UIView& self, std::optional<platform::UIColor> color) {
  self.layer()->setBorderColor(color);
}

}  // namespace nivora
