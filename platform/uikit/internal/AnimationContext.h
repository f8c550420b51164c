#pragma once
// The timing of the view animation block being run, if any: view property changes made inside the
// block animate with it.

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/CALayer.h"

namespace platform::uikit_internal {

// Media time: the main run loop's clock in seconds, as the toolkit's animation API counts it
// (CAAnimation::beginTime, UIView::animate). These two are its one conversion to and from the run
// loop's time points.
double currentMediaTime();
RunLoop::TimerId scheduleAtMediaTime(double time, std::function<void()> task);

class AnimationContext {
 public:
  AnimationContext(double beginTime, double duration, AnimationCurve curve);
  ~AnimationContext();
  AnimationContext(const AnimationContext&) = delete;
  AnimationContext& operator=(const AnimationContext&) = delete;

  static AnimationContext* current();
  // Runs `actions` outside any animation block.
  static void suspend(const std::function<void()>& actions);
  std::optional<CAAnimation> animationFor(const std::string& key);
  int animationCount() const { return count_; }

 private:
  double beginTime_, duration_;
  AnimationCurve curve_;
  int count_ = 0;
  AnimationContext* previous_;
};

}  // namespace platform::uikit_internal
