#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>

namespace platform {
namespace {

// The main run loop on a clock the test moves.
struct TestClock {
  TestClock() : clock(std::make_shared<ManualMediaClock>(1000)) { RunLoop::main().setClock(clock); }
  ~TestClock() { RunLoop::main().setClock(nullptr); }
  void advance(double seconds) {
    clock->advance(seconds);
    RunLoop::main().runOnce();
  }
  std::shared_ptr<ManualMediaClock> clock;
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
  EXPECT_TRUE(RunLoop::main().run(10, [&] { return order.size() == 5; }));
  EXPECT_TRUE(ranInBackground);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoopTest, TimersRunInTimeOrderAndCanBeCancelled) {
  TestClock clock;
  auto& loop = RunLoop::main();
  const double now = loop.now();
  std::vector<int> fired;
  loop.schedule(now + 2, [&] { fired.push_back(2); });
  loop.schedule(now + 1, [&] { fired.push_back(1); });
  const auto cancelled = loop.schedule(now + 1.5, [&] { fired.push_back(99); });
  loop.cancel(cancelled);
  clock.advance(0.5);
  EXPECT_TRUE(fired.empty());
  clock.advance(2);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace platform
