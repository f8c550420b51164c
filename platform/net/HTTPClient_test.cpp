#include "platform/net/HTTPClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/testing/FaultyHTTPClient.h"
#include "platform/net/testing/LoopbackServer.h"
#include "platform/testing/TestSupport.h"

namespace platform {
namespace {

using testing::LoopbackServer;
using testing::url;

std::string text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string fileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> entryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  return names;
}

class HTTPClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    server_.serve("/picture.png", 200, picture_, "image/png");
    server_.serve("/missing.png", 404, "<html>not here</html>", "text/html");
    server_.serve("/broken", 500, "oops", "text/plain");
    server_.redirect("/moved", "/picture.png");
    server_.redirect("/moved-twice", server_.url("/moved"), 301);
    server_.redirect("/to-file", "file:///etc/hosts");
    server_.redirect("/loop", "/loop");
    server_.stall("/silent");
  }

  LoopbackServer server_;
  // A picture's bytes include zeros and every other byte value.
  const std::string picture_ = [] {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i % 256);
    return bytes;
  }();
};

TEST_F(HTTPClientTest, ReadsWholeContentsOnlyOfSuccessfulHttpAnswers) {
  const struct {
    std::string address;
    std::string bytesOrErrorPart;
    bool ok;
  } cases[] = {
      {server_.url("/picture.png"), picture_, true},
      {server_.url("/moved"), picture_, true},
      {server_.url("/moved-twice"), picture_, true},
      {server_.url("/missing.png"), "HTTP status 404", false},
      {server_.url("/broken"), "HTTP status 500", false},
      {server_.url("/no-route"), "HTTP status 404", false},
      {server_.url("/to-file"), "file", false},
      {server_.url("/loop"), "redirects", false},
      {"HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/picture.png", picture_, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const Expected<std::vector<uint8_t>> read =
        readContents(*HTTPClient::shared().value(), url(c.address));
    ASSERT_EQ(read.ok(), c.ok) << (read ? "" : read.error());
    if (c.ok) {
      EXPECT_EQ(text(*read), c.bytesOrErrorPart);
    } else {
      EXPECT_NE(read.error().find(c.bytesOrErrorPart), std::string::npos) << read.error();
    }
  }
}

TEST_F(HTTPClientTest, FetchesNothingButHttpAndHttps) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///etc/hosts", "unsupported URL scheme \"file\""},
      {"ftp://127.0.0.1/picture.png", "unsupported URL scheme \"ftp\""},
      {"data:image/png;base64,iVBORw0KGgo=", "unsupported URL scheme \"data\""},
      {"gopher://127.0.0.1/x", "unsupported URL scheme \"gopher\""},
      {"picture.png", "not an absolute URL"},
      {"/picture.png", "not an absolute URL"},
      {"http:/picture.png", "no host"},
      {"http://picture.invalid/a.png", "Could not resolve host: picture.invalid"},
      {"https://a.b.INVALID./a.png", "Could not resolve host"},
  };
  for (const auto& [address, errorPart] : cases) {
    SCOPED_TRACE(address);
    const Expected<std::vector<uint8_t>> read =
        readContents(*HTTPClient::shared().value(), url(address));
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(errorPart), std::string::npos) << read.error();
  }
  EXPECT_EQ(server_.requestCount("/picture.png"), 0);
}

TEST_F(HTTPClientTest, SendGivesTheStatusAndBodyOfAnyAnswer) {
  const Expected<HTTPResponse> response =
      HTTPClient::shared().value()->send(HTTPRequest(url(server_.url("/missing.png"))));
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response->statusCode, 404);
  EXPECT_EQ(text(response->body), "<html>not here</html>");
}

TEST_F(HTTPClientTest, BodiesOverTheCapFail) {
  for (size_t cap : {picture_.size(), picture_.size() - 1, size_t{0}}) {
    SCOPED_TRACE(cap);
    HTTPRequest request(url(server_.url("/picture.png")));
    request.maxBodyBytes = cap;
    const Expected<HTTPResponse> response = HTTPClient::shared().value()->send(request);
    if (cap >= picture_.size()) {
      ASSERT_TRUE(response.ok()) << response.error();
      EXPECT_EQ(response->body.size(), picture_.size());
    } else {
      ASSERT_FALSE(response.ok());
      EXPECT_EQ(response.error(), "the response is larger than " + std::to_string(cap) + " bytes");
    }
  }
}

TEST_F(HTTPClientTest, ABodySinkTakesTheBodyPieceByPiece) {
  HTTPRequest request(url(server_.url("/moved")));
  std::string received;
  std::vector<int> statuses;
  request.bodySink = [&](int status, std::span<const uint8_t> bytes) {
    statuses.push_back(status);
    received.append(bytes.begin(), bytes.end());
    return Status::success();
  };
  const Expected<HTTPResponse> response = HTTPClient::shared().value()->send(request);
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response->statusCode, 200);
  EXPECT_TRUE(response->body.empty());
  EXPECT_EQ(received, picture_);
  // The redirect's own answer never reaches the sink.
  ASSERT_FALSE(statuses.empty());
  for (int status : statuses) EXPECT_EQ(status, 200);

  request.bodySink = [](int, std::span<const uint8_t>) -> Status { return Error{"no room"}; };
  const Expected<HTTPResponse> refused = HTTPClient::shared().value()->send(request);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "no room");
}

class DownloadToFileTest : public HTTPClientTest {
 protected:
  void SetUp() override {
    HTTPClientTest::SetUp();
    ASSERT_TRUE(directory_.ok());
    server_.serve("/large.png", 200, large_, "image/png");
    server_.serveCutShort("/cut-short.png", large_.substr(0, large_.size() / 2));
  }

  std::filesystem::path file() const { return directory_.path() / "image.png"; }

  // A few megabytes, so the body arrives in many pieces.
  const std::string large_ = [] {
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) % 256);
    return bytes;
  }();
  ScopedTemporaryDirectory directory_{"download"};
};

TEST_F(DownloadToFileTest, TheFileHoldsExactlyWhatTheServerSent) {
  for (const char* path : {"/large.png", "/moved", "/picture.png"}) {
    SCOPED_TRACE(path);
    const Status status =
        downloadToFile(*HTTPClient::shared().value(), url(server_.url(path)), file());
    ASSERT_TRUE(status.ok()) << status.error();
    EXPECT_EQ(fileContents(file()), std::string(path) == "/large.png" ? large_ : picture_);
    // Nothing is left beside it.
    EXPECT_EQ(entryNames(directory_.path()), std::vector<std::string>{"image.png"});
  }
}

TEST_F(DownloadToFileTest, AFailedDownloadLeavesNoFileNorPartOfOne) {
  const struct {
    std::string path;
    size_t cap;
    std::string errorPart;
  } cases[] = {
      {"/large.png", large_.size() - 1,
       "the response is larger than " + std::to_string(large_.size() - 1) + " bytes"},
      {"/large.png", large_.size() / 2, "the response is larger than"},
      {"/missing.png", kDefaultMaxBodyBytes, "HTTP status 404"},
      {"/broken", kDefaultMaxBodyBytes, "HTTP status 500"},
      {"/cut-short.png", kDefaultMaxBodyBytes, ""},
      {"/to-file", kDefaultMaxBodyBytes, "file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status status =
        downloadToFile(*HTTPClient::shared().value(), url(server_.url(c.path)), file(), c.cap);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failure().domain, ErrorDomain::general);
    EXPECT_NE(status.error().find(c.errorPart), std::string::npos) << status.error();
    EXPECT_EQ(entryNames(directory_.path()), std::vector<std::string>{});
  }
}

TEST_F(DownloadToFileTest, AFailedDownloadKeepsTheFileThatWasThere) {
  std::ofstream(file()) << "the earlier picture";
  for (const char* path : {"/cut-short.png", "/missing.png"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(
        downloadToFile(*HTTPClient::shared().value(), url(server_.url(path)), file()).ok());
    EXPECT_EQ(fileContents(file()), "the earlier picture");
    EXPECT_EQ(entryNames(directory_.path()), std::vector<std::string>{"image.png"});
  }
  ASSERT_TRUE(
      downloadToFile(*HTTPClient::shared().value(), url(server_.url("/picture.png")), file()).ok());
  EXPECT_EQ(fileContents(file()), picture_);
}

TEST_F(DownloadToFileTest, AFileThatCannotBeWrittenIsAFileFailure) {
  const Status status =
      downloadToFile(*HTTPClient::shared().value(), url(server_.url("/picture.png")),
                     directory_.path() / "absent" / "image.png");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.failure().domain, ErrorDomain::file);
  EXPECT_NE(status.error().find("cannot create a file beside"), std::string::npos)
      << status.error();
  EXPECT_EQ(server_.requestCount("/picture.png"), 0);
}

TEST_F(DownloadToFileTest, CancellationLeavesNoFile) {
  const CancellationToken token;
  std::optional<Status> status;
  std::thread reader([&] {
    const CancellationScope scope(token);
    status = downloadToFile(*HTTPClient::shared().value(), url(server_.url("/silent")), file());
  });
  ASSERT_TRUE(server_.waitForRequests("/silent", 1));
  token.cancel();
  reader.join();
  ASSERT_TRUE(status && !status->ok());
  EXPECT_EQ(status->error(), "cancelled");
  EXPECT_EQ(entryNames(directory_.path()), std::vector<std::string>{});
}

TEST_F(HTTPClientTest, ARefusedConnectionFails) {
  int port = 0;
  {
    LoopbackServer gone;
    port = gone.port();
  }
  const Expected<std::vector<uint8_t>> read =
      readContents(*HTTPClient::shared().value(),
                   url("http://127.0.0.1:" + std::to_string(port) + "/picture.png"));
  EXPECT_FALSE(read.ok());
}

TEST_F(HTTPClientTest, ASilentServerEndsInTheTimeOut) {
  HTTPRequest request(url(server_.url("/silent")));
  request.timeoutSeconds = 0.2;
  const Expected<HTTPResponse> response = HTTPClient::shared().value()->send(request);
  ASSERT_FALSE(response.ok());
  EXPECT_NE(response.error().find("timed out"), std::string::npos) << response.error();
}

TEST_F(HTTPClientTest, TheThreadsCancellationAbandonsABlockingRead) {
  const CancellationToken token;
  std::optional<Expected<std::vector<uint8_t>>> read;
  std::thread reader([&] {
    const CancellationScope scope(token);
    read = readContents(*HTTPClient::shared().value(), url(server_.url("/silent")));
  });
  ASSERT_TRUE(server_.waitForRequests("/silent", 1));
  token.cancel();
  reader.join();
  ASSERT_TRUE(read && !read->ok());
  EXPECT_EQ(read->error(), "cancelled");

  // Cancelled before it starts: no request at all.
  const CancellationScope scope(token);
  EXPECT_EQ(readContents(*HTTPClient::shared().value(), url(server_.url("/picture.png"))).error(),
            "cancelled");
  EXPECT_EQ(server_.requestCount("/picture.png"), 0);
}

TEST_F(HTTPClientTest, DataTaskCompletesOnceOnItsOwnThread) {
  std::atomic<int> calls = 0;
  std::optional<Expected<HTTPResponse>> result;
  std::thread::id completionThread;
  HTTPDataTask task(HTTPClient::shared().value(), HTTPRequest(url(server_.url("/picture.png"))),
                    [&](Expected<HTTPResponse> response) {
                      ++calls;
                      completionThread = std::this_thread::get_id();
                      result = std::move(response);
                    });
  task.resume();
  task.resume();
  task.wait();
  EXPECT_EQ(calls, 1);
  EXPECT_NE(completionThread, std::this_thread::get_id());
  ASSERT_TRUE(result && result->ok());
  EXPECT_EQ((*result)->statusCode, 200);
  EXPECT_EQ(text((*result)->body), picture_);
}

TEST_F(HTTPClientTest, CancelledDataTasksReportCancelled) {
  std::vector<std::string> errors;
  std::mutex mutex;
  auto record = [&](Expected<HTTPResponse> response) {
    std::lock_guard lock(mutex);
    errors.push_back(response ? "ok" : response.error());
  };
  {
    HTTPDataTask silent(HTTPClient::shared().value(), HTTPRequest(url(server_.url("/silent"))),
                        record);
    silent.resume();
    ASSERT_TRUE(server_.waitForRequests("/silent", 1));
    silent.cancel();
    silent.wait();

    HTTPDataTask early(HTTPClient::shared().value(), HTTPRequest(url(server_.url("/picture.png"))),
                       record);
    early.cancel();
    early.resume();

    HTTPDataTask dropped(HTTPClient::shared().value(), HTTPRequest(url(server_.url("/silent"))),
                         record);
    dropped.resume();
    ASSERT_TRUE(server_.waitForRequests("/silent", 2));

    HTTPDataTask neverResumed(HTTPClient::shared().value(),
                              HTTPRequest(url(server_.url("/picture.png"))), record);
  }  // destroying a running task cancels it and waits for its completion
  EXPECT_EQ(errors, (std::vector<std::string>{"cancelled", "cancelled", "cancelled"}));
}

// The download path on each fault a transfer can meet: the whole-contents read gives the bytes or
// the reason, and the download into a file leaves the file only after a whole 2xx body (and
// never a part of it, nor the file written aside).
TEST(HTTPFaultTest, TheDownloadPathOnEveryFault) {
  using testing::FaultyHTTPClient;
  using testing::HTTPFault;
  ScopedTemporaryDirectory directory("http-faults");
  ASSERT_TRUE(directory.ok());
  const struct {
    HTTPFault fault;
    std::string error;  // "" for success
  } cases[] = {
      {HTTPFault::none, ""},
      {HTTPFault::connectionRefused, "Failed to connect to pictures.example: Connection refused"},
      {HTTPFault::resetMidBody, "Recv failure: Connection reset by peer"},
      {HTTPFault::slow, "cancelled"},
      {HTTPFault::serverError, "HTTP status 503"},
      {HTTPFault::truncatedBody, "transfer closed with 7 bytes remaining to read"},
      {HTTPFault::oversizedBody, "the response is larger than 20971520 bytes"},
  };
  const URL address = url("http://pictures.example/day.png");
  const std::filesystem::path file = directory.path() / "day.png";
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    FaultyHTTPClient client(c.fault);
    // A slow answer is held until its cancellation fires; cancelling first stands in for the
    // budget running out while it waits.
    const CancellationToken budget;
    if (c.fault == HTTPFault::slow) budget.cancel();
    const CancellationScope scope(budget);

    const Expected<std::vector<uint8_t>> read = readContents(client, address);
    const Status download = downloadToFile(client, address, file);
    if (c.error.empty()) {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(text(*read), "PICTURE-BYTES");
      EXPECT_TRUE(download.ok()) << download.error();
      EXPECT_EQ(fileContents(file), "PICTURE-BYTES");
      std::filesystem::remove(file);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
      // Every fault here is the transfer's, none the file's.
      EXPECT_EQ(download.failure().domain, ErrorDomain::general);
      EXPECT_EQ(download.error(), c.error);
    }
    EXPECT_EQ(entryNames(directory.path()), std::vector<std::string>{});
    EXPECT_EQ(client.requests().size(), 2u);
  }
}

// A slow answer is driven by cancellation alone: it holds the request until the token fires.
TEST(HTTPFaultTest, ASlowAnswerEndsWhenItsRequestIsCancelled) {
  testing::FaultyHTTPClient client(testing::HTTPFault::slow);
  HTTPRequest request(url("http://pictures.example/day.png"));
  const CancellationToken token;
  request.cancellation = token;
  std::optional<Expected<HTTPResponse>> result;
  std::thread transfer([&] { result = client.send(request); });
  client.waitForRequests(1);
  token.cancel();
  transfer.join();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->error(), "cancelled");

  request.cancellation.reset();
  request.timeoutSeconds = 5;  // nothing to cancel it: the time-out passes at once
  EXPECT_EQ(client.send(request).error(), "HTTP request timed out");
}

}  // namespace
}  // namespace platform
