#pragma once
// A notification request as the platform hands it to a service extension: the request's
// identifier and the content as it arrived. A value; safe to share read-only.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/notifications/NotificationContent.h"

namespace platform {

class NotificationRequest {
 public:
  NotificationRequest(std::string identifier, NotificationContent content)
      : identifier_(std::move(identifier)), content_(std::move(content)) {}

  const std::string& identifier() const { return identifier_; }
  const NotificationContent& content() const { return content_; }

  bool operator==(const NotificationRequest&) const = default;

 private:
  std::string identifier_;
  NotificationContent content_;
};

// {"identifier","content":{…}} (the content as encodeContent writes it).
json::Json encodeRequest(const NotificationRequest& request);
// Reads that shape: "identifier" is a required text, "content" a required object read by
// decodeContent.
Expected<NotificationRequest> decodeRequest(const json::Json& value);

// Reads a request from the file `source`, or from `in` when `source` is "-": JSON in that shape,
// at most a megabyte. Fails with the reason for a file that cannot be opened or read, text over
// the limit, text that is not JSON and a request that does not decode.
Expected<NotificationRequest> readRequest(const std::string& source, std::istream& in);

// The text of the file `source`, or of `in` when `source` is "-", at most `maxBytes`, for the
// readers of documents a host is handed; `what` ("request") names it in the reasons, and
// `limitNote` ends the reason of a text over the limit. Fails for a file that cannot be opened or
// read and for text over the limit.
Expected<std::string> readSourceText(const std::string& source, std::istream& in,
                                     std::string_view what, size_t maxBytes,
                                     std::string_view limitNote = "");

}  // namespace platform
