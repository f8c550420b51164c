/*
 * Plays out one scripted fault per client by feeding a fixed body through the same cap and sink
 * rules a real transfer would meet. send() first records the request and wakes waiting tests, then
 * checks for cancellation, and then runs the branch of its fault. The pieces of a body go through
 * take(), so a cap that is too small or a sink that fails ends the request with that error before
 * the scripted one. The mutex guards only the list of requests; fault and body never change after
 * construction.
 */
#include "platform/net/testing/FaultyHTTPClient.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace platform::testing {
namespace {

// Hands `bytes` to the request's sink, or appends them to `body`, within the cap.
Status take(const HTTPRequest& request, int statusCode, std::span<const uint8_t> bytes,
            size_t& received, std::vector<uint8_t>& body) {
  // Subtracting from the cap avoids an overflowing sum, and it cannot wrap because `received`
  // never passes the cap.
  if (bytes.size() > request.maxBodyBytes - received)
    return Error{"the response is larger than " + std::to_string(request.maxBodyBytes) + " bytes"};
  received += bytes.size();
  if (request.bodySink) return request.bodySink(statusCode, bytes);
  body.insert(body.end(), bytes.begin(), bytes.end());
  return Status::success();
}

}  // namespace

FaultyHTTPClient::FaultyHTTPClient(HTTPFault fault, std::string body)
    : fault_(fault), body_(std::move(body)) {}

Expected<HTTPResponse> FaultyHTTPClient::send(const HTTPRequest& request) {
  {
    // Recorded before the cancellation check, so requests() also lists those that were cancelled
    // from the start.
    std::lock_guard lock(mutex_);
    requests_.push_back(request.url);
  }
  changed_.notify_all();
  // The request's own token wins; the current one is only a fallback.
  const std::optional<CancellationToken> token =
      request.cancellation ? request.cancellation : CancellationToken::current();
  if (token && token->isCancelled()) return Error{"cancelled"};

  const auto* bytes = reinterpret_cast<const uint8_t*>(body_.data());
  const std::span<const uint8_t> whole(bytes, body_.size());
  // Rounds down: the default 13 bytes give a half of 6, and truncatedBody then reports 7 bytes
  // remaining.
  const std::span<const uint8_t> half = whole.first(body_.size() / 2);
  const std::string host = request.url.host().value_or("");
  HTTPResponse response;
  response.statusCode = 200;
  size_t received = 0;
  // `received` lives outside the lambda, so the cap counts across the pieces of one request.
  auto send = [&](int status, std::span<const uint8_t> piece) {
    response.statusCode = status;
    return take(request, status, piece, received, response.body);
  };

  switch (fault_) {
    case HTTPFault::none:
      if (Status sent = send(200, whole); !sent) return Error{sent.error()};
      return response;
    case HTTPFault::connectionRefused:
      return Error{"Failed to connect to " + host + ": Connection refused"};
    case HTTPFault::resetMidBody:
      if (Status sent = send(200, half); !sent) return Error{sent.error()};
      return Error{"Recv failure: Connection reset by peer"};
    case HTTPFault::truncatedBody:
      if (Status sent = send(200, half); !sent) return Error{sent.error()};
      return Error{"transfer closed with " + std::to_string(whole.size() - half.size()) +
                   " bytes remaining to read"};
    case HTTPFault::serverError: {
      static constexpr std::string_view kPage = "<html>service unavailable</html>";
      const auto* page = reinterpret_cast<const uint8_t*>(kPage.data());
      // A 503 is a complete answer, so it returns a response and not an Error.
      if (Status sent = send(503, {page, kPage.size()}); !sent) return Error{sent.error()};
      return response;
    }
    case HTTPFault::oversizedBody: {
      // One byte over the cap, in pieces, as a server that announced nothing would send it.
      const std::vector<uint8_t> piece(std::min<size_t>(request.maxBodyBytes + 1, 64 * 1024), 0xAB);
      // With a cap of 100000, the first piece has 65536 bytes and the second 34465. Together they
      // make 100001, so take() refuses the second.
      for (size_t sent = 0; sent <= request.maxBodyBytes;) {
        const size_t count = std::min(piece.size(), request.maxBodyBytes + 1 - sent);
        if (Status taken = send(200, {piece.data(), count}); !taken) return Error{taken.error()};
        sent += count;
      }
      return response;  // unreachable: the cap always refuses the last byte
    }
    case HTTPFault::slow:
      // The first half is delivered before the hold, so a sink has seen data by the time the
      // cancellation comes.
      if (Status sent = send(200, half); !sent) return Error{sent.error()};
      if (!token) {
        if (request.timeoutSeconds) return Error{"HTTP request timed out"};
        return Error{"a slow answer to a request that nothing can cancel"};
      }
      // Held until cancelled; the slices only bound how soon the cancellation is seen.
      while (!token->isCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return Error{"cancelled"};
  }
  // Reached only with a value outside the enumeration.
  return Error{"unknown fault"};
}

std::vector<URL> FaultyHTTPClient::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FaultyHTTPClient::waitForRequests(size_t count) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so requests that came earlier count too.
  changed_.wait(lock, [&] { return requests_.size() >= count; });
}

}  // namespace platform::testing
