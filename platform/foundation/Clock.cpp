#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

Duration durationFromSeconds(double seconds) {
  constexpr double kMaxSeconds = 200 * 365.25 * 24 * 3600;
  if (std::isnan(seconds)) return Duration::zero();
  const double bounded = std::clamp(seconds, -kMaxSeconds, kMaxSeconds);
  return std::chrono::round<Duration>(std::chrono::duration<double>(bounded));
}

double secondsOf(Duration duration) { return std::chrono::duration<double>(duration).count(); }

Clock::TimePoint deadlineAfter(Clock::TimePoint from, Duration length) {
  length = std::max(length, Duration::zero());
  if (from.time_since_epoch() > Duration::max() - length) return Clock::TimePoint::max();
  return from + length;
}

Date SystemClock::now() const {
  if (fixedWallTime_) return *fixedWallTime_;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return Date::fromUnix(std::chrono::duration<double>(since).count());
}

Clock::TimePoint SystemClock::monotonicNow() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

bool SystemClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                            TimePoint deadline, const std::function<bool()>& done) const {
  return changed.wait_until(lock, deadline, done);
}

SimulatedClock::SimulatedClock(Date wallTime, TimePoint monotonicTime)
    : startWallTime_(wallTime), startMonotonicTime_(monotonicTime) {}

Date SimulatedClock::now() const {
  std::lock_guard lock(mutex_);
  // From the start each time, so that many small moves add up to exactly the same instant as one.
  return startWallTime_.addingSeconds(secondsOf(elapsed_));
}

Clock::TimePoint SimulatedClock::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return startMonotonicTime_ + elapsed_;
}

bool SimulatedClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                               TimePoint deadline, const std::function<bool()>& done) const {
  const Waiter self{lock.mutex(), &changed};
  {
    std::lock_guard clockLock(mutex_);
    waiters_.insert(self);
    ++waits_;
  }
  stateChanged_.notify_all();
  // advance() takes the waiter's mutex before notifying, so a move between the check here and the
  // wait below cannot be missed.
  changed.wait(lock, [&] { return done() || monotonicNow() >= deadline; });
  // Leave the list only once no advance() is still about to touch this waiter's mutex; that
  // advance() may be waiting for this very mutex, so it is released meanwhile.
  lock.unlock();
  {
    std::unique_lock clockLock(mutex_);
    stateChanged_.wait(clockLock, [&] { return notifying_ == 0; });
    waiters_.erase(waiters_.find(self));
  }
  lock.lock();
  return done();
}

void SimulatedClock::advance(Duration by) {
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    elapsed_ += std::max(by, Duration::zero());
    waiters.assign(waiters_.begin(), waiters_.end());
    ++notifying_;
  }
  for (const Waiter& waiter : waiters) {
    { std::lock_guard waiterLock(*waiter.mutex); }
    waiter.changed->notify_all();
  }
  {
    std::lock_guard lock(mutex_);
    --notifying_;
  }
  stateChanged_.notify_all();
}

bool SimulatedClock::awaitWaits(size_t count, std::chrono::seconds safetyLimit) const {
  std::unique_lock lock(mutex_);
  return stateChanged_.wait_for(lock, safetyLimit, [&] { return waits_ >= count; });
}

}  // namespace platform
