#pragma once
// A notification attachment: a file on the device that the notification shows (a picture), under
// an identifier. Attachments are made only for files that exist. Values; safe to share.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Expected.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/URL.h"

namespace platform {

class NotificationAttachment {
 public:
  // The attachment of the regular file that `fileURL` names, with options (a dictionary, for
  // example empty). Fails for a URL that is not a "file:" URL, a file that does not exist or is
  // not a regular file, and options that are not a dictionary.
  static Expected<NotificationAttachment> make(std::string identifier, const URL& fileURL,
                                               json::Json options = json::Json::object());

  const std::string& identifier() const { return identifier_; }
  const URL& url() const { return url_; }
  const json::Json& options() const { return options_; }

  bool operator==(const NotificationAttachment&) const = default;

 private:
  NotificationAttachment(std::string identifier, URL url, json::Json options)
      : identifier_(std::move(identifier)), url_(std::move(url)), options_(std::move(options)) {}

  std::string identifier_;
  URL url_;
  json::Json options_;
};

// "file:///tmp/a%20b/image.png" for the absolute path "/tmp/a b/image.png"; none for a relative
// path.
std::optional<URL> fileURL(const std::filesystem::path& absolutePath);

// The path a "file:" URL names (no host, or "localhost"); none for any other URL.
std::optional<std::filesystem::path> filePath(const URL& url);

// {"identifier","url"}, as hosts print attachments.
json::Json encodeAttachment(const NotificationAttachment& attachment);
// The attachment {"identifier","url"} names (other members are ignored); fails as make() does.
Expected<NotificationAttachment> decodeAttachment(const json::Json& value);

}  // namespace platform
