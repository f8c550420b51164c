#include "platform/uikit/internal/AnimationContext.h"

namespace platform::uikit_internal {
namespace {
AnimationContext*& slot() {
  thread_local AnimationContext* current = nullptr;
  return current;
}
}  // namespace

double currentMediaTime() { return secondsOf(RunLoop::main().now().time_since_epoch()); }

RunLoop::TimerId scheduleAtMediaTime(double time, std::function<void()> task) {
  return RunLoop::main().schedule(Clock::TimePoint() + durationFromSeconds(time), std::move(task));
}

AnimationContext::AnimationContext(double beginTime, double duration, AnimationCurve curve)
    : beginTime_(beginTime), duration_(duration), curve_(curve), previous_(slot()) {
  slot() = this;
}

AnimationContext::~AnimationContext() { slot() = previous_; }

AnimationContext* AnimationContext::current() { return slot(); }

void AnimationContext::suspend(const std::function<void()>& actions) {
  AnimationContext* saved = slot();
  slot() = nullptr;
  actions();
  slot() = saved;
}

std::optional<CAAnimation> AnimationContext::animationFor(const std::string& key) {
  ++count_;
  CAAnimation animation;
  animation.keyPath = key;
  animation.beginTime = beginTime_;
  animation.duration = duration_;
  animation.curve = curve_;
  return animation;
}

}  // namespace platform::uikit_internal
