#include "platform/notifications/NotificationAttachment.h"

#include <system_error>

namespace platform {

Expected<NotificationAttachment> NotificationAttachment::make(std::string identifier,
                                                              const URL& fileURL,
                                                              json::Json options) {
  if (!options.is_object()) return Error{"the attachment options are not a dictionary"};
  const std::optional<std::filesystem::path> path = filePath(fileURL);
  if (!path) return Error{"the attachment URL is not a file URL"};
  std::error_code error;
  if (!std::filesystem::is_regular_file(*path, error))
    return Error{"the attachment file does not exist: " + path->string()};
  return NotificationAttachment(std::move(identifier), fileURL, std::move(options));
}

std::optional<URL> fileURL(const std::filesystem::path& absolutePath) {
  if (!absolutePath.is_absolute()) return std::nullopt;
  URLComponents components;
  components.scheme = "file";
  components.host = "";
  components.path = absolutePath.string();
  return components.url();
}

std::optional<std::filesystem::path> filePath(const URL& url) {
  std::string scheme = url.scheme();
  for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (scheme != "file") return std::nullopt;
  const std::optional<std::string> host = url.host();
  if (host && !host->empty() && *host != "localhost") return std::nullopt;
  const std::string path = url.path();
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
    return std::nullopt;
  return std::filesystem::path(path);
}

json::Json encodeAttachment(const NotificationAttachment& attachment) {
  return {{"identifier", attachment.identifier()}, {"url", attachment.url().absoluteString()}};
}

Expected<NotificationAttachment> decodeAttachment(const json::Json& value) {
  json::ObjectReader reader(value, "attachment");
  std::string identifier = reader.string("identifier");
  const std::string text = reader.string("url");
  if (!reader.ok()) return Error{reader.error()};
  const std::optional<URL> url = URL::parse(text);
  if (!url) return Error{"attachment: not a URL: " + text};
  return NotificationAttachment::make(std::move(identifier), *url);
}

}  // namespace platform
