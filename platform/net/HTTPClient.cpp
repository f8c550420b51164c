#include "platform/net/HTTPClient.h"

#include <string>

namespace platform {

Expected<std::vector<uint8_t>> readContents(const URL& url) {
  Expected<HTTPResponse> response = HTTPClient::shared()->send(HTTPRequest{url});
  if (!response) return Error{response.error()};
  if (response->statusCode < 200 || response->statusCode > 299)
    return Error{"HTTP status " + std::to_string(response->statusCode)};
  return std::move(response->body);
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
