#include "platform/foundation/MonotonicClock.h"

#include <cmath>
#include <vector>

namespace platform {
namespace {

class SteadyClock final : public MonotonicClock {
 public:
  TimePoint now() const override {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
  }
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& done) override {
    return changed.wait_until(lock, deadline, done);
  }
};

}  // namespace

MonotonicClock::TimePoint MonotonicClock::after(TimePoint from, double seconds) {
  constexpr double kMaxSeconds = 24 * 3600;
  if (!(seconds > 0)) return from;  // zero, negative and NaN: already passed
  const double bounded = std::min(seconds, kMaxSeconds);
  return from + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(bounded));
}

std::shared_ptr<MonotonicClock> MonotonicClock::steady() {
  static const std::shared_ptr<MonotonicClock> clock = std::make_shared<SteadyClock>();
  return clock;
}

MonotonicClock::TimePoint ManualMonotonicClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualMonotonicClock::waitUntil(std::unique_lock<std::mutex>& lock,
                                     std::condition_variable& changed, TimePoint deadline,
                                     const std::function<bool()>& done) {
  const Waiter self{lock.mutex(), &changed};
  {
    std::lock_guard clockLock(mutex_);
    waiters_.insert(self);
    ++waits_;
  }
  stateChanged_.notify_all();
  // advance() takes the waiter's mutex before notifying, so a move between the check here and the
  // wait below cannot be missed.
  changed.wait(lock, [&] { return done() || now() >= deadline; });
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

void ManualMonotonicClock::advance(Duration by) {
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    now_ += by;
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

void ManualMonotonicClock::advance(double seconds) {
  advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
}

void ManualMonotonicClock::awaitWaits(size_t count) const {
  std::unique_lock lock(mutex_);
  stateChanged_.wait(lock, [&] { return waits_ >= count; });
}

}  // namespace platform
