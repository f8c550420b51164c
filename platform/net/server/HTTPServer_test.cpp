#include "platform/net/server/HTTPServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace platform {
namespace {

// Sends `text` as it stands (the tests write the request line and headers themselves) and reads
// until `enough` is in the answer or the server closes the connection.
std::string talk(int port, const std::string& text, std::string_view enough = "") {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return "";
  }
  for (size_t sent = 0; sent < text.size();) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buffer[4096];
  while (enough.empty() || answer.find(enough) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return answer;
}

std::string get(int port, const std::string& path, const std::string& more = "") {
  return talk(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more +
                        "Connection: close\r\n\r\n");
}

int statusOf(const std::string& answer) {
  return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

std::string bodyOf(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? "" : answer.substr(at + 4);
}

class HTTPServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto listening = HTTPServer::listen(0, {.maxBodyBytes = 64, .readTimeoutSeconds = 1});
    ASSERT_TRUE(listening) << listening.error();
    server_ = std::move(*listening);
  }
  std::unique_ptr<HTTPServer> server_;
};

TEST_F(HTTPServerTest, RoutesByMethodAndPathTheLongestPrefixFirst) {
  server_->route("GET", "/files/", [](const HTTPServerRequest& request) {
    return HTTPServerResponse::text(200, "file " + request.path);
  });
  server_->route("GET", "/files/special",
                 [](const HTTPServerRequest&) { return HTTPServerResponse::text(200, "special"); });
  server_->route("GET", "/",
                 [](const HTTPServerRequest&) { return HTTPServerResponse::text(200, "root"); });
  server_->route("POST", "/echo", [](const HTTPServerRequest& request) {
    return HTTPServerResponse::json(
        201, request.body + request.header("x-token") + request.query.at("n"));
  });
  server_->start();
  const int port = server_->port();
  EXPECT_GT(port, 0);
  EXPECT_EQ(server_->origin(), "http://127.0.0.1:" + std::to_string(port));

  const struct {
    std::string request;
    int status;
    std::string body;
  } cases[] = {
      {"GET /files/a%20b.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200,
       "file /files/a b.png"},
      {"GET /files/special HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, "special"},
      {"GET /filesx HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, "not found\n"},
      {"GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200, "root"},
      {"POST /files/a HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 404,
       "not found\n"},
      {"POST /echo?n=7 HTTP/1.1\r\nHost: x\r\nX-Token: T\r\nContent-Length: 3\r\n"
       "Connection: close\r\n\r\nabc",
       201, "abcT7"},
      {"PUT /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 405,
       "method not allowed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const std::string answer = talk(port, c.request);
    EXPECT_EQ(statusOf(answer), c.status) << answer;
    EXPECT_EQ(bodyOf(answer), c.body);
  }
}

TEST_F(HTTPServerTest, TheGateRefusesBeforeAnyHandlerRuns) {
  std::atomic<int> handled = 0;
  server_->route("GET", "/", [&](const HTTPServerRequest&) {
    ++handled;
    return HTTPServerResponse::text(200, "in");
  });
  server_->gate([](const HTTPServerRequest& request) -> std::optional<HTTPServerResponse> {
    if (request.header("host") != "allowed") return HTTPServerResponse::text(403, "refused");
    return std::nullopt;
  });
  server_->start();
  EXPECT_EQ(statusOf(get(server_->port(), "/")), 403);
  EXPECT_EQ(handled, 0);
  const std::string answer =
      talk(server_->port(), "GET / HTTP/1.1\r\nHost: allowed\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(bodyOf(answer), "in");
  EXPECT_EQ(handled, 1);
}

TEST_F(HTTPServerTest, ABodyOverTheCapIsRefusedUnread) {
  std::atomic<int> handled = 0;
  server_->route("POST", "/in", [&](const HTTPServerRequest&) {
    ++handled;
    return HTTPServerResponse::text(200, "");
  });
  server_->start();
  const std::string body(65, 'x');
  const std::string answer = talk(server_->port(),
                                  "POST /in HTTP/1.1\r\nHost: x\r\nContent-Length: 65\r\n"
                                  "Connection: close\r\n\r\n" +
                                      body);
  EXPECT_EQ(statusOf(answer), 413) << answer;
  EXPECT_EQ(handled, 0);
}

TEST_F(HTTPServerTest, ARequestThatNeverEndsIsDroppedAfterTheReadTimeOut) {
  server_->route("GET", "/",
                 [](const HTTPServerRequest&) { return HTTPServerResponse::text(200, "in"); });
  server_->start();
  // Headers that never end: the server gives up on them instead of holding a thread forever.
  const std::string answer = talk(server_->port(), "GET / HTTP/1.1\r\nHost: x\r\n");
  EXPECT_EQ(bodyOf(answer), "");
  // It still answers others.
  EXPECT_EQ(bodyOf(get(server_->port(), "/")), "in");
}

TEST_F(HTTPServerTest, StreamsPiecesUntilTheServerStops) {
  server_->route("GET", "/events", [this](const HTTPServerRequest&) {
    HTTPServerResponse response;
    response.contentType = "text/event-stream";
    response.stream = [this](const HTTPStreamWriter& write) {
      write("data: first\n\n");
      while (!server_->stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    return response;
  });
  server_->start();
  const std::string answer =
      talk(server_->port(), "GET /events HTTP/1.1\r\nHost: x\r\n\r\n", "data: first\n\n");
  EXPECT_NE(answer.find("text/event-stream"), std::string::npos) << answer;
  EXPECT_NE(answer.find("data: first\n\n"), std::string::npos) << answer;
  // A stream in progress does not keep stop() waiting.
  std::thread client(
      [port = server_->port()] { talk(port, "GET /events HTTP/1.1\r\nHost: x\r\n\r\n"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server_->stop();
  client.join();
  EXPECT_TRUE(server_->stopping());
}

TEST(HTTPServerListenTest, ABusyPortGivesAnotherAndABadOneIsRefused) {
  auto first = HTTPServer::listen(0, {});
  ASSERT_TRUE(first) << first.error();
  auto second = HTTPServer::listen((*first)->port(), {});
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE((*second)->port(), (*first)->port());
  for (int port : {-1, 65536}) EXPECT_FALSE(HTTPServer::listen(port, {})) << port;
}

}  // namespace
}  // namespace platform
