#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(ClockTest, SecondsBecomeDurationsToTheNearestNanosecondWithinBounds) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const Duration bound = durationFromSeconds(200 * 365.25 * 24 * 3600);
  const struct {
    double seconds;
    Duration expected;
  } cases[] = {
      {1.5, 1500ms}, {0.05, 50ms},        {1e-9, 1ns},    {0.4e-9, 0ns},      {-2, -2s},
      {0, 0ns},      {std::nan(""), 0ns}, {1e300, bound}, {kInfinity, bound}, {-kInfinity, -bound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(durationFromSeconds(c.seconds), c.expected);
  }
  EXPECT_GT(bound, 24h * 365 * 199);
  EXPECT_EQ(secondsOf(1500ms), 1.5);
  EXPECT_EQ(secondsOf(durationFromSeconds(1000.05)), 1000.05);
}

TEST(ClockTest, DeadlinesTreatNegativeLengthsAsPassedAndSaturateAtTheEndOfTime) {
  const Clock::TimePoint start = Clock::TimePoint() + 5s;
  EXPECT_EQ(deadlineAfter(start, 1500ms), start + 1500ms);
  EXPECT_EQ(deadlineAfter(start, 0s), start);
  EXPECT_EQ(deadlineAfter(start, -3s), start);
  EXPECT_EQ(deadlineAfter(start, Duration::max()), Clock::TimePoint::max());
  EXPECT_EQ(deadlineAfter(Clock::TimePoint::max(), 1ns), Clock::TimePoint::max());
}

// Wall and monotonic time move together, and any number of small moves lands on exactly the
// instant one move of their sum reaches.
TEST(ClockTest, ASimulatedClockMovesWallAndMonotonicTimeTogether) {
  const Date start{100};
  SimulatedClock clock(start, Clock::TimePoint{} + 1000s);
  EXPECT_EQ(clock.now(), start);
  EXPECT_EQ(clock.monotonicNow(), Clock::TimePoint{} + 1000s);
  for (int i = 0; i < 10; ++i) clock.advance(100ms);
  clock.advance(-5s);  // never back
  EXPECT_EQ(clock.now(), start.addingSeconds(1));
  EXPECT_EQ(clock.monotonicNow(), Clock::TimePoint{} + 1001s);
}

// The simulated clock wakes a waiter only when a move passes its deadline, or when what it waits
// for happens; it never relies on real time passing.
TEST(ClockTest, ASimulatedClockWakesAWaiterWhenItsDeadlinePasses) {
  SimulatedClock clock;
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  std::optional<bool> result;
  std::thread waiter([&] {
    std::unique_lock lock(mutex);
    result = clock.waitUntil(lock, changed, clock.monotonicNow() + 2s, [&] { return signalled; });
  });
  ASSERT_TRUE(clock.awaitWaits(1));
  clock.advance(1s);  // not yet
  clock.advance(1s);  // the deadline
  waiter.join();
  EXPECT_EQ(result, false);
  EXPECT_EQ(clock.monotonicNow(), Clock::TimePoint{} + 2s);

  std::thread second([&] {
    std::unique_lock lock(mutex);
    result = clock.waitUntil(lock, changed, clock.monotonicNow() + 2s, [&] { return signalled; });
  });
  ASSERT_TRUE(clock.awaitWaits(2));
  {
    std::lock_guard lock(mutex);
    signalled = true;
  }
  changed.notify_all();
  second.join();
  EXPECT_EQ(result, true);
  EXPECT_EQ(clock.monotonicNow(), Clock::TimePoint{} + 2s);  // woken without moving
}

TEST(ClockTest, TheSystemClockReturnsAtOnceWhenDoneOrPassed) {
  const SystemClock clock;
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  EXPECT_TRUE(clock.waitUntil(lock, changed, clock.monotonicNow() + 1h, [] { return true; }));
  EXPECT_FALSE(clock.waitUntil(lock, changed, clock.monotonicNow(), [] { return false; }));
  const Clock::TimePoint first = clock.monotonicNow();
  EXPECT_LE(first, clock.monotonicNow());  // never goes back
}

TEST(ClockTest, ASystemClockGivenAnInstantKeepsItsWallTimeThereAndItsMonotonicTimeRunning) {
  const Date instant = *parseISO8601("2024-03-09T23:59:59Z");
  const SystemClock clock(instant);
  std::mutex mutex;
  std::condition_variable changed;
  std::unique_lock lock(mutex);
  const Clock::TimePoint start = clock.monotonicNow();
  EXPECT_FALSE(clock.waitUntil(lock, changed, start + 2ms, [] { return false; }));
  EXPECT_GE(clock.monotonicNow(), start + 2ms);
  EXPECT_EQ(clock.now(), instant);
}

}  // namespace
}  // namespace platform
