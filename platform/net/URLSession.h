#pragma once
// The platform's URL session, as far as the programs use it: data tasks that GET one address
// through an HTTPClient and hand the body, the response and the error to their completion on the
// session's own serial queue.
//
// Only http and https addresses are fetched. A task for any other address (a relative reference,
// "file:", "data:", ...) touches nothing and completes with the error "unsupported URL", as an
// address the session cannot load. A body over the session's cap and a transfer over its time-out
// fail like any other failed transfer: no data, no response, an error.
//
// A resumed task is never abandoned because its owner let go of it: the session keeps every
// resumed task until its completion has returned. Only cancel() and cancelAllTasksAndWait() cut a
// transfer short; its completion then receives the error "cancelled".
//
// Thread-safety: every method may be called from any thread, except that neither
// cancelAllTasksAndWait() nor the destructor may run on the session's own queue (they wait for it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"

namespace platform {

// The answer of an HTTP server, whatever its status.
struct HTTPURLResponse {
  URL url;  // the task's address (redirects are followed, not reported)
  int statusCode = 0;
};

// Why a task brought back no answer: a one-line description fit for a log ("cancelled",
// "unsupported URL", "HTTP request timed out", ...).
struct URLError {
  std::string description;
};

struct URLSessionConfiguration {
  // The client the session's tasks go through; required. A program's entry point passes
  // HTTPClient::shared(), tests a client of their own.
  std::shared_ptr<HTTPClient> client;
  // The whole transfer; the platform's default request time-out.
  std::optional<double> timeoutSeconds = 60;
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
};

class URLSessionDataTask : public std::enable_shared_from_this<URLSessionDataTask> {
 public:
  enum class State { suspended, running, completed };

  // Starts the transfer; later calls, and calls after cancel(), do nothing.
  void resume();
  // A running transfer gives up soon after; a task not yet resumed completes at once. Either way
  // the completion receives the error "cancelled". A completed task stays as it is.
  void cancel();
  State state() const;
  const URL& url() const { return url_; }

  URLSessionDataTask(const URLSessionDataTask&) = delete;
  URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;
  ~URLSessionDataTask();

 private:
  friend class URLSession;
  struct Core;
  using CompletionHandler =
      std::function<void(std::optional<std::vector<std::uint8_t>> data,
                         std::optional<HTTPURLResponse> response, std::optional<URLError> error)>;
  URLSessionDataTask(std::shared_ptr<Core> core, URL url, CompletionHandler completion);
  // Under the core's lock: registers the task as outstanding and starts its transfer, or, with
  // `cancelled`, completes it with "cancelled" without one.
  void startLocked(bool cancelled);

  std::shared_ptr<Core> core_;
  URL url_;
  // Guarded by the core's lock.
  CompletionHandler completion_;
  State state_ = State::suspended;
  std::unique_ptr<HTTPDataTask> transfer_;
};

class URLSession {
 public:
  // data: the body of any answer (empty for an answer without one); response: the answer's
  // status; error: why there is neither. Called once, on the session's queue.
  using CompletionHandler = URLSessionDataTask::CompletionHandler;

  // The process's session (never destroyed), over HTTPClient::shared().
  static URLSession& shared();

  // `queueLabel` names the session's serial queue. A configuration without a client gives a
  // session whose every task fails with "no HTTP client".
  explicit URLSession(URLSessionConfiguration configuration, std::string queueLabel = "URLSession");
  // Cancels the running tasks and waits for their completions.
  ~URLSession();
  URLSession(const URLSession&) = delete;
  URLSession& operator=(const URLSession&) = delete;

  // A suspended task for a GET of `url`; nothing happens until resume().
  std::shared_ptr<URLSessionDataTask> dataTask(const URL& url, CompletionHandler completion);

  // For hosts that wait on a program's downloads: the tasks resumed whose completion has not yet
  // returned, and an observer called on the session's queue each time one has (none: nothing).
  size_t outstandingTaskCount() const;
  void setTaskFinishedObserver(std::function<void()> observer);

  // Cancels every running task and blocks until the completions of all resumed tasks have
  // returned: what a host does before its process ends, so that no transfer outlives it.
  void cancelAllTasksAndWait();

 private:
  std::shared_ptr<URLSessionDataTask::Core> core_;
};

}  // namespace platform
