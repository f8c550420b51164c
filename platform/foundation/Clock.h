#pragma once
// The device's clock: wall time (the instant the device shows), monotonic time (deadlines, time
// budgets, timers and the toolkit's media time) and waiting for a monotonic deadline. Programs run
// on the system clock; tests and the showcase on a simulated clock that moves only when told, so
// that nothing under test waits in real time and wall time, deadlines and animations move as one.
//
// Thread-safety: every method may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include "platform/foundation/Date.h"

namespace platform {

// Lengths of monotonic time. Plain seconds (command-line options, the toolkit's animation API) are
// converted with these two.
using Duration = std::chrono::nanoseconds;

// `seconds` to the nearest nanosecond; NaN is zero, and lengths beyond 200 years in either
// direction are 200 years, so that a time point plus the result cannot overflow.
Duration durationFromSeconds(double seconds);
double secondsOf(Duration duration);

class Clock {
 public:
  // Time since an arbitrary start; only differences mean something.
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~Clock() = default;

  // Wall time.
  virtual Date now() const = 0;
  // Monotonic time: never goes back, whatever wall time does.
  virtual TimePoint monotonicNow() const = 0;

  // Waits on `changed`, with `lock` held on entry and on return, until `done()` holds or
  // `deadline` has passed on this clock. `done` is evaluated with `lock` held; whoever makes it
  // true notifies `changed`. Returns `done()`.
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         TimePoint deadline, const std::function<bool()>& done) const = 0;
};

// The deadline `length` after `from`: a negative length is zero (the deadline has passed), and
// a sum beyond the last time point is the last time point.
Clock::TimePoint deadlineAfter(Clock::TimePoint from, Duration length);

// The machine's wall clock and steady clock. Given an instant (a host's --now), wall time stays
// at it while monotonic time still runs, so budgets and timers keep their real length.
class SystemClock final : public Clock {
 public:
  SystemClock() = default;
  explicit SystemClock(Date fixedWallTime) : fixedWallTime_(fixedWallTime) {}

  Date now() const override;
  TimePoint monotonicNow() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& done) const override;

 private:
  std::optional<Date> fixedWallTime_;
};

// A clock that stands still until advance() moves wall and monotonic time together. A waiter whose
// deadline the move passes wakes then, however long ago in real time it began to wait.
class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(Date wallTime = Date(), TimePoint monotonicTime = TimePoint());

  Date now() const override;
  TimePoint monotonicNow() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& done) const override;

  // Moves both times forward by `by` (a negative length does not move them) and wakes the waiters.
  void advance(Duration by);
  // Blocks until waitUntil() has been entered `count` times in all since the clock was made, so
  // that a test moves the clock past a deadline that has certainly been set. A waiter on another
  // clock never counts: after `safetyLimit` of real time it gives up and returns false, so that
  // such a test fails instead of hanging.
  bool awaitWaits(size_t count, std::chrono::seconds safetyLimit = std::chrono::seconds(60)) const;

 private:
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable* changed;
    bool operator<(const Waiter& other) const { return changed < other.changed; }
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable stateChanged_;
  const Date startWallTime_;
  const TimePoint startMonotonicTime_;
  Duration elapsed_{0};
  mutable size_t waits_ = 0;
  int notifying_ = 0;  // advance() calls between copying the waiters and notifying them all
  mutable std::multiset<Waiter> waiters_;
};

}  // namespace platform
