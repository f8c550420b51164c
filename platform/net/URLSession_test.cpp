#include "platform/net/URLSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/testing/LoopbackServer.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

using testing::LoopbackServer;
using testing::url;

// What one completion received, and where it ran.
struct Outcome {
  std::optional<std::string> data;
  std::optional<int> status;
  std::optional<std::string> error;
  std::thread::id thread;
};

// Collects completions; wait() blocks until `count` have returned. The handlers share the record,
// so a completion that comes after a failed test has returned finds it still there.
class Recorder {
 public:
  URLSession::CompletionHandler handler() {
    return
        [state = state_](std::optional<std::vector<std::uint8_t>> data,
                         std::optional<HTTPURLResponse> response, std::optional<URLError> error) {
          Outcome outcome;
          if (data) outcome.data = std::string(data->begin(), data->end());
          if (response) outcome.status = response->statusCode;
          if (error) outcome.error = error->description;
          outcome.thread = std::this_thread::get_id();
          std::lock_guard lock(state->mutex);
          state->outcomes.push_back(std::move(outcome));
          state->changed.notify_all();
        };
  }
  std::vector<Outcome> wait(size_t count) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(30),
                             [&] { return state_->outcomes.size() >= count; });
    return state_->outcomes;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Outcome> outcomes;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class URLSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    server_.serve("/picture.png", 200, "PICTURE", "image/png");
    server_.serve("/missing.png", 404, "<html>not here</html>", "text/html");
    server_.serve("/empty", 204, "", "text/plain");
    server_.stall("/slow.png");
  }
  // Nothing of a test may outlive it.
  void TearDown() override { session_.cancelAllTasksAndWait(); }

  LoopbackServer server_;
  URLSession session_{URLSessionConfiguration{.client = HTTPClient::shared().value()},
                      "URLSessionTest"};
};

TEST_F(URLSessionTest, HandsOverTheBodyAndStatusOfEveryAnswer) {
  const struct {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/picture.png", 200, "PICTURE"},
      {"/missing.png", 404, "<html>not here</html>"},
      {"/no-route", 404, "not found"},
      {"/empty", 204, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Recorder recorder;
    session_.dataTask(url(server_.url(c.path)), recorder.handler())->resume();
    const Outcome outcome = recorder.wait(1).at(0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.data, c.body);
    EXPECT_EQ(outcome.error, std::nullopt);
  }
}

TEST_F(URLSessionTest, FetchesOnlyHttpAndHttpsAddresses) {
  const std::string port = std::to_string(server_.port());
  for (const std::string& address : std::vector<std::string>{
           "file:///etc/hosts",
           "data:image/png;base64,iVBORw0KGgo=", "ftp://127.0.0.1:" + port + "/", "picture.png",
           "/picture.png", "//127.0.0.1:" + port + "/picture.png"}) {
    SCOPED_TRACE(address);
    Recorder recorder;
    session_.dataTask(url(address), recorder.handler())->resume();
    const Outcome outcome = recorder.wait(1).at(0);
    EXPECT_EQ(outcome.data, std::nullopt);
    EXPECT_EQ(outcome.status, std::nullopt);
    EXPECT_EQ(outcome.error, "unsupported URL");
  }
  Recorder recorder;
  session_.dataTask(url("HTTP://127.0.0.1:" + port + "/picture.png"), recorder.handler())->resume();
  EXPECT_EQ(recorder.wait(1).at(0).data, "PICTURE");
  EXPECT_EQ(server_.requestCount("/picture.png"), 1);
}

TEST_F(URLSessionTest, FailedTransfersBringNeitherDataNorResponse) {
  int refusedPort = 0;
  {
    LoopbackServer gone;
    refusedPort = gone.port();
  }
  URLSessionConfiguration cap{.client = HTTPClient::shared().value()},
      timeOut{.client = HTTPClient::shared().value()};
  cap.maxBodyBytes = 6;
  timeOut.timeoutSeconds = 0.2;
  URLSession capped(cap, "capped");
  URLSession impatient(timeOut, "impatient");
  const struct {
    URLSession& session;
    std::string address;
    std::string errorPart;
  } cases[] = {
      {capped, server_.url("/picture.png"), "larger than 6 bytes"},
      {impatient, server_.url("/slow.png"), "timed out"},
      {session_, "http://127.0.0.1:" + std::to_string(refusedPort) + "/picture.png", ""},
      {session_, "http://picture.invalid/a.png", "Could not resolve host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    Recorder recorder;
    c.session.dataTask(url(c.address), recorder.handler())->resume();
    const Outcome outcome = recorder.wait(1).at(0);
    EXPECT_EQ(outcome.data, std::nullopt);
    EXPECT_EQ(outcome.status, std::nullopt);
    ASSERT_TRUE(outcome.error);
    EXPECT_NE(outcome.error->find(c.errorPart), std::string::npos) << *outcome.error;
  }
}

TEST_F(URLSessionTest, CompletionsRunOneAfterAnotherOnTheSessionsQueue) {
  Recorder recorder;
  auto first = session_.dataTask(url(server_.url("/picture.png")), recorder.handler());
  auto second = session_.dataTask(url(server_.url("/missing.png")), recorder.handler());
  first->resume();
  second->resume();
  const std::vector<Outcome> outcomes = recorder.wait(2);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].thread, outcomes[1].thread);  // one serial queue, one worker
  EXPECT_NE(outcomes[0].thread, std::this_thread::get_id());
}

TEST_F(URLSessionTest, ATaskItsOwnerDroppedRunsToItsEnd) {
  Recorder recorder;
  auto finishedCalls = std::make_shared<std::atomic<int>>(0);
  session_.setTaskFinishedObserver([finishedCalls] { ++*finishedCalls; });
  std::weak_ptr<URLSessionDataTask> weak;
  {
    auto task = session_.dataTask(url(server_.url("/slow.png")), recorder.handler());
    EXPECT_EQ(task->state(), URLSessionDataTask::State::suspended);
    EXPECT_EQ(session_.outstandingTaskCount(), 0u);
    task->resume();
    task->resume();
    EXPECT_EQ(task->state(), URLSessionDataTask::State::running);
    weak = task;
  }
  ASSERT_TRUE(server_.waitForRequests("/slow.png", 1));
  EXPECT_EQ(session_.outstandingTaskCount(), 1u);
  EXPECT_FALSE(weak.expired());
  server_.serve("/slow.png", 200, "LATE PICTURE", "image/png");
  const std::vector<Outcome> outcomes = recorder.wait(1);
  EXPECT_EQ(outcomes.at(0).data, "LATE PICTURE");
  session_.cancelAllTasksAndWait();  // returns once the completion and the observer have
  EXPECT_EQ(session_.outstandingTaskCount(), 0u);
  EXPECT_EQ(server_.requestCount("/slow.png"), 1);
  EXPECT_EQ(*finishedCalls, 1);
}

TEST_F(URLSessionTest, CancelledTasksCompleteWithCancelled) {
  Recorder recorder;
  auto neverResumed = session_.dataTask(url(server_.url("/picture.png")), recorder.handler());
  neverResumed->cancel();
  neverResumed->resume();  // too late: it is over
  auto running = session_.dataTask(url(server_.url("/slow.png")), recorder.handler());
  running->resume();
  ASSERT_TRUE(server_.waitForRequests("/slow.png", 1));
  running->cancel();
  auto abandoned = session_.dataTask(url(server_.url("/slow.png")), recorder.handler());
  abandoned->resume();
  ASSERT_TRUE(server_.waitForRequests("/slow.png", 2));
  session_.cancelAllTasksAndWait();

  const std::vector<Outcome> outcomes = recorder.wait(3);
  ASSERT_EQ(outcomes.size(), 3u);
  for (const Outcome& outcome : outcomes) {
    EXPECT_EQ(outcome.error, "cancelled");
    EXPECT_EQ(outcome.data, std::nullopt);
  }
  EXPECT_EQ(server_.requestCount("/picture.png"), 0);
  for (const auto& task : {neverResumed, running, abandoned})
    EXPECT_EQ(task->state(), URLSessionDataTask::State::completed);
}

}  // namespace
}  // namespace platform
