#pragma once
// Views of the toolkit: a rectangle in a hierarchy, backed by a layer, positioned by its frame or
// by constraints, drawn and hit-tested.
//
// Views are shared objects made through make<T>(...), which constructs the view, gives it its
// backing layer (makeBackingLayer(), the view class's layer class) and then calls didCreate(), the
// hook where a class runs set-up that must dispatch to subclasses (C++ constructors cannot). A view
// holds its subviews, layer, installed constraints, gesture recognisers and associated objects;
// it holds its superview weakly. Main thread only.
//
// Geometry lives in the layer: bounds, center (the layer's position) and transform; the frame is
// derived. setFrame goes through setBounds and setCenter, so a class that overrides setBounds sees
// every size change, also those layout makes.
//
// Layout: setNeedsLayout marks a view; layoutIfNeeded solves the constraints of the view's whole
// hierarchy (its top-level view's), gives every view under Auto Layout
// (translatesAutoresizingMaskIntoConstraints false) its frame, and calls layoutSubviews on each
// view that needed layout, parents first. A window lays itself out after every run-loop turn.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/CALayer.h"
#include "platform/uikit/CoreGraphics.h"
#include "platform/uikit/NSLayoutConstraint.h"
#include "platform/uikit/UIColor.h"

namespace platform::uikit_internal {
class LayoutEngine;
}  // namespace platform::uikit_internal

namespace platform {

class UIWindow;
class UIGestureRecognizer;
class CGContext;

// A touch event's details; hit tests take it for the platform's signature.
struct UIEvent {};

enum class UIViewContentMode {
  scaleToFill,
  scaleAspectFit,
  scaleAspectFill,
  redraw,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight,
};

// Options of view animations: the timing curve.
struct UIViewAnimationOptions {
  AnimationCurve curve = AnimationCurve::easeInOut;
  bool allowUserInteraction = false;
  static UIViewAnimationOptions none() { return {}; }
};

// No intrinsic size on an axis.
inline constexpr double UIViewNoIntrinsicMetric = -1;

class UIView : public LayoutItem {
 public:
  explicit UIView(CGRect frame = {});
  ~UIView() override;

  // The only way to make a view: construct, attach the backing layer, run didCreate().
  template <typename T, typename... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    auto view = std::make_shared<T>(std::forward<Args>(args)...);
    UIView& base = *view;
    base.attachLayer();
    base.didCreate();
    return view;
  }

  // The class name without namespace ("UILabel"), for dumps and logs.
  std::string className() const;
  std::string accessibilityIdentifier;

  // Geometry.
  CGRect frame() const;
  void setFrame(const CGRect& frame);
  CGRect bounds() const;
  virtual void setBounds(const CGRect& bounds);
  CGPoint center() const;
  virtual void setCenter(CGPoint center);
  CGAffineTransform transform() const;
  void setTransform(const CGAffineTransform& transform);

  // Appearance.
  std::optional<UIColor> backgroundColor() const;
  void setBackgroundColor(std::optional<UIColor> color);
  double alpha() const;
  void setAlpha(double alpha);
  bool isHidden() const;
  void setHidden(bool hidden);
  bool clipsToBounds() const;
  void setClipsToBounds(bool clips);
  UIViewContentMode contentMode() const { return contentMode_; }
  virtual void setContentMode(UIViewContentMode mode);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

  const std::shared_ptr<CALayer>& layer() const { return layer_; }

  // Hierarchy.
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }
  const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<UIView> view);
  void insertSubview(std::shared_ptr<UIView> view, size_t index);
  void removeFromSuperview();
  bool isDescendant(const UIView& ancestor) const;
  // The window the view is in, if any.
  UIWindow* window() const;
  // The topmost ancestor (the view itself without a superview).
  UIView& topLevelView();

  // Constraints.
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
  // The constraints installed on this view (active ones whose nearest common ancestor it is).
  const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const {
    return constraints_;
  }
  void addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);
  void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint);

  // The part of the view not covered by the window's bars, notch or home indicator (the whole
  // view outside a window), kept by the layout passes.
  std::shared_ptr<UILayoutGuide> safeAreaLayoutGuide();
  UIEdgeInsets safeAreaInsets() const;
  // The keyboard's area at the bottom of the view; with the keyboard hidden, the safe area's
  // bottom inset.
  std::shared_ptr<UILayoutGuide> keyboardLayoutGuide();
  void addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide);
  void removeLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide);
  const std::vector<std::shared_ptr<UILayoutGuide>>& layoutGuides() const { return guides_; }

  // The size the content wants (UIViewNoIntrinsicMetric on an axis without one).
  virtual CGSize intrinsicContentSize();
  // The first and last baselines of the text the view shows, from its vertical centre (text is
  // drawn centred), as it is laid out at the view's width; none when it shows no text, and then
  // its baselines are its bottom edge.
  struct TextBaselines {
    double first = 0, last = 0;
  };
  virtual std::optional<TextBaselines> textBaselines() const { return std::nullopt; }
  // Anchors at the view's first and last text baselines (its bottom when it shows no text).
  NSLayoutYAxisAnchor firstBaselineAnchor();
  NSLayoutYAxisAnchor lastBaselineAnchor();
  // Whether the intrinsic height follows the width the view is given (wrapping text): layout
  // then measures again at the solved width.
  virtual bool intrinsicHeightDependsOnWidth() const { return false; }
  void invalidateIntrinsicContentSize();
  UILayoutPriority contentHuggingPriority(UILayoutConstraintAxis axis) const;
  void setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis);
  UILayoutPriority contentCompressionResistancePriority(UILayoutConstraintAxis axis) const;
  void setContentCompressionResistancePriority(UILayoutPriority priority,
                                               UILayoutConstraintAxis axis);

  // Whether the constraints leave the view's frame free: another layout as good for each of
  // their priorities (and the stack views' order rules) would move or resize it. Lays out first.
  bool hasAmbiguousLayout();

  // Layout passes.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}

  // Drawing: the view's own content, in its bounds' coordinates, recorded when its layer
  // displays. setNeedsDisplay asks for it again.
  virtual void draw(CGRect rect, CGContext& context) {}
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }

  // Touches.
  virtual bool pointInside(CGPoint point, const UIEvent* event) const;
  virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
  void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
  const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
    return recognizers_;
  }
  // A point of this view's bounds coordinates in `view`'s (the window's when null), and back.
  CGPoint convertTo(CGPoint point, const UIView* view) const;
  CGPoint convertFrom(CGPoint point, const UIView* view) const;
  CGRect convertTo(const CGRect& rect, const UIView* view) const;

  // Animations: the changes `animations` makes to views animate over `duration` after `delay`;
  // the model values change at once. `completion` runs on the main run loop when the clock has
  // passed the end (finished true), also when nothing was animated.
  static void animate(double duration, double delay, UIViewAnimationOptions options,
                      const std::function<void()>& animations,
                      std::function<void(bool)> completion = nullptr);
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion = nullptr) {
    animate(duration, 0, {}, animations, std::move(completion));
  }
  // Changes made inside `actions` do not animate.
  static void performWithoutAnimation(const std::function<void()>& actions);

  // One object a key kept by the view (as the platform's associated objects); null when unset.
  std::shared_ptr<void> associatedObject(const void* key) const;
  void setAssociatedObject(const void* key, std::shared_ptr<void> object);

  // LayoutItem.
  UIView* owningView() override { return this; }
  std::string layoutName() const override;

  std::shared_ptr<UIView> sharedView() {
    return std::static_pointer_cast<UIView>(shared_from_this());
  }

 protected:
  // The layer class: a subclass answers its own layer type.
  virtual std::shared_ptr<CALayer> makeBackingLayer();
  // Runs once, right after the view and its layer are made.
  virtual void didCreate() {}
  // The superview changed (after the change).
  virtual void didMoveToSuperview() {}
  virtual void didAddSubview(UIView& subview) {}
  virtual void willRemoveSubview(UIView& subview) {}
  virtual void subviewHiddenChanged(UIView& subview) {}
  // Installs the constraints the view deferred with LayoutEngine::defer (a stack view's
  // arrangement), before the solver is next used.
  virtual void updateDeferredConstraints() {}

 private:
  friend class uikit_internal::LayoutEngine;
  friend class UIWindow;
  friend class NSLayoutConstraint;
  void attachLayer();
  void deactivateConstraintsLeaving(UIView& subtree);
  // Where a subview sits in subviews_.
  size_t indexOf(const UIView& subview) const;
  // The guide at the view's first (last) baseline, made on first use.
  UILayoutGuide& baselineGuide(bool last);
  // What of the view the window's safe area leaves out, from the current frames.
  UIEdgeInsets computeSafeAreaInsets() const;

  CGRect initialFrame_;
  std::shared_ptr<CALayer> layer_;
  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIView>> subviews_;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  std::vector<std::shared_ptr<UILayoutGuide>> guides_;
  std::shared_ptr<UILayoutGuide> safeAreaGuide_, keyboardGuide_;
  std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
  std::map<const void*, std::shared_ptr<void>> associated_;
  UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
  bool userInteractionEnabled_ = true;
  bool translatesAutoresizing_ = true;
  bool needsLayout_ = true;
  bool clipsToBounds_ = false;
  UIEdgeInsets safeAreaInsets_{};  // the window's own; for other views, as their guides last saw it
  double keyboardHeight_ = 0;
  std::uint64_t serial_ = 0;
  std::uint64_t laidOutGeneration_ =
      0;  // on a top-level view: the engine's generation last laid out

  // Engine state: the constraints the toolkit keeps for this view.
  struct EngineState {
    bool intrinsicValid = false;
    CGSize intrinsic{UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    double measuredWidth = -1;  // the width the intrinsic size was measured for
    UILayoutPriority hugging[2] = {LayoutPriority::defaultLow, LayoutPriority::defaultLow};
    UILayoutPriority compression[2] = {LayoutPriority::defaultHigh, LayoutPriority::defaultHigh};
    // width >=, width <=, height >=, height <=
    std::shared_ptr<NSLayoutConstraint> content[4];
    // left, top, width, height from the frame
    std::shared_ptr<NSLayoutConstraint> autoresizing[4];
    std::weak_ptr<UIView> autoresizingSuperview;
    bool autoresizingHasSuperview = false;
    std::shared_ptr<NSLayoutConstraint> safeArea[4], keyboard[4];
    // width >= 0, height >= 0, below every priority a program gives; where they are missing,
    // the solver's epoch and shape when the sizes were last found fixed without them
    std::shared_ptr<NSLayoutConstraint> nonNegative[2];
    std::uint64_t sizesFixedEpoch = 0, sizesFixedShape = 0;
    // First and last baseline, made when a constraint asks for one: a guide whose top is the
    // baseline, and what places it (at the text's baseline or the view's bottom).
    std::shared_ptr<UILayoutGuide> baselines[2];
    std::shared_ptr<NSLayoutConstraint> baselinePlacement[2];
    // Left without a superview by the superview's release: its constraints go with that
    // hierarchy's (see LayoutEngine::releaseHierarchy).
    bool parentGone = false;
    // What the next layout pass owes the view, by kind (LayoutEngine::Owed): its own work, and
    // the subviews owing some themselves or below them, so that a pass visits those alone.
    struct Owed {
      bool own = false;
      bool listed = false;  // in the superview's `below`
      std::vector<UIView*> below;
    } owed[3];
    std::size_t indexInSuperview = 0;
    // The solved origin and bounds origin the subviews' frames were last placed from.
    bool placed = false;
    CGPoint placedOrigin, placedBoundsOrigin;
    // On a top-level view: what its last layout pass was made with. A pass that cannot tell what
    // changed since (the first, one after the solver was renewed or the screen's scale changed,
    // one after a frame overflowed) visits every view.
    std::uint64_t laidOutEpoch = 0;
    double laidOutScale = 0;
    bool overflowed = false;
    // The solver's epoch and shape at which every view of the hierarchy without a rule against
    // a negative size was last found to need none; 0: not known.
    std::uint64_t sizesSettledEpoch = 0, sizesSettledShape = 0;
  } engine_;
};

}  // namespace platform
