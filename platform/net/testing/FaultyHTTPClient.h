#pragma once
// An HTTP client for tests that answers every request with one chosen fault, without a network:
// the shapes of failure a real transfer meets (refused connection, reset or truncated body, a
// server that never finishes, 5xx, a body over the cap) and a plain success. It keeps the
// contract of HTTPClient: the body goes to the request's sink piece by piece when there is one,
// the cap counts every byte, and cancellation ends a request with "cancelled".
//
// A slow answer never waits on the wall clock: it sends its first piece and then holds the
// request until the request's cancellation fires. A request that nothing can cancel gets
// "HTTP request timed out" at once when it has a time-out, as if that much time had passed.
// Thread-safety: safe from any number of threads at once.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/HTTPClient.h"

namespace platform::testing {

enum class HTTPFault {
  none,               // 200 and the whole body
  connectionRefused,  // fails before any byte
  resetMidBody,       // half the body, then "Connection reset by peer"
  slow,               // half the body, then nothing until cancelled
  serverError,        // 503 with an error page as body
  truncatedBody,      // half the body, then the connection closes early
  oversizedBody,      // a body one byte over the request's cap
};

class FaultyHTTPClient final : public HTTPClient {
 public:
  explicit FaultyHTTPClient(HTTPFault fault, std::string body = "PICTURE-BYTES");

  Expected<HTTPResponse> send(const HTTPRequest& request) override;

  // Requests received so far, in order.
  std::vector<URL> requests() const;
  // Blocks until `count` requests have started (there is no time limit: a test that waits for a
  // request it never makes hangs, which the test runner's own time-out reports).
  void waitForRequests(size_t count) const;

 private:
  const HTTPFault fault_;
  const std::string body_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<URL> requests_;
};

}  // namespace platform::testing
