#pragma once
// A loopback HTTP server for tests and benchmarks: it listens on 127.0.0.1 only, at a free port,
// and answers GET requests from threads of its own with the routes it was given, until it is
// destroyed. A path without a route gets 404. Every method is safe from any thread.

#include <memory>
#include <string>
#include <string_view>

namespace platform::testing {

class LoopbackServer {
 public:
  LoopbackServer();
  // Releases stalled requests, then stops and waits for the server's threads.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // False when no port could be bound.
  bool ok() const;
  int port() const;
  // "http://127.0.0.1:<port><path>"; `path` starts with "/".
  std::string url(std::string_view path) const;

  // Answers the path with that status and body.
  void serve(std::string path, int status, std::string body,
             std::string contentType = "application/octet-stream");
  // Answers the path with status 200 announcing twice the body's length, sends the body, then
  // drops the connection: a transfer cut short mid-body.
  void serveCutShort(std::string path, std::string body);
  // Answers the path with a redirect to `location`.
  void redirect(std::string path, std::string location, int status = 302);
  // Reads requests for the path and holds them unanswered until the path gets another route
  // (which then answers them) or the server stops.
  void stall(std::string path);

  // How many requests for the path have arrived.
  int requestCount(std::string_view path) const;
  // Waits until `count` requests for the path have arrived, or `seconds` passed; true when they
  // have.
  bool waitForRequests(std::string_view path, int count, double seconds = 30) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::testing
