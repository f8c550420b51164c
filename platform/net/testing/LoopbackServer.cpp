/*
 * Serves canned answers over real sockets from a table of routes that tests may change while
 * requests are running. The constructor binds the port and starts a listener thread; the library
 * then calls answer() for each GET, which counts the request, looks up its path and replies by the
 * kind of route. A stalled request sleeps on `released` until its route changes or the server
 * stops, while tests sleep on `arrived` until a request has come in. One mutex guards routes,
 * counts and the stop flag for both sides.
 */
#include "platform/net/testing/LoopbackServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace platform::testing {
namespace {

// `kind` decides which fields matter: a stall uses none of the others, and a redirect uses only
// status and body.
struct Route {
  enum class Kind { serve, cutShort, redirect, stall } kind = Kind::serve;
  int status = 200;
  std::string body;  // the location of a redirect
  std::string contentType;
};

}  // namespace

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread listener;
  // Set by the listener thread as its last step and polled by the destructor.
  std::atomic<bool> listenerDone = false;
  int port = -1;

  mutable std::mutex mutex;
  std::condition_variable released;
  mutable std::condition_variable arrived;
  bool stopping = false;
  // The transparent comparison lets the const methods look up a string_view without building a
  // string.
  std::map<std::string, Route, std::less<>> routes;
  std::map<std::string, int, std::less<>> counts;

  void answer(const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex);
    // Counted before the lookup, so unknown paths and stalled requests count as well.
    ++counts[request.path];
    arrived.notify_all();
    const auto found = routes.find(request.path);
    if (found == routes.end()) {
      response.status = 404;
      response.set_content("not found", "text/plain");
      return;
    }
    if (found->second.kind == Route::Kind::stall) {
      // Waiting gives up the mutex, so other requests and calls that change routes go on
      // meanwhile.
      released.wait(lock,
                    [&] { return stopping || routes[request.path].kind != Route::Kind::stall; });
      if (stopping) {
        response.status = 503;
        return;
      }
    }
    // Read again after the wait, because the route may have been replaced; the new one answers the
    // request.
    const Route route = routes[request.path];
    switch (route.kind) {
      case Route::Kind::serve:
        response.status = route.status;
        response.set_content(route.body, route.contentType.c_str());
        return;
      case Route::Kind::cutShort:
        response.status = 200;
        // The provider runs after this method has returned, so it owns a copy of the body. For
        // "PICTURE" 14 bytes are announced: the call at offset 0 sends 7, and the one at offset 7
        // returns false.
        response.set_content_provider(
            route.body.size() * 2, "application/octet-stream",
            [body = route.body](size_t offset, size_t, httplib::DataSink& sink) {
              if (offset < body.size()) sink.write(body.data() + offset, body.size() - offset);
              return offset < body.size();  // false drops the connection
            });
        return;
      case Route::Kind::redirect:
        response.status = route.status;
        response.set_header("Location", route.body);
        return;
      case Route::Kind::stall:
        return;  // not reached: a stalled request waits above
    }
  }
};

LoopbackServer::LoopbackServer() : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.server.set_keep_alive_timeout(1);
  // The reference stays good because Impl lives on the heap and the destructor joins the listener
  // before Impl goes.
  impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
    impl.answer(request, response);
  });
  // The socket listens once bound, so requests queue up even before the loop below accepts them.
  impl.port = impl.server.bind_to_any_port("127.0.0.1");
  if (impl.port > 0) {
    // Started after binding, so port() and url() are valid as soon as the constructor returns.
    impl.listener = std::thread([&impl] {
      impl.server.listen_after_bind();
      impl.listenerDone = true;
    });
  }
}

LoopbackServer::~LoopbackServer() {
  {
    // Set under the mutex, so a handler that has just tested the flag and is about to sleep cannot
    // miss the wake-up.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->released.notify_all();
  // stop() does nothing until the accept loop runs, so it is repeated until the loop has ended.
  while (impl_->listener.joinable() && !impl_->listenerDone.load()) {
    impl_->server.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Without a bound port there is no thread, and both the loop and the join are skipped.
  if (impl_->listener.joinable()) impl_->listener.join();
}

bool LoopbackServer::ok() const { return impl_->port > 0; }

int LoopbackServer::port() const { return impl_->port; }

std::string LoopbackServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

void LoopbackServer::serve(std::string path, int status, std::string body,
                           std::string contentType) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] =
      Route{Route::Kind::serve, status, std::move(body), std::move(contentType)};
  // Wakes the stalled requests of all paths; those whose route is still a stall go back to sleep.
  impl_->released.notify_all();
}

void LoopbackServer::serveCutShort(std::string path, std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = Route{Route::Kind::cutShort, 200, std::move(body), ""};
  impl_->released.notify_all();
}

void LoopbackServer::redirect(std::string path, std::string location, int status) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = Route{Route::Kind::redirect, status, std::move(location), ""};
  impl_->released.notify_all();
}

// Nobody is woken, since a new stall can release no request.
void LoopbackServer::stall(std::string path) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[std::move(path)] = Route{Route::Kind::stall, 0, "", ""};
}

int LoopbackServer::requestCount(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  // Looks up without inserting, so asking about a path that was never requested gives 0 and leaves
  // the map as it was.
  const auto found = impl_->counts.find(path);
  return found == impl_->counts.end() ? 0 : found->second;
}

bool LoopbackServer::waitForRequests(std::string_view path, int count, double seconds) const {
  std::unique_lock lock(impl_->mutex);
  // Counts run from the server's start, so requests that arrived before this call satisfy it at
  // once.
  return impl_->arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    const auto found = impl_->counts.find(path);
    return found != impl_->counts.end() && found->second >= count;
  });
}

}  // namespace platform::testing
