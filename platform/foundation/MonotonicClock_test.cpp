#include "platform/foundation/MonotonicClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(MonotonicClockTest, AfterSaturatesAndTreatsNonPositiveAsPassed) {
  const MonotonicClock::TimePoint start{};
  EXPECT_EQ(MonotonicClock::after(start, 1.5), start + 1500ms);
  EXPECT_EQ(MonotonicClock::after(start, 0), start);
  EXPECT_EQ(MonotonicClock::after(start, -3), start);
  EXPECT_EQ(MonotonicClock::after(start, std::nan("")), start);
  EXPECT_EQ(MonotonicClock::after(start, 1e300), start + 24h);
}

// The manual clock wakes a waiter only when a move passes its deadline, or when what it waits
// for happens; it never relies on real time passing.
TEST(MonotonicClockTest, AManualClockWakesAWaiterWhenItsDeadlinePasses) {
  ManualMonotonicClock clock;
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  std::optional<bool> result;
  std::thread waiter([&] {
    std::unique_lock lock(mutex);
    result = clock.waitUntil(lock, changed, MonotonicClock::after(clock.now(), 2),
                             [&] { return signalled; });
  });
  clock.awaitWaits(1);
  clock.advance(1.0);  // not yet
  clock.advance(1.0);  // the deadline
  waiter.join();
  EXPECT_EQ(result, false);
  EXPECT_EQ(clock.now(), MonotonicClock::TimePoint{} + 2s);

  std::thread second([&] {
    std::unique_lock lock(mutex);
    result = clock.waitUntil(lock, changed, MonotonicClock::after(clock.now(), 2),
                             [&] { return signalled; });
  });
  clock.awaitWaits(2);
  {
    std::lock_guard lock(mutex);
    signalled = true;
  }
  changed.notify_all();
  second.join();
  EXPECT_EQ(result, true);
  EXPECT_EQ(clock.now(), MonotonicClock::TimePoint{} + 2s);  // woken without moving
}

TEST(MonotonicClockTest, TheSteadyClockReturnsAtOnceWhenDoneOrPassed) {
  const auto clock = MonotonicClock::steady();
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  EXPECT_TRUE(clock->waitUntil(lock, changed, MonotonicClock::after(clock->now(), 3600),
                               [] { return true; }));
  EXPECT_FALSE(clock->waitUntil(lock, changed, clock->now(), [] { return false; }));
  const MonotonicClock::TimePoint first = clock->now();
  EXPECT_LE(first, clock->now());  // never goes back
}

}  // namespace
}  // namespace platform
