#pragma once
// HTTP for the programs: GET requests over http and https only (redirects are followed, again
// only to http and https), with an optional time-out, a cap on the body size and cancellation.
// Four shapes serve the callers: the blocking whole-contents read of a URL, the blocking download
// of a URL into a file, a request sent on the calling thread with the response status, and an
// asynchronous data task.
//
// Failures carry a one-line description fit for a log: it may name the host, never the path,
// the query or credentials of the URL.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Expected.h"
#include "platform/foundation/URL.h"
#include "platform/net/Cancellation.h"

namespace platform {

// A body larger than this fails the request unless it sets a cap of its own.
inline constexpr size_t kDefaultMaxBodyBytes = 20 * 1024 * 1024;

// Takes each piece of a response body as it arrives, with the status code of the response it
// belongs to (redirects give it no body). A failure abandons the transfer, and the request fails
// with that reason.
using HTTPBodySink = std::function<Status(int statusCode, std::span<const uint8_t> bytes)>;

struct HTTPRequest {
  explicit HTTPRequest(URL url) : url(std::move(url)) {}

  URL url;
  // The whole transfer, from connecting to the last byte; none: no time-out of its own. Zero,
  // negative and NaN expire at once; at most a day.
  std::optional<double> timeoutSeconds;
  // A body of more bytes fails the request ("larger than ... bytes").
  size_t maxBodyBytes = kDefaultMaxBodyBytes;
  // None: the token bound to the calling thread (CancellationToken::current()), if any.
  std::optional<CancellationToken> cancellation;
  // When set, the body goes to it as it arrives instead of into HTTPResponse::body, which then
  // stays empty; the cap still counts every byte.
  HTTPBodySink bodySink;
};

struct HTTPResponse {
  int statusCode = 0;  // of the last response, after redirects
  std::vector<uint8_t> body;
};

// A client. Implementations are safe to use from any number of threads at once.
class HTTPClient {
 public:
  virtual ~HTTPClient() = default;

  // Sends the request on the calling thread and waits for the whole response. A response with
  // any status code is a success here. Fails for a URL that is not an absolute http or https URL
  // with a host, a redirect to any other scheme or more than 10 redirects, a host name that does
  // not resolve (names under ".invalid" fail at once, without a lookup), a failed connection or
  // transfer, the time-out, a body over the cap, and cancellation ("cancelled").
  virtual Expected<HTTPResponse> send(const HTTPRequest& request) = 0;

  // The process's client, over libcurl (see Network.h); the reason when the network stack cannot
  // be had. Only a program's entry point reaches for it; the code that downloads takes the client
  // it uses from its caller, so that tests can hand it another.
  static Expected<std::shared_ptr<HTTPClient>> shared();
  // A client that reaches shared() at its first request, not before: for an entry point whose
  // program may never download, so that it does not load the network stack for nothing. Its
  // requests fail with the reason when the network stack cannot be had.
  static std::shared_ptr<HTTPClient> sharedOnFirstUse();
};

// The platform's blocking whole-contents read of a URL: a GET through `client` with no time-out
// of its own, the default body cap and the calling thread's cancellation. Fails as send() does,
// and also when the final status is not 2xx ("HTTP status 404"), so that an error page is never
// taken for the resource.
Expected<std::vector<uint8_t>> readContents(HTTPClient& client, const URL& url);

// The blocking download of a URL into `file` through `client`: the request, limits and failures of
// readContents() (the cap may be set lower), but the body is written to disk as it arrives instead
// of being held in memory. It goes to a fresh file beside `file` and is renamed over `file` only
// once the whole body has arrived with a 2xx status, so a failed, cancelled, cut-short or oversized
// download leaves neither `file` nor a part of it behind. A non-2xx body is never written.
// A failure of the file itself ("cannot ..." with the path) is in ErrorDomain::file; one of the
// transfer has the reason readContents() gives.
Status downloadToFile(HTTPClient& client, const URL& url, const std::filesystem::path& file,
                      size_t maxBodyBytes = kDefaultMaxBodyBytes);

// An asynchronous request. resume() sends it on a thread of the task's own and calls the
// completion there, exactly once; cancel() abandons it, and the completion then receives the
// failure "cancelled" (also when the task is cancelled before it is resumed); a task never resumed
// never calls it. Destroying a task cancels it and waits until its completion has returned, so
// the completion never outlives the task. resume() and wait() belong to the owner's thread;
// cancel() may come from any thread.
class HTTPDataTask {
 public:
  using Completion = std::function<void(Expected<HTTPResponse>)>;

  // The request's own cancellation, if any, is replaced by the task's.
  HTTPDataTask(std::shared_ptr<HTTPClient> client, HTTPRequest request, Completion completion);
  ~HTTPDataTask();
  HTTPDataTask(const HTTPDataTask&) = delete;
  HTTPDataTask& operator=(const HTTPDataTask&) = delete;

  // Starts the request; later calls do nothing.
  void resume();
  void cancel();
  // Blocks until the completion has returned; returns at once when the task was never resumed.
  void wait();

 private:
  std::shared_ptr<HTTPClient> client_;
  HTTPRequest request_;
  Completion completion_;
  CancellationToken token_;
  bool resumed_ = false;
  std::thread thread_;
};

}  // namespace platform
