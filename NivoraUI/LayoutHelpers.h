#pragma once
// The toolkit's layout vocabulary over anchor constraints: one line binds one view's edge to
// another's. Vertical and horizontal positions are different types, so a top can be bound only
// to a vertical position and a leading edge only to a horizontal one (anything else does not
// compile). Every operation that makes a constraint activates it at once (priority 1000 unless
// given) and returns it; superview-relative operations on a view without a superview change
// nothing and return an empty, inactive constraint.
//
//   bind(*title, PositionContraint<_VerticalAxis>::top, PositionContraint<_VerticalAxis>::top,
//        *root, /*useSafeArea=*/true, 16);
//   bindEdges(*card, *root, {8, 16, 8, 16});
//   bindSize(*button, SizeConstraint::width(44), ConstraintType::greaterThanOrEqual);
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIStackView.h"
#include "platform/uikit/UIView.h"

namespace nivora {

// Axis markers: types without values.
struct _HorizontalAxis {
  _HorizontalAxis() = delete;
};
struct _VerticalAxis {
  _VerticalAxis() = delete;
};

enum class PositionKind { top, bottom, leading, trailing, centerX, centerY };

// A position on one axis. Only the six static values exist.
template <typename Axis>
class PositionContraint;

template <>
class PositionContraint<_VerticalAxis> {
 public:
  using Kind = PositionKind;
  static const PositionContraint top, bottom, centerY;
  const Kind kind;

 private:
  constexpr explicit PositionContraint(Kind kind) : kind(kind) {}
};
inline constexpr PositionContraint<_VerticalAxis> PositionContraint<_VerticalAxis>::top{
    PositionKind::top};
inline constexpr PositionContraint<_VerticalAxis> PositionContraint<_VerticalAxis>::bottom{
    PositionKind::bottom};
inline constexpr PositionContraint<_VerticalAxis> PositionContraint<_VerticalAxis>::centerY{
    PositionKind::centerY};

template <>
class PositionContraint<_HorizontalAxis> {
 public:
  using Kind = PositionKind;
  static const PositionContraint leading, trailing, centerX;
  const Kind kind;

 private:
  constexpr explicit PositionContraint(Kind kind) : kind(kind) {}
};
inline constexpr PositionContraint<_HorizontalAxis> PositionContraint<_HorizontalAxis>::leading{
    PositionKind::leading};
inline constexpr PositionContraint<_HorizontalAxis> PositionContraint<_HorizontalAxis>::trailing{
    PositionKind::trailing};
inline constexpr PositionContraint<_HorizontalAxis> PositionContraint<_HorizontalAxis>::centerX{
    PositionKind::centerX};

enum class ConstraintType { equal, greaterThanOrEqual, lessThanOrEqual };

// Which constraints an edge operation leaves out.
struct ConstriantsToIgnore {
  int rawValue = 0;

  static const ConstriantsToIgnore top, bottom, leading, trailing, width, height, vertical,
      horizontal;
  constexpr bool contains(ConstriantsToIgnore other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr ConstriantsToIgnore operator|(ConstriantsToIgnore other) const {
    return {rawValue | other.rawValue};
  }
  bool operator==(const ConstriantsToIgnore&) const = default;
};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::top{1};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::bottom{2};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::leading{4};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::trailing{8};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::width{16};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::height{32};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::vertical{3};
inline constexpr ConstriantsToIgnore ConstriantsToIgnore::horizontal{12};

// One side's length: height(v) or width(v).
struct SizeConstraint {
  enum class Case { height, width };
  Case side;
  double value;
  static constexpr SizeConstraint height(double v) { return {Case::height, v}; }
  static constexpr SizeConstraint width(double v) { return {Case::width, v}; }
};

enum class SameSideConstraint { height, width };

using ConstraintRef = std::shared_ptr<platform::NSLayoutConstraint>;
using platform::UILayoutPriority;

platform::UIView& autolayout(platform::UIView& self);
void addSubviews(platform::UIView& self,
                 const std::vector<std::shared_ptr<platform::UIView>>& views);
template <typename... Views>
void addSubviews(platform::UIView& self, std::shared_ptr<Views>... views) {
  addSubviews(self, std::vector<std::shared_ptr<platform::UIView>>{views...});
}
// A tap recogniser wanting `tapNumber` taps that runs `action` (the target's method, bound), and
// user interaction on.
void addTapGesture(platform::UIView& self, int tapNumber,
                   std::function<void(platform::UIGestureRecognizer&)> action);

// Own `from` position related to `view`'s `to` position (or its safe area's) plus `constant`.
template <typename Axis>
ConstraintRef bind(platform::UIView& self, PositionContraint<Axis> from, PositionContraint<Axis> to,
                   platform::UIView& view, bool useSafeArea = false, double constant = 0,
                   ConstraintType constriantType = ConstraintType::equal,
                   UILayoutPriority priority = platform::LayoutPriority::required);
template <typename Axis>
ConstraintRef bindSame(platform::UIView& self, PositionContraint<Axis> position,
                       platform::UIView& view, double constant = 0);
template <typename Axis>
ConstraintRef bindToSuperView(platform::UIView& self, PositionContraint<Axis> position,
                              double constant = 0,
                              ConstraintType constriantType = ConstraintType::equal,
                              bool useSafeArea = false,
                              UILayoutPriority priority = platform::LayoutPriority::required);
template <typename Axis>
ConstraintRef bindToSuperView(platform::UIView& self, PositionContraint<Axis> position,
                              PositionContraint<Axis> toPosition, double constant = 0,
                              ConstraintType constriantType = ConstraintType::equal,
                              bool useSafeArea = false,
                              UILayoutPriority priority = platform::LayoutPriority::required);

// Edges in the order top, leading, bottom, trailing with +top, +left, -bottom, -right, each
// activated as made; the ignored ones left out. Returns the constraints made, in that order.
std::vector<ConstraintRef> bindEdges(platform::UIView& self, platform::UIView& view,
                                     platform::UIEdgeInsets edgeInsets = {},
                                     ConstriantsToIgnore ignore = {});
std::vector<ConstraintRef> bindEdges(platform::UIView& self, platform::UIView& view,
                                     double verticalInsets, double horizontalInsets,
                                     ConstriantsToIgnore ignore = {});
// To a layout guide's edges: the same edges and constants, activated together at the end.
std::vector<ConstraintRef> bindEdges(platform::UIView& self, platform::UILayoutGuide& guide,
                                     platform::UIEdgeInsets edgeInsets = {},
                                     ConstriantsToIgnore ignore = {});
std::vector<ConstraintRef> bindEdgesToSuperview(platform::UIView& self,
                                                platform::UIEdgeInsets edgeInsets = {},
                                                ConstriantsToIgnore ignore = {});
void bindCenterToSuperview(platform::UIView& self);
ConstraintRef bindBottomToKeyboard(platform::UIView& self, platform::UIView& view,
                                   double constant = 0);
ConstraintRef bindSameSize(platform::UIView& self, SameSideConstraint side, platform::UIView& view,
                           double multiplier = 1,
                           ConstraintType constraintType = ConstraintType::equal);
ConstraintRef bindSameSize(platform::UIView& self, SameSideConstraint side,
                           platform::UILayoutGuide& guide, double multiplier = 1,
                           ConstraintType constraintType = ConstraintType::equal);
void bindSameSize(platform::UIView& self, platform::UIView& view);
void bindSquareConstraints(platform::UIView& self, double size);
// Width (unless ignored) then height (unless ignored), activated together.
std::vector<ConstraintRef> bindSidesConstraints(
    platform::UIView& self, platform::CGSize size, ConstriantsToIgnore ignore = {},
    ConstraintType constriantType = ConstraintType::equal);
ConstraintRef bindSize(platform::UIView& self, SizeConstraint size,
                       ConstraintType constriantType = ConstraintType::equal);

void addArranged(platform::UIStackView& self,
                 const std::vector<std::shared_ptr<platform::UIView>>& subviews);
// Takes every arranged view out, deactivates in one call the constraints they hold in their own
// lists, and removes them from the stack, in order.
void safelyRemoveArrangedSubviews(platform::UIStackView& self);

// Styling: the layer's corner radius (clipping exactly when it is above 0), border width and
// border colour.
double nivoraCornerRadius(const platform::UIView& self);
void setNivoraCornerRadius(platform::UIView& self, double radius);
double nivoraBorderWidth(const platform::UIView& self);
void setNivoraBorderWidth(platform::UIView& self, double width);
std::optional<platform::UIColor> nivoraBorderColor(const platform::UIView& self);
void setNivoraBorderColor(platform::UIView& self, std::optional<platform::UIColor> color);

namespace detail {
platform::NSLayoutRelation relation(ConstraintType type);
// The anchor of a position on a view or its safe-area guide.
platform::NSLayoutXAxisAnchor anchor(platform::UIView& view, PositionContraint<_HorizontalAxis> p,
                                     bool useSafeArea);
platform::NSLayoutYAxisAnchor anchor(platform::UIView& view, PositionContraint<_VerticalAxis> p,
                                     bool useSafeArea);
}  // namespace detail

template <typename Axis>
ConstraintRef bind(platform::UIView& self, PositionContraint<Axis> from, PositionContraint<Axis> to,
                   platform::UIView& view, bool useSafeArea, double constant,
                   ConstraintType constriantType, UILayoutPriority priority) {
  auto own = detail::anchor(self, from, false);
  auto other = detail::anchor(view, to, useSafeArea);
  auto constraint = own.constraint(detail::relation(constriantType), other, constant);
  constraint->setPriority(priority);
  constraint->setActive(true);
  return constraint;
}

template <typename Axis>
ConstraintRef bindSame(platform::UIView& self, PositionContraint<Axis> position,
                       platform::UIView& view, double constant) {
  return nivora::bind(self, position, position, view, false, constant, ConstraintType::equal,
                      platform::LayoutPriority::required);
}

template <typename Axis>
ConstraintRef bindToSuperView(platform::UIView& self, PositionContraint<Axis> position,
                              double constant, ConstraintType constriantType, bool useSafeArea,
                              UILayoutPriority priority) {
  return bindToSuperView(self, position, position, constant, constriantType, useSafeArea, priority);
}

template <typename Axis>
ConstraintRef bindToSuperView(platform::UIView& self, PositionContraint<Axis> position,
                              PositionContraint<Axis> toPosition, double constant,
                              ConstraintType constriantType, bool useSafeArea,
                              UILayoutPriority priority) {
  auto superview = self.superview();
  if (!superview) return platform::NSLayoutConstraint::empty();
  return nivora::bind(self, position, toPosition, *superview, useSafeArea, constant, constriantType,
                      priority);
}

}  // namespace nivora
