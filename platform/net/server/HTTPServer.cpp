#include "platform/net/server/HTTPServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr std::string_view kLoopback = "127.0.0.1";

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

class HttplibServer final : public HTTPServer {
 public:
  explicit HttplibServer(const Limits& limits) {
    // The library's default also sets SO_REUSEPORT, with which a second server binds the same
    // port and takes a share of its connections: a busy port must be found busy.
    server_.set_socket_options([](socket_t socket) {
      int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_payload_max_length(limits.maxBodyBytes);
    const auto timeout = static_cast<time_t>(limits.readTimeoutSeconds);
    const auto micros =
        static_cast<time_t>((limits.readTimeoutSeconds - static_cast<double>(timeout)) * 1e6);
    server_.set_read_timeout(timeout, micros);
    server_.set_write_timeout(timeout, micros);
    server_.set_keep_alive_timeout(std::max<time_t>(1, timeout));
    const size_t threads = static_cast<size_t>(std::max(2, limits.threads));
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    auto dispatch = [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    };
    server_.Get(".*", dispatch);
    server_.Post(".*", dispatch);
    const auto refuse = [](const httplib::Request&, httplib::Response& response) {
      response.status = 405;
      response.set_content("method not allowed\n", "text/plain; charset=utf-8");
    };
    server_.Put(".*", refuse);
    server_.Delete(".*", refuse);
    server_.Patch(".*", refuse);
    server_.Options(".*", refuse);
  }

  ~HttplibServer() override { stop(); }

  // Binds the loopback at `port`, or at a free port for 0; false when it cannot.
  bool bind(int port) {
    if (port == 0) {
      port_ = server_.bind_to_any_port(std::string(kLoopback));
      return port_ > 0;
    }
    if (!server_.bind_to_port(std::string(kLoopback), port)) return false;
    port_ = port;
    return true;
  }

  int port() const override { return port_; }

  void route(const std::string& method, const std::string& path, Handler handler) override {
    routes_.push_back({method, path, std::move(handler)});
    // Longest first, so that the first match is the most specific.
    std::stable_sort(routes_.begin(), routes_.end(),
                     [](const Route& a, const Route& b) { return a.path.size() > b.path.size(); });
  }

  void gate(Gate gate) override { gate_ = std::move(gate); }

  void start() override {
    // The socket listens already: connections wait in its queue until the loop takes them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void stop() override {
    {
      std::lock_guard lock(stopMutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool stopping() const override { return stopping_; }

 private:
  struct Route {
    std::string method;
    std::string path;
    Handler handler;
  };

  static HTTPServerRequest requestOf(const httplib::Request& in) {
    HTTPServerRequest request;
    request.method = in.method;
    request.path = in.path;
    for (const auto& [name, value] : in.params) request.query.emplace(name, value);
    for (const auto& [name, value] : in.headers) request.headers.emplace(lowerCase(name), value);
    request.body = in.body;
    return request;
  }

  const Route* routeFor(const HTTPServerRequest& request) const {
    for (const Route& route : routes_) {
      if (route.method != request.method) continue;
      const bool prefix = route.path.size() > 1 && route.path.ends_with('/');
      if (prefix ? request.path.starts_with(route.path) : request.path == route.path) return &route;
    }
    return nullptr;
  }

  void answer(const httplib::Request& in, httplib::Response& out) {
    const HTTPServerRequest request = requestOf(in);
    std::optional<HTTPServerResponse> response = gate_ ? gate_(request) : std::nullopt;
    if (!response) {
      if (const Route* route = routeFor(request)) {
        response = route->handler(request);
      } else {
        response = HTTPServerResponse::text(404, "not found\n");
      }
    }
    out.status = response->status;
    for (const auto& [name, value] : response->headers) out.set_header(name, value);
    if (!response->stream) {
      out.set_content(response->body, response->contentType);
      return;
    }
    auto stream = std::move(response->stream);
    out.set_chunked_content_provider(
        response->contentType, [stream = std::move(stream)](size_t, httplib::DataSink& sink) {
          stream([&sink](std::string_view bytes) {
            return sink.is_writable() && sink.write(bytes.data(), bytes.size());
          });
          sink.done();
          return true;
        });
  }

  httplib::Server server_;
  int port_ = 0;
  std::vector<Route> routes_;
  Gate gate_;
  std::thread thread_;
  std::mutex stopMutex_;
  bool stopped_ = false;
  std::atomic<bool> stopping_ = false;
};

}  // namespace

const std::string& HTTPServerRequest::header(std::string_view lowerCaseName) const {
  static const std::string none;
  const auto found = headers.find(std::string(lowerCaseName));
  return found == headers.end() ? none : found->second;
}

HTTPServerResponse HTTPServerResponse::text(int status, std::string body) {
  HTTPServerResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

HTTPServerResponse HTTPServerResponse::json(int status, std::string body) {
  HTTPServerResponse response;
  response.status = status;
  response.contentType = "application/json";
  response.body = std::move(body);
  return response;
}

std::string HTTPServer::origin() const {
  return "http://" + std::string(kLoopback) + ":" + std::to_string(port());
}

Expected<std::unique_ptr<HTTPServer>> HTTPServer::listen(int port, const Limits& limits) {
  if (port < 0 || port > 65535) return Error{"port " + std::to_string(port) + " is out of range"};
  auto server = std::make_unique<HttplibServer>(limits);
  if (!server->bind(port) && !server->bind(0))
    return Error{"cannot listen on " + std::string(kLoopback)};
  return std::unique_ptr<HTTPServer>(std::move(server));
}

}  // namespace platform
