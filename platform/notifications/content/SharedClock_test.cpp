// The device's one clock as every part of the platform reads it: the notification service host's
// budget, the run loop the toolkit animates on, and wall time with its local days.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notifications/NotificationServiceHost.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

int localDay() { return Calendar::current().components(Device::now()).day; }

// A service that never delivers by itself: at the budget's end it hands over the request titled
// with the local day it then is.
class ExpiringService final : public NotificationServiceExtension {
 public:
  // Whether didReceive has been called, for a test to end the budget only after that.
  struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    bool received = false;
  };

  explicit ExpiringService(std::shared_ptr<Received> received) : received_(std::move(received)) {}

  void didReceive(const NotificationRequest& request, ContentHandler handler) override {
    {
      std::lock_guard lock(mutex_);
      request_ = request;
      handler_ = std::move(handler);
    }
    std::lock_guard lock(received_->mutex);
    received_->received = true;
    received_->changed.notify_all();
  }
  void serviceExtensionTimeWillExpire() override {
    std::lock_guard lock(mutex_);
    if (!handler_) return;
    MutableNotificationContent content = request_->content().mutableCopy();
    content.setTitle("day " + std::to_string(localDay()));
    handler_(content);
  }

 private:
  std::shared_ptr<Received> received_;
  std::mutex mutex_;
  std::optional<NotificationRequest> request_;
  ContentHandler handler_;
};

// One simulated clock, moved twice by half a second from 23:59:59 in Tokyo: the push's budget of
// half a second ends on the first move, still on the 9th, and its fallback is delivered; the
// animation of a second is halfway then and ends on the second move, at midnight, when the local
// day has become the 10th. A part on any other clock misses its moment: the host never waits on
// this clock, the animation does not end, or the day does not change.
TEST(SharedClockTest, OneSimulatedClockDrivesTheBudgetTheAnimationAndTheLocalDay) {
  RunLoop::main();  // this thread is the main thread
  const Date start = *parseISO8601("2024-03-09T23:59:59+09:00");
  const auto clock = std::make_shared<SimulatedClock>(start, Clock::TimePoint() + 1000s);
  const Device::Override device(DeviceSettings{clock, "Asia/Tokyo", "en_US"});
  ASSERT_EQ(localDay(), 9);

  const auto view = UIView::make<UIView>(CGRect{0, 0, 10, 10});
  std::optional<int> animationEndedOnDay;
  UIView::animate(
      1, [&] { view->setAlpha(0); },
      [&](bool finished) {
        if (finished) animationEndedOnDay = localDay();
      });
  ASSERT_EQ(view->layer()->animationKeys(), std::vector<std::string>{"opacity"});

  const auto received = std::make_shared<ExpiringService::Received>();
  std::thread platform([&] {
    EXPECT_TRUE(clock->awaitWaits(1)) << "the host does not wait for its budget on the clock";
    {
      std::unique_lock lock(received->mutex);
      received->changed.wait(lock, [&] { return received->received; });
    }
    clock->advance(500ms);
  });
  std::istringstream in(R"({"identifier":"push-1","content":{"title":"As sent","body":"Body"}})");
  std::ostringstream out, err;
  const char* argv[] = {"PushHost", "--budget", "0.5"};
  const int status = runNotificationServiceExtension(
      [&] { return std::make_unique<ExpiringService>(received); }, 3, argv, in, out, err);
  platform.join();
  ASSERT_EQ(status, 0) << err.str();
  const Expected<json::Json> delivered = json::parse(out.str());
  ASSERT_TRUE(delivered) << out.str();
  EXPECT_EQ((*delivered)["content"]["title"], "day 9");
  EXPECT_EQ((*delivered)["content"]["body"], "Body");

  RunLoop::main().runOnce();
  EXPECT_EQ(animationEndedOnDay, std::nullopt);
  EXPECT_DOUBLE_EQ(view->layer()->presentation().opacity, 0.5);
  EXPECT_EQ(Device::now(), start.addingSeconds(0.5));

  clock->advance(500ms);
  RunLoop::main().runOnce();
  EXPECT_EQ(animationEndedOnDay, 10);
  EXPECT_TRUE(view->layer()->animationKeys().empty());
  EXPECT_EQ(Device::now(), *parseISO8601("2024-03-10T00:00:00+09:00"));
}

}  // namespace
}  // namespace platform
