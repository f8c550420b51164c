#include "platform/net/HTTPClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace platform {
namespace {

bool isSuccess(int statusCode) { return statusCode >= 200 && statusCode <= 299; }

Error statusError(int statusCode) { return Error{"HTTP status " + std::to_string(statusCode)}; }

std::string systemError(int error) { return std::generic_category().message(error); }

// A fresh file beside the final one, removed again unless it was renamed into place.
class AsideFile {
 public:
  explicit AsideFile(const std::filesystem::path& file) {
    std::string name = ".";
    name += file.filename().string();
    name += ".XXXXXX";
    path_ = (file.parent_path() / name).string();
    fd_ = ::mkstemp(path_.data());
    created_ = fd_ >= 0;
    if (!created_) creationError_ = errno;
  }
  ~AsideFile() {
    if (fd_ >= 0) ::close(fd_);
    if (created_ && !renamed_) ::unlink(path_.c_str());
  }
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // The errno of the failed creation, or 0.
  int creationError() const { return creationError_; }

  // Appends all of `bytes`; the errno of a failure, or 0.
  int write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return errno;
      if (written == 0) return EIO;
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return 0;
  }

  // Flushes and closes the file, then renames it over `file`; the errno of a failure, or 0.
  int commit(const std::filesystem::path& file) {
    // Readable as a file written the ordinary way would be; mkstemp makes it private.
    if (::fchmod(fd_, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH) != 0 || ::fsync(fd_) != 0)
      return errno;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return errno;
    if (::rename(path_.c_str(), file.c_str()) != 0) return errno;
    renamed_ = true;
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  int creationError_ = 0;
  bool renamed_ = false;
};

}  // namespace

Expected<std::vector<uint8_t>> readContents(const URL& url) {
  Expected<HTTPResponse> response = HTTPClient::shared()->send(HTTPRequest{url});
  if (!response) return Error{response.error()};
  if (!isSuccess(response->statusCode)) return statusError(response->statusCode);
  return std::move(response->body);
}

FileDownloadStatus downloadToFile(const URL& url, const std::filesystem::path& file,
                                  size_t maxBodyBytes) {
  using Failure = FileDownloadStatus::Failure;
  AsideFile aside(file);
  if (const int error = aside.creationError())
    return {Failure::file,
            "cannot create a file beside " + file.string() + ": " + systemError(error)};

  std::optional<std::string> writeError;
  HTTPRequest request(url);
  request.maxBodyBytes = maxBodyBytes;
  request.bodySink = [&](int statusCode, std::span<const uint8_t> bytes) -> Status {
    // An error page is never taken for the resource, nor written.
    if (!isSuccess(statusCode)) return statusError(statusCode);
    if (const int error = aside.write(bytes)) {
      writeError = "cannot write the file " + file.string() + ": " + systemError(error);
      return Error{*writeError};
    }
    return Status::success();
  };
  const Expected<HTTPResponse> response = HTTPClient::shared()->send(request);
  if (writeError) return {Failure::file, *writeError};
  if (!response) return {Failure::transfer, response.error()};
  if (!isSuccess(response->statusCode))
    return {Failure::transfer, statusError(response->statusCode).message};
  if (const int error = aside.commit(file))
    return {Failure::file, "cannot write the file " + file.string() + ": " + systemError(error)};
  return {};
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
