#pragma once
// Auto Layout: layout items (views and layout guides), typed anchors and constraints.
//
//   auto c = title->topAnchor().constraint(equalTo: ...)  // in C++:
//   auto c = title->topAnchor().equalTo(root->safeAreaLayoutGuide()->topAnchor(), 16);
//   NSLayoutConstraint::activate({c, button->widthAnchor().greaterThanOrEqualTo(44)});
//
// A constraint reads `first.attribute RELATION multiplier * second.attribute + constant`. Anchors
// keep the axis in their type: an x-axis anchor relates only to x-axis anchors, a y-axis anchor to
// y-axis anchors, a dimension to dimensions or constants, so a top bound to a leading edge does not
// compile. Activating a constraint installs it on the nearest common ancestor of its items' views
// (on the view itself when there is one item) and hands it to the layout engine; a constraint
// whose items have no common ancestor is not activated (one line in the layout log says so).
// Required constraints that contradict each other: the one activated last is dropped and the
// log names the constraints involved; nothing crashes.
//
// Ownership: the view a constraint is installed on holds it; a constraint holds its items weakly.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/CoreGraphics.h"
#include "platform/uikit/solver/Solver.h"

namespace platform::uikit_internal {
class LayoutEngine;
}  // namespace platform::uikit_internal

namespace platform {

class UIView;
class NSLayoutConstraint;
class NSLayoutXAxisAnchor;
class NSLayoutYAxisAnchor;
class NSLayoutDimension;

enum class NSLayoutAttribute {
  notAnAttribute,
  left,
  right,
  top,
  bottom,
  leading,
  trailing,
  width,
  height,
  centerX,
  centerY,
  // A view's first and last text baselines (its bottom when it shows no text).
  firstBaseline,
  lastBaseline,
};
enum class NSLayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };
enum class UILayoutConstraintAxis { horizontal, vertical };

using UILayoutPriority = double;
namespace LayoutPriority {
inline constexpr UILayoutPriority required = 1000;
inline constexpr UILayoutPriority defaultHigh = 750;
inline constexpr UILayoutPriority dragThatCanResizeScene = 510;
inline constexpr UILayoutPriority defaultLow = 250;
inline constexpr UILayoutPriority fittingSizeLevel = 50;
}  // namespace LayoutPriority

const char* attributeName(NSLayoutAttribute attribute);

// Something constraints can position: a view or a layout guide. Its four engine variables are the
// left edge, top edge, width and height in the coordinates of its top-level view.
class LayoutItem : public std::enable_shared_from_this<LayoutItem> {
 public:
  LayoutItem();
  virtual ~LayoutItem();
  LayoutItem(const LayoutItem&) = delete;
  LayoutItem& operator=(const LayoutItem&) = delete;

  // The view whose hierarchy the item belongs to: a view itself, a guide's owning view.
  virtual UIView* owningView() = 0;
  // The item's name in constraint descriptions: "title", "root.safeArea", "UILabel#3".
  virtual std::string layoutName() const = 0;

  struct Variables {
    uikit::solver::Variable left, top, width, height;
  };
  // Created in the layout engine on first use.
  const Variables& variables();
  // The item's rectangle in the engine's solution (top-level view coordinates).
  CGRect solvedRect();

  NSLayoutXAxisAnchor leadingAnchor();
  NSLayoutXAxisAnchor trailingAnchor();
  NSLayoutXAxisAnchor leftAnchor();
  NSLayoutXAxisAnchor rightAnchor();
  NSLayoutXAxisAnchor centerXAnchor();
  NSLayoutYAxisAnchor topAnchor();
  NSLayoutYAxisAnchor bottomAnchor();
  NSLayoutYAxisAnchor centerYAnchor();
  NSLayoutDimension widthAnchor();
  NSLayoutDimension heightAnchor();

 private:
  std::optional<Variables> variables_;
  std::uint64_t epoch_ = 0;  // the engine epoch the variables belong to
};

// One edge, centre or dimension of an item. Holds the item weakly.
class NSLayoutAnchorBase {
 public:
  NSLayoutAnchorBase(std::weak_ptr<LayoutItem> item, NSLayoutAttribute attribute)
      : item_(std::move(item)), attribute_(attribute) {}
  std::shared_ptr<LayoutItem> item() const { return item_.lock(); }
  NSLayoutAttribute attribute() const { return attribute_; }

 protected:
  std::shared_ptr<NSLayoutConstraint> relate(NSLayoutRelation relation,
                                             const NSLayoutAnchorBase* other, double multiplier,
                                             double constant) const;

 private:
  std::weak_ptr<LayoutItem> item_;
  NSLayoutAttribute attribute_;
};

// Position anchors of one axis; `Self` keeps the axes apart.
template <typename Self>
class NSLayoutPositionAnchor : public NSLayoutAnchorBase {
 public:
  using NSLayoutAnchorBase::NSLayoutAnchorBase;
  std::shared_ptr<NSLayoutConstraint> equalTo(const Self& other, double constant = 0) const {
    return relate(NSLayoutRelation::equal, &other, 1, constant);
  }
  std::shared_ptr<NSLayoutConstraint> greaterThanOrEqualTo(const Self& other,
                                                           double constant = 0) const {
    return relate(NSLayoutRelation::greaterThanOrEqual, &other, 1, constant);
  }
  std::shared_ptr<NSLayoutConstraint> lessThanOrEqualTo(const Self& other,
                                                        double constant = 0) const {
    return relate(NSLayoutRelation::lessThanOrEqual, &other, 1, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraint(NSLayoutRelation relation, const Self& other,
                                                 double constant = 0) const {
    return relate(relation, &other, 1, constant);
  }
};

class NSLayoutXAxisAnchor : public NSLayoutPositionAnchor<NSLayoutXAxisAnchor> {
 public:
  using NSLayoutPositionAnchor::NSLayoutPositionAnchor;
};
class NSLayoutYAxisAnchor : public NSLayoutPositionAnchor<NSLayoutYAxisAnchor> {
 public:
  using NSLayoutPositionAnchor::NSLayoutPositionAnchor;
};

class NSLayoutDimension : public NSLayoutAnchorBase {
 public:
  using NSLayoutAnchorBase::NSLayoutAnchorBase;
  std::shared_ptr<NSLayoutConstraint> equalToConstant(double constant) const {
    return relate(NSLayoutRelation::equal, nullptr, 0, constant);
  }
  std::shared_ptr<NSLayoutConstraint> greaterThanOrEqualToConstant(double constant) const {
    return relate(NSLayoutRelation::greaterThanOrEqual, nullptr, 0, constant);
  }
  std::shared_ptr<NSLayoutConstraint> lessThanOrEqualToConstant(double constant) const {
    return relate(NSLayoutRelation::lessThanOrEqual, nullptr, 0, constant);
  }
  std::shared_ptr<NSLayoutConstraint> equalTo(const NSLayoutDimension& other, double multiplier = 1,
                                              double constant = 0) const {
    return relate(NSLayoutRelation::equal, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> greaterThanOrEqualTo(const NSLayoutDimension& other,
                                                           double multiplier = 1,
                                                           double constant = 0) const {
    return relate(NSLayoutRelation::greaterThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> lessThanOrEqualTo(const NSLayoutDimension& other,
                                                        double multiplier = 1,
                                                        double constant = 0) const {
    return relate(NSLayoutRelation::lessThanOrEqual, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraint(NSLayoutRelation relation,
                                                 const NSLayoutDimension& other, double multiplier,
                                                 double constant) const {
    return relate(relation, &other, multiplier, constant);
  }
  std::shared_ptr<NSLayoutConstraint> constraint(NSLayoutRelation relation, double constant) const {
    return relate(relation, nullptr, 0, constant);
  }
};

class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
 public:
  // Who made a constraint: the program, or the toolkit for a view's frame (autoresizing), its
  // content size, a guide or a stack view's arrangement.
  enum class Origin { program, autoresizing, contentSize, guide, stackView };

  // A new, inactive constraint. `second` may be null (then `secondAttribute` is
  // notAnAttribute and the constraint relates to the constant alone).
  static std::shared_ptr<NSLayoutConstraint> make(std::shared_ptr<LayoutItem> first,
                                                  NSLayoutAttribute firstAttribute,
                                                  NSLayoutRelation relation,
                                                  std::shared_ptr<LayoutItem> second,
                                                  NSLayoutAttribute secondAttribute,
                                                  double multiplier, double constant);
  // An empty, inactive constraint with no items; activating it does nothing.
  static std::shared_ptr<NSLayoutConstraint> empty();

  ~NSLayoutConstraint();
  NSLayoutConstraint(const NSLayoutConstraint&) = delete;
  NSLayoutConstraint& operator=(const NSLayoutConstraint&) = delete;

  std::shared_ptr<LayoutItem> firstItem() const { return first_.lock(); }
  std::shared_ptr<LayoutItem> secondItem() const { return second_.lock(); }
  NSLayoutAttribute firstAttribute() const { return firstAttribute_; }
  NSLayoutAttribute secondAttribute() const { return secondAttribute_; }
  NSLayoutRelation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }

  double constant() const { return constant_; }
  // Changes the constant in place; an active constraint is updated in the engine incrementally.
  void setConstant(double constant);
  UILayoutPriority priority() const { return priority_; }
  // 1...1000 (values outside are clamped).
  void setPriority(UILayoutPriority priority);

  bool isActive() const { return active_; }
  void setActive(bool active);
  static void activate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
  static void deactivate(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

  std::string identifier;
  Origin origin = Origin::program;

  // The view holding it while active.
  std::shared_ptr<UIView> installedOn() const;
  // "title.top == root.safeArea.top + 16", "button.width >= 44 @750",
  // "image.height == image.width * 0.5".
  std::string description() const;

 private:
  NSLayoutConstraint() = default;
  friend class uikit_internal::LayoutEngine;
  friend class UIView;

  std::weak_ptr<LayoutItem> first_, second_;
  NSLayoutAttribute firstAttribute_ = NSLayoutAttribute::notAnAttribute;
  NSLayoutAttribute secondAttribute_ = NSLayoutAttribute::notAnAttribute;
  NSLayoutRelation relation_ = NSLayoutRelation::equal;
  double multiplier_ = 1;
  double constant_ = 0;
  UILayoutPriority priority_ = LayoutPriority::required;
  double strength_ = 1;  // among constraints of its priority (the toolkit's own order rules)
  bool active_ = false;
  bool empty_ = false;
  std::weak_ptr<UIView> installedOn_;
  uikit::solver::ConstraintId engineId_;
};

// A rectangle of a view that constraints can refer to without a view of its own: the safe area,
// the keyboard's area, or one the program adds (addLayoutGuide).
class UILayoutGuide : public LayoutItem {
 public:
  UILayoutGuide() = default;
  UIView* owningView() override { return owner_; }
  std::string layoutName() const override;
  std::string identifier;

  // The guide's rectangle in its owning view's coordinates, after the last layout.
  CGRect layoutFrame();

 private:
  friend class UIView;
  UIView* owner_ = nullptr;  // the owning view holds the guide
};

}  // namespace platform
