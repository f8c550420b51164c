// The process's HTTP client over libcurl. Each request runs its own multi handle on the calling
// thread and polls it in short slices, so a cancelled request gives up within one slice even while
// it waits for a name lookup, a connection or a silent server.

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/curl/NetworkStack.h"

namespace platform {
namespace {

constexpr long kMaxRedirects = 10;
constexpr int kPollMilliseconds = 50;

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return text;
}

// Names under the reserved top-level domain "invalid" never resolve (RFC 6761, 6.4): they fail at
// once, as the RFC asks of name-resolution libraries, instead of waiting on a resolver.
bool isUnderInvalidDomain(std::string host) {
  host = lowercase(std::move(host));
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

// Why a URL cannot be fetched, or "" when it can.
std::string unsupportedReason(const URL& url) {
  const std::string scheme = lowercase(url.scheme());
  if (scheme.empty()) return "not an absolute URL (only http and https addresses are fetched)";
  if (scheme != "http" && scheme != "https")
    return "unsupported URL scheme \"" + scheme + "\" (only http and https addresses are fetched)";
  const std::optional<std::string> host = url.host();
  if (!host || host->empty()) return "the URL has no host";
  if (isUnderInvalidDomain(*host)) return "Could not resolve host: " + *host;
  return "";
}

struct Transfer {
  CURL* easy = nullptr;
  size_t maxBodyBytes = 0;
  const HTTPBodySink* sink = nullptr;  // when set, the body goes there instead of into `body`
  size_t received = 0;
  std::vector<uint8_t> body;
  bool tooLarge = false;
  bool reserved = false;
  std::optional<std::string> sinkError;
};

// Any return value but `bytes` aborts the transfer.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (bytes > transfer->maxBodyBytes - transfer->received) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->received += bytes;
  if (transfer->sink) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    const Status taken = (*transfer->sink)(static_cast<int>(status),
                                           {reinterpret_cast<const uint8_t*>(data), bytes});
    if (!taken) {
      transfer->sinkError = taken.error();
      return 0;
    }
    return bytes;
  }
  if (!transfer->reserved) {
    // One allocation of the announced size instead of repeated growth.
    transfer->reserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length > 0 && static_cast<uint64_t>(length) <= transfer->maxBodyBytes) {
      transfer->body.reserve(static_cast<size_t>(length));
    }
  }
  // As bytes of the body's own type, so the piece is copied whole rather than byte by byte.
  const auto* piece = reinterpret_cast<const uint8_t*>(data);
  transfer->body.insert(transfer->body.end(), piece, piece + bytes);
  return bytes;
}

// The easy handle inside its multi handle, released in the order libcurl asks for.
class Handles {
 public:
  Handles() : easy_(curl_easy_init()), multi_(curl_multi_init()) {}
  ~Handles() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
  }
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  bool ok() const { return easy_ && multi_; }
  CURL* easy() const { return easy_; }
  CURLM* multi() const { return multi_; }
  bool add() { return added_ = curl_multi_add_handle(multi_, easy_) == CURLM_OK; }

 private:
  CURL* easy_;
  CURLM* multi_;
  bool added_ = false;
};

class CurlHTTPClient final : public HTTPClient {
 public:
  CurlHTTPClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlHTTPClient() override { curl_global_cleanup(); }

  Expected<HTTPResponse> send(const HTTPRequest& request) override {
    if (std::string reason = unsupportedReason(request.url); !reason.empty()) return Error{reason};
    const std::optional<CancellationToken> token =
        request.cancellation ? request.cancellation : networkHost().currentCancellation();
    const Error cancelled{"cancelled"};
    if (token && token->isCancelled()) return cancelled;

    Handles handles;
    if (!handles.ok()) return Error{"the HTTP client cannot start a transfer"};
    CURL* easy = handles.easy();
    Transfer transfer;
    transfer.easy = easy;
    transfer.maxBodyBytes = request.maxBodyBytes;
    if (request.bodySink) transfer.sink = &request.bodySink;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, request.url.absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An abandoned name lookup is left to finish on its own instead of being waited for.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<size_t>(request.maxBodyBytes, INT64_MAX)));
    if (request.timeoutSeconds) {
      // Zero, negative and NaN time-outs expire at once; the longest is a day.
      const double seconds = std::isnan(*request.timeoutSeconds) ? 0 : *request.timeoutSeconds;
      const double milliseconds = std::clamp(seconds * 1000.0, 1.0, 86400000.0);
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(milliseconds));
    }
    if (!handles.add()) return Error{"the HTTP client cannot start a transfer"};

    int running = 1;
    while (running > 0) {
      if (CURLMcode code = curl_multi_perform(handles.multi(), &running); code != CURLM_OK)
        return Error{curl_multi_strerror(code)};
      if (running == 0) break;
      if (token && token->isCancelled()) return cancelled;
      curl_multi_poll(handles.multi(), nullptr, 0, kPollMilliseconds, nullptr);
    }

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(handles.multi(), &queued)) {
      if (message->msg == CURLMSG_DONE) result = message->data.result;
    }
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      return Error{"the response is larger than " + std::to_string(request.maxBodyBytes) +
                   " bytes"};
    if (transfer.sinkError) return Error{*transfer.sinkError};
    if (result != CURLE_OK) return Error{errorText[0] ? errorText : curl_easy_strerror(result)};
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return HTTPResponse{static_cast<int>(status), std::move(transfer.body)};
  }
};

}  // namespace

std::shared_ptr<HTTPClient> curlHTTPClient() {
  static const std::shared_ptr<HTTPClient> client = std::make_shared<CurlHTTPClient>();
  return client;
}

}  // namespace platform
