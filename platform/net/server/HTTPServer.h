#pragma once
// An HTTP/1.1 server for a program's own pages on this machine (the gallery's live preview): it
// listens on 127.0.0.1 only and answers from a pool of threads of its own. What its limits refuse
// (a body over the cap: 413; a method it does not route: 405) never reaches a handler; a request
// that is slow to arrive is dropped after the read time-out.
//
//   auto server = platform::HTTPServer::listen(8080, {});   // 8080 busy: another free port
//   (*server)->route("GET", "/gallery.json", [](const HTTPServerRequest&) { ... });
//   (*server)->start();
//
// Routes and the gate are set before start(); afterwards the server only reads them. Handlers
// run on the server's threads, several at once: they must be safe for that. A response that
// streams (Server-Sent Events) holds one thread for as long as it runs, so a server that streams
// caps its streams below its thread count.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Expected.h"

namespace platform {

struct HTTPServerRequest {
  std::string method;  // "GET", "POST"
  std::string path;    // percent-decoded, without the query
  std::map<std::string, std::string> query;
  // Header names in lower case; a header sent twice keeps its first value.
  std::map<std::string, std::string> headers;
  std::string body;

  // The header's value; empty when it was not sent.
  const std::string& header(std::string_view lowerCaseName) const;
};

// Writes one piece of a streamed body; false once the client has gone.
using HTTPStreamWriter = std::function<bool(std::string_view bytes)>;

struct HTTPServerResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the body is written by this function instead, piece by piece, as it comes: it is
  // called once and returns when the stream ends (the client has gone, or the server stops: see
  // HTTPServer::stopping()).
  std::function<void(const HTTPStreamWriter& write)> stream;

  static HTTPServerResponse text(int status, std::string body);
  static HTTPServerResponse json(int status, std::string body);
};

class HTTPServer {
 public:
  struct Limits {
    size_t maxBodyBytes = 1024 * 1024;
    double readTimeoutSeconds = 5;
    int threads = 16;
  };
  using Handler = std::function<HTTPServerResponse(const HTTPServerRequest&)>;
  // Runs before routing; a response refuses the request with it, none lets it through.
  using Gate = std::function<std::optional<HTTPServerResponse>(const HTTPServerRequest&)>;

  // Binds 127.0.0.1 at `port`; when that port is 0 or taken, at a free one. Fails when no port
  // can be bound.
  static Expected<std::unique_ptr<HTTPServer>> listen(int port, const Limits& limits);
  virtual ~HTTPServer() = default;

  virtual int port() const = 0;
  // "http://127.0.0.1:<port>"
  std::string origin() const;

  // Answers `method` requests whose path is `path`, or starts with it when it ends in "/" ("/"
  // itself is the root alone). The longest matching route wins; a path no route matches gets
  // 404.
  virtual void route(const std::string& method, const std::string& path, Handler handler) = 0;
  virtual void gate(Gate gate) = 0;

  // Serves from threads of its own until stop().
  virtual void start() = 0;
  // Ends every stream, stops accepting and waits for the server's threads. Idempotent; the
  // destructor calls it.
  virtual void stop() = 0;
  // True once stop() has begun: streams end when they see it.
  virtual bool stopping() const = 0;
};

}  // namespace platform
