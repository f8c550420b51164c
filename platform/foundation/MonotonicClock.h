#pragma once
// A monotonic clock for deadlines (time budgets, grace periods): the steady clock of the machine
// in programs, a clock that only moves when told in tests, so that nothing under test waits in
// real time for a deadline to pass.
//
// Thread-safety: every method may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace platform {

class MonotonicClock {
 public:
  using Duration = std::chrono::nanoseconds;
  // Time since an arbitrary start; only differences mean something.
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

  virtual ~MonotonicClock() = default;

  virtual TimePoint now() const = 0;

  // Waits on `changed`, with `lock` held on entry and on return, until `done()` holds or
  // `deadline` has passed on this clock. `done` is evaluated with `lock` held; whoever makes it
  // true notifies `changed`. Returns `done()`.
  virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         TimePoint deadline, const std::function<bool()>& done) = 0;

  // `seconds` from `from`, saturating at a day (the longest budget a host accepts is shorter).
  static TimePoint after(TimePoint from, double seconds);

  // The machine's steady clock.
  static std::shared_ptr<MonotonicClock> steady();
};

// A clock that stands still until advance() moves it. A waiter whose deadline the move passes
// wakes then, however long ago in real time it began to wait.
class ManualMonotonicClock final : public MonotonicClock {
 public:
  TimePoint now() const override;
  bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 TimePoint deadline, const std::function<bool()>& done) override;

  void advance(Duration by);
  void advance(double seconds);
  // Blocks until waitUntil() has been entered `count` times in all since the clock was made, so
  // that a test moves the clock past a deadline that has certainly been set.
  void awaitWaits(size_t count) const;

 private:
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable* changed;
    bool operator<(const Waiter& other) const { return changed < other.changed; }
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable stateChanged_;
  TimePoint now_{};
  size_t waits_ = 0;
  int notifying_ = 0;  // advance() calls between copying the waiters and notifying them all
  std::multiset<Waiter> waiters_;
};

}  // namespace platform
