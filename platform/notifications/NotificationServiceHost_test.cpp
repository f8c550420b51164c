#include "platform/notifications/NotificationServiceHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/Cancellation.h"
#include "platform/notifications/StandardOutput.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

using json::Json;
using ContentHandler = NotificationServiceExtension::ContentHandler;

// A service whose entry points run the test's functions.
class FakeService final : public NotificationServiceExtension {
 public:
  std::function<void(const NotificationRequest&, ContentHandler)> onReceive;
  std::function<void()> onExpire;

  void didReceive(const NotificationRequest& request, ContentHandler handler) override {
    onReceive(request, std::move(handler));
  }
  void serviceExtensionTimeWillExpire() override {
    if (onExpire) onExpire();
  }
};

NotificationContent titled(const NotificationRequest& request, std::string title) {
  MutableNotificationContent content = request.content().mutableCopy();
  content.setTitle(std::move(title));
  return content;
}

// Blocks until the thread's cancellation fires (or a long safety limit passes).
bool waitForCancellation() {
  const std::optional<CancellationToken> token = CancellationToken::current();
  for (int i = 0; token && i < 3000; ++i) {
    if (token->isCancelled()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct RunResult {
  int status = 0;
  std::vector<std::string> lines;  // standard output
  std::string err;
  Json delivered;  // the last line, parsed
};

class NotificationServiceHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    std::ofstream(requestFile_) << kRequest;
  }

  RunResult run(const std::vector<std::string>& args, const NotificationServiceFactory& factory,
                const std::string& input = "", const NotificationServiceHostOptions& options = {}) {
    const platform::testing::CommandRun run = platform::testing::runCommand(
        [&](int argc, const char* const* argv, std::istream& in, std::ostream& out,
            std::ostream& err) {
          return runNotificationServiceExtension(factory, argc, argv, in, out, err, options);
        },
        "PushHost", args, input);
    RunResult result{run.status, run.lines(), run.err, Json()};
    if (!result.lines.empty()) {
      const auto delivered = json::parse(result.lines.back());
      if (delivered) result.delivered = *delivered;
    }
    return result;
  }

  NotificationServiceFactory make() {
    return [this] {
      auto service = std::make_unique<FakeService>();
      service->onReceive = onReceive_;
      service->onExpire = onExpire_;
      return service;
    };
  }

  static constexpr const char* kRequest =
      R"({"identifier":"req-7","content":{"title":"As sent","body":"Body",)"
      R"("userInfo":{"category":"forecast"}}})";

  // Runs the host with a budget of `budget` seconds on a simulated device clock, which moves to
  // the budget's end once the host waits for it, and with `pastTheGrace` also to the grace's end
  // once the host waits for that: nothing waits in real time for a deadline.
  RunResult runPastTheBudget(double budget, const NotificationServiceHostOptions& options = {},
                             bool pastTheGrace = false) {
    auto clock = std::make_shared<SimulatedClock>();
    const Device::Override device(clock);
    std::vector<std::string> args = {"--request", requestFile_, "--budget", std::to_string(budget)};
    std::thread platform([&] {
      EXPECT_TRUE(clock->awaitWaits(1));
      if (beforeTheBudget_) beforeTheBudget_();
      clock->advance(durationFromSeconds(budget));
      if (!pastTheGrace) return;
      EXPECT_TRUE(clock->awaitWaits(2));
      clock->advance(options.grace);
    });
    RunResult result = run(std::move(args), make(), "", options);
    platform.join();
    return result;
  }

  ScopedTemporaryDirectory folder_;
  const std::string requestFile_ = (folder_.path() / "request.json").string();
  std::function<void(const NotificationRequest&, ContentHandler)> onReceive_;
  std::function<void()> onExpire_;
  // Runs on the platform's thread once the host waits, before the budget runs out.
  std::function<void()> beforeTheBudget_;
};

TEST_F(NotificationServiceHostTest, PrintsTheServiceLinesThenTheFirstDeliveredContent) {
  onReceive_ = [](const NotificationRequest& request, ContentHandler handler) {
    printLine("working on " + request.identifier());
    handler(titled(request, "first"));
    handler(titled(request, "second"));
  };
  const RunResult r = run({"--request", requestFile_}, make());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], "working on req-7");
  EXPECT_EQ(r.delivered, Json::parse(R"({"identifier":"req-7","content":{"title":"first",
      "subtitle":"","body":"Body","categoryIdentifier":"","userInfo":{"category":"forecast"},
      "attachments":[]}})"));
}

TEST_F(NotificationServiceHostTest, WhenTheBudgetRunsOutTheWorkingCopyIsDeliveredOnce) {
  std::mutex mutex;
  std::thread::id receiveThread, expireThread;
  ContentHandler kept;
  std::optional<NotificationRequest> received;
  std::atomic<bool> abandoned = false;
  std::atomic<bool> working = false;
  onReceive_ = [&](const NotificationRequest& request, ContentHandler handler) {
    {
      std::lock_guard lock(mutex);
      receiveThread = std::this_thread::get_id();
      kept = handler;
      received = request;
    }
    working = true;
    abandoned = waitForCancellation();  // a download the budget abandons
    handler(titled(request, "after the budget"));
  };
  onExpire_ = [&] {
    std::lock_guard lock(mutex);
    expireThread = std::this_thread::get_id();
    if (kept) kept(titled(*received, "at the budget"));
  };
  // The budget runs out while the worker waits on its download, not before it has started.
  beforeTheBudget_ = [&] {
    while (!working) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const RunResult r = runPastTheBudget(0.5);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.delivered["content"]["title"], "at the budget");
  EXPECT_TRUE(abandoned);
  EXPECT_NE(receiveThread, expireThread);
  EXPECT_NE(expireThread, std::thread::id());
}

TEST_F(NotificationServiceHostTest, WithoutAnyDeliveryTheContentIsShownAsItArrived) {
  bool expired = false;
  onReceive_ = [](const NotificationRequest&, ContentHandler) {};
  onExpire_ = [&] { expired = true; };
  const RunResult r = runPastTheBudget(0.1);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(expired);
  EXPECT_EQ(r.delivered["content"]["title"], "As sent");

  const RunResult base = run({"--request", requestFile_},
                             [] { return std::make_unique<NotificationServiceExtension>(); });
  ASSERT_EQ(base.status, 0) << base.err;
  EXPECT_EQ(base.delivered, r.delivered);
}

// Work that does not watch the cancellation (decoding a huge stored list, say) cannot hold the
// result back: when the budget and the grace have passed, the working copy given at the budget's
// end is written while the worker is still blocked; the worker, let go afterwards, can neither
// deliver again nor add a line, and it outlives the run without touching anything freed.
TEST_F(NotificationServiceHostTest, ABlockedWorkerCannotHoldTheResultBack) {
  for (const bool deliveredBeforeBlocking : {false, true}) {
    SCOPED_TRACE(deliveredBeforeBlocking ? "delivered, then blocked" : "blocked, expiry delivers");
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;  // the latch the worker is blocked on
    bool hostReturned = false;
    ContentHandler kept;
    std::optional<NotificationRequest> received;
    std::thread abandoned;
    onReceive_ = [&](const NotificationRequest& request, ContentHandler handler) {
      if (deliveredBeforeBlocking) handler(titled(request, "at the budget"));
      std::unique_lock lock(mutex);
      kept = handler;
      received = request;
      changed.wait(lock, [&] { return released; });
      lock.unlock();
      printLine("the worker's late line");
      handler(titled(request, "after the budget"));
    };
    onExpire_ = [&] {
      std::lock_guard lock(mutex);
      if (kept) kept(titled(*received, "at the budget"));
    };
    NotificationServiceHostOptions options;
    options.abandonedWorker = [&](std::thread worker) { abandoned = std::move(worker); };
    // Lets the worker go once the host returned, or, where the host waits for it (the fault this
    // pins), after a long safety limit, so that the test fails instead of hanging.
    std::thread latch([&] {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(60), [&] { return hostReturned; });
      released = true;
      changed.notify_all();
    });
    // The budget runs out once the worker is blocked, not before it has started.
    beforeTheBudget_ = [&] {
      std::unique_lock lock(mutex);
      while (!kept) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
      }
    };
    const RunResult r = runPastTheBudget(2, options, true);
    bool workerWasBlocked = false;
    {
      std::lock_guard lock(mutex);
      workerWasBlocked = !released;
      hostReturned = true;
    }
    changed.notify_all();
    latch.join();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(workerWasBlocked);
    EXPECT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.delivered["content"]["title"], "at the budget");
    ASSERT_TRUE(abandoned.joinable());
    abandoned.join();  // the worker runs to its end on what it owns
  }
}

TEST_F(NotificationServiceHostTest, ADeliveryFromAnotherThreadAfterReturningCounts) {
  std::thread later;
  bool expired = false;
  onReceive_ = [&](const NotificationRequest& request, ContentHandler handler) {
    later = std::thread([request, handler] { handler(titled(request, "later")); });
  };
  onExpire_ = [&] { expired = true; };
  const RunResult r = run({"--request", requestFile_}, make());
  later.join();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.delivered["content"]["title"], "later");
  EXPECT_FALSE(expired);
}

TEST_F(NotificationServiceHostTest, ReadsStandardInputWritesOutputFilesAndSetsTheDevice) {
  onReceive_ = [](const NotificationRequest& request, ContentHandler handler) {
    printLine("line");
    handler(titled(request, Device::localeIdentifier() + " " + Device::timeZoneIdentifier() + " " +
                                toISO8601(Device::now())));
  };
  const std::string output = (folder_.path() / "out.json").string();
  const RunResult r = run({"--output", output, "--now", "2024-03-09T00:30:00+01:00", "--time-zone",
                           "Europe/Berlin", "--locale", "de_DE"},
                          make(), kRequest);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines, std::vector<std::string>{"line"});
  std::ifstream file(output);
  const Json written = Json::parse(std::string(std::istreambuf_iterator<char>(file), {}));
  EXPECT_EQ(written["identifier"], "req-7");
  EXPECT_EQ(written["content"]["title"], "de_DE Europe/Berlin 2024-03-08T23:30:00Z");
}

TEST_F(NotificationServiceHostTest, APayloadReachesTheServiceOnlyWhenTheOSWouldRunIt) {
  onReceive_ = [](const NotificationRequest& request, ContentHandler handler) {
    handler(titled(request, "reworked"));
  };
  const struct {
    const char* payload;
    bool runs;
    const char* title;
  } cases[] = {
      {R"({"aps":{"alert":{"title":"As sent"},"mutable-content":1},"category":"forecast"})", true,
       "reworked"},
      {R"({"aps":{"alert":{"title":"As sent"}},"category":"forecast"})", false, "As sent"},
      {R"({"aps":{"badge":2,"mutable-content":1}})", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    int made = 0;
    const NotificationServiceFactory counted = [&] {
      ++made;
      return make()();
    };
    const RunResult r = run({"--payload", "-"}, counted, c.payload);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(made, c.runs ? 1 : 0);
    EXPECT_EQ(r.delivered["service"]["ran"], c.runs);
    EXPECT_EQ(r.delivered["service"].contains("reason"), !c.runs);
    EXPECT_EQ(r.delivered["content"]["userInfo"], Json::parse(c.payload));
    EXPECT_EQ(r.delivered["identifier"].get<std::string>().size(), 36u);
    EXPECT_EQ(r.delivered["content"]["title"], c.title);
  }
}

TEST_F(NotificationServiceHostTest, BadCommandLinesAndRequestsSayWhy) {
  onReceive_ = [](const NotificationRequest& request, ContentHandler handler) {
    handler(request.content());
  };
  const std::string file = (folder_.path() / "bad.json").string();
  const std::string big(1024 * 1024 + 1, ' ');
  // Within the size limit, but nested deep enough to exhaust the stack of whatever copies it.
  const std::string deep = R"({"identifier":"x","content":{"userInfo":{"a":)" +
                           std::string(200000, '[') + std::string(200000, ']') + "}}}";
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    const char* errorPart;
  } cases[] = {
      {{"--budget", "0"}, kRequest, 2, "--budget"},
      {{"--budget", "-1"}, kRequest, 2, "--budget"},
      {{"--budget", "nan"}, kRequest, 2, "--budget"},
      {{"--budget", "1e9"}, kRequest, 2, "--budget"},
      {{"--budget", "soon"}, kRequest, 2, "--budget"},
      {{"--frobnicate"}, kRequest, 2, "frobnicate"},
      {{"--now", "today"}, kRequest, 2, "not an ISO-8601 instant"},
      {{"--time-zone", "Mars/Olympus"}, kRequest, 2, "unknown time zone"},
      {{"--request", file}, "", 1, "cannot open the request file"},
      {{"--request", folder_.path().string()}, "", 1, "request"},
      {{}, "{", 1, "malformed JSON"},
      {{}, big, 1, "larger than"},
      {{}, deep, 1, "nested deeper than"},
      {{}, R"({"content":{}})", 1, "request.identifier: missing"},
      {{}, R"({"identifier":"x","content":{"userInfo":[]}})", 1, "content.userInfo"},
      {{"--request", "-", "--payload", "-"}, kRequest, 2, "give one of them"},
      {{"--payload", "-"}, kRequest, 1, "payload.aps: missing"},
      {{"--payload", "-"}, R"({"aps":{"alert":7}})", 1, "payload.aps.alert: expected a string"},
      {{"--payload", "-"}, big, 1, "the push service's limit"},
      {{"--payload", file}, "", 1, "cannot open the payload file"},
      {{"--output", (folder_.path() / "no" / "such" / "dir.json").string()},
       kRequest,
       1,
       "cannot write the output file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errorPart);
    const RunResult r = run(c.args, make(), c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_TRUE(r.lines.empty());
    }
  }
}

}  // namespace
}  // namespace platform
