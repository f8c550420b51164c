#include "platform/uikit/CALayer.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/internal/AnimationContext.h"

namespace platform {

using uikit_internal::AnimationContext;
using uikit_internal::currentMediaTime;
using uikit_internal::scheduleAtMediaTime;

namespace {

struct TransactionState {
  int depth = 0;
  std::vector<bool> disableStack;
  bool disable = false;
};
TransactionState& transaction() {
  thread_local TransactionState state;
  return state;
}

double eased(double t, AnimationCurve curve) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::linear:
      return t;
    case AnimationCurve::easeIn:
      return t * t;
    case AnimationCurve::easeOut:
      return 1 - (1 - t) * (1 - t);
    case AnimationCurve::easeInOut:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t) {
  if (from.index() != to.index()) return to;
  if (auto* a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), t);
  if (auto* a = std::get_if<CGRect>(&from)) {
    const auto& b = std::get<CGRect>(to);
    return CGRect{lerp(a->x, b.x, t), lerp(a->y, b.y, t), lerp(a->width, b.width, t),
                  lerp(a->height, b.height, t)};
  }
  if (auto* a = std::get_if<CGPoint>(&from)) {
    const auto& b = std::get<CGPoint>(to);
    return CGPoint{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
  }
  if (auto* a = std::get_if<CGAffineTransform>(&from)) {
    const auto& b = std::get<CGAffineTransform>(to);
    return CGAffineTransform{lerp(a->a, b.a, t), lerp(a->b, b.b, t),   lerp(a->c, b.c, t),
                             lerp(a->d, b.d, t), lerp(a->tx, b.tx, t), lerp(a->ty, b.ty, t)};
  }
  const auto& a = std::get<UIColor>(from);
  const auto& b = std::get<UIColor>(to);
  return UIColor{lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t),
                 lerp(a.alpha, b.alpha, t)};
}

}  // namespace

void CATransaction::begin() {
  auto& t = transaction();
  t.disableStack.push_back(t.disable);
  ++t.depth;
}

void CATransaction::commit() {
  auto& t = transaction();
  if (t.depth == 0) return;
  --t.depth;
  t.disable = t.disableStack.back();
  t.disableStack.pop_back();
}

bool CATransaction::disableActions() { return transaction().disable; }
void CATransaction::setDisableActions(bool disable) { transaction().disable = disable; }

CALayer::~CALayer() {
  for (auto& [key, timer] : animationTimers_) RunLoop::main().cancel(timer);
  for (auto& sublayer : sublayers_) sublayer->superlayer_.reset();
}

void CALayer::setBounds(const CGRect& bounds) {
  if (bounds == bounds_) return;
  const CGRect old = bounds_;
  bounds_ = bounds;
  if (needsDisplayOnBoundsChange_ && old.size() != bounds.size()) setNeedsDisplay();
  changed("bounds", old, bounds);
}

void CALayer::setPosition(CGPoint position) {
  if (position == position_) return;
  const CGPoint old = position_;
  position_ = position;
  changed("position", old, position);
}

void CALayer::setAffineTransform(const CGAffineTransform& transform) {
  if (transform == transform_) return;
  const CGAffineTransform old = transform_;
  transform_ = transform;
  changed("transform", old, transform);
}

CGAffineTransform CALayer::transformToSuperlayer() const {
  // p (bounds coordinates) -> position + T(p - bounds.origin - anchor * size)
  const auto toAnchor = CGAffineTransform::translation(
      -bounds_.x - anchorPoint_.x * bounds_.width, -bounds_.y - anchorPoint_.y * bounds_.height);
  return CGAffineTransform::translation(position_.x, position_.y).after(transform_).after(toAnchor);
}

CGRect CALayer::frame() const {
  return applyTransform({bounds_.x, bounds_.y, bounds_.width, bounds_.height},
                        transformToSuperlayer());
}

void CALayer::setFrame(const CGRect& frame) {
  // As on the platform, a frame set through a transform other than the identity places the
  // untransformed bounds in the frame's size.
  setBounds({bounds_.x, bounds_.y, frame.width, frame.height});
  setPosition({frame.x + anchorPoint_.x * frame.width, frame.y + anchorPoint_.y * frame.height});
}

void CALayer::setBackgroundColor(std::optional<UIColor> color) {
  if (color == backgroundColor_) return;
  const UIColor old = backgroundColor_.value_or(ui::Color::clear());
  backgroundColor_ = color;
  changed("backgroundColor", old, color.value_or(ui::Color::clear()));
}

void CALayer::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  const double old = cornerRadius_;
  cornerRadius_ = radius;
  changed("cornerRadius", old, radius);
}

void CALayer::setBorderWidth(double width) {
  if (width == borderWidth_) return;
  const double old = borderWidth_;
  borderWidth_ = width;
  changed("borderWidth", old, width);
}

void CALayer::setBorderColor(std::optional<UIColor> color) {
  if (color == borderColor_) return;
  const UIColor old = borderColor_.value_or(ui::Color::clear());
  borderColor_ = color;
  changed("borderColor", old, color.value_or(ui::Color::clear()));
}

void CALayer::setOpacity(double opacity) {
  if (opacity == opacity_) return;
  const double old = opacity_;
  opacity_ = opacity;
  changed("opacity", old, opacity);
}

void CALayer::setContents(std::shared_ptr<const UIImage> image) {
  if (image == contents_) return;
  contents_ = std::move(image);
  changed("contents", 0.0, 1.0);
}

void CALayer::displayIfNeeded() {
  if (needsDisplay_) display();
}

void CALayer::display() {
  needsDisplay_ = false;
  ++displayCount_;
  CGContext context(bounds_);
  draw(context);
  drawnContent_ = context.takeCommands();
}

void CALayer::draw(CGContext& context) {
  if (delegate_) delegate_->draw(bounds_, context);
}

std::optional<CAAnimation> CALayer::action(const std::string& key) {
  if (CATransaction::disableActions()) return std::nullopt;
  CAAnimation animation;
  animation.keyPath = key;
  animation.duration = 0.25;
  return animation;
}

void CALayer::changed(const std::string& key, AnimatableValue from, AnimatableValue to) {
  std::optional<CAAnimation> animation;
  if (delegate_) {
    // A view's layer animates only inside an animation block, with the block's timing.
    animation =
        AnimationContext::current() ? AnimationContext::current()->animationFor(key) : std::nullopt;
  } else if (presented_) {
    animation = action(key);
  }
  if (!animation || key == "contents") return;
  animation->keyPath = key;
  animation->from = std::move(from);
  animation->to = std::move(to);
  if (animation->beginTime == 0) animation->beginTime = currentMediaTime();
  addAnimation(std::move(*animation));
}

void CALayer::addAnimation(CAAnimation animation) {
  const std::string key = animation.keyPath;
  if (auto it = animations_.find(key); it != animations_.end()) {
    // The new animation replaces the one in flight for the same key.
    auto completion = std::move(it->second.completion);
    animations_.erase(it);
    RunLoop::main().cancel(animationTimers_[key]);
    if (completion) completion(false);
  }
  const double end = animation.beginTime + animation.duration;
  animations_[key] = std::move(animation);
  std::weak_ptr<CALayer> weak = weak_from_this();
  animationTimers_[key] = scheduleAtMediaTime(end, [weak, key] {
    auto layer = weak.lock();
    if (!layer) return;
    auto it = layer->animations_.find(key);
    if (it == layer->animations_.end()) return;
    auto completion = std::move(it->second.completion);
    layer->animations_.erase(it);
    layer->animationTimers_.erase(key);
    if (completion) completion(true);
  });
}

std::vector<std::string> CALayer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, animation] : animations_) keys.push_back(key);
  return keys;
}

const CAAnimation* CALayer::animation(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : &it->second;
}

CALayer::Presentation CALayer::presentation() const {
  Presentation p{bounds_, position_, transform_, opacity_, backgroundColor_};
  if (animations_.empty()) return p;
  const double now = currentMediaTime();
  for (const auto& [key, a] : animations_) {
    if (now >= a.beginTime + a.duration) continue;
    const double t = a.duration > 0 ? eased((now - a.beginTime) / a.duration, a.curve) : 1;
    const AnimatableValue v = now < a.beginTime ? a.from : interpolate(a.from, a.to, t);
    if (key == "bounds") p.bounds = std::get<CGRect>(v);
    if (key == "position") p.position = std::get<CGPoint>(v);
    if (key == "transform") p.transform = std::get<CGAffineTransform>(v);
    if (key == "opacity") p.opacity = std::get<double>(v);
    if (key == "backgroundColor") p.backgroundColor = std::get<UIColor>(v);
  }
  return p;
}

void CALayer::addSublayer(std::shared_ptr<CALayer> layer) {
  insertSublayer(std::move(layer), sublayers_.size());
}

void CALayer::insertSublayer(std::shared_ptr<CALayer> layer, size_t index) {
  if (!layer || layer.get() == this) return;
  if (auto old = layer->superlayer()) old->removeSublayer(layer.get());
  layer->superlayer_ = weak_from_this();
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

void CALayer::removeFromSuperlayer() {
  if (auto parent = superlayer()) parent->removeSublayer(this);
}

void CALayer::removeSublayer(const CALayer* layer) {
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                         [&](const auto& l) { return l.get() == layer; });
  if (it == sublayers_.end()) return;
  (*it)->superlayer_.reset();
  sublayers_.erase(it);
}

void CAGradientLayer::setType(Type type) {
  type_ = type;
  setNeedsDisplay();
}
void CAGradientLayer::setColors(std::vector<UIColor> colors) {
  colors_ = std::move(colors);
  setNeedsDisplay();
}
void CAGradientLayer::setLocations(std::vector<double> locations) {
  locations_ = std::move(locations);
  setNeedsDisplay();
}
void CAGradientLayer::setStartPoint(CGPoint point) {
  startPoint_ = point;
  setNeedsDisplay();
}
void CAGradientLayer::setEndPoint(CGPoint point) {
  endPoint_ = point;
  setNeedsDisplay();
}

void CAGradientLayer::draw(CGContext& context) {
  auto gradient = CGGradient::make(colors_, locations_);
  const CGRect b = bounds();
  if (!gradient || isEmpty(b)) return;
  const CGPoint start{b.x + startPoint_.x * b.width, b.y + startPoint_.y * b.height};
  const CGPoint end{b.x + endPoint_.x * b.width, b.y + endPoint_.y * b.height};
  if (type_ == Type::axial) {
    context.drawLinearGradient(*gradient, start, end);
    return;
  }
  // Radial: an ellipse centred on the start point whose radii reach the end point on each axis.
  const double rx = std::abs(end.x - start.x), ry = std::abs(end.y - start.y);
  if (!(rx > 0) || !(ry > 0)) return;
  ui::Path path;
  path.addRect(b);
  context.append(ui::DisplayList::FillPath{
      path,
      ui::FillRule::nonZero,
      ui::EllipticalGradient{gradient->gradient(), ui::UnitPoint::center(), 0, 0.5},
      {start.x - rx, start.y - ry, 2 * rx, 2 * ry}});
}

}  // namespace platform
