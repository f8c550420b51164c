#include "platform/notifications/NotificationRequest.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

#include "platform/foundation/FileContents.h"

namespace platform {
namespace {

// A remote notification's payload is a few kilobytes; anything near this is not a request.
constexpr size_t kMaxRequestBytes = 1024 * 1024;

Expected<std::string> readAll(std::istream& in, const std::string& what, size_t maxBytes,
                              std::string_view limitNote) {
  Expected<std::string> contents = readStream(in, maxBytes);
  if (!contents && contents.error() == largerThan(maxBytes))
    return Error{what + " is " + contents.error() + std::string(limitNote)};
  if (!contents) return Error{"cannot read " + what};
  return contents;
}

}  // namespace

Expected<std::string> readSourceText(const std::string& source, std::istream& in,
                                     std::string_view what, size_t maxBytes,
                                     std::string_view limitNote) {
  const std::string noun(what);
  if (source == "-") return readAll(in, "the " + noun + " on standard input", maxBytes, limitNote);
  std::error_code error;
  std::ifstream file(source, std::ios::binary);
  if (!file || std::filesystem::is_directory(source, error))
    return Error{"cannot open the " + noun + " file " + source};
  return readAll(file, "the " + noun + " file " + source, maxBytes, limitNote);
}

json::Json encodeRequest(const NotificationRequest& request) {
  return {{"identifier", request.identifier()}, {"content", encodeContent(request.content())}};
}

Expected<NotificationRequest> decodeRequest(const json::Json& value) {
  json::ObjectReader reader(value, "request");
  std::string identifier = reader.string("identifier");
  const json::Json* content = reader.member("content");
  if (!reader.ok()) return Error{reader.error()};
  Expected<NotificationContent> decoded = decodeContent(*content);
  if (!decoded) return Error{"request." + decoded.error()};
  return NotificationRequest(std::move(identifier), std::move(decoded).value());
}

Expected<NotificationRequest> readRequest(const std::string& source, std::istream& in) {
  const Expected<std::string> text = readSourceText(source, in, "request", kMaxRequestBytes);
  if (!text) return Error{text.error()};
  Expected<json::Json> document = json::parse(*text);
  if (!document) return Error{"request: " + document.error()};
  return decodeRequest(*document);
}

}  // namespace platform
