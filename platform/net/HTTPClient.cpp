#include "platform/net/HTTPClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/foundation/AsideFile.h"
#include "platform/net/Network.h"

namespace platform {
namespace {

bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode <= 299; }

Error statusError(int statusCode) { return Error{"HTTP status " + std::to_string(statusCode)}; }

}  // namespace

Expected<std::vector<uint8_t>> readContents(HTTPClient& client, const URL& url) {
  Expected<HTTPResponse> response = client.send(HTTPRequest{url});
  if (!response) return Error{response.error()};
  if (!isSuccess(response->statusCode)) return statusError(response->statusCode);
  return std::move(response->body);
}

Status downloadToFile(HTTPClient& client, const URL& url, const std::filesystem::path& file,
                      size_t maxBodyBytes) {
  const auto fileError = [](std::string message) {
    return Error{std::move(message), ErrorDomain::file};
  };
  AsideFile aside(file);
  if (const Status& created = aside.creation(); !created) {
    return fileError((created.error() == kNotARegularFile ? "cannot write the file "
                                                          : "cannot create a file beside ") +
                     file.string() + ": " + created.error());
  }

  std::optional<std::string> writeError;
  HTTPRequest request(url);
  request.maxBodyBytes = maxBodyBytes;
  request.bodySink = [&](int statusCode, std::span<const uint8_t> bytes) -> Status {
    // An error page is never taken for the resource, nor written.
    if (!isSuccess(statusCode)) return statusError(statusCode);
    if (const Status written = aside.write(bytes); !written) {
      writeError = "cannot write the file " + file.string() + ": " + written.error();
      return Error{*writeError};
    }
    return Status::success();
  };
  const Expected<HTTPResponse> response = client.send(request);
  if (writeError) return fileError(*writeError);
  if (!response) return Error{response.error()};
  if (!isSuccess(response->statusCode)) return statusError(response->statusCode);
  if (const Status committed = aside.commit(); !committed)
    return fileError("cannot write the file " + file.string() + ": " + committed.error());
  return Status::success();
}

Expected<std::shared_ptr<HTTPClient>> HTTPClient::shared() {
  const Expected<const NetworkFunctions*> functions = network();
  if (!functions) return Error{functions.error()};
  return (*functions)->httpClient();
}

std::shared_ptr<HTTPClient> HTTPClient::sharedOnFirstUse() {
  class OnFirstUse final : public HTTPClient {
   public:
    Expected<HTTPResponse> send(const HTTPRequest& request) override {
      const Expected<std::shared_ptr<HTTPClient>> client = shared();
      if (!client) return Error{client.error()};
      return (*client)->send(request);
    }
  };
  return std::make_shared<OnFirstUse>();
}

HTTPDataTask::HTTPDataTask(std::shared_ptr<HTTPClient> client, HTTPRequest request,
                           Completion completion)
    : client_(std::move(client)), request_(std::move(request)), completion_(std::move(completion)) {
  request_.cancellation = token_;
}

HTTPDataTask::~HTTPDataTask() {
  cancel();
  wait();
}

void HTTPDataTask::resume() {
  if (resumed_) return;
  resumed_ = true;
  thread_ =
      std::thread([client = client_, request = request_, completion = std::move(completion_)] {
        completion(client->send(request));
      });
}

void HTTPDataTask::cancel() { token_.cancel(); }

void HTTPDataTask::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
