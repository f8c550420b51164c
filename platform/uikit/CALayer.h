#pragma once
// Layers: the drawn side of views. A layer has geometry (bounds, position, anchor point,
// transform), appearance (background, corner radius, border, opacity, contents), a custom draw
// hook whose output is kept until the layer is asked to redraw, and sublayers drawn above it in
// order.
//
// Implicit actions: changing an animatable property of a layer that does not back a view adds a
// short animation (0.25 s) unless the current transaction disables actions or action(forKey:)
// answers none. As on the platform, a layer that has never been on screen (drawn) does not
// animate: its first appearance shows its values as they are. Inside a view animation block,
// view-backing layers animate with the block's timing instead. Animations change nothing of the
// model values: the presentation() values move from the old to the new value on the main run loop's
// clock, and are dropped when they end.
//
// Ownership: layers are shared; a layer holds its sublayers, a sublayer its superlayer weakly.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/DisplayList.h"
#include "platform/uikit/CGContext.h"
#include "platform/uikit/CoreGraphics.h"
#include "platform/uikit/UIColor.h"

namespace platform {

class UIImage;
class UIView;

// How a transaction's changes animate. Nested begin/commit pairs; main thread only.
class CATransaction {
 public:
  static void begin();
  static void commit();
  static bool disableActions();
  static void setDisableActions(bool disable);
};

// The value an animation moves.
using AnimatableValue = std::variant<double, CGRect, CGPoint, CGAffineTransform, UIColor>;

enum class AnimationCurve { easeInOut, easeIn, easeOut, linear };

struct CAAnimation {
  std::string keyPath;
  AnimatableValue from, to;
  double beginTime = 0;  // on the main run loop's clock
  double duration = 0.25;
  AnimationCurve curve = AnimationCurve::easeInOut;
  // Called once when the animation ends (true) or is removed before (false).
  std::function<void(bool finished)> completion;
};

enum class ContentsGravity {
  resize,
  resizeAspect,
  resizeAspectFill,
  center,
  top,
  bottom,
  left,
  right,
  topLeft,
  topRight,
  bottomLeft,
  bottomRight
};

// A blur of what lies behind a layer (the visual effect view's backdrop): the Gaussian's standard
// deviation in points, the saturation factor (1: unchanged), a tint over it and the resolution
// the blur works at (1: full).
struct BackdropSettings {
  double radius = 0;
  double saturation = 1;
  std::optional<UIColor> tint;
  double scale = 1;
  bool operator==(const BackdropSettings&) const = default;
};

class CALayer : public std::enable_shared_from_this<CALayer> {
 public:
  CALayer() = default;
  virtual ~CALayer();
  CALayer(const CALayer&) = delete;
  CALayer& operator=(const CALayer&) = delete;

  // Geometry. The frame is derived: the bounds placed with the anchor point at the position,
  // through the transform.
  CGRect bounds() const { return bounds_; }
  void setBounds(const CGRect& bounds);
  CGPoint position() const { return position_; }
  void setPosition(CGPoint position);
  CGPoint anchorPoint() const { return anchorPoint_; }
  CGAffineTransform affineTransform() const { return transform_; }
  void setAffineTransform(const CGAffineTransform& transform);
  CGRect frame() const;
  void setFrame(const CGRect& frame);

  // Appearance.
  std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  std::optional<UIColor> borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<UIColor> color);
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  const std::shared_ptr<const UIImage>& contents() const { return contents_; }
  void setContents(std::shared_ptr<const UIImage> image);
  ContentsGravity contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(ContentsGravity gravity) { contentsGravity_ = gravity; }

  // Set: what lies behind the layer, within its bounds, shows blurred before the layer draws.
  const std::optional<BackdropSettings>& backdrop() const { return backdrop_; }
  void setBackdrop(std::optional<BackdropSettings> settings) { backdrop_ = std::move(settings); }

  // Drawing. setNeedsDisplay marks the layer; the next display pass calls display(), which
  // records draw() into the layer's kept content. With needsDisplayOnBoundsChange a change of
  // the bounds' size marks it too.
  bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
  void setNeedsDisplayOnBoundsChange(bool needs) { needsDisplayOnBoundsChange_ = needs; }
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }
  void displayIfNeeded();
  virtual void display();
  // Draws the layer's own content in its bounds' coordinates. The base asks the view it backs.
  virtual void draw(CGContext& context);
  int displayCount() const { return displayCount_; }
  const std::vector<ui::DisplayList::Command>& drawnContent() const { return drawnContent_; }

  // The implicit animation for a change of `key`; none disables it. The base gives a 0.25 s
  // animation unless the transaction disables actions.
  virtual std::optional<CAAnimation> action(const std::string& key);

  // Hierarchy.
  std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
  const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<CALayer> layer);
  void insertSublayer(std::shared_ptr<CALayer> layer, size_t index);
  void removeFromSuperlayer();

  // Animations in flight, by key.
  void addAnimation(CAAnimation animation);
  std::vector<std::string> animationKeys() const;
  const CAAnimation* animation(const std::string& key) const;
  // The layer as it shows at the run loop's current time: model values with the animations in
  // flight applied.
  struct Presentation {
    CGRect bounds;
    CGPoint position;
    CGAffineTransform transform;
    double opacity = 1;
    std::optional<UIColor> backgroundColor;
  };
  Presentation presentation() const;

  // The view this layer backs, if any.
  UIView* delegate() const { return delegate_; }
  void setDelegate(UIView* view) { delegate_ = view; }

  // Whether the layer has been drawn on screen; set by the drawing of a hierarchy.
  bool hasBeenPresented() const { return presented_; }
  void setPresented() { presented_ = true; }

  // The map from this layer's bounds coordinates to its superlayer's.
  CGAffineTransform transformToSuperlayer() const;

 protected:
  // Called for every animatable change: runs the action for `key` from `from` to `to`.
  void changed(const std::string& key, AnimatableValue from, AnimatableValue to);

 private:
  void removeSublayer(const CALayer* layer);

  CGRect bounds_{};
  CGPoint position_{};
  CGPoint anchorPoint_{0.5, 0.5};
  CGAffineTransform transform_{};
  std::optional<UIColor> backgroundColor_;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  std::optional<UIColor> borderColor_;
  bool masksToBounds_ = false;
  double opacity_ = 1;
  bool hidden_ = false;
  std::shared_ptr<const UIImage> contents_;
  ContentsGravity contentsGravity_ = ContentsGravity::resize;
  bool needsDisplayOnBoundsChange_ = false;
  bool needsDisplay_ = false;
  int displayCount_ = 0;
  std::vector<ui::DisplayList::Command> drawnContent_;
  std::weak_ptr<CALayer> superlayer_;
  std::vector<std::shared_ptr<CALayer>> sublayers_;
  std::map<std::string, CAAnimation> animations_;
  std::map<std::string, std::uint64_t> animationTimers_;
  UIView* delegate_ = nullptr;
  bool presented_ = false;
  std::optional<BackdropSettings> backdrop_;
};

// A layer filled with a gradient over its bounds: axial (between two unit points) or radial
// (centred on the start point, reaching the end point's distance on each axis).
class CAGradientLayer : public CALayer {
 public:
  enum class Type { axial, radial };

  CAGradientLayer() { setNeedsDisplayOnBoundsChange(true); }

  Type type() const { return type_; }
  void setType(Type type);
  const std::vector<UIColor>& colors() const { return colors_; }
  void setColors(std::vector<UIColor> colors);
  // Empty: spread evenly.
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations);
  CGPoint startPoint() const { return startPoint_; }
  void setStartPoint(CGPoint point);
  CGPoint endPoint() const { return endPoint_; }
  void setEndPoint(CGPoint point);

  void draw(CGContext& context) override;

 private:
  Type type_ = Type::axial;
  std::vector<UIColor> colors_;
  std::vector<double> locations_;
  CGPoint startPoint_{0.5, 0};
  CGPoint endPoint_{0.5, 1};
};

}  // namespace platform
