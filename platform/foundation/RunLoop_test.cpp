#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/foundation/Device.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The device, and with it the main run loop, on a clock the test moves.
struct TestClock {
  void advance(Duration by) {
    clock->advance(by);
    RunLoop::main().runOnce();
  }
  const std::shared_ptr<SimulatedClock> clock =
      std::make_shared<SimulatedClock>(Date(), Clock::TimePoint{} + 1000s);
  const Device::Override device{clock};
};

TEST(RunLoopTest, WorkFromBackgroundQueuesRunsOnTheMainThreadInOrder) {
  ASSERT_TRUE(RunLoop::isMainThread());
  std::vector<int> order;
  std::atomic<bool> ranInBackground{false};
  auto& queue = DispatchQueue::makeSerial("test.session");
  for (int i = 0; i < 5; ++i) {
    queue.async([&, i] {
      ranInBackground = !RunLoop::isMainThread();
      DispatchQueue::main().async([&, i] {
        EXPECT_TRUE(RunLoop::isMainThread());
        order.push_back(i);
      });
    });
  }
  EXPECT_TRUE(RunLoop::main().run(10s, [&] { return order.size() == 5; }));
  EXPECT_TRUE(ranInBackground);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoopTest, TimersRunInTimeOrderAndCanBeCancelled) {
  TestClock clock;
  auto& loop = RunLoop::main();
  const Clock::TimePoint now = loop.now();
  EXPECT_EQ(now, Clock::TimePoint{} + 1000s);
  std::vector<int> fired;
  loop.schedule(now + 2s, [&] { fired.push_back(2); });
  loop.schedule(now + 1s, [&] { fired.push_back(1); });
  const auto cancelled = loop.schedule(now + 1500ms, [&] { fired.push_back(99); });
  loop.cancel(cancelled);
  clock.advance(500ms);
  EXPECT_TRUE(fired.empty());
  clock.advance(500ms);  // exactly due
  EXPECT_EQ(fired, (std::vector<int>{1}));
  clock.advance(2s);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

// Run sleeps on the device's clock: on a simulated one it wakes when another thread moves the
// clock to the next timer, and gives up when the clock passes its deadline, however little real
// time went by.
TEST(RunLoopTest, RunSleepsUntilTheClockReachesTheNextTimerOrTheDeadline) {
  TestClock clock;
  auto& loop = RunLoop::main();
  bool fired = false;
  loop.schedule(loop.now() + 1h, [&] { fired = true; });
  std::thread platform([&] {
    ASSERT_TRUE(clock.clock->awaitWaits(1));
    clock.clock->advance(1h);
  });
  EXPECT_TRUE(loop.run(2h, [&] { return fired; }));
  platform.join();

  std::thread later([&] {
    ASSERT_TRUE(clock.clock->awaitWaits(2));
    clock.clock->advance(3h);
  });
  EXPECT_FALSE(loop.run(2h));
  later.join();
  EXPECT_EQ(loop.now(), Clock::TimePoint{} + 1000s + 4h);
}

}  // namespace
}  // namespace platform
